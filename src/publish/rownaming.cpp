#include "publish/rownaming.h"

TableRowNaming ReportRowNaming(ReportKind kind)
{
    // From the kinds table: the project-wide kinds show in no diagram.
    const ReportRowLookup &lookup = ReportKindRowOf(kind).lookup;
    if (lookup.kinds.empty())
        return {};
    return {0, lookup.diagramColumn, lookup.kinds};
}

TableRowNaming RiskEvaluationRowNaming(ConditionType evaluationType)
{
    // Diagram, then the consequence or critical event.
    return {1, 0, {evaluationType == coConsequence ? FindKind::Consequence : FindKind::CriticalEvent}};
}
