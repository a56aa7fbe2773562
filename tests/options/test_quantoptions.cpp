// The rules behind the Units and Quantification Options dialog: scale choices into the change set,
// the severity list typed by the user, the time relations table, the frequency class columns and
// saving the change set where options are kept.
#include "model/project.h"
#include "options/options.h"
#include "options/quantoptions.h"
#include "quantification/quantification.h"
#include "settings/settingsstore.h"
#include "support/environment.h"
#include "support/errors.h"
#include "support/messages.h"

#include "testsupport.h"

#include <QFileInfo>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

// Path of the local options file inside the application data folder; the test that saves nothing
// checks that no such file appears.
QString LocalOptionsFile()
{
    return AppDataFolder() + QStringLiteral("/VantraOptions.txt");
}

// Reads one entry as text; GetSettings' result is ignored, so a missing key gives an empty string,
// the same as a stored empty value.
QString Value(const TGenericSettings &store, const char *key)
{
    QString value;
    store.GetSettings(S(key), value);
    return value;
}

// Compares each of the ten time relation texts with the value for the US English locale, then
// checks that the German locale writes the decimal separator as a comma.
TEST(TimeRelations, TheTableFromTheDefaultsInTheUsersLocale)
{
    // The values come from the defaults. For example, 8760 is 365 × 24, 730 is 8760 / 12, and
    // 52.1428571428571 is 365 / 7.
    const QStringList english = {S("12"), S("52.1428571428571"), S("365"), S("8760"), S("4.34523809523810"),
                                 S("30.4166666666667"), S("730"), S("7"), S("168"), S("24")};
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const std::array<QString, TimeRelationCount> texts = TimeRelationTexts();
    for (int i = 0; i < TimeRelationCount; ++i) {
        // Trailing zeros are dropped.
        QString expected = english.at(i);
        // Only texts with a decimal point lose zeros. "4.34523809523810" becomes
        // "4.3452380952381", while "730" keeps its zero.
        if (expected.contains(QLatin1Char('.')))
            while (expected.endsWith(QLatin1Char('0')))
                expected.chop(1);
        // Streaming i names the index that failed.
        EXPECT_EQ(texts[std::size_t(i)], expected) << i;
    }
    // QLocale::setDefault applies to the whole process, so TimeRelationTexts now formats with a
    // German comma.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(TimeRelationTexts()[std::size_t(TTimeRelation::WeeksYear)], S("52,1428571428571"));
}

// Each case sets the four global calendar values and reads one derived relation. Divisors below
// one count as one, and weeks per year is capped at 52.28571.
TEST(TimeRelations, DivisorsBelowOneAndTheWeeksPerYearLimit)
{
    const struct
    {
        Extended monthsPerYear, daysPerYear, daysPerWeek, hoursPerDay;
        TTimeRelation field;
        Extended expected;
    } cases[] = {
        {12, 366, 7, 24, TTimeRelation::WeeksYear, 52.28571L}, // 52.2857142... is cut to the limit
        {12, 365, 0, 24, TTimeRelation::WeeksYear, 52.28571L}, // 365 / 1
        {12, 365, 0, 24, TTimeRelation::WeeksMonth, 365.0L / 12},
        {0, 365, 7, 24, TTimeRelation::DaysMonth, 365},
        {0.5L, 365, 7, 24, TTimeRelation::HoursMonth, 365 * 24},
        {12, 365, 7, 25, TTimeRelation::HoursYear, 365 * 25}, // shown, though conversions use 24
        {12, 365, 7, 25, TTimeRelation::HoursWeek, 7 * 25},
        {12, 365, 7, 25, TTimeRelation::HoursDay, 25},
    };
    for (const auto &c : cases) {
        MonthsPerYear = c.monthsPerYear;
        DaysPerYear = c.daysPerYear;
        DaysPerWeek = c.daysPerWeek;
        HoursPerDay = c.hoursPerDay;
        // The values are compared as double, so any Extended precision beyond double is not
        // checked here.
        EXPECT_DOUBLE_EQ(double(TimeRelationValues()[std::size_t(c.field)]), double(c.expected)) << int(c.field);
    }
}

// Extreme stored values must still produce texts. Hours per year, 365-style days times hours at
// the maximum, overflows to infinity and shows as "INF". Weeks per year, divided by a negative
// maximum, still gives some text.
TEST(TimeRelations, ExtremeStoredValuesAreShownNotFatal)
{
    DaysPerYear = std::numeric_limits<Extended>::max();
    HoursPerDay = std::numeric_limits<Extended>::max();
    DaysPerWeek = -std::numeric_limits<Extended>::max();
    const std::array<QString, TimeRelationCount> texts = TimeRelationTexts();
    EXPECT_EQ(texts[std::size_t(TTimeRelation::HoursYear)], S("INF"));
    EXPECT_FALSE(texts[std::size_t(TTimeRelation::WeeksYear)].isEmpty());
}

// With the per-year event scale, the bounds column starts with a header that names the unit,
// followed by one bound per class down to "0". The titles column starts with "Class Title" and is
// followed by the four class names.
TEST(FrequencyClassGrid, ColumnsInTheEventScaleWithTheTerminalClass)
{
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EventQuantification = evqFreqYear;
    const TFrequencyClassColumns columns = FrequencyClassColumns();
    EXPECT_EQ(columns.unitCaption, S("Expected Frequency of Occurrence per Year"));
    EXPECT_EQ(columns.bounds, QStringList({S("Min. Frequency (Expected Frequency of Occurrence per Year)"), S("0.1"),
                                           S("0.001"), S("0.00001"), S("0")}));
    EXPECT_EQ(columns.titles,
              QStringList({S("Class Title"), S("Frequent"), S("Probable"), S("Improbable"), S("Very Improbable")}));
    EXPECT_EQ(FrequencyClassList.size(), 4); // the "0" class is kept

    // In the category scale evqOrvak, a single class gives the header plus one bound, with no
    // terminal row.
    EventQuantification = evqOrvak;
    FrequencyClassList = {S("0.001")};
    EXPECT_EQ(FrequencyClassColumns().bounds.size(), 2); // no terminal class in the category scale
}

// A null project gives position 0. The three known methods map to 0, 1 and 2, and the unknown
// value 7 falls back to 0.
TEST(ManagementQuant, PositionOfTheProjectsMethod)
{
    EXPECT_EQ(ManagementQuantPosition(nullptr), 0);
    TBarrierProject project;
    const std::pair<MyManCalculationMethod, int> cases[] = {
        {mcmNoEffect, 0}, {mcmMultiplicativePFD, 1}, {mcmLinearSIL, 2}, {MyManCalculationMethod(7), 0}};
    for (const auto &[method, position] : cases) {
        project.SetManCalculationMethod(method);
        EXPECT_EQ(ManagementQuantPosition(&project), position) << int(method);
    }
}

// Each choice is a list position. It sets the global in force and records its named value in the
// change set. Here 2 gives faqSIL, 1 gives cdqOrvak and 0 gives evqFreqYear.
TEST(QuantOptionsEdit, ScaleChoicesAreInForceAndRecorded)
{
    TGenericSettings changes;
    TQuantOptionsEdit edit(changes);
    EXPECT_FALSE(edit.OptionsChanged());
    edit.ChooseFailureQuantification(2);
    edit.ChooseConditionQuantification(1);
    edit.ChooseEventQuantification(0);
    EXPECT_EQ(FailureQuantification, faqSIL);
    EXPECT_EQ(ConditionQuantification, cdqOrvak);
    EXPECT_EQ(EventQuantification, evqFreqYear);
    EXPECT_EQ(changes.Lines(), QStringList({S("FailureQuantification=faqSIL"), S("ConditionQuantification=cdqOrvak"),
                                            S("EventQuantification=evqFreqYear")}));
    EXPECT_TRUE(edit.OptionsChanged());

    // A second choice replaces the entry; a position no item has changes nothing.
    edit.ChooseFailureQuantification(0);
    // Clearing the flag lets the loop show that positions with no item do not set it again.
    edit.ClearOptionsChanged();
    // Failure has items at 0 to 2 and condition at 0 to 1, so 3 and 2 are the first positions past
    // them. The event list is tried with 6. None of these positions changes any value.
    for (int position : {-1, 3, 200}) {
        edit.ChooseFailureQuantification(position);
        edit.ChooseConditionQuantification(position == 3 ? 2 : position);
        edit.ChooseEventQuantification(position == 3 ? 6 : position);
    }
    EXPECT_EQ(FailureQuantification, faqPFD);
    EXPECT_EQ(Value(changes, "FailureQuantification"), S("faqPFD"));
    // Choosing position 0 replaced the faqSIL entry instead of adding one, so there are still
    // three lines.
    EXPECT_EQ(changes.Count(), 3);
    EXPECT_FALSE(edit.OptionsChanged());
}

// Showing the time relations sets the changed flag without recording any entry. The save tests
// rely on this to clear changesSaved.
TEST(QuantOptionsEdit, ViewingTheTimeRelationsMarksOptionsChanged)
{
    TGenericSettings changes;
    TQuantOptionsEdit edit(changes);
    edit.ShowTimeRelations();
    EXPECT_TRUE(edit.OptionsChanged());
    EXPECT_EQ(changes.Count(), 0);
}

// When the consequence scale leaves the list to the user, ShowSeverityList returns true and keeps
// the typed list. Under csqRiskGraph it returns false and fills a standard list of six severities,
// six matrix rows, and six colour characters per frequency class.
TEST(QuantOptionsEdit, StandardConsequenceScalesFillTheSeverityList)
{
    TGenericSettings changes;
    TQuantOptionsEdit edit(changes);
    SeverityList = {S("Minor"), S("Major")};
    EXPECT_TRUE(edit.ShowSeverityList());
    EXPECT_EQ(SeverityList, QStringList({S("Minor"), S("Major")}));

    ConsequenceQuantification = csqRiskGraph;
    EXPECT_FALSE(edit.ShowSeverityList());
    EXPECT_EQ(SeverityList.size(), 6);
    EXPECT_EQ(RiskMatrixCells.size(), 6u);
    EXPECT_EQ(MatrixColorString.size(), 6 * FrequencyClassList.size());
    EXPECT_EQ(changes.Count(), 0); // shown, not chosen
}

// The text is split as a memo does. "\n" and "\r\n" both end a line, a final break adds nothing, a
// lone break gives one empty line, empty text gives no lines, and spaces and "=" are kept.
TEST(QuantOptionsEdit, SeverityLinesAsAMemoHoldsThem)
{
    const std::pair<const char *, QStringList> cases[] = {
        {"", {}},
        {"Minor", {S("Minor")}},
        {"Minor\nMajor\n", {S("Minor"), S("Major")}},
        {"Minor\r\n\r\nMajor", {S("Minor"), S(""), S("Major")}},
        {"\n", {S("")}},
        {" Minor =1", {S(" Minor =1")}},
    };
    for (const auto &[text, lines] : cases)
        EXPECT_EQ(TQuantOptionsEdit::SeverityLines(S(text)), lines) << text;
}

TEST(QuantOptionsEdit, ATypedSeverityListResizesTheMatrixAndIsRecorded)
{
    TGenericSettings changes;
    TQuantOptionsEdit edit(changes);
    // Two severities times two frequency classes need four colour characters, which "1213"
    // supplies. MatrixStringToArray then builds the matrix from them.
    SeverityList = {S("A"), S("B")};
    FrequencyClassList = {S("0.001"), S("0")};
    MatrixColorString = S("1213");
    MatrixStringToArray();

    // The same number of entries keeps the matrix.
    EXPECT_TRUE(edit.SeverityListEdited({S("Low"), S("High")}));
    // Entries are joined with ")%(". This is why an entry that contains that sequence is refused
    // below.
    EXPECT_EQ(Value(changes, "SeverityList"), S("Low)%(High"));
    EXPECT_EQ(Value(changes, "MatrixColorString"), S("1213"));
    EXPECT_TRUE(edit.OptionsChanged());

    // Another number starts the matrix afresh.
    EXPECT_TRUE(edit.SeverityListEdited({S("Low"), S("Mid"), S("High")}));
    EXPECT_EQ(SeverityList.size(), 3);
    // Three severities times two classes gives six cells, all restarted at 4.
    EXPECT_EQ(Value(changes, "MatrixColorString"), S("444444"));

    // No lines: an empty entry, so that merging removes the list from the stores...
    TGenericSettings fresh;
    // A fresh set is used so that the new entry shows up as its own line.
    TQuantOptionsEdit emptied(fresh);
    EXPECT_TRUE(emptied.SeverityListEdited({}));
    EXPECT_TRUE(SeverityList.isEmpty());
    EXPECT_TRUE(fresh.Lines().contains(S("SeverityList=")));
    // ...and where the set held the list, emptying takes its line out, as for every store.
    EXPECT_TRUE(edit.SeverityListEdited({}));
    EXPECT_EQ(Value(changes, "SeverityList"), QString());
}

// Each refused list produces exactly one warning that contains the given phrase. The global list,
// the change set and the changed flag all stay as they were.
TEST(QuantOptionsEdit, SeverityListsThatWouldNotReadBackAreRefused)
{
    QStringList tooMany;
    // The loop runs from 0 to MaxClassListEntries inclusive, which is one entry more than allowed.
    for (int i = 0; i <= MaxClassListEntries; ++i)
        tooMany << QString::number(i);
    const std::pair<QStringList, const char *> cases[] = {
        {{S("Low"), S("Mid)%(High")}, "holds \")%(\""},
        {tooMany, "101 severity categories"},
        {{S("Low"), QString(MaxTermLength + 1, u'x')}, "257 characters"},
    };
    for (const auto &[lines, message] : cases) {
        TGenericSettings changes;
        TQuantOptionsEdit edit(changes);
        SeverityList = {S("Kept")};
        MessageRecorder messages;
        EXPECT_FALSE(edit.SeverityListEdited(lines));
        ASSERT_EQ(messages.count(), 1);
        EXPECT_EQ(messages.requests().front().kind, MessageKind::Warning);
        EXPECT_TRUE(messages.texts().front().contains(S(message))) << messages.texts().front().toStdString();
        EXPECT_EQ(SeverityList, QStringList({S("Kept")}));
        EXPECT_EQ(changes.Count(), 0);
        EXPECT_FALSE(edit.OptionsChanged());
    }
}

// Builds a project document whose ProjectSettings store already holds Margin, so the tests can see
// where new entries are placed after it.
class QuantOptionsSave : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_project.CreateDocumentElement("BarrierProject");
        ProjectOptions = std::make_unique<TXMLSettings>(S("ProjectSettings"), m_project.DocumentElement());
        ProjectOptions->SetSettings(S("Margin"), S("30"));
        EnsureLocalOptions();
    }
    TXMLDocument m_project;
};

// Saving writes the change set both to the local options file and to the project settings node,
// after Margin. Because the project changed, changesSaved becomes false.
TEST_F(QuantOptionsSave, TheChangeSetGoesWhereOptionsAreKept)
{
    TGenericSettings changes;
    TQuantOptionsEdit edit(changes);
    edit.ChooseEventQuantification(evqFreqDay);
    // changesSaved starts as true so the test can see the save turn it false.
    bool changesSaved = true;
    edit.SaveQuantificationOptions(changesSaved);
    EXPECT_FALSE(changesSaved);

    TMySettings saved(S("VantraOptions"));
    saved.Load();
    EXPECT_EQ(saved.Lines(), QStringList({S("EventQuantification=evqFreqDay")}));
    EXPECT_EQ(NodeXml(ProjectOptions->Node()), S("<ProjectSettings><Margin Value=\"30\"/>"
                                                 "<EventQuantification Value=\"evqFreqDay\"/></ProjectSettings>"));
}

// An entry placed in the set before the edit existed still reaches the local options. changesSaved
// stays true until the flag is set by ShowTimeRelations.
TEST_F(QuantOptionsSave, ChangesSavedFollowsTheFlagNotTheChangeSet)
{
    TGenericSettings changes;
    changes.SetSettings(S("FailureQuantification"), S("faqSIL")); // from an earlier showing
    TQuantOptionsEdit edit(changes);
    bool changesSaved = true;
    edit.SaveQuantificationOptions(changesSaved);
    EXPECT_TRUE(changesSaved);
    EXPECT_EQ(Value(*LocalOptions, "FailureQuantification"), S("faqSIL"));

    edit.ShowTimeRelations();
    edit.SaveQuantificationOptions(changesSaved);
    EXPECT_FALSE(changesSaved);
}

// With an empty set and no flag set, the save writes no local options file.
TEST_F(QuantOptionsSave, NothingChangedWritesNoFile)
{
    TGenericSettings changes;
    TQuantOptionsEdit edit(changes);
    bool changesSaved = true;
    edit.SaveQuantificationOptions(changesSaved);
    EXPECT_TRUE(changesSaved);
    EXPECT_FALSE(QFileInfo::exists(LocalOptionsFile()));
}

TEST_F(QuantOptionsSave, AFailedLocalSaveStillMarksTheProjectChanged)
{
    // An application data folder that cannot be written, so that saving the local options fails.
    const QString blocked = MakeBlockedAppDataFolder(S("quantoptions_blocked"));
    ASSERT_FALSE(blocked.isEmpty());
    TGenericSettings changes;
    TQuantOptionsEdit edit(changes);
    edit.ChooseFailureQuantification(faqOrvak);
    bool changesSaved = true;
    {
        AppDataScope scope(blocked);
        // LocalOptions is made again inside the scope so that it refers to the blocked folder.
        LocalOptions = std::make_unique<TMySettings>(S("VantraOptions"));
        // The throw leaves the function, yet the checks below find that the project store already
        // holds the entry and that changesSaved is already cleared.
        EXPECT_THROW(edit.SaveQuantificationOptions(changesSaved), EFileError);
    }
    EXPECT_FALSE(changesSaved);
    EXPECT_EQ(Value(*ProjectOptions, "FailureQuantification"), S("faqOrvak"));
}

} // namespace
