/*
 * Maps each analysis table to the column that names elements placed in diagrams, the column that
 * names their diagram, and the element kinds to look for. List reports name elements in column 0.
 * Risk evaluations put the diagram first and the element in column 1.
 */
#include "publish/rownaming.h"

TableRowNaming ReportRowNaming(ReportKind kind)
{
    switch (kind) {
    case ReportKind::Barriers: return {0, 1, {FindKind::Barrier}};
    case ReportKind::Gates: return {0, 1, {FindKind::Gate}};
    case ReportKind::EventTreeBranches: return {0, 1, {FindKind::EventBranch}};
    // These tables carry no diagram column (-1), so only the name and the kinds locate the
    // element.
    case ReportKind::Diagrams: return {0, -1, {FindKind::Diagram}};
    case ReportKind::Conditions:
        return {0, -1, {FindKind::InitialCondition, FindKind::IntermediateCondition, FindKind::CriticalEvent,
                        FindKind::Consequence}};
    case ReportKind::Measures: return {0, -1, {FindKind::Measure}};
    default: return {}; // the project-wide kinds show in no diagram
    }
}

TableRowNaming RiskEvaluationRowNaming(ConditionType evaluationType)
{
    // Diagram, then the consequence or critical event.
    return {1, 0, {evaluationType == coConsequence ? FindKind::Consequence : FindKind::CriticalEvent}};
}
