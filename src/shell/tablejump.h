#pragma once

#include "graphics/finder.h"

#include <QString>
#include <optional>
#include <vector>

class TBarrierProject;
struct AnalysisTable;

// A row of an analysis window shown in its diagram, as Find shows a hit.

/// What a row of an analysis table names.
struct TableRowElement
{
    QString name;
    QString diagram;             ///< empty: wherever the element shows first
    std::vector<FindKind> kinds; ///< the kinds the element may have there
    int occurrence = 0;          ///< rows above that name the same element in the same diagram
};

/// The element named in nameColumn of grid row gridRow (1: the first data row), in the diagram
/// named in diagramColumn (-1: none); none for an empty row.
std::optional<TableRowElement> TableRowElementAt(const AnalysisTable &table, int gridRow, int nameColumn,
                                                 int diagramColumn, std::vector<FindKind> kinds);

/// The place the row stands for: among the places of elements with exactly that name and one of
/// the kinds, in a diagram of that name when one is given, the occurrence-th. None when the
/// element shows in no diagram or is not in the project.
std::optional<FindHit> HitOfTableRow(const TBarrierProject &project, const TableRowElement &row);
