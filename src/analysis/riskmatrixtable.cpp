/*
 * Lays out the risk matrix as a table built from the global severity and frequency class lists: a
 * heading row of severities, then one row per frequency class with its name, its bound and one
 * empty cell per severity. With a project, each consequence's name is then added to its matrix
 * cell, and the cells are coloured last. ColorRiskMatrixCells and FillRiskMatrixYellow walk the
 * same block of cells through forEachMatrixCell, so either can be run again on a table that is
 * already built. RiskMatrixUnavailableReason reports when the lists are too short for a matrix.
 */
#include "analysis/riskmatrixtable.h"

#include "appearance/colortools.h"
#include "model/project.h"
#include "quantification/quantification.h"
#include "quantification/riskmatrix.h"
#include "settings/terms.h"

namespace {

// Worksheet widths in characters: kLabelWidth for columns 0 and 1, kSeverityWidth for each
// severity column.
constexpr double kLabelWidth = 25;
constexpr double kSeverityWidth = 15;

/// The grid's default column width, for the severity columns.
constexpr int kGridDefaultWidth = 64;

/// Calls paint for every matrix cell of the table.
template<class Paint>
void forEachMatrixCell(AnalysisTable &table, Paint paint)
{
    // The block covers rows 1 to the last and columns 2 to 1 + severities; with three severities,
    // columns 2, 3 and 4. paint gets zero-based class and severity indices.
    const int columns = RiskMatrixFirstColumn + int(SeverityList.size());
    for (int row = RiskMatrixFirstRow; row < int(table.rows.size()); ++row)
        for (int column = RiskMatrixFirstColumn; column < columns; ++column)
            paint(table.cellAt(row, column), row - RiskMatrixFirstRow, column - RiskMatrixFirstColumn);
}

} // namespace

QString RiskMatrixUnavailableReason()
{
    if (SeverityList.isEmpty())
        return Term(NoSeverityClassesMessage);
    if (FrequencyClassList.size() < 2)
        return Term(NoFrequencyClassesMessage);
    // An empty reason means the matrix can be built.
    return {};
}

AnalysisTable BuildRiskMatrixTable(const TBarrierProject *project, bool showConsequences)
{
    QStringList shownClasses;
    FrequencyClassesToDisplay(FrequencyClassList, shownClasses);
    const int severities = int(SeverityList.size());
    const int classes = int(FrequencyClassList.size());
    const int columns = RiskMatrixFirstColumn + severities;

    AnalysisTable table;
    table.worksheetName = RiskMatrixWorksheetName;
    // columns is 2 + severities, so it is never below 2 and the two label widths can always be
    // set.
    table.gridColumnWidths.assign(std::size_t(columns), kGridDefaultWidth);
    table.gridColumnWidths[0] = 200;
    table.gridColumnWidths[1] = 250;

    // Column 0 of the heading stays empty.
    std::vector<TableCell> heading(static_cast<std::size_t>(columns));
    heading[1] = TableCell::fromText(EventQuantText[std::size_t(EventQuantification)]);
    for (int s = 0; s < severities; ++s)
        heading[std::size_t(RiskMatrixFirstColumn + s)] = TableCell::fromText(SeverityList.at(s));
    table.rows.push_back(std::move(heading));

    const QString moreLikely = Term(QStringLiteral("More likely than")) + QStringLiteral(": ");
    const QString lessLikely = Term(QStringLiteral("Less likely than")) + QStringLiteral(": ");
    for (int k = 0; k < classes; ++k) {
        std::vector<TableCell> row(static_cast<std::size_t>(columns));
        // Fewer class names than classes leave the name empty.
        if (k < FrequencyClassNames.size())
            row[0] = TableCell::fromText(FrequencyClassNames.at(k));
        // Row 0 takes the first shown bound with "More likely than"; row k takes bound k - 1 with
        // "Less likely than". With bounds "1", "0.1": row 0 reads "More likely than: 1", row 1
        // "Less likely than: 1", row 2 "Less likely than: 0.1". value() gives an empty bound past
        // the list's end.
        const QString bound = k == 0 ? shownClasses.value(0) : shownClasses.value(k - 1);
        row[1] = TableCell::fromText((k == 0 ? moreLikely : lessLikely) + bound);
        // Each matrix cell starts as an empty text cell, so names can be appended to it.
        for (int s = 0; s < severities; ++s)
            row[std::size_t(RiskMatrixFirstColumn + s)] = TableCell::fromText(QString());
        table.rows.push_back(std::move(row));
    }
    table.gridRowCount = int(table.rows.size());

    // Without a project, the cells stay empty and are only coloured.
    if (showConsequences && project) {
        const QString separator = QStringLiteral("; \r\n");
        for (int d = 0; d < project->Count(); ++d) {
            const TConditionPosList &consequences = project->GetDiagram(d)->Consequences;
            for (int i = 0; i < consequences.Count(); ++i) {
                const TCondition *condition = consequences.FGetCondition(i);
                if (!condition || condition->TypeOf() != coConsequence)
                    continue;
                const MatrixPlacement placement = matrixPlacement(*condition);
                // Consequences without a cell, or with a class past the last row, are left out.
                if (!placement.hasCell() || placement.frequencyClass >= classes)
                    continue;
                QString &text = table.cellAt(RiskMatrixFirstRow + placement.frequencyClass,
                                             RiskMatrixFirstColumn + placement.severity)
                                    .text;
                // The first name stands alone; a second one gives "A; \r\nB".
                text = text.isEmpty() ? condition->Name() : text + separator + condition->Name();
            }
        }
    }
    // Colouring comes after the names because it changes only fill and text colour.
    ColorRiskMatrixCells(table);

    const int lastColumn = columns - 1;
    table.columnFormats.push_back({.lastColumn = 1, .width = kLabelWidth, .wrapTop = true});
    // With no severities there are no matrix columns to format.
    if (severities > 0)
        table.columnFormats.push_back(
            {.firstColumn = RiskMatrixFirstColumn, .lastColumn = lastColumn, .width = kSeverityWidth, .wrapTop = true});
    table.rangeFormats.push_back({.range = {0, 0, 0, lastColumn}, .bold = true, .fill = clTableHeadingFill});
    // Borders span the heading row and all class rows.
    table.rangeFormats.push_back({.range = {0, 0, classes, lastColumn}, .borders = true});
    return table;
}

void ColorRiskMatrixCells(AnalysisTable &table)
{
    const qsizetype severities = SeverityList.size();
    const qsizetype classes = FrequencyClassList.size();
    // The string fits when its length is severities × classes: 4 severities and 5 classes need 20
    // codes.
    const bool fits = MatrixColorString.size() == severities * classes;
    // RiskMatrixCells is rebuilt and read only when the string fits.
    if (fits)
        MatrixStringToArray();
    forEachMatrixCell(table, [fits](TableCell &cell, int frequencyClass, int severity) {
        TColor color = clMatrixYellow;
        // RiskMatrixCells is indexed [severity][frequencyClass]; an index outside it keeps the
        // yellow default.
        if (fits && std::size_t(severity) < RiskMatrixCells.size()
            && std::size_t(frequencyClass) < RiskMatrixCells[std::size_t(severity)].size())
            color = matrixCodeColor(RiskMatrixCells[std::size_t(severity)][std::size_t(frequencyClass)]);
        cell.fill = color;
        // Without a fitting string, every cell is yellow with black text.
        cell.textColor = fits ? ContrastTextColor(color) : clBlack;
    });
}

void FillRiskMatrixYellow(AnalysisTable &table)
{
    forEachMatrixCell(table, [](TableCell &cell, int, int) {
        // Replaces the whole cell, so consequence names and any earlier formatting are cleared.
        cell = TableCell::fromText(QString());
        cell.fill = clMatrixYellow;
        cell.textColor = clBlack;
    });
}
