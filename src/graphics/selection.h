#pragma once

#include <QPoint>

#include <vector>

class TBarrierDiagram;
class TGraphElement;
class TGraphElements;

// Selection and move rules of the diagram picture that need no window: the snap grid, the
// re-sorting of gates and branches after a move, and the elements under a rubber band.

/// P on the grid of Size canvas pixels, halves to even; a Size below 2 leaves P as it is.
QPoint SnapPoint(QPoint P, int Size);

/// Re-sorts the inputs of the first gate whose order changed, then the outputs of the first event
/// tree branch whose order changed; true when either changed.
bool ReorderAfterMove(TBarrierDiagram &Diagram);

/// The graph's elements in the order SelectElement tries them.
std::vector<TGraphElement *> HitTestOrder(const TGraphElements &Graph);

/// Every element that SelectElement returns for at least one canvas point of the rectangle spanned
/// by the corners (edges included), in the order a scan column by column from the smallest x, each
/// column from the smallest y, first meets them. Computed from the boxes, so the cost does not grow
/// with the rectangle's area.
std::vector<TGraphElement *> ElementsInArea(const TGraphElements &Graph, QPoint Corner1, QPoint Corner2);
