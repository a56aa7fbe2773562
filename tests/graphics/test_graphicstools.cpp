/*
 * Checks the low-level drawing helpers: point arithmetic, connector routes, rounded bends, arrow
 * heads, fitting text into boxes, picking a pixel format, saving and restoring canvas state, and
 * outlines drawn with pmNotXor. Most tests use a table: a local Row struct holds inputs and
 * expected results, and a loop passes each row to the helper with its name or inputs in the
 * failure message. Drawing tests paint a white QImage through a TCanvas that lives inside braces,
 * so the canvas is gone before any pixel is read. Text tests measure with FixedWidth, so where
 * lines break does not depend on installed fonts. The outline tests read shared state through
 * movingOutlineCorners and groupOutlines, and each test must erase what it drew so that this state
 * ends empty.
 */
#include "graphics/graphicstools.h"

#include "testsupport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>
#include <ostream>

// Lets gtest print a QPoint in failure messages as "(x, y)" instead of its raw bytes; it is found
// by argument-dependent lookup on QPoint.
void PrintTo(const QPoint &p, std::ostream *os)
{
    *os << "(" << p.x() << ", " << p.y() << ")";
}

namespace {

using Route = QList<QPoint>;

// Every character 6 pixels wide, except W at 12: text fitting without fonts.
int FixedWidth(const QString &text)
{
    int width = 0;
    // For example "WA" is 12 + 6 = 18 and "Pump " is 5 × 6 = 30.
    for (QChar c : text)
        width += c == QLatin1Char('W') ? 12 : 6;
    return width;
}

// RGB32 has no alpha channel, so every pixel reads back opaque and can be compared with qRgb
// values.
QImage WhiteImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

bool IsWhite(const QImage &image, int x, int y)
{
    // qRgb sets alpha to 0xFF, which matches what pixel() returns for an RGB32 image.
    return image.pixel(x, y) == qRgb(255, 255, 255);
}

} // namespace

TEST(GraphicsTools, PointArithmetic)
{
    EXPECT_EQ(AddPoints({3, -4}, {10, 20}), QPoint(13, 16));
    EXPECT_EQ(SubtractPoints({3, -4}, {10, 20}), QPoint(-7, -24));
    struct Row
    {
        QPoint p;
        double factor;
        QPoint expected;
    };
    // Each coordinate is multiplied by the factor and rounded to the nearest integer, halves going
    // to the even one; 3 × 0.3 = 0.9 gives 1, and 10 × 0.3 gives 3.
    const Row rows[] = {
        {{5, 3}, 0.5, {2, 2}},    // 2.5 and 1.5 go to the even neighbour
        {{-5, 7}, 0.5, {-2, 4}},  // -2.5 and 3.5
        {{7, 9}, 1.5, {10, 14}},  // 10.5 and 13.5
        {{3, 10}, 0.3, {1, 3}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(ScalePoint(row.p, row.factor), row.expected) << row.p.x() << "," << row.p.y() << " x " << row.factor;
}

TEST(GraphicsTools, ConnectorRoutes)
{
    struct Row
    {
        const char *name;
        QPoint start, end;
        int penWidth, shape, arrowLength, alignOffset;
        Route expected;
    };
    // For shape 0 the vertical leg sits at the midpoint x, shifted by alignOffset × penWidth (-20
    // × 2 gives 40). An offset that reaches past the middle, ±80 here, falls back to 50. When the
    // ends are too close, the route runs out 15 at pen width 1 (30 at width 2), steps across at
    // half the height, and comes back 15 (or 30) before the end. Half of -51 becomes -25. Shape 8
    // is a plain L unless the end is nearer than 15. Shape 14 goes up, then across. Equal ends
    // give an empty route.
    const Row rows[] = {
        {"shape 0 centred", {0, 0}, {100, 50}, 1, 0, 5, 0, {{0, 0}, {50, 0}, {50, 50}, {100, 50}}},
        {"shape 0 left", {0, 0}, {100, 50}, 1, 0, 5, -35, {{0, 0}, {35, 0}, {35, 50}, {100, 50}}},
        {"shape 0 right", {0, 0}, {100, 50}, 1, 0, 5, 35, {{0, 0}, {65, 0}, {65, 50}, {100, 50}}},
        {"shape 0 left beyond middle", {0, 0}, {100, 50}, 1, 0, 5, -80, {{0, 0}, {50, 0}, {50, 50}, {100, 50}}},
        {"shape 0 right beyond middle", {0, 0}, {100, 50}, 1, 0, 5, 80, {{0, 0}, {50, 0}, {50, 50}, {100, 50}}},
        {"shape 0 offset times pen width", {0, 0}, {100, 50}, 2, 0, 5, -20, {{0, 0}, {40, 0}, {40, 50}, {100, 50}}},
        {"shape 0 too close", {0, 0}, {20, 50}, 1, 0, 5, 0,
         {{0, 0}, {15, 0}, {15, 25}, {5, 25}, {5, 50}, {20, 50}}},
        {"shape 0 too close, wide pen", {0, 0}, {50, 50}, 2, 0, 5, 0,
         {{0, 0}, {30, 0}, {30, 25}, {20, 25}, {20, 50}, {50, 50}}},
        {"shape 0 middle truncates toward zero", {0, 0}, {20, -51}, 1, 0, 5, 0,
         {{0, 0}, {15, 0}, {15, -25}, {5, -25}, {5, -51}, {20, -51}}},
        {"shape 8 far", {0, 0}, {50, 40}, 1, 8, 5, 0, {{0, 0}, {50, 0}, {50, 40}}},
        {"shape 8 near", {0, 0}, {10, 40}, 1, 8, 5, 0, {{0, 0}, {15, 0}, {15, 20}, {10, 20}, {10, 40}}},
        {"shape 14 up and across", {0, 100}, {50, 0}, 1, 14, 5, 0, {{0, 100}, {0, 0}, {50, 0}}},
        {"shape 14 end not right enough", {0, 100}, {10, 0}, 1, 14, 5, 0,
         {{0, 100}, {0, 85}, {0, 85}, {0, 50}, {-5, 50}, {-5, 0}, {10, 0}}},
        {"shape 14 end neither right nor high enough", {0, 10}, {10, 0}, 1, 14, 5, 0,
         {{0, 10}, {0, -5}, {15, -5}, {15, 5}, {-5, 5}, {-5, 0}, {10, 0}}},
        {"shape 14 end not high enough", {0, 10}, {50, 0}, 1, 14, 5, 0,
         {{0, 10}, {0, -5}, {25, -5}, {25, 5}, {25, 5}, {25, 0}, {50, 0}}},
        {"coinciding ends", {7, 7}, {7, 7}, 1, 0, 5, 0, {}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(ConnectorRoute(row.start, row.end, row.penWidth, row.shape, row.arrowLength, row.alignOffset),
                  row.expected)
            << row.name;
}

TEST(GraphicsTools, ConnectorWithCoincidingEndsDrawsNothing)
{
    QImage image = WhiteImage(40, 40);
    // A deep copy taken before drawing, so the comparison shows any pixel the call changed.
    const QImage before = image.copy();
    {
        // The canvas is destroyed at the closing brace, before the image is compared.
        TCanvas canvas(&image);
        DrawConnector({20, 20}, {20, 20}, canvas, 8, 0, 1, 5, 5, 0);
    }
    EXPECT_EQ(image, before);
}

// A pen that is not solid draws the connector one pixel wide and keeps its width afterwards.
TEST(GraphicsTools, ConnectorPenWidth)
{
    struct Row
    {
        TPenStyle style;
        int width;
        QList<int> rows; // rows touched along the straight connector
    };
    // Dotted and dashed pens mark only the axis row 10 whatever their width; a solid pen of width
    // 3 marks rows 9 to 11.
    const Row rows[] = {
        {psDot, 3, {10}},
        {psDash, 2, {10}},
        {psSolid, 3, {9, 10, 11}},
    };
    for (const Row &row : rows) {
        QImage image = WhiteImage(120, 24);
        {
            TCanvas canvas(&image);
            canvas.Pen.Style = row.style;
            canvas.Pen.Width = row.width;
            // Far enough to the right for the straight route; a head of width 0 is a line.
            DrawConnector({5, 10}, {105, 10}, canvas, 8, 0, 1, 5, 0, 0);
            // Checked while the canvas still exists: the call must leave the pen width as it found
            // it.
            EXPECT_EQ(canvas.Pen.Width, row.width) << PenStyleName(row.style).toStdString();
        }
        QList<int> touched;
        // Each row is recorded at most once, at its first non-white pixel; columns 10 to 59 lie on
        // the straight part of the connector.
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 10; x < 60; ++x) {
                if (!IsWhite(image, x, y)) {
                    touched.append(y);
                    break;
                }
            }
        }
        EXPECT_EQ(touched, row.rows) << PenStyleName(row.style).toStdString() << " " << row.width;
    }
}

TEST(GraphicsTools, RoundedCorners)
{
    struct Row
    {
        const char *name;
        Route points;
        int bendRadius;
        QList<int> radii;
        Route ins, outs;
    };
    // The radius is the bend radius, cut to half the distance to the next corner (6 / 2 = 3). In
    // lies that far back along the incoming leg and Out that far along the outgoing one. With no
    // bend radius, or with no turn, the radius is 0 and both points are the corner itself.
    const Row rows[] = {
        {"corners 6 apart", {{0, 0}, {20, 0}, {20, 6}, {40, 6}}, 8, {3, 3}, {{17, 0}, {20, 3}}, {{20, 3}, {23, 6}}},
        {"capped at the bend radius", {{0, 0}, {50, 0}, {50, 50}}, 8, {8}, {{42, 0}}, {{50, 8}}},
        {"leftwards then up", {{50, 50}, {0, 50}, {0, 0}}, 8, {8}, {{8, 50}}, {{0, 42}}},
        {"down then left", {{30, 0}, {30, 40}, {0, 40}}, 8, {8}, {{30, 32}}, {{22, 40}}},
        {"no bend radius", {{0, 0}, {50, 0}, {50, 50}}, 0, {0}, {{50, 0}}, {{50, 0}}},
        {"straight on", {{0, 0}, {20, 0}, {40, 0}}, 8, {0}, {{20, 0}}, {{20, 0}}},
    };
    for (const Row &row : rows) {
        const QList<RoundedCorner> corners = RoundedPolylineCorners(row.points, row.bendRadius);
        QList<int> radii;
        Route ins, outs;
        for (const RoundedCorner &c : corners) {
            radii.append(c.Radius);
            ins.append(c.In);
            outs.append(c.Out);
        }
        EXPECT_EQ(radii, row.radii) << row.name;
        EXPECT_EQ(ins, row.ins) << row.name;
        EXPECT_EQ(outs, row.outs) << row.name;
    }
}

// The bend is a quarter circle inside the turn: the corner point stays blank and nothing is drawn
// outside the route.
TEST(GraphicsTools, RoundedBendStaysInsideTheTurn)
{
    // One route per turning direction. Every leg lies on x or y = 5 or 45, so the only pixels
    // drawn should be between 4 and 46.
    const Route routes[] = {
        {{5, 5}, {45, 5}, {45, 45}},
        {{45, 45}, {45, 5}, {5, 5}},
        {{5, 45}, {5, 5}, {45, 5}},
        {{45, 5}, {5, 5}, {5, 45}},
    };
    for (const Route &route : routes) {
        QImage image = WhiteImage(50, 50);
        {
            TCanvas canvas(&image);
            DrawRoundedPolyline(route, canvas, 8, ArrowHead::Open, 0, 0);
        }
        const QPoint corner = route[1];
        EXPECT_TRUE(IsWhite(image, corner.x(), corner.y())) << route[0].x() << "," << route[0].y();
        // The middle of each leg, e.g. (25, 5) for the first route, must be drawn.
        for (QPoint p : {(route[0] + corner) / 2, (route[2] + corner) / 2})
            EXPECT_FALSE(IsWhite(image, p.x(), p.y())) << p.x() << "," << p.y();
        for (int y = 0; y < 50; ++y) {
            for (int x = 0; x < 50; ++x) {
                // ASSERT stops at the first stray pixel instead of reporting every one.
                if (x < 4 || x > 46 || y < 4 || y > 46) {
                    ASSERT_TRUE(IsWhite(image, x, y)) << x << "," << y;
                }
            }
        }
    }
}

TEST(GraphicsTools, ArrowHeadCorners)
{
    struct Row
    {
        const char *name;
        QPoint from, tip;
        std::pair<QPoint, QPoint> expected;
    };
    // With length 5 and half-width 4, the back corners sit 5 behind the tip and 4 to either side
    // of the axis. A slanted line is treated as horizontal: (50, 50) gives x 45 and y 50 ± 4.
    const Row rows[] = {
        {"right", {0, 20}, {50, 20}, {{45, 24}, {45, 16}}},
        {"left", {50, 20}, {0, 20}, {{5, 24}, {5, 16}}},
        {"down", {20, 0}, {20, 50}, {{24, 45}, {16, 45}}},
        {"up", {20, 50}, {20, 0}, {{24, 5}, {16, 5}}},
        {"slanted counts as horizontal", {0, 0}, {50, 50}, {{45, 54}, {45, 46}}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(ArrowBackCorners(row.from, row.tip, 5, 4), row.expected) << row.name;
}

TEST(GraphicsTools, ArrowHeadKinds)
{
    // Only kinds 1 and 2 have their own heads; 0, 7 and any other tested value give Open.
    EXPECT_EQ(ArrowHeadOfKind(1), ArrowHead::Solid);
    EXPECT_EQ(ArrowHeadOfKind(2), ArrowHead::Notched);
    EXPECT_EQ(ArrowHeadOfKind(0), ArrowHead::Open);
    EXPECT_EQ(ArrowHeadOfKind(7), ArrowHead::Open);
}

// The solid head is filled in the pen's colour; the open one is two strokes with nothing between.
TEST(GraphicsTools, ArrowHeadsOnAnImage)
{
    struct Row
    {
        ArrowHead head;
        bool insideFilled;
    };
    const Row rows[] = {{ArrowHead::Solid, true}, {ArrowHead::Notched, true}, {ArrowHead::Open, false}};
    for (const Row &row : rows) {
        QImage image = WhiteImage(80, 40);
        // Read inside the scope below, while the canvas still exists.
        TColor brushAfter = 0;
        {
            TCanvas canvas(&image);
            canvas.Pen.Color = clBlue;
            canvas.Brush.Color = clWhite;
            // The tip is at x 60 and the head is 10 long, so its back lies at x 50; a half-width
            // of 8 puts a back corner at (50, 28).
            DrawArrowLine({5, 20}, {60, 20}, canvas, row.head, 10, 8);
            brushAfter = canvas.Brush.Color;
        }
        // Off the axis, between the strokes and in front of the notch (54, 20).
        EXPECT_EQ(image.pixel(56, 21) == qRgb(0, 0, 255), row.insideFilled) << int(row.head);
        // A point on the shaft, which every kind draws in the pen colour.
        EXPECT_EQ(image.pixel(20, 20), qRgb(0, 0, 255)) << int(row.head);
        EXPECT_FALSE(IsWhite(image, 50, 28)) << int(row.head); // the back corner (50, 28)
        // Filled heads leave the brush set to the pen colour; the open head is not checked.
        if (row.head != ArrowHead::Open) {
            EXPECT_EQ(brushAfter, clBlue);
        }
    }
}

TEST(GraphicsTools, TextWords)
{
    struct Row
    {
        const char *text;
        QStringList words;
    };
    // Each word keeps one trailing blank. A leading blank gives no words at all.
    const Row rows[] = {
        {"Loss of containment", {S("Loss "), S("of "), S("containment ")}},
        {"Valve  closed", {S("Valve ")}}, // two blanks in a row end the text
        {" Valve", {}},
        {"Valve ", {S("Valve ")}},
        {"", {}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(TextWords(S(row.text)), row.words) << row.text;
}

TEST(GraphicsTools, TextInBoxLines)
{
    struct Row
    {
        const char *name;
        const char *text;
        QPoint bottomRight; // the box starts at (0, 0); lines are 10 high
        QStringList lines;
    };
    // The box is 60 wide, 10 characters of 6. "A big pump " would be 66, so "pump " moves to the
    // next line. "Overpres.." would be 60 wide and "WWWW.." 12 × 4 + 12 = 60; both are cut
    // further, to 54 and 48. A bottom of 25 leaves room for two lines of 10, and a bottom of 11
    // for none.
    const Row rows[] = {
        {"whole words per line", "A big pump", {60, 100}, {S("A big "), S("pump ")}},
        {"one word per line", "Pump fails suddenly", {60, 100}, {S("Pump "), S("fails "), S("suddenly ")}},
        {"over-long word is cut", "Overpressurisation", {60, 100}, {S("Overpre..")}},
        {"cut until it fits", "WWWWWWWWWW", {60, 100}, {S("WWW..")}},
        {"a cut word starts its own line", "A Overpressurisation", {60, 100}, {S("A "), S("Overpre..")}},
        {"lines that do not fit below are left out", "Pump fails suddenly", {60, 25}, {S("Pump "), S("fails ")}},
        {"two blanks end the text", "Valve  closed", {60, 100}, {S("Valve ")}},
        {"too narrow even for the dots", "Pump", {5, 100}, {S("..")}},
        {"too low for a line", "Pump", {60, 11}, {}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(FitTextInBoxLines(S(row.text), {0, 0}, row.bottomRight, 10, FixedWidth), row.lines) << row.name;
}

TEST(GraphicsTools, CentredTextLines)
{
    struct Row
    {
        const char *name;
        const char *text;
        int bottom, maxWidth; // from y = 0; lines are 10 high
        QStringList lines;
    };
    // "Loss of" is 42 wide. Adding " containment" would pass 60, so the word moves down.
    // "containment" is 66 wide but stands alone. With room for one line only, "  ..." marks the
    // missing rest.
    const Row rows[] = {
        {"fills lines up to the width", "Loss of containment", 100, 60, {S("Loss of"), S("containment")}},
        {"the last line that fits shows the rest is missing", "Loss of containment", 20, 60, {S("Loss of  ...")}},
        {"everything fits in two lines", "Loss of containment", 30, 60, {S("Loss of"), S("containment")}},
        {"wider than allowed alone", "Overpressurisation", 100, 30, {S("Overpressurisation")}},
        {"two blanks end the text", "Gas  leak", 100, 60, {S("Gas")}},
        {"no room for a line", "Gas", 10, 60, {}},
    };
    for (const Row &row : rows)
        EXPECT_EQ(CentredTextLines(S(row.text), 0, row.bottom, row.maxWidth, 10, FixedWidth), row.lines) << row.name;
}

TEST(GraphicsTools, PixelFormatForDepth)
{
    // Depths round down to one of 1, 4, 8, 15, 16, 24 and 32. Zero gives 1, while anything above
    // 32, and -1, gives 32.
    const std::pair<int, int> rows[] = {{0, 1},   {1, 1},   {3, 1},   {4, 4},   {7, 4},   {8, 8},
                                        {12, 8},  {14, 8},  {15, 15}, {16, 16}, {23, 16}, {24, 24},
                                        {31, 24}, {32, 32}, {64, 32}, {-1, 32}};
    for (const auto &[bits, expected] : rows)
        EXPECT_EQ(PixelFormatForDepth(bits), expected) << bits;
}

TEST(GraphicsTools, CanvasPropertiesRestoreTheDrawingState)
{
    QImage image = WhiteImage(10, 10);
    TCanvas canvas(&image);
    // Every field is set away from its default, so restoring is visible.
    canvas.Pen = {clRed, 3, psDashDot, pmNotXor};
    canvas.Brush = {clBlue, bsCross};
    canvas.Font = {S("Courier"), 12, 0x00FF00, fsBold | fsItalic};
    TCanvasProperties saved;
    // Get records the state; Apply later writes it back over the defaults set in between.
    saved.Get(canvas);
    canvas.Pen = TPen();
    canvas.Brush = TBrush();
    canvas.Font = TFont();
    saved.Apply(canvas);
    EXPECT_EQ(canvas.Pen, (TPen{clRed, 3, psDashDot, pmNotXor}));
    EXPECT_EQ(canvas.Brush, (TBrush{clBlue, bsCross}));
    EXPECT_EQ(canvas.Font, (TFont{S("Courier"), 12, 0x00FF00, fsBold | fsItalic}));
}

// Outlines are drawn with pmNotXor: shown in their colour on white, and gone when drawn again.
class OutlineTest : public ::testing::TestWithParam<TPenStyle>
{
protected:
    void SetUp() override
    {
        image = WhiteImage(120, 100);
        image.fill(qRgb(200, 180, 40)); // not white, so a plain XOR would show as well
        for (int x = 0; x < 120; x += 7) // and not uniform
            for (int y = 0; y < 100; ++y)
                image.setPixel(x, y, qRgb(x * 2, y * 2, 90));
        // The background before any outline, which every test must get back.
        clean = image.copy();
    }
    QImage image;
    QImage clean;
};

TEST_P(OutlineTest, MovingOutlineErasesItself)
{
    {
        TCanvas canvas(&image);
        ShowMovingOutline({10, 10}, {50, 40}, canvas, GetParam(), clRed);
        // The corners of the outline just shown are recorded.
        EXPECT_EQ(movingOutlineCorners(), std::make_pair(QPoint(10, 10), QPoint(50, 40)));
        const QImage shown = image.copy();
        EXPECT_NE(shown, clean);
        // Under pmNotXor the pixel is pen ^ ~background, forced opaque. At (10, 10) the background
        // is (200, 180, 40), its inverse is (55, 75, 215), and XOR with red gives (200, 75, 215).
        EXPECT_EQ(shown.pixel(10, 10), (qRgb(255, 0, 0) ^ ~clean.pixel(10, 10)) | 0xFF000000u) << "corner";
        // Showing it again at new corners removes the first outline and draws the new one.
        ShowMovingOutline({30, 20}, {90, 80}, canvas, GetParam(), clRed);
        EXPECT_NE(image, shown);
        EraseMovingOutline(canvas, clRed, GetParam());
    }
    EXPECT_EQ(image, clean);
    // Erasing resets the recorded corners to null points.
    EXPECT_EQ(movingOutlineCorners(), std::make_pair(QPoint(), QPoint()));
}

TEST_P(OutlineTest, GroupOutlinesMoveAndErase)
{
    QImage expected = clean.copy();
    {
        TCanvas canvas(&image);
        AddGroupOutline({10, 10}, {30, 30}, canvas, GetParam(), clBlue);
        AddGroupOutline({40, 20}, {70, 50}, canvas, GetParam(), clBlue);
        // Both outlines shift by (5, 7): (10, 10) becomes (15, 17) and (70, 50) becomes (75, 57).
        MoveGroupOutlines({5, 7}, canvas, clBlue, GetParam());
        ASSERT_EQ(groupOutlines().size(), 2u);
        EXPECT_EQ(groupOutlines()[0].CornerA, QPoint(15, 17));
        EXPECT_EQ(groupOutlines()[1].CornerB, QPoint(75, 57));

        // Only the outlines at their new places are left on the picture.
        TCanvas reference(&expected);
        // The reference draws the same four edges of each moved outline on a clean copy. The
        // images match only if nothing is left at the old places and the new ones are drawn
        // exactly this way.
        for (const TLastMovPointSet &o : groupOutlines()) {
            const QPoint a = o.CornerA, b = o.CornerB;
            DrawLine(a, {a.x(), b.y()}, reference, GetParam(), pmNotXor, clBlue);
            DrawLine({a.x(), b.y()}, b, reference, GetParam(), pmNotXor, clBlue);
            DrawLine(b, {b.x(), a.y()}, reference, GetParam(), pmNotXor, clBlue);
            DrawLine({b.x(), a.y()}, a, reference, GetParam(), pmNotXor, clBlue);
        }
        EXPECT_EQ(image, expected);

        EraseGroupOutlines(canvas, clBlue, GetParam());
        // Erasing also empties the shared list of group outlines.
        EXPECT_TRUE(groupOutlines().empty());
    }
    EXPECT_EQ(image, clean);
}

// Each outline test runs once per pen style, named after that style.
INSTANTIATE_TEST_SUITE_P(Styles, OutlineTest, ::testing::Values(psSolid, psDash, psDot),
                         [](const auto &info) { return PenStyleName(info.param).toStdString(); });

TEST(GraphicsTools, MeasureBoxIsFilledInsideItsRoundedOutline)
{
    QImage image = WhiteImage(120, 60);
    {
        TCanvas canvas(&image);
        canvas.Brush = {clCream, bsSolid};
        // No text, a box from (10, 10) to (110, 50), and a brush set by the test that must still
        // be solid afterwards.
        DrawMeasureBox(QString(), {10, 10}, {110, 50}, canvas, 8, 20, 2);
        EXPECT_EQ(canvas.Brush.Style, bsSolid);
    }
    // The fill colour clCream is expected to produce.
    const QRgb cream = qRgb(0xFF, 0xFB, 0xF0);
    EXPECT_EQ(image.pixel(60, 30), cream);   // middle
    EXPECT_EQ(image.pixel(13, 30), cream);   // left strip
    EXPECT_EQ(image.pixel(106, 30), cream);  // right half circle
    EXPECT_TRUE(IsWhite(image, 10, 10));     // outside the rounded corners
    EXPECT_TRUE(IsWhite(image, 109, 11));
    EXPECT_EQ(image.pixel(60, 10), qRgb(0, 0, 0)); // top edge
    EXPECT_EQ(image.pixel(60, 49), qRgb(0, 0, 0)); // bottom edge
    EXPECT_EQ(image.pixel(10, 30), qRgb(0, 0, 0)); // left edge
    // The rounded end is antialiased, so only a dark grey is required here rather than exact
    // black.
    EXPECT_LT(qGray(image.pixel(109, 30)), 64); // the right end's outermost point, antialiased
}
