#pragma once

#include "analysis/listreport.h"
#include "graphics/finder.h"
#include "model/conditions.h"

#include <vector>

/// Which column of an analysis table names elements placed in diagrams, which column names their
/// diagram (-1: none), and the kinds the elements may have there. A row of such a table shows its
/// element: in the viewer's diagram, and as a link on the published pages.
struct TableRowNaming
{
    int nameColumn = -1; ///< -1: the rows name nothing placed in a diagram
    int diagramColumn = -1;
    std::vector<FindKind> kinds;
};

/// The list report of that kind; the project-wide kinds name nothing placed.
TableRowNaming ReportRowNaming(ReportKind kind);
/// The risk evaluation of consequences (coConsequence) or critical events.
TableRowNaming RiskEvaluationRowNaming(ConditionType evaluationType);
