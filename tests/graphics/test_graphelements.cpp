// The graph of a diagram: building and wiring, canvas and model positions, placement, hit tests.
#include "graphfixture.h"

#include "model/operations.h"
#include "model/project.h"

#include <vector>

namespace {

using Points = std::vector<TPosition *>;

// Adds nothing of its own. The tests use GraphTest's helpers load, conditionNamed and scaleOf.
class GraphElementsTest : public GraphTest
{
};

// ---- building the graph

TEST_F(GraphElementsTest, WiresEveryConditionToTheLinkPointsOfItsOperations)
{
    // load takes a file in the test data and the name of a diagram in it. A null result means that
    // diagram was not found.
    TBarrierDiagram *diagram = load("graph_wiring.vtlx", "Wiring");
    ASSERT_NE(diagram, nullptr);
    TGraphElements graph(diagram);
    // These counts are asserted, not just expected, because the lines below dereference
    // GetBarrier(0..2), GetGate(0..1) and GetEventBranch(0) without checking.
    ASSERT_EQ(graph.BarrierCount(), 3);
    ASSERT_EQ(graph.GateCount(), 2);
    ASSERT_EQ(graph.EventBranchCount(), 1);
    EXPECT_EQ(graph.InitialCount(), 3);
    EXPECT_EQ(graph.IntermediateCount(), 5);
    EXPECT_EQ(graph.ConsequenceCount(), 3);

    TBarrierElement &b1 = *graph.GetBarrier(0);
    TBarrierElement &b2 = *graph.GetBarrier(1);
    TBarrierElement &b3 = *graph.GetBarrier(2);
    TGateElement &g1 = *graph.GetGate(0);
    TGateElement &g2 = *graph.GetGate(1);
    TEventBranchElement &e1 = *graph.GetEventBranch(0);

    // to lists the link points the condition feeds, from lists the link points that feed it, and
    // gateLinkTo is the condition's input index in a gate. For Shared, which feeds two gates, that
    // index is 2, its place in g2.
    struct Row
    {
        const char *condition;
        Points to;
        Points from;
        int gateLinkTo;
    };
    // Each entry is the address of a link point object in the graph, so a row only matches if the
    // condition holds those very objects in this order.
    const std::vector<Row> rows = {
        {"Leak", {&b1.LinkInPos()}, {}, 0},
        {"Ignition", {g2.LinksInPos(0)}, {}, 0},
        // the input of two gates: its index in the second one
        {"Shared", {g1.LinksInPos(1), g2.LinksInPos(2)}, {}, 2},
        // leaves a barrier and feeds a gate
        {"Gas", {g1.LinksInPos(0)}, {&b1.LinkOutFailPos()}, 0},
        {"Safe", {}, {&b1.LinkOutSuccessPos()}, 0},
        // demand and failure of one barrier: wired as its demand only
        {"Loop", {&b2.LinkInPos(), g2.LinksInPos(1)}, {}, 1},
        // leaves a gate and feeds a barrier
        {"Fire", {&b3.LinkInPos()}, {&g1.LinkOutPos()}, 0},
        {"Smoke", {&e1.LinkInPos()}, {&g2.LinkOutPos()}, 0},
        {"Big fire", {}, {&b3.LinkOutFailPos()}, 0},
        {"Out1", {}, {e1.LinksOutPos(0)}, 0},
        {"Out2", {}, {e1.LinksOutPos(1)}, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.condition);
        const TConditionElement *element = conditionNamed(graph, row.condition);
        ASSERT_NE(element, nullptr);
        // Comparing vectors of TPosition pointers compares addresses one by one. A copy of the
        // right point, or the right points in another order, fails.
        EXPECT_EQ(element->PosLinkTo(), row.to);
        EXPECT_EQ(element->PosLinkFrom(), row.from);
        EXPECT_EQ(element->GateLinkTo(), row.gateLinkTo);
    }
    // The success output is given the direction up, while the failure output and the input have no
    // preferred direction.
    EXPECT_EQ(b1.LinkOutSuccessPos().Direction(), dirUp);
    EXPECT_EQ(b1.LinkOutFailPos().Direction(), DirIndif);
    EXPECT_EQ(b1.LinkInPos().Direction(), DirIndif);
}

TEST_F(GraphElementsTest, ElementsTakeKindNamesAndPositionsFromTheModel)
{
    TBarrierDiagram *diagram = load("graph_wiring.vtlx", "Wiring");
    ASSERT_NE(diagram, nullptr);
    TGraphElements graph(diagram);
    EXPECT_EQ(graph.BarrierDiagram(), diagram);

    const TBarrierElement &b1 = *graph.GetBarrier(0);
    EXPECT_EQ(b1.ElementType(), BarrierType);
    EXPECT_EQ(b1.Name(), QStringLiteral("B1"));
    EXPECT_EQ(b1.Comment(), QStringLiteral("Gas detection"));
    // B1 has both a failure and a success condition, while B3 has only a failure output ("Big
    // fire"), so its success condition is absent.
    EXPECT_TRUE(b1.FailCondition());
    EXPECT_TRUE(b1.SuccessCondition());
    EXPECT_FALSE(graph.GetBarrier(2)->SuccessCondition());
    // shared with the model, so moving the element moves the barrier
    EXPECT_EQ(b1.AbsPos(), &b1.barrier()->AbsPosition());

    // The gate kind follows the model's gate type, and NumGates is its number of inputs, which
    // matches the two and three inputs wired in the first test.
    EXPECT_EQ(graph.GetGate(0)->ElementType(), OrGateType);
    EXPECT_EQ(graph.GetGate(1)->ElementType(), AndGateType);
    EXPECT_EQ(graph.GetGate(0)->NumGates(), 2);
    EXPECT_EQ(graph.GetGate(1)->NumGates(), 3);
    EXPECT_EQ(graph.GetGate(0)->BarrierDiagram(), diagram);
    EXPECT_EQ(graph.GetEventBranch(0)->ElementType(), EventBranchType);
    EXPECT_EQ(graph.GetEventBranch(0)->NumOutputs(), 2);
    EXPECT_EQ(graph.GetEventBranch(0)->BarrierDiagram(), diagram);

    const struct
    {
        const char *name;
        GraphElementType type;
    } kinds[] = {{"Leak", InitialEventType}, {"Gas", CriticalEventType}, {"Fire", IntermediateType},
                 {"Out1", ConsequenceType}};
    for (const auto &kind : kinds) {
        SCOPED_TRACE(kind.name);
        const TConditionElement *element = conditionNamed(graph, kind.name);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->ElementType(), kind.type);
        // The element's position is the object held by the diagram's auxiliary record for its
        // condition, not a copy, which is why addresses are compared.
        EXPECT_EQ(element->AbsPos(), &diagram->GetAuxFrom(element->condition())->AbsPosition());
    }
    EXPECT_EQ(conditionNamed(graph, "Leak")->Comment(), QStringLiteral("Release from the flange"));
    // the critical event lives among the intermediate conditions
    EXPECT_EQ(graph.intermediateElement(0)->Name(), QStringLiteral("Gas"));

    // The lookup finds only barriers. A gate's abstract element and null both give -1 rather than
    // a match or a crash.
    EXPECT_EQ(graph.IndexOfBarrierFromAbstract(graph.GetBarrier(2)->barrier()), 2);
    EXPECT_EQ(graph.IndexOfBarrierFromAbstract(graph.GetGate(0)->gate()), -1);
    EXPECT_EQ(graph.IndexOfBarrierFromAbstract(nullptr), -1);
    // Indexes outside the list give null on both sides of the range, so callers can probe without
    // checking the count first.
    EXPECT_EQ(graph.GetBarrier(3), nullptr);
    EXPECT_EQ(graph.GetGate(-1), nullptr);
}

TEST_F(GraphElementsTest, RelinkingRebuildsInsteadOfAppending)
{
    TBarrierDiagram *diagram = load("graph_wiring.vtlx", "Wiring");
    ASSERT_NE(diagram, nullptr);
    TGraphElements graph(diagram);
    // The global is switched on so that placement builds measures. The measure count of 0 after
    // relinking shows that LinkToDiagram drops them with everything else.
    ShowMeasuresInGraph = true;
    graph.placeElements(scaleOf(*diagram, 1));
    // Linking to the same diagram again rebuilds the lists. The counts stay at 3 instead of
    // doubling.
    graph.LinkToDiagram(diagram);
    EXPECT_EQ(graph.BarrierCount(), 3);
    EXPECT_EQ(graph.InitialCount(), 3);
    EXPECT_EQ(graph.measureCount(), 0);
    // Shared still holds exactly its two link points, so the rebuilt wiring did not append to the
    // old one.
    EXPECT_EQ(conditionNamed(graph, "Shared")->PosLinkTo().size(), 2u);

    // Linking to null empties every list and clears the diagram pointer, and the graph stays
    // usable.
    graph.LinkToDiagram(nullptr);
    EXPECT_EQ(graph.BarrierDiagram(), nullptr);
    EXPECT_EQ(graph.BarrierCount() + graph.GateCount() + graph.EventBranchCount() + graph.InitialCount()
                  + graph.IntermediateCount() + graph.ConsequenceCount(),
              0);
}

TEST_F(GraphElementsTest, AnEmptyDiagramGivesAnEmptyGraphThatHitsNothing)
{
    TBarrierDiagram *diagram = load("graph_wiring.vtlx", "Empty");
    ASSERT_NE(diagram, nullptr);
    // A diagram with no content and no diagram at all must both give an empty graph that can still
    // be placed and hit-tested.
    for (TBarrierDiagram *shown : {diagram, static_cast<TBarrierDiagram *>(nullptr)}) {
        TGraphElements graph(shown);
        graph.placeElements(DiagramScale);
        EXPECT_EQ(graph.BarrierCount() + graph.GateCount() + graph.EventBranchCount() + graph.InitialCount()
                      + graph.IntermediateCount() + graph.ConsequenceCount() + graph.measureCount(),
                  0);
        // The out parameters start at sentinel values to show that a miss leaves them untouched.
        QPoint corner(7, 7);
        QPoint centre(8, 8);
        EXPECT_EQ(graph.SelectElement(0, 0, DiagramScale, corner, centre), nullptr);
        EXPECT_EQ(corner, QPoint(7, 7));
        EXPECT_EQ(centre, QPoint(8, 8));
    }
}

TEST_F(GraphElementsTest, DanglingReferencesBuildAndPlaceWithoutCrashing)
{
    TBarrierDiagram *diagram = load("graph_dangling.vtlx", "Dangling");
    ASSERT_NE(diagram, nullptr);
    TGraphElements graph(diagram);
    EXPECT_EQ(graph.BarrierCount(), 1);
    EXPECT_EQ(graph.GateCount(), 2);
    EXPECT_EQ(graph.EventBranchCount(), 1);
    // the unknown condition of the initial list is not drawn; the unplaced one has no element
    EXPECT_EQ(graph.InitialCount(), 1);
    EXPECT_EQ(conditionNamed(graph, "Unplaced"), nullptr);
    EXPECT_EQ(graph.GetGate(0)->NumGates(), 0);

    ShowMeasuresInGraph = true;
    // The zooms include zero, a negative value and one far beyond the int range. The test only
    // requires that placement and the hit test finish without crashing.
    for (double zoom : {1.0, 0.0, -1.0, 1e300}) {
        SCOPED_TRACE(zoom);
        graph.placeElements(scaleOf(*diagram, zoom));
        QPoint corner;
        QPoint centre;
        graph.SelectElement(200, 100, scaleOf(*diagram, zoom), corner, centre);
    }
    // an empty gate still has a box of one separation
    graph.placeElements(scaleOf(*diagram, 1));
    EXPECT_EQ(graph.GetGate(0)->ElHeight(), 74);
}

// ---- canvas and model positions

TEST_F(GraphElementsTest, CanvasPositionsRoundHalvesToEvenAndComeBack)
{
    struct Row
    {
        double zoom;
        QPoint origin;
        QPoint model;
        QPoint canvas;
        QPoint back;
    };
    // The canvas position is (model - origin) x zoom, rounded half to even, and the way back is
    // canvas / zoom + origin. At zoom 0.5, 101 gives 50.5 and rounds to 50, then 50 / 0.5 = 100,
    // so one unit is lost. At 1.5 with origin 10, 11 gives 1.5, which rounds to 2, and 2 / 1.5
    // rounds to 1, giving 11 again.
    const Row rows[] = {
        {1, {0, 0}, {101, -7}, {101, -7}, {101, -7}},
        {0.5, {0, 0}, {101, 103}, {50, 52}, {100, 104}},
        {0.5, {0, 0}, {-101, -103}, {-50, -52}, {-100, -104}},
        {2, {-20, 30}, {5, 40}, {50, 20}, {5, 40}},
        {1.5, {10, 0}, {11, 1}, {2, 2}, {11, 1}},
        {8, {-20, -20}, {0, 0}, {160, 160}, {0, 0}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.zoom);
        TBarrier barrier;
        barrier.AbsPosition().SetPos(row.model);
        TBarrierElement element(&barrier);
        TDiagramScale scale;
        scale.SetOrigin(row.origin);
        scale.SetPixelPerAbsUnit(row.zoom);
        element.UpdateCanvasPos(scale);
        EXPECT_EQ(element.CanvasPos(), row.canvas);
        // At a zoom below 1 the way back can land beside the start, because the halves dropped on
        // the way there are not recovered.
        element.UpdateAbsPos(scale);
        EXPECT_EQ(barrier.AbsPosition().Pos(), row.back);
    }
}

TEST_F(GraphElementsTest, UpdateAbsPosLeavesTheModelAloneAtZeroZoom)
{
    TBarrier barrier;
    barrier.AbsPosition().SetPos(QPoint(120, 80));
    TBarrierElement element(&barrier);
    TDiagramScale scale;
    // With zero pixels per unit every canvas position collapses to (0, 0). Converting back is
    // skipped, so the model keeps (120, 80).
    scale.SetPixelPerAbsUnit(0);
    element.UpdateCanvasPos(scale);
    EXPECT_EQ(element.CanvasPos(), QPoint(0, 0));
    element.UpdateAbsPos(scale);
    EXPECT_EQ(barrier.AbsPosition().Pos(), QPoint(120, 80));
}

TEST_F(GraphElementsTest, UpdateAbsPosWritesThroughTheModelsTwoPointRule)
{
    TBarrier barrier;
    // The model keeps two points, FPosNo and FPosMe, set here directly. The test writes a canvas
    // position and checks how each one follows.
    barrier.AbsPosition().FPosNo = QPoint(100, 100);
    barrier.AbsPosition().FPosMe = QPoint(150, 150);
    TBarrierElement element(&barrier);
    element.SetCanvasPos(QPoint(200, 50));
    element.UpdateAbsPos(DiagramScale);
    // The canvas point goes straight into FPosNo. FPosMe then moves x from 150 to 200 to stay
    // right of it, and keeps y at 150, which is already below 50.
    EXPECT_EQ(barrier.AbsPosition().FPosNo, QPoint(200, 50));
    // the measures-shown point stays right of and below the plain one
    EXPECT_EQ(barrier.AbsPosition().FPosMe, QPoint(200, 150));
}

TEST_F(GraphElementsTest, ScaleTakesTheDiagramExtent)
{
    TBarrierDiagram diagram;
    diagram.GraphSize().SetUpperLeft(QPoint(-20, -30));
    diagram.GraphSize().SetLowerRight(QPoint(481, 270));
    TDiagramScale scale;
    // The origin is the diagram's upper left corner. HeightWidth holds the lower right corner as
    // stored, (481, 270), not the size.
    scale.UseGraphSize(diagram);
    EXPECT_EQ(scale.Origin(), QPoint(-20, -30));
    EXPECT_EQ(scale.HeightWidth(), QPoint(481, 270));
    // The extent is the lower right minus the upper left: 481 - (-20) = 501 and 270 - (-30) = 300.
    EXPECT_EQ(scale.canvasExtent(), QSize(501, 300));
    scale.SetPixelPerAbsUnit(0.5);
    EXPECT_EQ(scale.canvasExtent(), QSize(250, 150)); // 250.5 rounds to even
    scale.SetPixelPerAbsUnit(0);
    EXPECT_EQ(scale.canvasExtent(), QSize(0, 0));
    // The global DiagramScale is 1 pixel per unit. The other tests pass it as the unit scale, so
    // that canvas coordinates equal model coordinates.
    EXPECT_EQ(DiagramScale.PixelPerAbsUnit(), 1);
}

// ---- hit tests

TEST_F(GraphElementsTest, SelectedIsStrictlyInsideTheBox)
{
    TBarrier barrier;
    TBarrierElement element(&barrier);
    element.SetCanvasPos(QPoint(60, 45));
    // The box runs from 10 to 110 across and from 20 to 70 down. Only points strictly between the
    // edges are hits.
    element.setBox(10, 20, 110, 70);
    const struct
    {
        int x, y;
        bool inside;
    } rows[] = {{10, 45, false}, {11, 45, true},  {109, 45, true}, {110, 45, false},
                {60, 20, false}, {60, 21, true},  {60, 69, true},  {60, 70, false},
                {11, 21, true},  {9, 45, false}, {60, 71, false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.x << ", " << row.y);
        QPoint corner(-1, -1);
        QPoint centre(-2, -2);
        // On a hit, Selected fills corner and centre and returns true. On a miss it returns false
        // and writes nothing.
        EXPECT_EQ(element.Selected(row.x, row.y, DiagramScale, corner, centre), row.inside);
        if (row.inside) {
            // Both are offsets from the clicked point. A click at (11, 45) gives corner (-1, -25)
            // and centre (49, 0).
            EXPECT_EQ(corner, QPoint(10 - row.x, 20 - row.y));
            EXPECT_EQ(centre, QPoint(60 - row.x, 45 - row.y));
        } else {
            // The sentinels are still in place, so nothing was written on a miss.
            EXPECT_EQ(corner, QPoint(-1, -1));
            EXPECT_EQ(centre, QPoint(-2, -2));
        }
    }
}

TEST_F(GraphElementsTest, SelectElementHitsTheDrawnBoxesOperationsFirstLaterFirst)
{
    TBarrierDiagram *diagram = load("graph_wiring.vtlx", "Wiring");
    ASSERT_NE(diagram, nullptr);
    TGraphElements graph(diagram);
    // The graph is placed at zoom 1 with the diagram's own scale, so hit tests with DiagramScale
    // use the same canvas coordinates.
    graph.placeElements(scaleOf(*diagram, 1));
    QPoint corner;
    QPoint centre;

    // B1 at (200, 100): 14 x 50 pixels
    TBarrierElement *b1 = graph.GetBarrier(0);
    // A click at B1's centre gives centre offset (0, 0). The corner offset (-7, -25) is half of
    // the 14 by 50 box.
    EXPECT_EQ(graph.SelectElement(200, 100, DiagramScale, corner, centre), b1);
    EXPECT_EQ(corner, QPoint(-7, -25));
    EXPECT_EQ(centre, QPoint(0, 0));
    // The box spans 193 to 207 and 75 to 125, and edges do not count. So (194, 76) is the first
    // point inside, and 193, 207 and 75 miss.
    EXPECT_EQ(graph.SelectElement(194, 76, DiagramScale, corner, centre), b1);
    EXPECT_EQ(graph.SelectElement(193, 100, DiagramScale, corner, centre), nullptr);
    EXPECT_EQ(graph.SelectElement(207, 100, DiagramScale, corner, centre), nullptr);
    EXPECT_EQ(graph.SelectElement(200, 75, DiagramScale, corner, centre), nullptr);
    // Leak at (50, 100): 140 x 60
    EXPECT_EQ(graph.SelectElement(-19, 100, DiagramScale, corner, centre), conditionNamed(graph, "Leak"));
    // Leak is 140 wide around x = 50, so its left edge is at -20: -20 misses and -19 hits.
    EXPECT_EQ(graph.SelectElement(-20, 100, DiagramScale, corner, centre), nullptr);

    // where boxes overlap a barrier wins over a condition, a later barrier over an earlier one
    TConditionElement *leak = conditionNamed(graph, "Leak");
    // setBox replaces the placed box directly, so the overlaps below can be built without moving
    // anything in the model.
    leak->setBox(0, 0, 400, 400);
    graph.GetBarrier(2)->setBox(150, 50, 250, 150);
    // B1's box and B3's enlarged box both contain (200, 100). The later barrier is returned.
    EXPECT_EQ(graph.SelectElement(200, 100, DiagramScale, corner, centre), graph.GetBarrier(2));
    // Leak's box covers (340, 300) too, but gate 1 is returned there, because operations are
    // tested before conditions.
    EXPECT_EQ(graph.SelectElement(340, 300, DiagramScale, corner, centre), graph.GetGate(1));
    // Only Leak's enlarged box reaches (390, 390), so the condition is found once no operation
    // covers the point.
    EXPECT_EQ(graph.SelectElement(390, 390, DiagramScale, corner, centre), leak);
    conditionNamed(graph, "Shared")->setBox(0, 0, 400, 400);
    // With Shared given the same box, Shared wins over Leak, since conditions too are tried from
    // the later ones first.
    EXPECT_EQ(graph.SelectElement(390, 390, DiagramScale, corner, centre), conditionNamed(graph, "Shared"));
}

TEST_F(GraphElementsTest, InsideRectAndRectSelectedAreStrict)
{
    TBarrier barrier;
    TBarrierElement element(&barrier);
    // The box spans 10 to 30 across and 20 to 60 down.
    element.setBox(10, 20, 30, 60);
    element.SetCanvasPos(QPoint(20, 40));
    const struct
    {
        QPoint a, b;
        bool inside;
    } rects[] = {
        {{9, 19}, {31, 61}, true},   {{31, 61}, {9, 19}, true}, {{9, 61}, {31, 19}, true},
        {{10, 19}, {31, 61}, false}, {{9, 19}, {30, 61}, false}, {{9, 20}, {31, 61}, false},
        {{9, 19}, {31, 60}, false},
    };
    for (const auto &rect : rects) {
        SCOPED_TRACE(testing::Message() << rect.a.x() << "," << rect.a.y() << " " << rect.b.x() << "," << rect.b.y());
        // The rectangle is given by two opposite corners in any order. The box must lie strictly
        // inside it, so a corner on 10, 30, 20 or 60 fails.
        EXPECT_EQ(element.InsideRect(rect.a, rect.b), rect.inside);
    }

    const struct
    {
        int left, right, bottom, top;
        bool selected;
    } centres[] = {
        {19, 21, 41, 39, true}, {20, 21, 41, 39, false}, {19, 20, 41, 39, false},
        {19, 21, 40, 39, false}, {19, 21, 41, 40, false}, {21, 19, 41, 39, false},
    };
    // RectSelected takes left, right, bottom, top and tests the canvas position (20, 40) strictly:
    // left < 20 < right and top < 40 < bottom.
    for (const auto &c : centres) {
        SCOPED_TRACE(testing::Message() << c.left << " " << c.right << " " << c.bottom << " " << c.top);
        // Unlike InsideRect, the arguments are not reordered. Left 21 with right 19 fails even
        // though 20 lies between them.
        EXPECT_EQ(element.RectSelected(c.left, c.right, c.bottom, c.top), c.selected);
    }
}

// ---- layout

TEST_F(GraphElementsTest, ConditionsWithoutPositionArePlacedAndPinnedIntoTheModel)
{
    struct Row
    {
        const char *diagram;
        double zoom;
        const char *condition;
        QPoint canvas;
        QPoint model;
    };
    // At zoom 2 the failure output sits at canvas x 600, and adding the unscaled 70 pixels gives
    // 670. Divided by the zoom, that gives 335 in the model.
    const Row rows[] = {
        // one input from a failure output at (300, 100)
        {"AutoOne", 1, "Gas1", {370, 100}, {370, 100}},
        // the offsets are pixels and are not scaled
        {"AutoOne", 2, "Gas1", {670, 200}, {335, 100}},
        // two inputs at (300, 100) and (300, 200): their mean
        {"AutoTwo", 1, "Gas2", {370, 150}, {370, 150}},
        // between an output at (300, 100) and an input at (500, 100)
        {"AutoBoth", 1, "Mid", {400, 100}, {400, 100}},
        // hidden: one separation left of the barrier input at (300, 100) ...
        {"Hidden", 1, "HiddenCond", {270, 100}, {270, 100}},
        {"Hidden", 0.5, "HiddenCond", {121, 50}, {242, 100}},
        // ... or right of the output feeding it
        {"Hidden", 1, "HiddenOut", {344, 100}, {344, 100}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.diagram << " " << row.zoom << " " << row.condition);
        TBarrierDiagram *diagram = load("graph_geometry.vtlx", row.diagram);
        ASSERT_NE(diagram, nullptr);
        TGraphElements graph(diagram);
        // Each row loads the file afresh, because placement writes into the model and would affect
        // the next row.
        graph.placeElements(scaleOf(*diagram, row.zoom));
        TConditionElement *element = conditionNamed(graph, row.condition);
        ASSERT_NE(element, nullptr);
        EXPECT_EQ(element->CanvasPos(), row.canvas);
        // The placed position is written into the model, so the condition counts as placed on
        // later passes.
        EXPECT_EQ(diagram->GetAuxFrom(element->condition())->AbsPosition().Pos(), row.model);
    }
}

TEST_F(GraphElementsTest, PlacedConditionKeepsItsPositionAndBoxOnTheNextPass)
{
    TBarrierDiagram *diagram = load("graph_geometry.vtlx", "AutoOne");
    ASSERT_NE(diagram, nullptr);
    TGraphElements graph(diagram);
    graph.placeElements(scaleOf(*diagram, 1));
    // The barrier that feeds Gas1 is moved after the first pass.
    graph.GetBarrier(0)->barrier()->AbsPosition().SetPos(QPoint(100, 250));
    graph.placeElements(scaleOf(*diagram, 1));
    const TConditionElement *gas = conditionNamed(graph, "Gas1");
    // Gas1 does not follow the barrier. Its position was pinned in the model on the first pass, so
    // it keeps (370, 100).
    EXPECT_EQ(gas->CanvasPos(), QPoint(370, 100));
    // The box is rebuilt around the kept centre: 80 wide and 60 high gives 330 to 410 across and
    // 70 to 130 down.
    EXPECT_EQ(QPoint(gas->left(), gas->top()), QPoint(330, 70));
    EXPECT_EQ(QPoint(gas->right(), gas->bottom()), QPoint(410, 130));
}

TEST_F(GraphElementsTest, ZeroZoomPlacesNothingIntoTheModel)
{
    TBarrierDiagram *diagram = load("graph_geometry.vtlx", "AutoOne");
    ASSERT_NE(diagram, nullptr);
    TGraphElements graph(diagram);
    // A zoom of 0 places elements without writing back.
    graph.placeElements(scaleOf(*diagram, 0));
    const TConditionElement *gas = conditionNamed(graph, "Gas1");
    // The model still reads (0, 0), and with a box 0 wide the condition cannot be hit.
    EXPECT_EQ(diagram->GetAuxFrom(gas->condition())->AbsPosition().Pos(), QPoint(0, 0));
    EXPECT_EQ(gas->ElWidth(), 0);
}

TEST_F(GraphElementsTest, BarrierLinkPointsSitOnItsSides)
{
    TBarrierDiagram *diagram = load("graph_wiring.vtlx", "Wiring");
    ASSERT_NE(diagram, nullptr);
    TGraphElements graph(diagram);
    // At zoom 1, B1's canvas centre is (200, 100) and its box is 14 by 50. The input sits on the
    // left side, the failure output on the right, and the success output on the middle of the top.
    const struct
    {
        double zoom;
        QPoint in, fail, success;
        int left, top, right, bottom;
    } rows[] = {
        {1, {193, 100}, {207, 100}, {200, 75}, 193, 75, 207, 125},
        {2, {386, 200}, {414, 200}, {400, 150}, 386, 150, 414, 250},
        {0.5, {97, 50}, {103, 50}, {100, 38}, 97, 38, 103, 62},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.zoom);
        // The same graph is placed again at each zoom. Link points and box are recomputed each
        // time, not scaled from the previous pass.
        graph.placeElements(scaleOf(*diagram, row.zoom));
        TBarrierElement &b1 = *graph.GetBarrier(0);
        EXPECT_EQ(b1.LinkInPos().Pos(), row.in);
        EXPECT_EQ(b1.LinkOutFailPos().Pos(), row.fail);
        EXPECT_EQ(b1.LinkOutSuccessPos().Pos(), row.success);
        // At 0.5 the box is 7 by 25, and the halves are cut to 3 and 12, giving 97 to 103 and 38
        // to 62.
        EXPECT_EQ(b1.left(), row.left);
        EXPECT_EQ(b1.top(), row.top);
        EXPECT_EQ(b1.right(), row.right);
        EXPECT_EQ(b1.bottom(), row.bottom);
    }
}

TEST_F(GraphElementsTest, GateInputsAndBox)
{
    TBarrierDiagram *diagram = load("graph_geometry.vtlx", "Gates");
    ASSERT_NE(diagram, nullptr);
    TGraphElements graph(diagram);
    // The inputs are spaced 40 pixels at zoom 1 and 20 at zoom 0.5, centred on the output's
    // height. They sit on the left edge and the output sits on the right edge.
    const struct
    {
        double zoom;
        QPoint in0, in1, in2, out;
        int halfHeight, halfWidth;
    } rows[] = {
        // round(2 x 40 + 35) = 115, half 57
        {1, {283, 160}, {283, 200}, {283, 240}, {317, 200}, 57, 17},
        // round(17.5) = 18, half 9; round(57.5) = 58, half 29
        {0.5, {141, 80}, {141, 100}, {141, 120}, {159, 100}, 29, 9},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.zoom);
        graph.placeElements(scaleOf(*diagram, row.zoom));
        const TGateElement &gate = *graph.GetGate(0);
        EXPECT_EQ(gate.LinksInPos(0)->Pos(), row.in0);
        EXPECT_EQ(gate.LinksInPos(1)->Pos(), row.in1);
        EXPECT_EQ(gate.LinksInPos(2)->Pos(), row.in2);
        // The gate has three inputs, so index 3 is out of range and gives null.
        EXPECT_EQ(gate.LinksInPos(3), nullptr);
        // The const_cast is needed because LinkOutPos is only available on a non-const element.
        EXPECT_EQ(const_cast<TGateElement &>(gate).LinkOutPos().Pos(), row.out);
        // The box is the canvas position plus or minus the halves computed from the rounded height
        // and width.
        EXPECT_EQ(gate.top(), gate.CanvasPos().y() - row.halfHeight);
        EXPECT_EQ(gate.bottom(), gate.CanvasPos().y() + row.halfHeight);
        EXPECT_EQ(gate.left(), gate.CanvasPos().x() - row.halfWidth);
        EXPECT_EQ(gate.right(), gate.CanvasPos().x() + row.halfWidth);
    }
}

TEST_F(GraphElementsTest, HiddenGatesArePinnedLeftOfTheirOutputCondition)
{
    TBarrierDiagram *diagram = load("graph_geometry.vtlx", "Gates");
    ASSERT_NE(diagram, nullptr);
    TGraphElements graph(diagram);
    graph.placeElements(scaleOf(*diagram, 1));
    const struct
    {
        int gate;
        QPoint model;
    } rows[] = {
        // output HE at (700, 300), 80 wide: no further right than 660
        {1, {660, 300}},
        // output HF at (700, 400), 140 wide: 500 is left of 630 already
        {2, {500, 400}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.gate);
        // Gates 1 and 2 are hidden and are placed at zoom 1 with origin (0, 0), so canvas and
        // model positions are equal.
        TGateElement &gate = *graph.GetGate(row.gate);
        // A hidden gate is pinned at most half its output's width left of the output: 700 - 40 =
        // 660 for HE, and 700 - 70 = 630 for HF, where 500 is kept.
        EXPECT_EQ(gate.gate()->AbsPosition().Pos(), row.model);
        EXPECT_EQ(gate.CanvasPos(), row.model);
        EXPECT_EQ(gate.LinksInPos(0)->Pos(), row.model);
        EXPECT_EQ(gate.LinkOutPos().Pos(), row.model);
    }
}

TEST_F(GraphElementsTest, EventBranchNodesRiseTowardsTheirOutputs)
{
    TBarrierDiagram *diagram = load("graph_geometry.vtlx", "Branch");
    ASSERT_NE(diagram, nullptr);
    TGraphElements graph(diagram);
    graph.placeElements(scaleOf(*diagram, 1));
    TEventBranchElement &branch = *graph.GetEventBranch(0);
    // node offset 2 x snap 10 lowers the first node and the input by 20
    EXPECT_EQ(branch.LinkInPos().Pos(), QPoint(293, 520));
    // The first output shares the lowered height of the input, 520, at the branch's x, 300. The
    // input sits 7 to its left on the box edge.
    EXPECT_EQ(branch.LinksOutPos(0)->Pos(), QPoint(300, 520));
    // O2 lies 1020 above: at most 8 x 70
    EXPECT_EQ(branch.LinksOutPos(1)->Pos(), QPoint(300, -40));
    // O3 lies 25 above the level reached: at least one separation
    EXPECT_EQ(branch.LinksOutPos(2)->Pos(), QPoint(300, -110));
    // The box runs from the highest node minus 25 to the lowest node plus 25, -110 - 25 and 520 +
    // 25, and is 14 wide around x = 300.
    EXPECT_EQ(branch.top(), -135);
    EXPECT_EQ(branch.bottom(), 545);
    EXPECT_EQ(branch.left(), 293);
    EXPECT_EQ(branch.right(), 307);

    // A branch with no outputs still gets an input and a 50 high box around its own position, with
    // the input at 600 - 7.
    TEventBranchElement &bare = *graph.GetEventBranch(1);
    EXPECT_EQ(bare.NumOutputs(), 0);
    EXPECT_EQ(bare.LinkInPos().Pos(), QPoint(593, 500));
    EXPECT_EQ(bare.top(), 475);
    EXPECT_EQ(bare.bottom(), 525);
    // O3's only incoming link is the branch's third output, the same object.
    EXPECT_EQ(conditionNamed(graph, "O3")->PosLinkFrom(), Points{branch.LinksOutPos(2)});
}

TEST_F(GraphElementsTest, MeasuresStandBesideTheirBarrierAndInitialCondition)
{
    TBarrierDiagram *diagram = load("graph_geometry.vtlx", "Measures");
    ASSERT_NE(diagram, nullptr);
    TGraphElements graph(diagram);
    graph.placeElements(scaleOf(*diagram, 1));
    // With the global switch off, placement makes no measures.
    EXPECT_EQ(graph.measureCount(), 0);

    // The measures are built on the next pass once the switch is on.
    ShowMeasuresInGraph = true;
    graph.placeElements(scaleOf(*diagram, 1));
    const TAbstractElement *barrier = graph.GetBarrier(0)->barrier();
    const TAbstractElement *condition = conditionNamed(graph, "MC")->condition();
    const struct
    {
        const char *name;
        const TAbstractElement *owner;
        QPoint centre;
    } rows[] = {
        // the barrier's own measures from the last, then its generic barrier's
        {"M2", barrier, {431, 190}},
        {"M1", barrier, {436, 230}},
        {"M3", barrier, {426, 150}},
        {"M1", condition, {136, 230}},
    };
    // The count is asserted before the loop, because measureElement(i) is dereferenced for i up to
    // 3.
    ASSERT_EQ(graph.measureCount(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        const TMeasureElement &measure = *graph.measureElement(i);
        EXPECT_EQ(measure.ElementType(), MeasureType);
        EXPECT_EQ(measure.Name(), QString::fromUtf8(rows[i].name));
        // Measure M1 appears twice, once beside the barrier and once beside the condition MC. Only
        // Owner tells the two elements apart.
        EXPECT_EQ(measure.Owner(), rows[i].owner);
        EXPECT_EQ(measure.CanvasPos(), rows[i].centre);
        EXPECT_EQ(measure.ElWidth(), 100);
        EXPECT_EQ(measure.ElHeight(), 40);
        EXPECT_NE(measure.ownerPosition(), nullptr);
    }
    QPoint corner;
    QPoint centre;
    // Measures take part in SelectElement. A click at the fourth measure's centre returns that
    // measure.
    EXPECT_EQ(graph.SelectElement(136, 230, DiagramScale, corner, centre), graph.measureElement(3));

    // each pass makes its own measures
    graph.placeElements(scaleOf(*diagram, 1));
    // The count stays 4 after another pass, so a pass replaces the measures instead of adding to
    // them.
    EXPECT_EQ(graph.measureCount(), 4);
}

TEST_F(GraphElementsTest, ElementWidthByKind)
{
    TBarrierDiagram *diagram = load("graph_wiring.vtlx", "Wiring");
    ASSERT_NE(diagram, nullptr);
    TGraphElements graph(diagram);
    // Barriers and event branches are 14 wide and gates 35. Initial conditions and consequences
    // are 140 wide, and intermediate and critical ones 80.
    EXPECT_EQ(ElementWidth(graph.GetBarrier(0)->barrier()), 14);
    EXPECT_EQ(ElementWidth(graph.GetGate(0)->gate()), 35);
    EXPECT_EQ(ElementWidth(graph.GetEventBranch(0)->eventBranch()), 14);
    EXPECT_EQ(ElementWidth(conditionNamed(graph, "Leak")->condition()), 140);
    EXPECT_EQ(ElementWidth(conditionNamed(graph, "Gas")->condition()), 80);
    EXPECT_EQ(ElementWidth(conditionNamed(graph, "Fire")->condition()), 80);
    EXPECT_EQ(ElementWidth(conditionNamed(graph, "Out1")->condition()), 140);
    // A diagram is not a drawn element, and null is accepted. Both give width 0.
    EXPECT_EQ(ElementWidth(diagram), 0);
    EXPECT_EQ(ElementWidth(nullptr), 0);
}

} // namespace
