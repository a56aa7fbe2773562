/*
 * Tests selection on the example plant diagram. The rectangle selection that ElementsInArea
 * computes from element boxes is checked against a point-by-point scan with SelectElement, across
 * plain, overlapping, zoomed and measure-showing layouts and corners given in either order. The
 * file also checks grid snapping with SnapPoint, and checks that ReorderAfterMove sorts gate
 * inputs and branch outputs after conditions have moved, one gate and one branch per call.
 * SelectionTest reopens the example for each case, so positions changed by one case do not reach
 * the next.
 */
#include "graphics/diagrampicture.h"
#include "graphics/graphelements.h"
#include "appearance/graphicsoptions.h"
#include "graphics/selection.h"
#include "model/conditions.h"
#include "model/operations.h"
#include "model/project.h"
#include "options/options.h"

#include "graphfixture.h"

#include <QStringList>
#include <gtest/gtest.h>

namespace {

class SelectionTest : public GraphTest
{
protected:
    // Each call loads the project again and replaces m_opened. It returns null when the project
    // does not open or holds no diagram of that name.
    TBarrierDiagram *openReactor()
    {
        m_opened = OpenProjectWithOptions(QStringLiteral(VANTRIX_EXAMPLES "/plant.vtlx"));
        EXPECT_TRUE(m_opened.Project);
        return m_opened.Project ? m_opened.Project->GetFromName(S("Reactor R-101 loss of containment")) : nullptr;
    }

    /// The position record of the condition named name in the diagram (any of its three lists).
    static TConditionAux *auxOf(const TBarrierDiagram &diagram, const char *name)
    {
        // The lists are searched initial first, then intermediate, then consequences, and the
        // first match is returned; a name found in none of them records a failure naming it and
        // yields null.
        for (const TConditionPosList *list :
             {&diagram.InitialConditions, &diagram.IntermediateConditions, &diagram.Consequences}) {
            const int index = list->FGetIndex(S(name));
            if (index >= 0)
                return list->FGetAux(index);
        }
        ADD_FAILURE() << name;
        return nullptr;
    }

    static TGate *gateNamed(const TBarrierDiagram &diagram, const char *name)
    {
        // The result is null both when no operation has that name and when the one found is not a
        // gate.
        return dynamic_cast<TGate *>(diagram.DiagramBarriers.GetFromName(S(name)));
    }

    static QStringList namesOf(const std::vector<TGraphElement *> &elements)
    {
        QStringList names;
        for (const TGraphElement *element : elements)
            names << element->Name();
        return names;
    }
};

// What releasing a rubber band did before it was computed from the boxes: every canvas point,
// column by column, each element kept at its first hit.
std::vector<TGraphElement *> scanArea(const TGraphElements &graph, const TDiagramScale &scale, QPoint a, QPoint b)
{
    std::vector<TGraphElement *> found;
    // SelectElement fills corner and offset as outputs; the scan only needs the element hit.
    QPoint corner;
    QPoint offset;
    // Both corners are included and min/max make their order irrelevant, so equal corners scan one
    // point. Hits are kept in first-seen order, column by column, and the computed list is
    // compared against that order.
    for (int x = std::min(a.x(), b.x()); x <= std::max(a.x(), b.x()); ++x)
        for (int y = std::min(a.y(), b.y()); y <= std::max(a.y(), b.y()); ++y)
            if (TGraphElement *hit = graph.SelectElement(x, y, scale, corner, offset))
                if (std::find(found.begin(), found.end(), hit) == found.end())
                    found.push_back(hit);
    return found;
}

struct AreaCase
{
    const char *what;
    double zoom;
    bool measures;
    bool overlapping; // conditions moved over a barrier and over each other
    QPoint corner1;
    QPoint corner2;
    // The scan's own count is checked as well, so a change in the example shows even when both
    // methods agree.
    int expectedCount;
};

TEST_F(SelectionTest, AreaSelectionMatchesThePixelScan)
{
    // Canvas boxes at 100 %: barriers 14 x 50, conditions 80 x 60 or 140 x 60; the top row is
    // Runaway reaction (20..160), High temperature trip (243..257), Pressure build-up (370..450).
    const AreaCase cases[] = {
        {"one point inside a barrier", 1, false, false, {250, 130}, {250, 130}, 1},
        {"one point on a box edge", 1, false, false, {243, 130}, {243, 130}, 0},
        {"between two boxes, touching both edges", 1, false, false, {160, 100}, {243, 160}, 0},
        {"the top row", 1, false, false, {0, 90}, {480, 170}, 3},
        {"the top row, corners swapped", 1, false, false, {480, 170}, {0, 90}, 3},
        {"the left block", 1, false, false, {0, 0}, {470, 540}, 9},
        {"gates, the tall branch and its neighbours", 1, false, false, {1080, 20}, {1700, 370}, 5},
        {"wholly outside the picture", 1, false, false, {-60, -60}, {-10, -10}, 0},
        {"overlapping boxes", 1, false, true, {150, 270}, {330, 370}, 3},
        {"a barrier hiding the first columns", 1, false, true, {244, 300}, {262, 300}, 2},
        {"only where a barrier hides a condition", 1, false, true, {245, 300}, {250, 310}, 1},
        {"a condition hidden at the left by an initial one", 1, false, true, {232, 320}, {300, 330}, 3},
        {"measures beside a barrier", 1, true, false, {280, 30}, {420, 200}, 3},
        {"zoom 200 %", 2, false, false, {200, 150}, {600, 350}, 2},
        {"zoom 50 %", 0.5, true, false, {0, 0}, {400, 200}, 5},
    };
    for (const AreaCase &area : cases) {
        SCOPED_TRACE(area.what);
        TBarrierDiagram *diagram = openReactor();
        ASSERT_TRUE(diagram);
        // ShowMeasuresInGraph is a global option, so it is set on every pass instead of carrying
        // over from the previous case.
        ShowMeasuresInGraph = area.measures;
        if (area.overlapping) {
            // These two moves put conditions over a barrier and over each other, which exercises
            // which element a point belongs to where boxes overlap.
            auxOf(*diagram, "Weakened vessel wall")->AbsPosition().SetPos(QPoint(300, 290));
            auxOf(*diagram, "Corrosion of vessel wall")->AbsPosition().SetPos(QPoint(200, 300));
        }
        TGraphElements graph(diagram);
        TDiagramScale scale;
        scale.SetPixelPerAbsUnit(area.zoom);
        // ElementsInArea is given no scale, so the boxes it reads must already have been laid out
        // at this zoom by drawing.
        DrawDiagramPicture(*diagram, graph, scale);

        const std::vector<TGraphElement *> scanned = scanArea(graph, scale, area.corner1, area.corner2);
        const std::vector<TGraphElement *> computed = ElementsInArea(graph, area.corner1, area.corner2);
        // The names are compared as ordered lists, so the computed result must also follow the
        // scan's column-then-row first-hit order. The edge cases show that a box's edge does not
        // count as inside: the barrier spans 243..257, and a single point at x = 243 finds
        // nothing.
        EXPECT_EQ(namesOf(computed), namesOf(scanned));
        EXPECT_EQ(int(scanned.size()), area.expectedCount) << namesOf(scanned).join(S(", ")).toStdString();
    }
}

TEST_F(SelectionTest, AreaSelectionNeedsNoPassOverTheArea)
{
    // A rectangle of 4 * 10^18 points is answered from the boxes alone.
    TBarrierDiagram *diagram = openReactor();
    ASSERT_TRUE(diagram);
    TGraphElements graph(diagram);
    TDiagramScale scale;
    DrawDiagramPicture(*diagram, graph, scale);
    // The area spans the whole int range, which no point scan could cover; the boxes alone yield
    // the 24 elements.
    EXPECT_EQ(int(ElementsInArea(graph, QPoint(INT_MIN, INT_MIN), QPoint(INT_MAX, INT_MAX)).size()), 24);
}

TEST(SnapPoint, RoundsToTheGridWithHalvesToEven)
{
    struct Case
    {
        QPoint point;
        int size;
        QPoint expected;
    };
    // Each case is an exact quotient rounded half to even. 15/10 = 1.5 gives 20, 25/10 = 2.5 gives
    // 20, 5/10 = 0.5 gives 0, and -15 gives -20. With size 5, 7 gives 5 and 8 gives 10. Sizes of
    // 1, 0 or below return the point unchanged, and the int limits stay unchanged at size 1000.
    const Case cases[] = {
        {{23, 47}, 10, {20, 50}},  {{15, 25}, 10, {20, 20}},   {{-15, -25}, 10, {-20, -20}},
        {{35, 5}, 10, {40, 0}},    {{7, 8}, 5, {5, 10}},       {{23, 47}, 1, {23, 47}},
        {{23, 47}, 0, {23, 47}},   {{23, 47}, -10, {23, 47}},  {{INT_MAX, INT_MIN}, 1000, {INT_MAX, INT_MIN}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SnapPoint(c.point, c.size), c.expected) << c.point.x() << ',' << c.point.y() << " / " << c.size;
}

TEST_F(SelectionTest, ReorderAfterMoveSortsTheFirstCrossedGateAndTheFirstCrossedBranch)
{
    TBarrierDiagram *diagram = openReactor();
    ASSERT_TRUE(diagram);
    const auto inputs = [&](const char *gate) {
        QStringList names;
        const TConditionList &list = gateNamed(*diagram, gate)->InputConditions;
        for (int i = 0; i < list.Count(); ++i)
            names << list.FGetCondition(i)->Name();
        return names;
    };
    const auto outputs = [&] {
        QStringList names;
        const auto *branch = dynamic_cast<TEventBranch *>(diagram->DiagramBarriers.GetFromName(S("Ignition")));
        for (const auto &set : branch->OutputSets)
            names << set->Condition()->Name();
        return names;
    };
    // A diagram already in order reports false, so true means that something was reordered.
    EXPECT_FALSE(ReorderAfterMove(*diagram)) << "the example is drawn in order";

    // Both gates cross, and so do the branch's outputs (bottom first).
    auxOf(*diagram, "Weakened vessel wall")->AbsPosition().SetPos(QPoint(440, 50));
    auxOf(*diagram, "Dropped load on pipework")->AbsPosition().SetPos(QPoint(440, 100));
    auxOf(*diagram, "Jet fire")->AbsPosition().SetPos(QPoint(1920, 400));

    // One call sorts only the first gate whose inputs cross and the first crossing branch. The
    // second gate is therefore still unchanged after this call, while the branch's outputs are
    // already in order.
    EXPECT_TRUE(ReorderAfterMove(*diagram));
    EXPECT_EQ(inputs("Rupture requires both"), QStringList({S("Weakened vessel wall"), S("Overpressure in reactor")}));
    EXPECT_EQ(inputs("Any loss of containment"), QStringList({S("Vessel rupture"), S("Dropped load on pipework")}))
        << "a later gate waits for the next move";
    EXPECT_EQ(outputs(), QStringList({S("Jet fire"), S("Toxic dispersion"), S("Vapour cloud explosion")}));

    // The next call sorts the remaining gate, and the third finds nothing left to do.
    EXPECT_TRUE(ReorderAfterMove(*diagram));
    EXPECT_EQ(inputs("Any loss of containment"), QStringList({S("Dropped load on pipework"), S("Vessel rupture")}));
    EXPECT_FALSE(ReorderAfterMove(*diagram));
}

} // namespace
