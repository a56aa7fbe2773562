/*
 * Tests the condition model. Conditions are read from XML attributes with defaults, member names
 * matched in any letter case, and warnings, and written back with a fixed attribute order; an
 * existing element is rewritten in place, so content the model does not know survives. The file
 * also covers copying, the duplicate rules of TConditionList, reading and writing references, and
 * the usage checks and CollectInput, which gathers producers across diagrams and settles a
 * condition's event/condition type and ancestor. ConditionsTest gives each test a fresh document,
 * a fixed clock so that time stamps and generated IDs repeat, a recorder that captures messages
 * instead of showing them, and a project that owns the conditions.
 */
#include "appearance/graphicsoptions.h"
#include "model/conditions.h"
#include "model/operations.h"
#include "model/project.h"
#include "model/supportelements.h"
#include "support/clock.h"
#include "support/errors.h"
#include "support/messages.h"

#include "testsupport.h"

#include <gtest/gtest.h>
#include <ostream>
#include <sstream>

namespace {

/// "Tag:Name" of every child element.
QStringList ReferenceNames(TXMLNode node)
{
    QStringList result;
    // Only child elements are listed, each with its tag and Name attribute, so a reference list
    // can be compared in order.
    for (const TXMLNode &child : ChildElements(node))
        result << NodeName(child) + QLatin1Char(':') + ReadAttributeText(child, "Name");
    return result;
}

QStringList Names(const TAbstractElementsList &list)
{
    QStringList result;
    for (int i = 0; i < list.Count(); ++i)
        result << list.Items(i)->Name();
    return result;
}

class ConditionsTest : public ::testing::Test
{
protected:
    // The node returned belongs to the fixture's document and is replaced by the next Load.
    TXMLNode Load(const QByteArray &xml)
    {
        document.LoadFromText(xml);
        return document.DocumentElement();
    }

    TCondition *AddCondition(const char *name, EventOrConditionType type = eocUndetermined)
    {
        // The condition belongs to project.AllConditions, which lets references and CollectInput
        // find it by name.
        TCondition *condition = project.AllConditions.Add();
        condition->SetName(S(name));
        condition->SetEventOrCondition(type);
        return condition;
    }

    TXMLDocument document;
    // With Now() fixed, an expected ID or time stamp written in a test stays the same on every
    // run.
    ClockOverride clock{QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))};
    MessageRecorder messages;
    TBarrierProject project;
};

// ---- Reading

TEST_F(ConditionsTest, ReadingTakesDefaultsAndNamedMembers)
{
    // Each row's attributes are spliced into one Condition element. Empty attributes give the
    // defaults, and warnings counts the messages expected: one per unknown member name or
    // malformed number. That is why the row with both EventOrCondition and TypeOf empty expects
    // two.
    const struct
    {
        const char *attributes;
        Extended expectedFreq;
        bool visible;
        EventOrConditionType eoc;
        ConditionType typeOf;
        const char *severity;
        int warnings;
    } rows[] = {
        {"", 0, true, eocUndetermined, coInitial, "", 0},
        {R"(ExpectedFreq="0.25" Visible="False" EventOrCondition="Event" Severity="Major" TypeOf="Consequence")", 0.25,
         false, eocEvent, coConsequence, "Major", 0},
        // members are found whatever the letter case
        {R"(EventOrCondition="condition" TypeOf="bOUNDARY")", 0, true, eocCondition, coBoundary, "", 0},
        {R"(Visible="0" TypeOf="Intermediate")", 0, false, eocUndetermined, coIntermediate, "", 0},
        {R"(Visible="true" TypeOf="Critical")", 0, true, eocUndetermined, coCritical, "", 0},
        // a name that is no member warns once and reads as the default
        {R"(TypeOf="Bogus")", 0, true, eocUndetermined, coInitial, "", 1},
        {R"(EventOrCondition="Evnt")", 0, true, eocUndetermined, coInitial, "", 1},
        {R"(EventOrCondition="" TypeOf="")", 0, true, eocUndetermined, coInitial, "", 2},
        // a malformed number warns once and reads as 0
        {R"(ExpectedFreq="1,5")", 0, true, eocUndetermined, coInitial, "", 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.attributes);
        // The recorder is cleared on each pass so that the counts belong to this row alone.
        messages.clear();
        const TXMLNode section =
            Load(QByteArray("<AllConditions><Condition Name=\"A\" ") + row.attributes + "/></AllConditions>");
        TCondition condition;
        condition.ReadXML(section.first_child(), &project);
        EXPECT_EQ(condition.Name(), S("A"));
        EXPECT_EQ(condition.ExpectedFreq(), row.expectedFreq);
        EXPECT_EQ(condition.Visible(), row.visible);
        EXPECT_EQ(condition.EventOrCondition(), row.eoc);
        EXPECT_EQ(condition.TypeOf(), row.typeOf);
        EXPECT_EQ(condition.Severity(), S(row.severity));
        // Only an event is its own ancestor after reading; every other type reads with no
        // ancestor.
        EXPECT_EQ(condition.Ancestor(), row.eoc == eocEvent ? &condition : nullptr);
        EXPECT_FALSE(condition.Measures);
        EXPECT_FALSE(condition.Links);
        EXPECT_EQ(messages.count(), row.warnings) << messages.texts().join(QLatin1Char('|')).toStdString();
        // Reading problems here are warnings, never errors.
        for (const MessageRequest &request : messages.requests())
            EXPECT_EQ(request.kind, MessageKind::Warning);
    }
}

TEST_F(ConditionsTest, UnknownMemberWarningNamesAttributeValueAndElement)
{
    // The warning must quote the attribute, the value it could not match and the condition's name.
    const TXMLNode section = Load(R"(<AllConditions><Condition Name="Leak" TypeOf="Bogus"/></AllConditions>)");
    TCondition condition;
    condition.ReadXML(section.first_child(), &project);
    ASSERT_EQ(messages.count(), 1);
    const QString text = messages.texts().first();
    EXPECT_TRUE(text.contains(S("\"TypeOf\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(S("\"Bogus\""))) << text.toStdString();
    EXPECT_TRUE(text.contains(S("\"Leak\""))) << text.toStdString();
}

TEST_F(ConditionsTest, MissingTypeOfKeepsTheValueTheConditionHad)
{
    const TXMLNode section = Load(R"(<AllConditions><Condition Name="A"/></AllConditions>)");
    TCondition condition;
    condition.SetTypeOf(coBoundary);
    // The coInitial of the defaults row is therefore the fresh object's own value, since a missing
    // TypeOf leaves whatever the condition held.
    condition.ReadXML(section.first_child(), &project);
    EXPECT_EQ(condition.TypeOf(), coBoundary);
}

TEST_F(ConditionsTest, VisibleThatIsNoBooleanAbandonsReading)
{
    const TXMLNode section = Load(R"(<AllConditions><Condition Name="A" Visible="yes"/></AllConditions>)");
    TConditions conditions;
    // Unlike an unknown member name, which only warns, a Visible value the converter cannot read
    // throws EConvertError out of the whole list read.
    EXPECT_THROW(conditions.ReadListFromXML(section, &project), EConvertError);
}

TEST_F(ConditionsTest, CollectionReadsEveryChildWhateverItsTag)
{
    // The comment is skipped, while the element with another tag and the one in another namespace
    // are read as conditions, giving three.
    const TXMLNode section = Load(R"(<AllConditions>
        <Condition Name="A"/>
        <!-- comment -->
        <Hazard Name="B" TypeOf="Critical"/>
        <x:Condition xmlns:x="urn:x" Name="C"/>
      </AllConditions>)");
    TConditions conditions;
    conditions.ReadListFromXML(section, &project);
    ASSERT_EQ(conditions.Count(), 3);
    EXPECT_EQ(conditions.GetCondition(1)->Name(), S("B"));
    EXPECT_EQ(conditions.GetCondition(1)->TypeOf(), coCritical);
    EXPECT_EQ(conditions.GetCondition(2)->Name(), S("C"));
    // The collection keeps the section it was read from as its XNode, which WriteListToXML later
    // writes into.
    EXPECT_EQ(conditions.XNode, section);
}

TEST_F(ConditionsTest, UnresolvedMeasureShowsOneErrorAndIsDropped)
{
    const TXMLNode root = Load(R"(<P>
        <AllMeasures><Measure Name="Alarm"/><Measure Name="Valve"/></AllMeasures>
        <AllConditions><Condition Name="A"><Measures>
          <MeasureReference Name="Alarm"/><MeasureReference Name="Nope"/><MeasureReference Name="Valve"/>
        </Measures></Condition></AllConditions></P>)");
    project.AllMeasures.ReadListFromXML(FindNode(root, "AllMeasures"), &project);
    // Messages are cleared after the measures are read, so the count holds only what reading the
    // conditions reported.
    messages.clear();
    project.AllConditions.ReadListFromXML(FindNode(root, "AllConditions"), &project);

    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.requests()[0].kind, MessageKind::Error);
    EXPECT_EQ(messages.texts().first(), S("Could not find Measure \"Nope\""));
    const TCondition *condition = project.AllConditions.GetCondition(0);
    ASSERT_TRUE(condition->Measures);
    // The unknown reference is dropped with one Error naming it, and the references on either side
    // keep their order.
    EXPECT_EQ(Names(*condition->Measures), (QStringList{S("Alarm"), S("Valve")}));
}

// ---- Writing

TEST_F(ConditionsTest, ConditionWithOnlyANameIsWrittenWithAllFiveAttributes)
{
    const TXMLNode section = Load(R"(<AllConditions><Condition Name="A"/></AllConditions>)");
    TConditions conditions;
    conditions.ReadListFromXML(section, &project);
    // Writing completes the element: every attribute in a fixed order, an ID generated because the
    // file gave none, and Description and TimeStamp children.
    conditions.WriteListToXML();

    ASSERT_EQ(ChildCount(section), 1);
    EXPECT_EQ(NodeXml(ChildAt(section, 0)),
              S(R"(<Condition Name="A" ID="A4535658830" ExpectedFreq="0" Visible="True" )"
                R"(EventOrCondition="Undetermined" Severity="" TypeOf="Initial">)"
                R"(<Description/><TimeStamp TS="2005-12-29"/></Condition>)"));
}

TEST_F(ConditionsTest, NewConditionIsWrittenInOrderWithItsMeasuresAndLinks)
{
    const TXMLNode section = Load("<AllConditions/>");
    TMeasure *alarm = project.AllMeasures.Add();
    alarm->SetName(S("Alarm"));

    TCondition *condition = project.AllConditions.Add();
    condition->SetName(S("Leak"));
    condition->SetID(S("L1"));
    condition->SetDescription(S("Oil"));
    condition->SetExpectedFreq(0.25);
    condition->SetVisible(false);
    condition->SetEventOrCondition(eocEvent);
    condition->SetSeverity(S("Major"));
    condition->SetTypeOf(coConsequence);
    condition->Measures = std::make_unique<TMeasuresList>();
    condition->Measures->AddMeasure(alarm);
    condition->Links = std::make_unique<TLinks>();
    TLink *link = condition->Links->Add();
    link->SetName(S("Manual"));
    link->SetID(S("M1"));
    link->SetRelReference(S("docs/m.pdf"));
    // A condition read from no node is appended to the section given. The measures are written as
    // references by name, and the links as full Link elements with their own attributes and
    // children.
    condition->WriteXML(section);

    EXPECT_EQ(NodeXml(section),
              S(R"(<AllConditions><Condition Name="Leak" ID="L1" ExpectedFreq="0.25" Visible="False" )"
                R"(EventOrCondition="Event" Severity="Major" TypeOf="Consequence">)"
                R"(<Description>Oil</Description><TimeStamp TS="2005-12-29"/>)"
                R"(<Measures><MeasureReference Name="Alarm"/></Measures>)"
                R"(<Links><Link Name="Manual" ID="M1" AbsReference="" RelReference="docs/m.pdf" Abs="False">)"
                R"(<Description/><TimeStamp TS="2005-12-29"/></Link></Links>)"
                R"(</Condition></AllConditions>)"));
}

TEST_F(ConditionsTest, ReadAndWriteKeepsTheFileAsItWas)
{
    const QByteArray original = ReadWholeFile(TestDataPath(S("model/conditions_roundtrip.xml")));
    ASSERT_FALSE(original.isEmpty());
    const TXMLNode root = Load(original);
    project.AllMeasures.ReadListFromXML(FindNode(root, "AllMeasures"), &project);
    project.AllConditions.ReadListFromXML(FindNode(root, "AllConditions"), &project);
    EXPECT_EQ(messages.count(), 0);

    ASSERT_EQ(project.AllConditions.Count(), 2);
    const TCondition *leak = project.AllConditions.GetCondition(0);
    EXPECT_EQ(leak->Description(), S("Oil on the floor"));
    EXPECT_EQ(leak->Ancestor(), leak);
    ASSERT_TRUE(leak->Measures);
    EXPECT_EQ(leak->Measures->Count(), 2); // named twice, kept twice
    ASSERT_TRUE(leak->Links);
    ASSERT_EQ(leak->Links->Count(), 1);
    EXPECT_TRUE(leak->Links->GetLink(0)->Abs());
    EXPECT_EQ(project.AllConditions.GetCondition(1)->TypeOf(), coCritical);

    project.AllMeasures.WriteListToXML();
    project.AllConditions.WriteListToXML();
    // Reading and then writing without changes must reproduce the file as text, character for
    // character.
    EXPECT_EQ(QString::fromUtf8(document.SaveToText()), QString::fromUtf8(original));
}

TEST_F(ConditionsTest, ChangedConditionIsRewrittenInPlaceKeepingUnknownContent)
{
    const TXMLNode root = Load(ReadWholeFile(TestDataPath(S("model/conditions_roundtrip.xml"))));
    project.AllMeasures.ReadListFromXML(FindNode(root, "AllMeasures"), &project);
    project.AllConditions.ReadListFromXML(FindNode(root, "AllConditions"), &project);
    TCondition *leak = project.AllConditions.GetCondition(0);
    leak->SetSeverity(S("Minor"));
    // ExtractMeasure(0) removes the first measure reference.
    leak->Measures->ExtractMeasure(0);
    // Resetting Links removes the list rather than emptying it, and with no list the Links child
    // of the element is left untouched.
    leak->Links.reset();
    project.AllConditions.WriteListToXML();

    const TXMLNode section = FindNode(root, "AllConditions");
    ASSERT_EQ(ChildCount(section), 2);
    const TXMLNode node = ChildAt(section, 0);
    EXPECT_EQ(ReadAttributeText(node, "Severity"), S("Minor"));
    // Owner and Review are unknown to the model and survive because the element is rewritten in
    // place rather than replaced.
    EXPECT_EQ(ReadAttributeText(node, "Owner"), S("plant"));
    EXPECT_TRUE(FindNode(node, "Review"));
    EXPECT_EQ(ReferenceNames(FindNode(node, "Measures")), QStringList{S("MeasureReference:Alarm")});
    EXPECT_TRUE(FindNode(node, "Links")); // no link list: the child is left alone
    // The second element keeps its Hazard tag, because only changed content is written.
    EXPECT_EQ(NodeName(ChildAt(section, 1)), S("Hazard"));
}

// ---- Copying

TEST_F(ConditionsTest, CopyTakesValuesAndListsButNotTheNode)
{
    const TXMLNode root = Load(ReadWholeFile(TestDataPath(S("model/conditions_roundtrip.xml"))));
    project.AllMeasures.ReadListFromXML(FindNode(root, "AllMeasures"), &project);
    project.AllConditions.ReadListFromXML(FindNode(root, "AllConditions"), &project);
    const TCondition *leak = project.AllConditions.GetCondition(0);

    for (const bool newID : {false, true}) {
        SCOPED_TRACE(newID);
        TCondition copy;
        // Both modes copy values, measures and links but never XNode. With newID, the ID is
        // generated and the time stamp is Now(); without it, the source's ID and time stamp are
        // kept.
        copy.CopyFrom(*leak, newID);
        EXPECT_EQ(copy.Name(), S("Leak"));
        EXPECT_EQ(copy.Description(), S("Oil on the floor"));
        EXPECT_EQ(copy.ExpectedFreq(), leak->ExpectedFreq());
        EXPECT_EQ(copy.TypeOf(), coConsequence);
        EXPECT_FALSE(copy.Visible());
        EXPECT_EQ(copy.EventOrCondition(), eocEvent);
        EXPECT_EQ(copy.Severity(), S("Major"));
        EXPECT_FALSE(copy.XNode);
        ASSERT_TRUE(copy.Measures);
        // Measures are shared, so the copy points at the same measure objects, whereas each link
        // is a new object with the same content.
        EXPECT_EQ(copy.Measures->FGetMeasure(0), leak->Measures->FGetMeasure(0)); // the same measure
        ASSERT_TRUE(copy.Links);
        ASSERT_EQ(copy.Links->Count(), 1);
        EXPECT_NE(copy.Links->GetLink(0), leak->Links->GetLink(0)); // links are copied
        EXPECT_EQ(copy.Links->GetLink(0)->AbsReference(), S("https://example.org/manual"));
        if (newID) {
            EXPECT_EQ(copy.ID(), S("Leak4535658830"));
            EXPECT_EQ(copy.TimeStamp().TS(), Now());
        } else {
            EXPECT_EQ(copy.ID(), S("Leak1"));
            EXPECT_EQ(copy.TimeStamp().TS(), leak->TimeStamp().TS());
        }
    }
    EXPECT_EQ(messages.count(), 0);

    // A source without lists leaves the copy without lists.
    TCondition plain;
    TCondition copy;
    // The copy's lists stay null rather than becoming empty lists.
    copy.CopyFrom(plain, false);
    EXPECT_FALSE(copy.Measures);
    EXPECT_FALSE(copy.Links);
}

// ---- Condition lists

TEST_F(ConditionsTest, ConditionListAddsOnceExtractsFirstOccurrenceAndKeepsLastDuplicates)
{
    TCondition *a = AddCondition("a");
    TCondition *b = AddCondition("b");
    TCondition *c = AddCondition("c");

    TConditionList list;
    // AddCondition skips an item already present, so adding a again leaves a, b; Add in the table
    // below appends without that check.
    list.AddCondition(a);
    list.AddCondition(b);
    list.AddCondition(a);
    EXPECT_EQ(Names(list), (QStringList{S("a"), S("b")}));

    const struct
    {
        std::vector<TCondition *> items;
        QStringList afterRemoveDuplicates;
    } rows[] = {
        {{a, b, a}, {S("b"), S("a")}},
        {{a, a, a}, {S("a")}},
        {{a, b, a, b, c, a}, {S("b"), S("c"), S("a")}},
        {{a, b, c}, {S("a"), S("b"), S("c")}},
        {{}, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.afterRemoveDuplicates.join(QLatin1Char(',')).toStdString());
        TConditionList duplicates;
        for (TCondition *condition : row.items)
            duplicates.Add(condition);
        // RemoveDuplicates keeps each item's last occurrence in place. For a, b, a, b, c, a the
        // last b is at 3, the last c at 4 and the last a at 5, which leaves b, c, a.
        duplicates.RemoveDuplicates();
        EXPECT_EQ(Names(duplicates), row.afterRemoveDuplicates);
    }

    TConditionList extract;
    for (TCondition *condition : {a, b, a})
        extract.Add(condition);
    // ExtractCondition looks up the item at the index, here a, and removes that item's first
    // occurrence, which is at 0.
    extract.ExtractCondition(2); // the condition at 2 is a: its first occurrence goes
    EXPECT_EQ(Names(extract), (QStringList{S("b"), S("a")}));
    // An index past the end changes nothing.
    extract.ExtractCondition(5);
    EXPECT_EQ(extract.Count(), 2);
}

TEST_F(ConditionsTest, ConditionListReadsAndWritesReferences)
{
    AddCondition("a");
    AddCondition("b");
    const TXMLNode node = Load(R"(<InputConditions>
        <ConditionReference Name="a"/><ConditionReference Name="x"/>
        <ConditionReference Name="b"/><ConditionReference Name="a"/></InputConditions>)");
    TConditionList list;
    // Each name is resolved in the project. The unknown x gives one Error and is skipped, while
    // the repeated a is kept, so the list follows the file.
    list.ReadReferences(node, &project);

    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.requests()[0].kind, MessageKind::Error);
    EXPECT_EQ(messages.texts().first(), S("Could not find Condition \"x\""));
    EXPECT_EQ(Names(list), (QStringList{S("a"), S("b"), S("a")})); // as the file says
    EXPECT_EQ(list.FGetIndex(S("b")), 1);
    // Lookup by name matches letter case exactly, so "B" gives -1.
    EXPECT_EQ(list.FGetIndex(S("B")), -1);

    messages.clear();
    TConditionList withoutProject;
    // With no project no name resolves, so the list stays empty and each of the four references
    // reports.
    withoutProject.ReadReferences(node, nullptr);
    EXPECT_EQ(withoutProject.Count(), 0);
    EXPECT_EQ(messages.count(), 4);

    // The references are written back into the node they were read from, leaving three now that x
    // is gone.
    list.WriteReferences();
    EXPECT_EQ(ReferenceNames(node), (QStringList{S("ConditionReference:a"), S("ConditionReference:b"),
                                                 S("ConditionReference:a")}));
}

// ---- Use of conditions in a diagram

class ConditionUseTest : public ConditionsTest
{
protected:
    void SetUp() override
    {
        // The global measure option is set for every test, so another test's value does not carry
        // over.
        ShowMeasuresInGraph = false;
        diagram = project.AddDiagram();
        diagram->SetName(S("D"));
    }

    TBarrier *AddBarrier(TCondition *demand, TCondition *failure, TCondition *success, TBarrierDiagram *in = nullptr)
    {
        // The barrier goes into the given diagram, or into the fixture's diagram when none is
        // given.
        TBarrier *barrier = (in ? in : diagram)->DiagramBarriers.AddBarrier();
        barrier->SetDemandCondition(demand);
        barrier->SetConditionOnFailure(failure);
        barrier->SetConditionOnSuccess(success);
        return barrier;
    }

    TGate *AddGate(std::initializer_list<TCondition *> inputs, TCondition *output, GateType type = gaOrGate)
    {
        TGate *gate = diagram->DiagramBarriers.AddGate();
        gate->SetTypeOf(type);
        for (TCondition *input : inputs)
            gate->InputConditions.AddCondition(input);
        gate->SetOutputCondition(output);
        return gate;
    }

    TEventBranch *AddBranch(TCondition *input, std::initializer_list<TCondition *> outputs)
    {
        TEventBranch *branch = diagram->DiagramBarriers.AddEventBranch();
        branch->SetInputCondition(input);
        for (TCondition *output : outputs)
            branch->AddOutputSet(output);
        // This is called once all the output sets have been added.
        branch->SetOutputConditions();
        return branch;
    }

    TBarrierDiagram *diagram = nullptr;
};

TEST_F(ConditionUseTest, UsageChecksFollowTheOperationsOfTheDiagram)
{
    TCondition *demand = AddCondition("Demand");
    TCondition *failure = AddCondition("Failure");
    TCondition *success = AddCondition("Success");
    TCondition *loose = AddCondition("Loose");
    TCondition *both = AddCondition("Both");
    TCondition *gated = AddCondition("Gated");
    TCondition *path = AddCondition("Path");
    TCondition *critical = AddCondition("Critical");
    TCondition *unused = AddCondition("Unused");
    TCondition *twin = AddCondition("Demand"); // another object with the same name

    AddBarrier(demand, failure, success);
    AddGate({}, loose);
    AddGate({}, both);
    AddGate({failure, both}, gated);
    AddBranch(gated, {path});
    // The barrier without demand produces both, but because it has no inputs it counts the same as
    // the input-less gate.
    AddBarrier(nullptr, both, nullptr); // a barrier without demand has no inputs
    diagram->SetCriticalEvent(critical);

    // How each row comes about: failure and gated are produced and also used, so they are
    // intermediate. Loose comes only from a gate without inputs, so it is both a loose output and
    // unused. Both is such an output and also a gate input. The critical event appears in no
    // operation, yet it is not unused.
    const struct
    {
        TCondition *condition;
        bool input, output, looseOutput, intermediate, unUsed;
    } rows[] = {
        {demand, true, false, false, false, false},
        {twin, true, false, false, false, false}, // matched by name
        {failure, true, true, false, true, false},
        {success, false, true, false, false, false},
        {loose, false, false, true, false, true},
        {both, true, false, true, false, false},
        {gated, true, true, false, true, false},
        {path, false, true, false, false, false},
        {critical, false, false, false, false, false},
        {unused, false, false, false, false, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.condition->Name().toStdString() + (row.condition == twin ? " (twin)" : ""));
        EXPECT_EQ(row.condition->CheckUsedAsInput(diagram), row.input);
        EXPECT_EQ(row.condition->CheckUsedAsOutput(diagram), row.output);
        EXPECT_EQ(row.condition->CheckUsedAsLooseOutput(diagram), row.looseOutput);
        EXPECT_EQ(row.condition->CheckIntermediate(diagram), row.intermediate);
        EXPECT_EQ(row.condition->CheckUnUsed(diagram), row.unUsed);
    }

    // Loose only while no producer has inputs, wherever that producer stands.
    AddBarrier(demand, loose, nullptr);
    // A producer with a demand makes loose an ordinary output, even though the input-less gate
    // still produces it.
    EXPECT_FALSE(loose->CheckUsedAsLooseOutput(diagram));
    EXPECT_TRUE(loose->CheckUsedAsOutput(diagram));
}

TEST_F(ConditionUseTest, GetAuxPrefersConsequencesThenIntermediateThenInitial)
{
    TCondition *a = AddCondition("A");
    TCondition *b = AddCondition("B");
    TCondition *c = AddCondition("C");
    TConditionAux *aInitial = diagram->InitialConditions.AddCondition(a);
    TConditionAux *aConsequence = diagram->Consequences.AddCondition(a);
    diagram->InitialConditions.AddCondition(b);
    TConditionAux *bIntermediate = diagram->IntermediateConditions.AddCondition(b);

    ASSERT_NE(aInitial, aConsequence);
    // When a condition stands in several lists, the consequence record wins over the initial one,
    // and the intermediate record wins over the initial one as well.
    EXPECT_EQ(a->GetAux(diagram), aConsequence);
    EXPECT_EQ(b->GetAux(diagram), bIntermediate);
    EXPECT_EQ(c->GetAux(diagram), nullptr);
    EXPECT_EQ(a->GetAux(nullptr), nullptr);
}

TEST_F(ConditionUseTest, CollectInputListsProducersWithLabelsAndSettlesTheAncestor)
{
    TCondition *root1 = AddCondition("Root1", eocEvent);
    root1->SetAncestor(root1);
    TCondition *root2 = AddCondition("Root2", eocEvent);
    root2->SetAncestor(root2);
    TCondition *target = AddCondition("Target");
    TCondition *other = AddCondition("Other");

    TBarrier *onFailure = AddBarrier(root1, target, other);
    TGate *gate = AddGate({root1}, target);
    TEventBranch *branch = AddBranch(root1, {other, target});
    TBarrierDiagram *second = project.AddDiagram();
    TBarrier *onSuccess = AddBarrier(root2, other, target, second);
    AddBarrier(nullptr, target, nullptr); // no demand: no producer

    TObjectStringList producers;
    // The stale entry shows that CollectInput empties the list before filling it.
    producers.Add(nullptr, S("stale"));
    // The return value is the number of producers less one. Four producers give 3, one gives 0,
    // two give 1, and none or a mismatch gives -1.
    EXPECT_EQ(target->CollectInput(&project, producers), 3);
    EXPECT_EQ(messages.count(), 0);

    // Diagrams in order, the operations of each from the last to the first.
    ASSERT_EQ(producers.Count(), 4);
    EXPECT_EQ(producers.GetObject(0), branch);
    // The branch's label is "1" because target is its second output set, at index 1. Each barrier
    // is labelled with the role its output plays, and the gate is labelled Gate.
    EXPECT_EQ(producers.GetString(0), S("1"));
    EXPECT_EQ(producers.GetObject(1), gate);
    EXPECT_EQ(producers.GetString(1), S("Gate"));
    EXPECT_EQ(producers.GetObject(2), onFailure);
    EXPECT_EQ(producers.GetString(2), S("OnFailure"));
    EXPECT_EQ(producers.GetObject(3), onSuccess);
    EXPECT_EQ(producers.GetString(3), S("OnSuccess"));

    EXPECT_EQ(target->EventOrCondition(), eocEvent);
    // The producers descend from two different root events, so target becomes an event and its own
    // ancestor.
    EXPECT_EQ(target->Ancestor(), target); // Root1 and Root2 merge here
}

TEST_F(ConditionUseTest, CollectInputAncestorCases)
{
    TCondition *root = AddCondition("Root", eocEvent);
    root->SetAncestor(root);
    TCondition *state = AddCondition("State", eocCondition);

    {
        SCOPED_TRACE("one producer of an event: the event it descends from");
        TCondition *child = AddCondition("Child");
        AddBarrier(root, child, nullptr);
        TObjectStringList producers;
        EXPECT_EQ(child->CollectInput(&project, producers), 0);
        EXPECT_EQ(child->EventOrCondition(), eocEvent);
        EXPECT_EQ(child->Ancestor(), root);
    }
    {
        SCOPED_TRACE("two producers descending from the same event");
        TCondition *child = AddCondition("Same");
        AddBarrier(root, child, nullptr);
        AddGate({root}, child);
        TObjectStringList producers;
        EXPECT_EQ(child->CollectInput(&project, producers), 1);
        EXPECT_EQ(child->Ancestor(), root);
    }
    {
        SCOPED_TRACE("an event nothing produces is its own root");
        TCondition *orphan = AddCondition("Orphan", eocEvent);
        AddBarrier(nullptr, orphan, nullptr); // without demand it produces nothing
        TObjectStringList producers;
        // The barrier without demand is not counted as a producer, so none are found, the result
        // is -1 and the event stays its own root.
        EXPECT_EQ(orphan->CollectInput(&project, producers), -1);
        EXPECT_EQ(producers.Count(), 0);
        EXPECT_EQ(orphan->Ancestor(), orphan);
    }
    {
        SCOPED_TRACE("a condition has no ancestor");
        TCondition *child = AddCondition("Conditional");
        // Finding that a condition-typed demand produces it clears the ancestor set here.
        child->SetAncestor(root);
        AddBarrier(state, child, nullptr);
        TObjectStringList producers;
        EXPECT_EQ(child->CollectInput(&project, producers), 0);
        EXPECT_EQ(child->EventOrCondition(), eocCondition);
        EXPECT_EQ(child->Ancestor(), nullptr);
    }
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(ConditionUseTest, CollectInputStopsAtATypeMismatch)
{
    TCondition *event = AddCondition("Event", eocEvent);
    TCondition *state = AddCondition("State", eocCondition);
    TCondition *undetermined = AddCondition("Undetermined");

    const struct
    {
        const char *name;
        // The barriers are read from the last one added. The first one read sets the type and a
        // later mismatch stops the collection. Mixed reads state first and so ends as a condition;
        // Late unsettled reads event first and ends as an event.
        std::vector<TCondition *> demands; // one barrier per demand, read last to first
        EventOrConditionType typeAfter;
    } rows[] = {
        {"Mixed", {event, state}, eocCondition},
        {"Reverse", {state, event}, eocEvent},
        {"Unsettled", {undetermined}, eocUndetermined},
        {"Late unsettled", {undetermined, event}, eocEvent},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        messages.clear();
        TCondition *target = AddCondition(row.name);
        for (TCondition *demand : row.demands)
            AddBarrier(demand, target, nullptr);
        TObjectStringList producers;
        // Even a single undetermined producer counts as a mismatch, and every mismatch empties the
        // producers and returns -1.
        EXPECT_EQ(target->CollectInput(&project, producers), -1);
        EXPECT_EQ(producers.Count(), 0);
        EXPECT_EQ(target->EventOrCondition(), row.typeAfter);
        ASSERT_EQ(messages.count(), 1);
        const MessageRequest &request = messages.requests()[0];
        EXPECT_EQ(request.kind, MessageKind::Error);
        EXPECT_EQ(request.helpContext, 5012);
        // Exactly one Error is reported, with help context 5012 and the condition's name quoted in
        // the text.
        EXPECT_EQ(request.text, S("Condition types prior to Condition: \"") + S(row.name)
                                    + S("\" do not match. Press F1 for help"));
    }
}

TEST_F(ConditionUseTest, ChecksWithoutDiagramOrProjectAnswerSafely)
{
    TCondition *a = AddCondition("A", eocEvent);
    // Without a diagram the condition is not found in use, so every use check is false and only
    // CheckUnUsed is true.
    EXPECT_FALSE(a->CheckUsedAsInput(nullptr));
    EXPECT_FALSE(a->CheckUsedAsOutput(nullptr));
    EXPECT_FALSE(a->CheckUsedAsLooseOutput(nullptr));
    EXPECT_TRUE(a->CheckUnUsed(nullptr));
    TObjectStringList producers;
    // Without a project there are no producers, so the result is -1 and the event stays its own
    // ancestor.
    EXPECT_EQ(a->CollectInput(nullptr, producers), -1);
    EXPECT_EQ(a->Ancestor(), a);
}

} // namespace
