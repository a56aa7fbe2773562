/*
 * Table-driven tests for the string helpers: natural comparison, conversion to and checking of XML
 * names, spreadsheet column letters, joining, truncating, searching, replacing, splitting,
 * tokenising, trimming, integer parsing and term keys. Positions in PosFrom and NextToken are
 * 1-based, and 0 means not found or finished. TextToIntDef runs under a MessageRecorder so that
 * the test also sees whether a failed parse reported an error.
 */
#include "support/messages.h"
#include "support/strlib.h"

#include "testsupport.h"

#include <gtest/gtest.h>

/// Readable QString values in failure messages.
namespace {
// Reduces a comparison result to -1, 0 or 1 so that rows need only give the sign; for 5 this is 1
// - 0 = 1.
int sign(int value)
{
    return (value > 0) - (value < 0);
}
} // namespace

TEST(Strlib, BoolToText)
{
    EXPECT_EQ(BoolToText(true), S("True"));
    EXPECT_EQ(BoolToText(false), S("False"));
}

TEST(Strlib, NaturalCompareOrdersDigitRunsByValue)
{
    struct Row
    {
        const char *a;
        const char *b;
        int expected; // sign
    };
    // Digit runs compare by value, so leading zeros don't count ("a1" equals "a01") and 9 sorts
    // before 10. A digit sorts after a letter, a prefix sorts first, ASCII letters compare without
    // case, and '-' is no sign, so "n-5" against "n-4" compares the runs 5 and 4. A run too big
    // for 32 bits falls back to text order, where "12345678901" sorts before "9" because '1' <
    // '9'.
    const Row rows[] = {
        {"", "", 0},
        {"", "a", -1},
        {"a", "", 1},
        {"a1", "a01", 0},
        {"file9", "file10", -1},
        {"file10", "file9", 1},
        {"1", "a", 1},
        {"a", "1", -1},
        {"V2.1.0800", "V2.1.0801", -1},
        {"V2.1.0800", "V2.1.800", 0},
        {"V2.10", "V2.9", 1},
        {"abc", "ABC", 0},
        {"abc", "abd", -1},
        {"a", "ab", -1},
        {"x2y", "x2", 1},
        // Only a-z fold: 'ä' and 'Ä' stay different, compared by code unit.
        {"\xC3\xA4", "\xC3\x84", 1},
        // Runs beyond 32 bits compare as text instead.
        {"n99999999999", "n99999999998", 1},
        {"n2147483647", "n2147483648", -1},
        {"n12345678901", "n9", -1},
        {"n-5", "n-4", 1},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(sign(NaturalCompare(S(row.a), S(row.b))), row.expected) << row.a << " vs " << row.b;
    }
}

TEST(Strlib, ToXMLName)
{
    // Words are capitalised and joined with '_', a run of other characters becomes one '_' and is
    // dropped at the start but kept at the end, '-' and '_' inside a word stay, and non-ASCII
    // characters act as separators. A leading digit gets the prefix 'N' ("2nd gate" gives
    // "N2nd_Gate"), and a result starting with xml in any case gets '_' in front.
    const std::pair<const char *, const char *> rows[] = {
        {"my barrier 1", "My_Barrier_1"},
        {"2nd gate", "N2nd_Gate"},
        {"(a)  b", "A_B"},
        {"XML check", "_XML_Check"},
        {"", ""},
        {"???", ""},
        {"xml", "_Xml"},
        {"x y", "X_Y"},
        {"xm", "Xm"},
        {"a_b", "A_b"},
        {"a -b", "A_-b"},
        {"trailing ", "Trailing_"},
        {"pump\xC3\xA9s", "Pump_S"},
        {"  42", "N42"},
        {"\xC3\xA9xml", "_Xml"},
    };
    for (const auto &[input, expected] : rows)
        EXPECT_EQ(ToXMLName(S(input)), S(expected)) << input;
}

TEST(Strlib, IsXMLName)
{
    const std::pair<const char *, bool> rows[] = {
        {"_a-1.b", true}, {"xm", true}, {"a", true}, {"Term_1", true},   {"1a", false},
        {"", false},      {"a b", false}, {"XmlTerm", false}, {"xml", false}, {"-a", false},
        {"a\xC3\xA9", false}, {"xMl1", false}, {"_xml", true},
    };
    for (const auto &[input, expected] : rows)
        EXPECT_EQ(IsXMLName(S(input)), expected) << input;
}

TEST(Strlib, ExcelColumnName)
{
    // Bijective base 26: 27 = 1*26 + 1 gives "AA", 702 = 26*26 + 26 gives "ZZ", and 16384 = 24*676
    // + 6*26 + 4 gives "XFD"; zero and negative numbers give empty text.
    const std::pair<int, const char *> rows[] = {
        {1, "A"}, {2, "B"}, {26, "Z"}, {27, "AA"}, {52, "AZ"}, {53, "BA"}, {702, "ZZ"}, {703, "AAA"},
        {16384, "XFD"}, {0, ""}, {-3, ""},
    };
    for (const auto &[column, expected] : rows)
        EXPECT_EQ(ExcelColumnName(column), S(expected)) << column;
}

TEST(Strlib, JoinAndTruncate)
{
    EXPECT_EQ(JoinStrings({}, S(", ")), QString());
    EXPECT_EQ(JoinStrings({S("a")}, S(", ")), S("a"));
    EXPECT_EQ(JoinStrings({S("a"), S(""), S("c")}, S(", ")), S("a, , c"));
    // TruncateText keeps at most n characters, and n at or below zero gives null text.
    EXPECT_EQ(TruncateText(S("abcdef"), 3), S("abc"));
    EXPECT_EQ(TruncateText(S("abc"), 3), S("abc"));
    EXPECT_EQ(TruncateText(S("ab"), 20), S("ab"));
    EXPECT_EQ(TruncateText(S("ab"), 0), QString());
    EXPECT_EQ(TruncateText(S("ab"), -1), QString());
}

TEST(Strlib, PosFrom)
{
    struct Row
    {
        const char *sub;
        const char *text;
        int offset;
        int expected;
    };
    // The 1-based position of sub at or after offset: offsets below 1 search from the start, so
    // from 3 in "abcabc" the next 'b' is at 5, and from 6 there is none (0). An empty sub, a sub
    // longer than the text or an offset past the end also give 0.
    const Row rows[] = {
        {"b", "abcabc", 1, 2}, {"b", "abcabc", 2, 2},  {"b", "abcabc", 3, 5}, {"b", "abcabc", 6, 0},
        {"b", "abcabc", 0, 2}, {"b", "abcabc", -5, 2}, {"x", "abc", 1, 0},    {"bc", "abc", 99, 0},
        {"", "abc", 1, 0},     {"abcd", "abc", 1, 0},  {"c", "abc", 3, 3},
    };
    for (const Row &row : rows)
        EXPECT_EQ(PosFrom(S(row.sub), S(row.text), row.offset), row.expected)
            << row.sub << " in " << row.text << " from " << row.offset;
}

TEST(Strlib, ReplaceAllTextNeverRescansInsertedText)
{
    struct Row
    {
        const char *text;
        const char *oldPattern;
        const char *newPattern;
        const char *expected;
    };
    // Matching is case-sensitive and scanning resumes after the inserted text, so "aaa" with a
    // replaced by aa gives six a's and ends; "aaaa" with aa replaced by a replaces the two
    // separate pairs, and an empty pattern changes nothing.
    const Row rows[] = {
        {"a<b<c", "<", "&lt;", "a&lt;b&lt;c"},
        {"aaa", "a", "aa", "aaaaaa"},
        {"aaaa", "aa", "a", "aa"},
        {"abc", "", "x", "abc"},
        {"Abc", "a", "x", "Abc"},
        {"abc", "abc", "", ""},
        {"", "a", "b", ""},
    };
    for (const Row &row : rows)
        EXPECT_EQ(ReplaceAllText(S(row.text), S(row.oldPattern), S(row.newPattern)), S(row.expected)) << row.text;
}

TEST(Strlib, SplitText)
{
    struct Row
    {
        const char *text;
        const char *separator;
        QStringList expected;
    };
    // Each call replaces the list's content, so the "old" entry must vanish; a trailing separator
    // yields a trailing empty item, and an empty separator gives the whole text as one item.
    const Row rows[] = {
        {",", ",", {S(""), S("")}},
        {"a,b,", ",", {S("a"), S("b"), S("")}},
        {"a,,b", ",", {S("a"), S(""), S("b")}},
        {",a", ",", {S(""), S("a")}},
        {"abc", ",", {S("abc")}},
        {"a::b", "::", {S("a"), S("b")}},
        {"a::", "::", {S("a"), S("")}},
        {"abc", "", {S("abc")}},
    };
    for (const Row &row : rows) {
        QStringList list{S("old")};
        SplitText(S(row.text), S(row.separator), list);
        EXPECT_EQ(list, row.expected) << row.text;
    }
    // Null text leaves the list as it was instead of emptying it.
    QStringList untouched{S("x"), S("y")};
    SplitText(QString(), S(","), untouched);
    EXPECT_EQ(untouched, (QStringList{S("x"), S("y")}));
}

TEST(Strlib, NextTokenWalksAndEndsAtZero)
{
    // After "ab" the position moves past the separator to 4; after the last token it becomes 0,
    // and from 0, from past the end or from below 1 the result is empty and the position is 0.
    const QString text = S("ab cd");
    int position = 1;
    EXPECT_EQ(NextToken(position, text, S(" ")), S("ab"));
    EXPECT_EQ(position, 4);
    EXPECT_EQ(NextToken(position, text, S(" ")), S("cd"));
    EXPECT_EQ(position, 0);
    EXPECT_EQ(NextToken(position, text, S(" ")), QString());
    EXPECT_EQ(position, 0);
    position = 6;
    EXPECT_EQ(NextToken(position, text, S(" ")), QString());
    EXPECT_EQ(position, 0);
    position = -2;
    EXPECT_EQ(NextToken(position, text, S(" ")), QString());
    EXPECT_EQ(position, 0);
}

TEST(Strlib, EndsWithAndTrim)
{
    // The comparison is case-sensitive, and an empty suffix matches any text, even a null one.
    EXPECT_TRUE(EndsWithText(S("file.vtlx"), S(".vtlx")));
    EXPECT_FALSE(EndsWithText(S("file.VTLX"), S(".vtlx")));
    EXPECT_FALSE(EndsWithText(S("x"), S("xx")));
    EXPECT_TRUE(EndsWithText(S("x"), QString()));
    EXPECT_TRUE(EndsWithText(QString(), QString()));

    // Only spaces are trimmed: tabs and newlines at either end stay, and text of spaces only gives
    // null text.
    EXPECT_EQ(TrimSpaces(S("  a b  ")), S("a b"));
    EXPECT_EQ(TrimSpaces(S("   ")), QString());
    EXPECT_EQ(TrimSpaces(S("\ta\n")), S("\ta\n"));
    EXPECT_EQ(TrimSpaces(S(" \ta ")), S("\ta"));
    EXPECT_EQ(TrimSpaces(QString()), QString());
}

TEST(Strlib, TextToIntDef)
{
    struct Row
    {
        const char *text;
        int expected;
        bool message;
    };
    // Only an optional leading '-' followed by digits within the 32-bit range parses. Empty text,
    // or text whose first character is a space, '+' or a letter, returns the default without a
    // message; text that starts like a number and then goes wrong, overflows or ends in a space
    // returns the default and shows one Error message.
    const Row rows[] = {
        {"12", 12, false},
        {"-7", -7, false},
        {"007", 7, false},
        {"2147483647", 2147483647, false},
        {"-2147483648", -2147483647 - 1, false},
        {"", 99, false},
        {" 1", 99, false},
        {"+1", 99, false},
        {"a1", 99, false},
        {"1a", 99, true},
        {"1.5", 99, true},
        {"-", 99, true},
        {"2147483648", 99, true},
        {"-2147483649", 99, true},
        {"99999999999999999999999", 99, true},
        {"1 ", 99, true},
    };
    for (const Row &row : rows) {
        MessageRecorder recorder;
        EXPECT_EQ(TextToIntDef(S(row.text), 99), row.expected) << row.text;
        ASSERT_EQ(recorder.count(), row.message ? 1 : 0) << row.text;
        if (row.message) {
            EXPECT_EQ(recorder.texts().first(), S("This string could not be converted to an integer"));
            EXPECT_EQ(recorder.requests().front().kind, MessageKind::Error);
        }
    }
}

TEST(Strlib, TermKeyFromText)
{
    // Letters pass through; a space and each punctuation character in these rows become a fixed
    // word ending in "20", so "a/b" gives "aSlash20b".
    const std::pair<const char *, const char *> rows[] = {
        {"Barrier Diagram", "Barriersp20Diagram"},
        {"a/b", "aSlash20b"},
        {"(x)", "lebr20xribr20"},
        {"a,b", "acomma20b"},
        {"<>", "lesth20larth20"},
        {"Risk (per year) / total", "Risksp20lebr20persp20yearribr20sp20Slash20sp20total"},
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto &[input, expected] : rows)
        EXPECT_EQ(TermKeyFromText(S(input)), S(expected)) << input;
}
