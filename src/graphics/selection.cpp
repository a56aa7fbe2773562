#include "graphics/selection.h"

#include "graphics/graphelements.h"
#include "model/operations.h"
#include "model/project.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <utility>

QPoint SnapPoint(QPoint P, int Size)
{
    // A grid of 1 does not snap, and a smaller one would divide by zero or flip the picture.
    if (Size <= 1)
        return P;
    const auto snap = [Size](int value) {
        const qint64 snapped = qint64(Size) * qint64(std::nearbyint(double(value) / Size));
        return int(std::clamp<qint64>(snapped, INT_MIN, INT_MAX));
    };
    return QPoint(snap(P.x()), snap(P.y()));
}

bool ReorderAfterMove(TBarrierDiagram &Diagram)
{
    const TBarriers &operations = Diagram.DiagramBarriers;
    bool gateChanged = false;
    for (int i = 0; i < operations.Count() && !gateChanged; ++i)
        if (auto *gate = dynamic_cast<TGate *>(operations.GetObject(i)))
            gateChanged = gate->OrderInput();
    bool branchChanged = false;
    for (int i = 0; i < operations.Count() && !branchChanged; ++i)
        if (auto *branch = dynamic_cast<TEventBranch *>(operations.GetObject(i)))
            branchChanged = branch->OrderOutput();
    return gateChanged || branchChanged;
}

std::vector<TGraphElement *> HitTestOrder(const TGraphElements &Graph)
{
    std::vector<TGraphElement *> order;
    const auto addReversed = [&order](int count, auto get) {
        for (int i = count - 1; i >= 0; --i)
            if (TGraphElement *element = get(i))
                order.push_back(element);
    };
    addReversed(Graph.BarrierCount(), [&](int i) { return Graph.GetBarrier(i); });
    addReversed(Graph.GateCount(), [&](int i) { return Graph.GetGate(i); });
    addReversed(Graph.EventBranchCount(), [&](int i) { return Graph.GetEventBranch(i); });
    addReversed(Graph.InitialCount(), [&](int i) { return Graph.initialElement(i); });
    addReversed(Graph.IntermediateCount(), [&](int i) { return Graph.intermediateElement(i); });
    addReversed(Graph.ConsequenceCount(), [&](int i) { return Graph.consequenceElement(i); });
    addReversed(Graph.measureCount(), [&](int i) { return Graph.measureElement(i); });
    return order;
}

namespace {

// Inclusive pixel ranges in 64 bits, so the edges of boxes near the int limits stay exact.
struct Span
{
    qint64 left = 0;
    qint64 top = 0;
    qint64 right = -1;
    qint64 bottom = -1;

    bool empty() const { return left > right || top > bottom; }
    Span intersected(const Span &other) const
    {
        return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
                std::min(bottom, other.bottom)};
    }
};

// The points an element answers to: strictly inside its box.
Span interiorOf(const TGraphElement &element)
{
    return {qint64(element.left()) + 1, qint64(element.top()) + 1, qint64(element.right()) - 1,
            qint64(element.bottom()) - 1};
}

// The smallest y of the column x within area that none of the covers contains; area.bottom + 1
// when the whole column is covered.
qint64 firstFreeRow(qint64 x, const Span &area, const std::vector<Span> &covers,
                    std::vector<std::pair<qint64, qint64>> &rows)
{
    rows.clear();
    for (const Span &cover : covers)
        if (cover.left <= x && x <= cover.right)
            rows.emplace_back(cover.top, cover.bottom);
    std::sort(rows.begin(), rows.end());
    qint64 y = area.top;
    for (const auto &[top, bottom] : rows) {
        if (top > y)
            break;
        y = std::max(y, bottom + 1);
    }
    return y;
}

} // namespace

std::vector<TGraphElement *> ElementsInArea(const TGraphElements &Graph, QPoint Corner1, QPoint Corner2)
{
    const Span area{std::min(Corner1.x(), Corner2.x()), std::min(Corner1.y(), Corner2.y()),
                    std::max(Corner1.x(), Corner2.x()), std::max(Corner1.y(), Corner2.y())};

    // Only elements reaching into the area can be hit or hide another one there.
    std::vector<std::pair<TGraphElement *, Span>> reaching;
    for (TGraphElement *element : HitTestOrder(Graph)) {
        const Span part = interiorOf(*element).intersected(area);
        if (!part.empty())
            reaching.emplace_back(element, part);
    }

    struct Hit
    {
        qint64 x;
        qint64 y;
        TGraphElement *element;
    };
    std::vector<Hit> hits;
    std::vector<Span> covers;
    std::vector<qint64> columns;
    std::vector<std::pair<qint64, qint64>> rows;
    for (size_t i = 0; i < reaching.size(); ++i) {
        const Span &own = reaching[i].second;
        // Elements tried earlier win where they overlap this one.
        covers.clear();
        for (size_t j = 0; j < i; ++j) {
            const Span cover = reaching[j].second.intersected(own);
            if (!cover.empty())
                covers.push_back(cover);
        }
        // Going right, a column can only become free where a cover ends.
        columns.assign(1, own.left);
        for (const Span &cover : covers)
            if (cover.right < own.right)
                columns.push_back(cover.right + 1);
        std::sort(columns.begin(), columns.end());
        columns.erase(std::unique(columns.begin(), columns.end()), columns.end());
        for (const qint64 x : columns) {
            const qint64 y = firstFreeRow(x, own, covers, rows);
            if (y <= own.bottom) {
                hits.push_back({x, y, reaching[i].first});
                break;
            }
        }
    }
    std::sort(hits.begin(), hits.end(),
              [](const Hit &a, const Hit &b) { return a.x != b.x ? a.x < b.x : a.y < b.y; });
    std::vector<TGraphElement *> result;
    result.reserve(hits.size());
    for (const Hit &hit : hits)
        result.push_back(hit.element);
    return result;
}
