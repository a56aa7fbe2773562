/*
 * Tests how the diagram operations (barriers, gates and event branches) are read from XML, written
 * back, computed, typed, ordered and copied. The OperationsTest fixture loads XML into its own
 * TBarrierProject and reads the first diagram's operations into `diagram`. Most tests are tables
 * of rows, each traced with SCOPED_TRACE; a row usually builds its own local project and document
 * so that no state passes between rows. The fixture's MessageRecorder is checked after most steps
 * to prove that a step raised no message, or exactly the expected one. The global
 * ShowMeasuresInGraph flag picks which stored position ordering uses, and the fixture resets it
 * around every test.
 */
#include "appearance/graphicsoptions.h"
#include "model/operations.h"
#include "model/project.h"
#include "support/clock.h"
#include "support/errors.h"
#include "support/messages.h"

#include "testsupport.h"

#include <gtest/gtest.h>
#include <cmath>
#include <initializer_list>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Collects the names of a condition list in list order, so a whole list can be compared with one
// QStringList.
QStringList Names(const TConditionList &list)
{
    QStringList result;
    for (int i = 0; i < list.Count(); ++i)
        result << list.FGetCondition(i)->Name();
    return result;
}

// Names of a diagram's operations in collection order, which is the order that reading, adding and
// BubblePass leave behind.
QStringList Names(const TBarriers &operations)
{
    QStringList result;
    for (int i = 0; i < operations.Count(); ++i)
        result << operations.GetObject(i)->Name();
    return result;
}

// The same for a list of positioned conditions, such as a diagram's InitialConditions or
// Consequences.
QStringList Names(const TConditionPosList &list)
{
    QStringList result;
    for (int i = 0; i < list.Count(); ++i)
        result << list.FGetCondition(i)->Name();
    return result;
}

/// The outputs' conditions in path order, "-" for a path without one.
QStringList PathNames(const TEventBranch &branch)
{
    QStringList result;
    for (const auto &set : branch.OutputSets)
        result << (set->Condition() ? set->Condition()->Name() : S("-"));
    return result;
}

// Prints a node with pugi::format_raw and an empty indent, so the result has no added newlines or
// indentation and can be compared character by character with an expected string.
std::string Raw(TXMLNode node)
{
    std::ostringstream out;
    node.print(out, "", pugi::format_raw);
    return out.str();
}

// Holds one document, one project and the diagram last made, so each test reads, changes and
// writes against the same objects; `doc` keeps the XML nodes that operations refer to through
// XNode.
class OperationsTest : public ::testing::Test
{
protected:
    // ShowMeasuresInGraph is a global that changes which position ordering uses; resetting it here
    // and in TearDown keeps a test that sets it from changing the tests after it.
    void SetUp() override { ShowMeasuresInGraph = false; }
    void TearDown() override { ShowMeasuresInGraph = false; }

    /// Reads the project's sections in load order, then the first diagram's operations.
    void load(const QByteArray &text)
    {
        // The text is held in the fixture's `doc`, so the nodes read here stay valid for a later
        // WriteListToXML into the same document.
        doc.LoadFromText(text, S("fixture"));
        const TXMLNode root = doc.DocumentElement();
        // A missing section is skipped, not an error, so small fixtures only need the sections
        // they use.
        auto section = [&](const char *tag, TAbstractElements &collection) {
            if (const TXMLNode node = FindNode(root, tag))
                collection.ReadListFromXML(node, &project);
        };
        // The shared sections are read before the diagram, so every name a barrier, gate or branch
        // refers to already exists when the operations are resolved.
        section("AllManagementIssues", project.AllManagementIssues);
        section("AllBarrierTypes", project.AllBarrierTypes);
        section("AllMeasures", project.AllMeasures);
        section("AllGenericBarriers", project.AllGenericBarriers);
        section("AllConditions", project.AllConditions);
        section("AllCommonElements", project.AllCommonElements);
        // The diagram is added even when the file has none; only the first BarrierDiagram element
        // is looked at.
        diagram = project.AddDiagram();
        const TXMLNode barriers =
            FindNode(FindNode(FindNode(root, "BarrierDiagrams"), "BarrierDiagram"), "DiagramBarriers");
        if (barriers)
            diagram->DiagramBarriers.ReadListFromXML(barriers, &project);
    }

    /// A project with a few plain conditions and one diagram holding the given operations.
    void loadOperations(const char *operations)
    {
        // Supplies exactly five conditions (Leak, Fire, Safe, Ignition and Flash); any other name
        // in a test either stays unresolved or is added later through condition().
        load(QByteArray("<BarrierProject Name=\"P\"><AllConditions>"
                        "<Condition Name=\"Leak\"/><Condition Name=\"Fire\"/><Condition Name=\"Safe\"/>"
                        "<Condition Name=\"Ignition\"/><Condition Name=\"Flash\"/>"
                        "</AllConditions><BarrierDiagrams><BarrierDiagram Name=\"D\"><DiagramBarriers>")
             + operations + "</DiagramBarriers></BarrierDiagram></BarrierDiagrams></BarrierProject>");
    }

    // Returns the project's condition of that name, or adds one. The type is applied only to a new
    // condition, so a condition the file already holds keeps its own type.
    TCondition *condition(const char *name, EventOrConditionType type = eocUndetermined)
    {
        const int index = project.AllConditions.GetIndex(S(name));
        if (index >= 0)
            return project.AllConditions.GetCondition(index);
        TCondition *added = project.AllConditions.Add();
        added->SetName(S(name));
        added->SetEventOrCondition(type);
        return added;
    }

    // Later uses of `diagram` refer to the new diagram; the earlier one stays in the project,
    // which lets tests copy from one diagram into another.
    TBarrierDiagram *newDiagram()
    {
        diagram = project.AddDiagram();
        return diagram;
    }

    // The document and the project must outlive everything read from them, because operations hold
    // both their XNode and pointers to project elements.
    TXMLDocument doc;
    TBarrierProject project;
    TBarrierDiagram *diagram = nullptr;
    MessageRecorder messages;
};

// ---- reading

TEST_F(OperationsTest, ReadsOperationsByLocalNameAndSkipsOtherChildren)
{
    // Note and GenericBarrier children are skipped, and the prefixed v:Gate is read as a Gate
    // because children are matched on their local name. This leaves three operations, B, G and E,
    // at indices 0 to 2.
    loadOperations("<Barrier Name=\"B\" PFD=\"0.1\"/><Note/>"
                   "<v:Gate xmlns:v=\"urn:v\" Name=\"G\"/>"
                   "<EventBranch Name=\"E\" VisibleName=\"True\"/><GenericBarrier Name=\"X\"/>");
    const TBarriers &operations = diagram->DiagramBarriers;
    ASSERT_EQ(Names(operations), (QStringList{S("B"), S("G"), S("E")}));
    // Each typed getter returns its operation only at an index of that kind; a wrong kind, index 3
    // past the end, or -1 all give nullptr.
    EXPECT_NE(operations.GetGetBarrier(0), nullptr);
    EXPECT_NE(operations.GetGetGate(1), nullptr);
    EXPECT_NE(operations.GetGetEventBranch(2), nullptr);
    EXPECT_EQ(operations.GetGetGate(0), nullptr);
    EXPECT_EQ(operations.GetGetBarrier(2), nullptr);
    EXPECT_EQ(operations.GetGetEventBranch(1), nullptr);
    EXPECT_EQ(operations.GetGetBarrier(3), nullptr);
    EXPECT_EQ(operations.GetGetBasicOperation(-1), nullptr);
    for (int i = 0; i < operations.Count(); ++i)
        EXPECT_EQ(operations.GetObject(i)->ParentDiagram(), diagram);
    // Name lookup is exact: "g" does not find the gate named "G".
    EXPECT_EQ(operations.GetFromName(S("G")), operations.GetObject(1));
    EXPECT_EQ(operations.GetFromName(S("g")), nullptr);
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(OperationsTest, GateTypeOfAndVisibility)
{
    struct Row
    {
        const char *attributes;
        GateType type;
        bool visible;
    };
    // Only the exact text "AND" makes an AND gate; a lower-case or mixed-case value, a trailing
    // space, "XOR" or a missing attribute all give an OR gate. "False" and "0" hide an OR gate,
    // while the first row's AND gate stays visible despite Visible="False".
    const Row rows[] = {
        {"TypeOf=\"AND\" Visible=\"False\"", gaAndGate, true},
        {"TypeOf=\"and\" Visible=\"False\"", gaOrGate, false},
        {"TypeOf=\"And\"", gaOrGate, true},
        {"TypeOf=\"AND \"", gaOrGate, true},
        {"TypeOf=\"OR\" Visible=\"0\"", gaOrGate, false},
        {"TypeOf=\"XOR\" Visible=\"true\"", gaOrGate, true},
        {"", gaOrGate, true},
        {"TypeOf=\"AND\"", gaAndGate, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.attributes);
        TBarrierProject local;
        TXMLDocument xml;
        // Each row reads one gate in its own document and project, so rows cannot see one
        // another's conditions or diagrams.
        xml.LoadFromText(QByteArray("<DiagramBarriers><Gate Name=\"G\" ") + row.attributes + "/></DiagramBarriers>");
        TBarrierDiagram *d = local.AddDiagram();
        d->DiagramBarriers.ReadListFromXML(xml.DocumentElement(), &local);
        const TGate *gate = d->DiagramBarriers.GetGetGate(0);
        ASSERT_NE(gate, nullptr);
        EXPECT_EQ(gate->TypeOf(), row.type);
        EXPECT_EQ(gate->Visible(), row.visible);
        // Attributes alone give the gate no inputs.
        EXPECT_EQ(gate->Count(), 0);
    }
}

TEST_F(OperationsTest, ConversionErrorsAbandonReading)
{
    // Every row must throw EConvertError. VisibleName is required on an EventBranch and must be a
    // valid boolean (a missing, empty or "yes" value fails). HideVisibility and Visible reject
    // "maybe". NodeOffSet and AbsPos coordinates must be integers, so 1.5, "ten" and an empty
    // value fail. A missing NodeOffSet is accepted, as EventBranchReading shows.
    const char *rows[] = {
        "<EventBranch Name=\"E\"/>",
        "<EventBranch Name=\"E\" VisibleName=\"\"/>",
        "<EventBranch Name=\"E\" VisibleName=\"yes\"/>",
        "<EventBranch Name=\"E\" VisibleName=\"True\" HideVisibility=\"maybe\"/>",
        "<EventBranch Name=\"E\" VisibleName=\"True\"><OutputSets>"
        "<OutputSet ConditionName=\"Fire\" Probability=\"0.5\" NodeOffSet=\"1.5\"/></OutputSets></EventBranch>",
        "<EventBranch Name=\"E\" VisibleName=\"True\"><OutputSets>"
        "<OutputSet ConditionName=\"Fire\" Probability=\"0.5\" NodeOffSet=\"ten\"/></OutputSets></EventBranch>",
        "<EventBranch Name=\"E\" VisibleName=\"True\"><OutputSets>"
        "<OutputSet ConditionName=\"Fire\" NodeOffSet=\"\"/></OutputSets></EventBranch>",
        "<Gate Name=\"G\" TypeOf=\"OR\" Visible=\"maybe\"/>",
        "<Barrier Name=\"B\"><AbsPos X=\"1.5\" Y=\"2\"/></Barrier>",
    };
    for (const char *row : rows) {
        SCOPED_TRACE(row);
        TBarrierProject local;
        TXMLDocument xml;
        xml.LoadFromText(QByteArray("<DiagramBarriers>") + row + "</DiagramBarriers>");
        // The exception leaves ReadListFromXML; the test checks only that reading is abandoned,
        // not what was read before the error.
        EXPECT_THROW(local.AddDiagram()->DiagramBarriers.ReadListFromXML(xml.DocumentElement(), &local),
                     EConvertError);
    }
}

TEST_F(OperationsTest, EventBranchReading)
{
    // VisibleName="0" reads as false. The Comment child of OutputSets is skipped. The unknown
    // "Nowhere" still yields a path, which keeps its text and probability. The last path has
    // neither Probability nor NodeOffSet.
    loadOperations("<EventBranch Name=\"E\" VisibleName=\"0\">"
                   "<InputCondition Name=\"Leak\"/><OutputSets>"
                   "<OutputSet ConditionName=\"Fire\" Text=\"a\" Probability=\"0.25\" NodeOffSet=\"-7\"/>"
                   "<Comment ConditionName=\"Safe\"/>"
                   "<OutputSet ConditionName=\"Nowhere\" Text=\"b\" Probability=\"0.5\"/>"
                   "<OutputSet ConditionName=\"Fire\" Probability=\"0.25\"/>"
                   "<OutputSet ConditionName=\"Flash\"/>"
                   "</OutputSets></EventBranch>");
    const TEventBranch *branch = diagram->DiagramBarriers.GetGetEventBranch(0);
    ASSERT_NE(branch, nullptr);
    EXPECT_FALSE(branch->VisibleName());
    EXPECT_FALSE(branch->HideVisibility());
    EXPECT_FALSE(branch->FormatProcent());
    // condition("Leak") finds the project's existing condition, so this checks that the reference
    // resolved to that object and not to a copy.
    EXPECT_EQ(branch->InputCondition(), condition("Leak"));
    EXPECT_EQ(Names(branch->InputConditions), QStringList{S("Leak")});
    // Four paths remain: the Comment element adds none, and the unresolved path is shown as "-".
    ASSERT_EQ(PathNames(*branch), (QStringList{S("Fire"), S("-"), S("Fire"), S("Flash")}));
    EXPECT_EQ(branch->OutputSets[0]->Text(), S("a"));
    EXPECT_EQ(branch->OutputSets[0]->NodeOffSet(), -7);
    EXPECT_EQ(branch->OutputSets[1]->Text(), S("b"));
    EXPECT_DOUBLE_EQ(double(branch->OutputSets[1]->Probability()), 0.5);
    // Missing NodeOffSet and Probability both read as 0.
    EXPECT_EQ(branch->OutputSets[2]->NodeOffSet(), 0);
    EXPECT_DOUBLE_EQ(double(branch->OutputSets[3]->Probability()), 0);
    // Every path points back to the branch that owns it.
    for (const auto &set : branch->OutputSets)
        EXPECT_EQ(set->ParentEventBranch(), branch);
    // The path without a condition adds nothing, a repeated condition is listed once.
    EXPECT_EQ(Names(branch->OutputConditions), (QStringList{S("Fire"), S("Flash")}));
    // Outputs without a place in the diagram become its consequences.
    EXPECT_EQ(Names(diagram->Consequences), (QStringList{S("Fire"), S("Flash")}));
    // Without a Links child, no link list is created.
    EXPECT_EQ(branch->Links, nullptr);
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(OperationsTest, BarrierReadingResolvesReferencesSilently)
{
    // The type and the generic barrier are added before loading; loadOperations has no section for
    // them, so they are not replaced and stay what the barriers resolve to.
    TBarrierType *type = project.AllBarrierTypes.Add();
    type->SetName(S("Technical"));
    TGenericBarrier *generic = project.AllGenericBarriers.Add();
    generic->SetName(S("Relief valve"));
    // The second barrier names its references in the wrong case. Name lookup is case-sensitive, so
    // every reference stays null, and reading raises no message about it.
    loadOperations("<Barrier Name=\"B\" BarrierType=\"Technical\" PFD=\"0.1\">"
                   "<AbsPos X=\"10\" Y=\"20\"/><GenericBarrier Name=\"Relief valve\"/>"
                   "<DemandCondition Name=\"Leak\"/><ConditionOnFailure Name=\"Fire\"/>"
                   "<ConditionOnSuccess Name=\"Safe\"/></Barrier>"
                   "<Barrier Name=\"Lost\" BarrierType=\"technical\" ManagementFactorType=\"custom\" PFD=\"0.2\">"
                   "<GenericBarrier Name=\"relief valve\"/><DemandCondition Name=\"leak\"/>"
                   "<ConditionOnSuccess Name=\"Safe\"/>"
                   "<ManagementFactors><ManagementFactor Name=\"x\" Value=\"2\"/></ManagementFactors></Barrier>");
    const TBarrier *barrier = diagram->DiagramBarriers.GetGetBarrier(0);
    ASSERT_NE(barrier, nullptr);
    EXPECT_DOUBLE_EQ(double(barrier->PFD()), 0.1);
    EXPECT_EQ(barrier->BarrierType(), type);
    EXPECT_EQ(barrier->GenericBarrier(), generic);
    // AbsPos X and Y fill FPosNo; XM and YM, which are missing here, would fill FPosMe.
    EXPECT_EQ(barrier->AbsPosition().FPosNo, QPoint(10, 20));
    EXPECT_EQ(Names(barrier->InputConditions), QStringList{S("Leak")});
    // Output conditions are listed in the order failure, then success.
    EXPECT_EQ(Names(barrier->OutputConditions), (QStringList{S("Fire"), S("Safe")}));
    EXPECT_EQ(barrier->CommonElements, nullptr);
    // A missing ManagementFactorType reads as the default.
    EXPECT_EQ(barrier->ManagementFactorType(), mftDefault);

    const TBarrier *lost = diagram->DiagramBarriers.GetGetBarrier(1);
    ASSERT_NE(lost, nullptr);
    EXPECT_EQ(lost->BarrierType(), nullptr);
    EXPECT_EQ(lost->GenericBarrier(), nullptr);
    // "leak" does not resolve, so the barrier has no demand condition and, as the next lines show,
    // no input condition at all.
    EXPECT_EQ(lost->DemandCondition(), nullptr);
    EXPECT_EQ(lost->ConditionOnSuccess(), condition("Safe"));
    EXPECT_EQ(lost->InputConditions.Count(), 0);
    EXPECT_EQ(Names(lost->OutputConditions), QStringList{S("Safe")});
    // "custom" is not "Custom": the factors in the file are not read.
    EXPECT_EQ(lost->ManagementFactorType(), mftDefault);
    EXPECT_EQ(lost->ManagementFactors, nullptr);
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(OperationsTest, BarrierKeepsItsTypeWhenTheFileNamesNone)
{
    TBarrierType *type = project.AllBarrierTypes.Add();
    type->SetName(S("Technical"));
    TXMLDocument xml;
    // BarrierType "Unknown" matches no type in the project.
    xml.LoadFromText("<Barrier Name=\"B\" BarrierType=\"Unknown\" PFD=\"0.1\"/>");
    TBarrier barrier;
    barrier.SetBarrierType(type);
    // After reading, a TBarrier whose type the file cannot resolve keeps the type it already had.
    barrier.ReadBarrierXML(xml.DocumentElement(), &project);
    EXPECT_EQ(barrier.BarrierType(), type);

    // A generic barrier has no type after such a reading.
    TGenericBarrier generic;
    generic.SetBarrierType(type);
    generic.ReadBarrierXML(xml.DocumentElement(), &project);
    EXPECT_EQ(generic.BarrierType(), nullptr);
}

// ---- writing

TEST_F(OperationsTest, RoundTripKeepsTheFileAsItWas)
{
    // The fixture file must be found and non-empty; otherwise the final comparison would run
    // against an empty text.
    const QByteArray original = ReadWholeFile(TestDataPath(S("model/operations_roundtrip.xml")));
    ASSERT_FALSE(original.isEmpty());
    load(original);
    // These checks make sure the file really contains common elements, measures, a custom generic
    // barrier with its factors and a branch with links, so the round trip covers each of those
    // writers.
    ASSERT_EQ(Names(diagram->DiagramBarriers), (QStringList{S("Detection"), S("Both"), S("Split")}));
    const TBarrier *barrier = diagram->DiagramBarriers.GetGetBarrier(0);
    ASSERT_NE(barrier, nullptr);
    ASSERT_NE(barrier->CommonElements, nullptr);
    EXPECT_EQ(barrier->CommonElements->Count(), 1);
    ASSERT_NE(barrier->Measures, nullptr);
    EXPECT_EQ(barrier->Measures->Count(), 1);
    // The first barrier has no factor list of its own, so its writer must not add an element for
    // one.
    EXPECT_EQ(barrier->ManagementFactors, nullptr);
    const TGenericBarrier *generic = project.AllGenericBarriers.GetBarrier(0);
    ASSERT_NE(generic, nullptr);
    EXPECT_EQ(generic->ManagementFactorType(), mftCustom);
    ASSERT_NE(generic->ManagementFactors, nullptr);
    EXPECT_EQ(generic->ManagementFactors->Count(), 1);
    const TEventBranch *branch = diagram->DiagramBarriers.GetGetEventBranch(2);
    ASSERT_NE(branch, nullptr);
    ASSERT_NE(branch->Links, nullptr);
    EXPECT_EQ(branch->Links->Count(), 1);
    // On failure, the recorded message texts are printed to show what went wrong while reading.
    EXPECT_EQ(messages.count(), 0) << messages.texts().join(S("\n")).toStdString();

    // Only the generic barriers and the diagram's operations are written back, into the nodes they
    // were read from. The rest of the document is untouched, so the saved text must equal the file
    // exactly, attribute order and formatting included.
    project.AllGenericBarriers.WriteListToXML();
    diagram->DiagramBarriers.WriteListToXML();
    EXPECT_EQ(doc.SaveToText().toStdString(), original.toStdString());
}

TEST_F(OperationsTest, WritingOrderOfNewOperations)
{
    TBarrierType *type = project.AllBarrierTypes.Add();
    type->SetName(S("Technical"));
    TGenericBarrier *generic = project.AllGenericBarriers.Add();
    generic->SetName(S("Relief valve"));
    TCommonElement *power = project.AllCommonElements.Add();
    power->SetName(S("Power"));
    TMeasure *inspection = project.AllMeasures.Add();
    inspection->SetName(S("Inspection"));
    // Writing needs a node to write into; pointing the list's XNode at the document element makes
    // its operations become children of DiagramBarriers.
    doc.LoadFromText("<DiagramBarriers/>");
    TBarriers &operations = newDiagram()->DiagramBarriers;
    operations.XNode = doc.DocumentElement();
    // Sets the fields every operation shares: the name, an ID made from the name plus "1", a
    // description and a fixed timestamp.
    auto common = [](TBasicOperation *operation, const char *name) {
        operation->SetName(S(name));
        operation->SetID(S(name) + S("1"));
        operation->SetDescription(S("d"));
        operation->TimeStamp().SetTS(45356.0); // 2024-03-05
    };

    TBarrier *barrier = operations.AddBarrier();
    common(barrier, "B");
    barrier->SetBarrierType(type);
    // A Custom factor type is what makes the barrier's ManagementFactors element appear in the
    // output.
    barrier->SetManagementFactorType(mftCustom);
    barrier->SetPFD(0.1);
    barrier->AbsPosition().FPosNo = QPoint(1, 2);
    barrier->AbsPosition().FPosMe = QPoint(3, 4);
    barrier->SetConditionOnSuccess(condition("Safe"));
    barrier->SetConditionOnFailure(condition("Fire"));
    barrier->SetDemandCondition(condition("Leak"));
    barrier->SetGenericBarrier(generic);
    // The empty common element, factor and link lists created here are still written, as an
    // element with children or as an empty element.
    barrier->CommonElements = std::make_unique<TCommonElementList>();
    barrier->CommonElements->AddCommonElement(power);
    barrier->ManagementFactors = std::make_unique<TManagementFactors>();
    barrier->Measures = std::make_unique<TMeasuresList>();
    barrier->Measures->AddMeasure(inspection);
    barrier->Links = std::make_unique<TLinks>();

    // With nothing set beyond the shared fields, the expected output shows BarrierType="" and
    // PFD="0", zeroed positions, and no reference children at all.
    TBarrier *bare = operations.AddBarrier();
    common(bare, "Bare");
    // A default barrier's own factors are not written.
    bare->ManagementFactors = std::make_unique<TManagementFactors>();

    TGate *gate = operations.AddGate();
    common(gate, "G");
    gate->SetTypeOf(gaAndGate);
    // "Explosion" is not among the project's conditions, so condition() adds it here.
    gate->SetOutputCondition(condition("Explosion"));
    gate->InputConditions.AddCondition(condition("Fire"));
    gate->InputConditions.AddCondition(condition("Ignition"));

    // A default gate is an OR gate. This one is hidden, has no output condition and no inputs, so
    // it is written with an empty InputConditions element and no OutputCondition element.
    TGate *orGate = operations.AddGate();
    common(orGate, "O");
    orGate->SetVisible(false);

    TEventBranch *branch = operations.AddEventBranch();
    common(branch, "E");
    branch->SetFormatProcent(true);
    branch->SetInputCondition(condition("Explosion"));
    TEventBranchOutputSet *flash = branch->AddOutputSet(condition("Flash"));
    flash->SetText(S("t"));
    flash->SetProbability(0.25);
    flash->SetNodeOffSet(-3);
    // A path without a condition is written with empty ConditionName and Text attributes.
    branch->AddOutputSet(nullptr)->SetProbability(0.75);

    operations.WriteListToXML();
    // Every operation writes its description and timestamp right after its attributes, so the
    // expected text reuses this part.
    const std::string common1 = "<Description>d</Description><TimeStamp TS=\"2024-03-05\"/>";
    // The order on every operation is: attributes (Name and ID first, then the kind's own), then
    // Description, TimeStamp and AbsPos, then references. References that are null are left out,
    // and AbsPos always carries all four coordinates.
    EXPECT_EQ(Raw(doc.DocumentElement()),
              "<DiagramBarriers>"
              "<Barrier Name=\"B\" ID=\"B1\" BarrierType=\"Technical\" ManagementFactorType=\"Custom\" PFD=\"0.1\">"
                  + common1
                  + "<AbsPos X=\"1\" Y=\"2\" XM=\"3\" YM=\"4\"/><GenericBarrier Name=\"Relief valve\"/>"
                    "<DemandCondition Name=\"Leak\"/><ConditionOnFailure Name=\"Fire\"/>"
                    "<ConditionOnSuccess Name=\"Safe\"/>"
                    "<CommonElements><CommonElementReference Name=\"Power\"/></CommonElements>"
                    "<ManagementFactors/><Measures><MeasureReference Name=\"Inspection\"/></Measures><Links/>"
                    "</Barrier>"
                    "<Barrier Name=\"Bare\" ID=\"Bare1\" BarrierType=\"\" ManagementFactorType=\"Default\" PFD=\"0\">"
                  + common1
                  + "<AbsPos X=\"0\" Y=\"0\" XM=\"0\" YM=\"0\"/></Barrier>"
                    "<Gate Name=\"G\" ID=\"G1\" TypeOf=\"AND\" Visible=\"True\">"
                  + common1
                  + "<AbsPos X=\"0\" Y=\"0\" XM=\"0\" YM=\"0\"/><OutputCondition Name=\"Explosion\"/>"
                    "<InputConditions><ConditionReference Name=\"Fire\"/><ConditionReference Name=\"Ignition\"/>"
                    "</InputConditions></Gate>"
                    "<Gate Name=\"O\" ID=\"O1\" TypeOf=\"OR\" Visible=\"False\">"
                  + common1
                  + "<AbsPos X=\"0\" Y=\"0\" XM=\"0\" YM=\"0\"/><InputConditions/></Gate>"
                    "<EventBranch Name=\"E\" ID=\"E1\" VisibleName=\"True\" HideVisibility=\"False\" "
                    "FormatProcent=\"True\">"
                  + common1
                  + "<AbsPos X=\"0\" Y=\"0\" XM=\"0\" YM=\"0\"/><InputCondition Name=\"Explosion\"/>"
                    "<OutputSets><OutputSet ConditionName=\"Flash\" Text=\"t\" Probability=\"0.25\" NodeOffSet=\"-3\"/>"
                    "<OutputSet ConditionName=\"\" Text=\"\" Probability=\"0.75\" NodeOffSet=\"0\"/></OutputSets>"
                    "</EventBranch>"
                    "</DiagramBarriers>");

    // A generic barrier writes the same attributes into its own section.
    TXMLDocument section;
    section.LoadFromText("<AllGenericBarriers/>");
    // Only the generic barrier's own fields are set; it has no position and no references, so
    // nothing follows the shared part.
    generic->SetID(S("R1"));
    generic->SetDescription(S("d"));
    generic->TimeStamp().SetTS(45356.0);
    generic->SetPFD(0.01);
    generic->SetBarrierType(type);
    // WriteXML adds the generic barrier as a child of the node it is given. It writes the same
    // attribute order as a Barrier but has no AbsPos element.
    generic->WriteXML(section.DocumentElement());
    EXPECT_EQ(Raw(section.DocumentElement()),
              "<AllGenericBarriers><GenericBarrier Name=\"Relief valve\" ID=\"R1\" BarrierType=\"Technical\" "
              "ManagementFactorType=\"Default\" PFD=\"0.01\">"
                  + common1 + "</GenericBarrier></AllGenericBarriers>");
}

TEST_F(OperationsTest, UnresolvedReferencesAndPathsAreWrittenBackSafely)
{
    // The path names an unknown condition, and Junk sits among the OutputSets children. The
    // barrier's "Gone" demand condition does not exist in the project.
    loadOperations("<EventBranch Name=\"E\" VisibleName=\"True\"><OutputSets>"
                   "<OutputSet ConditionName=\"Nowhere\" Text=\"x\" Probability=\"0.5\" NodeOffSet=\"4\"/>"
                   "<Junk/></OutputSets></EventBranch>"
                   "<Barrier Name=\"B\" PFD=\"0.1\"><DemandCondition Name=\"Gone\"/></Barrier>");
    const TEventBranch *branch = diagram->DiagramBarriers.GetGetEventBranch(0);
    ASSERT_NE(branch, nullptr);
    // Junk yields no path; the unresolved path is kept with a null condition.
    ASSERT_EQ(branch->OutputSets.size(), 1u);
    EXPECT_EQ(branch->OutputSets[0]->Condition(), nullptr);
    EXPECT_EQ(branch->OutputConditions.Count(), 0);
    // With no resolved output condition, the diagram gets no consequences.
    EXPECT_EQ(diagram->Consequences.Count(), 0);

    // Writing back rewrites the OutputSets element from the paths, so the Junk child is gone and
    // the unresolved path is written with an empty ConditionName while its text, probability and
    // offset are kept.
    diagram->DiagramBarriers.WriteListToXML();
    // After writing, the branch's XNode still refers to its node in the fixture document.
    const TXMLNode sets = FindNode(branch->XNode, "OutputSets");
    EXPECT_EQ(Raw(sets), "<OutputSets><OutputSet ConditionName=\"\" Text=\"x\" Probability=\"0.5\" NodeOffSet=\"4\"/>"
                         "</OutputSets>");
    // A reference that is not set leaves the child the file has.
    const TBarrier *barrier = diagram->DiagramBarriers.GetGetBarrier(1);
    ASSERT_NE(barrier, nullptr);
    EXPECT_EQ(barrier->DemandCondition(), nullptr);
    // The unresolved demand reference is not written over, so the original name survives a write.
    EXPECT_EQ(ReadAttributeText(FindNode(barrier->XNode, "DemandCondition"), "Name"), S("Gone"));
    EXPECT_EQ(messages.count(), 0);
}

// ---- derived values

TEST_F(OperationsTest, PFDUnderTheManagementMethods)
{
    // Each row sets the project's method, the barrier's PFD, the PFDs of its common elements and
    // one custom factor, then checks the four derived PFDs.
    struct Row
    {
        const char *name;
        MyManCalculationMethod method;
        double pfd;
        std::vector<double> commonPFDs;
        double factorValue; // one custom factor with performance 0
        double joint;
        double residual;
        double operationalResidual;
        double operational;
    };
    // With PFD 0.1 and one common element of 0.05, the residual r solves r + 0.05 * (1 - r) = 0.1,
    // giving r = 0.05 / 0.95. The rows fit residual = (PFD - joint) / (1 - joint) and operational
    // = operationalResidual + joint * (1 - operationalResidual).
    const double r = 0.05 / 0.95;
    // Multiplicative rows multiply the residual by the factor value and cap the result at 1 (0.6 *
    // 2 gives 1). Linear SIL rows fit PFD to the power (1 - value), starting from the design PFD:
    // 0.001^(2/3) = 0.01 and 0.1^0.5 = sqrt(0.1). Two common elements join as 1 - 0.95 * 0.9 =
    // 0.145. A joint of 1 gives residual 0, and PFD 0 with a common element gives a negative
    // residual.
    const Row rows[] = {
        {"no effect", mcmNoEffect, 0.1, {0.05}, 2, 0.05, r, r, 0.1},
        {"multiplicative", mcmMultiplicativePFD, 0.1, {0.05}, 2, 0.05, r, 2 * r, 2 * r + 0.05 * (1 - 2 * r)},
        {"multiplicative capped", mcmMultiplicativePFD, 0.6, {}, 2, 0, 0.6, 1, 1},
        {"linear SIL", mcmLinearSIL, 0.001, {}, 1.0 / 3, 0, 0.001, 0.01, 0.01},
        {"linear SIL from the design PFD", mcmLinearSIL, 0.1, {0.05}, 0.5, 0.05, r, std::sqrt(0.1),
         std::sqrt(0.1) + 0.05 * (1 - std::sqrt(0.1))},
        {"linear SIL, full deficit", mcmLinearSIL, 0.01, {}, 1, 0, 0.01, 1, 1},
        {"PFD 0, no effect", mcmNoEffect, 0, {}, 2, 0, 0, 0, 0},
        {"PFD 0, multiplicative", mcmMultiplicativePFD, 0, {}, 2, 0, 0, 0, 0},
        {"PFD 0, linear SIL", mcmLinearSIL, 0, {}, 0.5, 0, 0, 0, 0},
        {"PFD 0 with a common element", mcmLinearSIL, 0, {0.05}, 0.5, 0.05, -0.05 / 0.95, 0, 0.05},
        {"two common elements", mcmNoEffect, 0.2, {0.05, 0.1}, 2, 0.145, 0.055 / 0.855, 0.055 / 0.855, 0.2},
        {"common element fails for certain", mcmNoEffect, 0.5, {1}, 2, 1, 0, 0, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TBarrierProject local;
        // The method is taken from the project passed to the operational calls, not from the
        // barrier.
        local.SetManCalculationMethod(row.method);
        TBarrier barrier;
        barrier.SetPFD(row.pfd);
        // The factor type is Custom, so the barrier's own single factor is the set that applies.
        barrier.SetManagementFactorType(mftCustom);
        barrier.ManagementFactors = std::make_unique<TManagementFactors>();
        TManagementFactor *factor = barrier.ManagementFactors->Add();
        factor->SetValue(row.factorValue);
        factor->SetPerformance(0);
        // Common elements are only attached when a row lists them; otherwise CommonElements stays
        // null and the joint PFD is 0.
        if (!row.commonPFDs.empty()) {
            barrier.CommonElements = std::make_unique<TCommonElementList>();
            for (double pfd : row.commonPFDs) {
                TCommonElement *element = local.AllCommonElements.Add();
                element->SetPFD(pfd);
                barrier.CommonElements->AddCommonElement(element);
            }
        }
        EXPECT_NEAR(double(barrier.JointCommonElementsPFD()), row.joint, 1e-12);
        EXPECT_NEAR(double(barrier.ResidualPFD()), row.residual, 1e-12);
        EXPECT_NEAR(double(barrier.OperationalResidualPFD(&local)), row.operationalResidual, 1e-12);
        EXPECT_NEAR(double(barrier.OperationalPFD(&local)), row.operational, 1e-12);
    }
}

TEST_F(OperationsTest, FactorSetOfTheOperationalPFD)
{
    // Multiplicative method, PFD 0.1: each set holds one factor whose value is the multiplier.
    struct Row
    {
        const char *name;
        ManFactorType barrierType;
        bool ownSet;
        bool withType;
        // Only code 2 makes the generic barrier Custom; code 1 attaches a Default one.
        int generic; // 0 none, 1 default generic barrier, 2 custom generic barrier
        double expected;
    };
    // Each expected value is 0.1 times the multiplier of the set that applies, or 0.1 when none
    // applies. A Custom barrier uses only its own set and ignores the generic barrier. A Default
    // barrier ignores its own set, prefers a Custom generic barrier's set (4, giving 0.4) over its
    // type's set (3, giving 0.3), and uses neither when it has no type and no generic barrier.
    const Row rows[] = {
        {"own custom set", mftCustom, true, true, 2, 0.2},
        {"custom without a set", mftCustom, false, true, 2, 0.1},
        {"default takes the type's set", mftDefault, true, true, 0, 0.3},
        {"default takes a custom generic barrier's set", mftDefault, true, true, 2, 0.4},
        {"a default generic barrier leaves the type's set", mftDefault, true, true, 1, 0.3},
        {"default without type", mftDefault, true, false, 0, 0.1},
    };
    auto setWith = [](double value) {
        auto set = std::make_unique<TManagementFactors>();
        TManagementFactor *factor = set->Add();
        factor->SetValue(value);
        factor->SetPerformance(0);
        return set;
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TBarrierProject local;
        local.SetManCalculationMethod(mcmMultiplicativePFD);
        TBarrierType *type = local.AllBarrierTypes.Add();
        // The type's single factor has value 3 at performance 0, so its multiplier is 3.
        type->TypeFactors.Add()->SetValue(3);
        type->TypeFactors.GetManagementFactor(0)->SetPerformance(0);
        TGenericBarrier *generic = local.AllGenericBarriers.Add();
        generic->SetManagementFactorType(row.generic == 2 ? mftCustom : mftDefault);
        // The generic barrier always has a set with multiplier 4; whether it counts depends only
        // on its factor type.
        generic->ManagementFactors = setWith(4);
        TBarrier barrier;
        barrier.SetPFD(0.1);
        barrier.SetManagementFactorType(row.barrierType);
        if (row.ownSet)
            barrier.ManagementFactors = setWith(2);
        if (row.withType)
            barrier.SetBarrierType(type);
        if (row.generic)
            barrier.SetGenericBarrier(generic);
        EXPECT_NEAR(double(barrier.OperationalPFD(&local)), row.expected, 1e-12);
    }
}

TEST_F(OperationsTest, BarrierFrequencies)
{
    TBarrier barrier;
    barrier.SetPFD(0.1);
    // Without a demand condition, both frequencies are 1.
    EXPECT_EQ(barrier.FailureFrequency(), 1);
    EXPECT_EQ(barrier.SuccessFrequency(), 1);
    TCondition *leak = condition("Leak");
    leak->SetExpectedFreq(2);
    barrier.SetDemandCondition(leak);
    // With a demand frequency of 2 and PFD 0.1, failure is 2 * 0.1 = 0.2 and success is 2 * 0.9 =
    // 1.8.
    EXPECT_NEAR(double(barrier.FailureFrequency()), 0.2, 1e-15);
    EXPECT_NEAR(double(barrier.SuccessFrequency()), 1.8, 1e-15);
}

TEST_F(OperationsTest, GateOutputFrequency)
{
    TGate gate;
    // A new gate is an OR gate with no inputs, giving 0; as an AND gate with no inputs it gives
    // the empty product, 1.
    EXPECT_EQ(gate.OutputFrequency(), 0);
    gate.SetTypeOf(gaAndGate);
    EXPECT_EQ(gate.OutputFrequency(), 1);
    condition("A")->SetExpectedFreq(0.5);
    condition("B")->SetExpectedFreq(0.2);
    gate.InputConditions.AddCondition(condition("A"));
    gate.InputConditions.AddCondition(condition("B"));
    // AND multiplies the input frequencies: 0.5 * 0.2 = 0.1.
    EXPECT_NEAR(double(gate.OutputFrequency()), 0.1, 1e-15);
    gate.SetTypeOf(gaOrGate);
    // OR gives 1 minus the product of the complements: 1 - (1 - 0.5) * (1 - 0.2) = 0.6.
    EXPECT_NEAR(double(gate.OutputFrequency()), 1 - 0.5 * 0.8, 1e-15);
}

TEST_F(OperationsTest, ResidualProbability)
{
    struct Row
    {
        std::vector<double> probabilities;
        bool forceToOne;
        double result;
        std::vector<double> after;
    };
    // The result is 1 minus the sum of the path probabilities. With forceToOne, each path is cut
    // to whatever the earlier paths leave. For 0.7, 0.5 and 0.2, the second becomes 0.3 and the
    // third 0. For 1.5 first, that path becomes 1 and the rest 0. Without the flag, 1 - 1.4 = -0.4
    // is returned and nothing changes. No paths leave 1.
    const Row rows[] = {
        {{0.7, 0.5, 0.2}, true, 0, {0.7, 0.3, 0}},
        {{0.7, 0.5, 0.2}, false, -0.4, {0.7, 0.5, 0.2}},
        {{0.2, 0.3}, true, 0.5, {0.2, 0.3}},
        {{1.5, 0.2}, true, 0, {1, 0}},
        {{}, true, 1, {}},
    };
    for (const Row &row : rows) {
        TEventBranch branch;
        // Paths have no condition here; only their probabilities matter to the calculation.
        for (double probability : row.probabilities)
            branch.AddOutputSet(nullptr)->SetProbability(probability);
        EXPECT_NEAR(double(branch.ResidualProbability(row.forceToOne)), row.result, 1e-12);
        for (size_t i = 0; i < row.after.size(); ++i)
            EXPECT_NEAR(double(branch.OutputSets[i]->Probability()), row.after[i], 1e-12);
    }
}

// ---- output typing

TEST_F(OperationsTest, GateOutputTypeAndMessages)
{
    struct Input
    {
        EventOrConditionType type;
        // 'a' and 'b' pick one of two shared ancestor events, so inputs can have the same or
        // different ancestors.
        char ancestor; // '-' none
    };
    struct Row
    {
        const char *name;
        GateType gateType;
        std::vector<Input> inputs;
        EventOrConditionType expected;
        const char *message; // null: none
    };
    const char *orMessage = "Condition types prior to OR Gate: \"G 1\" do not match. Press F1 for help";
    const char *andMessage = "Condition types prior to AND gate: \"G 1\" do not match. Press F1 for help";
    // OR needs all inputs of one type: an event mixed with a condition, or any undetermined input,
    // gives undetermined and a message. AND with an event gives an event, as long as every event
    // shares one ancestor. An undetermined input anywhere gives a message. A gate with no inputs
    // gives undetermined without any message.
    const Row rows[] = {
        {"OR event and condition", gaOrGate, {{eocEvent, 'a'}, {eocCondition, '-'}}, eocUndetermined, orMessage},
        {"OR two events", gaOrGate, {{eocEvent, 'a'}, {eocEvent, 'b'}}, eocEvent, nullptr},
        {"OR conditions", gaOrGate, {{eocCondition, '-'}, {eocCondition, '-'}}, eocCondition, nullptr},
        {"OR undetermined", gaOrGate, {{eocUndetermined, '-'}}, eocUndetermined, orMessage},
        {"OR none", gaOrGate, {}, eocUndetermined, nullptr},
        {"AND condition and event", gaAndGate, {{eocCondition, '-'}, {eocEvent, 'a'}}, eocEvent, nullptr},
        {"AND event and condition", gaAndGate, {{eocEvent, 'a'}, {eocCondition, '-'}}, eocEvent, nullptr},
        {"AND conditions", gaAndGate, {{eocCondition, '-'}, {eocCondition, '-'}}, eocCondition, nullptr},
        {"AND events of different ancestors", gaAndGate, {{eocEvent, 'a'}, {eocEvent, 'b'}}, eocUndetermined,
         andMessage},
        {"AND events of one ancestor", gaAndGate, {{eocEvent, 'a'}, {eocCondition, '-'}, {eocEvent, 'a'}}, eocEvent,
         nullptr},
        {"AND undetermined first", gaAndGate, {{eocUndetermined, '-'}, {eocCondition, '-'}}, eocUndetermined,
         andMessage},
        {"AND undetermined later", gaAndGate, {{eocCondition, '-'}, {eocUndetermined, '-'}}, eocUndetermined,
         andMessage},
        {"AND none", gaAndGate, {}, eocUndetermined, nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TBarrierProject local;
        auto make = [&local](const QString &name, EventOrConditionType type) {
            TCondition *made = local.AllConditions.Add();
            made->SetName(name);
            made->SetEventOrCondition(type);
            return made;
        };
        TGate gate;
        gate.SetName(S("G 1"));
        gate.SetTypeOf(row.gateType);
        // The output condition starts undetermined, so the result comes only from the inputs.
        gate.SetOutputCondition(make(S("Out"), eocUndetermined));
        TCondition *a = make(S("a"), eocEvent);
        TCondition *b = make(S("b"), eocEvent);
        int n = 0;
        for (const Input &input : row.inputs) {
            TCondition *in = make(S("in") + QString::number(n++), input.type);
            in->SetAncestor(input.ancestor == 'a' ? a : input.ancestor == 'b' ? b : nullptr);
            gate.InputConditions.AddCondition(in);
        }
        // Clearing here means only messages raised by OutputEOCType are counted.
        messages.clear();
        EXPECT_EQ(gate.OutputEOCType(), row.expected);
        if (row.message) {
            ASSERT_EQ(messages.count(), 1);
            // The message quotes the gate's name, so it must match the "G 1" set above exactly.
            EXPECT_EQ(messages.requests()[0].text, S(row.message));
            EXPECT_EQ(messages.requests()[0].helpContext, 5012);
            EXPECT_EQ(messages.requests()[0].kind, MessageKind::Error);
        } else {
            EXPECT_EQ(messages.count(), 0);
        }
    }
}

TEST_F(OperationsTest, OutputAncestor)
{
    TCondition *a = condition("a", eocEvent);
    TCondition *b = condition("b", eocEvent);
    TCondition *out = condition("out");
    auto input = [this](const char *name, TCondition *ancestor) {
        TCondition *made = condition(name);
        made->SetAncestor(ancestor);
        return made;
    };

    // With an output but no inputs there is no ancestor, and even with the assign flag set, the
    // output's existing ancestor is left alone.
    TGate gate;
    gate.SetOutputCondition(out);
    out->SetAncestor(b);
    EXPECT_EQ(gate.OutputAncestor(true), nullptr);
    EXPECT_EQ(out->Ancestor(), b); // nothing assigned without inputs

    // Inputs without an ancestor are ignored; i2 and i3 share a, so a is the result.
    gate.InputConditions.AddCondition(input("i1", nullptr));
    gate.InputConditions.AddCondition(input("i2", a));
    gate.InputConditions.AddCondition(input("i3", a));
    // With false, the ancestor is only returned; the output keeps b until a call with true assigns
    // it.
    EXPECT_EQ(gate.OutputAncestor(false), a);
    EXPECT_EQ(out->Ancestor(), b);
    EXPECT_EQ(gate.OutputAncestor(true), a);
    EXPECT_EQ(out->Ancestor(), a);

    // Different events merge: the output is its own ancestor.
    gate.InputConditions.AddCondition(input("i4", b));
    EXPECT_EQ(gate.OutputAncestor(true), out);
    EXPECT_EQ(out->Ancestor(), out);

    // Without outputs the first ancestor stays.
    TGate open;
    open.InputConditions.AddCondition(input("j1", a));
    open.InputConditions.AddCondition(input("j2", b));
    EXPECT_EQ(open.OutputAncestor(true), a);
}

// ---- ordering

TEST_F(OperationsTest, OrderInputAndOrderOutputByY)
{
    struct Row
    {
        const char *name;
        // inputOrder and outputOrder list, by original index, the expected order after ordering.
        std::vector<int> ys; // -1: no position record in the diagram
        std::vector<int> inputOrder;
        std::vector<int> outputOrder;
        bool measuresShown = false;
    };
    // Inputs are ordered by rising Y and outputs by falling Y, and equal Y keeps the existing
    // order. An unplaced condition never moves and nothing crosses it. In the fourth row, 300 and
    // 100 swap in front of it, and 50 and 200 are ordered only among themselves behind it. With
    // measures shown, the other position is used: 1000 - Y reverses both orders.
    const Row rows[] = {
        {"three", {300, 100, 200}, {1, 2, 0}, {0, 2, 1}},
        {"already ordered", {100, 200, 300}, {0, 1, 2}, {2, 1, 0}},
        {"equal Y keeps the order", {200, 200, 100}, {2, 0, 1}, {0, 1, 2}},
        {"one", {100}, {0}, {0}},
        {"an unplaced condition stays and nothing passes it", {300, 100, -1, 50, 200}, {1, 0, 2, 3, 4},
         {0, 1, 2, 4, 3}},
        {"measures shown", {300, 100, 200}, {0, 2, 1}, {1, 2, 0}, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TBarrierProject local;
        TBarrierDiagram *d = local.AddDiagram();
        TGate *gate = d->DiagramBarriers.AddGate();
        TEventBranch *branch = d->DiagramBarriers.AddEventBranch();
        std::vector<TCondition *> conditions;
        for (size_t i = 0; i < row.ys.size(); ++i) {
            TCondition *made = local.AllConditions.Add();
            made->SetName(S("C") + QString::number(i));
            conditions.push_back(made);
            if (row.ys[i] >= 0) {
                // Odd indices go to InitialConditions and even ones to IntermediateConditions, so
                // the position must be found in either list.
                TConditionAux *aux = i % 2 ? d->InitialConditions.AddCondition(made)
                                           : d->IntermediateConditions.AddCondition(made);
                aux->AbsPosition().FPosNo.setY(row.ys[i]);
                // The other view has the opposite order.
                aux->AbsPosition().FPosMe.setY(1000 - row.ys[i]);
            }
            gate->InputConditions.AddCondition(made);
        }
        // Placed by the paths; unplaced ones must stay unplaced.
        for (TCondition *made : conditions)
            branch->OutputSets.push_back(std::make_unique<TEventBranchOutputSet>(made));
        for (TCondition *made : conditions)
            branch->OutputConditions.AddCondition(made);
        // Chooses whether ordering reads FPosNo or FPosMe; the flag is reset at the end of each
        // row.
        ShowMeasuresInGraph = row.measuresShown;

        QStringList expectedInputs;
        bool inputsMove = false;
        for (size_t i = 0; i < row.inputOrder.size(); ++i) {
            expectedInputs << conditions[size_t(row.inputOrder[i])]->Name();
            // The expected return value is true exactly when some element ends up at a new index.
            inputsMove = inputsMove || row.inputOrder[i] != int(i);
        }
        QStringList expectedOutputs;
        bool outputsMove = false;
        for (size_t i = 0; i < row.outputOrder.size(); ++i) {
            expectedOutputs << conditions[size_t(row.outputOrder[i])]->Name();
            outputsMove = outputsMove || row.outputOrder[i] != int(i);
        }
        EXPECT_EQ(gate->OrderInput(), inputsMove);
        EXPECT_EQ(Names(gate->InputConditions), expectedInputs);
        // A second call on an ordered list changes nothing and returns false.
        EXPECT_FALSE(gate->OrderInput());
        EXPECT_EQ(branch->OrderOutput(), outputsMove);
        EXPECT_EQ(PathNames(*branch), expectedOutputs);
        EXPECT_EQ(Names(branch->OutputConditions), expectedOutputs);
        EXPECT_FALSE(branch->OrderOutput());
        // Ordering must not add the unplaced condition to the consequences.
        EXPECT_EQ(d->Consequences.Count(), 0);
        ShowMeasuresInGraph = false;
    }
}

TEST_F(OperationsTest, OrderingWithoutDiagramChangesNothing)
{
    TGate gate;
    gate.InputConditions.AddCondition(condition("B"));
    gate.InputConditions.AddCondition(condition("A"));
    // Without a parent diagram, no positions can be found, so nothing moves and the result is
    // false.
    EXPECT_FALSE(gate.OrderInput());
    EXPECT_EQ(Names(gate.InputConditions), (QStringList{S("B"), S("A")}));
    TEventBranch branch;
    branch.AddOutputSet(condition("A"));
    branch.AddOutputSet(nullptr);
    branch.AddOutputSet(condition("B"));
    // Derives OutputConditions from the paths, leaving out the path that has no condition.
    branch.SetOutputConditions();
    EXPECT_FALSE(branch.OrderOutput());
    EXPECT_EQ(PathNames(branch), (QStringList{S("A"), S("-"), S("B")}));
}

// ---- copying and the collection

TEST_F(OperationsTest, AddFromNoDuplicateCopiesIntoAnotherDiagram)
{
    // The source diagram holds a custom barrier with one factor, an AND gate producing Flash, and
    // a branch that consumes Flash and produces Safe.
    loadOperations("<Barrier Name=\"B\" ID=\"B7\" PFD=\"0.1\" ManagementFactorType=\"Custom\">"
                   "<Description>copied</Description><TimeStamp TS=\"2024-03-05\"/>"
                   "<AbsPos X=\"5\" Y=\"6\"/><DemandCondition Name=\"Leak\"/>"
                   "<ConditionOnFailure Name=\"Fire\"/><ConditionOnSuccess Name=\"Safe\"/>"
                   "<ManagementFactors><ManagementFactor Name=\"f\" Value=\"2\"/></ManagementFactors></Barrier>"
                   "<Gate Name=\"G\" TypeOf=\"AND\"><OutputCondition Name=\"Flash\"/>"
                   "<InputConditions><ConditionReference Name=\"Fire\"/><ConditionReference Name=\"Ignition\"/>"
                   "</InputConditions></Gate>"
                   "<EventBranch Name=\"E\" VisibleName=\"False\" FormatProcent=\"True\">"
                   "<InputCondition Name=\"Flash\"/><OutputSets>"
                   "<OutputSet ConditionName=\"Safe\" Text=\"t\" Probability=\"0.4\" NodeOffSet=\"3\"/>"
                   "</OutputSets></EventBranch>");
    TBarrierDiagram *source = diagram;
    TBarrierDiagram *target = newDiagram();
    // Fire is already placed in the target, so copying must not add it again.
    target->InitialConditions.AddCondition(condition("Fire"));
    for (int i = 0; i < source->DiagramBarriers.Count(); ++i)
        EXPECT_EQ(target->DiagramBarriers.AddFromNoDuplicate(*source->DiagramBarriers.GetObject(i)), 1);
    EXPECT_EQ(target->DiagramBarriers.AddFromNoDuplicate(*source->DiagramBarriers.GetObject(0)), 0);
    ASSERT_EQ(Names(target->DiagramBarriers), (QStringList{S("B"), S("G"), S("E")}));

    const TBarrier *barrier = target->DiagramBarriers.GetGetBarrier(0);
    ASSERT_NE(barrier, nullptr);
    // The copy belongs to the target and keeps the ID, description, position and PFD. It has no
    // XML node, so a later write in the target cannot touch the source's nodes.
    EXPECT_EQ(barrier->ParentDiagram(), target);
    EXPECT_EQ(barrier->ID(), S("B7"));
    EXPECT_EQ(barrier->Description(), S("copied"));
    EXPECT_EQ(barrier->AbsPosition().FPosNo, QPoint(5, 6));
    EXPECT_DOUBLE_EQ(double(barrier->PFD()), 0.1);
    EXPECT_EQ(barrier->XNode, TXMLNode());
    EXPECT_EQ(Names(barrier->InputConditions), QStringList{S("Leak")});
    EXPECT_EQ(Names(barrier->OutputConditions), (QStringList{S("Fire"), S("Safe")}));
    ASSERT_NE(barrier->ManagementFactors, nullptr);
    // The factor list is a separate list with the same count, not the source's list.
    EXPECT_NE(barrier->ManagementFactors.get(), source->DiagramBarriers.GetGetBarrier(0)->ManagementFactors.get());
    EXPECT_EQ(barrier->ManagementFactors->Count(), 1);

    const TGate *gate = target->DiagramBarriers.GetGetGate(1);
    ASSERT_NE(gate, nullptr);
    EXPECT_EQ(gate->TypeOf(), gaAndGate);
    EXPECT_EQ(gate->OutputCondition(), condition("Flash"));
    EXPECT_EQ(Names(gate->InputConditions), (QStringList{S("Fire"), S("Ignition")}));

    const TEventBranch *branch = target->DiagramBarriers.GetGetEventBranch(2);
    ASSERT_NE(branch, nullptr);
    EXPECT_FALSE(branch->VisibleName());
    EXPECT_TRUE(branch->FormatProcent());
    ASSERT_EQ(PathNames(*branch), QStringList{S("Safe")});
    EXPECT_EQ(branch->OutputSets[0]->ParentEventBranch(), branch);
    EXPECT_EQ(branch->OutputSets[0]->Text(), S("t"));
    EXPECT_EQ(branch->OutputSets[0]->NodeOffSet(), 3);
    EXPECT_DOUBLE_EQ(double(branch->OutputSets[0]->Probability()), 0.4);
    EXPECT_EQ(Names(branch->OutputConditions), QStringList{S("Safe")});

    // Unplaced inputs become initial conditions, unplaced outputs consequences; Fire was placed.
    EXPECT_EQ(Names(target->InitialConditions), (QStringList{S("Fire"), S("Leak"), S("Ignition")}));
    // Placement happens as each operation is copied. B adds Leak and Safe, and G adds Ignition and
    // Flash. Flash is already a consequence when E, which consumes it, is copied, so it stays a
    // consequence.
    EXPECT_EQ(Names(target->Consequences), (QStringList{S("Safe"), S("Flash")}));
}

TEST_F(OperationsTest, CopyFromWithNewIdentity)
{
    // ClockOverride fixes Now(), so the new timestamp can be compared exactly.
    ClockOverride clock(QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
    TBarrier source;
    source.SetName(S("Valve"));
    source.SetID(S("Old"));
    TBarrierDiagram *home = newDiagram();
    source.SetParentDiagram(home);
    TBarrier copy;
    // Copying with a new identity keeps the name but gives an ID that starts with the name and
    // differs from the old one. It stamps the current time and clears the parent diagram; copying
    // without a new identity keeps both the ID and the parent.
    copy.CopyFrom(source, true);
    EXPECT_EQ(copy.Name(), S("Valve"));
    EXPECT_TRUE(copy.ID().startsWith(S("Valve")));
    EXPECT_NE(copy.ID(), S("Old"));
    EXPECT_DOUBLE_EQ(copy.TimeStamp().TS(), Now());
    EXPECT_EQ(copy.ParentDiagram(), nullptr);
    TBarrier same;
    same.CopyFrom(source, false);
    EXPECT_EQ(same.ID(), S("Old"));
    EXPECT_EQ(same.ParentDiagram(), home);
}

TEST_F(OperationsTest, CopyFromGeneric)
{
    ClockOverride clock(QDateTime(QDate(2024, 3, 5), QTime(12, 0)));
    TBarrierType *type = project.AllBarrierTypes.Add();
    TGenericBarrier *generic = project.AllGenericBarriers.Add();
    generic->SetName(S("Relief valve"));
    generic->SetDescription(S("generic"));
    generic->SetBarrierType(type);
    generic->SetPFD(0.01);

    TBarrier updated;
    updated.SetGenericBarrier(generic);
    updated.SetDescription(S("own"));
    updated.SetManagementFactorType(mftCustom);
    // With a non-empty argument, the generic barrier's name is taken with "(New)" appended, along
    // with its type and PFD. The barrier's own description stays, its factor type returns to
    // Default, and its timestamp becomes the default.
    updated.CopyFromGeneric(S("update"));
    EXPECT_EQ(updated.Name(), S("Relief valve(New)"));
    EXPECT_EQ(updated.BarrierType(), type);
    EXPECT_EQ(updated.Description(), S("own"));
    EXPECT_DOUBLE_EQ(double(updated.PFD()), 0.01);
    EXPECT_EQ(updated.ManagementFactorType(), mftDefault);
    EXPECT_EQ(updated.TimeStamp().TS(), TTimeStamp::DefaultTS);

    TBarrier filled;
    filled.SetName(S("Mine"));
    filled.SetGenericBarrier(generic);
    // With an empty argument, the barrier's own name is kept, the generic description fills it in,
    // and the timestamp becomes the current time.
    filled.CopyFromGeneric(QString());
    EXPECT_EQ(filled.Name(), S("Mine"));
    EXPECT_EQ(filled.Description(), S("generic"));
    EXPECT_DOUBLE_EQ(filled.TimeStamp().TS(), Now());

    TBarrier without;
    // Without a generic barrier, nothing is copied and the name stays empty.
    without.CopyFromGeneric(QString());
    EXPECT_EQ(without.Name(), QString());
}

// ---- BubblePass

TEST_F(OperationsTest, BubblePassPutsProducersFirstAndSettlesTypes)
{
    TBarrierDiagram *d = newDiagram();
    TCondition *leak = condition("Leak", eocEvent);
    // Leak is an event that is its own ancestor; every event produced downstream should inherit
    // it.
    leak->SetAncestor(leak);
    TCondition *ignition = condition("Ignition", eocCondition);
    TBarriers &operations = d->DiagramBarriers;

    // Operations are added with consumers before producers: Late consumes the gate's Explosion,
    // Branch consumes Late's Damage, and Gate consumes First's Fire.
    TBarrier *late = operations.AddBarrier();
    late->SetName(S("Late"));
    late->SetDemandCondition(condition("Explosion"));
    late->SetConditionOnFailure(condition("Damage"));

    TGate *gate = operations.AddGate();
    gate->SetName(S("Gate"));
    gate->SetTypeOf(gaAndGate);
    gate->InputConditions.AddCondition(condition("Fire"));
    gate->InputConditions.AddCondition(ignition);
    gate->SetOutputCondition(condition("Explosion"));

    TEventBranch *branch = operations.AddEventBranch();
    branch->SetName(S("Branch"));
    branch->SetInputCondition(condition("Damage"));
    branch->AddOutputSet(condition("Small"));
    branch->AddOutputSet(condition("Large"));
    branch->SetOutputConditions();

    TBarrier *first = operations.AddBarrier();
    first->SetName(S("First"));
    first->SetDemandCondition(leak);
    first->SetConditionOnFailure(condition("Fire"));
    first->SetConditionOnSuccess(condition("Safe"));

    // The pass works like the reference loop in the next test. From the order Late, Gate, Branch,
    // First, the swaps are Late with Gate, Gate with First, Late with Gate and Branch with Late,
    // which makes four exchanges.
    EXPECT_EQ(operations.BubblePass(), 4);
    EXPECT_EQ(Names(operations), (QStringList{S("First"), S("Gate"), S("Late"), S("Branch")}));
    // Lookup by name and IndexOf both follow the new order.
    EXPECT_EQ(operations.GetFromName(S("Late")), late);
    EXPECT_EQ(operations.IndexOf(late), 2);
    // Once ordered, a second pass makes no exchange.
    EXPECT_EQ(operations.BubblePass(), 0);
    // The AND of the event Fire and the condition Ignition gives an event, so every downstream
    // condition becomes an event with Leak as its ancestor; Ignition stays a condition.
    for (const char *name : {"Fire", "Safe", "Explosion", "Damage", "Small", "Large"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(condition(name)->EventOrCondition(), eocEvent);
        EXPECT_EQ(condition(name)->Ancestor(), leak);
    }
    EXPECT_EQ(ignition->EventOrCondition(), eocCondition);
    EXPECT_EQ(messages.count(), 0);

    // A type conflict at a gate stops the pass.
    gate->SetTypeOf(gaOrGate);
    EXPECT_EQ(operations.BubblePass(), -1);
    EXPECT_EQ(condition("Explosion")->EventOrCondition(), eocUndetermined);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.texts()[0],
              S("Condition types prior to OR Gate: \"Gate\" do not match. Press F1 for help"));
}

TEST_F(OperationsTest, BubblePassOrderMatchesPairwiseExchanges)
{
    // The pass as stated: every later operation is compared with the one at i, in order.
    auto reference = [](std::vector<TBasicOperation *> order, int &exchanges) {
        // An operation consumes another when any of its input names appears among the other's
        // output conditions.
        auto consumes = [](const TBasicOperation *consumer, const TBasicOperation *producer) {
            for (int k = 0; k < consumer->InputConditions.Count(); ++k)
                if (producer->OutputConditions.FGetIndex(consumer->InputConditions.FGetCondition(k)->Name()) >= 0)
                    return true;
            return false;
        };
        exchanges = 0;
        // After a swap the scan does not restart: j goes on, comparing the operation now at i with
        // the later ones.
        for (size_t i = 0; i < order.size(); ++i)
            for (size_t j = i + 1; j < order.size(); ++j)
                if (consumes(order[i], order[j])) {
                    std::swap(order[i], order[j]);
                    ++exchanges;
                }
        QStringList names;
        for (const TBasicOperation *operation : order)
            names << operation->Name();
        return names;
    };

    // A fixed seed makes the 20 random rounds repeat on every run.
    std::mt19937 random(20240305);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        TBarrierProject local;
        std::vector<TCondition *> conditions;
        // All conditions are of type condition; the test expects the pass to raise no message at
        // all.
        for (int c = 0; c < 12; ++c) {
            TCondition *made = local.AllConditions.Add();
            made->SetName(S("C") + QString::number(c));
            made->SetEventOrCondition(eocCondition);
            conditions.push_back(made);
        }
        // Picks may repeat, so an operation can consume its own output or two operations can
        // consume each other. The pass must still match the reference's order and exchange count.
        auto any = [&]() { return conditions[random() % conditions.size()]; };
        TBarriers &operations = local.AddDiagram()->DiagramBarriers;
        for (int k = 0; k < 40; ++k) {
            TBasicOperation *operation = nullptr;
            if (random() % 2) {
                TBarrier *barrier = operations.AddBarrier();
                barrier->SetDemandCondition(any());
                barrier->SetConditionOnFailure(any());
                if (random() % 2)
                    barrier->SetConditionOnSuccess(any());
                operation = barrier;
            } else {
                TGate *gate = operations.AddGate();
                gate->SetTypeOf(random() % 2 ? gaAndGate : gaOrGate);
                const int inputs = 1 + int(random() % 3);
                for (int n = 0; n < inputs; ++n)
                    gate->InputConditions.AddCondition(any());
                gate->SetOutputCondition(any());
                operation = gate;
            }
            // Names Op0 to Op39 are unique, which the index-by-name check at the end relies on.
            operation->SetName(S("Op") + QString::number(k));
        }
        // The order before the pass is copied out, so the reference works on the same starting
        // order.
        std::vector<TBasicOperation *> before;
        for (int k = 0; k < operations.Count(); ++k)
            before.push_back(operations.GetObject(k));
        int expectedExchanges = 0;
        const QStringList expected = reference(before, expectedExchanges);
        EXPECT_EQ(operations.BubblePass(), expectedExchanges);
        EXPECT_EQ(Names(operations), expected);
        // After all the swaps, looking up each operation by name must give its current index.
        for (int k = 0; k < operations.Count(); ++k)
            EXPECT_EQ(operations.GetIndex(operations.GetObject(k)->Name()), k);
    }
    EXPECT_EQ(messages.count(), 0);
}

} // namespace
