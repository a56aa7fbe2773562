#pragma once

#include "analysis/analysistable.h"

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

class TBarrierProject;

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

/// Every kind, in the order of the window's kind box.
inline constexpr std::array<ReportKind, 10> AllReportKinds = {
    ReportKind::Barriers,   ReportKind::GenericBarriers, ReportKind::BarrierTypes,     ReportKind::CommonElements,
    ReportKind::Gates,      ReportKind::Conditions,      ReportKind::Measures,         ReportKind::ManagementIssues,
    ReportKind::Diagrams,   ReportKind::EventTreeBranches,
};

/// The name of the worksheet of a report.
inline constexpr QLatin1String ReportWorksheetName("List Report");
/// Caption of the report window.
inline constexpr QLatin1String ReportWindowCaption("Report, Search and Look-up");

/// The kind box's item: "Barriers", "Generic Barriers", ..., "Conditions/Events", ...
QString ReportKindCaption(ReportKind kind);
/// The kind's name on the command line: "barriers", "generic-barriers", ..., "event-tree-branches".
QString ReportKindCommandName(ReportKind kind);
std::optional<ReportKind> ReportKindFromCommandName(const QString &name);

/// The headings of the kind's columns in the terms in force.
QStringList ReportHeadings(ReportKind kind);

/// The kind's headings over an empty grid of one row: the window before "Write in table".
AnalysisTable ReportHeadingTable(ReportKind kind);

/// Every element of the kind: the window's grid (six columns, one row per element, the per-diagram
/// kinds leaving as many empty rows as the diagrams hold other operations) and the worksheet
/// "List Report" (two heading rows, the management factor columns of the kinds that have them).
/// Listing conditions first brings every condition's state up to date.
AnalysisTable BuildReportTable(TBarrierProject &project, ReportKind kind);
