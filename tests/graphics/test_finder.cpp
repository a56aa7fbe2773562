// Finding elements by name: letter case and accents ignored, descriptions on request, one hit per
// place an element shows in, and the graph element that draws a hit.
#include "graphics/finder.h"
#include "graphics/graphelements.h"
#include "appearance/graphicsoptions.h"
#include "model/project.h"
#include "model/projectfile.h"
#include "settings/terms.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace {

class FinderTest : public ::testing::Test
{
protected:
    void SetUp() override { opened = LoadProjectFile(TestDataPath(S("shell/find_project.vtlx"))); }

    /// Each hit as "name | kind | diagram index".
    QStringList found(const QString &text, bool descriptions = false) const
    {
        const TProjectFinder finder(*opened.Project);
        QStringList lines;
        for (const FindHit &hit : finder.Find(text, descriptions))
            lines << QStringLiteral("%1 | %2 | %3").arg(hit.element->Name(), FindKindText(hit)).arg(hit.diagram);
        return lines;
    }

    TOpenedProject opened;
};

TEST(FindNormalization, IgnoresCaseAccentsAndSpacing)
{
    const struct
    {
        const char *text;
        const char *normalized;
    } cases[] = {
        {"Überdruck", "uberdruck"},
        {"ÉLAN vital", "elan vital"},
        {"Straße", "straße"},   // simple case folding keeps the sharp s
        {"ﬁre", "fire"},         // a ligature decomposes
        {"  two\t\nlines  ", "two lines"},
        {"Å\u030A", "a"},        // a mark on a mark: both go
        {"\u0301", ""},          // a lone mark leaves nothing
        {"𝐀𝐁", "ab"},            // mathematical letters outside the BMP decompose to plain ones
        {"", ""},
    };
    for (const auto &row : cases)
        EXPECT_EQ(NormalizedForFind(S(row.text)), S(row.normalized)) << row.text;
}

TEST_F(FinderTest, NamesMatchIgnoringCaseAndAccents)
{
    ASSERT_TRUE(opened.Loaded);
    const struct
    {
        const char *text;
        std::vector<const char *> lines;
    } cases[] = {
        // An accent typed or not, in either case, finds the accented name; the diagram's name too.
        {"überdruck", {"Boiler ÜBERDRUCK | Barrier Diagram | 0", "Überdruck im Kessel | Initial Event | 0"}},
        {"UBERDRUCK", {"Boiler ÜBERDRUCK | Barrier Diagram | 0", "Überdruck im Kessel | Initial Event | 0"}},
        // A condition placed in two diagrams: one hit each, in its role there.
        {"cavitation", {"Pump cavitation | Consequence | 0", "Pump cavitation | Initial Condition | 1"}},
        {"LEAK", {"Leak detection | Barrier | 0", "Leak at flange | Critical Event | 0"}},
        // A measure beside its barrier, then the barrier's common element, which shows nowhere.
        {"pump ch", {"Monthly pump check | Measure | 1"}},
        {"shared", {"Shared pump controller | Common Element | -1"}},
        {"either", {"Either pump fails | Gate | 1"}},
        {"unplaced", {"Unplaced remark | Condition | -1"}},
        {"no such thing", {}},
        {"   ", {}},
    };
    for (const auto &row : cases) {
        QStringList expected;
        for (const char *line : row.lines)
            expected << S(line);
        EXPECT_EQ(found(S(row.text)), expected) << row.text;
    }
}

TEST_F(FinderTest, DescriptionsOnlyWhenAsked)
{
    // "kessel" is in one name and, in capitals, in the description of another element.
    EXPECT_EQ(found(S("kessel")), QStringList{S("Überdruck im Kessel | Initial Event | 0")});
    EXPECT_EQ(found(S("kessel"), true),
              (QStringList{S("Überdruck im Kessel | Initial Event | 0"), S("Unplaced remark | Condition | -1")}));
    EXPECT_EQ(found(S("suction pressure"), true),
              (QStringList{S("Pump cavitation | Consequence | 0"), S("Pump trip | Barrier | 1"),
                           S("Pump cavitation | Initial Condition | 1")}));
    EXPECT_TRUE(found(S("suction pressure")).isEmpty());
}

TEST_F(FinderTest, KindsFollowTheTermsInForce)
{
    SetTermText(TermIndexOfNative(S("Barrier")), S("Safeguard"));
    EXPECT_EQ(found(S("relief")), QStringList{S("Relief valve | Safeguard | 0")});
}

TEST_F(FinderTest, TheGraphElementOfAHit)
{
    const TProjectFinder finder(*opened.Project);
    TBarrierDiagram *pumps = opened.Project->GetDiagram(1);
    ShowMeasuresInGraph = true;
    TGraphElements graph(pumps);
    graph.placeElements(TDiagramScale());
    for (const FindHit &hit : finder.Find(S("pump"))) {
        TGraphElement *element = GraphElementOfHit(graph, hit);
        if (hit.diagram != 1 || hit.kind == FindKind::Diagram) {
            EXPECT_EQ(element, nullptr) << hit.element->Name().toStdString();
            continue;
        }
        ASSERT_NE(element, nullptr) << hit.element->Name().toStdString();
        EXPECT_EQ(element->ObjectElement(), hit.element);
        if (hit.kind == FindKind::Measure)
            EXPECT_EQ(static_cast<TMeasureElement *>(element)->Owner(), hit.owner);
    }
    // The same condition in the other diagram's graph is that graph's element, in its role there.
    const std::vector<FindHit> cavitation = finder.Find(S("cavitation"));
    ASSERT_EQ(cavitation.size(), 2u);
    TGraphElements boiler(opened.Project->GetDiagram(0));
    TGraphElement *consequence = GraphElementOfHit(boiler, cavitation[0]);
    ASSERT_NE(consequence, nullptr);
    EXPECT_EQ(consequence->ElementType(), ConsequenceType);
    EXPECT_EQ(GraphElementOfHit(boiler, cavitation[1]), nullptr);

    // With measures hidden, no element draws the measure.
    ShowMeasuresInGraph = false;
    TGraphElements plain(pumps);
    plain.placeElements(TDiagramScale());
    const std::vector<FindHit> measure = finder.Find(S("monthly"));
    ASSERT_EQ(measure.size(), 1u);
    EXPECT_EQ(GraphElementOfHit(plain, measure[0]), nullptr);
}

} // namespace
