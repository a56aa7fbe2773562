/*
 * Tests how issues, factors, measures, common elements, barrier types and links are read from XML,
 * written back, copied and used to compute an operational PFD. The fixture owns one XML document,
 * a pinned clock, a recorder of shown messages and a project. Tests load XML into the document and
 * read sections into the project in project-file order, so names in later sections find the
 * objects read earlier. They then check values, object identity and the XML written into the same
 * nodes. Most tests are tables of rows, each run under SCOPED_TRACE so a failure names its row.
 */
#include "appearance/colortools.h"
#include "appearance/graphicsoptions.h"
#include "model/project.h"
#include "model/supportelements.h"
#include "settings/settingsstore.h"
#include "support/clock.h"
#include "support/errors.h"
#include "support/messages.h"

#include "testsupport.h"

#include <QDir>
#include <QGuiApplication>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <sstream>

namespace {

// Gathers item names in list order so a whole reference list can be checked with one QStringList
// comparison; an empty list gives an empty result.
QStringList Names(const TAbstractElementsList &list)
{
    QStringList result;
    for (int i = 0; i < list.Count(); ++i)
        result << list.Items(i)->Name();
    return result;
}

// Same as the overload above, but for owned collections read through GetItem; the argument's type
// picks the overload.
QStringList Names(const TAbstractElements &collection)
{
    QStringList result;
    for (int i = 0; i < collection.Count(); ++i)
        result << collection.GetItem(i)->Name();
    return result;
}

// Splits the colour into channels and converts them to HLS, returning only the hue, so colour
// tests can check hue spacing whatever the luminance and saturation.
int HueOf(TColor color)
{
    int r, g, b, h, l, s;
    SplitColor(color, r, g, b);
    ColorToHLS(r, g, b, h, l, s);
    return h;
}

// Each test gets a fresh fixture: a new document, clock override, message recorder and project.
class SupportElementsTest : public ::testing::Test
{
protected:
    // Replaces the document's content and returns its root. The returned node belongs to
    // `document`, so anything written into it shows up in a later SaveToText.
    TXMLNode Load(const QByteArray &xml)
    {
        document.LoadFromText(xml);
        return document.DocumentElement();
    }

    /// Reads the sections in the order a project file is read.
    void ReadProject(TXMLNode root)
    {
        // Issues are read first because factors and measures look issues up by name in the
        // project; read later, those references would stay null. Common elements come last.
        project.AllManagementIssues.ReadListFromXML(FindNode(root, "AllManagementIssues"), &project);
        project.AllBarrierTypes.ReadListFromXML(FindNode(root, "AllBarrierTypes"), &project);
        project.AllMeasures.ReadListFromXML(FindNode(root, "AllMeasures"), &project);
        project.AllCommonElements.ReadListFromXML(FindNode(root, "AllCommonElements"), &project);
    }

    TManagementIssue *AddIssue(const char *name)
    {
        // The issue is owned by the project's list, so later reads with `&project` can find it by
        // name.
        TManagementIssue *issue = project.AllManagementIssues.Add();
        issue->SetName(S(name));
        return issue;
    }

    TXMLDocument document;
    // Pins the current time for every test, so nothing that reads the clock varies between runs.
    ClockOverride clock{QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9))};
    // Records every message shown during the test; tests check its count, kinds and texts.
    MessageRecorder messages;
    TBarrierProject project;
};

// ---- Reading and writing back

TEST_F(SupportElementsTest, ReadingTakesValuesAndReferences)
{
    // Reads the whole sample file. Zero messages means every reference in it resolved.
    ReadProject(Load(ReadWholeFile(TestDataPath(S("model/supportelements_project.xml")))));
    EXPECT_EQ(messages.count(), 0);

    ASSERT_EQ(project.AllManagementIssues.Count(), 2);
    const TManagementIssue *training = project.AllManagementIssues.GetManagementIssue(0);
    const TManagementIssue *maintenance = project.AllManagementIssues.GetManagementIssue(1);
    // Values are Extended and EXPECT_EQ compares exactly, so the expected values are long double
    // literals that are exactly representable.
    EXPECT_EQ(training->Performance(), 0.75L);
    EXPECT_EQ(training->Color(), 0x00808000); // clTeal
    EXPECT_EQ(maintenance->Color(), 0x0080FF00);

    ASSERT_EQ(Names(project.AllMeasures), (QStringList{S("Alarm"), S("Patrol")})); // any tag is a measure
    const TMeasure *alarm = project.AllMeasures.GetMeasure(0);
    EXPECT_EQ(alarm->Performance(), 0.5L);
    // Pointer equality: the measure holds the issue object read earlier, not a copy of it.
    EXPECT_EQ(alarm->ManagementIssue, training);
    ASSERT_TRUE(alarm->Links);
    ASSERT_EQ(alarm->Links->Count(), 1);
    EXPECT_EQ(alarm->Links->GetLink(0)->RelReference(), S("docs/alarm.pdf"));
    EXPECT_FALSE(alarm->Links->GetLink(0)->Abs());
    // Patrol names no issue and has no Links child. The issue stays null and the Links pointer
    // stays empty rather than holding an empty list.
    EXPECT_EQ(project.AllMeasures.GetMeasure(1)->ManagementIssue, nullptr);
    EXPECT_FALSE(project.AllMeasures.GetMeasure(1)->Links);

    ASSERT_EQ(project.AllCommonElements.Count(), 2);
    const TCommonElement *power = project.AllCommonElements.GetCommonElement(0);
    const TCommonElement *air = project.AllCommonElements.GetCommonElement(1);
    EXPECT_EQ(power->PFD(), 0.01L);
    EXPECT_EQ(power->Color(), clRed); // the file's colour, not a generated one
    ASSERT_TRUE(power->ManagementFactors);
    ASSERT_EQ(power->ManagementFactors->Count(), 1);
    const TManagementFactor *factor = power->ManagementFactors->GetManagementFactor(0);
    EXPECT_EQ(factor->Value(), 2.0L);
    EXPECT_EQ(factor->Performance(), 0.5L);
    // The factor's issue is resolved by name to the second issue of the file.
    EXPECT_EQ(factor->ManagementIssue(), maintenance);
    EXPECT_FALSE(power->CommonElements);
    EXPECT_FALSE(air->ManagementFactors);
    ASSERT_TRUE(air->CommonElements);
    ASSERT_EQ(air->CommonElements->Count(), 1);
    // Air's reference resolves to the Power object itself, which the file lists earlier.
    EXPECT_EQ(air->CommonElements->FGetCommonElement(0), power);

    ASSERT_EQ(project.AllBarrierTypes.Count(), 1);
    const TBarrierType *valve = project.AllBarrierTypes.GetBarrier(0);
    ASSERT_EQ(valve->TypeFactors.Count(), 1);
    EXPECT_EQ(valve->TypeFactors.GetManagementFactor(0)->ManagementIssue(), training);
    // Starts from default options and sets only the two keys the file gives, so the comparison
    // also proves that every other key kept its default.
    TGraphicsElementOptions expected;
    expected.Brush().Color = clRed;
    expected.SetRadius(4);
    EXPECT_TRUE(valve->TypeOptions == expected); // keys that are missing keep the defaults
}

TEST_F(SupportElementsTest, ReadAndWriteKeepsTheFileAsItWas)
{
    // The raw bytes are kept so the text written back can be compared exactly.
    const QByteArray original = ReadWholeFile(TestDataPath(S("model/supportelements_project.xml")));
    ReadProject(Load(original));
    // Barrier types are not written here: writing them emits every option key, as the next test
    // shows, so the text would no longer match the file.
    project.AllManagementIssues.WriteListToXML();
    project.AllMeasures.WriteListToXML();
    project.AllCommonElements.WriteListToXML();
    // Writing into the nodes that were read must give the same text: same attributes in the same
    // order and no added children.
    EXPECT_EQ(QString::fromUtf8(document.SaveToText()), QString::fromUtf8(original));
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(SupportElementsTest, BarrierTypeWritesItsAppearanceAndKeepsForeignSettings)
{
    const TXMLNode root = Load(ReadWholeFile(TestDataPath(S("model/supportelements_project.xml"))));
    ReadProject(root);
    TBarrierType *valve = project.AllBarrierTypes.GetBarrier(0);
    // Changes one option so the write has something new to store and the reload below can show it
    // survived.
    valve->TypeOptions.Pen().Width = 3;
    project.AllBarrierTypes.WriteListToXML();

    // `root` is still valid because it belongs to `document`; this is the first barrier type's
    // node after the write.
    const TXMLNode node = ChildAt(FindNode(root, "AllBarrierTypes"), 0);
    QStringList children;
    for (const TXMLNode &child : ChildElements(node))
        children << NodeName(child);
    // After writing, the factor set comes before TypeSettings, whatever order the file used.
    EXPECT_EQ(children, (QStringList{S("Description"), S("TimeStamp"), S("ManagementFactors"), S("TypeSettings")}));

    // Reads the TypeSettings child back as a key/value store, apart from the barrier type.
    TXMLSettings settings(S("TypeSettings"), node);
    settings.LoadFromXMLNode();
    QString value;
    // Editor.Layer is not an appearance option, yet the write leaves it in place.
    EXPECT_TRUE(settings.GetSettings(S("Editor.Layer"), value));
    EXPECT_EQ(value, S("kept"));
    EXPECT_TRUE(settings.GetSettings(S("TypeOptions.Brush.Style"), value)); // every key is written

    // Reloads into a separate document and project so nothing is shared with the first objects.
    // Issues are read first so the factors' issue names resolve.
    TXMLDocument reloaded;
    reloaded.LoadFromText(document.SaveToText());
    TBarrierProject other;
    other.AllManagementIssues.ReadListFromXML(FindNode(reloaded.DocumentElement(), "AllManagementIssues"), &other);
    other.AllBarrierTypes.ReadListFromXML(FindNode(reloaded.DocumentElement(), "AllBarrierTypes"), &other);
    ASSERT_EQ(other.AllBarrierTypes.Count(), 1);
    const TBarrierType *again = other.AllBarrierTypes.GetBarrier(0);
    EXPECT_TRUE(again->TypeOptions == valve->TypeOptions);
    EXPECT_EQ(again->TypeOptions.Pen().Width, 3);
    ASSERT_EQ(again->TypeFactors.Count(), 1);
    // The factor value comes from the sample file and survives the round trip unchanged.
    EXPECT_EQ(again->TypeFactors.GetManagementFactor(0)->Value(), 3.0L);
}

TEST_F(SupportElementsTest, BarrierTypeTakesTheLastFactorSetOfTheFile)
{
    // Both issues must exist before reading, or the factors would get no issue.
    AddIssue("A");
    AddIssue("B");
    // The type holds two factor sets; the second one lists B before A.
    const TXMLNode section = Load(R"(<AllBarrierTypes><BarrierType Name="T">
        <ManagementFactors><ManagementFactor Name="A" ManagementIssue="A"/></ManagementFactors>
        <ManagementFactors><ManagementFactor Name="B" ManagementIssue="B"/><ManagementFactor Name="A" ManagementIssue="A"/></ManagementFactors>
      </BarrierType></AllBarrierTypes>)");
    project.AllBarrierTypes.ReadListFromXML(section, &project);
    ASSERT_EQ(project.AllBarrierTypes.Count(), 1);
    // Only the last set is kept, in its own order; the first set leaves nothing behind.
    EXPECT_EQ(Names(project.AllBarrierTypes.GetBarrier(0)->TypeFactors), (QStringList{S("B"), S("A")}));
    // With no TypeSettings child, the options stay at their defaults.
    EXPECT_EQ(project.AllBarrierTypes.GetBarrier(0)->TypeOptions, TGraphicsElementOptions());
}

TEST_F(SupportElementsTest, NewElementsAreWrittenInOrder)
{
    // One issue shared by all rows; its fixed ID makes the written text predictable.
    TManagementIssue *issue = AddIssue("Training");
    issue->SetID(S("I1"));
    // Each row names the case, writes one element into an empty section and gives the exact XML
    // expected for that element.
    const struct
    {
        const char *kind;
        std::function<void(TXMLNode)> write;
        const char *expected;
    } rows[] = {
        {"ManagementIssue",
         [&](TXMLNode section) { issue->WriteXML(section); },
         R"(<ManagementIssue Name="Training" ID="I1" Performance="1"><Description/><TimeStamp TS="2005-12-29"/>)"
         R"(<Color>clBlack</Color></ManagementIssue>)"},
        {"ManagementFactor",
         [&](TXMLNode section) {
             // The Name attribute comes out as the issue's name, although neither factor was given
             // a name.
             TManagementFactor factor;
             factor.SetID(S("F1"));
             factor.SetValue(2.5);
             factor.SetManagementIssue(issue);
             TManagementFactor copy;
             copy.DataFrom(factor);
             // The ID is set again after DataFrom, so the written ID does not depend on whether
             // DataFrom copies it.
             copy.SetID(S("F1"));
             copy.WriteXML(section);
         },
         R"(<ManagementFactor Name="Training" ID="F1" Value="2.5" Performance="1" ManagementIssue="Training">)"
         R"(<Description/><TimeStamp TS="2005-12-29"/></ManagementFactor>)"},
        {"ManagementFactor without issue",
         [&](TXMLNode section) {
             // With no issue, the ManagementIssue attribute is still written, but empty; Value is
             // written as its default 0.
             TManagementFactor factor;
             factor.SetName(S("Loose"));
             factor.SetID(S("F2"));
             factor.WriteXML(section);
         },
         R"(<ManagementFactor Name="Loose" ID="F2" Value="0" Performance="1" ManagementIssue="">)"
         R"(<Description/><TimeStamp TS="2005-12-29"/></ManagementFactor>)"},
        {"CommonElement",
         [&](TXMLNode section) {
             // Base is added first so that Pump can refer to it. The reference is written by name
             // only, as a CommonElementReference.
             TCommonElements elements;
             TCommonElement *base = elements.Add();
             base->SetName(S("Base"));
             TCommonElement *element = elements.Add();
             element->SetName(S("Pump"));
             element->SetID(S("C1"));
             element->SetPFD(0.05);
             element->SetColor(clRed);
             // Both lists are created explicitly; the row below, without them, writes neither
             // child.
             element->ManagementFactors = std::make_unique<TManagementFactors>();
             TManagementFactor *factor = element->ManagementFactors->Add();
             factor->SetName(S("Training"));
             factor->SetID(S("F3"));
             factor->SetManagementIssue(issue);
             element->CommonElements = std::make_unique<TCommonElementList>();
             element->CommonElements->AddCommonElement(base);
             element->WriteXML(section);
         },
         R"(<CommonElement Name="Pump" ID="C1" PFD="0.05"><Description/><TimeStamp TS="2005-12-29"/>)"
         R"(<ManagementFactors><ManagementFactor Name="Training" ID="F3" Value="0" Performance="1" )"
         R"(ManagementIssue="Training"><Description/><TimeStamp TS="2005-12-29"/></ManagementFactor></ManagementFactors>)"
         R"(<Color>clRed</Color><CommonElements><CommonElementReference Name="Base"/></CommonElements></CommonElement>)"},
        {"CommonElement without lists",
         [&](TXMLNode section) {
             // A standalone element, not taken from a collection, writes the colour clBlack.
             TCommonElement element;
             element.SetName(S("Plain"));
             element.SetID(S("C2"));
             element.WriteXML(section);
         },
         R"(<CommonElement Name="Plain" ID="C2" PFD="0"><Description/><TimeStamp TS="2005-12-29"/>)"
         R"(<Color>clBlack</Color></CommonElement>)"},
        {"Measure",
         [&](TXMLNode section) {
             TMeasure measure;
             measure.SetName(S("Alarm"));
             measure.SetID(S("M1"));
             measure.SetPerformance(0.5);
             // The Links list must be created before links can be added; Abs true is written as
             // "True".
             measure.Links = std::make_unique<TLinks>();
             TLink *link = measure.Links->Add();
             link->SetName(S("Site"));
             link->SetID(S("L1"));
             link->SetAbsReference(S("https://example.org"));
             link->SetAbs(true);
             measure.WriteXML(section);
         },
         R"(<Measure Name="Alarm" ID="M1" Performance="0.5" ManagementIssue=""><Description/>)"
         R"(<TimeStamp TS="2005-12-29"/><Links><Link Name="Site" ID="L1" AbsReference="https://example.org" )"
         R"(RelReference="" Abs="True"><Description/><TimeStamp TS="2005-12-29"/></Link></Links></Measure>)"},
        {"Measure with issue",
         [&](TXMLNode section) {
             TMeasure measure;
             measure.SetName(S("Drill"));
             measure.SetID(S("M2"));
             // The issue is a plain pointer on the measure and is written by the issue's name.
             measure.ManagementIssue = issue;
             measure.WriteXML(section);
         },
         R"(<Measure Name="Drill" ID="M2" Performance="0" ManagementIssue="Training"><Description/>)"
         R"(<TimeStamp TS="2005-12-29"/></Measure>)"},
    };
    // Each row gets a fresh section, so a child count of 1 proves its writer added exactly one
    // element.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.kind);
        const TXMLNode section = Load("<Section/>");
        row.write(section);
        ASSERT_EQ(ChildCount(section), 1);
        EXPECT_EQ(NodeXml(ChildAt(section, 0)), S(row.expected));
    }
    // None of the rows may show a message.
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(SupportElementsTest, NewBarrierTypeWritesFactorsBeforeSettings)
{
    const TXMLNode section = Load("<AllBarrierTypes/>");
    TBarrierType *type = project.AllBarrierTypes.Add();
    type->SetName(S("Valve"));
    type->SetID(S("T1"));
    type->WriteXML(section);
    const QString written = NodeXml(section);
    // Even with no factors, an empty ManagementFactors element is written before TypeSettings.
    EXPECT_TRUE(written.startsWith(S(R"(<AllBarrierTypes><BarrierType Name="Valve" ID="T1"><Description/>)"
                                     R"(<TimeStamp TS="2005-12-29"/><ManagementFactors/><TypeSettings>)")))
        << written.toStdString();
    // Checks only that the brush colour key is written, with the value a new type has; the other
    // settings keys are not pinned.
    EXPECT_TRUE(written.contains(S(R"(<TypeOptions.Brush.Color Value="12632256"/>)"))) << written.toStdString();
}

// ---- Factors

TEST_F(SupportElementsTest, FactorReadingDefaultsAndIssueLookup)
{
    // The exact name "Training" is what the lookup rows below try to match.
    AddIssue("Training");
    const struct
    {
        const char *attributes;
        Extended value;
        Extended performance;
        bool hasIssue;
    } rows[] = {
        {R"(Value="2" Performance="0.25" ManagementIssue="Training")", 2, 0.25L, true},
        {"", 0, 0, false},                                   // missing numbers read as 0
        {R"(ManagementIssue="training")", 0, 0, false},      // names match exactly
        {R"(ManagementIssue="Nobody" Value="1.5")", 1.5L, 0, false}, // silently without issue
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.attributes);
        // The row's attributes are appended to a fixed element; the empty row leaves only the
        // Name.
        const TXMLNode node = Load(QByteArray("<ManagementFactor Name=\"F\" ") + row.attributes + "/>");
        TManagementFactor factor;
        // Reading takes the project so the issue can be looked up by name.
        factor.ReadXML(node, &project);
        EXPECT_EQ(factor.Value(), row.value);
        EXPECT_EQ(factor.Performance(), row.performance);
        EXPECT_EQ(factor.ManagementIssue() != nullptr, row.hasIssue);
    }
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(SupportElementsTest, FactorSetCopyReplacesFactorsAndTheirNodes)
{
    TManagementIssue *training = AddIssue("Training");
    TManagementIssue *maintenance = AddIssue("Maintenance");
    // One old factor, read from its own node, which the copy must later replace.
    const TXMLNode section = Load(R"(<ManagementFactors><ManagementFactor Name="Old" ID="O1" Value="9"/></ManagementFactors>)");
    TManagementFactors target;
    target.ReadListFromXML(section, &project);
    target.ReadListFromXML(section, &project); // reading again replaces, it does not add
    ASSERT_EQ(target.Count(), 1);

    TManagementFactors source;
    TManagementFactor *first = source.Add();
    // This name is replaced: each copy takes its issue's name, as the expected names show.
    first->SetName(S("stale name"));
    first->SetManagementIssue(training);
    first->SetValue(2);
    first->SetPerformance(0.5);
    TManagementFactor *second = source.Add();
    second->SetManagementIssue(maintenance);
    second->SetValue(3);
    // The copy of this third factor has an empty name, since it has no issue.
    source.Add(); // no issue

    // CopyFrom drops the old factor and builds three new ones from the source, in order.
    target.CopyFrom(source);
    ASSERT_EQ(Names(target), (QStringList{S("Training"), S("Maintenance"), QString()}));
    EXPECT_EQ(target.GetManagementFactor(0)->ManagementIssue(), training);
    EXPECT_EQ(target.GetManagementFactor(0)->Value(), 2.0L);
    EXPECT_EQ(target.GetManagementFactor(0)->Performance(), 0.5L);
    EXPECT_EQ(target.GetManagementFactor(1)->Value(), 3.0L);
    // Copies are new objects, not the source's factors.
    EXPECT_NE(target.GetManagementFactor(0), first);

    // Writing after the copy removes the old node and writes one node per factor, in order.
    target.WriteListToXML();
    QStringList written;
    for (const TXMLNode &child : ChildElements(section))
        written << ReadAttributeText(child, "Name");
    EXPECT_EQ(written, (QStringList{S("Training"), S("Maintenance"), QString()})); // "Old" is gone
}

// ---- Management effect

TEST_F(SupportElementsTest, OperationalPfdFollowsTheProjectMethod)
{
    // One factor of a row: value and performance.
    struct Factor
    {
        Extended value;
        Extended performance;
    };
    // Multiplicative rows fit each factor counting max(value, 1) reduced by its performance: 0.01
    // × 1.5 × 2 = 0.03, with performance outside 0..1 clamped and the result capped at 1. Linear
    // rows fit 0.01 raised to (1 − sum): a sum of 0.5 gives 0.1.
    const struct
    {
        const char *name;
        MyManCalculationMethod method;
        Extended pfd;
        bool hasFactorSet;
        std::vector<Factor> factors;
        Extended expected;
    } rows[] = {
        {"multiplicative", mcmMultiplicativePFD, 0.01L, true, {{2, 0.5L}, {3, 0.5L}}, 0.03L},
        {"multiplicative, perfect performance", mcmMultiplicativePFD, 0.01L, true, {{2, 1}, {3, 1}}, 0.01L},
        {"multiplicative, values up to 1 count 1", mcmMultiplicativePFD, 0.01L, true, {{0.5L, 0}, {1, 0}}, 0.01L},
        {"multiplicative, performance clamped", mcmMultiplicativePFD, 0.01L, true, {{2, -1}, {3, 2}}, 0.02L},
        {"multiplicative, capped at 1", mcmMultiplicativePFD, 0.5L, true, {{4, 0}}, 1},
        {"linear", mcmLinearSIL, 0.01L, true, {{0.5L, 0}}, 0.1L},
        {"linear, value clamped to 1", mcmLinearSIL, 0.01L, true, {{7, 0.5L}}, 0.1L},
        {"linear, sum above 1 capped", mcmLinearSIL, 0.01L, true, {{0.8L, 0}, {0.7L, 0}}, 1},
        {"linear, empty set", mcmLinearSIL, 0.01L, true, {}, 0.01L},
        {"no effect", mcmNoEffect, 0.01L, true, {{2, 0}}, 0.01L},
        {"PFD 0 with factors, multiplicative", mcmMultiplicativePFD, 0, true, {{2, 0}}, 0},
        {"PFD 0 with factors, linear", mcmLinearSIL, 0, true, {{0.5L, 0}}, 0},
        {"PFD 0 with factors, no effect", mcmNoEffect, 0, true, {{2, 0}}, 0},
        {"negative PFD with factors", mcmNoEffect, -0.1L, true, {}, 0},
        {"no factor set, multiplicative", mcmMultiplicativePFD, 0.2L, false, {}, 0.2L},
        {"no factor set, linear", mcmLinearSIL, 0.2L, false, {}, 0.2L},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The method lives on the project; the element reads it through the project pointer passed
        // in.
        project.SetManCalculationMethod(row.method);
        TCommonElement element;
        element.SetPFD(row.pfd);
        if (row.hasFactorSet) {
            element.ManagementFactors = std::make_unique<TManagementFactors>();
            for (const Factor &factor : row.factors) {
                TManagementFactor *added = element.ManagementFactors->Add();
                added->SetValue(factor.value);
                added->SetPerformance(factor.performance);
            }
        }
        // EXPECT_NEAR because powers and products of long doubles are not exact.
        EXPECT_NEAR(double(element.OperationalPFD(&project)), double(row.expected), 1e-15);
    }
    TCommonElement alone;
    alone.SetPFD(0.3L);
    alone.ManagementFactors = std::make_unique<TManagementFactors>();
    // With no project, the PFD is returned as it is, even when a factor set exists.
    EXPECT_EQ(alone.OperationalPFD(nullptr), 0.3L);
}

TEST_F(SupportElementsTest, FormulasOfAbsentOrEmptySets)
{
    TManagementFactors empty;
    // Absent and empty sets have no effect: multiplier 1 and linear sum 0.
    EXPECT_EQ(ManagementMultiplier(nullptr), 1);
    EXPECT_EQ(ManagementMultiplier(&empty), 1);
    EXPECT_EQ(ManagementLinearSum(nullptr), 0);
    EXPECT_EQ(ManagementLinearSum(&empty), 0);

    TManagementFactors set;
    for (const Extended value : {0.5L, 0.25L}) {
        TManagementFactor *factor = set.Add();
        factor->SetValue(value);
        factor->SetPerformance(0.5L);
    }
    // 0.375 is half of 0.5 + 0.25: both values are weighted by performance 0.5.
    EXPECT_EQ(ManagementLinearSum(&set), 0.375L);
}

// ---- Common element colours

TEST_F(SupportElementsTest, CommonElementsGetColoursTenHuesApart)
{
    // Luminance 86 and saturation 255 push the smallest channel just below 0, where it wraps to 250.
    const TColor fromHue10 = 0x00FA2BBC;  // red 188, green 43, blue 250
    const TColor fromHue198 = 0x00BCFAB3; // red 179, green 250, blue 188 (hue 85)
    const TColor fromHue110 = 0x008CBCFA; // red 250, green 188, blue 140 (hue 17)
    const TColor fromHue210 = 0x008CFABC; // red 188, green 250, blue 140 (hue 63)
    // Reference hues are built with HLSToColor and checked first, so the expectations below do not
    // depend on how the conversion rounds.
    const TColor hue100 = HLSToColor(100, 120, 240);
    const TColor hue200 = HLSToColor(200, 120, 240);
    ASSERT_EQ(HueOf(hue100), 100);
    ASSERT_EQ(HueOf(hue200), 200);

    TCommonElements elements;
    // An empty collection starts at hue 10.
    EXPECT_EQ(elements.Add()->Color(), fromHue10);
    // Because of the wrap, the first generated colour reads back as hue 188, so the next Add steps
    // up from 188.
    EXPECT_EQ(HueOf(fromHue10), 188);
    EXPECT_EQ(elements.Add()->Color(), fromHue198);
    EXPECT_EQ(elements.Add()->Color(), fromHue198); // 188 is still the largest hue

    // All elements are recoloured to hue 100, so the next colour is taken 10 hues above it.
    for (int i = 0; i < elements.Count(); ++i)
        elements.GetCommonElement(i)->SetColor(hue100);
    TCommonElement *top = elements.Add();
    EXPECT_EQ(top->Color(), fromHue110);
    // The newest element moves to hue 200, which becomes the largest, so the next Add uses 210.
    top->SetColor(hue200);
    EXPECT_EQ(elements.Add()->Color(), fromHue210);

    // Removing the element of the largest hue lowers it again.
    elements.Remove(elements.IndexOf(top));
    EXPECT_EQ(elements.Add()->Color(), fromHue110);

    // An element placed without Add counts as well.
    auto placed = std::make_unique<TCommonElement>();
    placed->SetColor(hue200);
    elements.AddElement(std::move(placed));
    EXPECT_EQ(elements.Add()->Color(), fromHue210);

    // After Clear, Add starts at hue 10 again. The free function gives the same colour for an
    // empty collection.
    elements.Clear();
    EXPECT_EQ(elements.Add()->Color(), fromHue10);
    EXPECT_EQ(NewCommonElementColor(TCommonElements()), fromHue10);
}

TEST_F(SupportElementsTest, ReadCommonElementsKeepTheirColourOrGetOneFromThoseBefore)
{
    // A has a valid colour, B has none, and C has colour text that cannot be converted.
    const TXMLNode section = Load(R"(<AllCommonElements>
        <CommonElement Name="A"><Color>clRed</Color></CommonElement>
        <CommonElement Name="B"/>
        <CommonElement Name="C"><Color>bluish</Color></CommonElement>
      </AllCommonElements>)");
    // C's colour raises EConvertError out of ReadListFromXML; A and B stay read. Whether C is kept
    // is not pinned, hence ASSERT_GE.
    EXPECT_THROW(project.AllCommonElements.ReadListFromXML(section, &project), EConvertError);
    ASSERT_GE(project.AllCommonElements.Count(), 2);
    EXPECT_EQ(project.AllCommonElements.GetCommonElement(0)->Color(), clRed);
    // B is coloured next to A's red (hue 0), not next to the colour A had before it was read.
    EXPECT_EQ(project.AllCommonElements.GetCommonElement(1)->Color(), 0x00FA2BBC);
}

TEST_F(SupportElementsTest, CommonElementCanOnlyReferToEarlierOnes)
{
    // A refers to B, which comes later, and to itself; B refers to A, which comes earlier.
    const TXMLNode section = Load(R"(<AllCommonElements>
        <CommonElement Name="A"><CommonElements>
          <CommonElementReference Name="B"/><CommonElementReference Name="A"/>
        </CommonElements></CommonElement>
        <CommonElement Name="B"><CommonElements><CommonElementReference Name="A"/></CommonElements></CommonElement>
      </AllCommonElements>)");
    project.AllCommonElements.ReadListFromXML(section, &project);

    // Only A's reference to B fails, so there is exactly one error message.
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.requests()[0].kind, MessageKind::Error);
    EXPECT_EQ(messages.texts().first(), S("Could not find Common Element \"B\""));
    const TCommonElement *a = project.AllCommonElements.GetCommonElement(0);
    const TCommonElement *b = project.AllCommonElements.GetCommonElement(1);
    ASSERT_TRUE(a->CommonElements);
    // A's reference to itself resolves, so the lookup already sees the element being read.
    EXPECT_EQ(Names(*a->CommonElements), QStringList{S("A")});
    ASSERT_TRUE(b->CommonElements);
    EXPECT_EQ(b->CommonElements->FGetCommonElement(0), a);
}

TEST_F(SupportElementsTest, CommonElementCopyTakesFactorsAndList)
{
    ReadProject(Load(ReadWholeFile(TestDataPath(S("model/supportelements_project.xml")))));
    const TCommonElement *power = project.AllCommonElements.GetCommonElement(0);
    const TCommonElement *air = project.AllCommonElements.GetCommonElement(1);

    TCommonElement copy;
    // CopyFrom takes the name, ID, PFD and colour, and copies the factors into new objects.
    copy.CopyFrom(*power);
    EXPECT_EQ(copy.Name(), S("Power"));
    EXPECT_EQ(copy.ID(), S("Power1"));
    EXPECT_EQ(copy.PFD(), power->PFD());
    EXPECT_EQ(copy.Color(), clRed);
    ASSERT_TRUE(copy.ManagementFactors);
    ASSERT_EQ(copy.ManagementFactors->Count(), 1);
    EXPECT_NE(copy.ManagementFactors->GetManagementFactor(0), power->ManagementFactors->GetManagementFactor(0));
    EXPECT_EQ(copy.ManagementFactors->GetManagementFactor(0)->Name(), S("Maintenance"));
    // Power has no reference list, so the copy has none either.
    EXPECT_FALSE(copy.CommonElements);

    copy.CopyFrom(*air);
    EXPECT_EQ(copy.Name(), S("Air"));
    ASSERT_TRUE(copy.CommonElements);
    EXPECT_EQ(copy.CommonElements->FGetCommonElement(0), power);
    EXPECT_TRUE(copy.ManagementFactors); // a source without factors leaves them
    // The copy is not tied to any XML node; copying does not take the source's node.
    EXPECT_FALSE(copy.XNode);
}

// ---- Reference lists and link collections

TEST_F(SupportElementsTest, CopyIntoAbsentListsShowsAnErrorAndChangesNothing)
{
    // The project owns the measure; the lists below only hold pointers to it.
    TMeasure *alarm = project.AllMeasures.Add();
    alarm->SetName(S("Alarm"));
    TMeasuresList measures;
    measures.AddMeasure(alarm);
    measures.AddMeasure(alarm); // duplicates allowed

    TMeasuresList target;
    // A null source leaves the target unchanged and shows no message.
    TMeasuresList::CopyFrom(&target, nullptr);
    EXPECT_EQ(target.Count(), 0);
    TMeasuresList::CopyFrom(&target, &measures);
    EXPECT_EQ(Names(target), (QStringList{S("Alarm"), S("Alarm")}));
    EXPECT_EQ(messages.count(), 0);
    // A null target shows one error message instead of copying.
    TMeasuresList::CopyFrom(nullptr, &measures);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.requests()[0].kind, MessageKind::Error);
    EXPECT_EQ(messages.texts()[0], S("TMeasureList.CopyFrom: Try to copy MeasureList to non-created list"));

    messages.clear();
    TLinks links;
    links.Add()->SetName(S("L"));
    TLinks::CopyFrom(nullptr, &links);
    // With both null, no message is shown; the count stays at the one from the line above.
    TLinks::CopyFrom(nullptr, nullptr);
    ASSERT_EQ(messages.count(), 1);
    EXPECT_EQ(messages.texts()[0], S("TLinks.CopyFrom: Try to copy Links to non-created list"));
}

TEST_F(SupportElementsTest, LinksCopyReplacesTheOldLinksAndTheirNodes)
{
    // One old link, with its own node, for the copy to replace.
    const TXMLNode node = Load(R"(<Links><Link Name="Old" Abs="False"/></Links>)");
    TLinks target;
    target.ReadListFromXML(node, &project);
    ASSERT_EQ(target.Count(), 1);

    TLinks source;
    TLink *link = source.Add();
    link->SetName(S("New"));
    link->SetID(S("N1"));
    link->SetAbsReference(S("C:/docs/a.pdf"));
    link->SetRelReference(S("docs/a.pdf"));
    link->SetAbs(true);
    // The static CopyFrom replaces the target's links with new copies of the source's links.
    TLinks::CopyFrom(&target, &source);

    ASSERT_EQ(target.Count(), 1);
    const TLink *copied = target.GetLink(0);
    EXPECT_NE(copied, link);
    EXPECT_EQ(copied->Name(), S("New"));
    EXPECT_EQ(copied->ID(), S("N1"));
    EXPECT_EQ(copied->AbsReference(), S("C:/docs/a.pdf"));
    EXPECT_EQ(copied->RelReference(), S("docs/a.pdf"));
    EXPECT_TRUE(copied->Abs());

    // Writing removes the old node; the only child left is the copied link.
    target.WriteListToXML();
    ASSERT_EQ(ChildCount(node), 1);
    EXPECT_EQ(ReadAttributeText(ChildAt(node, 0), "Name"), S("New"));
}

TEST_F(SupportElementsTest, LinkNeedsABooleanAbs)
{
    // "True", "false" and "1" are read as booleans; a missing, empty or "yes" Abs raises
    // EConvertError.
    const struct
    {
        const char *attributes;
        bool throws;
        bool abs;
    } rows[] = {
        {R"(Abs="True")", false, true},
        {R"(Abs="false")", false, false},
        {R"(Abs="1")", false, true},
        {"", true, false},
        {R"(Abs="")", true, false},
        {R"(Abs="yes")", true, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.attributes);
        const TXMLNode node =
            Load(QByteArray("<Links><Link Name=\"L\" AbsReference=\"a\" RelReference=\"r\" ") + row.attributes
                 + "/></Links>");
        TLinks links;
        if (row.throws) {
            EXPECT_THROW(links.ReadListFromXML(node, &project), EConvertError);
            continue;
        }
        links.ReadListFromXML(node, &project);
        ASSERT_EQ(links.Count(), 1);
        EXPECT_EQ(links.GetLink(0)->Abs(), row.abs);
        EXPECT_EQ(links.GetLink(0)->AbsReference(), S("a"));
        EXPECT_EQ(links.GetLink(0)->RelReference(), S("r"));
    }
}

TEST_F(SupportElementsTest, LinkTargetIsAbsoluteOrResolvedAgainstTheProjectFolder)
{
    // A real temporary folder acts as the project directory for the resolved paths.
    const QString folder = MakeTempFolder(S("links"));
    const struct
    {
        bool abs;
        const char *absReference;
        const char *relReference;
        QString projectDirectory;
        QString expected;
    } rows[] = {
        {true, "https://example.org/a", "docs/a.pdf", folder, S("https://example.org/a")},
        {true, "", "docs/a.pdf", folder, QString()},
        {false, "https://example.org/a", "docs/a.pdf", folder, folder + S("/docs/a.pdf")},
        {false, "", "../up/b.txt", folder, QDir::cleanPath(folder + S("/../up/b.txt"))},
        {false, "", "/abs/c.txt", folder, S("/abs/c.txt")},
        {false, "x", "", folder, QString()},
        {false, "", "d.txt", QString(), QDir::current().absoluteFilePath(S("d.txt"))},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.relReference);
        TLink link;
        link.SetAbs(row.abs);
        link.SetAbsReference(S(row.absReference));
        link.SetRelReference(S(row.relReference));
        EXPECT_EQ(link.Target(row.projectDirectory), row.expected);
    }
}

TEST_F(SupportElementsTest, FollowLinkLeavesTheCurrentFolderAlone)
{
    // Only where opening a document cannot reach a real desktop.
    if (QGuiApplication::platformName() != S("offscreen"))
        GTEST_SKIP() << "needs the offscreen platform";
    // A relative link and an empty one are followed. The process folder is compared before and
    // after, so resolving against `folder` must not leave it changed.
    const QString folder = MakeTempFolder(S("follow"));
    const QString before = QDir::currentPath();
    TLink relative;
    relative.SetRelReference(S("docs/manual.pdf"));
    relative.FollowLink(folder);
    TLink empty;
    empty.FollowLink(folder);
    EXPECT_EQ(QDir::currentPath(), before);
}

} // namespace
