// Picture files drawn and written in bands hold the pixels of the whole picture.
#include "graphics/diagrampicture.h"
#include "graphics/graphelements.h"
#include "graphics/picturefile.h"
#include "appearance/graphicsoptions.h"
#include "model/project.h"
#include "model/projectfile.h"
#include "options/options.h"

#include "support/environment.h"
#include "testsupport.h"

#include <QFile>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cstdlib>

#include <gtest/gtest.h>

namespace {

/// The picture as it looks on white: transparent pixels are white.
QImage onWhite(const QImage &picture)
{
    QImage flat(picture.size(), QImage::Format_RGB32);
    flat.fill(Qt::white);
    QPainter(&flat).drawImage(0, 0, picture);
    return flat;
}

TEST(PictureFile, BandsHoldThePixelsOfTheWholePicture)
{
    const TOpenedProject opened = OpenProjectWithOptions(QStringLiteral(VANTRIX_EXAMPLES "/plant.vtlx"));
    ASSERT_TRUE(opened.Project);
    TBarrierDiagram &diagram = *opened.Project->GetDiagram(0);
    const QString folder = MakeTempFolder(S("picture-bands"));
    const struct
    {
        int percent;
        int depth;
        const char *ending;
    } rows[] = {
        {100, 32, ".png"}, {100, 32, ".tra.png"}, {100, 32, ".bmp"}, {150, 24, ".png"}, {150, 24, ".bmp"},
        {75, 16, ".png"},  {75, 15, ".bmp"},
    };
    for (const auto &row : rows) {
        ColorDepth = row.depth;
        TGraphElements graph(&diagram);
        TDiagramScale scale;
        scale.SetPixelPerAbsUnit(row.percent / 100.0);
        const QString whole = folder + S("/whole") + QLatin1String(row.ending);
        const QString banded = folder + S("/banded") + QLatin1String(row.ending);
        ASSERT_TRUE(SaveDiagramPicture(diagram, graph, scale, whole));
        // Bands of a few rows each, every one drawn on its own.
        std::vector<qint64> rowsDone;
        ASSERT_TRUE(SaveDiagramPicture(diagram, graph, scale, banded, [&](const ProgressStep &step) {
            rowsDone.push_back(step.Done);
            return true;
        }, PictureBands{0, 100000}));
        const QImage a = onWhite(QImage(whole));
        const QImage b = onWhite(QImage(banded));
        ASSERT_EQ(a.size(), b.size()) << row.percent << row.ending;
        EXPECT_GT(rowsDone.size(), 10u) << row.percent << row.ending;
        EXPECT_EQ(rowsDone.back(), a.height());
        // A shape cut by a band's edge is smoothed on its own rather than copied from the one
        // smoothed before: a few edge pixels may differ by a shade, nothing more.
        qint64 differing = 0;
        int largest = 0;
        for (int y = 0; y < a.height(); ++y) {
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                if (p == q)
                    continue;
                ++differing;
                largest = std::max({largest, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                                    std::abs(qBlue(p) - qBlue(q))});
            }
        }
        // Up to a step of a 15- or 16-bit colour.
        EXPECT_LE(largest, 10) << row.percent << " % " << row.depth << " bits " << row.ending;
        EXPECT_LT(differing, qint64(a.width()) * a.height() / 1000) << row.percent << " % " << row.ending;
    }
}

TEST(PictureFile, CancelledKeepsTheOldFile)
{
    const TOpenedProject opened = OpenProjectWithOptions(QStringLiteral(VANTRIX_EXAMPLES "/plant.vtlx"));
    TBarrierDiagram &diagram = *opened.Project->GetDiagram(0);
    TGraphElements graph(&diagram);
    TDiagramScale scale;
    const QString file = MakeTempFolder(S("picture-cancel")) + S("/kept.png");
    ASSERT_TRUE(WriteFileAtomically(file, QByteArray("old")));
    int calls = 0;
    EXPECT_THROW(SaveDiagramPicture(diagram, graph, scale, file, [&](const ProgressStep &) { return ++calls < 3; },
                                    PictureBands{0, 100000}),
                 EWorkCancelled);
    EXPECT_EQ(ReadWholeFile(file), QByteArray("old"));
    EXPECT_FALSE(SaveDiagramPicture(diagram, graph, scale, file + S(".jpg")));
    EXPECT_FALSE(QFile::exists(file + S(".jpg")));
}

} // namespace
