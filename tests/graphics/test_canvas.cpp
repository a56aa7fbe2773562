#include "graphics/canvas.h"

#include "testsupport.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTemporaryFile>

#include <functional>
#include <tuple>

#include <gtest/gtest.h>

namespace {

QImage WhiteImage(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The pixels that are not white, as rows of '#' and '.', for readable failures.
QString Picture(const QImage &image)
{
    QString text;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            text += image.pixel(x, y) == qRgb(255, 255, 255) ? QLatin1Char('.') : QLatin1Char('#');
        text += QLatin1Char('\n');
    }
    return text;
}

QString Rows(std::initializer_list<const char *> rows)
{
    QString text;
    for (const char *row : rows)
        text += QString::fromLatin1(row) + QLatin1Char('\n');
    return text;
}

} // namespace

TEST(Canvas, ColoursHoldRedInTheLowByte)
{
    EXPECT_EQ(ToQColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(ToQColor(0x123456), QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(ToQColor(TColor(0xFF00FF00u)), QColor(0, 255, 0)); // the top byte is no channel
    EXPECT_EQ(FromQColor(QColor(0x56, 0x34, 0x12)), 0x123456);
}

// Lines leave out their last pixel, so the four sides of an outline touch each pixel once;
// shapes given by X1..X2 cover the pixels X1 .. X2-1; all of it crisp.
TEST(Canvas, PixelRules)
{
    QImage image = WhiteImage(12, 8);
    {
        TCanvas canvas(&image);
        canvas.MoveTo(1, 1);
        canvas.LineTo(6, 1);
        canvas.LineTo(6, 4);
        canvas.Rectangle(8, 1, 11, 5);
        canvas.Brush = {clBlack, bsSolid};
        canvas.FillRect(1, 6, 4, 8);
    }
    EXPECT_EQ(Picture(image), Rows({
        "............",
        ".######.###.",
        "......#.#.#.",
        "......#.#.#.",
        "........###.",
        "............",
        ".###........",
        ".###........",
    }));
}

TEST(Canvas, WidePenCentredOnTheLine)
{
    QImage image = WhiteImage(10, 7);
    {
        TCanvas canvas(&image);
        canvas.Pen.Width = 3;
        canvas.MoveTo(2, 3);
        canvas.LineTo(8, 3);
    }
    EXPECT_EQ(Picture(image), Rows({
        "..........",
        "..........",
        "..######..",
        "..######..",
        "..######..",
        "..........",
        "..........",
    }));
}

// Straight lines in every direction and width, also through a painter shifted by whole pixels:
// the first pixel in, the last one out, odd widths centred on the pixel, even ones on its edge.
TEST(Canvas, StraightLinesCoverTheirPixelsExactly)
{
    struct Row
    {
        int width;
        QPoint from;
        QPoint to;
        QRect covered;
    };
    const Row rows[] = {
        {1, {3, 5}, {12, 5}, QRect(3, 5, 9, 1)},   {1, {12, 5}, {3, 5}, QRect(4, 5, 9, 1)},
        {1, {6, 2}, {6, 11}, QRect(6, 2, 1, 9)},   {1, {6, 11}, {6, 2}, QRect(6, 3, 1, 9)},
        {2, {3, 5}, {12, 5}, QRect(3, 4, 9, 2)},   {2, {12, 5}, {3, 5}, QRect(3, 4, 9, 2)},
        {3, {6, 11}, {6, 2}, QRect(5, 3, 3, 9)},   {4, {6, 2}, {6, 11}, QRect(4, 2, 4, 9)},
        {4, {6, 11}, {6, 2}, QRect(4, 2, 4, 9)},   {5, {12, 5}, {3, 5}, QRect(4, 3, 9, 5)},
    };
    for (const Row &row : rows) {
        for (const QPoint shift : {QPoint(0, 0), QPoint(-7, 4)}) {
            QImage image = WhiteImage(16, 14);
            {
                QPainter painter(&image);
                painter.translate(shift);
                TCanvas canvas(painter);
                canvas.Pen.Width = row.width;
                canvas.MoveTo(row.from.x(), row.from.y());
                canvas.LineTo(row.to.x(), row.to.y());
                canvas.MoveTo(0, 0);
            }
            QImage expected = WhiteImage(16, 14);
            expected.fill(Qt::white);
            for (int y = row.covered.top(); y <= row.covered.bottom(); ++y)
                for (int x = row.covered.left(); x <= row.covered.right(); ++x)
                    if (expected.rect().contains(QPoint(x, y) + shift))
                        expected.setPixel(QPoint(x, y) + shift, qRgb(0, 0, 0));
            EXPECT_EQ(Picture(image), Picture(expected))
                << "width " << row.width << " from " << row.from.x() << "," << row.from.y() << " shift " << shift.x();
        }
    }
}

// Wide outlines are centred on the pixels X1 and X2 - 1 (even widths on their upper left edges)
// with square corners; the brush shows inside, both drawn without shading.
TEST(Canvas, WideRectanglesCoverTheirPixelsExactly)
{
    struct Row
    {
        int width;
        TBrushStyle brush;
        QRect outline; // its outer edge
        QRect inside;  // filled with the brush
    };
    const Row rows[] = {
        {2, bsSolid, QRect(QPoint(3, 2), QPoint(12, 10)), QRect(QPoint(5, 4), QPoint(10, 8))},
        {3, bsSolid, QRect(QPoint(3, 2), QPoint(13, 11)), QRect(QPoint(6, 5), QPoint(10, 8))},
        {4, bsClear, QRect(QPoint(2, 1), QPoint(13, 11)), QRect(QPoint(6, 5), QPoint(9, 7))},
    };
    for (const Row &row : rows) {
        QImage image = WhiteImage(16, 13);
        {
            TCanvas canvas(&image);
            canvas.Pen = {clBlack, row.width, psSolid, pmCopy};
            canvas.Brush = {clBlue, row.brush};
            canvas.Rectangle(4, 3, 13, 11);
        }
        QString expected;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const bool in = row.inside.contains(x, y);
                const QRgb colour = in ? (row.brush == bsSolid ? qRgb(0, 0, 255) : qRgb(255, 255, 255))
                                       : row.outline.contains(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
                expected += image.pixel(x, y) == colour ? QLatin1Char('=') : QLatin1Char('X');
            }
            expected += QLatin1Char('\n');
        }
        EXPECT_EQ(expected.count(QLatin1Char('X')), 0) << "width " << row.width << "\n" << expected.toStdString();
    }
}

TEST(Canvas, PenModesOnAnImage)
{
    struct Row
    {
        TPenMode mode;
        QRgb expected; // a red pen over a (200, 100, 50) background
    };
    const QRgb background = qRgb(200, 100, 50);
    const Row rows[] = {
        {pmCopy, qRgb(255, 0, 0)},
        {pmNotXor, qRgb(200, 155, 205)},
        {pmXor, qRgb(55, 100, 50)},
        {pmNot, qRgb(55, 155, 205)},
        {pmBlack, qRgb(0, 0, 0)},
        {pmWhite, qRgb(255, 255, 255)},
        {pmNop, background},
        {pmMask, qRgb(200, 0, 0)},
        {pmMerge, qRgb(255, 100, 50)},
    };
    for (const Row &row : rows) {
        QImage image(10, 5, QImage::Format_RGB32);
        image.fill(background);
        {
            TCanvas canvas(&image);
            EXPECT_TRUE(canvas.SupportsRasterOps());
            canvas.Pen = {clRed, 1, psSolid, row.mode};
            canvas.MoveTo(1, 2);
            canvas.LineTo(8, 2);
        }
        EXPECT_EQ(image.pixel(4, 2), row.expected) << PenModeName(row.mode).toStdString();
    }
}

TEST(Canvas, DevicesWithoutRasterOpsDrawPlainly)
{
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    QPdfWriter writer(file.fileName());
    TCanvas canvas(&writer);
    EXPECT_FALSE(canvas.SupportsRasterOps());
    canvas.Pen = {clRed, 1, psDash, pmNotXor};
    canvas.MoveTo(10, 10);
    canvas.LineTo(100, 10);
    canvas.Rectangle(20, 20, 60, 60);
}

TEST(Canvas, ArcRunsCounterClockwise)
{
    QImage image = WhiteImage(21, 21);
    {
        TCanvas canvas(&image);
        // From the top to the left of the circle: the upper left quarter only.
        canvas.Arc(0, 0, 21, 21, 10, 0, 0, 10);
    }
    EXPECT_NE(image.pixel(3, 3), qRgb(255, 255, 255));
    for (QPoint p : {QPoint(17, 3), QPoint(3, 17), QPoint(17, 17)})
        EXPECT_EQ(image.pixel(p), qRgb(255, 255, 255)) << p.x() << "," << p.y();

    QImage pie = WhiteImage(21, 21);
    {
        TCanvas canvas(&pie);
        canvas.Brush = {clBlue, bsSolid};
        canvas.Pen.Style = psClear;
        // From the left to the top: three quarters, all but the upper left.
        canvas.Pie(0, 0, 21, 21, 0, 10, 10, 0);
    }
    EXPECT_EQ(pie.pixel(6, 6), qRgb(255, 255, 255));
    for (QPoint p : {QPoint(14, 6), QPoint(6, 14), QPoint(14, 14)})
        EXPECT_EQ(pie.pixel(p), qRgb(0, 0, 255)) << p.x() << "," << p.y();
}

TEST(Canvas, TextBackground)
{
    for (TBrushStyle style : {bsSolid, bsClear}) {
        QImage image = WhiteImage(60, 30);
        QSize extent;
        {
            TCanvas canvas(&image);
            canvas.Brush = {clBlue, style};
            canvas.Font.Color = clRed;
            extent = canvas.TextExtent(S("Il"));
            canvas.TextOut(5, 5, S("Il"));
            EXPECT_EQ(canvas.PenPos(), QPoint(5 + extent.width(), 5));
        }
        ASSERT_GT(extent.width(), 0);
        const QRgb corner = image.pixel(5 + extent.width() - 1, 5); // right of "l", above nothing
        EXPECT_EQ(corner == qRgb(0, 0, 255), style == bsSolid) << BrushStyleName(style).toStdString();
        EXPECT_EQ(image.pixel(5 + extent.width(), 5), qRgb(255, 255, 255));
    }
}

// A font size is in points of a 96-DPI desktop, whatever the device.
TEST(Canvas, FontPixelSizes)
{
    const std::pair<int, int> rows[] = {{7, 9}, {8, 11}, {9, 12}, {10, 13}, {12, 16}, {0, 1}};
    for (const auto &[points, pixels] : rows) {
        TFont font;
        font.Size = points;
        EXPECT_EQ(TCanvas::QtFont(font).pixelSize(), pixels) << points;
    }
    TFont bold;
    bold.Style = fsBold | fsUnderline;
    const QFont qfont = TCanvas::QtFont(bold);
    EXPECT_TRUE(qfont.bold());
    EXPECT_TRUE(qfont.underline());
    EXPECT_FALSE(qfont.italic());

    QImage small = WhiteImage(10, 10);
    small.setDotsPerMeterX(11811); // 300 DPI changes nothing
    small.setDotsPerMeterY(11811);
    QImage normal = WhiteImage(10, 10);
    TCanvas a(&small), b(&normal);
    EXPECT_EQ(a.TextExtent(S("Barrier")), b.TextExtent(S("Barrier")));
}

namespace {

// The largest difference of a colour channel between two equally large images.
int LargestDifference(const QImage &a, const QImage &b)
{
    int largest = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                std::abs(qBlue(p) - qBlue(q))});
        }
    return largest;
}

} // namespace

// A shape drawn again elsewhere comes from a copy of its first smoothing: each copy must show the
// same pixels as the shape drawn once, alone, at that place (a shade of rounding apart), and a
// shape differing in pen, brush or geometry must not come from another's copy.
TEST(Canvas, RepeatedShapesLookAsDrawnAlone)
{
    struct Row
    {
        const char *name;
        TPen pen;
        TBrush brush;
        std::function<void(TCanvas &, QPoint)> draw;
    };
    QPainterPath bend(QPointF(0, 0));
    bend.arcTo(QRectF(-10, 0, 20, 20), 90, 90);
    const Row rows[] = {
        {"rounded box", {clBlack, 1, psSolid, pmCopy}, {TColor(0x00FFFF), bsSolid},
         [](TCanvas &c, QPoint p) { c.RoundRect(p.x(), p.y(), p.x() + 30, p.y() + 17, 12, 12); }},
        {"wide rounded box", {clRed, 3, psSolid, pmCopy}, {clWhite, bsClear},
         [](TCanvas &c, QPoint p) { c.RoundRect(p.x(), p.y(), p.x() + 31, p.y() + 20, 16, 10); }},
        {"arrow head", {clBlack, 1, psSolid, pmCopy}, {clBlack, bsSolid},
         [](TCanvas &c, QPoint p) { c.Polygon({p + QPoint(12, 5), p + QPoint(2, 0), p + QPoint(2, 11)}); }},
        {"bend", {clBlue, 2, psSolid, pmCopy}, {clWhite, bsSolid},
         [bend](TCanvas &c, QPoint p) { c.StrokePathAt(p + QPoint(12, 2), bend); }},
        {"dotted bend", {clBlack, 1, psDot, pmCopy}, {clWhite, bsSolid},
         [bend](TCanvas &c, QPoint p) { c.StrokePathAt(p + QPoint(12, 2), bend); }},
    };
    const QPoint places[] = {{3, 4}, {50, 4}, {97, 31}, {7, 60}};
    // The same geometry with another pen colour, then with another brush colour, twice each.
    auto variant = [](const Row &row, int v) {
        std::pair<TPen, TBrush> look{row.pen, row.brush};
        if (v == 1)
            look.first.Color = TColor(0x008000);
        if (v == 2)
            look.second.Color = TColor(0xFFFF00);
        return look;
    };
    const std::pair<QPoint, int> drawings[] = {{places[0], 0}, {places[1], 0}, {places[2], 0}, {places[3], 0},
                                               {{150, 4}, 1},   {{150, 50}, 1},  {{200, 4}, 2},  {{200, 50}, 2}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QImage together = WhiteImage(250, 90);
        {
            TCanvas canvas(&together);
            for (const auto &[place, v] : drawings) {
                std::tie(canvas.Pen, canvas.Brush) = variant(row, v);
                row.draw(canvas, place);
            }
        }
        for (const auto &[place, v] : drawings) {
            QImage alone = WhiteImage(250, 90);
            TCanvas canvas(&alone);
            std::tie(canvas.Pen, canvas.Brush) = variant(row, v);
            row.draw(canvas, place);
            const QRect area(place - QPoint(3, 3), QSize(44, 28));
            const QImage expected = alone.copy(area);
            const QImage drawn = together.copy(area);
            EXPECT_EQ(Picture(drawn), Picture(expected)) << place.x() << "," << place.y();
            EXPECT_LE(LargestDifference(drawn, expected), 1) << place.x() << "," << place.y();
        }
    }
}

// A copied shape keeps to the painter's clip and follows a shift by whole pixels.
TEST(Canvas, RepeatedShapesKeepToTheClip)
{
    QImage image = WhiteImage(60, 30);
    {
        QPainter painter(&image);
        painter.translate(5, 3);
        painter.setClipRect(QRect(0, 0, 40, 10));
        TCanvas canvas(painter);
        canvas.Brush = {clBlue, bsSolid};
        for (int x : {0, 20})
            canvas.RoundRect(x, 0, x + 15, 20, 6, 6);
    }
    // Below the clip nothing; inside it both boxes at their shifted places.
    for (int x = 0; x < 60; ++x)
        EXPECT_EQ(image.pixel(x, 14), qRgb(255, 255, 255)) << x;
    EXPECT_EQ(image.pixel(5 + 7, 3 + 8), qRgb(0, 0, 255));
    EXPECT_EQ(image.pixel(25 + 7, 3 + 8), qRgb(0, 0, 255));
}

// Texts are drawn from glyphs kept per text: the same pixels as the painter's own text drawing,
// for plain, styled and right-to-left texts alike.
TEST(Canvas, TextAsThePainterDrawsIt)
{
    const struct
    {
        const char *text;
        TFontStyles style;
    } rows[] = {
        {"Toxic dispersion", {}},
        {"0.00425 /y", {}},
        {"Reactor \xC3\x9C" "berdruck \xC3\x9F", fsBold},
        {"AND*", fsItalic},
        {"underlined", fsUnderline},
        {"\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D abc", {}},
    };
    for (const auto &row : rows) {
        const QString text = QString::fromUtf8(row.text);
        SCOPED_TRACE(row.text);
        QImage drawn = WhiteImage(200, 30);
        QImage expected = WhiteImage(200, 30);
        TFont font;
        font.Style = row.style;
        font.Color = TColor(0x000080);
        {
            TCanvas canvas(&drawn);
            canvas.Font = font;
            canvas.Brush.Style = bsClear;
            canvas.TextOut(7, 5, text);
            canvas.TextOut(7, 5, text); // the second time from the kept glyphs, over the first
        }
        {
            QImage once = WhiteImage(200, 30);
            TCanvas canvas(&once);
            canvas.Font = font;
            canvas.Brush.Style = bsClear;
            canvas.TextOut(7, 5, text);
        }
        {
            QPainter painter(&expected);
            const QFont qfont = TCanvas::QtFont(font);
            painter.setFont(qfont);
            painter.setPen(ToQColor(font.Color));
            const QPoint baseline(7, 5 + QFontMetrics(qfont).ascent());
            painter.drawText(baseline, text);
            painter.drawText(baseline, text);
        }
        EXPECT_EQ(Picture(drawn), Picture(expected));
        EXPECT_LE(LargestDifference(drawn, expected), 1);
    }
}

// A background over a whole large picture is written directly into it: every pixel, whatever was
// there before, and drawing on top afterwards as usual.
TEST(Canvas, WholePictureBackground)
{
    QImage image(2100, 2100, QImage::Format_RGB32);
    image.fill(Qt::black);
    {
        TCanvas canvas(&image);
        canvas.Brush = {TColor(0x00FFFF), bsSolid};
        canvas.FillRect(0, 0, 2100, 2100);
        canvas.Brush = {clBlue, bsSolid};
        canvas.FillRect(10, 10, 20, 20);
    }
    long others = 0;
    for (int y = 0; y < image.height(); ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] != qRgb(255, 255, 0) && !(x >= 10 && x < 20 && y >= 10 && y < 20))
                ++others;
    }
    EXPECT_EQ(others, 0);
    EXPECT_EQ(image.pixel(15, 15), qRgb(0, 0, 255));
}
