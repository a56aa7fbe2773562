// Painting a diagram onto an image: a few pixels that show each drawing rule took effect.
#include "graphfixture.h"

#include "quantification/riskmatrix.h"
#include "graphics/canvas.h"
#include "graphics/graphicstools.h"
#include "model/operations.h"
#include "model/project.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QStringList>

#include <algorithm>

namespace {

// Pixel values without alpha, to compare with the 24-bit values from at() and rgbOf.
constexpr QRgb White = 0xFFFFFF;
constexpr QRgb Black = 0x000000;

QRgb rgbOf(TColor color)
{
    // Masking off alpha makes a model colour comparable with at()'s pixels.
    return ToQColor(color).rgb() & 0xFFFFFF;
}

// Tests draw a loaded diagram through TGraphElements::DrawElements onto a fresh image and probe
// single pixels or rectangles. Most option globals are set inside a test before its drawing.
class ElementDrawingTest : public GraphTest
{
protected:
    /// Draws the whole graph onto a new image of the scale's extent, first filled with green so
    /// that the background is seen to be painted.
    static QImage draw(TGraphElements &graph, const TDiagramScale &scale)
    {
        const QSize extent = scale.canvasExtent();
        // A zoom of 0 can give an empty extent, and then a 10 x 10 image keeps QImage and the
        // canvas valid.
        QImage image(extent.isEmpty() ? QSize(10, 10) : extent, QImage::Format_RGB32);
        image.fill(Qt::green);
        TCanvas canvas(&image);
        graph.DrawElements(canvas, scale);
        return image;
    }

    static QRgb at(const QImage &image, int x, int y) { return image.pixel(x, y) & 0xFFFFFF; }

    /// How far the rectangle's darkest channel value lies below white.
    static int darkness(const QImage &image, const QRect &rect)
    {
        // A white block gives 0, and a block holding any pixel with a channel at 0 gives 255. For
        // example (200, 30, 30) counts as 225.
        int darkest = 255;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QRgb p = image.pixel(x, y);
                darkest = std::min({darkest, qRed(p), qGreen(p), qBlue(p)});
            }
        }
        return 255 - darkest;
    }

    /// Pixels of the rectangle that are not white.
    static int ink(const QImage &image, const QRect &rect)
    {
        // The green fill from draw() counts as ink as well, so a count of 0 also shows the
        // background was painted white.
        int count = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                count += at(image, x, y) != White;
        return count;
    }

    /// Pixels of the rectangle whose colour is near the given pure colour.
    static int near(const QImage &image, const QRect &rect, QRgb colour)
    {
        int count = 0;
        for (int y = rect.top(); y <= rect.bottom(); ++y) {
            for (int x = rect.left(); x <= rect.right(); ++x) {
                const QRgb p = image.pixel(x, y);
                // Each channel must lie within 59 of the colour's. For example (230, 40, 40)
                // counts as near red, but (180, 0, 0) does not.
                count += qAbs(qRed(p) - qRed(colour)) < 60 && qAbs(qGreen(p) - qGreen(colour)) < 60
                    && qAbs(qBlue(p) - qBlue(colour)) < 60;
            }
        }
        return count;
    }
};

TEST_F(ElementDrawingTest, AnEmptyDiagramDrawsOnlyTheBackground)
{
    TBarrierDiagram *diagram = load("graph_wiring.vtlx", "Empty");
    ASSERT_NE(diagram, nullptr);
    TGraphElements graph(diagram);
    const QImage image = draw(graph, scaleOf(*diagram, 1));
    ASSERT_EQ(image.size(), QSize(100, 100));
    // The 100 x 100 image is the empty diagram's extent. No ink shows the background was painted
    // white over all of it, and nothing else was drawn.
    EXPECT_EQ(ink(image, image.rect()), 0);
}

TEST_F(ElementDrawingTest, BarriersAreFilledByTheirTypesOwnAppearanceOnlyWithARadius)
{
    TBarrierDiagram *diagram = load("graph_drawing.vtlx", "Look");
    ASSERT_NE(diagram, nullptr);
    TGraphElements graph(diagram);
    // Each row names a barrier by index, a zoom, and the fill expected at the barrier's centre.
    const struct
    {
        int barrier;
        double zoom;
        QRgb fill;
    } rows[] = {
        {0, 1, rgbOf(clRed)},    // type with radius 4 and a red brush
        {0, 2, rgbOf(clRed)},
        {1, 1, rgbOf(clSilver)}, // type with radius 0: the barrier options
        {2, 1, rgbOf(clSilver)}, // no type
        {2, 0.5, rgbOf(clSilver)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.barrier << " at " << row.zoom);
        const QImage image = draw(graph, scaleOf(*diagram, row.zoom));
        const TBarrierElement &barrier = *graph.GetBarrier(row.barrier);
        // The centre pixel shows the fill, and the pixel on the box's left edge shows the outline.
        EXPECT_EQ(at(image, barrier.CanvasPos().x(), barrier.CanvasPos().y()), row.fill);
        // the outline is the pen's, black by default
        EXPECT_EQ(at(image, barrier.left(), barrier.CanvasPos().y()), Black);
    }
    const QImage image = draw(graph, scaleOf(*diagram, 1));
    // The top-left and bottom-right pixels of the page stay white background at zoom 1.
    EXPECT_EQ(at(image, 0, 0), White);
    EXPECT_EQ(at(image, 799, 499), White);
}

TEST_F(ElementDrawingTest, HiddenConditionsAndGatesLeaveNoInk)
{
    const struct
    {
        const char *diagram;
        const char *element;
        // Each row gives an area where the hidden element would leave ink.
        QRect area; // clear of the connectors that end in the hidden element
    } rows[] = {
        {"Hidden", "HiddenCond", QRect(QPoint(205, 72), QPoint(290, 94))},
        {"Hidden", "HiddenOut", QRect(QPoint(320, 72), QPoint(380, 94))},
        // left of HE's box, which the hidden gate touches
        {"Gates", "HG1", QRect(QPoint(645, 265), QPoint(659, 292))},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.element);
        TBarrierDiagram *diagram = load("graph_geometry.vtlx", row.diagram);
        ASSERT_NE(diagram, nullptr);
        TGraphElements graph(diagram);
        // Hidden, the element leaves the area blank. Showing it afterwards must fill it, which
        // proves the area lies where the element is drawn.
        EXPECT_EQ(ink(draw(graph, scaleOf(*diagram, 1)), row.area), 0);

        // the same element shown does leave ink there
        TGraphElement *element = nullptr;
        // The element is found by name. If several share a name, the last one visited is kept.
        graph.forEachElement([&](TGraphElement *e) {
            if (e->Name() == QString::fromUtf8(row.element))
                element = e;
        });
        ASSERT_NE(element, nullptr);
        // The rows name only conditions and gates, so whatever is not a condition is cast to a
        // gate.
        if (auto *condition = dynamic_cast<TConditionElement *>(element))
            condition->condition()->SetVisible(true);
        else
            static_cast<TGateElement *>(element)->gate()->SetVisible(true);
        EXPECT_GT(ink(draw(graph, scaleOf(*diagram, 1)), row.area), 0);
    }
}

TEST_F(ElementDrawingTest, ConnectorsIntoAHiddenConditionEndAtItsCentreWithoutAHead)
{
    TBarrierDiagram *diagram = load("graph_geometry.vtlx", "Hidden");
    ASSERT_NE(diagram, nullptr);
    TGraphElements graph(diagram);
    const QImage image = draw(graph, scaleOf(*diagram, 1));
    // from the failure output (314, 100) to the centre (344, 100)
    EXPECT_EQ(at(image, 330, 100), Black);
    // The strips just above and below the line before the centre stay blank, so no arrow head
    // widens the end.
    EXPECT_EQ(ink(image, QRect(QPoint(335, 97), QPoint(350, 98))), 0);
    EXPECT_EQ(ink(image, QRect(QPoint(335, 102), QPoint(350, 103))), 0);
    // out of the hidden condition at (270, 100) into the barrier input (300, 100), with its head
    EXPECT_EQ(at(image, 280, 100), Black);
    // The strip just above the line before the barrier input has ink: this connector's head
    // spreads past the line's row.
    EXPECT_GT(ink(image, QRect(QPoint(295, 97), QPoint(299, 98))), 0);
}

TEST_F(ElementDrawingTest, ArrowAlignMovesTheVerticalLegOfConditionConnectors)
{
    // Each row gives an ArrowAlign value and the x where the connector's vertical leg must cross y
    // 150. The start is at x 170 and the end at x 286, so the rows give 170 + 35 = 205, (170 +
    // 286) / 2 = 228 and 286 - 35 = 251.
    const struct
    {
        unsigned char align;
        int legX;
    } rows[] = {
        {0, 205}, // 35 x pen width right of the start
        {1, 228}, // halfway
        {2, 251}, // 35 left of the end
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(int(row.align));
        TBarrierDiagram *diagram = load("graph_geometry.vtlx", "AutoOne");
        ASSERT_NE(diagram, nullptr);
        // Leak1's right side at (170, 200), the barrier input at (286, 100)
        diagram->InitialConditions.FGetAux(0)->AbsPosition().SetPos(QPoint(100, 200));
        ArrowAlign = row.align;
        TGraphElements graph(diagram);
        const QImage image = draw(graph, scaleOf(*diagram, 1));
        EXPECT_EQ(at(image, row.legX, 150), Black);
        // The other two candidate columns stay white, so exactly one leg is drawn.
        for (int x : {205, 228, 251}) {
            if (x != row.legX) {
                EXPECT_EQ(at(image, x, 150), White) << x;
            }
        }
    }
}

TEST_F(ElementDrawingTest, AConsequenceTakesItsRiskMatrixColour)
{
    enum Matrix { Cell, NoCell, NoMatrix };
    // Sets the global severity and frequency lists and the colour string, then rebuilds
    // RiskMatrixCells. NoCell leaves "Minor" out of the severities, so Spill falls in no cell.
    // NoMatrix then empties the cells altogether.
    const auto useMatrix = [](Matrix matrix) {
        // "Spill" is a Minor event at 1E-4 per hour
        SeverityList = matrix == Cell ? QStringList{QStringLiteral("Minor"), QStringLiteral("Major")}
                                      : QStringList{QStringLiteral("Major"), QStringLiteral("Severe")};
        FrequencyClassList = QStringList{QStringLiteral("1E-5"), QStringLiteral("1E-7"), QStringLiteral("0")};
        MatrixColorString = QStringLiteral("123409");
        MatrixStringToArray();
        if (matrix == NoMatrix)
            RiskMatrixCells.clear();
    };
    useMatrix(Cell);
    // A probe with Spill's severity, frequency and type yields the expected matrix colour. It must
    // not be white, or the rows could not tell matrix colour from background.
    TCondition probe;
    probe.SetSeverity(QStringLiteral("Minor"));
    probe.SetExpectedFreq(1E-4L);
    probe.SetEventOrCondition(eocEvent);
    probe.SetTypeOf(coConsequence);
    const QRgb matrix = rgbOf(matrixColorOf(probe));
    ASSERT_NE(matrix, White);

    // Each row sets the option MatrixColorsConseq and the consequence brush style. It gives the
    // outline and fill pixels expected, and whether the option is still on after drawing.
    const struct
    {
        bool on;
        Matrix matrix;
        TBrushStyle style;
        QRgb outline;
        QRgb fill;
        bool stillOn;
    } rows[] = {
        {false, Cell, bsClear, Black, White, false},
        // a clear brush: the outline takes the colour
        {true, Cell, bsClear, matrix, White, true},
        {true, Cell, bsSolid, Black, matrix, true},
        {false, Cell, bsSolid, Black, rgbOf(clSilver), false},
        // white, the colour of no cell, would hide a clear consequence: the pen's colour stays
        {true, NoCell, bsClear, Black, White, true},
        {true, NoCell, bsSolid, Black, White, true},
        {true, NoMatrix, bsClear, Black, White, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.on << " " << int(row.matrix) << " " << int(row.style));
        TBarrierDiagram *diagram = load("graph_drawing.vtlx", "Look");
        ASSERT_NE(diagram, nullptr);
        // The diagram is loaded again for each row, and each global that the drawing reads is set
        // for that row.
        useMatrix(row.matrix);
        MatrixColorsConseq = row.on;
        ConsequenceOptions.Brush().Style = row.style;
        TGraphElements graph(diagram);
        MessageRecorder recorder; // no matrix: the option is reset with a message
        const QImage image = draw(graph, scaleOf(*diagram, 1));
        // Spill at (650, 300), 140 x 60 with round ends
        EXPECT_EQ(at(image, 650, 270), row.outline);
        EXPECT_EQ(at(image, 690, 320), row.fill);
        EXPECT_EQ(MatrixColorsConseq, row.stillOn);
        // Only a row that starts with the option on and ends with it off yields a message, exactly
        // one.
        EXPECT_EQ(recorder.count(), row.on && !row.stillOn ? 1 : 0);
    }
}

TEST_F(ElementDrawingTest, MeasuresAreFilledFromTheirManagementIssueWhenTheOptionSaysSo)
{
    ShowMeasuresInGraph = true;
    const struct
    {
        // Each row gives the measure brush colour from the options and the fills expected for the
        // measure with a management issue and the one without.
        TColor optionFill;
        QRgb issued;
        QRgb plain;
    } rows[] = {
        // without an issue: the default fill, not black behind the black name
        {0, rgbOf(LightenColor(clRed, 215)), rgbOf(DefaultMeasureColor)},
        {clCream, rgbOf(clCream), rgbOf(clCream)},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.optionFill);
        TBarrierDiagram *diagram = load("graph_drawing.vtlx", "Look");
        ASSERT_NE(diagram, nullptr);
        MeasureOptions.Brush().Color = row.optionFill;
        TGraphElements graph(diagram);
        const QImage image = draw(graph, scaleOf(*diagram, 1));
        // Index 0 is the measure without an issue and index 1 the one with an issue.
        ASSERT_EQ(graph.measureCount(), 2);
        const TMeasureElement &plain = *graph.measureElement(0);
        const TMeasureElement &issued = *graph.measureElement(1);
        // Checking the position first fixes where the fill sample lands: 25 pixels left of the
        // right edge and 8 above the bottom.
        EXPECT_EQ(issued.CanvasPos(), QPoint(286, 330));
        EXPECT_EQ(at(image, issued.right() - 25, issued.bottom() - 8), row.issued);
        EXPECT_EQ(at(image, plain.right() - 25, plain.bottom() - 8), row.plain);
    }
}

TEST_F(ElementDrawingTest, MeasuresAreDrawnOnlyWhenShown)
{
    TBarrierDiagram *diagram = load("graph_drawing.vtlx", "Look");
    ASSERT_NE(diagram, nullptr);
    TGraphElements graph(diagram);
    const QRect box(QPoint(240, 315), QPoint(330, 345));
    EXPECT_EQ(ink(draw(graph, scaleOf(*diagram, 1)), box), 0);
    // With the option off the graph holds no measure elements at all.
    EXPECT_EQ(graph.measureCount(), 0);
    ShowMeasuresInGraph = true;
    EXPECT_GT(ink(draw(graph, scaleOf(*diagram, 1)), box), 0);
    // The same graph object now holds two measures, so measures are placed from the option at draw
    // time.
    EXPECT_EQ(graph.measureCount(), 2);
}

TEST_F(ElementDrawingTest, DependencyMarksStandSideBySideInTheirElementsColours)
{
    TBarrierDiagram *diagram = load("graph_drawing.vtlx", "Look");
    ASSERT_NE(diagram, nullptr);
    TGraphElements graph(diagram);
    QImage probe(10, 10, QImage::Format_RGB32);
    int markWidth = 0;
    int markHeight = 0;
    {
        TCanvas canvas(&probe);
        canvas.Font = BarrierOptions.Font();
        // The mark's text size in the barrier font fixes the two rectangles probed below.
        markWidth = canvas.TextWidth(ShowMarkDependencyString);
        markHeight = canvas.TextHeight(ShowMarkDependencyString);
    }
    ASSERT_GT(markWidth, 0);
    // Marked at (450, 100): the marks start at (450 + 2 + 7, 100 - 25 - 2)
    const QRect first(459, 73, markWidth, markHeight);
    // The second mark begins where the first ends: side by side, not overlapping.
    const QRect second = first.translated(markWidth, 0);

    EXPECT_EQ(ink(draw(graph, scaleOf(*diagram, 1)), first.united(second)), 0);
    ShowMarkDependency = true;
    const QImage image = draw(graph, scaleOf(*diagram, 1));
    // The first mark shows red and no blue, and the second blue and no red, so each keeps its own
    // element's colour.
    EXPECT_GT(near(image, first, qRgb(255, 0, 0)), 0);
    EXPECT_EQ(near(image, first, qRgb(0, 0, 255)), 0);
    EXPECT_GT(near(image, second, qRgb(0, 0, 255)), 0);
    EXPECT_EQ(near(image, second, qRgb(255, 0, 0)), 0);
}

TEST_F(ElementDrawingTest, ValuesAreWrittenOnlyWithShowProbabilityInGraph)
{
    TBarrierDiagram *diagram = load("graph_drawing.vtlx", "Look");
    ASSERT_NE(diagram, nullptr);
    TGraphElements graph(diagram);
    // right of the barrier Untyped at (300, 100), and below the consequence Spill at (650, 300)
    const QRect pfd(QPoint(310, 102), QPoint(340, 112));
    // The two areas are blank unless ShowProbabilityInGraph is on, and then both get ink.
    const QRect frequency(QPoint(611, 333), QPoint(640, 342));
    const QImage plain = draw(graph, scaleOf(*diagram, 1));
    EXPECT_EQ(ink(plain, pfd), 0);
    EXPECT_EQ(ink(plain, frequency), 0);
    ShowProbabilityInGraph = true;
    const QImage shown = draw(graph, scaleOf(*diagram, 1));
    EXPECT_GT(ink(shown, pfd), 0);
    EXPECT_GT(ink(shown, frequency), 0);
}

TEST_F(ElementDrawingTest, OrGatesDrawInputLinesAndAndGatesDoNot)
{
    TBarrierDiagram *gates = load("graph_geometry.vtlx", "Gates");
    ASSERT_NE(gates, nullptr);
    TGraphElements orGraph(gates);
    const QImage orImage = draw(orGraph, scaleOf(*gates, 1));
    // Or3 at (300, 200): the first input's line runs from x 283, round(sqrt(0.75) x 35) = 30 long
    EXPECT_EQ(at(orImage, 298, 160), Black);
    EXPECT_EQ(at(orImage, 298, 150), White);
    // an inner input's line runs across the whole width (its middle lies under the label)
    EXPECT_EQ(at(orImage, 285, 200), Black);

    TBarrierDiagram *wiring = load("graph_wiring.vtlx", "Wiring");
    ASSERT_NE(wiring, nullptr);
    TGraphElements andGraph(wiring);
    const QImage andImage = draw(andGraph, scaleOf(*wiring, 1));
    // G2 at (350, 300), inputs at 260, 300 and 340
    EXPECT_EQ(at(andImage, 348, 260), White);
    EXPECT_EQ(at(andImage, 333, 280), Black); // its flat back
}

TEST_F(ElementDrawingTest, EventTreeNodesAreCirclesJoinedUpwards)
{
    TBarrierDiagram *diagram = load("graph_geometry.vtlx", "Branch");
    ASSERT_NE(diagram, nullptr);
    TGraphElements graph(diagram);
    TDiagramScale scale = scaleOf(*diagram, 1);
    // With the origin moved to (0, -600), the branch's lowest and highest outputs land at y 1120
    // and y 490 in canvas coordinates.
    scale.SetOrigin(QPoint(0, -600));
    const QImage image = draw(graph, scale);
    const TEventBranchElement &branch = *graph.GetEventBranch(0);
    const QPoint lowest = branch.LinksOutPos(0)->Pos();
    const QPoint highest = branch.LinksOutPos(2)->Pos();
    EXPECT_EQ(lowest, QPoint(300, 1120));
    EXPECT_EQ(highest, QPoint(300, 490));
    // Silver three pixels left of each output shows a filled circle there. At y 800, black on x
    // 300 with white on x 297 shows a thin line joining the outputs between circles.
    EXPECT_EQ(at(image, 297, lowest.y()), rgbOf(clSilver));
    EXPECT_EQ(at(image, 297, highest.y()), rgbOf(clSilver));
    EXPECT_EQ(at(image, 300, 800), Black);
    EXPECT_EQ(at(image, 297, 800), White);
    // the branch without outputs: one circle on its centre
    const QPoint bare = graph.GetEventBranch(1)->CanvasPos();
    EXPECT_EQ(at(image, bare.x(), bare.y()), rgbOf(clSilver));
}

TEST_F(ElementDrawingTest, EveryDiagramDrawsAtAnyZoomWithEveryOptionOn)
{
    ShowMeasuresInGraph = true;
    ShowProbabilityInGraph = true;
    ShowMarkDependency = true;
    MatrixColorsConseq = true;
    const struct
    {
        const char *file;
        const char *diagram;
    } diagrams[] = {
        {"graph_dangling.vtlx", "Dangling"}, {"graph_wiring.vtlx", "Wiring"},   {"graph_geometry.vtlx", "Gates"},
        {"graph_geometry.vtlx", "Branch"},   {"graph_geometry.vtlx", "Measures"}, {"graph_drawing.vtlx", "Look"},
    };
    for (const auto &entry : diagrams) {
        // A zoom of 0 may give an empty extent, so the corner check below runs only when there is
        // one.
        for (double zoom : {1.0, 0.5, 2.0, 0.0}) {
            SCOPED_TRACE(testing::Message() << entry.diagram << " at " << zoom);
            // Quiets messages such as the reset of MatrixColorsConseq when a diagram has no risk
            // matrix.
            MessageRecorder quiet;
            TBarrierDiagram *diagram = load(entry.file, entry.diagram);
            ASSERT_NE(diagram, nullptr);
            TGraphElements graph(diagram);
            const TDiagramScale scale = scaleOf(*diagram, zoom);
            const QImage image = draw(graph, scale);
            const int drawn = graph.measureCount();
            graph.placeElements(scale);
            // Placing again after drawing must give the same number of measures, not add to them.
            EXPECT_EQ(graph.measureCount(), drawn);
            if (!scale.canvasExtent().isEmpty()) {
                EXPECT_EQ(at(image, 0, 0), White);
            }
            // A drawing can switch the option off, so it is switched on again before the next
            // diagram and zoom.
            MatrixColorsConseq = true;
        }
    }
}

// A window drawn through a shifted, clipped painter paints only what shows there, yet it must
// look like that part of the whole picture and leave the same geometry, positions and measures.
TEST_F(ElementDrawingTest, AWindowShowsWhatTheWholePictureShowsThere)
{
    ShowMeasuresInGraph = true;
    ShowProbabilityInGraph = true;
    ShowMarkDependency = true;
    const struct
    {
        const char *file;
        const char *diagram;
    } diagrams[] = {
        {"graph_drawing.vtlx", "Look"},     {"graph_wiring.vtlx", "Wiring"}, {"graph_geometry.vtlx", "Gates"},
        {"graph_geometry.vtlx", "Branch"}, {"graph_geometry.vtlx", "Measures"},
    };
    // Lists each element's name, box, canvas position and absolute position, with (-1, -1) when it
    // has none. Two geometries can then be compared as plain strings.
    const auto geometry = [](const TGraphElements &graph) {
        QStringList lines;
        graph.forEachElement([&](TGraphElement *e) {
            const QPoint abs = e->AbsPos() ? e->AbsPos()->Pos() : QPoint(-1, -1);
            lines << QStringLiteral("%1 %2,%3,%4,%5 %6,%7 %8,%9")
                         .arg(e->Name())
                         .arg(e->left())
                         .arg(e->top())
                         .arg(e->right())
                         .arg(e->bottom())
                         .arg(e->CanvasPos().x())
                         .arg(e->CanvasPos().y())
                         .arg(abs.x())
                         .arg(abs.y());
        });
        return lines;
    };
    for (const auto &entry : diagrams) {
        for (double zoom : {1.0, 4.0}) {
            SCOPED_TRACE(testing::Message() << entry.diagram << " at " << zoom);
            TBarrierDiagram *diagram = load(entry.file, entry.diagram);
            ASSERT_NE(diagram, nullptr);
            TGraphElements graph(diagram);
            const TDiagramScale scale = scaleOf(*diagram, zoom);
            const QImage whole = draw(graph, scale);
            const QStringList placed = geometry(graph);
            const QSize window(97, 61);
            for (int row = 0; row < 4; ++row) {
                for (int column = 0; column < 5; ++column) {
                    // Window corners are spread over 5 columns and 4 rows of the whole picture.
                    // For an 800-pixel width, column 3 starts at x 480. Windows in the last column
                    // or row can reach past the picture's edge.
                    const QPoint corner(whole.width() * column / 5, whole.height() * row / 4);
                    QImage part(window, QImage::Format_RGB32);
                    part.fill(Qt::green);
                    {
                        QPainter painter(&part);
                        // The translation puts the window's corner at the part's origin, and the
                        // clip is given in whole-picture coordinates.
                        painter.translate(-corner.x(), -corner.y());
                        painter.setClipRect(QRect(corner, window));
                        TCanvas canvas(painter);
                        graph.DrawElements(canvas, scale);
                    }
                    // A clipped drawing must leave the placement as the whole drawing did.
                    EXPECT_EQ(geometry(graph), placed);
                    // Compared by the darkest pixel of 4 x 4 blocks: smoothed edges shade a little
                    // differently with a clip and with the glyph cache's state, and a clip shifts
                    // the dots of a dotted line, but anything left out leaves blocks empty.
                    const QRect shown = QRect(corner, window) & whole.rect();
                    int differing = 0;
                    for (int y = shown.top(); y <= shown.bottom(); y += 4) {
                        for (int x = shown.left(); x <= shown.right(); x += 4) {
                            // Blocks are cut to the visible part, and translated(-corner) maps
                            // them into the part's pixels.
                            const QRect block = QRect(x, y, 4, 4) & shown;
                            // A block counts only when its darkness differs by more than 64 of
                            // 255, a quarter of the range.
                            differing += qAbs(darkness(whole, block) - darkness(part, block.translated(-corner))) > 64;
                        }
                    }
                    EXPECT_EQ(differing, 0) << "window at " << corner.x() << "," << corner.y();
                }
            }
        }
    }
}

TEST_F(ElementDrawingTest, GhostOutlinesRunOnePixelOutsideTheBoxAndEraseCleanly)
{
    TBarrier barrier;
    TBarrierElement element(&barrier);
    // The element box is given by hand, so the outline corners checked below follow only from
    // these four numbers.
    element.setBox(10, 20, 30, 60);
    QImage image(100, 100, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        TCanvas canvas(&image);
        element.GhostDraw(canvas, DiagramScale);
        // The ghost's first corner is (9, 19), one pixel left of and above the box at 10 and 20.
        // Its second corner is (30, 60).
        EXPECT_EQ(movingOutlineCorners(), std::make_pair(QPoint(9, 19), QPoint(30, 60)));
    }
    // Pixel (9, 40) lies on the ghost's left side, outside the box.
    EXPECT_NE(at(image, 9, 40), White);
    {
        TCanvas canvas(&image);
        element.RemoveGhost(canvas);
        // Removing the ghost resets the moving outline's corners to (0, 0) for both.
        EXPECT_EQ(movingOutlineCorners(), std::make_pair(QPoint(0, 0), QPoint(0, 0)));
        element.AddGhost(canvas, DiagramScale);
        ASSERT_FALSE(groupOutlines().empty());
        EXPECT_EQ(groupOutlines().back().CornerA, QPoint(9, 19));
        EXPECT_EQ(groupOutlines().back().CornerB, QPoint(30, 60));
        // AddGhost stored the same corners as a group outline, and erasing the group outlines must
        // take the ghost away too.
        EraseGroupOutlines(canvas, clBlue, psDash);
    }
    // No ink over the whole image shows the ghost was erased without a trace.
    EXPECT_EQ(ink(image, image.rect()), 0);
}

} // namespace
