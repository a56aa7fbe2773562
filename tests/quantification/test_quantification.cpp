/*
 * Tests the quantification module through its globals and free functions: the name tables for the
 * stored scale enums, the conversions between probabilities or per-hour frequencies and the point,
 * SIL, category and time-scale values users see, the caption and unit tables, the list encoding
 * and the risk matrix colour codes. Each test sets globals such as EventQuantification, the time
 * relations or FrequencyClassList, calls a conversion and compares the result. Row-driven tests
 * that change the class list call ResetQuantificationGlobals themselves for each row.
 * MessageRecorder captures and counts the messages raised during a conversion.
 */
#include "quantification/quantification.h"
#include "appearance/graphicsoptions.h"
#include "model/conditions.h"
#include "settings/terms.h"
#include "support/messages.h"

#include "quantificationfixture.h"

#include <cmath>
#include "testsupport.h"

#include <gtest/gtest.h>
#include <limits>

namespace {

// Builds a QStringList from C strings through S, so table rows can hold list literals.
QStringList L(std::initializer_list<const char *> items)
{
    QStringList result;
    for (const char *item : items)
        result.append(S(item));
    return result;
}

// ASSERT_GE ends only this helper, not the calling test, so a native text with no matching term is
// reported with that text and the test goes on.
void SetTerm(const char *native, const char *text)
{
    const int index = TermIndexOfNative(S(native));
    ASSERT_GE(index, 0) << native;
    SetTermText(index, S(text));
}

/// Relative comparison for converted values.
void ExpectClose(Extended actual, Extended expected, const char *what)
{
    // A zero expectation needs exact equality, because the ratio would divide by it. Other values
    // pass when actual/expected is within 1e-12 of 1, so tiny and large values get the same
    // relative tolerance.
    if (expected == 0)
        EXPECT_EQ(actual, expected) << what;
    else
        EXPECT_NEAR(double(actual / expected), 1.0, 1e-12) << what << ": " << double(actual);
}

using QuantNames = QuantificationTest;

// Each name array is in enum order, so name i must parse to value i and also be the name written
// for value i.
TEST_F(QuantNames, EveryPersistedNameReadsBackAndWritesItself)
{
    const char *failure[] = {"faqPFD", "faqOrvak", "faqSIL"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(FailureQuantFromName(S(failure[i])), i);
        EXPECT_EQ(FailureQuantName(TFailureQuantification(i)), S(failure[i]));
    }
    const char *condition[] = {"cdqProb", "cdqOrvak"};
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(ConditionQuantFromName(S(condition[i])), i);
        EXPECT_EQ(ConditionQuantName(TConditionQuantification(i)), S(condition[i]));
    }
    const char *event[] = {"evqFreqYear", "evqFreqMonth", "evqFreqWeek", "evqFreqDay", "evqFreqHour", "evqOrvak"};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(EventQuantFromName(S(event[i])), i);
        EXPECT_EQ(EventQuantName(TEventQuantification(i)), S(event[i]));
    }
    const char *consequence[] = {"csqFreeText", "csqOrvak", "csqRiskGraph"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ConsequenceQuantFromName(S(consequence[i])), i);
        EXPECT_EQ(ConsequenceQuantName(TConsequenceQuantification(i)), S(consequence[i]));
    }
}

// Lookup is exact and case-sensitive. Empty, miscased, padded or suffixed names and bare digits
// all fall back to the first enumerator of the type.
TEST_F(QuantNames, UnknownOrMiscasedNamesGiveTheFirstValue)
{
    const char *wrong[] = {"", "evqfreqhour", "EVQFREQHOUR", " evqFreqHour", "evqFreqHour ", "4", "evqOrvak2"};
    for (const char *name : wrong)
        EXPECT_EQ(EventQuantFromName(S(name)), evqFreqYear) << name;
    EXPECT_EQ(FailureQuantFromName(S("faqsil")), faqPFD);
    EXPECT_EQ(ConditionQuantFromName(S("CdqOrvak")), cdqProb);
    EXPECT_EQ(ConsequenceQuantFromName(S("csqriskgraph")), csqFreeText);
}

using Conversions = QuantificationTest;

TEST_F(Conversions, PfdToBarrierPoints)
{
    struct Row
    {
        Extended pfd;
        int points;
    };
    // The expected points fit trunc(-2·log10(pfd) + 0.5), capped at 10, with 99 for zero, negative
    // or NaN input. For example, 0.002 gives 5.398 + 0.5 = 5.898, which truncates to 5, and 10
    // gives -2 + 0.5 = -1.5, which truncates toward zero to -1.
    const Row rows[] = {
        {0, 99},
        {-0.5L, 99}, // no value, not the magnitude
        {std::numeric_limits<Extended>::quiet_NaN(), 99},
        {1, 0},
        {0.1L, 2},
        {0.0316L, 3},   // 3.0006 + 0.5 truncates to 3
        {0.0178L, 3},   // 3.999: just below the half
        {0.0177L, 4},   // 4.004: just above it
        {0.01L, 4},
        {0.002L, 5},
        {3.2E-5L, 9},
        {1.1E-5L, 10},  // 10.4 reaches the limit
        {1E-5L, 10},
        {1E-30L, 10},
        {2, 0},         // -0.1 truncates to 0
        {10, -1},
        {100, -3},
    };
    for (const Row &row : rows)
        EXPECT_EQ(PfdToBarrierPoints(row.pfd), row.points) << double(row.pfd);
}

TEST_F(Conversions, BarrierPointsToPfd)
{
    struct Row
    {
        int points;
        Extended pfd;
    };
    // This is the inverse, pfd = 10^(-points/2): 3 points give 10^-1.5 ≈ 0.0316 and -2 give 10.
    // From 99 up the points mean no value and read as 0, while 98 still converts to 1E-49.
    const Row rows[] = {
        {0, 1}, {2, 0.1L}, {3, 0.0316227766016837933L}, {6, 0.001L}, {10, 1E-5L},
        {98, 1E-49L}, {99, 0}, {100, 0}, {-2, 10},
    };
    for (const Row &row : rows)
        ExpectClose(BarrierPointsToPfd(row.points), row.pfd, "points");
}

TEST_F(Conversions, PfdToSil)
{
    struct Row
    {
        Extended pfd;
        int sil;
    };
    // SIL is expected as trunc(-log10(pfd)), capped at 4: 0.05 gives 1.30 → 1, 5 gives -0.70 → 0
    // and 50 gives -1.70 → -1. Zero or negative input gives 99.
    const Row rows[] = {
        {0, 99}, {-0.05L, 99}, {0.5L, 0}, {0.05L, 1}, {0.005L, 2}, {0.0005L, 3},
        {1E-5L, 4}, {1E-12L, 4}, {5, 0}, {50, -1},
    };
    for (const Row &row : rows)
        EXPECT_EQ(PfdToSil(row.pfd), row.sil) << double(row.pfd);
}

TEST_F(Conversions, FailureDisplayValueFollowsTheFailureScale)
{
    struct Row
    {
        TFailureQuantification scale;
        Extended pfd;
        Extended shown;
        const char *text;
    };
    // One PFD is shown unchanged under faqPFD, as barrier points under faqOrvak (0.001 → 6.5 → 6)
    // and as SIL under faqSIL (0.002 → 2.70 → 2). Zero becomes 99 in both derived scales but stays
    // 0 as a plain PFD.
    const Row rows[] = {
        {faqPFD, 0.002L, 0.002L, "0.002"},
        {faqOrvak, 0.002L, 5, "5"},
        {faqSIL, 0.002L, 2, "2"},
        {faqPFD, 0, 0, "0"},
        {faqOrvak, 0, 99, "99"},
        {faqSIL, 0, 99, "99"},
        {faqOrvak, 0.001L, 6, "6"},
    };
    // A fixed locale keeps the decimal point in "0.002" independent of the machine.
    UseLocale("en_US");
    for (const Row &row : rows) {
        FailureQuantification = row.scale;
        EXPECT_EQ(FailureDisplayValue(row.pfd), row.shown) << int(row.scale) << " " << double(row.pfd);
        EXPECT_EQ(displayValueText(FailureDisplayValue(row.pfd)), S(row.text));
    }
}

TEST_F(Conversions, FrequencyToCategory)
{
    struct Row
    {
        Extended perYear;
        Extended category;
    };
    // The input is per hour, so each per-year value is divided by 8760. Categories follow
    // -2·log10(perYear) + 0.5, but a negative result is lowered by one before it truncates toward
    // zero, so 10 per year gives -1.5 → -2.5 → -2. Results that are too large become 99.
    const Row rows[] = {
        {0, 99},
        {-1, 99},
        {0.1L, 2},
        {0.001L, 6},
        {1, 0},      // 0.5 truncates to 0
        {3, -1},     // -0.45 is lowered to -1.45 before truncation
        {10, -2},    // -1.5 lowered to -2.5
        {1E-60L, 99}, // 120.5 is limited
    };
    for (const Row &row : rows)
        EXPECT_EQ(FrequencyToCategory(row.perYear / 8760), row.category) << double(row.perYear);

    // With 360 days a year has 8640 hours, so dividing by 360*24 again gives 0.1 per year and
    // category 2, which shows the conversion reads DaysPerYear.
    DaysPerYear = 360;
    EXPECT_EQ(FrequencyToCategory(Extended(0.1) / (360 * 24)), 2);
}

TEST_F(Conversions, FrequencyToDisplayAndBackInEveryTimeScale)
{
    struct Row
    {
        TEventQuantification scale;
        Extended shown; // of 1E-6 per hour
    };
    // Each row shows one occurrence per 10^6 hours in one time scale. A year is 365*24 = 8760
    // hours, a month is a twelfth of that, a week is 7*24 = 168 hours and a day is 24.
    // FrequencyFromDisplay must undo each of them.
    const Row rows[] = {
        {evqFreqYear, 0.00876L},
        {evqFreqMonth, 1E-6L * (365.0L / 12) * 24},
        {evqFreqWeek, 0.000168L},
        {evqFreqDay, 0.000024L},
        {evqFreqHour, 1E-6L},
    };
    for (const Row &row : rows) {
        EventQuantification = row.scale;
        ExpectClose(FrequencyToDisplay(1E-6L), row.shown, "to display");
        ExpectClose(FrequencyFromDisplay(FrequencyToDisplay(1E-6L)), 1E-6L, "round trip");
    }
    // Under the category scale, 1E-6 per hour is 0.00876 per year, so -2·log10(0.00876) + 0.5 ≈
    // 4.62, which truncates to 4.
    EventQuantification = evqOrvak;
    EXPECT_EQ(FrequencyToDisplay(1E-6L), 4); // 0.00876 per year
}

TEST_F(Conversions, AnEventOfOnePerMillionHoursShowsPerYear)
{
    UseLocale("en_US");
    // 0.00876 has three significant digits, and the text drops the trailing zero of the four-digit
    // rounding.
    EventQuantification = evqFreqYear;
    EXPECT_EQ(displayValueText(FrequencyToDisplay(1E-6L)), S("0.00876"));
}

TEST_F(Conversions, CategoriesReadBackAsFrequenciesPerYear)
{
    struct Row
    {
        Extended category;
        Extended perYear;
    };
    // The category is rounded to an integer, halves to the even neighbour, and then 10^(-c/2) per
    // year is taken. So 2.5 → 2 gives 0.1, 3.5 → 4 gives 0.01 and 3 gives about 0.0316. A rounded
    // category of 99 or more means no value and gives 0.
    const Row rows[] = {
        {2, 0.1L},
        {2.4L, 0.1L},
        {2.5L, 0.1L},   // half to the even neighbour
        {3.5L, 0.01L},  // half to the even neighbour
        {3, 0.0316227766016837933L},
        {0, 1},
        {-2, 10},
        {98.6L, 0},     // rounds to 99: no value
        {99, 0},
        {1E12L, 0},
    };
    EventQuantification = evqOrvak;
    for (const Row &row : rows)
        ExpectClose(FrequencyFromDisplay(row.category) * 8760, row.perYear, "category");
}

TEST_F(Conversions, TimeRelationsEnterTheConversions)
{
    // 364 days over 13 months make a month of 28 days, and a week takes DaysPerWeek = 5 days. A
    // day still converts as 24 hours.
    MonthsPerYear = 13;
    DaysPerYear = 364;
    DaysPerWeek = 5;
    HoursPerDay = 10; // kept and shown only
    struct Row
    {
        TEventQuantification scale;
        Extended shown; // of 1 per hour
    };
    const Row rows[] = {
        {evqFreqYear, 364 * 24}, {evqFreqMonth, 28 * 24}, {evqFreqWeek, 5 * 24}, {evqFreqDay, 24},
    };
    for (const Row &row : rows) {
        EventQuantification = row.scale;
        ExpectClose(FrequencyToDisplay(1), row.shown, "to display");
        ExpectClose(FrequencyFromDisplay(row.shown), 1, "from display");
    }
}

TEST_F(Conversions, ZeroTimeRelationsGiveZeroInsteadOfInfinity)
{
    // A month is DaysPerYear / MonthsPerYear days, so zero months must show 0 rather than an
    // infinite value.
    MonthsPerYear = 0;
    EventQuantification = evqFreqMonth;
    EXPECT_EQ(FrequencyToDisplay(1E-6L), 0);

    // With zero days per year and per week, reading 5 back in the year, month, week or category
    // scale must give a finite 0 per hour.
    DaysPerYear = 0;
    DaysPerWeek = 0;
    const TEventQuantification scales[] = {evqFreqYear, evqFreqMonth, evqFreqWeek, evqOrvak};
    for (TEventQuantification scale : scales) {
        EventQuantification = scale;
        const Extended perHour = FrequencyFromDisplay(5);
        EXPECT_TRUE(std::isfinite(perHour)) << int(scale);
        EXPECT_EQ(perHour, 0) << int(scale);
    }
    // Zero days per year turn any per-hour value into 0 per year, which means no value and gives
    // category 99.
    EXPECT_EQ(FrequencyToCategory(1E-6L), 99);
}

TEST_F(Conversions, ConditionDisplayValue)
{
    struct Row
    {
        EventOrConditionType kind;
        TConditionQuantification conditionScale;
        TEventQuantification eventScale;
        Extended value;
        Extended shown;
    };
    // Events are shown in the event scale, whatever the condition scale is. Conditions and
    // undetermined entries are probabilities: unchanged under cdqProb, and trunc(-2·log10(p) +
    // 0.5) under cdqOrvak, so 1E-6 gives 12 and 1E-12 gives 24. Very small, zero or negative
    // values give 99.
    const Row rows[] = {
        {eocEvent, cdqOrvak, evqFreqYear, 1E-6L, 0.00876L}, // events ignore the condition scale
        {eocEvent, cdqProb, evqOrvak, 1E-6L, 4},
        {eocCondition, cdqProb, evqFreqYear, 0.25L, 0.25L},
        {eocUndetermined, cdqProb, evqFreqYear, 0.25L, 0.25L},
        {eocCondition, cdqOrvak, evqFreqYear, 0.1L, 2},
        {eocCondition, cdqOrvak, evqFreqYear, 1E-6L, 12},
        {eocCondition, cdqOrvak, evqFreqYear, 1E-12L, 24}, // no limit of 10
        {eocUndetermined, cdqOrvak, evqFreqYear, 1E-60L, 99},
        {eocCondition, cdqOrvak, evqFreqYear, 0, 99},
        {eocCondition, cdqOrvak, evqFreqYear, -0.1L, 99},
    };
    for (const Row &row : rows) {
        TCondition condition;
        condition.SetEventOrCondition(row.kind);
        condition.SetExpectedFreq(row.value);
        ConditionQuantification = row.conditionScale;
        EventQuantification = row.eventScale;
        ExpectClose(ConditionDisplayValue(condition), row.shown, "condition");
    }
}

using QuantTexts = QuantificationTest;

// The unit texts are shared between tables: after a refresh one renamed term such as "BP" appears
// in the event, failure and condition tables alike, and terms nobody renamed keep their text.
TEST_F(QuantTexts, CaptionsAndUnitsFollowTheTermsInForce)
{
    EXPECT_EQ(FailureQuantText[faqOrvak], S("Barrier Points (KR207 system, 0-10)"));
    EXPECT_EQ(EventQuantText[evqOrvak], S("Frequency Categories consistent with Barrier Points"));
    const std::array<QString, 6> units = {S("/y"), S("/month"), S("/week"), S("/day"), S("/h"), S("BP")};
    EXPECT_EQ(EventQuantUnit, units);
    // The PFD scale has no unit, an empty QString both before and after a refresh.
    EXPECT_EQ(FailureQuantUnit[faqPFD], QString());
    EXPECT_EQ(ConditionQuantUnit[cdqOrvak], S("BP"));

    SetTerm("/y", "per annum");
    SetTerm("BP", "points");
    SetTerm("Probability or Time fraction (<1)", "Likelihood");
    EXPECT_EQ(EventQuantUnit[evqFreqYear], S("/y")) << "tables change only when refreshed";
    RefreshQuantificationTexts();
    EXPECT_EQ(EventQuantUnit[evqFreqYear], S("per annum"));
    EXPECT_EQ(EventQuantUnit[evqOrvak], S("points"));
    EXPECT_EQ(FailureQuantUnit[faqOrvak], S("points"));
    EXPECT_EQ(ConditionQuantUnit[cdqOrvak], S("points"));
    EXPECT_EQ(ConditionQuantText[cdqProb], S("Likelihood"));
    EXPECT_EQ(FailureQuantUnit[faqPFD], QString());
    EXPECT_EQ(ConsequenceQuantText[csqFreeText], S("Consequence Severity in free text"));

    // Restoring the native terms also needs a refresh before the tables show them again.
    RestoreNativeTerms();
    RefreshQuantificationTexts();
    EXPECT_EQ(EventQuantUnit[evqFreqYear], S("/y"));
}

TEST_F(QuantTexts, DisplayTextHasFourSignificantDigitsInTheUsersLocale)
{
    struct Row
    {
        Extended value;
        const char *english;
        const char *german;
    };
    // Values are rounded to four significant digits. Rows down to 0.00001 and up to 1235 use fixed
    // notation without trailing zeros, while 0.000001234 and 12000 switch to mantissa, "E" and
    // exponent. Only the decimal separator follows the locale, and 1235 gets no group separator.
    const Row rows[] = {
        {0, "0", "0"},
        {6, "6", "6"},
        {0.00876L, "0.00876", "0,00876"},
        {0.0001234L, "0.0001234", "0,0001234"},
        {0.00004383L, "0.00004383", "0,00004383"},
        {0.00001L, "0.00001", "0,00001"},
        {0.000001234L, "1.234E-6", "1,234E-6"},
        {1.5E-7L, "1.5E-7", "1,5E-7"},
        {1234.5L, "1235", "1235"},
        {12000, "1.2E4", "1,2E4"},
        {-0.031622L, "-0.03162", "-0,03162"},
    };
    UseLocale("en_US");
    for (const Row &row : rows)
        EXPECT_EQ(displayValueText(row.value), S(row.english));
    UseLocale("de_DE");
    for (const Row &row : rows)
        EXPECT_EQ(displayValueText(row.value), S(row.german));
}

using SeverityLists = QuantificationTest;

TEST_F(SeverityLists, StandardListsFollowTheConsequenceScale)
{
    // The csqOrvak scale gives seven numbered severities, and the first one takes the current "No
    // Consequences" term without a refresh. The risk graph gives X1 to X6, and free text leaves
    // the user's list as it is.
    ConsequenceQuantification = csqOrvak;
    SetTerm("No Consequences", "Nothing happens");
    FillStandardSeverityList();
    EXPECT_EQ(SeverityList,
              L({"0: Nothing happens", "1: Insignificant Consequences", "2: Noticeable Consequences",
                 "3: Significant Consequences", "4: Serious Consequences",
                 "5.1: Major Accident - <10 fatalities/limited damage to the environment",
                 "5.2: Major Accident - >10 fatalities/extensive damage to the environment"}));

    ConsequenceQuantification = csqRiskGraph;
    FillStandardSeverityList();
    EXPECT_EQ(SeverityList, L({"X1", "X2", "X3", "X4", "X5", "X6"}));

    ConsequenceQuantification = csqFreeText;
    SeverityList = L({"mine"});
    FillStandardSeverityList();
    EXPECT_EQ(SeverityList, L({"mine"}));
}

using ListEncoding = QuantificationTest;

TEST_F(ListEncoding, ListsJoinAndSplitAtTheSeparator)
{
    struct Row
    {
        QStringList list;
        const char *text;
    };
    // Entries are joined with ")%(" and split back at it. A bracket or a percent sign alone does
    // not split an entry, and empty entries, trailing ones included, come back as empty strings.
    // Reading replaces whatever the target list held.
    const Row rows[] = {
        {L({"Frequent", "Probable", "Very Improbable"}), "Frequent)%(Probable)%(Very Improbable"},
        {L({"1E-5", "0"}), "1E-5)%(0"},
        {L({"one"}), "one"},
        {L({"a", "", "b", ""}), "a)%()%(b)%("}, // empty entries survive, a trailing one too
        {L({"(a)", "%"}), "(a))%(%"},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(quantListToText(row.list), S(row.text));
        QStringList read = L({"old"});
        quantListFromText(S(row.text), read);
        EXPECT_EQ(read, row.list) << row.text;
    }
}

// An empty list writes an empty text, but reading an empty text keeps the target list as it was
// instead of clearing it.
TEST_F(ListEncoding, AnEmptyTextLeavesTheListUnchanged)
{
    EXPECT_EQ(quantListToText({}), QString());
    QStringList list = L({"kept"});
    quantListFromText(QString(), list);
    EXPECT_EQ(list, L({"kept"}));
}

using Defaults = QuantificationTest;

TEST_F(Defaults, ResetRestoresClassesMatrixColoursAndTimeRelations)
{
    // Every global is first set to a non-default value, so the reset must write each one.
    FrequencyClassList = L({"1"});
    FrequencyClassNames = L({"A"});
    MatrixColorString = S("123");
    RiskMatrixCells = {{1, 2, 3}};
    clMatrixRed = clMatrixYellow = clMatrixGreen = 7;
    MonthsPerYear = DaysPerYear = DaysPerWeek = HoursPerDay = 1;
    SetTerm("Frequent", "Often");

    SetDefaultQuantificationOptions();

    // Default bounds are stored per hour: 0.1, 0.001 and 0.00001 per year divided by 8760 hours,
    // for example 0.1 / 8760 = 1.14155251141553E-5. The first class name comes from the current
    // "Frequent" term.
    EXPECT_EQ(FrequencyClassList, L({"1.14155251141553E-5", "1.14155251141553E-7", "1.14155251141553E-9"}));
    EXPECT_EQ(FrequencyClassNames, L({"Often", "Probable", "Improbable", "Very Improbable"}));
    EXPECT_EQ(MatrixColorString, QString());
    EXPECT_TRUE(RiskMatrixCells.empty());
    EXPECT_EQ(clMatrixRed, 255);
    EXPECT_EQ(clMatrixYellow, 65535);
    EXPECT_EQ(clMatrixGreen, 0x0292D050);
    EXPECT_EQ(MonthsPerYear, 12);
    EXPECT_EQ(DaysPerYear, 365);
    EXPECT_EQ(DaysPerWeek, 7);
    EXPECT_EQ(HoursPerDay, 24);
}

using RiskMatrixCellsTest = QuantificationTest;

TEST_F(RiskMatrixCellsTest, ResizeRecreatesOnlyWhenTheListsChangeSize)
{
    // Rows follow the severities and columns the frequency classes. A new matrix fills every cell
    // with 4 and writes the matching string of one digit per cell.
    SeverityList = L({"a", "b"});
    FrequencyClassList = L({"1E-5", "1E-7", "0"});
    ResizeRiskMatrix();
    EXPECT_EQ(RiskMatrixCells, (std::vector<std::vector<int>>{{4, 4, 4}, {4, 4, 4}}));
    EXPECT_EQ(MatrixColorString, S("444444"));

    // When the sizes are unchanged, the resize keeps edited cells and the colour string untouched.
    RiskMatrixCells[1][2] = 1;
    MatrixColorString = S("kept");
    ResizeRiskMatrix();
    EXPECT_EQ(RiskMatrixCells[1][2], 1);
    EXPECT_EQ(MatrixColorString, S("kept"));

    // Dropping a class changes the column count, so the matrix and the string are rebuilt with 4
    // and the edit is lost.
    FrequencyClassList.removeLast();
    ResizeRiskMatrix();
    EXPECT_EQ(RiskMatrixCells, (std::vector<std::vector<int>>{{4, 4}, {4, 4}}));
    EXPECT_EQ(MatrixColorString, S("4444"));

    // With no severities there are no rows and the string is empty.
    SeverityList.clear();
    ResizeRiskMatrix();
    EXPECT_TRUE(RiskMatrixCells.empty());
    EXPECT_EQ(MatrixColorString, QString());
}

TEST_F(RiskMatrixCellsTest, MatrixStringToArrayAndBack)
{
    // Seven KR207 severities and four frequency classes need 28 digits.
    const QString full = S("1234012340123401234012340123");
    struct Row
    {
        const char *name;
        QString text;
        bool tooShort;
        QString back; // StringFromMatrix afterwards
    };
    // Digits are read severity-major, one per cell, and extra digits are ignored. A short string
    // raises one error and leaves the remaining cells at their previous value, which the pre-fill
    // of 9 makes visible in StringFromMatrix.
    const Row rows[] = {
        {"exact", full, false, full},
        {"longer", full + S("999"), false, full},
        {"one short", full.left(27), true, full.left(27) + S("9")},
        {"empty", QString(), true, S("9").repeated(28)},
    };
    ConsequenceQuantification = csqOrvak;
    FillStandardSeverityList();
    FrequencyClassList = L({"1E-5", "1E-7", "1E-9", "0"});
    for (const Row &row : rows) {
        // The matrix already has the 7×4 shape, so only the string decides what the cells hold.
        RiskMatrixCells.assign(7, std::vector<int>(4, 9));
        MatrixColorString = row.text;
        MessageRecorder recorder;
        MatrixStringToArray();
        if (row.tooShort) {
            EXPECT_EQ(recorder.texts(),
                      QStringList{S("Error: VantraGlobalDeclarations.MatrixStringToArray: \r\n"
                                    "Color information too short")})
                << row.name;
        } else {
            EXPECT_EQ(recorder.count(), 0) << row.name;
        }
        EXPECT_EQ(StringFromMatrix(), row.back) << row.name;
    }
    // An empty matrix is reshaped to the severity and class counts before the digits are read.
    RiskMatrixCells.clear();
    MatrixColorString = full;
    MatrixStringToArray();
    // Severity major: row 1 is "0123", row 2 "4012".
    EXPECT_EQ(RiskMatrixCells[1], (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(RiskMatrixCells[2], (std::vector<int>{4, 0, 1, 2}));
    EXPECT_EQ(RiskMatrixCells[6][3], 3);
}

TEST_F(RiskMatrixCellsTest, ConversionStopsAtTheEndOfAShortStringAndNewCellsHoldZero)
{
    // The stored matrix has the wrong shape, so it is rebuilt with zeros. "121" then fills row 0
    // with 1 and 2 and row 1, column 0 with 1, the other cells stay 0, and the short string raises
    // one message.
    SeverityList = L({"a", "b", "c"});
    FrequencyClassList = L({"1E-5", "0"});
    RiskMatrixCells = {{3, 3}};
    MatrixColorString = S("121");
    MessageRecorder recorder;
    MatrixStringToArray();
    EXPECT_EQ(recorder.count(), 1);
    EXPECT_EQ(RiskMatrixCells, (std::vector<std::vector<int>>{{1, 2}, {1, 0}, {0, 0}}));
}

TEST_F(RiskMatrixCellsTest, CharactersThatAreNoDigitsBecomeUndefinedCells)
{
    // Only ASCII digits count as codes. Both bad characters become 4 under a single error message,
    // and writing the matrix back gives "4" in their place.
    SeverityList = L({"a", "b"});
    FrequencyClassList = L({"1E-5", "0"});
    MatrixColorString = S("1x2\u0663"); // an Arabic-Indic three is no code either
    MessageRecorder recorder;
    MatrixStringToArray();
    EXPECT_EQ(RiskMatrixCells, (std::vector<std::vector<int>>{{1, 4}, {2, 4}}));
    ASSERT_EQ(recorder.count(), 1);
    EXPECT_TRUE(recorder.texts().first().startsWith(S("Error: VantraGlobalDeclarations.MatrixStringToArray: ")));
    EXPECT_EQ(StringFromMatrix(), S("1424"));
}

TEST_F(RiskMatrixCellsTest, EmptyListsGiveAnEmptyMatrixWithoutMessage)
{
    // Zero severities and zero classes make a zero-size matrix, so no string counts as too short
    // and no message is raised.
    SeverityList.clear();
    FrequencyClassList.clear();
    MatrixColorString = S("123");
    MessageRecorder recorder;
    MatrixStringToArray();
    EXPECT_EQ(recorder.count(), 0);
    EXPECT_TRUE(RiskMatrixCells.empty());
    EXPECT_EQ(StringFromMatrix(), QString());
}

using FrequencyClasses = QuantificationTest;

TEST_F(FrequencyClasses, DefaultClassesGainTheirTerminalZeroWhenShown)
{
    UseLocale("en_US");
    EventQuantification = evqFreqYear;
    QStringList shown = L({"old"});
    // The default bounds show as 0.1, 0.001 and 0.00001 under the year scale. Because the last
    // stored entry is not zero, the stored list itself gains "0" as a closing class.
    FrequencyClassesToDisplay(FrequencyClassList, shown);
    EXPECT_EQ(shown, L({"0.1", "0.001", "0.00001", "0"}));
    EXPECT_EQ(FrequencyClassList.size(), 4);
    EXPECT_EQ(FrequencyClassList.last(), S("0"));

    // The last entry is now 0, so nothing more is appended.
    FrequencyClassesToDisplay(FrequencyClassList, shown);
    EXPECT_EQ(FrequencyClassList.size(), 4) << "the terminal zero is added once";
}

TEST_F(FrequencyClasses, ShownInEveryEventScaleAndLocale)
{
    struct Row
    {
        TEventQuantification scale;
        const char *locale;
        QStringList shown;
        int storedCount;
    };
    // Shown bounds carry six significant digits: 1.14155251141553E-5 per hour shows as
    // 0.0000114155 per hour and, times 24, as 0.000273973 per day. Under the category scale the
    // bounds become 2, 6 and 10, and no closing class is added.
    const Row rows[] = {
        {evqFreqHour, "en_US", L({"0.0000114155", "1.14155E-7", "1.14155E-9", "0"}), 4},
        {evqFreqHour, "de_DE", L({"0,0000114155", "1,14155E-7", "1,14155E-9", "0"}), 4},
        {evqFreqYear, "de_DE", L({"0,1", "0,001", "0,00001", "0"}), 4},
        {evqFreqDay, "en_US", L({"0.000273973", "2.73973E-6", "2.73973E-8", "0"}), 4},
        {evqOrvak, "en_US", L({"2", "6", "10"}), 3}, // categories get no terminal class
    };
    for (const Row &row : rows) {
        // Each row starts from the default class list, since an earlier row appends the closing
        // zero.
        ResetQuantificationGlobals();
        UseLocale(row.locale);
        EventQuantification = row.scale;
        QStringList shown;
        FrequencyClassesToDisplay(FrequencyClassList, shown);
        EXPECT_EQ(shown, row.shown) << int(row.scale) << " " << row.locale;
        EXPECT_EQ(FrequencyClassList.size(), row.storedCount) << int(row.scale);
    }
}

TEST_F(FrequencyClasses, EmptyOrUnreadableStoredLists)
{
    QStringList stored;
    QStringList shown = L({"old"});
    // An empty stored list stays empty and empties the shown list; no closing zero is added.
    FrequencyClassesToDisplay(stored, shown);
    EXPECT_TRUE(shown.isEmpty());
    EXPECT_TRUE(stored.isEmpty());

    // A last entry that is no number reads as 0 (after one warning), so it closes the list.
    UseLocale("en_US");
    // "1.2.3" cannot be read, so it is shown as 0 with one warning. Because it reads as zero, the
    // stored list gets no extra "0".
    stored = L({"1E-5", "1.2.3"});
    MessageRecorder recorder;
    FrequencyClassesToDisplay(stored, shown);
    EXPECT_EQ(recorder.count(), 1);
    EXPECT_EQ(stored, L({"1E-5", "1.2.3"}));
    EXPECT_EQ(shown, L({"0.00001", "0"}));
}

TEST_F(FrequencyClasses, TypedBoundsAreStoredPerHourWithTenDigits)
{
    struct Row
    {
        TEventQuantification scale;
        const char *locale;
        QStringList typed;
        QStringList stored;
        int warnings;
    };
    // Typed bounds are read in the locale's notation, converted to per hour and written with ten
    // significant digits and a point: 0.1 per year / 8760 = 1.141552511E-5 and 1 per week / 168 =
    // 0.005952380952. A category of 2 maps to 0.1 per year and 99 maps to 0. Entries that cannot
    // be read are stored as 0.
    const Row rows[] = {
        {evqFreqYear, "en_US", L({"0.1", "0.001", "0"}), L({"1.141552511E-5", "1.141552511E-7", "0"}), 0},
        {evqFreqYear, "de_DE", L({"0,1", "0"}), L({"1.141552511E-5", "0"}), 0},
        {evqFreqYear, "de_DE", L({"0.1.1"}), L({"0"}), 1},
        {evqFreqHour, "en_US", L({"2.5E-3", "x"}), L({"0.0025", "0"}), 0},
        {evqFreqWeek, "en_US", L({"1"}), L({"0.005952380952"}), 0},
        {evqOrvak, "en_US", L({"2", "99"}), L({"1.141552511E-5", "0"}), 0},
    };
    for (const Row &row : rows) {
        ResetQuantificationGlobals();
        UseLocale(row.locale);
        EventQuantification = row.scale;
        // The list is pre-filled to show that the stored list is replaced, not appended to.
        QStringList stored = L({"old"});
        MessageRecorder recorder;
        FrequencyClassesFromDisplay(row.typed, stored);
        EXPECT_EQ(stored, row.stored) << int(row.scale) << " " << row.locale;
        EXPECT_EQ(recorder.count(), row.warnings) << int(row.scale) << " " << row.locale;
    }
}

TEST_F(FrequencyClasses, ShownAndStoredMayBeOneList)
{
    UseLocale("en_US");
    EventQuantification = evqFreqYear;
    QStringList list = L({"0.1", "0"});
    // Even when input and output are the same list, every entry must still be converted from its
    // shown form.
    FrequencyClassesFromDisplay(list, list);
    EXPECT_EQ(list, L({"1.141552511E-5", "0"}));
}

TEST_F(FrequencyClasses, ClassIndexIsTheClassWhoseLowerBoundTheFrequencyReaches)
{
    FrequencyClassList = L({"1E-5", "1E-7", "1E-9", "0"});
    struct Row
    {
        Extended perHour;
        int index;
    };
    // The index is the first class whose stored lower bound the per-hour frequency reaches,
    // equality included (1E-5 → 0, 1E-7 → 1). Anything below the last nonzero bound, zero and
    // negative values included, falls into the closing class 3.
    const Row rows[] = {
        {1, 0}, {1E-5L, 0}, {9.99E-6L, 1}, {1E-7L, 1}, {5E-8L, 2}, {1E-9L, 2}, {1E-10L, 3}, {0, 3}, {-1, 3},
    };
    for (const Row &row : rows) {
        TCondition event;
        event.SetEventOrCondition(eocEvent);
        event.SetExpectedFreq(row.perHour);
        EXPECT_EQ(FrequencyClassIndex(event), row.index) << double(row.perHour);
    }

    // Conditions and undetermined entries get -1, whatever their value.
    TCondition condition;
    condition.SetExpectedFreq(1);
    condition.SetEventOrCondition(eocCondition);
    EXPECT_EQ(FrequencyClassIndex(condition), -1);
    condition.SetEventOrCondition(eocUndetermined);
    EXPECT_EQ(FrequencyClassIndex(condition), -1);

    TCondition event;
    event.SetEventOrCondition(eocEvent);
    // No classes at all also gives -1.
    FrequencyClassList.clear();
    EXPECT_EQ(FrequencyClassIndex(event), -1);

    // The last entry only closes the list: a larger one is never compared.
    FrequencyClassList = L({"1E-5", "5"});
    // 1 per hour reaches 1E-5 and gets class 0. 1E-6 per hour passes the only compared bound and
    // lands in the last class 1, even though it is below 5.
    event.SetExpectedFreq(1);
    EXPECT_EQ(FrequencyClassIndex(event), 0);
    event.SetExpectedFreq(1E-6L);
    EXPECT_EQ(FrequencyClassIndex(event), 1);
}

} // namespace
