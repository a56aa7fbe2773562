/*
 * Exercises the element model against a pinned clock and a message recorder. It covers reading and
 * writing each element's common XML (name, ID, description, time stamp), ID generation, and
 * collections whose name index must follow renames, moves and removals. It also covers reference
 * lists that resolve names against a collection, TObjectStringList pairing, and the two view
 * positions. The fixture resets the global ShowMeasuresInGraph before and after each test because
 * the position code reads it. TTestElements is a concrete collection whose reader first runs the
 * base reader and then adds one TTestElement per matching child.
 */
#include "appearance/graphicsoptions.h"
#include "model/elements.h"
#include "support/clock.h"
#include "support/environment.h"
#include "support/errors.h"
#include "support/messages.h"

#include "testsupport.h"

#include <gtest/gtest.h>
#include <ostream>
#include <random>

namespace {

// Element that writes its node under the tag TestElement with one extra attribute, so tests can
// see both the common part and element-specific data survive.
class TTestElement : public TAbstractElement
{
public:
    // writeOwnNode reuses the element's existing or matching node where there is one (see the
    // attach and in-place tests below), so Extra overwrites an earlier value rather than adding a
    // second node.
    void WriteXML(TXMLNode parent) override
    {
        const TXMLNode node = writeOwnNode(parent, "TestElement");
        SetAttribute(node, "Extra", Extra);
    }
    // ReadCommonXML runs first, so Name, ID, Description, TimeStamp and XNode are set before
    // Extra; if it throws EConvertError on a bad stamp, Extra is not read.
    void ReadXML(TXMLNode node)
    {
        ReadCommonXML(node);
        Extra = ReadAttributeText(node, "Extra");
    }
    QString Extra;
};

// Adds nothing to its base; it exists so FindInstanceOf can tell an exact-type match from a
// derived one.
class TSpecialTestElement : public TTestElement
{
};

class TTestElements : public TAbstractElements
{
public:
    // Appends a fresh unnamed element and returns it typed as TTestElement.
    TTestElement *Add() { return addNew<TTestElement>(); }
    // The name is set after the element has joined the collection, so name lookups depend on the
    // collection noticing the rename.
    TTestElement *Add(const QString &name)
    {
        TTestElement *element = Add();
        element->SetName(name);
        return element;
    }
    TTestElement *GetTestElement(int index) const { return item<TTestElement>(index); }
    // The base reader runs first and stores the section as the collection's XNode; then each child
    // whose tag, without prefix, is exactly TestElement becomes a new element in document order.
    void ReadListFromXML(TXMLNode node, TBarrierProject *project) override
    {
        TAbstractElements::ReadListFromXML(node, project);
        forEachChildElement(node, "TestElement", [this](TXMLNode child) { Add()->ReadXML(child); });
    }
};

// Names in collection order, used to compare against Split lists.
QStringList Names(const TAbstractElements &collection)
{
    QStringList result;
    for (int i = 0; i < collection.Count(); ++i)
        result << collection.GetItem(i)->Name();
    return result;
}

// Same for a reference list, whose items point at elements owned by another collection.
QStringList Names(const TAbstractElementsList &list)
{
    QStringList result;
    for (int i = 0; i < list.Count(); ++i)
        result << list.Items(i)->Name();
    return result;
}

/// "Tag:Name" of every element child, in document order.
QStringList ChildNames(TXMLNode node)
{
    QStringList result;
    for (int i = 0; i < ChildCount(node); ++i)
        result << NodeName(ChildAt(node, i)) + QLatin1Char(':') + ReadAttributeText(ChildAt(node, i), "Name");
    return result;
}

// An empty input gives an empty list, because QString::split on an empty string would yield one
// empty entry.
QStringList Split(const char *commaSeparated)
{
    const QString text = S(commaSeparated);
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char(','));
}

// Pins the clock at 2024-03-05 14:07:09, so generated IDs and stamps are predictable, and captures
// every message instead of showing it.
class ElementsTest : public ::testing::Test
{
protected:
    // ShowMeasuresInGraph picks which of a position's two points is current; resetting it on both
    // sides keeps one test's setting from leaking into the next.
    void SetUp() override { ShowMeasuresInGraph = false; }
    void TearDown() override { ShowMeasuresInGraph = false; }

    // Replaces the fixture's document with the given text and returns its root, which most tests
    // use as the section.
    TXMLNode Load(const char *xml)
    {
        document.LoadFromText(QByteArray(xml));
        return document.DocumentElement();
    }

    TXMLDocument document;
    ClockOverride clock{QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))};
    MessageRecorder messages;
};

// ---- Reading and writing the common part

TEST_F(ElementsTest, NodeWithOnlyANameGetsGeneratedIdEmptyDescriptionAndDefaultStamp)
{
    // The description is set beforehand to show that reading a node without a Description child
    // leaves it as it was.
    const TXMLNode section = Load(R"(<Section><TestElement Name="A"/></Section>)");
    TTestElement element;
    element.SetDescription(S("left over"));
    element.ReadXML(ChildAt(section, 0));

    EXPECT_EQ(element.Name(), S("A"));
    EXPECT_EQ(element.ID(), S("A4535658830")); // 2024-03-05 14:07:09 is tick 4535658829.86
    EXPECT_EQ(element.Description(), S("left over")); // no Description child: left as it was
    // With no TimeStamp child the stamp takes the default 38715.0, which is written back as
    // 2005-12-29 below.
    EXPECT_EQ(element.TimeStamp().TS(), 38715.0);
    EXPECT_EQ(messages.count(), 0);

    element.SetDescription(QString());
    // The element still holds the node it was read from, so writing reuses it and the section
    // keeps one child.
    element.WriteXML(section);
    ASSERT_EQ(ChildCount(section), 1); // written in place, not appended
    const TXMLNode node = ChildAt(section, 0);
    EXPECT_EQ(ReadAttributeText(node, "ID"), S("A4535658830"));
    EXPECT_EQ(NodeText(FindNode(node, "Description")), QString());
    EXPECT_EQ(ReadAttributeText(FindNode(node, "TimeStamp"), "TS"), S("2005-12-29"));
}

TEST_F(ElementsTest, TimeStampIsWrittenWithTimeOnlyWhenNotMidnight)
{
    const struct
    {
        const char *read;
        QDateTime value;
        const char *written;
    } rows[] = {
        {"2024-03-05 14:07:09", QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), "2024-03-05 14:07:09"},
        {"2024-03-05 00:00:00", QDateTime(QDate(2024, 3, 5), QTime(0, 0)), "2024-03-05"},
        {"2024-03-05", QDateTime(QDate(2024, 3, 5), QTime(0, 0)), "2024-03-05"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.read);
        // Splices row.read into the TS attribute; the element already has an ID, so none is
        // generated.
        const QByteArray xml = QByteArray(R"(<S><TestElement Name="A" ID="A1"><TimeStamp TS=")") + row.read
                               + QByteArray(R"("/></TestElement></S>)");
        document.LoadFromText(xml);
        TTestElement element;
        element.ReadXML(ChildAt(document.DocumentElement(), 0));
        EXPECT_DOUBLE_EQ(element.TimeStamp().TS(), DateTimeFromQDateTime(row.value));
        // Writing into the same root reuses element.XNode, so FindNode on it sees the rewritten
        // stamp: the time part appears only when it is not midnight.
        element.WriteXML(document.DocumentElement());
        EXPECT_EQ(ReadAttributeText(FindNode(element.XNode, "TimeStamp"), "TS"), S(row.written));
    }
}

TEST_F(ElementsTest, UnreadableTimeStampAbandonsReading)
{
    // Text that is not a date makes ReadXML throw EConvertError instead of falling back to the
    // default stamp.
    const TXMLNode section = Load(R"(<S><TestElement Name="A" ID="A1"><TimeStamp TS="yesterday"/></TestElement></S>)");
    TTestElement element;
    EXPECT_THROW(element.ReadXML(ChildAt(section, 0)), EConvertError);
}

TEST_F(ElementsTest, ReadingKeepsIdAndDescriptionOfTheNode)
{
    const TXMLNode section = Load(
        R"(<S><TestElement Name="Pump" ID="P-7"><Description>line 1&#10;line 2</Description></TestElement></S>)");
    TTestElement element;
    element.ReadXML(ChildAt(section, 0));
    EXPECT_EQ(element.ID(), S("P-7"));
    EXPECT_EQ(element.Description(), S("line 1\nline 2"));
    // XNode records the node read from, which later writes reuse.
    EXPECT_EQ(element.XNode, ChildAt(section, 0));
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(ElementsTest, WriteThenReadKeepsWhatTheModelDoesNotKnow)
{
    document.LoadFromFile(TestDataPath(S("model/elements_unknown_content.xml")), ProjectFileSizeLimit);
    TTestElements elements;
    const TXMLNode section = FindNode(document.DocumentElement(), "Section");
    // The section holds two TestElement children with an Other child between them; only the
    // TestElement ones become elements.
    elements.ReadListFromXML(section, nullptr);
    ASSERT_EQ(Names(elements), Split("Pump,Valve")); // "Other" is not this collection's tag

    TTestElement *pump = elements.GetTestElement(0);
    EXPECT_EQ(pump->Description(), S("Feeds the tank"));
    pump->SetDescription(S("Feeds both tanks"));
    pump->Extra = S("new");
    // Each element is written into its own node, so attributes, children and comments the model
    // never reads survive; this is checked after a text round trip.
    elements.WriteListToXML();

    TXMLDocument reloaded;
    reloaded.LoadFromText(document.SaveToText());
    const TXMLNode node = ChildAt(FindNode(reloaded.DocumentElement(), "Section"), 0);
    EXPECT_EQ(ReadAttributeText(node, "Colour"), S("Teal"));
    EXPECT_EQ(ReadAttributeText(node, "Extra"), S("new"));
    EXPECT_EQ(ReadAttributeText(FindNode(node, "TimeStamp"), "Editor"), S("someone"));
    EXPECT_EQ(ReadAttributeText(FindNode(FindNode(node, "Notes"), "Note"), "Text"), S("checked"));
    // Writing keeps the document order, with Other still between the two elements.
    EXPECT_EQ(ChildNames(FindNode(reloaded.DocumentElement(), "Section")),
              Split("TestElement:Pump,Other:Pump,TestElement:Valve"));
    EXPECT_TRUE(reloaded.SaveToText().contains("<!-- kept as it is -->"));

    TTestElements again;
    again.ReadListFromXML(FindNode(reloaded.DocumentElement(), "Section"), nullptr);
    EXPECT_EQ(again.GetTestElement(0)->Description(), S("Feeds both tanks"));
    // The ID is kept from the document, not regenerated from the pinned clock, which would give
    // Pump4535658830.
    EXPECT_EQ(again.GetTestElement(0)->ID(), S("Pump3871500000"));
    EXPECT_DOUBLE_EQ(again.GetTestElement(0)->TimeStamp().TS(),
                     DateTimeFromQDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))));
    // Valve had no Description or TimeStamp; writing added both.
    EXPECT_TRUE(FindNode(again.GetTestElement(1)->XNode, "Description"));
    EXPECT_EQ(ReadAttributeText(FindNode(again.GetTestElement(1)->XNode, "TimeStamp"), "TS"), S("2005-12-29"));
}

TEST_F(ElementsTest, ElementWithoutNodeAttachesToTheChildOfItsTagAndNameOrAppends)
{
    // The Other child shares the name B but not the tag, so it is never matched.
    const TXMLNode section = Load(R"(<S><Other Name="B"/><TestElement Name="B" Keep="1"/></S>)");
    TTestElement existing;
    existing.SetName(S("B"));
    // With no XNode, WriteXML attaches to the TestElement child named B and keeps its Keep
    // attribute.
    existing.WriteXML(section);
    EXPECT_EQ(ReadAttributeText(existing.XNode, "Keep"), S("1"));

    TTestElement fresh;
    fresh.SetName(S("C"));
    // No child matches C, so a new node is appended at the end of the section.
    fresh.WriteXML(section);
    EXPECT_EQ(ChildNames(section), Split("Other:B,TestElement:B,TestElement:C"));
}

TEST_F(ElementsTest, ReadingMatchesTheTagWithoutItsPrefix)
{
    // v:TestElement matches once its prefix is dropped; TestElementX does not, because the local
    // name must be exactly TestElement.
    const TXMLNode section = Load(
        R"(<S xmlns:v="urn:v"><v:TestElement Name="A" ID="1"/><TestElementX Name="B" ID="2"/><TestElement Name="C" ID="3"/></S>)");
    TTestElements elements;
    elements.ReadListFromXML(section, nullptr);
    EXPECT_EQ(Names(elements), Split("A,C"));
    EXPECT_EQ(elements.XNode, section);
}

// ---- Identity

TEST_F(ElementsTest, NewIdIsTheNamePrefixAndTheTickRoundedHalfToEven)
{
    // The tick is a hundred-thousandth of a day: noon on 2005-12-29 gives 3871550000, 50000 ticks
    // past midnight's 3871500000, so one tick is 0.864 s. Thus 0.432 s is 0.5 tick and rounds to
    // the even 0, and 1.296 s is 1.5 ticks and rounds to the even 2. An empty name gives a bare
    // number. A long name has each word capitalised, spaces turned to underscores and is cut to 20
    // characters, as in My_Barrier_1_With_A_.
    const struct
    {
        const char *name;
        QDateTime now;
        const char *id;
    } rows[] = {
        {"A", QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), "A4535658830"},
        {"", QDateTime(QDate(2005, 12, 29), QTime(12, 0)), "3871550000"},
        {"my barrier 1 with a very long name", QDateTime(QDate(2005, 12, 29), QTime(12, 0)),
         "My_Barrier_1_With_A_3871550000"},
        // 0.432 s and 1.296 s are exactly half a tick past a whole one.
        {"x", QDateTime(QDate(2005, 12, 29), QTime(0, 0, 0, 432)), "X3871500000"},
        {"x", QDateTime(QDate(2005, 12, 29), QTime(0, 0, 1, 296)), "X3871500002"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        clock.set(row.now);
        TTestElement element;
        element.SetName(S(row.name));
        // A prior ID is set to show that SetNewID replaces it rather than keeping it.
        element.SetID(S("old"));
        element.SetNewID();
        EXPECT_EQ(element.ID(), S(row.id));
    }
}

// DefineID warns, naming the element, and leaves the ID alone when one exists; it generates one
// silently only when the ID is empty.
TEST_F(ElementsTest, DefineIdWarnsAndKeepsAnExistingId)
{
    TTestElement element;
    element.SetName(S("Pump"));
    element.SetID(S("P1"));
    element.DefineID();
    EXPECT_EQ(element.ID(), S("P1"));
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.requests()[0].kind, MessageKind::Warning);
    EXPECT_EQ(messages.texts()[0], S("This element Pump already has an ID"));

    // With the ID cleared, DefineID builds one from the name and the pinned clock, and the message
    // count stays at one.
    element.SetID(QString());
    element.DefineID();
    EXPECT_EQ(element.ID(), S("Pump4535658830"));
    EXPECT_EQ(messages.count(), 1);
}

TEST_F(ElementsTest, CopyAttributesCopiesIdentityAndStampButNotTheNode)
{
    // The source is read from a node, so it has an XNode that the copy must not take.
    const TXMLNode section = Load(R"(<S><TestElement Name="Src" ID="S1"><Description>d</Description>)"
                                  R"(<TimeStamp TS="2020-01-02 03:04:05"/></TestElement></S>)");
    TTestElement source;
    source.ReadXML(ChildAt(section, 0));
    TTestElement copy;
    copy.CopyAttributes(source);
    EXPECT_EQ(copy.Name(), S("Src"));
    EXPECT_EQ(copy.ID(), S("S1"));
    EXPECT_EQ(copy.Description(), S("d"));
    EXPECT_EQ(copy.TimeStamp().TS(), source.TimeStamp().TS());
    EXPECT_FALSE(copy.XNode);

    // When the source has no ID, the copy gets a freshly generated one from its name and the clock
    // rather than an empty ID, with no warning.
    source.SetID(QString());
    copy.CopyAttributes(source);
    EXPECT_EQ(copy.ID(), S("Src4535658830"));
    EXPECT_EQ(messages.count(), 0);

    // TimeStampNow sets the stamp from the pinned clock.
    copy.TimeStampNow();
    EXPECT_DOUBLE_EQ(copy.TimeStamp().TS(), DateTimeFromQDateTime(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))));
    EXPECT_EQ(copy.CaseType(), 0);
}

// ---- Collections

TEST_F(ElementsTest, LookupsByNameAreExactWhileUniqueNameFoldsCase)
{
    TTestElements elements;
    TTestElement *pump = elements.Add(S("pump"));
    TTestElement *capital = elements.Add(S("Pump"));
    TTestElement *other = elements.Add(S("Pümp"));
    // "pump" and "Pump" collide once ASCII letters are folded, so neither counts as unique.
    EXPECT_FALSE(elements.UniqueName(pump));
    EXPECT_FALSE(elements.UniqueName(capital));
    EXPECT_TRUE(elements.UniqueName(other)); // only ASCII letters fold
    EXPECT_EQ(elements.GetIndex(S("Pump")), 1);
    // GetIndex compares names exactly, so a different case is not found.
    EXPECT_EQ(elements.GetIndex(S("PUMP")), -1);
    EXPECT_EQ(elements.IndexOf(capital), 1);

    // The stranger is not in the collection, so IndexOf gives -1, yet UniqueName still checks it
    // against every member. It counts as unique because Ü and ü are not folded.
    TTestElement stranger;
    stranger.SetName(S("PÜMP"));
    EXPECT_EQ(elements.IndexOf(&stranger), -1);
    EXPECT_TRUE(elements.UniqueName(&stranger));
    // An index out of range on either side gives nullptr instead of failing.
    EXPECT_EQ(elements.GetItem(-1), nullptr);
    EXPECT_EQ(elements.GetItem(3), nullptr);
}

TEST_F(ElementsTest, GetIndexOfIdIgnoresTheEmptyId)
{
    // Element a has an empty ID, yet looking up the empty ID finds nothing. Duplicate IDs give the
    // first match, and IDs are compared case-sensitively.
    TTestElements elements;
    elements.Add(S("a"))->SetID(QString());
    elements.Add(S("b"))->SetID(S("B1"));
    elements.Add(S("c"))->SetID(S("B1"));
    EXPECT_EQ(elements.GetIndexOfID(QString()), -1);
    EXPECT_EQ(elements.GetIndexOfID(S("B1")), 1);
    EXPECT_EQ(elements.GetIndexOfID(S("b1")), -1);
}

TEST_F(ElementsTest, NameIndexFollowsRenamesMovesAndRemovesWithTheFirstMatchWinning)
{
    // Duplicate names make GetIndex return the lowest index holding the name, and the index must
    // stay right as that lowest holder changes.
    TTestElements elements;
    for (const char *name : {"a", "b", "a", "c", "b"})
        elements.Add(S(name));
    EXPECT_EQ(elements.GetIndex(S("a")), 0);
    EXPECT_EQ(elements.GetIndex(S("b")), 1);

    elements.GetItem(0)->SetName(S("z")); // the first "a" leaves: the second one is found
    EXPECT_EQ(elements.GetIndex(S("a")), 2);
    EXPECT_EQ(elements.GetIndex(S("z")), 0);
    elements.GetItem(4)->SetName(S("a")); // a later duplicate does not win
    EXPECT_EQ(elements.GetIndex(S("a")), 2);
    elements.GetItem(0)->SetName(S("a")); // an earlier one does
    EXPECT_EQ(elements.GetIndex(S("a")), 0);
    EXPECT_EQ(elements.GetIndex(S("z")), -1);

    elements.Move(0, 4); // [b a c a a]
    EXPECT_EQ(Names(elements), Split("b,a,c,a,a"));
    EXPECT_EQ(elements.GetIndex(S("a")), 1);
    EXPECT_EQ(elements.GetIndex(S("b")), 0);
    elements.Remove(0); // [a c a a]
    EXPECT_EQ(elements.GetIndex(S("b")), -1);
    EXPECT_EQ(elements.GetIndex(S("c")), 1);
    // Lookup by pointer also follows the shifts caused by the move and the removal.
    EXPECT_EQ(elements.IndexOf(elements.GetItem(3)), 3);

    // Clear empties the name index too, and adding afterwards starts it afresh.
    elements.Clear();
    EXPECT_EQ(elements.GetIndex(S("a")), -1);
    elements.Add(S("a"));
    EXPECT_EQ(elements.GetIndex(S("a")), 0);
}

TEST_F(ElementsTest, NameIndexAgreesWithAScanOverRandomChanges)
{
    // Long names fill the store of indexed names quickly, so renames and removals also make the
    // index start afresh; each name is also looked up as an attribute of a document.
    QStringList pool = Split("a,b,c,A,x,,y");
    // Adds two long names and a non-ASCII UTF-8 name; the pool has no duplicates, so pool.indexOf
    // maps each name to its own node.
    pool << QString(3000, QLatin1Char('L')) << QString(2500, QLatin1Char('M')) << S("\xc3\xa9t\xc3\xa9");
    // One E node per pool name, each holding that name as its Name attribute, so
    // GetIndexOfAttribute can be checked against the same expected index as GetIndex.
    pugi::xml_document document;
    std::vector<pugi::xml_node> named;
    for (const QString &name : pool) {
        named.push_back(document.append_child("E"));
        named.back().append_attribute("Name").set_value(name.toUtf8().constData());
    }
    // A fixed seed makes the sequence repeatable, so a failing step can be reproduced.
    std::mt19937 random(20240305);
    auto pick = [&random](int count) { return int(random() % unsigned(count)); };
    TTestElements elements;
    for (int step = 0; step < 3000; ++step) {
        // Values 0 to 3 add, and so does any step on an empty collection since the other
        // operations need an item. Values 4 to 6 rename, 7 removes and 8 moves. Value 9 clears
        // only once in fifty tries.
        const int operation = pick(10);
        const int count = elements.Count();
        if (operation < 4 || count == 0)
            elements.Add(pool[pick(int(pool.size()))]);
        else if (operation < 7)
            elements.GetItem(pick(count))->SetName(pool[pick(int(pool.size()))]);
        else if (operation < 8)
            elements.Remove(pick(count));
        else if (operation < 9)
            elements.Move(pick(count), pick(count));
        else if (pick(50) == 0)
            elements.Clear();

        // Works out the expected result by a plain scan for the first element whose name is equal.
        for (const QString &name : pool) {
            int expected = -1;
            for (int i = 0; i < elements.Count() && expected < 0; ++i)
                if (elements.GetItem(i)->Name() == name)
                    expected = i;
            ASSERT_EQ(elements.GetIndex(name), expected) << "step " << step << " name " << name.toStdString();
            ASSERT_EQ(elements.GetIndexOfAttribute(named[size_t(pool.indexOf(name))], "Name"), expected)
                << "step " << step << " name " << name.toStdString();
        }
        // Every element must be found by pointer at its own position after each step.
        for (int i = 0; i < elements.Count(); ++i)
            ASSERT_EQ(elements.IndexOf(elements.GetItem(i)), i) << "step " << step;
    }
}

TEST_F(ElementsTest, MoveTakesOutAndReinserts)
{
    // Move takes the item out and inserts it at the target index of the shortened list. For {0,2},
    // A leaves B,C,D and goes in at 2, giving B,C,A,D. Out-of-range indexes change nothing.
    const struct
    {
        int from, to;
        const char *result;
    } rows[] = {
        {0, 2, "B,C,A,D"},
        {3, 0, "D,A,B,C"},
        {1, 1, "A,B,C,D"},
        {0, 4, "A,B,C,D"}, // out of range: nothing happens
        {-1, 2, "A,B,C,D"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.result);
        TTestElements elements;
        for (const char *name : {"A", "B", "C", "D"})
            elements.Add(S(name));
        elements.Move(row.from, row.to);
        EXPECT_EQ(Names(elements), Split(row.result));
    }
}

TEST_F(ElementsTest, RemoveDeletesTheNodeOnlyFromTheSection)
{
    const TXMLNode root = Load(R"(<R><S><TestElement Name="A" ID="1"/><TestElement Name="B" ID="2"/></S>)"
                               R"(<Elsewhere><TestElement Name="C" ID="3"/></Elsewhere></R>)");
    const TXMLNode section = FindNode(root, "S");
    TTestElements elements;
    elements.ReadListFromXML(section, nullptr);
    // C is read from the node under Elsewhere, so its XNode lies outside the collection's section.
    elements.Add(S("C"))->ReadXML(ChildAt(FindNode(root, "Elsewhere"), 0));
    elements.Add(S("D")); // never written: no node

    elements.Remove(0);
    EXPECT_EQ(ChildNames(section), Split("TestElement:B"));
    // Removing an element deletes its node only when that node is a child of the collection's
    // section.
    elements.Remove(1); // C's node is not in the section
    EXPECT_EQ(ChildCount(FindNode(root, "Elsewhere")), 1);
    // D has no node, so removing it only drops the element; index 7 is out of range and ignored.
    elements.Remove(1);
    elements.Remove(7);
    EXPECT_EQ(Names(elements), Split("B"));

    // Clear drops the elements but leaves their nodes in the document.
    elements.Clear();
    EXPECT_EQ(elements.Count(), 0);
    EXPECT_EQ(ChildNames(section), Split("TestElement:B"));
}

TEST_F(ElementsTest, MoveXmlKeepsTheSectionInTheCollectionOrder)
{
    const struct
    {
        int from, to;
        const char *result;
    } rows[] = {
        {1, 2, "A,C,B,D"},
        {2, 1, "A,C,B,D"},
        {0, 3, "B,C,D,A"},
        {3, 0, "D,A,B,C"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.result);
        // The Other node sits between A and B, so MoveXML must position the TestElement nodes
        // around a node the collection does not own.
        const TXMLNode root = Load(R"(<R><S><TestElement Name="A" ID="1"/><Other Name="x"/>)"
                                   R"(<TestElement Name="B" ID="2"/><TestElement Name="C" ID="3"/>)"
                                   R"(<TestElement Name="D" ID="4"/></S></R>)");
        TTestElements elements;
        elements.ReadListFromXML(FindNode(root, "S"), nullptr);
        elements.MoveXML(row.from, row.to, "TestElement");
        EXPECT_EQ(Names(elements), Split(row.result));
        QStringList documentOrder;
        // Keeps only TestElement entries; mid(12) strips the 12-character "TestElement:" prefix to
        // leave the name.
        for (const QString &entry : ChildNames(FindNode(root, "S")))
            if (entry.startsWith(QLatin1String("TestElement:")))
                documentOrder << entry.mid(12);
        EXPECT_EQ(documentOrder, Split(row.result));
    }
}

TEST_F(ElementsTest, MoveXmlWritesElementsThatHaveNoNodeYet)
{
    // B is added without a node, so MoveXML has to write it before it can put it first in the
    // section.
    const TXMLNode section = Load(R"(<S><TestElement Name="A" ID="1"/></S>)");
    TTestElements elements;
    elements.ReadListFromXML(section, nullptr);
    elements.Add(S("B"))->SetID(S("2"));
    elements.MoveXML(1, 0, "TestElement");
    EXPECT_EQ(Names(elements), Split("B,A"));
    EXPECT_EQ(ChildNames(section), Split("TestElement:B,TestElement:A"));
}

// ---- Reference lists

TEST_F(ElementsTest, RemoveDuplicatesKeepsFirstOccurrencesInOrder)
{
    TTestElements elements;
    for (const char *name : {"a", "b", "c"})
        elements.Add(S(name));
    TAbstractElementsList list;
    for (int index : {0, 1, 0, 2, 1})
        list.Add(elements.GetItem(index));
    list.RemoveDuplicates();
    EXPECT_EQ(Names(list), Split("a,b,c"));

    // The copy starts with c to show that CopyFrom replaces the list's items rather than appending
    // to them.
    TAbstractElementsList copy;
    copy.Add(elements.GetItem(2));
    copy.CopyFrom(list);
    EXPECT_EQ(Names(copy), Split("a,b,c"));
    // The list holds the same pointers as the collection, not copies.
    EXPECT_EQ(copy.Items(0), elements.GetItem(0));
    EXPECT_EQ(copy.FGetIndex(S("c")), 2);
    EXPECT_EQ(copy.FGetIndex(S("C")), -1);
    // Extract removes the first entry and returns its pointer.
    EXPECT_EQ(copy.Extract(0), elements.GetItem(0));
    EXPECT_EQ(Names(copy), Split("b,c"));
}

TEST_F(ElementsTest, ReferenceToAMissingNameShowsOneErrorAndIsDropped)
{
    TTestElements measures;
    for (const char *name : {"M1", "M2"})
        measures.Add(S(name));
    const TXMLNode node = Load(R"(<Measures><MeasureReference Name="M2"/><MeasureReference Name="m1"/>)"
                               R"(<AnyTag Name="M1"/><MeasureReference/></Measures>)");
    TAbstractElementsList list;
    list.ReadReferencesFrom(node, measures, MsgCouldNotFindMeasure);

    EXPECT_EQ(Names(list), Split("M2,M1"));
    EXPECT_EQ(list.XNode, node);
    ASSERT_EQ(messages.count(), 2);
    EXPECT_EQ(messages.requests()[0].kind, MessageKind::Error);
    // Each message is the kind's prefix followed by the name in double quotes.
    EXPECT_EQ(messages.texts(), (QStringList{S("Could not find Measure \"m1\""), S("Could not find Measure \"\"")}));
}

TEST_F(ElementsTest, NotFoundTextsOfTheThreeReferenceKinds)
{
    // Each prefix ends in a space, ready for the quoted name.
    EXPECT_EQ(QString(MsgCouldNotFindMeasure), S("Could not find Measure "));
    EXPECT_EQ(QString(MsgCouldNotFindCommonElement), S("Could not find Common Element "));
    EXPECT_EQ(QString(MsgCouldNotFindCondition), S("Could not find Condition "));
}

TEST_F(ElementsTest, WriteReferencesReplacesEveryChildOfTheListNode)
{
    TTestElements measures;
    for (const char *name : {"M1", "M2"})
        measures.Add(S(name));
    // The old reference, the text and the Stray child are all cleared, and one child per item is
    // written in list order.
    const TXMLNode node = Load(R"(<Measures><MeasureReference Name="Old"/>text<Stray/></Measures>)");
    TAbstractElementsList list;
    list.XNode = node;
    list.Add(measures.GetItem(1));
    list.Add(measures.GetItem(0));
    list.WriteReferencesTo("MeasureReference");
    EXPECT_EQ(ChildNames(node), Split("MeasureReference:M2,MeasureReference:M1"));
    EXPECT_EQ(NodeText(node), QString());

    // Rereading what was written resolves every name with no errors.
    TAbstractElementsList reread;
    reread.ReadReferencesFrom(node, measures, MsgCouldNotFindMeasure);
    EXPECT_EQ(Names(reread), Split("M2,M1"));
    EXPECT_EQ(messages.count(), 0);
}

// ---- TObjectStringList

TEST_F(ElementsTest, ObjectStringListPairs)
{
    // Add returns the new count (1, then 2), while AddOnlyOnce returns -1 for an existing pair or
    // the new pair's index. IndexOf with "*" matches any string for that object and gives the
    // first.
    TTestElement x, y;
    TObjectStringList list;
    EXPECT_EQ(list.Add(&x, S("1")), 1);
    EXPECT_EQ(list.Add(&x, S("2")), 2);
    EXPECT_EQ(list.IndexOf(&x, S("2")), 1);
    EXPECT_EQ(list.IndexOf(&x, S("*")), 0);
    EXPECT_EQ(list.IndexOf(&x, S("3")), -1);
    EXPECT_EQ(list.IndexOf(&y, S("*")), -1);
    EXPECT_EQ(list.AddOnlyOnce(&x, S("2")), -1);
    EXPECT_EQ(list.AddOnlyOnce(&y, S("1")), 2);
    EXPECT_EQ(list.Count(), 3);
    EXPECT_EQ(list.GetObject(2), &y);
    EXPECT_EQ(list.GetString(1), S("2"));
    EXPECT_EQ(list.GetObject(3), nullptr);

    // Strings can be changed directly; once its length differs from the objects, Add refuses and
    // adds nothing.
    list.Strings.append(S("orphan")); // the two lists drift apart: Add refuses
    EXPECT_EQ(list.Add(&y, S("4")), -1);
    EXPECT_EQ(list.Count(), 3);

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.IndexOf(&x, S("*")), -1);
}

TEST_F(ElementsTest, ObjectStringListFindsInstancesExactlyOrWithDerived)
{
    // With false, derived types also match, so the special element at 0 counts as a TTestElement;
    // with true only the exact type matches. The null entry never matches, and a negative start
    // begins at 0.
    TTestElement plain;
    TSpecialTestElement special;
    TObjectStringList list;
    list.Add(&special, S("s"));
    list.Add(nullptr, S("none"));
    list.Add(&plain, S("p"));
    EXPECT_EQ(list.FindInstanceOf<TTestElement>(false, 0), 0);
    EXPECT_EQ(list.FindInstanceOf<TTestElement>(true, 0), 2);
    EXPECT_EQ(list.FindInstanceOf<TSpecialTestElement>(false, 1), -1);
    EXPECT_EQ(list.FindInstanceOf<TSpecialTestElement>(true, -5), 0);
}

// ---- Positions

TEST_F(ElementsTest, SettingACoordinatePushesTheOtherViewOnlyAsFarAsNeeded)
{
    // Each row keeps every coordinate of FPosNo at or below the matching one of FPosMe. With
    // measures hidden, setting 50 pushes Me up from 30 to 50, while setting 20 leaves Me at 30.
    // With measures shown, setting 20 pulls No down from 40 to 20, while setting 50 leaves No at
    // 40.
    const struct
    {
        bool measuresShown;
        QPoint no, me;
        int value;
        QPoint expectedNo, expectedMe;
    } rows[] = {
        {false, {10, 10}, {30, 30}, 50, {50, 50}, {50, 50}},
        {false, {10, 10}, {30, 30}, 20, {20, 20}, {30, 30}},
        {true, {40, 40}, {60, 60}, 20, {20, 20}, {20, 20}},
        {true, {40, 40}, {60, 60}, 50, {40, 40}, {50, 50}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.measuresShown << " " << row.value);
        ShowMeasuresInGraph = row.measuresShown;
        TPosition byCoordinate;
        byCoordinate.FPosNo = row.no;
        byCoordinate.FPosMe = row.me;
        byCoordinate.SetX(row.value);
        byCoordinate.SetY(row.value);
        EXPECT_EQ(byCoordinate.FPosNo, row.expectedNo);
        EXPECT_EQ(byCoordinate.FPosMe, row.expectedMe);
        EXPECT_EQ(byCoordinate.X(), row.value);
        // Pos returns the point of the current view, which now holds the set value on both axes.
        EXPECT_EQ(byCoordinate.Pos(), QPoint(row.value, row.value));

        TPosition byPoint;
        byPoint.FPosNo = row.no;
        byPoint.FPosMe = row.me;
        // SetPos applies the same push rule as setting X and Y one at a time.
        byPoint.SetPos(QPoint(row.value, row.value));
        EXPECT_EQ(byPoint.FPosNo, row.expectedNo);
        EXPECT_EQ(byPoint.FPosMe, row.expectedMe);
    }
}

TEST_F(ElementsTest, AbsPosReadsBothPointsAndWritesTheStoredOnes)
{
    // Without XM and YM, both points take X and Y; the direction defaults to DirIndif.
    const TXMLNode root = Load(R"(<R><E><AbsPos X="10" Y="-20"/></E><F><AbsPos X="1" Y="2" XM="3" YM="4"/></F></R>)");
    TAbsPosition plain;
    plain.ReadXML(FindNode(FindNode(root, "E"), "AbsPos"));
    EXPECT_EQ(plain.FPosNo, QPoint(10, -20));
    EXPECT_EQ(plain.FPosMe, QPoint(10, -20));
    EXPECT_EQ(plain.Direction(), DirIndif);

    TAbsPosition both;
    both.ReadXML(FindNode(FindNode(root, "F"), "AbsPos"));
    EXPECT_EQ(both.FPosNo, QPoint(1, 2));
    EXPECT_EQ(both.FPosMe, QPoint(3, 4));

    // The write happens with measures shown and the Me point changed, to show that XM and YM come
    // from the stored FPosMe alongside X and Y from FPosNo.
    ShowMeasuresInGraph = true;
    both.FPosMe = QPoint(7, 8);
    const TXMLNode element = FindNode(root, "E");
    both.WriteXML(element);
    EXPECT_EQ(ChildCount(element), 1); // the existing AbsPos is reused
    const TXMLNode written = FindNode(element, "AbsPos");
    EXPECT_EQ(both.XNode, written);
    EXPECT_EQ(ReadAttributeText(written, "X"), S("1"));
    EXPECT_EQ(ReadAttributeText(written, "Y"), S("2"));
    EXPECT_EQ(ReadAttributeText(written, "XM"), S("7"));
    EXPECT_EQ(ReadAttributeText(written, "YM"), S("8"));

    TAbsPosition untouched;
    untouched.FPosNo = QPoint(5, 5);
    // A null node leaves the position as it was.
    untouched.ReadXML(TXMLNode());
    EXPECT_EQ(untouched.FPosNo, QPoint(5, 5));
}

TEST_F(ElementsTest, AbsPosWithoutIntegerCoordinatesAbandonsReading)
{
    // Cases: a decimal, letters, a missing X, an empty Y, a non-integer XM, and a value too large
    // for an int; each must throw EConvertError.
    for (const char *xml : {R"(<AbsPos X="1.5" Y="2"/>)", R"(<AbsPos X="a" Y="2"/>)", R"(<AbsPos Y="2"/>)",
                            R"(<AbsPos X="1" Y=""/>)", R"(<AbsPos X="1" Y="2" XM="wide"/>)",
                            R"(<AbsPos X="99999999999" Y="2"/>)"}) {
        SCOPED_TRACE(xml);
        TAbsPosition position;
        EXPECT_THROW(position.ReadXML(Load(xml)), EConvertError);
    }
}

TEST_F(ElementsTest, WithinRangeIsStrictOnBothAxesInTheCurrentView)
{
    // The comparison is strict on each axis. At (114,86) both gaps are 14, below 15, so it is
    // within. At (115,100) or (100,85) one gap is exactly 15, so it is not.
    TAbsPosition here;
    here.FPosNo = QPoint(100, 100);
    here.FPosMe = QPoint(200, 200);
    const struct
    {
        QPoint other;
        bool within;
    } rows[] = {
        {{114, 86}, true}, {{115, 100}, false}, {{100, 85}, false}, {{100, 100}, true},
    };
    for (const auto &row : rows) {
        TAbsPosition other;
        other.FPosNo = row.other;
        other.FPosMe = row.other + QPoint(100, 100);
        EXPECT_EQ(here.WithinRange(other, 15), row.within) << row.other.x() << "," << row.other.y();
    }
    // With measures shown, the Me points are compared: 200 against 500 is out of range, although
    // the No points are equal.
    ShowMeasuresInGraph = true;
    TAbsPosition distant;
    distant.FPosNo = QPoint(100, 100);
    distant.FPosMe = QPoint(500, 500);
    EXPECT_FALSE(here.WithinRange(distant, 15));
}

TEST_F(ElementsTest, BarrierGraphSizeRoundTripsAndNeedsAllFourNumbers)
{
    const TXMLNode diagram = Load(R"(<BarrierDiagram Name="D"/>)");
    // Both corners start at the origin. Writing twice reuses the BarrierGraphSize child, and
    // reading needs all four attributes: leaving out LowerRightY throws.
    TBarrierGraphSize size;
    EXPECT_EQ(size.UpperLeft(), QPoint(0, 0));
    EXPECT_EQ(size.LowerRight(), QPoint(0, 0));
    size.SetUpperLeft(QPoint(-5, 10));
    size.SetLowerRight(QPoint(800, 600));
    size.WriteXML(diagram);
    size.WriteXML(diagram);
    EXPECT_EQ(ChildCount(diagram), 1);

    TBarrierGraphSize reread;
    reread.ReadXML(FindNode(diagram, "BarrierGraphSize"));
    EXPECT_EQ(reread.UpperLeft(), QPoint(-5, 10));
    EXPECT_EQ(reread.LowerRight(), QPoint(800, 600));

    TBarrierGraphSize broken;
    EXPECT_THROW(broken.ReadXML(Load(R"(<BarrierGraphSize UpperLeftX="0" UpperLeftY="0" LowerRightX="9"/>)")),
                 EConvertError);
}

} // namespace
