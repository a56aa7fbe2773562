/*
 * Turns a RevisionComparison into its written forms. ComparisonTable builds one table of eight
 * columns. CSV and workbook output take that table as it is, and ComparisonJson walks it cell by
 * cell, so the JSON keys follow the same column order and the same choice of number or text cells.
 * ComparisonHtml builds its page straight from the changes: derived changes go into a risk table,
 * and the rest are grouped by diagram. ComparisonPageLines gives the short fragment for one
 * element's information page. WriteComparison picks the form from the file name's ending.
 */
#include "compare/comparisonexport.h"

#include "analysis/analysistable.h"
#include "analysis/tableexport.h"
#include "browser/informationpage.h"
#include "support/environment.h"
#include "support/errors.h"

#include <QFileInfo>
#include <QHash>
#include <cmath>

namespace {

// Headings and JSON keys pair by position with the cells ComparisonTable puts in each row; both
// arrays hold kColumns entries, so a column added to one must be added to the other two places as
// well.
const char *const kHeadings[] = {"Kind", "Diagram", "Element", "Change", "Property", "Old", "New", "Cause"};
const char *const kJsonKeys[] = {"kind", "diagram", "element", "change", "property", "old", "new", "cause"};
constexpr int kColumns = 8;

/// Both sides as number cells when they are numbers (or absent) in one unit.
bool asNumbers(const RevisionChange &change)
{
    // Examples: old 0.1 /y and new 0.2 /y give number cells; an empty old side with new 0.2 /y
    // does too; old text "Custom" with new 3 gives false, and so do numbers in /y and /h.
    const ChangeValue &a = change.oldValue;
    const ChangeValue &b = change.newValue;
    // Two texts, or two empty sides, never become number cells.
    if (!a.number && !b.number)
        return false;
    // A side that holds text but no number rules out number cells for both sides.
    if ((!a.number && !a.isEmpty()) || (!b.number && !b.isEmpty()))
        return false;
    // With one side empty there is no second unit to disagree with.
    return a.isEmpty() || b.isEmpty() || a.unit == b.unit;
}

QString unitOf(const RevisionChange &change)
{
    // Prefers the new side's unit, since a removed value has only its old one.
    return change.newValue.number ? change.newValue.unit : change.oldValue.unit;
}

TableCell valueCell(const ChangeValue &value, bool number)
{
    // Even in a numeric row, an empty side has no number and becomes a text cell from displayText.
    if (number && value.number)
        return TableCell::fromNumber(*value.number);
    return TableCell::fromText(value.displayText());
}

QString propertyText(const RevisionChange &change)
{
    const QString unit = unitOf(change);
    // The unit moves into the Property text only when the cells hold bare numbers; otherwise
    // displayText keeps it beside each value. Example: property "Value", unit "/y", numbers on
    // both sides give "Value (/y)".
    if (asNumbers(change) && !unit.isEmpty())
        return change.property + QStringLiteral(" (") + unit + QLatin1Char(')');
    return change.property;
}

/// A JSON string, with < > & and the line separators escaped as well.
QByteArray jsonString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u'"' || u == u'\\')
            out += QLatin1Char('\\') + c;
        else if (u < 0x20 || u == u'<' || u == u'>' || u == u'&' || u == 0x2028 || u == 0x2029)
            out += QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else
            out += c;
    }
    out += QLatin1Char('"');
    // The escaped text is plain ASCII apart from characters left as they are, which go out as
    // UTF-8.
    return out.toUtf8();
}

QByteArray jsonCell(const TableCell &cell)
{
    if (cell.isNumber()) {
        // JSON has no NaN or infinity, so these go out as quoted strings of FloatToStrUS's text.
        if (!std::isfinite(double(cell.number)))
            return jsonString(FloatToStrUS(cell.number));
        return FloatToStrUS(cell.number).toLatin1();
    }
    // An empty cell is written as an empty string, not as null.
    return jsonString(cell.isEmpty() ? QString() : cell.text);
}

QString htmlValue(const ChangeValue &value)
{
    if (!value.number)
        return HtmlEscaped(value.text);
    // General format with precision 6, shorter than the 15 significant digits the table's
    // displayText uses, so the page shows rounded values.
    const QString number = FloatToStrUS(*value.number, TFloatFormat::ffGeneral, 6, 0);
    return HtmlEscaped(value.unit.isEmpty() ? number : number + QLatin1Char(' ') + value.unit);
}

QString htmlRow(const RevisionChange &change, bool withDiagram)
{
    // The row's class is the change type text, which the page's style uses to tint added and
    // removed rows and to italicise derived ones.
    QString row = QStringLiteral("<tr class=\"%1\">").arg(ChangeTypeText(change.change));
    row += QStringLiteral("<td>") + HtmlEscaped(change.kind) + QStringLiteral("</td>");
    if (withDiagram)
        row += QStringLiteral("<td>") + HtmlEscaped(change.diagram) + QStringLiteral("</td>");
    row += QStringLiteral("<td>") + HtmlEscaped(change.element) + QStringLiteral("</td><td>")
           + ChangeTypeText(change.change) + QStringLiteral("</td><td>") + HtmlEscaped(change.property)
           + QStringLiteral("</td><td>") + htmlValue(change.oldValue) + QStringLiteral("</td><td>")
           + htmlValue(change.newValue) + QStringLiteral("</td><td>") + HtmlEscaped(change.cause)
           + QStringLiteral("</td></tr>\n");
    return row;
}

QString htmlTableHead(bool withDiagram)
{
    // The head's columns must match htmlRow with the same withDiagram flag.
    QString head = QStringLiteral("<table>\n<tr><th>Kind</th>");
    if (withDiagram)
        head += QStringLiteral("<th>Diagram</th>");
    return head + QStringLiteral("<th>Element</th><th>Change</th><th>Property</th><th>Old</th><th>New</th>"
                                 "<th>Cause</th></tr>\n");
}

} // namespace

std::optional<ComparisonFormat> ComparisonFormatOf(const QString &fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String("csv"))
        return ComparisonFormat::Csv;
    if (suffix == QLatin1String("xlsx"))
        return ComparisonFormat::Workbook;
    if (suffix == QLatin1String("json"))
        return ComparisonFormat::Json;
    if (suffix == QLatin1String("html") || suffix == QLatin1String("htm"))
        return ComparisonFormat::Html;
    return std::nullopt;
}

AnalysisTable ComparisonTable(const RevisionComparison &comparison)
{
    AnalysisTable table;
    table.worksheetName = QStringLiteral("Changes");
    std::vector<TableCell> heading;
    for (const char *text : kHeadings)
        heading.push_back(TableCell::fromText(QString::fromLatin1(text)));
    table.rows.push_back(std::move(heading));
    // The reserve counts the heading row that was already pushed.
    table.rows.reserve(comparison.changes.size() + 1);
    for (const RevisionChange &change : comparison.changes) {
        const bool numbers = asNumbers(change);
        table.rows.push_back({TableCell::fromText(change.kind), TableCell::fromText(change.diagram),
                              TableCell::fromText(change.element), TableCell::fromText(ChangeTypeText(change.change)),
                              TableCell::fromText(propertyText(change)), valueCell(change.oldValue, numbers),
                              valueCell(change.newValue, numbers), TableCell::fromText(change.cause)});
    }
    table.gridColumnWidths = {120, 120, 160, 70, 140, 120, 120, 200};
    // The grid row count includes the heading row.
    table.gridRowCount = int(table.rows.size());
    table.columnFormats.push_back({.firstColumn = 0, .lastColumn = kColumns - 1, .width = 22, .wrapTop = true});
    // The heading row is drawn bold on clTableHeadingFill.
    table.rangeFormats.push_back({.range = {0, 0, 0, kColumns - 1}, .bold = true, .fill = clTableHeadingFill});
    return table;
}

QByteArray ComparisonJson(const RevisionComparison &comparison)
{
    // Built through the table, so the JSON values match the CSV and the workbook, including the
    // property text with its unit.
    const AnalysisTable table = ComparisonTable(comparison);
    QByteArray out = "{\"old\": " + jsonString(comparison.oldName) + ",\n \"new\": " + jsonString(comparison.newName)
                     + ",\n \"changes\": [";
    // Row 0 is the heading and is skipped, because the keys name the columns.
    for (int row = 1; row < int(table.rows.size()); ++row) {
        // Only the first object has no leading comma. An empty comparison leaves an empty changes
        // array.
        out += row == 1 ? "\n  {" : ",\n  {";
        for (int column = 0; column < kColumns; ++column) {
            if (column > 0)
                out += ", ";
            out += '"';
            out += kJsonKeys[column];
            out += "\": ";
            out += jsonCell(table.cell(row, column));
        }
        out += '}';
    }
    out += "\n ]\n}\n";
    return out;
}

QString ComparisonHtml(const RevisionComparison &comparison)
{
    QString page = QStringLiteral(
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<title>Changes</title>\n<style>\n"
        "body{font-family:sans-serif;margin:1.5em}table{border-collapse:collapse;margin-bottom:1.5em}"
        "th,td{border:1px solid #999;padding:3px 6px;text-align:left;vertical-align:top}"
        "th{background:#a6caf0}tr.added td{background:#e3f6e3}tr.removed td{background:#f6e3e3}"
        "tr.derived td{font-style:italic}\n</style></head>\n<body>\n");
    // The count covers every change, derived ones included.
    page += QStringLiteral("<h1>Changes</h1>\n<p>From <b>") + HtmlEscaped(comparison.oldName)
            + QStringLiteral("</b> to <b>") + HtmlEscaped(comparison.newName) + QStringLiteral("</b>: ")
            + QString::number(comparison.changes.size()) + QStringLiteral(" changes.</p>\n");

    // Derived changes are gathered first so that their table comes before the diagram tables. It
    // keeps a Diagram column because its rows come from any diagram.
    QString risk;
    for (const RevisionChange &change : comparison.changes)
        if (change.change == ChangeType::Derived)
            risk += htmlRow(change, true);
    if (!risk.isEmpty())
        page += QStringLiteral("<h2>Risk changes</h2>\n") + htmlTableHead(true) + risk + QStringLiteral("</table>\n");

    // Diagram by diagram in the order they first appear; what belongs to none first.
    std::vector<QString> order;
    std::vector<QString> bodies;
    // Maps a diagram name to its slot in order and bodies. Grouping is by name, so two diagrams
    // with the same name share one table.
    QHash<QString, std::size_t> groups;
    for (const RevisionChange &change : comparison.changes) {
        if (change.change == ChangeType::Derived)
            continue;
        auto found = groups.constFind(change.diagram);
        if (found == groups.cend()) {
            found = groups.insert(change.diagram, order.size());
            order.push_back(change.diagram);
            bodies.emplace_back();
        }
        bodies[*found] += htmlRow(change, false);
    }
    for (std::size_t group = 0; group < order.size(); ++group) {
        // Changes with no diagram (options, terms, shared elements) form the group with the empty
        // name.
        const QString title = order[group].isEmpty() ? QStringLiteral("Project, options and shared elements")
                                                     : QStringLiteral("Diagram ") + HtmlEscaped(order[group]);
        page += QStringLiteral("<h2>") + title + QStringLiteral("</h2>\n") + htmlTableHead(false) + bodies[group]
                + QStringLiteral("</table>\n");
    }
    // A comparison holding only derived changes still gets the risk table and no "No changes."
    // line.
    if (comparison.changes.empty())
        page += QStringLiteral("<p>No changes.</p>\n");
    page += QStringLiteral("</body></html>\n");
    return page;
}

QStringList ComparisonPageLines(const std::vector<const RevisionChange *> &changes)
{
    // No changes gives no lines, so the information page gets no empty heading.
    if (changes.empty())
        return {};
    QStringList lines;
    lines << QStringLiteral("<hr><p><b>Changed in this revision</b></p>")
          << QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\">");
    for (const RevisionChange *change : changes) {
        // For added and removed elements, which have no property, the change type fills the first
        // cell.
        QString what = change->property.isEmpty() ? ChangeTypeText(change->change) : HtmlEscaped(change->property);
        if (change->change == ChangeType::Derived)
            what += QStringLiteral(" (derived)");
        QString row = QStringLiteral("<tr><td>") + what + QStringLiteral("</td><td>") + htmlValue(change->oldValue)
                      + QStringLiteral(" &rarr; ") + htmlValue(change->newValue) + QStringLiteral("</td>");
        // The cause cell appears only when there is a cause, so rows have two or three cells.
        if (!change->cause.isEmpty())
            row += QStringLiteral("<td>") + HtmlEscaped(change->cause) + QStringLiteral("</td>");
        lines << row + QStringLiteral("</tr>");
    }
    lines << QStringLiteral("</table>");
    return lines;
}

void WriteComparison(const RevisionComparison &comparison, const QString &fileName)
{
    // The ending is checked before any work, so an unknown ending leaves no file behind.
    const std::optional<ComparisonFormat> format = ComparisonFormatOf(fileName);
    if (!format)
        throw EFileError(QStringLiteral("Could not write %1: the name must end in .csv, .xlsx, .json or .html").arg(fileName));
    QByteArray contents;
    switch (*format) {
    case ComparisonFormat::Workbook:
        // The workbook and CSV writers open and write the file themselves.
        WriteWorkbook(ComparisonTable(comparison), fileName);
        return;
    case ComparisonFormat::Csv:
        WriteCsv(ComparisonTable(comparison), fileName);
        return;
    case ComparisonFormat::Json:
        contents = ComparisonJson(comparison);
        break;
    case ComparisonFormat::Html:
        contents = ComparisonHtml(comparison).toUtf8();
        break;
    }
    QString reason;
    // JSON and HTML bytes go through WriteFileAtomically. When it returns false, the reason it
    // reports goes into the EFileError.
    if (!WriteFileAtomically(fileName, contents, &reason))
        throw EFileError(QStringLiteral("Could not write %1: %2").arg(fileName, reason));
}
