// Whole-diagram pictures against stored ones: guards the drawing against accidental change while
// tolerating antialiasing noise. These tests see only the fonts of tests/data/graphics/fonts.conf
// (test_pinnedfonts.cpp); regenerate a golden file with the same fonts:
//   FONTCONFIG_FILE=tests/data/graphics/fonts.conf vantrix-cli render examples/plant.vtlx \
//     -d DIAGRAM -z PERCENT [switches] -o tests/data/graphics/golden_*.png
#include "graphics/canvas.h"
#include "graphics/diagrampicture.h"
#include "graphics/graphelements.h"
#include "appearance/graphicsoptions.h"
#include "model/conditions.h"
#include "model/project.h"
#include "options/options.h"
#include "quantification/quantification.h"

#include "testsupport.h"

#include <QFontInfo>
#include <QImage>
#include <gtest/gtest.h>

namespace {

// One stored picture and how to redraw it: the example diagram's name, the zoom as a percent, and
// the two display switches to turn on before drawing.
struct Golden
{
    const char *file;
    const char *diagram;
    int percent;
    bool probabilities;
    bool matrixColors;
};

/// Share of pixels whose colour differs by more than a third of the range in some channel.
double differingShare(const QImage &a, const QImage &b)
{
    // Both images are converted to RGB32 so that each pixel can be read as one QRgb straight from
    // its scan line, whatever format the stored file was loaded in. The loops walk only x's
    // dimensions, so the caller must check that the sizes match first.
    const QImage x = a.convertToFormat(QImage::Format_RGB32);
    const QImage y = b.convertToFormat(QImage::Format_RGB32);
    qint64 differing = 0;
    for (int row = 0; row < x.height(); ++row) {
        const QRgb *p = reinterpret_cast<const QRgb *>(x.constScanLine(row));
        const QRgb *q = reinterpret_cast<const QRgb *>(y.constScanLine(row));
        for (int column = 0; column < x.width(); ++column) {
            // d is the largest difference over the three channels. With channels from 0 to 255 and
            // a limit of 85, red 200 against 100 gives 100 and counts, while an antialiased edge
            // that shifts by a few tens does not.
            const int d = std::max({std::abs(qRed(p[column]) - qRed(q[column])),
                                    std::abs(qGreen(p[column]) - qGreen(q[column])),
                                    std::abs(qBlue(p[column]) - qBlue(q[column]))});
            if (d > 85)
                ++differing;
        }
    }
    // The width is converted to double before multiplying, so the pixel count is formed in
    // floating point and the result is the share from 0 to 1.
    return double(differing) / (double(x.width()) * x.height());
}

TEST(GoldenPictures, ExampleDiagramsLookAsStored)
{
    // The font is checked first, so that a machine without it fails with this message instead of
    // with a pixel difference that is hard to read.
    ASSERT_EQ(QFontInfo(TCanvas::QtFont(TFont())).family(), S("Liberation Sans"))
        << "the stored pictures are drawn with Liberation Sans for Arial: scripts/install-deps.sh installs it";
    for (const Golden &golden : {Golden{"golden_loading_bay.png", "Loading bay toxic exposure", 100, true, false},
                                 Golden{"golden_tank_50.png", "Tank T-201 overfill", 50, false, true}}) {
        const TOpenedProject opened = OpenProjectWithOptions(QStringLiteral(VANTRIX_EXAMPLES "/plant.vtlx"));
        // The OR can only turn a switch on. A row whose flag is false leaves the global as the
        // options of the opened project set it.
        ShowProbabilityInGraph = ShowProbabilityInGraph || golden.probabilities;
        MatrixColorsConseq = MatrixColorsConseq || golden.matrixColors;
        TBarrierDiagram *diagram = opened.Project->GetFromName(S(golden.diagram));
        ASSERT_TRUE(diagram) << golden.diagram;
        TGraphElements graph(diagram);
        TDiagramScale scale;
        // The percent becomes pixels per model unit, for example 50 gives 0.5.
        scale.SetPixelPerAbsUnit(golden.percent / 100.0);
        // The result lands in the global DiagramBitmap, which the lines below compare with the
        // stored file.
        DrawDiagramPicture(*diagram, graph, scale);
        const QImage stored(TestDataPath(S("graphics/") + S(golden.file)));
        ASSERT_FALSE(stored.isNull()) << golden.file;
        // The size is asserted before the comparison because differingShare reads y with x's width
        // and height.
        ASSERT_EQ(DiagramBitmap.size(), stored.size()) << golden.file;
        // The picture passes when fewer than 1% of its pixels differ by more than the channel
        // limit.
        EXPECT_LT(differingShare(DiagramBitmap, stored), 0.01) << golden.file;
    }
}

TEST(GoldenPictures, ExampleValuesAreWrittenAsTheDiagramShowsThem)
{
    // Here the test reads the values that would be written next to the conditions, without drawing
    // anything.
    const TOpenedProject opened = OpenProjectWithOptions(QStringLiteral(VANTRIX_EXAMPLES "/plant.vtlx"));
    ASSERT_TRUE(opened.Project);
    const struct
    {
        const char *condition;
        const char *shown;
    } rows[] = {
        {"Overpressure in reactor", "0.00006 /y"}, // was 6E-5 /y
        {"Spill outside bund", "0.00004 /y"},
        {"Toxic dispersion", "0.00425 /y"},
        {"Vessel rupture", "1.2E-7 /y"},
    };
    const TConditions &conditions = opened.Project->AllConditions;
    for (const auto &row : rows) {
        // The condition is looked up by name. A name that is not found fails the test here, before
        // any value is formatted.
        const TCondition *condition = conditions.GetCondition(conditions.GetIndex(S(row.condition)));
        ASSERT_TRUE(condition) << row.condition;
        // The expected text is the formatted value, one space, then the unit for the current event
        // quantification mode, for example "0.00006" + " " + "/y".
        EXPECT_EQ(displayValueText(ConditionDisplayValue(*condition)) + QLatin1Char(' ') + EventQuantUnit[EventQuantification],
                  S(row.shown))
            << row.condition;
    }
}

} // namespace
