/*
 * Presents an AnalysisTable in a read-only table view. The model shows grid row 0 as the
 * horizontal header and grid rows 1 onward as data rows, taking fill, text colour and boldness
 * from each cell and aligning text top left. The model recounts the lines of every row whenever
 * its cells are replaced or changed. The view uses that count to size only the rows taller than
 * one line. showTable installs a new table, keeps user-dragged widths and the scroll position when
 * the column count is unchanged, and widens columns to fit their contents up to a limit. Tool tips
 * appear only for cells whose text does not fit, and gridPicture grabs the visible header and
 * cells as an image.
 */
#include "shell/analysistablemodel.h"

#include "appearance/colortools.h"
#include "graphics/canvas.h"
#include "shell/application.h"

#include <QBrush>
#include <QFont>
#include <QHeaderView>
#include <QHelpEvent>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QToolTip>

#include <algorithm>
#include <functional>

namespace {

/// Room above the first line of a cell, as a string grid leaves it.
constexpr int kTextTop = 2;
/// Room below the last line.
constexpr int kTextBottom = 4;
/// The widest a column grows to fit its longest heading or text; longer texts show in full in
/// their tool tip.
constexpr int kWidestFittedColumn = 480;
/// Only the longest texts of a column (by characters) are measured, so a long listing costs no
/// more than a short one to fit.
constexpr std::size_t kMeasuredPerColumn = 24;

/// Cells drawn as a string grid draws them: the fill over the whole cell, the text from its top
/// left, every line of it.
class CellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The background is filled over the whole cell and then removed from the option, so the style
    // does not draw it again. The text rectangle is then moved down by kTextTop.
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem cell = option;
        initStyleOption(&cell, index);
        if (cell.backgroundBrush.style() != Qt::NoBrush)
            painter->fillRect(cell.rect, cell.backgroundBrush);
        cell.backgroundBrush = Qt::NoBrush;
        cell.rect.adjust(0, kTextTop, 0, 0);
        const QWidget *widget = option.widget;
        // Without a widget there is no style, and only the fill is drawn.
        QStyle *style = widget ? widget->style() : nullptr;
        if (style)
            style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
    }
};

int linesOf(const QString &text)
{
    // An empty text still takes one line; otherwise the count is the newlines plus one, so
    // "a\nb\nc" gives 3.
    return text.isEmpty() ? 1 : int(text.count(QLatin1Char('\n'))) + 1;
}

} // namespace

// ---- model

void TAnalysisTableModel::setTable(AnalysisTable table)
{
    // The reset brackets both the swap and the recount, so views never see new cells with old line
    // counts.
    beginResetModel();
    m_table = std::move(table);
    countLines();
    endResetModel();
}

// This is for changes in place with the same shape: the lines are recounted, then one signal
// covers every cell and another every heading.
void TAnalysisTableModel::cellsChanged()
{
    countLines();
    // dataChanged needs a valid range, so an empty table sends no cell signal.
    if (rowCount() > 0 && columnCount() > 0)
        emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
    if (columnCount() > 0)
        emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void TAnalysisTableModel::countLines()
{
    // The list is rebuilt from scratch and holds only rows of more than one line, as pairs of
    // model row and line count.
    m_tallRows.clear();
    const int rows = rowCount();
    const int columns = columnCount();
    for (int row = 0; row < rows; ++row) {
        int lines = 1;
        for (int column = 0; column < columns; ++column) {
            // Model row r is grid row r+1, because grid row 0 is the heading.
            const TableCell &cell = m_table.gridCell(row + 1, column);
            // Only text cells count towards the height.
            if (cell.isText())
                lines = std::max(lines, linesOf(shownText(cell)));
        }
        if (lines > 1)
            m_tallRows.emplace_back(row, lines);
    }
}

int TAnalysisTableModel::rowCount(const QModelIndex &parent) const
{
    // The heading row is not a data row, so a grid of n rows gives n-1 rows, and an empty grid
    // gives 0 rather than -1.
    return parent.isValid() ? 0 : std::max(0, m_table.gridRowCount - 1);
}

int TAnalysisTableModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_table.gridColumnCount();
}

const TableCell &TAnalysisTableModel::cellOf(const QModelIndex &index) const
{
    return m_table.gridCell(index.row() + 1, index.column());
}

QString TAnalysisTableModel::shownText(const TableCell &cell)
{
    QString text = cell.displayText();
    if (text.contains(QLatin1Char('\r'))) {
        // CRLF pairs are replaced first, so each pair becomes one newline, and lone CRs after
        // that; "a\r\nb\rc" becomes "a\nb\nc", three lines.
        text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return text;
}

QVariant TAnalysisTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const TableCell &cell = cellOf(index);
    switch (role) {
    case Qt::DisplayRole:
        return shownText(cell);
    case Qt::BackgroundRole:
        // Cells without colours of their own get a white fill and black text.
        return QBrush(ToQColor(cell.fill.value_or(clWhite)));
    case Qt::ForegroundRole:
        return QBrush(ToQColor(cell.textColor.value_or(clBlack)));
    case Qt::FontRole:
        // Only boldness is set; every other font property comes from the view.
        if (cell.bold) {
            QFont font;
            font.setBold(true);
            return font;
        }
        break;
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignTop));
    default:
        break;
    }
    return {};
}

QVariant TAnalysisTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal) {
        // The view hides the vertical header, but the header still numbers the rows from 1.
        if (role == Qt::DisplayRole)
            return section + 1;
        return {};
    }
    const TableCell &cell = m_table.gridCell(0, section);
    switch (role) {
    case Qt::DisplayRole:
        return shownText(cell);
    case Qt::ToolTipRole:
        // Empty headings get no tool tip.
        if (!cell.isEmpty())
            return PlainToolTip(shownText(cell));
        break;
    default:
        break;
    }
    return {};
}

// ---- view

TAnalysisTableView::TAnalysisTableView(QWidget *parent) : QTableView(parent)
{
    m_model = new TAnalysisTableModel(this);
    setModel(m_model);
    setItemDelegate(new CellDelegate(this));
    // The grid is for display only: nothing is selected or edited, and long texts are cut with an
    // ellipsis on the right rather than wrapped.
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setWordWrap(false);
    setTextElideMode(Qt::ElideRight);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    verticalHeader()->setMinimumSectionSize(lineHeight(1));
    verticalHeader()->setDefaultSectionSize(lineHeight(1));
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(false);
    // Any width change not made by the code marks the column as sized by the user;
    // m_applyingWidths screens out the code's own changes.
    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column) {
        if (!m_applyingWidths)
            m_userSized.insert(column);
    });
}

int TAnalysisTableView::lineHeight(int lines) const
{
    // With a line spacing of 16, for example, three lines give 3*16+2+4 = 54 pixels.
    return lines * fontMetrics().lineSpacing() + kTextTop + kTextBottom;
}

bool TAnalysisTableView::showTable(AnalysisTable table)
{
    // Widths are kept only after a table has been shown once, and only when the new table has as
    // many columns as the one shown.
    const bool keepColumns = m_widthsGiven && table.gridColumnCount() == m_model->columnCount();
    std::vector<int> widths = table.gridColumnWidths;
    // A new column layout forgets which columns the user sized.
    if (!keepColumns)
        m_userSized.clear();
    // Every column starts as a candidate for fitting; the loop below excludes the ones the user
    // sized.
    std::vector<bool> fit(widths.size(), true);
    for (int column = 0; column < int(widths.size()); ++column)
        if (keepColumns && m_userSized.count(column)) {
            // The width the user gave stays.
            widths[std::size_t(column)] = columnWidth(column);
            fit[std::size_t(column)] = false;
        }
    // The scroll positions are read before setTable, whose model reset can move the scroll bars.
    const int scrolledTo = verticalScrollBar()->value();
    const int scrolledAcross = horizontalScrollBar()->value();

    m_model->setTable(std::move(table));
    {
        // The rollback restores m_applyingWidths when the block ends, so the widths set inside it
        // are not taken for the user's.
        const QScopedValueRollback applying(m_applyingWidths, true);
        for (int column = 0; column < int(widths.size()); ++column)
            setColumnWidth(column, widths[std::size_t(column)]);
        // The table's widths are the least; a longer heading or text widens its column.
        if (m_fitsColumns)
            fitColumns(fit, 0, kWidestFittedColumn);
    }
    m_widthsGiven = true;
    fitRowHeights();
    // Geometry is updated first so the scroll ranges match the new content before the old
    // positions are restored.
    if (keepColumns) {
        updateGeometries();
        verticalScrollBar()->setValue(scrolledTo);
        horizontalScrollBar()->setValue(scrolledAcross);
    }
    // The result is true when the layout started afresh: on the first table or after a change in
    // the column count.
    return !keepColumns;
}

void TAnalysisTableView::fitColumnsToContents(int firstColumn, int maxWidth)
{
    const QScopedValueRollback applying(m_applyingWidths, true);
    // Every column from firstColumn on is a candidate, user-sized ones included.
    fitColumns(std::vector<bool>(std::size_t(std::max(0, m_model->columnCount())), true), firstColumn, maxWidth);
}

void TAnalysisTableView::fitColumns(const std::vector<bool> &which, int firstColumn, int maxWidth)
{
    const auto widest = [](const QFontMetrics &metrics, const QString &text) {
        int width = 0;
        for (const QString &line : text.split(QLatin1Char('\n')))
            width = std::max(width, metrics.horizontalAdvance(line));
        return width;
    };
    // The cell margin comes from the style's focus-frame margin on both sides plus a few pixels;
    // headings use the header margin instead.
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1) + 2;
    const QFontMetrics headerMetrics(horizontalHeader()->font());
    const int headerMargin = 2 * style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, this) + 2;
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics plainMetrics(font());
    const QFontMetrics boldMetrics(bold);
    for (int column = std::max(0, firstColumn); column < m_model->columnCount(); ++column) {
        // Columns beyond the flags, or flagged false, keep their width.
        if (std::size_t(column) >= which.size() || !which[std::size_t(column)])
            continue;
        int width = widest(headerMetrics, m_model->headerData(column, Qt::Horizontal).toString()) + headerMargin;
        // The longest texts by characters; a proportional font may make a shorter one wider, but
        // not by much, so the longest few stand for all.
        std::vector<std::pair<qsizetype, int>> longest;
        for (int row = 0; row < m_model->rowCount(); ++row) {
            const qsizetype length = TAnalysisTableModel::shownText(m_model->cellOf(m_model->index(row, column))).size();
            // Empty cells cannot widen a column, so they are skipped.
            if (length == 0)
                continue;
            longest.emplace_back(length, row);
            // Once the candidates exceed four times the quota they are cut back to the 24 longest,
            // so the list is trimmed each time it reaches 97 entries.
            if (longest.size() > 4 * kMeasuredPerColumn) {
                std::nth_element(longest.begin(), longest.begin() + kMeasuredPerColumn, longest.end(), std::greater<>());
                longest.resize(kMeasuredPerColumn);
            }
        }
        // Up to 96 candidates can remain after the loop, and every one is measured in the font it
        // is drawn in.
        for (const auto &[length, row] : longest) {
            const TableCell &cell = m_model->cellOf(m_model->index(row, column));
            width = std::max(width, widest(cell.bold ? boldMetrics : plainMetrics, TAnalysisTableModel::shownText(cell)) + margin);
        }
        // A column never narrows here: it takes the larger of its current width and the fitted
        // width capped at maxWidth. For example, 600 pixels of text in a 100-pixel column gives
        // 480.
        setColumnWidth(column, std::max(columnWidth(column), std::min(width, maxWidth)));
    }
}

void TAnalysisTableView::fitRowHeights()
{
    // Only rows with line breaks differ from the default height, so a long listing of one-line
    // rows costs nothing here.
    QHeaderView *rows = verticalHeader();
    const int single = lineHeight(1);
    rows->setDefaultSectionSize(single);
    // A header that is not updating skips working out where each resized row lies on screen,
    // which would make many tall rows cost the square of their number.
    const bool updating = rows->updatesEnabled();
    rows->setUpdatesEnabled(false);
    // Every row not at single height is reset first, because a row that was tall in the previous
    // table may have one line now.
    for (int row = 0; row < m_model->rowCount(); ++row)
        if (rows->sectionSize(row) != single)
            rows->resizeSection(row, single);
    for (const auto &[row, lines] : m_model->tallRows())
        rows->resizeSection(row, lineHeight(lines));
    // The header's earlier update state is restored rather than forced on, and the viewport is
    // repainted once.
    rows->setUpdatesEnabled(updating);
    viewport()->update();
}

QString TAnalysisTableView::toolTipFor(const QModelIndex &index) const
{
    if (!index.isValid())
        return {};
    const QString text = TAnalysisTableModel::shownText(m_model->cellOf(index));
    if (text.isEmpty())
        return {};
    QFont font = this->font();
    if (m_model->cellOf(index).bold)
        font.setBold(true);
    const QFontMetrics metrics(font);
    // Flags of 0 measure every line, so both the width and the height of a multi-line text are
    // checked.
    const QSize needed = metrics.size(0, text);
    const QRect room = visualRect(index);
    // The text starts a few pixels in from the left and below the top.
    const int margin = 2 * (style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1);
    // No tip is shown when the whole text fits in the cell after the margins; a two-line text in a
    // row the user shrank to one line fails the height test and gets a tip.
    if (needed.width() + margin <= room.width() && needed.height() + kTextTop <= room.height())
        return {};
    return PlainToolTip(text);
}

bool TAnalysisTableView::viewportEvent(QEvent *event)
{
    // Cell tips are worked out here rather than through the model, whose data answers nothing for
    // the tool-tip role.
    if (event->type() == QEvent::ToolTip) {
        auto *help = static_cast<QHelpEvent *>(event);
        const QString tip = toolTipFor(indexAt(help->pos()));
        // Hiding the tip when there is none removes a tip left over from a neighbouring cell.
        if (tip.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(indexAt(help->pos())));
        return true;
    }
    return QTableView::viewportEvent(event);
}

QImage TAnalysisTableView::gridPicture()
{
    const int columns = m_model->columnCount();
    if (columns == 0)
        return {};
    const QHeaderView *header = horizontalHeader();
    // The viewport's offset inside the view turns cell rectangles from viewport coordinates into
    // the view coordinates that grab uses.
    const QPoint cellsAt = viewport()->geometry().topLeft();
    // The area starts as a 1x1 rectangle at the first column's left edge and at the header's top,
    // or at the cells' top when the header is hidden, so united below can grow it.
    QRect area(QPoint(cellsAt.x() + header->sectionViewportPosition(0), header->isVisible() ? header->geometry().top()
                                                                                               : cellsAt.y()),
               QSize(1, 1));
    const int rows = m_model->rowCount();
    QRect last;
    if (rows > 0) {
        // With the grid lines that close the last cell.
        const int line = showGrid() ? 1 : 0;
        // The bottom-right cell is moved into view coordinates and grown by one pixel for the grid
        // lines that close it.
        last = visualRect(m_model->index(rows - 1, columns - 1)).translated(cellsAt).adjusted(0, 0, line, line);
    } else {
        // With no rows, the right edge of the last heading ends the area.
        const int right = header->sectionViewportPosition(columns - 1) + header->sectionSize(columns - 1);
        last = QRect(QPoint(cellsAt.x() + right - 1, header->geometry().bottom()), QSize(1, 1));
    }
    area = area.united(last);
    QRect shown = viewport()->geometry();
    if (header->isVisible())
        shown = shown.united(header->geometry());
    // The area is clipped to what is on screen, the viewport plus the header, so a scrolled table
    // yields only its visible part.
    area = area.intersected(shown);
    if (area.isEmpty())
        return {};
    return grab(area).toImage();
}
