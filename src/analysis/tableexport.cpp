#include "analysis/tableexport.h"

#include "analysis/analysistable.h"
#include "support/environment.h"
#include "support/errors.h"
#include "support/mathtools.h"
#include "support/strlib.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <cerrno>
#include <clocale>
#include <cmath>
#include <cstring>
#include <locale.h>
#include <map>
#include <memory>
#include <tuple>

namespace {

/// The longest text a worksheet cell holds.
constexpr int kMaxCellText = 32767;
/// Points per line of the default font, and the most lines a row is made high for (a worksheet
/// row is at most 409 points high).
constexpr double kLineHeight = 15;
constexpr int kMaxRowLines = 27;

QString shownPath(const QString &fileName)
{
    return QDir::toNativeSeparators(fileName);
}

[[noreturn]] void failWrite(const QString &fileName, const QString &reason)
{
    throw EFileError(QStringLiteral("Cannot write %1: %2").arg(shownPath(fileName), reason));
}

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

/// Refuses a target that is there and is no regular file before any work is done.
void refuseNonFile(const QString &fileName)
{
    if (fileName.isEmpty())
        throw EFileError(QStringLiteral("Cannot write a file without a name"));
    const QString reason = NotAFileReason(fileName);
    if (!reason.isEmpty())
        failWrite(fileName, reason);
}

/// The whole file or nothing, through the program's one way of writing files.
void placeFile(const QString &fileName, const QByteArray &contents)
{
    QString reason;
    if (!WriteFileAtomically(fileName, contents, &reason))
        failWrite(fileName, reason);
}

/// Number texts of libxlsxwriter follow the C library's locale, which the application sets
/// from the user's; the workbook needs "." whatever the user's locale.
class CNumericLocale
{
public:
    CNumericLocale() : m_locale(::newlocale(LC_ALL_MASK, "C", locale_t(nullptr)))
    {
        if (m_locale)
            m_previous = ::uselocale(m_locale);
    }
    ~CNumericLocale()
    {
        if (m_locale) {
            ::uselocale(m_previous);
            ::freelocale(m_locale);
        }
    }
    CNumericLocale(const CNumericLocale &) = delete;
    CNumericLocale &operator=(const CNumericLocale &) = delete;

private:
    locale_t m_locale = nullptr;
    locale_t m_previous = nullptr;
};

bool isHexDigit(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

/// True for a UTF-16 unit that XML 1.0 does not allow and the library does not escape:
/// U+FFFE, U+FFFF and a surrogate (only a whole pair is a character).
bool isNonCharacterUnit(char16_t c)
{
    return c >= 0xFFFE || (c >= 0xD800 && c <= 0xDFFF);
}

/// The text as a cell holds it: "_xHHHH_" is how workbooks escape characters, so a text that
/// contains one literally gets its "_" escaped, and U+FFFE and U+FFFF, which XML cannot carry,
/// are written so; a NUL or a lone surrogate cannot be held and becomes U+FFFD. Cut at the
/// longest text a cell holds, counted in UTF-16 units of the text itself as spreadsheets count;
/// the library also refuses more characters than that in what it is given, escapes included.
QByteArray cellText(const QString &text)
{
    if (text.size() <= kMaxCellText && !text.contains(u'_') && !text.contains(QChar(0))
        && std::none_of(text.cbegin(), text.cend(), [](QChar c) { return isNonCharacterUnit(c.unicode()); }))
        return text.toUtf8();
    QString result;
    result.reserve(text.size());
    qsizetype units = 0;
    qsizetype characters = 0; // of the escaped text
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        QString piece(c);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            piece += text.at(i + 1);
        else if (c.unicode() == 0 || c.isSurrogate())
            piece = QString(QChar(0xFFFD));
        else if (c.unicode() >= 0xFFFE)
            piece = QString::asprintf("_x%04X_", unsigned(c.unicode()));
        else if (c == u'_' && i + 6 < text.size() && text.at(i + 1) == u'x' && isHexDigit(text.at(i + 2))
                 && isHexDigit(text.at(i + 3)) && isHexDigit(text.at(i + 4)) && isHexDigit(text.at(i + 5))
                 && text.at(i + 6) == u'_')
            piece = QStringLiteral("_x005F_");
        const bool pair = piece.size() == 2 && piece.at(0).isHighSurrogate();
        const qsizetype pieceUnits = pair ? 2 : 1;
        const qsizetype pieceCharacters = pair ? 1 : piece.size();
        if (units + pieceUnits > kMaxCellText || characters + pieceCharacters > kMaxCellText)
            break;
        units += pieceUnits;
        characters += pieceCharacters;
        i += pieceUnits - 1;
        result += piece;
    }
    return result.toUtf8();
}

/// A workbook colour from $00BBGGRR; black has a code of its own, 0 meaning "no colour".
lxw_color_t workbookColor(TColor color)
{
    const quint32 bgr = quint32(color) & 0xFFFFFFu;
    const lxw_color_t rgb = ((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF);
    return rgb == 0 ? lxw_color_t(LXW_COLOR_BLACK) : rgb;
}

struct CellLook
{
    bool bold = false;
    bool wrap = false;
    bool top = false;
    bool borders = false;
    std::optional<TColor> fill;

    auto key() const { return std::make_tuple(bold, wrap, top, borders, fill.has_value(), fill.value_or(0)); }
    bool operator<(const CellLook &other) const { return key() < other.key(); }
    bool operator==(const CellLook &other) const { return key() == other.key(); }
};

struct WorkbookDeleter
{
    void operator()(lxw_workbook *workbook) const { lxw_workbook_free(workbook); }
};

class SheetWriter
{
public:
    SheetWriter(const AnalysisTable &table, lxw_workbook *workbook, lxw_worksheet *sheet, const QString &fileName)
        : m_table(table), m_workbook(workbook), m_sheet(sheet), m_fileName(fileName)
    {
        int lastFormattedColumn = -1;
        for (const ColumnFormat &format : table.columnFormats)
            lastFormattedColumn = std::max(lastFormattedColumn, format.lastColumn);
        for (int column = 0; column <= lastFormattedColumn; ++column) {
            m_columnWrapTop.push_back(table.columnWrapTop(column));
            m_columnWidth.push_back(table.columnWidth(column));
        }
    }

    void write()
    {
        writeColumns();
        for (int row = 0; row < int(m_table.rows.size()); ++row) {
            const std::vector<TableCell> &cells = m_table.rows[std::size_t(row)];
            int lines = 1;
            for (int column = 0; column < int(cells.size()); ++column)
                lines = std::max(lines, writeCell(row, column, cells[std::size_t(column)]));
            if (lines > 1)
                check(worksheet_set_row(m_sheet, lxw_row_t(row), kLineHeight * std::min(lines, kMaxRowLines), nullptr),
                      row, 0);
        }
        // Formatted cells that hold no value.
        for (const RangeFormat &format : m_table.rangeFormats) {
            for (int row = format.range.firstRow; row <= format.range.lastRow; ++row) {
                // Cells of the row's own were written above.
                const int stored = row < int(m_table.rows.size()) ? int(m_table.rows[std::size_t(row)].size()) : 0;
                const int first = std::max(format.range.firstColumn, stored);
                for (int column = first; column <= format.range.lastColumn; ++column)
                    writeCell(row, column, TableCell());
            }
        }
    }

private:
    bool wrapTop(int column) const
    {
        return column < int(m_columnWrapTop.size()) && m_columnWrapTop[std::size_t(column)];
    }

    /// In characters; 0 when no format sets it.
    double width(int column) const
    {
        return column < int(m_columnWidth.size()) ? m_columnWidth[std::size_t(column)] : 0;
    }

    CellLook columnLook(int column) const
    {
        CellLook look;
        look.wrap = look.top = wrapTop(column);
        return look;
    }

    CellLook lookOf(int row, int column, const TableCell &cell) const
    {
        CellLook look = columnLook(column);
        for (const RangeFormat &format : m_table.rangeFormats) {
            if (!format.range.contains(row, column))
                continue;
            look.bold = look.bold || format.bold;
            look.wrap = look.wrap || format.wrap;
            look.borders = look.borders || format.borders;
            if (format.fill)
                look.fill = format.fill;
        }
        look.bold = look.bold || cell.bold;
        if (cell.fill)
            look.fill = cell.fill;
        return look;
    }

    lxw_format *formatOf(const CellLook &look)
    {
        const auto found = m_formats.find(look);
        if (found != m_formats.end())
            return found->second;
        lxw_format *format = workbook_add_format(m_workbook);
        if (look.bold)
            format_set_bold(format);
        if (look.wrap)
            format_set_text_wrap(format);
        if (look.top)
            format_set_align(format, LXW_ALIGN_VERTICAL_TOP);
        if (look.borders) {
            format_set_border(format, LXW_BORDER_THIN);
            format_set_border_color(format, LXW_COLOR_BLACK);
        }
        if (look.fill) {
            format_set_pattern(format, LXW_PATTERN_SOLID);
            format_set_bg_color(format, workbookColor(*look.fill));
        }
        m_formats.emplace(look, format);
        return format;
    }

    void check(lxw_error error, int row, int column) const
    {
        if (error != LXW_NO_ERROR)
            failWrite(m_fileName, QStringLiteral("cell %1%2: %3")
                                      .arg(ExcelColumnName(column + 1))
                                      .arg(row + 1)
                                      .arg(QString::fromUtf8(lxw_strerror(error))));
    }

    void writeColumns()
    {
        int column = 0;
        while (column < int(m_columnWrapTop.size())) {
            const double characters = width(column);
            const bool wrapped = wrapTop(column);
            int last = column;
            while (last + 1 < int(m_columnWrapTop.size()) && width(last + 1) == characters
                   && wrapTop(last + 1) == wrapped)
                ++last;
            if (characters > 0 || wrapped) {
                lxw_format *format = wrapped ? formatOf(columnLook(column)) : nullptr;
                check(worksheet_set_column(m_sheet, lxw_col_t(column), lxw_col_t(last),
                                           characters > 0 ? characters : LXW_DEF_COL_WIDTH, format),
                      0, column);
            }
            column = last + 1;
        }
    }

    /// Lines a wrapped text takes in its column: spreadsheets do not all fit the row heights to
    /// wrapped texts when they open a workbook, so the rows get heights of their own. A character
    /// of the default font is taken as wide as the unit of column widths, which errs towards room.
    int linesOf(const QString &text, int column) const
    {
        const int perLine = std::max(1, int(width(column) > 0 ? width(column) : LXW_DEF_COL_WIDTH));
        int lines = 0;
        for (QStringView paragraph : QStringView(text).split(u'\n')) {
            if (paragraph.endsWith(u'\r'))
                paragraph.chop(1);
            lines += std::max<int>(1, int((paragraph.size() + perLine - 1) / perLine));
        }
        return lines;
    }

    /// Writes the cell; returns the lines it takes.
    int writeCell(int row, int column, const TableCell &cell)
    {
        const CellLook look = lookOf(row, column, cell);
        if (cell.isEmpty()) {
            if (!(look == columnLook(column)))
                check(worksheet_write_blank(m_sheet, lxw_row_t(row), lxw_col_t(column), formatOf(look)), row, column);
            return 1;
        }
        lxw_format *format = look == CellLook() ? nullptr : formatOf(look);
        if (cell.isNumber()) {
            // The 15 digits the CSV form and the spreadsheet show, not the binary tail of the
            // wider value.
            const QByteArray digits = FloatToStrUS(cell.number).toLatin1();
            bool read = false;
            const double value = digits.toDouble(&read);
            if (read && std::isfinite(value))
                check(worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, format), row, column);
            else // beyond what a worksheet number holds: the value's own text
                check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), digits.constData(), format),
                      row, column);
            return 1;
        }
        // Always a string cell: a text starting with "=" or "+" must never become a formula.
        check(worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), cellText(cell.text).constData(),
                                     format),
              row, column);
        return look.wrap ? linesOf(cell.text, column) : 1;
    }

    const AnalysisTable &m_table;
    lxw_workbook *m_workbook;
    lxw_worksheet *m_sheet;
    QString m_fileName;
    std::vector<bool> m_columnWrapTop;
    std::vector<double> m_columnWidth;
    std::map<CellLook, lxw_format *> m_formats;
};

void checkSize(const AnalysisTable &table, const QString &fileName)
{
    int lastRow = int(table.rows.size()) - 1;
    int lastColumn = table.columnCount() - 1;
    for (const RangeFormat &format : table.rangeFormats) {
        lastRow = std::max(lastRow, format.range.lastRow);
        lastColumn = std::max(lastColumn, format.range.lastColumn);
    }
    for (const ColumnFormat &format : table.columnFormats)
        lastColumn = std::max(lastColumn, format.lastColumn);
    if (lastRow >= LXW_ROW_MAX)
        failWrite(fileName, QStringLiteral("the table has %1 rows, more than a worksheet holds (%2)")
                                .arg(lastRow + 1)
                                .arg(LXW_ROW_MAX));
    if (lastColumn >= LXW_COL_MAX)
        failWrite(fileName, QStringLiteral("the table has %1 columns, more than a worksheet holds (%2)")
                                .arg(lastColumn + 1)
                                .arg(LXW_COL_MAX));
}

} // namespace

std::optional<ExportFormat> ExportFormatOf(const QString &fileName)
{
    if (fileName.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return ExportFormat::Workbook;
    if (fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        return ExportFormat::Csv;
    return std::nullopt;
}

QString ProposedExportFileName(const QString &projectName, const QString &worksheetName)
{
    // The project is named after its file: "plant.vtlx" proposes "plant - ...".
    const qsizetype dot = projectName.lastIndexOf(QLatin1Char('.'));
    const QString project = dot > 0 ? projectName.left(dot) : projectName;
    QString name = project + QStringLiteral(" - ") + worksheetName;
    for (QChar &c : name)
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20)
            c = u'_';
    if (name.startsWith(QLatin1Char('.')))
        name[0] = u'_';
    return name + QStringLiteral(".xlsx");
}

QString SafeWorksheetName(const QString &name)
{
    QString result;
    for (QChar c : name) {
        if (c.unicode() < 0x20)
            c = u' ';
        else if (QStringView(u":\\/?*[]").contains(c) || c.unicode() >= 0xFFFE)
            c = u'_';
        result += c;
    }
    result = result.left(LXW_SHEETNAME_MAX);
    if (result.size() == LXW_SHEETNAME_MAX && result.back().isHighSurrogate())
        result.chop(1);
    while (result.startsWith(QLatin1Char('\'')))
        result.remove(0, 1);
    while (result.endsWith(QLatin1Char('\'')))
        result.chop(1);
    if (result.trimmed().isEmpty())
        result = QStringLiteral("Sheet1");
    return result;
}

void WriteWorkbook(const AnalysisTable &table, const QString &fileName)
{
    refuseNonFile(fileName);
    checkSize(table, fileName);
    // The library writes to a file name; its draft is made in the temporary folder and then
    // placed like any other file the program writes.
    QTemporaryFile draft(QDir::tempPath() + QStringLiteral("/vantrix-XXXXXX.xlsx"));
    if (!draft.open())
        failWrite(fileName, QStringLiteral("no temporary file for the workbook: %1").arg(draft.errorString()));
    draft.close();
    const QByteArray draftPath = QFile::encodeName(draft.fileName());
    QByteArray temporaryFolder = QFile::encodeName(QDir::tempPath());

    {
        const CNumericLocale cLocale;
        lxw_workbook_options options{};
        options.tmpdir = temporaryFolder.data();
        std::unique_ptr<lxw_workbook, WorkbookDeleter> workbook(workbook_new_opt(draftPath.constData(), &options));
        if (!workbook)
            failWrite(fileName, QStringLiteral("the workbook cannot be created"));
        lxw_worksheet *sheet =
            workbook_add_worksheet(workbook.get(), SafeWorksheetName(table.worksheetName).toUtf8().constData());
        if (!sheet)
            failWrite(fileName, QStringLiteral("the worksheet cannot be created"));
        SheetWriter(table, workbook.get(), sheet, fileName).write();

        errno = 0;
        const lxw_error closed = workbook_close(workbook.release());
        if (closed != LXW_NO_ERROR) {
            QString reason = QString::fromUtf8(lxw_strerror(closed));
            if (errno != 0)
                reason += QStringLiteral(" (%1)").arg(systemReason(errno));
            failWrite(fileName, reason);
        }
    }
    QByteArray contents;
    QString reason;
    if (!ReadFileContents(draft.fileName(), ProjectFileSizeLimit, contents, &reason))
        failWrite(fileName, reason);
    placeFile(fileName, contents);
}

void WriteCsv(const AnalysisTable &table, const QString &fileName)
{
    refuseNonFile(fileName);
    placeFile(fileName, TableToCsv(table));
}

void ExportTable(const AnalysisTable &table, const QString &fileName)
{
    const std::optional<ExportFormat> format = ExportFormatOf(fileName);
    if (!format)
        failWrite(fileName, QStringLiteral("the name must end in .xlsx or .csv"));
    if (*format == ExportFormat::Workbook)
        WriteWorkbook(table, fileName);
    else
        WriteCsv(table, fileName);
}
