/*
 * Checks CompareProjectFiles on pairs of project fixtures by turning each reported RevisionChange
 * into one " | "-separated line and comparing the whole list, order included. A parameterised
 * suite pairs an old and a new fixture with the exact expected lines: direct changes, and
 * "derived" ones whose last field names the cause. Further tests cover a project compared with its
 * own saved copy, texts full of markup passing through the HTML and JSON exports, reading another
 * revision without disturbing the open project's options, and unreadable files throwing
 * EVantrixError.
 */
#include "compare/comparison.h"
#include "compare/comparisonexport.h"
#include "compare/snapshot.h"
#include "options/options.h"
#include "quantification/quantification.h"
#include "settings/settingsstore.h"
#include "support/errors.h"

#include "testsupport.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

// Paths of fixtures under the compare/ folder of the test data.
QString fixture(const char *name)
{
    return TestDataPath(QStringLiteral("compare/") + QString::fromUtf8(name));
}

/// One change as a line: kind | diagram | element | change | property | old | new | cause.
QString lineOf(const RevisionChange &change)
{
    // Empty fields keep their place, giving "|  |": a Common Element has no diagram, and an added
    // element has no property or values.
    return QStringList{change.kind,
                       change.diagram,
                       change.element,
                       ChangeTypeText(change.change),
                       change.property,
                       change.oldValue.displayText(),
                       change.newValue.displayText(),
                       change.cause}
        .join(QStringLiteral(" | "));
}

QStringList linesOf(const std::vector<RevisionChange> &changes)
{
    QStringList lines;
    // Keeps the comparison's own order, so a change in reporting order fails the tests.
    for (const RevisionChange &change : changes)
        lines << lineOf(change);
    return lines;
}

QStringList compareFixtures(const char *oldName, const char *newName, bool positions = false)
{
    CompareSettings settings;
    // Off by default, so only the moved.vtlx case that asks for positions reports Position
    // changes.
    settings.positions = positions;
    return linesOf(CompareProjectFiles(fixture(oldName), fixture(newName), settings).changes);
}

struct PairCase
{
    const char *oldFile;
    const char *newFile;
    bool positions;
    // Exact lines in reporting order; an empty list means no changes at all.
    std::vector<const char *> expected;
};

class ComparePairs : public ::testing::TestWithParam<PairCase>
{
};

TEST_P(ComparePairs, ListExactlyTheChangesAndWhatTheyCaused)
{
    const PairCase &pair = GetParam();
    QStringList expected;
    for (const char *line : pair.expected)
        expected << S(line);
    // QStringList equality checks both count and order of the lines.
    EXPECT_EQ(compareFixtures(pair.oldFile, pair.newFile, pair.positions), expected)
        << pair.oldFile << " -> " << pair.newFile;
}

// Unit case: 0.0876 /y divided by 12 gives 0.0073 /month, and 0.000438 /12 gives 3.65E-5. So only
// the unit of display differs, not the value.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, ComparePairs,
    ::testing::Values(
        PairCase{"base.vtlx", "base.vtlx", false, {}},
        // A new ID with the same name is the same element.
        PairCase{"base.vtlx", "id_made_anew.vtlx", false, {}},
        // Positions count only when asked for.
        PairCase{"base.vtlx", "moved.vtlx", false, {}},
        PairCase{"base.vtlx",
                 "moved.vtlx",
                 true,
                 {"Barrier | Reactor | Pressure trip | changed | Position | (350, 100) / (350, 100) | (360, 140) / (360, 140) | ",
                  "Consequence | Reactor | Fire | changed | Position | Reactor: (700, 100) / (700, 100) | Reactor: (720, 90) / (720, 90) | "}},
        // Matched by ID, so both are renamed, not removed and added.
        PairCase{"base.vtlx",
                 "names_swapped.vtlx",
                 false,
                 {"Barrier | Reactor | Pressure trip | renamed | Name | Temperature trip | Pressure trip | ",
                  "Barrier | Reactor | Temperature trip | renamed | Name | Pressure trip | Temperature trip | "}},
        PairCase{"base.vtlx",
                 "common_changed.vtlx",
                 false,
                 // Each barrier's PFD is now explained by the common element alone: lower residual.
                 {"Barrier | Reactor | Temperature trip | derived | Operational PFD | 0.0145 | 0.01 | Common Element Air supply",
                  "Barrier | Reactor | Pressure trip | derived | Operational PFD | 0.0295 | 0.025 | Common Element Air supply",
                  "Barrier | Reactor | Relief valve | derived | Operational PFD | 0.199 | 0.19 | Common Element Air supply",
                  "Common Element |  | Air supply | changed | PFD | 0.001 | 0.01 | ",
                  "Common Element |  | Air supply | derived | Operational PFD | 0.001 | 0.01 | PFD"}},
        // A management factor's weight moves the PFDs of the barriers of its type; a barrier's own
        // PFD moves its own.
        PairCase{"base.vtlx",
                 "factor_changed.vtlx",
                 false,
                 {"Barrier | Reactor | Temperature trip | derived | Operational PFD | 0.0145 | 0.0235 | Management Factor Technical: Upkeep",
                  "Barrier | Reactor | Pressure trip | derived | Operational PFD | 0.0295 | 0.0485 | Management Factor Technical: Upkeep",
                  "Barrier | Reactor | Bund | changed | PFD | 0.05 | 0.02 | ",
                  "Barrier | Reactor | Bund | derived | Operational PFD | 0.05 | 0.02 | PFD",
                  "Management Factor |  | Technical: Upkeep | changed | Value | 2 | 4 | "}},
        // The values themselves are the same: only the unit they are seen in changed.
        PairCase{"base.vtlx",
                 "unit_changed.vtlx",
                 false,
                 {"Option |  | EventQuantification | changed | Value | evqFreqYear | evqFreqMonth | ",
                  "Critical Event | Reactor | Release | derived | Value | 0.0876 /y | 0.0073 /month | Option EventQuantification",
                  "Consequence | Reactor | Fire | derived | Value | 0.01752 /y | 0.00146 /month | Option EventQuantification",
                  "Consequence | Reactor | Spill | derived | Value | 0.000438 /y | 3.65E-5 /month | Option EventQuantification",
                  "Consequence | Reactor | Smoke | derived | Value | 0.02628 /y | 0.00219 /month | Option EventQuantification"}},
        // Five kinds of change; the removed gate where it stood, the new barrier in its place.
        PairCase{"base.vtlx",
                 "edited.vtlx",
                 false,
                 {"Gate | Reactor | Either | removed |  |  |  | ",
                  "Barrier | Reactor | Water curtain | added |  |  |  | ",
                  "Initial Event | Reactor | Small leak | renamed | Name | Leak | Small leak | ",
                  "Consequence | Reactor | Fire | changed | Severity | High | Low | ",
                  "Consequence | Reactor | Fire | derived | Severity cell | High / Likely | Low / Likely | Severity",
                  "Consequence | Reactor | Fire | derived | Matrix colour | Red | Yellow | Severity",
                  "Measure |  | Drill | changed | Performance | 0.7 | 0.9 | "}},
        // The other way round, the same changes mirrored.
        PairCase{"edited.vtlx",
                 "base.vtlx",
                 false,
                 {"Barrier | Reactor | Water curtain | removed |  |  |  | ",
                  "Gate | Reactor | Either | added |  |  |  | ",
                  "Initial Event | Reactor | Leak | renamed | Name | Small leak | Leak | ",
                  "Consequence | Reactor | Fire | changed | Severity | Low | High | ",
                  "Consequence | Reactor | Fire | derived | Severity cell | Low / Likely | High / Likely | Severity",
                  "Consequence | Reactor | Fire | derived | Matrix colour | Yellow | Red | Severity",
                  "Measure |  | Drill | changed | Performance | 0.9 | 0.7 | "}}));

TEST(Compare, ProjectAgainstItsOwnRoundTripHasNoChanges)
{
    const QString folder = MakeTempFolder(QStringLiteral("compare-roundtrip"));
    for (const QString &file : {fixture("base.vtlx"), QStringLiteral(VANTRIX_EXAMPLES "/plant.vtlx")}) {
        // Both the fixture and the example project are loaded, then saved to the same saved.vtlx,
        // overwritten on each pass.
        TOpenedProject opened = OpenProjectWithOptions(file);
        ASSERT_TRUE(opened.Loaded);
        const QString saved = folder + QStringLiteral("/saved.vtlx");
        ASSERT_TRUE(opened.Project->SaveProjectToXML(saved));
        // Default compare settings, so positions are not part of this check.
        EXPECT_EQ(linesOf(CompareProjectFiles(file, saved).changes), QStringList()) << file.toStdString();
    }
}

TEST(Compare, HostileRevisionsCompareAndTheirTextsStayText)
{
    const RevisionComparison comparison =
        CompareProjectFiles(fixture("hostile_old.vtlx"), fixture("hostile_new.vtlx"));
    const QStringList lines = linesOf(comparison.changes);
    // A name holding closing table tags, entities, quotes and a U+202E direction override must
    // come through unchanged as text, with PFD values at the edges of the double range.
    EXPECT_TRUE(lines.contains(S("Barrier | </td></tr></table><h1>x | &amp; \"b\" 'c' \u202e | changed | PFD | 1E-300 | 1.7E308 | ")))
        << lines.join(QLatin1Char('\n')).toStdString();
    const QString html = ComparisonHtml(comparison);
    // The markup in the names must appear escaped in the HTML export, never as live tags.
    EXPECT_FALSE(html.contains(QStringLiteral("<script>")));
    EXPECT_FALSE(html.contains(QStringLiteral("</table><h1>x")));
    EXPECT_TRUE(html.contains(QStringLiteral("&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;&lt;h1&gt;x")));
    const QByteArray json = ComparisonJson(comparison);
    // The raw characters <, > and & must not appear anywhere in the JSON bytes.
    EXPECT_FALSE(json.contains('<') || json.contains('>') || json.contains('&'));
}

TEST(Compare, OpeningARevisionLeavesTheOptionsInForceAsTheyWere)
{
    // The options, terms and project stores of the open project stay when another file is read.
    TOpenedProject open = OpenProjectWithOptions(fixture("unit_changed.vtlx"));
    ASSERT_TRUE(open.Loaded);
    TGenericSettings before;
    // The option lines in force for the open unit_changed.vtlx, taken before the other file is
    // read.
    WriteOptions(before);
    // The store pointer is kept to check that the same object, not a replacement, is in place
    // afterwards.
    const TXMLSettings *stores = ProjectOptions.get();
    SnapshotOfProjectFile(fixture("base.vtlx"));
    TGenericSettings after;
    WriteOptions(after);
    EXPECT_EQ(after.Lines(), before.Lines());
    // unit_changed.vtlx uses evqFreqMonth where base.vtlx uses evqFreqYear, so reading base.vtlx
    // must not switch it.
    EXPECT_EQ(EventQuantification, evqFreqMonth);
    EXPECT_EQ(ProjectOptions.get(), stores);
}

TEST(Compare, UnreadableRevisionIsAnError)
{
    // An unreadable file fails on either side: not XML as the new revision, and a wrong root
    // element as the old one.
    EXPECT_THROW(CompareProjectFiles(fixture("base.vtlx"), TestDataPath(QStringLiteral("hostile/not_xml.vtlx"))),
                 EVantrixError);
    EXPECT_THROW(CompareProjectFiles(TestDataPath(QStringLiteral("hostile/wrong_root.vtlx")), fixture("base.vtlx")),
                 EVantrixError);
}

} // namespace
