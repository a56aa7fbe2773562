/*
 * Checks the loading, saving and condition bookkeeping of barrier-diagram projects through
 * temporary files. Each test writes XML text to a temporary folder with WriteProject, loads it
 * with LoadProjectFile (directly or through the fixture's Load), and then inspects the returned
 * project, its XML document and the messages the fixture recorded. Some tests call
 * TBarrierProject::LoadFromXML on a bare project instead, so that the partly filled project can
 * still be inspected after a thrown error. Others build projects in memory, call UpdateConditions,
 * UpdateConditionStates, GetGraphSize or MoveFromSamePosition, and compare positions and condition
 * types with worked values. kTwoDiagrams is shared by the tests on condition roles and on saving.
 */
#include "appearance/graphicsoptions.h"
#include "model/project.h"
#include "model/projectfile.h"
#include "support/errors.h"
#include "support/messages.h"

#include "testsupport.h"

#include <QFile>
#include <QStringDecoder>
#include <gtest/gtest.h>

namespace {

/// Writes text to a file of the test's own folder and returns its path.
QString WriteProject(const QString &name, const QByteArray &text)
{
    // The folder name is built from the file name, and the file sits inside that folder under the
    // same name.
    const QString path = MakeTempFolder(QStringLiteral("project_") + name) + QLatin1Char('/') + name;
    QFile file(path);
    // If the file cannot be opened nothing is written, but the path is still returned to the
    // caller.
    if (file.open(QIODevice::WriteOnly))
        file.write(text);
    return path;
}

// Fixture whose recorder collects the messages shown during a test, so a test can check that a
// load stayed silent or showed exactly the expected texts in the expected order.
class ProjectTest : public ::testing::Test
{
protected:
    /// Loads a project from text, keeping the messages it showed.
    TOpenedProject Load(const char *name, const QByteArray &text)
    {
        // Returns the project together with its XML document and the Loaded flag the tests check;
        // this wrapper catches nothing, so any error thrown by the load reaches the test.
        return LoadProjectFile(WriteProject(QString::fromUtf8(name), text));
    }

    // Tests read it through count(), texts() and requests(); requests() also carries the kind of
    // each message, such as Warning or Error.
    MessageRecorder messages;
};

// A two-diagram project: a consequence of the first diagram starts the second.
const QByteArray kTwoDiagrams = R"(<?xml version="1.0" encoding="UTF-8"?>
<BarrierProject Name="Two" ManCalculationMethod="NoEffect">
  <AllConditions>
    <Condition Name="Start" EventOrCondition="Event" ExpectedFreq="0.001"/>
    <Condition Name="Top" EventOrCondition="Event"/>
    <Condition Name="Hand-over" EventOrCondition="Event"/>
    <Condition Name="End" EventOrCondition="Event"/>
  </AllConditions>
  <BarrierDiagrams>
    <BarrierDiagram Name="First">
      <DiagramBarriers>
        <Barrier Name="B1" PFD="0.1"><AbsPos X="200" Y="100"/>
          <DemandCondition Name="Start"/><ConditionOnFailure Name="Top"/></Barrier>
        <Barrier Name="B2" PFD="0.1"><AbsPos X="400" Y="100"/>
          <DemandCondition Name="Top"/><ConditionOnFailure Name="Hand-over"/></Barrier>
      </DiagramBarriers>
      <InitialConditions><ConditionReference Name="Start"><AbsPos X="100" Y="100"/></ConditionReference></InitialConditions>
      <IntermediateConditions><ConditionReference Name="Top"><AbsPos X="300" Y="100"/></ConditionReference></IntermediateConditions>
      <CriticalEvent Name="Top"/>
      <Consequences><ConditionReference Name="Hand-over"><AbsPos X="500" Y="100"/></ConditionReference></Consequences>
    </BarrierDiagram>
    <BarrierDiagram Name="Second">
      <DiagramBarriers>
        <Barrier Name="B3" PFD="0.5"><AbsPos X="200" Y="100"/>
          <DemandCondition Name="Hand-over"/><ConditionOnFailure Name="End"/></Barrier>
      </DiagramBarriers>
      <InitialConditions><ConditionReference Name="Hand-over"><AbsPos X="100" Y="100"/></ConditionReference></InitialConditions>
      <Consequences><ConditionReference Name="End"><AbsPos X="300" Y="100"/></ConditionReference></Consequences>
    </BarrierDiagram>
  </BarrierDiagrams>
</BarrierProject>
)";

// The root element is Project rather than BarrierProject, so the load must throw EFileError whose
// message names both the path and the reason.
TEST_F(ProjectTest, WrongRootIsAFileErrorNamingTheFileWithoutAMessageBox)
{
    const QString path = WriteProject(QStringLiteral("wrongroot.xml"),
                                      "<Project Name=\"P\"><AllConditions><Condition Name=\"A\"/></AllConditions></Project>");
    try {
        LoadProjectFile(path);
        // ADD_FAILURE, unlike FAIL, does not return, so the message count check at the end of the
        // test still runs.
        ADD_FAILURE() << "a file that holds no project loaded";
    } catch (const EFileError &error) {
        EXPECT_TRUE(error.message().contains(path)) << error.message().toStdString();
        EXPECT_TRUE(error.message().contains(S("This file does not contain a proper Barrier diagram Project")));
    }
    // The caller shows the error once; the reading itself shows nothing.
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(ProjectTest, UnreadableFileIsAnErrorNamingTheFile)
{
    // Three inputs that cannot be a project: an unclosed root, text that is not XML, and an empty
    // file, each written in turn under the same file name.
    for (const QByteArray &text : {QByteArray("<BarrierProject Name=\"P\"><AllConditions>"), QByteArray("not xml at all"),
                                   QByteArray()}) {
        const QString path = WriteProject(QStringLiteral("broken.vtlx"), text);
        try {
            LoadProjectFile(path);
            ADD_FAILURE() << "loaded: " << text.constData();
        } catch (const EVantrixError &error) {
            EXPECT_TRUE(error.message().contains(QStringLiteral("broken.vtlx"))) << error.message().toStdString();
        }
    }
}

TEST_F(ProjectTest, ConversionErrorAbandonsLoadKeepingWhatWasRead)
{
    // Visible="perhaps" is not a boolean, so reading condition A fails with EConvertError.
    const QByteArray text = R"(<BarrierProject Name="P">
  <AllConditions><Condition Name="A" Visible="perhaps"/><Condition Name="B"/></AllConditions>
</BarrierProject>)";
    const QString path = WriteProject(QStringLiteral("badbool.vtlx"), text);
    TXMLDocument document;
    TBarrierProject project;
    // A bare project is used so that its contents can still be counted after the throw.
    EXPECT_THROW(project.LoadFromXML(path, document), EConvertError);
    // Count 1: A was added to the list before its attribute failed and B was never reached, so the
    // load stops at the first conversion error rather than skipping the bad value.
    EXPECT_EQ(project.AllConditions.Count(), 1);
    try {
        // Through LoadProjectFile the same error type comes out, now with the file name in its
        // message.
        LoadProjectFile(path);
        ADD_FAILURE() << "loaded";
    } catch (const EConvertError &error) {
        EXPECT_TRUE(error.message().contains(QStringLiteral("badbool.vtlx")));
    }
}

namespace {
/// Diagrams that each report an unknown condition and name their own critical event; the
/// diagram badDiagram (if any) has a position that is no number.
QByteArray ManyDiagrams(int count, int badDiagram = -1)
{
    // Condition A is the demand of every barrier; C0 to C(count-1) are declared Initial, so a test
    // can see each one turned Critical by its diagram's CriticalEvent.
    QByteArray text = "<BarrierProject Name=\"Many\">\n  <AllConditions><Condition Name=\"A\"/>";
    for (int i = 0; i < count; ++i)
        text += "<Condition Name=\"C" + QByteArray::number(i) + "\" TypeOf=\"Initial\"/>";
    text += "</AllConditions>\n  <BarrierDiagrams>\n";
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        text += "    <BarrierDiagram Name=\"D" + n + "\">";
        // "Missing n" is not among the conditions, which gives exactly one error message per
        // diagram, numbered like the diagram.
        text += "<InitialConditions><ConditionReference Name=\"Missing " + n + "\"/></InitialConditions>";
        // In diagram badDiagram the X attribute is "seven", which fails conversion; with the
        // default of -1 no diagram matches. Initial references come before the barriers and
        // CriticalEvent comes last, so the failing diagram has already reported its missing
        // condition but has not set its critical event.
        text += "<DiagramBarriers><Barrier Name=\"B" + n + "\" PFD=\"0.1\"><AbsPos X=\""
                + (i == badDiagram ? QByteArray("seven") : n) + "\" Y=\"1\"/><DemandCondition Name=\"A\"/></Barrier>"
                + "</DiagramBarriers><CriticalEvent Name=\"C" + n + "\"/></BarrierDiagram>\n";
    }
    return text + "  </BarrierDiagrams>\n</BarrierProject>\n";
}
} // namespace

TEST_F(ProjectTest, ManyDiagramsReadAsInTurn)
{
    // 40 diagrams give 40 messages whose order must follow the diagrams, which the loop checks
    // index by index.
    const int count = 40;
    const TOpenedProject opened = Load("many.vtlx", ManyDiagrams(count));
    ASSERT_TRUE(opened.Loaded);
    ASSERT_EQ(opened.Project->Count(), count);
    ASSERT_EQ(messages.count(), count);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(messages.texts()[i], QStringLiteral("Could not find Condition \"Missing %1\"").arg(i));
        const TBarrierDiagram *diagram = opened.Project->GetDiagram(i);
        EXPECT_EQ(diagram->Name(), QStringLiteral("D%1").arg(i));
        // GetIndex by name must return the same position that GetDiagram used, so names and order
        // agree.
        EXPECT_EQ(opened.Project->GetIndex(diagram->Name()), i);
        EXPECT_EQ(diagram->DiagramBarriers.GetItem(0)->Name(), QStringLiteral("B%1").arg(i));
        ASSERT_TRUE(diagram->CriticalEvent());
        EXPECT_EQ(diagram->CriticalEvent()->Name(), QStringLiteral("C%1").arg(i));
        // Each Cn is declared Initial in the file and becomes coCritical once a diagram names it
        // as its critical event.
        EXPECT_EQ(diagram->CriticalEvent()->TypeOf(), coCritical);
    }
}

TEST_F(ProjectTest, AFailingDiagramStopsTheLoadAfterTheMessagesBeforeIt)
{
    // 30 diagrams, with the X of diagram 7 not a number.
    const QString path = WriteProject(QStringLiteral("many-bad.vtlx"), ManyDiagrams(30, 7));
    TXMLDocument document;
    TBarrierProject project;
    EXPECT_THROW(project.LoadFromXML(path, document), EConvertError);
    // Diagrams 0 to 7 were read (the eighth as far as it got); nothing after it was reported.
    EXPECT_EQ(project.Count(), 8);
    // Eight messages: diagrams 0 to 7 each report their missing condition before the barrier of
    // diagram 7 fails to convert.
    ASSERT_EQ(messages.count(), 8);
    EXPECT_EQ(messages.texts().last(), S("Could not find Condition \"Missing 7\""));
    // C6 belongs to a fully read diagram and is critical; the diagram of C8 was never read, so C8
    // keeps the Initial type given in the file.
    EXPECT_EQ(project.AllConditions.GetCondition(project.AllConditions.GetIndex(S("C6")))->TypeOf(), coCritical);
    EXPECT_EQ(project.AllConditions.GetCondition(project.AllConditions.GetIndex(S("C8")))->TypeOf(), coInitial);
}

TEST_F(ProjectTest, DescriptionsAndIDsAreTheFilesUntilChanged)
{
    // The file escapes & as &amp;, has a two-line description and an ID with a non-ASCII
    // character.
    const QByteArray text = R"(<BarrierProject Name="P">
  <AllConditions>
    <Condition Name="A" ID="A-id"><Description>First &amp; only</Description></Condition>
    <Condition Name="B" ID="B-id"><Description>Line one
line two</Description></Condition>
    <Condition Name="C" ID="C-é"/>
  </AllConditions>
</BarrierProject>
)";
    const TOpenedProject opened = Load("descriptions.vtlx", text);
    ASSERT_TRUE(opened.Loaded);
    TConditions &conditions = opened.Project->AllConditions;
    TCondition *a = conditions.GetCondition(0);
    TCondition *b = conditions.GetCondition(1);
    // The escaped bytes must match the ID exactly as the file spells it.
    EXPECT_EQ(conditions.GetCondition(2)->ID(), S("C-\xc3\xa9"));
    // GetIndexOfID looks a condition up by its ID rather than by its name.
    EXPECT_EQ(conditions.GetIndexOfID(S("B-id")), 1);

    // A copy takes the texts of its source.
    TCondition copy;
    copy.CopyAttributes(*b);
    EXPECT_EQ(copy.ID(), S("B-id"));
    EXPECT_EQ(copy.Description(), S("Line one\nline two"));

    // Only A's description and B's ID change; the saved text must show the new values and keep
    // every untouched ID and description as it was read.
    a->SetDescription(S("Changed <here>"));
    b->SetID(S("B-new"));
    // WriteToXML writes the project into opened.Document, which SaveToText then serialises; the
    // angle brackets in the new description come out escaped.
    opened.Project->WriteToXML();
    const QByteArray saved = opened.Document->SaveToText();
    for (const char *expected : {"<Condition Name=\"A\" ID=\"A-id\"", "<Description>Changed &lt;here&gt;</Description>",
                                 "<Condition Name=\"B\" ID=\"B-new\"", "<Description>Line one\nline two</Description>",
                                 "<Condition Name=\"C\" ID=\"C-\xc3\xa9\""})
        EXPECT_TRUE(saved.contains(expected)) << expected << "\n" << saved.constData();
    // After saving, the texts held in memory are still the unescaped values.
    EXPECT_EQ(a->Description(), S("Changed <here>"));
    EXPECT_EQ(b->Description(), S("Line one\nline two"));
    EXPECT_EQ(a->ID(), S("A-id"));
}

TEST_F(ProjectTest, MissingSectionsAreAddedAndMethodIsExact)
{
    // The method name differs from LinearSIL only in case, and the file has no sections at all.
    const TOpenedProject opened =
        Load("sections.vtlx", "<BarrierProject Name=\"P\" ManCalculationMethod=\"linearSIL\"></BarrierProject>");
    ASSERT_TRUE(opened.Loaded);
    EXPECT_EQ(messages.count(), 0);
    // The name is not an exact match, so the method falls back to mcmNoEffect, and no message is
    // shown.
    EXPECT_EQ(opened.Project->ManCalculationMethod(), mcmNoEffect);
    const TXMLNode root = opened.Document->DocumentElement();
    // Loading creates AllMeasures and AllCommonElements in the document, but not AllConditions.
    EXPECT_TRUE(FindNode(root, "AllMeasures"));
    EXPECT_TRUE(FindNode(root, "AllCommonElements"));
    EXPECT_FALSE(FindNode(root, "AllConditions"));
    opened.Project->WriteToXML();
    // Writing replaces the unmatched method text with the name of the method in use.
    EXPECT_EQ(ReadAttributeText(root, "ManCalculationMethod"), S("NoEffect"));
    // Empty sections that the file lacked stay absent; the two created on loading are kept.
    EXPECT_FALSE(FindNode(root, "AllConditions"));
    EXPECT_TRUE(FindNode(root, "AllMeasures"));
}

TEST_F(ProjectTest, MethodsAreReadByExactName)
{
    struct Row
    {
        const char *text;
        MyManCalculationMethod method;
    };
    // Rows: the three exact names, a lower-case spelling and an empty value; only an exact name
    // selects its method, and the others give mcmNoEffect.
    for (const Row &row : {Row{"MultiplicativePFD", mcmMultiplicativePFD}, Row{"LinearSIL", mcmLinearSIL},
                           Row{"NoEffect", mcmNoEffect}, Row{"multiplicativepfd", mcmNoEffect}, Row{"", mcmNoEffect}}) {
        // The root has no Name and no sections, and every row reuses the file name method.vtlx.
        const TOpenedProject opened =
            Load("method.vtlx", QByteArray("<BarrierProject ManCalculationMethod=\"") + row.text + "\"/>");
        EXPECT_EQ(opened.Project->ManCalculationMethod(), row.method) << row.text;
    }
}

TEST_F(ProjectTest, UnknownCriticalEventWarnsAndIsDeletedOnSave)
{
    // Ghost is not a condition of the project.
    const TOpenedProject opened = Load("critical.vtlx", R"(<BarrierProject Name="P">
  <AllConditions><Condition Name="A"/></AllConditions>
  <BarrierDiagrams><BarrierDiagram Name="D"><CriticalEvent Name="Ghost"/></BarrierDiagram></BarrierDiagrams>
</BarrierProject>)");
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.texts().first(), S("Could not find Critical Event Ghost"));
    // An unknown critical event is a warning, while an unknown name in a position list is an
    // error, as the next test shows.
    EXPECT_EQ(messages.requests().front().kind, MessageKind::Warning);
    TBarrierDiagram *diagram = opened.Project->GetDiagram(0);
    ASSERT_TRUE(diagram);
    // The diagram still loads, with no critical event.
    EXPECT_EQ(diagram->CriticalEvent(), nullptr);
    opened.Project->WriteToXML();
    // The diagram has no critical event, so WriteToXML removes the CriticalEvent element it had
    // read.
    EXPECT_FALSE(FindNode(diagram->XNode, "CriticalEvent"));
}

TEST_F(ProjectTest, UnknownNameInPositionListShowsOneErrorAndIsLeftOut)
{
    const TOpenedProject opened = Load("poslist.vtlx", R"(<BarrierProject Name="P">
  <AllConditions><Condition Name="A"/></AllConditions>
  <BarrierDiagrams><BarrierDiagram Name="D"><InitialConditions>
    <ConditionReference Name="Nobody"><AbsPos X="1" Y="2"/></ConditionReference>
    <ConditionReference Name="A"><AbsPos X="10" Y="20" XM="30" YM="40"/></ConditionReference>
  </InitialConditions></BarrierDiagram></BarrierDiagrams>
</BarrierProject>)");
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.texts().first(), S("Could not find Condition \"Nobody\""));
    // The entry for Nobody is dropped, while the entry for A after it is kept.
    EXPECT_EQ(messages.requests().front().kind, MessageKind::Error);
    const TConditionPosList &initial = opened.Project->GetDiagram(0)->InitialConditions;
    ASSERT_EQ(initial.Count(), 1);
    // X and Y of AbsPos go to FPosNo; XM and YM go to FPosMe.
    EXPECT_EQ(initial.FGetAux(0)->AbsPosition().FPosNo, QPoint(10, 20));
    EXPECT_EQ(initial.FGetAux(0)->AbsPosition().FPosMe, QPoint(30, 40));
}

TEST_F(ProjectTest, GraphSizeOfEmptyDiagramAndSingleGate)
{
    TBarrierProject project;
    TBarrierDiagram *diagram = project.AddDiagram();
    const TBarrierGraphSize &empty = diagram->GetGraphSize();
    // An empty diagram still has a size: one margin around the origin, and twice the margin
    // downward.
    EXPECT_EQ(empty.UpperLeft(), QPoint(-Margin, -Margin));
    EXPECT_EQ(empty.LowerRight(), QPoint(Margin, 2 * Margin));

    TGate *gate = diagram->DiagramBarriers.AddGate();
    gate->AbsPosition().SetPos(QPoint(100, 100));
    // The expected corners depend on these gate dimensions, so the assertions stop the test when
    // the defaults change, instead of letting it fail on the corners.
    ASSERT_EQ(GateOptions.Width(), 35);
    ASSERT_EQ(GateOptions.Height(), 75);
    const TBarrierGraphSize &size = diagram->GetGraphSize();
    // With the gate at (100, 100), the size spans from (70, 50) to (130, 170).
    EXPECT_EQ(size.UpperLeft(), QPoint(70, 50));
    EXPECT_EQ(size.LowerRight(), QPoint(130, 170));
}

TEST_F(ProjectTest, GraphSizeGrowsForMeasuresOnlyWhenShown)
{
    TBarrierProject project;
    TMeasure *measure = project.AllMeasures.Add();
    measure->SetName(S("M"));
    TBarrierDiagram *diagram = project.AddDiagram();
    TBarrier *barrier = diagram->DiagramBarriers.AddBarrier();
    barrier->AbsPosition().SetPos(QPoint(0, 0));
    // Measures is created here, and the one measure is attached to the barrier.
    barrier->Measures = std::make_unique<TMeasuresList>();
    barrier->Measures->AddMeasure(measure);
    // Taken before ShowMeasuresInGraph is set, so plain is the size without measures; LowerRight()
    // is copied into a QPoint here.
    const QPoint plain = diagram->GetGraphSize().LowerRight();
    ShowMeasuresInGraph = true;
    // One measure: width 14 + 64 * 2 + 100 = 242 -> 240 on the 20 grid; height 50 + 70 * 2 + 40 = 230 -> 220.
    const TBarrierGraphSize &shown = diagram->GetGraphSize();
    EXPECT_EQ(shown.LowerRight(), QPoint(120 + Margin, 110 + 2 * Margin));
    // Without measures, the barrier at the origin reaches (0, 20) before the margins are added.
    EXPECT_EQ(plain, QPoint(0 + Margin, 20 + 2 * Margin));
}

TEST_F(ProjectTest, UpdateConditionStatesSettlesRolesAndBoundaries)
{
    const TOpenedProject opened = Load("two.vtlx", kTwoDiagrams);
    // kTwoDiagrams must load with no messages; the join prints any unexpected ones.
    ASSERT_EQ(messages.count(), 0) << messages.texts().join(QLatin1Char('|')).toStdString();
    TBarrierProject &project = *opened.Project;
    // The types come from how each condition is used across all diagrams: Start begins the first
    // diagram, Top is its critical event, Hand-over is a consequence of the first diagram and the
    // initial condition of the second, and End is only a consequence.
    project.UpdateConditionStates();
    auto typeOf = [&](const char *name) {
        return project.AllConditions.GetCondition(project.AllConditions.GetIndex(S(name)))->TypeOf();
    };
    EXPECT_EQ(typeOf("Start"), coInitial);
    EXPECT_EQ(typeOf("Top"), coCritical);
    EXPECT_EQ(typeOf("Hand-over"), coBoundary);
    EXPECT_EQ(typeOf("End"), coConsequence);
    TCondition *start = project.AllConditions.GetCondition(project.AllConditions.GetIndex(S("Start")));
    EXPECT_EQ(start->Ancestor(), start);

    TCondition *handOver = project.AllConditions.GetCondition(project.AllConditions.GetIndex(S("Hand-over")));
    // Recomputing a single condition gives the same boundary type as the pass over the whole
    // project.
    project.UpdateConditionState(handOver);
    EXPECT_EQ(handOver->TypeOf(), coBoundary);
    // Start, initial in the first diagram, may also be used in the second.
    EXPECT_TRUE(project.ConditionCanBeUsedIn(project.GetDiagram(1), start));
    // "Top" is intermediate in the first diagram, so no other diagram may use it.
    TCondition *top = project.AllConditions.GetCondition(project.AllConditions.GetIndex(S("Top")));
    EXPECT_FALSE(project.ConditionCanBeUsedIn(project.GetDiagram(1), top));
    EXPECT_TRUE(project.ConditionCanBeUsedIn(project.GetDiagram(0), top));
}

TEST_F(ProjectTest, UpdateConditionsMovesAConsequenceThatBecameIntermediate)
{
    const TOpenedProject opened = Load("move.vtlx", kTwoDiagrams);
    TBarrierProject &project = *opened.Project;
    TBarrierDiagram *first = project.GetDiagram(0);
    TCondition *handOver = project.AllConditions.GetCondition(project.AllConditions.GetIndex(S("Hand-over")));
    TCondition *end = project.AllConditions.GetCondition(project.AllConditions.GetIndex(S("End")));
    // A new barrier in the first diagram consumes the consequence.
    TBarrier *barrier = first->DiagramBarriers.AddBarrier();
    barrier->SetName(S("B4"));
    barrier->SetDemandCondition(handOver);
    barrier->SetConditionOnFailure(end);
    // End is placed among the first diagram's consequences before UpdateConditions sorts the
    // lists.
    first->Consequences.AddCondition(end);
    // Hand-over is now consumed by B4, so UpdateConditions moves its entry from Consequences to
    // IntermediateConditions, keeping its position of (500, 100).
    first->UpdateConditions();
    EXPECT_EQ(first->Consequences.GetAuxFrom(handOver), nullptr);
    const TConditionAux *aux = first->IntermediateConditions.GetAuxFrom(handOver);
    ASSERT_TRUE(aux);
    EXPECT_EQ(aux->AbsPosition().Pos(), QPoint(500, 100));
    EXPECT_EQ(handOver->TypeOf(), coIntermediate);
    EXPECT_TRUE(first->Consequences.GetAuxFrom(end));
    // The critical event survives the move.
    EXPECT_EQ(first->CriticalEvent()->Name(), S("Top"));
}

TEST_F(ProjectTest, UpdateConditionsMatchesConditionsByNameAndPlacesEachByItsUse)
{
    TBarrierProject project;
    auto condition = [&](const char *name) {
        TCondition *made = project.AllConditions.Add();
        made->SetName(S(name));
        return made;
    };
    TCondition *start = condition("Start");
    TCondition *middle = condition("Middle");
    TCondition *end = condition("End");
    TCondition *twin = condition("Twin");        // used by the operations
    TCondition *twinPlaced = condition("Twin");  // same name, only placed
    TCondition *loose = condition("Loose");      // output of a gate without inputs
    TCondition *unused = condition("Unused");
    TCondition *critical = condition("Critical"); // critical event no operation uses
    TBarrierDiagram *diagram = project.AddDiagram();
    TBarrier *first = diagram->DiagramBarriers.AddBarrier();
    first->SetDemandCondition(start);
    first->SetConditionOnFailure(middle);
    TBarrier *second = diagram->DiagramBarriers.AddBarrier();
    second->SetDemandCondition(middle);
    second->SetConditionOnFailure(end);
    second->SetConditionOnSuccess(twin);
    TGate *gate = diagram->DiagramBarriers.AddGate();
    gate->SetOutputCondition(loose);
    // Every condition starts in a list its use does not call for.
    for (TCondition *placed : {start, middle, end, twinPlaced, loose, unused, critical})
        diagram->Consequences.AddCondition(placed)->AbsPosition().SetPos(QPoint(10, 20));
    // A null entry, which UpdateConditions must drop.
    diagram->InitialConditions.AddCondition(nullptr);
    // Critical is not an intermediate condition of this diagram.
    diagram->SetCriticalEvent(critical);

    // Expected outcome: start only feeds a barrier, so it is Initial; middle is both produced and
    // consumed, so it is Intermediate; end is only produced, so it is a Consequence; twinPlaced
    // shares its name with twin, the success output of second, so it stays a Consequence; loose
    // comes out of a gate with no inputs and becomes Initial; unused is dropped.
    diagram->UpdateConditions();

    struct Case
    {
        TCondition *condition;
        const TConditionPosList *list; // null: dropped
        ConditionType type;
    };
    const Case cases[] = {
        {start, &diagram->InitialConditions, coInitial},
        {middle, &diagram->IntermediateConditions, coIntermediate},
        {end, &diagram->Consequences, coConsequence},
        {twinPlaced, &diagram->Consequences, coConsequence},
        {loose, &diagram->InitialConditions, coInitial},
        {unused, nullptr, coInitial},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.condition->Name().toStdString());
        for (const TConditionPosList *list :
             {&diagram->InitialConditions, &diagram->IntermediateConditions, &diagram->Consequences}) {
            const TConditionAux *aux = list->GetAuxFrom(c.condition);
            // Each condition must appear in exactly the expected list, and in no list when the
            // case's list is null.
            EXPECT_EQ(aux != nullptr, list == c.list);
            if (aux) {
                EXPECT_EQ(aux->AbsPosition().Pos(), QPoint(10, 20));
            }
        }
        // The type of a dropped condition is not checked.
        if (c.list) {
            EXPECT_EQ(c.condition->TypeOf(), c.type);
        }
    }
    EXPECT_EQ(twin->TypeOf(), coInitial); // never placed, so untouched
    // Critical keeps its Critical type and its place in Consequences, but the diagram's critical
    // event is cleared.
    EXPECT_EQ(critical->TypeOf(), coCritical);
    EXPECT_TRUE(diagram->Consequences.GetAuxFrom(critical));
    EXPECT_EQ(diagram->CriticalEvent(), nullptr); // not an intermediate condition
    // Six entries remain: start, middle, end, twinPlaced, loose and critical; unused and the null
    // entry are gone.
    EXPECT_EQ(diagram->InitialConditions.Count() + diagram->IntermediateConditions.Count()
                  + diagram->Consequences.Count(),
              6);
}

TEST_F(ProjectTest, MoveFromSamePositionStepsUntilFree)
{
    TBarrierProject project;
    TCondition *a = project.AllConditions.Add();
    a->SetName(S("A"));
    TCondition *b = project.AllConditions.Add();
    b->SetName(S("B"));
    TBarrierDiagram *diagram = project.AddDiagram();
    TConditionAux *moving = diagram->InitialConditions.AddCondition(a);
    // A at (100, 100) lies near B at (110, 95), so it must be moved.
    moving->AbsPosition().SetPos(QPoint(100, 100));
    diagram->Consequences.AddCondition(b)->AbsPosition().SetPos(QPoint(110, 95));
    TGate *gate = diagram->DiagramBarriers.AddGate();
    gate->SetName(S("G"));
    gate->AbsPosition().SetPos(QPoint(125, 130));
    // Each step adds 20 to both coordinates, as the two steps from (100, 100) to (140, 140) show,
    // and stepping stops at the first position close to no other element.
    diagram->MoveFromSamePosition(moving);
    // (120, 120) is within 15 of the gate, so one more step.
    EXPECT_EQ(moving->AbsPosition().Pos(), QPoint(140, 140));
}

TEST_F(ProjectTest, SaveFailureShowsMessageAndReturnsFalse)
{
    const TOpenedProject opened = Load("save.vtlx", kTwoDiagrams);
    // A folder is passed as the target file, so writing must fail.
    const QString folder = MakeTempFolder(QStringLiteral("savefail"));
    // SaveProjectToXML reports the failure by returning false and showing one message, not by
    // throwing.
    EXPECT_FALSE(opened.Project->SaveProjectToXML(folder));
    ASSERT_EQ(messages.count(), 1);
    const QString text = messages.texts().first();
    // The message is fixed advice, a blank line, and then the path and the reason.
    EXPECT_TRUE(text.startsWith(S("Failed to write file, check that file is not in use by other application\n\n")));
    EXPECT_TRUE(text.contains(folder)) << text.toStdString();
    EXPECT_TRUE(text.contains(S("it is a folder, not a file"))) << text.toStdString();
}

TEST_F(ProjectTest, ExampleProjectOpensSilentlyAndComesBackByteForByte)
{
    // The example must be byte-identical after a load and a save, so any change on saving to
    // formatting, attribute order or encoding shows up here.
    const QString example = QStringLiteral(VANTRIX_EXAMPLES "/plant.vtlx");
    const TOpenedProject opened = LoadProjectFile(example);
    ASSERT_TRUE(opened.Loaded);
    EXPECT_EQ(messages.count(), 0) << messages.texts().join(QLatin1Char('|')).toStdString();
    // The example holds three diagrams.
    EXPECT_EQ(opened.Project->Count(), 3);
    const QString out = MakeTempFolder(QStringLiteral("example")) + QStringLiteral("/plant.vtlx");
    ASSERT_TRUE(opened.Project->SaveProjectToXML(out));
    EXPECT_EQ(ReadWholeFile(out), ReadWholeFile(example));
}

TEST_F(ProjectTest, WrittenFileReloadsAndSavesIdentically)
{
    // The first save is not compared with the hand-written text; a, and b saved from the reloaded
    // a, must match byte for byte, so saving is stable across a reload.
    const TOpenedProject first = Load("twice.vtlx", kTwoDiagrams);
    const QString folder = MakeTempFolder(QStringLiteral("twice"));
    ASSERT_TRUE(first.Project->SaveProjectToXML(folder + QStringLiteral("/a.vtlx")));
    const TOpenedProject second = LoadProjectFile(folder + QStringLiteral("/a.vtlx"));
    ASSERT_TRUE(second.Project->SaveProjectToXML(folder + QStringLiteral("/b.vtlx")));
    EXPECT_EQ(ReadWholeFile(folder + QStringLiteral("/a.vtlx")), ReadWholeFile(folder + QStringLiteral("/b.vtlx")));
}

TEST_F(ProjectTest, Utf16FileWithByteOrderMarkOpensAndSavesAsUtf8)
{
    // The two-byte byte order mark opens the file, followed by the raw UTF-16 code units of the
    // text.
    QByteArray utf16("\xFF\xFE", 2);
    const QString text = QString::fromUtf8(
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?>\n<BarrierProject Name=\"Zürich\">"
        "<AllConditions><Condition Name=\"Ölleck\"/></AllConditions></BarrierProject>\n");
    // size() * 2 bytes, because each UTF-16 code unit takes two bytes.
    utf16.append(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    const TOpenedProject opened = Load("utf16.vtlx", utf16);
    ASSERT_TRUE(opened.Loaded);
    // The non-ASCII names read back unchanged.
    EXPECT_EQ(opened.Project->Name(), S("Zürich"));
    EXPECT_EQ(opened.Project->AllConditions.GetIndex(S("Ölleck")), 0);
    const QString out = MakeTempFolder(QStringLiteral("utf16")) + QStringLiteral("/out.vtlx");
    ASSERT_TRUE(opened.Project->SaveProjectToXML(out));
    const QByteArray saved = ReadWholeFile(out);
    // Although the source was UTF-16, the saved file is written as UTF-8 with a matching
    // declaration.
    EXPECT_TRUE(saved.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>")) << saved.left(60).constData();
    EXPECT_TRUE(saved.contains("Name=\"Zürich\""));
}

} // namespace
