// The one reset of the core's globals: whatever a test changed in any layer, it undoes.
#include "core/coreglobals.h"

#include "appearance/graphicsoptions.h"
#include "graphics/canvas.h"
#include "graphics/diagrampicture.h"
#include "graphics/graphelements.h"
#include "graphics/graphicstools.h"
#include "model/project.h"
#include "options/options.h"
#include "quantification/quantification.h"
#include "settings/globaltexts.h"
#include "settings/settingsstore.h"
#include "settings/terms.h"
#include "support/clock.h"
#include "support/messages.h"
#include "support/xmltools.h"
#include "testsupport.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

/// What the option set writes: every record field and every persisted option.
QStringList OptionLines()
{
    // Takes the written option lines of the moment; equal lists before and after mean an equal
    // option state.
    TGenericSettings store;
    WriteOptions(store);
    return store.Lines();
}

TEST(CoreGlobals, ResetUndoesAChangeInEveryLayer)
{
    // Start-up values, taken before any change, for comparison after the reset.
    const QStringList startOptions = OptionLines();
    const std::array<QString, 6> startEventUnits = EventQuantUnit;

    // Fields SetDefaultOptions names and fields it leaves alone.
    GateOptions.SetWidth(99);
    GateOptions.SetVerSeparation(33);
    BarrierOptions.Pen().Width = 4;
    MeasureOptions.Font().Name = S("Courier");
    ConsequenceOptions.Brush().Style = bsCross;
    ArrowAlign = 2;
    ShowMeasuresInGraph = true;
    ColorDepth = 8;
    SnapSize = 1;
    ShowMarkDependencyString = S("#");
    MatrixColorsConseq = true;

    FailureQuantification = faqSIL;
    ConditionQuantification = cdqOrvak;
    EventQuantification = evqFreqYear;
    ConsequenceQuantification = csqRiskGraph;
    SeverityList = {S("Low"), S("High")};
    FrequencyClassList = {S("1")};
    FrequencyClassNames = {S("Often")};
    MatrixColorString = S("12");
    RiskMatrixCells = {{1, 2}};
    clMatrixRed = 1;
    DaysPerYear = 360;

    TGenericSettings terminology;
    terminology.SetSettings(S("TermsName"), S("Offshore"));
    terminology.SetSettings(TermKey(TermIndexOfNative(S("/y"))), S("per annum"));
    ApplyTerminology(terminology);
    RefreshQuantificationTexts();
    // Confirms the terminology change took effect, so the later equality with startEventUnits
    // proves a reset and not a change that never happened.
    ASSERT_EQ(EventQuantUnit[evqFreqYear], S("per annum"));

    // The settings stores are replaced and the keep-options flags turned off, so that the reset
    // must clear the stores and restore the flags.
    TXMLDocument document;
    document.CreateDocumentElement("BarrierProject");
    AppSettings = std::make_unique<TMySettings>(S("VantraSettings"));
    LocalOptions = std::make_unique<TMySettings>(S("VantraOptions"));
    ProjectOptions = std::make_unique<TXMLSettings>(S("ProjectSettings"), document.DocumentElement());
    ProjectTerms = std::make_unique<TXMLSettings>(S("ProjectTerminology"), document.DocumentElement());
    KeepOptionsLocal = false;
    KeepOptionsProject = false;

    TBarrierProject project;
    GraphElements = std::make_unique<TGraphElements>(project.AddDiagram());
    DiagramScale.SetPixelPerAbsUnit(3);
    DiagramScale.SetOrigin(QPoint(5, 6));
    DiagramBitmap = QImage(8, 8, QImage::Format_RGB32);
    QImage picture(40, 40, QImage::Format_RGB32);
    {
        TCanvas canvas(&picture);
        ShowMovingOutline(QPoint(1, 1), QPoint(9, 9), canvas, psDot, clBlack);
        AddGroupOutline(QPoint(2, 2), QPoint(8, 8), canvas, psDot, clBlack);
    }

    // Installs the message and clock seams; the reset must remove both.
    SetMessageHandler([](const MessageRequest &request) { return request.defaultButton; });
    SetClock([] { return QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)); });

    ResetCoreGlobals();

    EXPECT_EQ(OptionLines(), startOptions);
    EXPECT_EQ(ColorDepth, 24);
    EXPECT_TRUE(RiskMatrixCells.empty());
    EXPECT_TRUE(KeepOptionsLocal);
    EXPECT_EQ(CurrentTermsName, GlobalTexts::NativeTermsName.toString());
    EXPECT_EQ(Term(S("/y")), S("/y"));
    EXPECT_EQ(EventQuantUnit, startEventUnits);
    EXPECT_FALSE(AppSettings || LocalOptions || ProjectOptions || ProjectTerms);
    EXPECT_EQ(GraphElements, nullptr);
    EXPECT_EQ(DiagramScale.PixelPerAbsUnit(), 1);
    EXPECT_EQ(DiagramScale.Origin(), QPoint());
    EXPECT_TRUE(DiagramBitmap.isNull());
    EXPECT_EQ(movingOutlineCorners(), std::make_pair(QPoint(), QPoint()));
    EXPECT_TRUE(groupOutlines().empty());
    // The seams are back at their defaults: nothing installed.
    EXPECT_FALSE(SetMessageHandler({}));
    EXPECT_FALSE(SetClock({}));
}

} // namespace
