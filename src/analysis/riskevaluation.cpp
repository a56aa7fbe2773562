/*
 * Builds the risk evaluation table: diagram by diagram, either every consequence or every critical
 * event, with its value, unit and severity, plus the caption naming which of the two is listed.
 * BuildRiskEvaluationTable refreshes the project's condition states first, takes each diagram's
 * list through listOf, keeps only conditions of the asked type, and then sets the grid size,
 * column widths and heading formats.
 */
#include "analysis/riskevaluation.h"

#include "model/project.h"
#include "quantification/quantification.h"
#include "quantification/riskmatrix.h"
#include "settings/terms.h"

namespace {

// Floor for the grid's row count: three listed conditions give four rows, raised to 7; ten give
// eleven rows, kept as is.
constexpr int kMinimumGridRows = 7;
constexpr int kColumns = 5;
/// Columns A to G are 25 characters wide, the table's five also wrapped and aligned to the top.
constexpr int kLastWideColumn = 6;
constexpr double kColumnWidth = 25;

/// The list of a diagram that holds the conditions of that role.
const TConditionPosList &listOf(const TBarrierDiagram &diagram, ConditionType evaluationType)
{
    // Only coConsequence reads the Consequences list; any other type reads IntermediateConditions,
    // whose entries are still filtered by type below.
    return evaluationType == coConsequence ? diagram.Consequences : diagram.IntermediateConditions;
}

// An event shows the caption of the event quantification in force, a condition that of the
// condition quantification; an undetermined one gets an empty unit cell.
QString unitCaption(const TCondition &condition)
{
    switch (condition.EventOrCondition()) {
    case eocEvent:
        return EventQuantText[std::size_t(EventQuantification)];
    case eocCondition:
        return ConditionQuantText[std::size_t(ConditionQuantification)];
    case eocUndetermined:
        break;
    }
    return {};
}

} // namespace

QString RiskEvaluationCaption(ConditionType evaluationType)
{
    return Term(evaluationType == coConsequence ? QStringLiteral("Risk Evaluation: Consequences")
                                                : QStringLiteral("Risk Evaluation: Critical Events"));
}

AnalysisTable BuildRiskEvaluationTable(TBarrierProject &project, ConditionType evaluationType)
{
    // Runs before any condition is read, so the rows use the updated states.
    project.UpdateConditionStates();
    const bool consequences = evaluationType == coConsequence;

    AnalysisTable table;
    table.worksheetName = Term(QStringLiteral("Risk Evaluation"));
    // One grid width per column, five in all, apart from the worksheet widths set by columnFormats
    // below.
    table.gridColumnWidths = {129, 130, 128, 91, 85};
    const QString nameHeading = Term(consequences ? QStringLiteral("Consequence") : QStringLiteral("Critical Event"));
    table.rows.push_back({TableCell::fromText(Term(QStringLiteral("Barrier Diagram"))),
                          TableCell::fromText(nameHeading),
                          TableCell::fromText(Term(QStringLiteral("Prob./Expected Freq."))),
                          TableCell::fromText(QLatin1Char('(') + Term(QStringLiteral("Unit")) + QLatin1Char(')')),
                          TableCell::fromText(Term(QStringLiteral("Severity")))});

    for (int d = 0; d < project.Count(); ++d) {
        const TBarrierDiagram &diagram = *project.GetDiagram(d);
        const TConditionPosList &list = listOf(diagram, evaluationType);
        for (int i = 0; i < list.Count(); ++i) {
            const TCondition *condition = list.FGetCondition(i);
            // Skips empty entries and conditions of another type in the chosen list.
            if (!condition || condition->TypeOf() != evaluationType)
                continue;
            TableCell name = TableCell::fromText(condition->Name());
            // Only consequences get a coloured name cell and a severity; critical event rows leave
            // severity empty.
            if (consequences)
                name.fill = GetMatrixColor(*condition, false);
            table.rows.push_back({TableCell::fromText(diagram.Name()), name,
                                  TableCell::fromNumber(ConditionDisplayValue(*condition), 6),
                                  TableCell::fromText(unitCaption(*condition)),
                                  TableCell::fromText(consequences ? condition->Severity() : QString())});
        }
    }
    table.gridRowCount = std::max(kMinimumGridRows, int(table.rows.size()));

    // Columns 0 to 4 are wrapped and top-aligned; columns 5 and 6 only get the width.
    table.columnFormats.push_back({.lastColumn = kColumns - 1, .width = kColumnWidth, .wrapTop = true});
    table.columnFormats.push_back({.firstColumn = kColumns, .lastColumn = kLastWideColumn, .width = kColumnWidth});
    // Row 0 is bold across columns 0 to 6, but only the five table columns get the heading fill.
    table.rangeFormats.push_back({.range = {0, 0, 0, kLastWideColumn}, .bold = true});
    table.rangeFormats.push_back({.range = {0, 0, 0, kColumns - 1}, .bold = true, .fill = clTableHeadingFill});
    return table;
}
