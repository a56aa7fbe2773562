/*
 * Turns a row of an analysis table into the element it names and finds that element's place in the
 * project through Find. TableRowElementAt reads the name and diagram cells and counts earlier rows
 * naming the same pair; HitOfTableRow then skips that many matching hits.
 */
#include "shell/tablejump.h"

#include "analysis/analysistable.h"
#include "model/project.h"

#include <algorithm>

namespace {

QString cellText(const AnalysisTable &table, int gridRow, int column)
{
    // A column of -1 means there is no such column, and its text counts as empty.
    if (column < 0)
        return {};
    const TableCell &cell = table.gridCell(gridRow, column);
    return cell.isText() ? cell.text : QString();
}

} // namespace

std::optional<TableRowElement> TableRowElementAt(const AnalysisTable &table, int gridRow, int nameColumn,
                                                 int diagramColumn, std::vector<FindKind> kinds)
{
    if (gridRow < 1 || gridRow > table.dataRowCount())
        return std::nullopt;
    TableRowElement row{cellText(table, gridRow, nameColumn), cellText(table, gridRow, diagramColumn), std::move(kinds)};
    if (row.name.isEmpty())
        return std::nullopt;
    // Earlier data rows with the same name and diagram text raise the count: rows 1, 3 and 4 all
    // naming one element in one diagram give row 4 an occurrence of 2.
    for (int above = 1; above < gridRow; ++above)
        if (cellText(table, above, nameColumn) == row.name && cellText(table, above, diagramColumn) == row.diagram)
            ++row.occurrence;
    return row;
}

std::optional<FindHit> HitOfTableRow(const TBarrierProject &project, const TableRowElement &row)
{
    // Find's hits are a superset of the exact names, in the order the tables list diagrams and
    // their elements.
    const TProjectFinder finder(project);
    int seen = 0;
    for (const FindHit &hit : finder.Find(row.name)) {
        if (hit.diagram < 0 || hit.element->Name() != row.name
            || std::find(row.kinds.begin(), row.kinds.end(), hit.kind) == row.kinds.end())
            continue;
        if (!row.diagram.isEmpty() && project.GetDiagram(hit.diagram)->Name() != row.diagram)
            continue;
        // The post-increment compares before counting, so occurrence 0 returns the first matching
        // hit and occurrence 2 the third.
        if (seen++ == row.occurrence)
            return hit;
    }
    return std::nullopt;
}
