/*
 * Tests the text forms of colours, booleans, integers, date-times and enumeration names: each is
 * written and read back, and bad text must throw EConvertError with an exact or quoting message.
 * conversionError turns a throw into its message, so a test can compare messages directly. The
 * ASCII test feeds the same texts to the QLatin1StringView and QString overloads and requires
 * equal values or equal error messages.
 */
#include "support/clock.h"
#include "support/errors.h"
#include "support/fileformat.h"

#include "testsupport.h"

#include <gtest/gtest.h>

/// Readable QString values in failure messages.
namespace {
/// The EConvertError message of a call, or empty when it did not throw.
template <typename Call>
QString conversionError(Call call)
{
    // Only EConvertError is caught; any other exception still fails the test. An empty result
    // means the call did not throw.
    try {
        call();
    } catch (const EConvertError &error) {
        return error.message();
    }
    return QString();
}
} // namespace

TEST(FileFormat, ColourIdentifiersRoundTrip)
{
    const std::pair<quint32, const char *> rows[] = {
        {0x00000000u, "clBlack"},      {0x00000080u, "clMaroon"},
        {0x00008000u, "clGreen"},      {0x00008080u, "clOlive"},
        {0x00800000u, "clNavy"},       {0x00800080u, "clPurple"},
        {0x00808000u, "clTeal"},       {0x00808080u, "clGray"},
        {0x00C0C0C0u, "clSilver"},     {0x000000FFu, "clRed"},
        {0x0000FF00u, "clLime"},       {0x0000FFFFu, "clYellow"},
        {0x00FF0000u, "clBlue"},       {0x00FF00FFu, "clFuchsia"},
        {0x00FFFF00u, "clAqua"},       {0x00FFFFFFu, "clWhite"},
        {0x00C0DCC0u, "clMoneyGreen"}, {0x00F0CAA6u, "clSkyBlue"},
        {0x00F0FBFFu, "clCream"},      {0x00A4A0A0u, "clMedGray"},
        {0x1FFFFFFFu, "clNone"},       {0x20000000u, "clDefault"},
        {0xFF000000u, "clScrollBar"},  {0xFF000001u, "clBackground"},
        {0xFF000002u, "clActiveCaption"}, {0xFF000003u, "clInactiveCaption"},
        {0xFF000004u, "clMenu"},       {0xFF000005u, "clWindow"},
        {0xFF000006u, "clWindowFrame"}, {0xFF000007u, "clMenuText"},
        {0xFF000008u, "clWindowText"}, {0xFF000009u, "clCaptionText"},
        {0xFF00000Au, "clActiveBorder"}, {0xFF00000Bu, "clInactiveBorder"},
        {0xFF00000Cu, "clAppWorkSpace"}, {0xFF00000Du, "clHighlight"},
        {0xFF00000Eu, "clHighlightText"}, {0xFF00000Fu, "clBtnFace"},
        {0xFF000010u, "clBtnShadow"},  {0xFF000011u, "clGrayText"},
        {0xFF000012u, "clBtnText"},    {0xFF000013u, "clInactiveCaptionText"},
        {0xFF000014u, "clBtnHighlight"}, {0xFF000015u, "cl3DDkShadow"},
        {0xFF000016u, "cl3DLight"},    {0xFF000017u, "clInfoText"},
        {0xFF000018u, "clInfoBk"},     {0xFF00001Au, "clHotLight"},
        {0xFF00001Bu, "clGradientActiveCaption"}, {0xFF00001Cu, "clGradientInactiveCaption"},
        {0xFF00001Du, "clMenuHighlight"}, {0xFF00001Eu, "clMenuBar"},
    };
    // Each named colour must be written as its name and read back from it in its own, upper and
    // lower case.
    for (const auto &[value, name] : rows) {
        const TColor color = TColor(value);
        EXPECT_EQ(ColorToString(color), S(name)) << name;
        EXPECT_EQ(StringToColor(S(name)), color) << name;
        EXPECT_EQ(StringToColor(S(name).toUpper()), color) << name;
        EXPECT_EQ(StringToColor(S(name).toLower()), color) << name;
        // found is seeded with a value no row uses, so a lookup that returned true without writing
        // the colour would fail.
        TColor found = 12345;
        EXPECT_TRUE(IdentToColor(S(name).toLower(), found)) << name;
        EXPECT_EQ(found, color) << name;
    }
}

// Values with no name are written as $ and eight upper-case hex digits, zero-padded, and read back
// to the same value.
TEST(FileFormat, UnnamedColoursAreHex)
{
    const std::pair<quint32, const char *> rows[] = {
        {0x0080FF00u, "$0080FF00"},
        {0x00000001u, "$00000001"},
        {0xFF000019u, "$FF000019"}, // the gap among the system colours
        {0xFF00001Fu, "$FF00001F"},
        {0xFFFFFFFFu, "$FFFFFFFF"},
        {0x00ABCDEFu, "$00ABCDEF"},
    };
    for (const auto &[value, text] : rows) {
        EXPECT_EQ(ColorToString(TColor(value)), S(text)) << text;
        EXPECT_EQ(StringToColor(S(text)), TColor(value)) << text;
    }
    TColor untouched = 7;
    EXPECT_FALSE(IdentToColor(S("$0080FF00"), untouched));
    EXPECT_FALSE(IdentToColor(S("clBrown"), untouched));
    // IdentToColor returns false for hex text and unknown names, and leaves its output as it was.
    EXPECT_EQ(untouched, 7);
}

TEST(FileFormat, StringToColorReadsNumbers)
{
    // Decimal and $-hex forms are read as signed 32-bit values, so $FF00000F and -16777201 give
    // the same number, and $ff equals $0000ff.
    const std::pair<const char *, qint32> rows[] = {
        {"$ff", 0xFF},         {"$0000ff", 0xFF},     {"255", 255},          {"-16777201", -16777201},
        {"$FF00000F", -16777201}, {"0", 0},           {"+12", 12},           {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
    };
    for (const auto &[text, value] : rows)
        EXPECT_EQ(StringToColor(S(text)), value) << text;
}

TEST(FileFormat, UnreadableColoursThrowNamingTheText)
{
    // Rejected text includes leading spaces, # and 0x prefixes, more than eight hex digits and
    // decimals past the 32-bit range.
    for (const char *text : {"", "clBrown", "$", "$G0", "$123456789", "12a", "2147483648", " 255", "#FF0000",
                             "cl Red", "0x10"}) {
        const QString message = conversionError([&] { StringToColor(S(text)); });
        EXPECT_FALSE(message.isEmpty()) << text;
        // The message quotes the text in single quotes, so an empty text shows as ''.
        EXPECT_TRUE(message.contains(QLatin1Char('\'') + S(text) + QLatin1Char('\''))) << message.toStdString();
    }
}

TEST(FileFormat, StrToBool)
{
    // Apart from True and False in any case, a number is read and anything nonzero is true: 0.5
    // gives true, while 0E5 and -0 give false.
    const std::pair<const char *, bool> rows[] = {
        {"True", true}, {"true", true}, {"TRUE", true}, {"tRuE", true}, {"False", false}, {"false", false},
        {"FALSE", false}, {"0", false}, {"1", true}, {"-1", true}, {"2", true}, {"0.0", false}, {"-0", false},
        {"0.5", true}, {"1E3", true}, {"0E5", false}, {".0", false},
    };
    for (const auto &[text, value] : rows)
        EXPECT_EQ(StrToBool(S(text)), value) << text;
    // T, 1e and . are all refused, each with the exact boolean message.
    for (const char *text : {"", "yes", "no", "T", "Truee", " True", "1,5", "1e", "."}) {
        const QString message = conversionError([&] { StrToBool(S(text)); });
        EXPECT_EQ(message, QStringLiteral("'%1' is not a valid boolean value").arg(S(text))) << text;
    }
}

TEST(FileFormat, DateTimesInTheFixedFormat)
{
    struct Row
    {
        QDateTime dateTime;
        const char *text;
    };
    // A time of exactly midnight is written as the date alone; any other time adds hh:mm:ss.
    const Row rows[] = {
        {QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), "2024-03-05 14:07:09"},
        {QDateTime(QDate(2024, 3, 5), QTime(0, 0)), "2024-03-05"},
        {QDateTime(QDate(2005, 12, 29), QTime(0, 0)), "2005-12-29"},
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0, 1)), "1899-12-30 00:00:01"},
        {QDateTime(QDate(2000, 1, 1), QTime(23, 59, 59)), "2000-01-01 23:59:59"},
        {QDateTime(QDate(1850, 6, 1), QTime(6, 0)), "1850-06-01 06:00:00"},
        {QDateTime(QDate(987, 6, 5), QTime(4, 3, 2)), "0987-06-05 04:03:02"},
    };
    for (const Row &row : rows) {
        const TDateTime value = DateTimeFromQDateTime(row.dateTime);
        EXPECT_EQ(DateTimeToFileText(value), S(row.text)) << row.text;
        EXPECT_DOUBLE_EQ(FileTextToDateTime(S(row.text)), value) << row.text;
    }
    EXPECT_EQ(FileTextToDateTime(S("2005-12-29")), 38715.0);
    EXPECT_EQ(DateTimeToFileText(38715.0), S("2005-12-29"));
    // The whole part counts days from day zero and the fraction counts time forward from that
    // day's start, even for negatives. So 1.75 is the next day at 18:00, and -1.25 is the previous
    // day at 06:00 rather than 18:00.
    EXPECT_EQ(DateTimeToFileText(1.75), S("1899-12-31 18:00:00"));
    EXPECT_EQ(DateTimeToFileText(-1.25), S("1899-12-29 06:00:00"));
    EXPECT_EQ(FileTextToDateTime(S("1899-12-29 06:00:00")), -1.25);
}

TEST(FileFormat, DateTimeTextIgnoresTheLocalTimeZone)
{
    // 02:30 on the day clocks go forward in Europe does not exist locally; it is still written as it is.
    const TDateTime value = FileTextToDateTime(S("2024-03-31 02:30:00"));
    // The text goes in and out without passing through local time, so an hour missing in the local
    // zone survives unchanged.
    EXPECT_EQ(DateTimeToFileText(value), S("2024-03-31 02:30:00"));
}

TEST(FileFormat, DateTimeReadingIsLenientAboutDigitsAndStrictAboutForm)
{
    const std::pair<const char *, const char *> accepted[] = {
        {"2024-3-5", "2024-03-05"},
        {"2024-03-05 7:08", "2024-03-05 07:08:00"},
        {"2024-03-05 14:07:09.250", "2024-03-05 14:07:09"},
        {"2024-03-05 00:00:00", "2024-03-05"},
        {" 2024-03-05 ", "2024-03-05"},
    };
    // Single-digit fields, missing seconds and surrounding spaces are read. Fractional seconds are
    // dropped when written back.
    for (const auto &[text, written] : accepted)
        EXPECT_EQ(DateTimeToFileText(FileTextToDateTime(S(text))), S(written)) << text;

    // Impossible days, such as a 30th of February or a 29th in a common year, are refused, as are
    // a T separator, hour 24, a trailing colon, year zero and five-digit years.
    for (const char *text : {"", "2024", "2024-13-01", "2024-02-30", "2023-02-29 00:00:00", "24-03-05",
                             "2024/03/05", "05.03.2024", "2024-03-05T14:07:09", "2024-03-05 24:00:00",
                             "2024-03-05 14:60:00", "2024-03-05 14:07:09 x", "2024-03-05 14", "garbage",
                             "2024-03-05 14:07:", "20240-03-05", "0000-01-01"}) {
        const QString message = conversionError([&] { FileTextToDateTime(S(text)); });
        EXPECT_EQ(message, QStringLiteral("'%1' is not a valid date and time").arg(S(text))) << text;
    }
}

TEST(FileFormat, StrToIntFile)
{
    // Leading zeros and a plus sign are read, but spaces, hex, exponents and anything outside the
    // 32-bit range throw.
    const std::pair<const char *, int> rows[] = {
        {"0", 0}, {"42", 42}, {"-17", -17}, {"+5", 5}, {"007", 7}, {"2147483647", 2147483647},
        {"-2147483648", -2147483647 - 1},
    };
    for (const auto &[text, value] : rows)
        EXPECT_EQ(StrToIntFile(S(text)), value) << text;
    for (const char *text : {"", "-", "1.5", "1e3", " 1", "1 ", "$10", "0x10", "2147483648", "-2147483649", "abc",
                             "99999999999999999999"}) {
        const QString message = conversionError([&] { StrToIntFile(S(text)); });
        EXPECT_EQ(message, QStringLiteral("'%1' is not a valid integer value").arg(S(text))) << text;
    }
}

// Values of the file are read from their ASCII bytes when they can be: every reader must give the
// same value, or throw the same message, as from the QString.
TEST(FileFormat, ASCIIReadersAgreeWithTheTextReaders)
{
    const char *texts[] = {
        "", " ", "\t", "0", "42", "-17", "+5", "007", "-", "+", "1.5", "1e3", "1E-3", ".5", "-.5", "5.",
        "2147483647", "-2147483648", "2147483648", "-2147483649", "99999999999999999999", " 1", "1 ",
        "$10", "0x10", "abc", "True", "tRuE", "FALSE", "Truee", "T", "1,5", "1e", ".", "0E5", "-0",
        "2024-03-05", "2024-3-5", "2024-03-05 7:08", "2024-03-05 14:07:09.250", " 2024-03-05 ",
        "\t2024-03-05\r\n", "2024-03-05  14:07:09", "2024-02-30", "2024-03-05T14:07:09",
        "2024-03-05 24:00:00", "2024-03-05 14:07:", "20240-03-05", "0000-01-01",
    };
    // The value as text, or the message of the error.
    const auto outcome = [](auto call) {
        try {
            return QString::number(double(call()), 'g', 17);
        } catch (const EConvertError &error) {
            return S("error: ") + error.message();
        }
    };
    for (const char *text : texts) {
        const QString asText = S(text);
        const QLatin1StringView asBytes(text);
        // Each reader is compared separately, so one text can be valid for one reader and an error
        // for another.
        EXPECT_EQ(outcome([&] { return StrToIntFile(asBytes); }), outcome([&] { return StrToIntFile(asText); }))
            << text;
        EXPECT_EQ(outcome([&] { return StrToBool(asBytes); }), outcome([&] { return StrToBool(asText); })) << text;
        EXPECT_EQ(outcome([&] { return FileTextToDateTime(asBytes); }),
                  outcome([&] { return FileTextToDateTime(asText); }))
            << text;
    }
}

TEST(FileFormat, EnumerationNames)
{
    static const char *const kDirection[] = {"dirUp", "dirDown", "dirRight", "DirLeft", "DirIndif"};
    static const char *const kEventOrCondition[] = {"eocEvent", "eocCondition"};
    // The third argument is the number of prefix characters dropped, so dirUp gives Up and DirLeft
    // gives Left whatever the prefix's case. An ordinal outside the array gives an empty string.
    EXPECT_EQ(EnumToText(kDirection, 0, 3), S("Up"));
    EXPECT_EQ(EnumToText(kDirection, 3, 3), S("Left"));
    EXPECT_EQ(EnumToText(kEventOrCondition, 0, 3), S("Event"));
    EXPECT_EQ(EnumToText(kEventOrCondition, 2, 3), QString());
    EXPECT_EQ(EnumToText(kEventOrCondition, -1, 3), QString());

    // Names match the stripped text in any case, but only whole names: the prefixed dirUp and the
    // short Lef both give -1.
    const std::pair<const char *, int> rows[] = {
        {"Up", 0}, {"up", 0}, {"LEFT", 3}, {"Indif", 4}, {"indif", 4}, {"dirUp", -1}, {"", -1}, {"Sideways", -1},
        {"Lef", -1},
    };
    for (const auto &[text, ordinal] : rows)
        EXPECT_EQ(TextToEnum(kDirection, 3, S(text)), ordinal) << text;
    EXPECT_EQ(TextToEnum(kEventOrCondition, 3, S("condition")), 1);
    // Writing each of the five ordinals and reading it back returns the same ordinal.
    for (int ordinal = 0; ordinal < 5; ++ordinal)
        EXPECT_EQ(TextToEnum(kDirection, 3, EnumToText(kDirection, ordinal, 3)), ordinal);
}
