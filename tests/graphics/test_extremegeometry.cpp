// A diagram whose positions lie at the ends of the int range is placed and drawn without overflow:
// every box and link point ends within the canvas limit, so what the drawing adds stays in range.
#include "appearance/graphicsoptions.h"
#include "graphics/canvas.h"
#include "graphics/graphelements.h"
#include "model/operations.h"
#include "model/projectfile.h"
#include "support/messages.h"

#include "testsupport.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

bool onCanvas(int value)
{
    return value >= -MaxCanvasCoordinate && value <= MaxCanvasCoordinate;
}

} // namespace

TEST(ExtremeGeometry, ElementsAtTheEndsOfTheIntRangeArePlacedWithinTheCanvasLimit)
{
    MessageRecorder messages;
    TOpenedProject opened = LoadProjectFile(TestDataPath(QStringLiteral("hostile/positions_extreme.vtlx")));
    ASSERT_TRUE(opened.Loaded);
    TBarrierDiagram *diagram = opened.Project->GetDiagram(0);
    ASSERT_NE(diagram, nullptr);
    for (const bool measures : {false, true}) {
        ShowMeasuresInGraph = measures;
        diagram->GetGraphSize();
        TGraphElements graph(diagram);
        for (const double zoom : {0.01, 1.0, 100.0}) {
            TDiagramScale scale;
            scale.SetPixelPerAbsUnit(zoom);
            scale.UseGraphSize(*diagram);
            graph.placeElements(scale);
            int placed = 0;
            graph.forEachElement([&](TGraphElement *element) {
                ++placed;
                const std::string what = element->Name().toStdString() + " at zoom " + std::to_string(zoom);
                for (const int side : {element->left(), element->top(), element->right(), element->bottom()})
                    EXPECT_TRUE(onCanvas(side)) << what << ": " << side;
                EXPECT_GE(element->ElWidth(), 0) << what;
                EXPECT_GE(element->ElHeight(), 0) << what;
            });
            EXPECT_GE(placed, 8);
            // Drawn through a small picture, as a view shows part of a diagram: under the
            // sanitizers every sum the drawing forms is checked.
            QImage picture(64, 64, QImage::Format_RGB32);
            TCanvas canvas(&picture);
            graph.DrawElements(canvas, scale);
            for (int i = 0; i < graph.EventBranchCount(); ++i) {
                const TEventBranchElement *branch = graph.GetEventBranch(i);
                for (int k = 0; k < branch->NumOutputs(); ++k)
                    EXPECT_TRUE(onCanvas(branch->LinksOutPos(k)->Y())) << k << ": " << branch->LinksOutPos(k)->Y();
            }
        }
    }
    ShowMeasuresInGraph = false;
}
