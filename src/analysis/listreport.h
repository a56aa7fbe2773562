#pragma once

#include "analysis/analysistable.h"
#include "model/findkind.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class TBarrierProject;
class ReportBuilder;

// The search-and-list report: every element of one kind with its properties, one row each.

enum class ReportKind {
    Barriers,
    GenericBarriers,
    BarrierTypes,
    CommonElements,
    Gates,
    Conditions,
    Measures,
    ManagementIssues,
    Diagrams,
    EventTreeBranches,
};
/// One past the last kind: the number of rows the kinds table must have.
inline constexpr int ReportKindCount = int(ReportKind::EventTreeBranches) + 1;

/// One of a kind's own columns: its heading, a term or two terms joined by the separator, and its
/// workbook width in characters.
struct ReportColumn
{
    const char *term;
    double width;
    const char *second = nullptr;
    const char *separator = ": ";
};

/// How a listed row names its element in a diagram, so that the window can show it there.
struct ReportRowLookup
{
    int diagramColumn = -1;      ///< the column naming the diagram; -1: wherever the element shows first
    std::vector<FindKind> kinds; ///< the kinds the element may have there; empty: it shows in no diagram
};

/// Everything that makes one kind of the report: one row of the kinds table.
struct ReportKindRow
{
    ReportKind kind;
    const char16_t *caption;     ///< the window's kind box item
    const char16_t *commandName; ///< the kind on the command line
    std::vector<ReportColumn> columns;
    int wrapTo;                 ///< last column wrapped in every listed row
    /// The management factor columns follow the kind's own columns in the workbook and the window.
    bool factorColumns;
    /// Conditions listed: their states must be brought up to date first (PrepareReport).
    bool conditionStates;
    ReportRowLookup lookup;
    /// Lists every element of the kind; the name column is the first.
    void (*listRows)(ReportBuilder &builder);
};

/// Every kind, in the order of the window's kind box; row i is of ReportKind(i).
const std::vector<ReportKindRow> &ReportKindRows();
const ReportKindRow &ReportKindRowOf(ReportKind kind);
/// Every kind, in the order of the window's kind box.
const std::vector<ReportKind> &AllReportKinds();

/// The name of the worksheet of a report.
inline constexpr QLatin1String ReportWorksheetName("List Report");
/// Caption of the report window.
inline constexpr QLatin1String ReportWindowCaption("Report, Search and Look-up");

/// The kind box's item: "Barriers", "Generic Barriers", ..., "Conditions/Events", ...
QString ReportKindCaption(ReportKind kind);
/// The kind's name on the command line: "barriers", "generic-barriers", ..., "event-tree-branches".
QString ReportKindCommandName(ReportKind kind);
std::optional<ReportKind> ReportKindFromCommandName(const QString &name);
/// Every kind's command-line name, in table order, joined by ", ".
QString ReportKindCommandNames();

/// The headings of the kind's columns in the terms in force.
QStringList ReportHeadings(ReportKind kind);

/// The kind's headings over an empty grid of one row: the window before "Write in table".
AnalysisTable ReportHeadingTable(ReportKind kind);

/// The state each condition gets when the project brings that one condition up to date, for all
/// of them at once.
void BringConditionStatesUpToDate(TBarrierProject &project);
/// What listing the kind needs of the project first: the condition states for the conditions.
void PrepareReport(TBarrierProject &project, ReportKind kind);

/// Every element of the kind: the window's grid (six columns, one row per element, the per-diagram
/// kinds leaving as many empty rows as the diagrams hold other operations, then the management
/// factor columns of the kinds that have them) and the worksheet "List Report" (two heading rows,
/// the management factor columns). Call PrepareReport first.
AnalysisTable BuildReportTable(const TBarrierProject &project, ReportKind kind);
