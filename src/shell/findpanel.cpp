/*
 * A floating tool window that searches the current project's elements by name, and optionally by
 * description, and lists the hits in a three-column model. Typing or toggling the check box runs
 * search again through a TProjectFinder, which is kept for as long as the project object stays the
 * same. Choosing a hit by Enter, double click or F3 sets m_current and emits hitChosen. m_current
 * also drives the count label and the stepping. forgetProject drops the hits and the finder once
 * no project is open.
 */
#include "shell/findpanel.h"

#include "model/project.h"
#include "shell/projectfiles.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// ColumnCount comes last, so it equals the number of real columns (3).
enum Column { NameColumn, KindColumn, DiagramColumn, ColumnCount };

} // namespace

void TFindHitsModel::setHits(std::vector<FindHit> hits)
{
    // The whole list is replaced by a reset, so views drop their current index and selection.
    beginResetModel();
    m_hits = std::move(hits);
    endResetModel();
}

int TFindHitsModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: only the invisible root has rows.
    return parent.isValid() ? 0 : int(m_hits.size());
}

int TFindHitsModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TFindHitsModel::data(const QModelIndex &index, int role) const
{
    // The row check keeps an index made before the last reset from reading past the hits.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= int(m_hits.size()))
        return {};
    const FindHit &hit = m_hits[size_t(index.row())];
    switch (index.column()) {
    case NameColumn: return hit.element->Name();
    case KindColumn: return FindKindText(hit);
    case DiagramColumn: {
        const TBarrierProject *project = CurrentProject.Project.get();
        // A negative diagram index, or no open project, means the hit has no diagram to name.
        const TBarrierDiagram *diagram = project && hit.diagram >= 0 ? project->GetDiagram(hit.diagram) : nullptr;
        if (!diagram)
            return QStringLiteral("(in no diagram)");
        // With an owner, a hit in diagram "Main" beside element "Pump" reads "Main (beside Pump)".
        if (hit.owner)
            return QStringLiteral("%1 (beside %2)").arg(diagram->Name(), hit.owner->Name());
        return diagram->Name();
    }
    default: return {};
    }
}

QVariant TFindHitsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case NameColumn: return QStringLiteral("Name");
    case KindColumn: return QStringLiteral("Kind");
    case DiagramColumn: return QStringLiteral("Diagram");
    default: return {};
    }
}

// Qt::Tool makes the panel its own small window that floats above its parent.
TFindPanel::TFindPanel(QWidget *parent) : QWidget(parent, Qt::Tool)
{
    setObjectName(QStringLiteral("FindPanel"));
    setWindowTitle(QStringLiteral("Find"));

    m_text = new QLineEdit;
    m_text->setObjectName(QStringLiteral("FindText"));
    m_text->setPlaceholderText(QStringLiteral("Name contains..."));
    m_text->setClearButtonEnabled(true);
    m_text->setToolTip(QStringLiteral("Letter case and accents do not matter\n"
                                      "Enter shows the hit; F3 and Shift+F3 step through the hits"));
    // The filter lets Up and Down in the text field move through the list (see eventFilter).
    m_text->installEventFilter(this);

    m_descriptions = new QCheckBox(QStringLiteral("Search descriptions too"));
    m_descriptions->setObjectName(QStringLiteral("FindDescriptions"));

    m_model = new TFindHitsModel(this);
    m_list = new QTreeView;
    m_list->setObjectName(QStringLiteral("FindHits"));
    m_list->setModel(m_model);
    m_list->setRootIsDecorated(false);
    m_list->setUniformRowHeights(true); // rows are never measured one by one
    m_list->setAlternatingRowColors(true);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setTextElideMode(Qt::ElideRight);
    m_list->header()->setStretchLastSection(true);
    m_list->header()->resizeSection(NameColumn, 190);
    m_list->header()->resizeSection(KindColumn, 150); // "Intermediate Condition" whole

    m_count = new QLabel;
    m_count->setObjectName(QStringLiteral("FindCount"));
    m_count->setTextFormat(Qt::PlainText);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addWidget(m_descriptions);
    layout->addWidget(m_list, 1);
    layout->addWidget(m_count);
    resize(520, 360);

    connect(m_text, &QLineEdit::textChanged, this, &TFindPanel::search);
    connect(m_descriptions, &QCheckBox::toggled, this, &TFindPanel::search);
    // Enter in the text field chooses the highlighted row, or row 0 when none is highlighted; with
    // no hits, choose does nothing.
    connect(m_text, &QLineEdit::returnPressed, this, [this] {
        const int row = m_list->currentIndex().isValid() ? m_list->currentIndex().row() : 0;
        choose(row);
    });
    // Enter on a row and a double click.
    connect(m_list, &QTreeView::activated, this, [this](const QModelIndex &index) { choose(index.row()); });

    auto *close = new QAction(this);
    close->setShortcut(QKeySequence(Qt::Key_Escape));
    // Escape hides the panel only while focus is inside it.
    close->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(close, &QAction::triggered, this, &QWidget::hide);
    addAction(close);
}

TFindPanel::~TFindPanel() = default;

void TFindPanel::showAndFocus()
{
    // The panel is placed only on its first showing, so a position the user gives it later is
    // kept.
    if (!m_placed && parentWidget()) {
        // At the right, over the diagrams panel: the middle of the picture, where a hit is shown,
        // stays clear.
        const QRect owner = parentWidget()->frameGeometry();
        // The max keeps the panel from starting left of its owner: for an owner spanning 0 to 400
        // and a width of 520, the sum 400 - 520 - 12 = -132 becomes 0.
        move(std::max(owner.left(), owner.right() - width() - 12), owner.top() + 90);
        m_placed = true;
    }
    show();
    raise();
    activateWindow();
    m_text->setFocus();
    m_text->selectAll();
}

void TFindPanel::forgetProject()
{
    m_model->setHits({});
    // Dropping the finder makes the next search build one for whatever project is then open.
    m_finder.reset();
    m_current = -1;
    showCount();
}

void TFindPanel::refresh()
{
    if (!m_text->text().isEmpty())
        search();
}

void TFindPanel::search()
{
    const TBarrierProject *project = CurrentProject.Project.get();
    if (!project) {
        forgetProject();
        return;
    }
    // The finder is rebuilt when the open project is a different object from the one it was made
    // for.
    if (!m_finder || &m_finder->project() != project)
        m_finder = std::make_unique<TProjectFinder>(*project);
    m_model->setHits(m_finder->Find(m_text->text(), m_descriptions->isChecked()));
    // The first row is highlighted, but no hit is chosen yet, so the label says "N found" and F3
    // starts at the first hit.
    m_current = -1;
    if (!hits().empty())
        m_list->setCurrentIndex(m_model->index(0, 0));
    showCount();
}

void TFindPanel::showCount()
{
    const int count = int(hits().size());
    // The label stays empty for text that is only blanks, whatever the hit count.
    if (m_text->text().trimmed().isEmpty())
        m_count->clear();
    else if (count == 0)
        m_count->setText(QStringLiteral("Not found"));
    else if (m_current >= 0)
        m_count->setText(QStringLiteral("%1 of %2").arg(m_current + 1).arg(count));
    else
        m_count->setText(QStringLiteral("%1 found").arg(count));
}

void TFindPanel::choose(int row)
{
    if (row < 0 || row >= int(hits().size()))
        return;
    m_current = row;
    m_list->setCurrentIndex(m_model->index(row, 0));
    m_list->scrollTo(m_model->index(row, 0));
    showCount();
    // The hit is copied because a new search would replace the vector that a reference points
    // into.
    const FindHit hit = hits()[size_t(row)]; // the receiver may search again
    emit hitChosen(hit);
}

void TFindPanel::step(int by)
{
    const int count = int(hits().size());
    // With nothing found, F3 brings the panel up so a search can be typed.
    if (count == 0) {
        showAndFocus();
        return;
    }
    // C++ % keeps the sign, hence the added count: with 5 hits, m_current 0 and by -1, (-1 % 5 +
    // 5) % 5 = 4, the last hit.
    const int row = m_current < 0 ? (by > 0 ? 0 : count - 1) : ((m_current + by) % count + count) % count;
    choose(row);
}

void TFindPanel::findNext()
{
    step(1);
}

void TFindPanel::findPrevious()
{
    step(-1);
}

bool TFindPanel::eventFilter(QObject *watched, QEvent *event)
{
    // Up and down in the text field walk the list, so that typing and choosing need no mouse.
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if ((key == Qt::Key_Down || key == Qt::Key_Up) && !hits().empty()) {
            // With no highlighted row, both Down and Up land on row 0 through the clamp.
            const int row = m_list->currentIndex().isValid() ? m_list->currentIndex().row() : -1;
            const int next = std::clamp(row + (key == Qt::Key_Down ? 1 : -1), 0, int(hits().size()) - 1);
            m_list->setCurrentIndex(m_model->index(next, 0));
            // Consuming the key keeps it from the line edit. Only the highlight moves; m_current
            // and the label stay until a hit is chosen.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
