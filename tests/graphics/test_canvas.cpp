#include "graphics/canvas.h"

#include "testsupport.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryFile>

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
