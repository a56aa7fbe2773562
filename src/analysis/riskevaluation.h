#pragma once

#include "analysis/analysistable.h"
#include "model/conditions.h"

#include <QString>

class TBarrierProject;

// Risk evaluation: every consequence, or every critical event, of every diagram with its value in
// the current scale.

/// The window's caption: "Risk Evaluation: Consequences" for coConsequence, else
/// "Risk Evaluation: Critical Events".
QString RiskEvaluationCaption(ConditionType evaluationType);

/// Brings the condition states up to date, then lists, diagram by diagram, the consequences
/// (evaluationType coConsequence) or the critical events (coCritical) placed there: diagram,
/// name, value (number, 6 digits shown), unit caption, severity. A consequence's name cell has its
/// risk matrix colour; without a defined matrix that switches the matrix colours option off.
/// The grid has at least 7 rows; the worksheet is named by the term "Risk Evaluation".
AnalysisTable BuildRiskEvaluationTable(TBarrierProject &project, ConditionType evaluationType);
