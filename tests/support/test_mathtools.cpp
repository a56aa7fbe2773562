/*
 * Tests the number conversions: reading text as Extended in the US form, the user's locale or a
 * given QLocale, and writing Extended as text in the file form, formatted variants and the
 * locale's general form. A read that fails gives 0, and a warning is recorded only when the text
 * passes a pre-check yet cannot be converted. MessageRecorder collects those messages so each test
 * can count them. LocaleOverride sets the default locale for one scope, so conversions that must
 * ignore the locale are run under German. Writing uses 15 significant digits, switches to E
 * notation at bounds the tables pin down, and reads back to the same text.
 */
#include "support/mathtools.h"
#include "support/messages.h"

#include <QLocale>
#include <cmath>
#include "testsupport.h"

#include <gtest/gtest.h>

/// Readable QString values in failure messages.
#include <limits>
#include <random>

namespace {
// The three warning texts are compared character for character, line breaks and spacing included.
const QString kUSWarning = S("Unit MathTools.StrToFloatUS: The input could not be read as a number");
const QString kLocalWarning = S("The input could not be read as a number, \r\n"
                                "probably because the decimal separator (. or ,) \r\n"
                                "does not coincide with the operating systems \r\n"
                                "\"regional settings\"");
const QString kFSWarning = S("The input could not be read as a number, \r\n"
                             "probably because the decimal separator (. or ,) \r\n"
                             "does not coincide with declared  \r\n"
                             "\"FormatSettings)\"");

/// Sets the default locale while alive.
class LocaleOverride
{
public:
    // m_saved is constructed before this body runs, so it holds the default locale in force before
    // the override. The destructor puts that locale back, so nested overrides each undo only
    // themselves.
    explicit LocaleOverride(const QLocale &locale) { QLocale::setDefault(locale); }
    ~LocaleOverride() { QLocale::setDefault(m_saved); }

private:
    QLocale m_saved;
};

// One text to read, the value expected, and whether exactly one warning must come with it.
struct ReadRow
{
    const char *text;
    double expected;
    bool warning;
};

/// Reads every row with one conversion and checks the value and the single warning (or none).
template <typename Read>
void checkReads(const std::vector<ReadRow> &rows, Read read, const QString &warning)
{
    for (const ReadRow &row : rows) {
        // A recorder per row, so the count covers that row's read alone.
        MessageRecorder recorder;
        const Extended value = read(S(row.text));
        // Extended is narrowed to double and compared within four units in the last place.
        EXPECT_DOUBLE_EQ(double(value), row.expected) << row.text;
        // Asserted so that first() and front() below are never reached on an empty list.
        ASSERT_EQ(recorder.count(), row.warning ? 1 : 0) << row.text;
        if (row.warning) {
            EXPECT_EQ(recorder.texts().first(), warning) << row.text;
            EXPECT_EQ(recorder.requests().front().kind, MessageKind::Warning);
        }
    }
}
} // namespace

TEST(MathTools, Log10MaxMinPower)
{
    EXPECT_NEAR(double(Log10(1000)), 3.0, 1e-15);
    EXPECT_NEAR(double(Log10(0.01L)), -2.0, 1e-15);
    EXPECT_EQ(MaxFloat(1, 2), 2);
    EXPECT_EQ(MaxFloat(-1, -2), -1);
    EXPECT_EQ(MinFloat(1, 2), 1);
    EXPECT_EQ(MinFloat(-1, -2), -2);

    EXPECT_NEAR(double(Power(10, -2)), 0.01, 1e-17);
    EXPECT_NEAR(double(Power(2, 10)), 1024.0, 1e-10);
    // Power gives 0 whenever the base is 0 or negative, 0^0 included; the loop checks -8 with
    // negative, zero, fractional and odd exponents.
    EXPECT_EQ(Power(0, 0), 0);
    EXPECT_EQ(Power(0, 5), 0);
    for (Extended exponent : {-2.0L, 0.0L, 0.5L, 3.0L})
        EXPECT_EQ(Power(-8, exponent), 0) << double(exponent);
}

TEST(MathTools, StrToFloatUS)
{
    LocaleOverride german(QLocale(QLocale::German, QLocale::Germany)); // must not matter
    // A trailing space is accepted ("7 "), but a leading one fails the pre-check silently, and "1
    // 2" passes it and warns. "NaN" and the infinity words warn while "nano" is refused without
    // one. "1E99999" warns, as it is beyond any Extended value.
    checkReads(
        {
            {".5", 0.5, false},
            {"-.5", -0.5, false},
            {"1E-6", 0.000001, false},
            {"1e-6", 0.000001, false},
            {"1.5E+3", 1500, false},
            {"123.456", 123.456, false},
            {"-3", -3, false},
            {"0.333333333333333", 0.333333333333333, false},
            {"5.", 5, false},
            {"7 ", 7, false},
            // Pre-check fails: 0, silently.
            {" 1", 0, false},
            {"+1", 0, false},
            {"", 0, false},
            {"-", 0, false},
            {".", 0, false},
            {"abc", 0, false},
            {"-x", 0, false},
            {"--1", 0, false},
            {"-.", 0, false},
            {",5", 0, false},
            {"\xD9\xA3", 0, false}, // Arabic-Indic three: not an ASCII digit
            // Starts like a number, then fails: 0 after one warning.
            {"1,5", 0, true},
            {"1.000,5", 0, true},
            {"1,000", 0, true},
            {"1.5.3", 0, true},
            {"1E", 0, true},
            {"1E+", 0, true},
            {"12abc", 0, true},
            {"1 2", 0, true},
            {"-.5.", 0, true},
            {"1E99999", 0, true},
            {"1\xC2\xA0", 0, true},
            // Words for values no number may hold: 0 after the warning too.
            {"NaN", 0, true},
            {"INF", 0, true},
            {"-inf", 0, true},
            {"+Infinity", 0, true},
            {"nano", 0, false},
        },
        StrToFloatUS, kUSWarning);
}

TEST(MathTools, StrToFloatUSKeepsExtendedPrecision)
{
    // Compared exactly with long double literals, so the result is not rounded through double.
    // 1E-4000 lies far below the smallest double, about 4.9E-324, and only an Extended value keeps
    // it.
    EXPECT_EQ(StrToFloatUS(S("0.1")), 0.1L);
    EXPECT_EQ(StrToFloatUS(S("1E-4000")), 1E-4000L);
}

TEST(MathTools, StrToFloatLocalFollowsTheUsersLocale)
{
    {
        LocaleOverride german(QLocale(QLocale::German, QLocale::Germany));
        // Under German rules the comma is the decimal separator: ",5" and "-1,5E2" read, while
        // "1.5" and "1.000,5" warn.
        checkReads(
            {
                {"1,5", 1.5, false},
                {",5", 0.5, false},
                {"-,5", -0.5, false},
                {"-1,5E2", -150, false},
                {" 1", 0, false},
                {"x", 0, false},
                {"1.5", 0, true},
                {"1.000,5", 0, true}, // no thousands separators
                {"1,5,", 0, true},
                {"NaN", 0, true},
                {"-inf", 0, true},
            },
            StrToFloatLocal, kLocalWarning);
    }
    {
        LocaleOverride english(QLocale(QLocale::English, QLocale::UnitedKingdom));
        // Under UK English the point is the separator, and "1,000.5" warns because grouping is
        // refused here too.
        checkReads({{"1.5", 1.5, false}, {"-.5", -0.5, false}, {"1,5", 0, true}, {"1,000.5", 0, true}},
                   StrToFloatLocal, kLocalWarning);
    }
    {
        // Any Unicode decimal digit passes the pre-check; the locale reads its own digits.
        LocaleOverride arabic(QLocale(QLocale::Arabic, QLocale::Egypt));
        MessageRecorder recorder;
        // QLocale().toString(3) writes three in the locale's own digit, which must read back as 3
        // with no warning.
        const QString three = QLocale().toString(3);
        EXPECT_DOUBLE_EQ(double(StrToFloatLocal(three)), 3.0) << three.toStdString();
        EXPECT_EQ(recorder.count(), 0);
    }
}

TEST(MathTools, StrToFloatFSUsesTheGivenFormat)
{
    LocaleOverride english(QLocale(QLocale::English, QLocale::UnitedStates));
    const QLocale german(QLocale::German, QLocale::Germany);
    // The default locale is US English, yet with the German format "2,25" reads as 2.25 and "2.25"
    // warns: the given format wins.
    checkReads({{"2,25", 2.25, false}, {",25", 0.25, false}, {"2.25", 0, true}, {" 2", 0, false}},
               [&](const QString &text) { return StrToFloatFS(text, german); }, kFSWarning);
    checkReads({{"2.25", 2.25, false}, {"-.5", -0.5, false}, {"2,25", 0, true}, {"1,000", 0, true}, {"nan", 0, true}},
               [](const QString &text) { return StrToFloatFS(text, USFormat()); }, kFSWarning);
    // The pre-check only knows ASCII digits here.
    MessageRecorder recorder;
    // A non-ASCII digit gives 0 with no warning, refused by the pre-check even though the given
    // locale is Arabic.
    EXPECT_EQ(StrToFloatFS(S("\xD9\xA3"), QLocale(QLocale::Arabic, QLocale::Egypt)), 0);
    EXPECT_EQ(recorder.count(), 0);
}

TEST(MathTools, FloatToStrUS)
{
    LocaleOverride german(QLocale(QLocale::German, QLocale::Germany)); // must not matter
    // Fixed notation reaches down to 0.0001 and up to 100000000000000, while 1E-5 and 1E15 switch
    // to E form, written without plus sign or leading zeros. At 15 significant digits
    // 1234567890123456 becomes 1.23456789012346E15 and 9999999999999999 rounds up to 1E16, while
    // -0 is written as 0.
    const std::pair<Extended, const char *> rows[] = {
        {0, "0"},
        {-0.0L, "0"},
        {0.0001L, "0.0001"},
        {0.00001L, "1E-5"},
        {0.00005L, "5E-5"},
        {0.00015L, "0.00015"},
        {1.5e-7L, "1.5E-7"},
        {0.1L, "0.1"},
        {0.1, "0.1"}, // the double nearest 0.1
        {0.05L, "0.05"},
        {1.0L / 3, "0.333333333333333"},
        {2.0L / 3, "0.666666666666667"},
        {123.456L, "123.456"},
        {1e15L, "1E15"},
        {1e14L, "100000000000000"},
        {999999999999999.0L, "999999999999999"},
        {9999999999999999.0L, "1E16"},
        {1234567890123456.0L, "1.23456789012346E15"},
        {-2.5L, "-2.5"},
        {-0.00001L, "-1E-5"},
        {1e300L, "1E300"},
        {1.25e-300L, "1.25E-300"},
        {1e-4000L, "1E-4000"},
        {42, "42"},
        {0.999999999999999999L, "1"},
        {100, "100"},
        {std::numeric_limits<double>::max(), "1.79769313486232E308"},
        {std::numeric_limits<double>::denorm_min(), "4.94065645841247E-324"},
    };
    MessageRecorder recorder;
    for (const auto &[value, expected] : rows)
        EXPECT_EQ(FloatToStrUS(value), S(expected)) << expected;
    EXPECT_EQ(recorder.count(), 0);
}

TEST(MathTools, FloatToStrUSWritesNonFiniteValuesAsWords)
{
    MessageRecorder recorder;
    // NaN and the infinities are written as NAN, INF and -INF. Reading two of them back gives 0
    // and one warning each, hence the count of 2.
    EXPECT_EQ(FloatToStrUS(std::numeric_limits<Extended>::quiet_NaN()), S("NAN"));
    EXPECT_EQ(FloatToStrUS(std::numeric_limits<Extended>::infinity()), S("INF"));
    EXPECT_EQ(FloatToStrUS(-std::numeric_limits<Extended>::infinity()), S("-INF"));
    EXPECT_EQ(recorder.count(), 0);
    // And they read back as 0 with the conversion warning: no value may hold them.
    EXPECT_EQ(StrToFloatUS(S("NAN")), 0);
    EXPECT_EQ(StrToFloatUS(S("-INF")), 0);
    EXPECT_EQ(recorder.count(), 2);
}

TEST(MathTools, FloatToStrUSRoundTripsFifteenDigits)
{
    // A fixed seed makes the 20000 values the same in each run; each is a mantissa in [-10, 10)
    // scaled by a power of ten from 10^-30 to 10^30.
    std::mt19937_64 random(20240305);
    std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int k = 0; k < 20000; ++k) {
        const double value = mantissa(random) * std::pow(10.0, exponent(random));
        const QString text = FloatToStrUS(value);
        const Extended back = StrToFloatUS(text);
        // The written text is stable: reading and writing again gives the same text.
        ASSERT_EQ(FloatToStrUS(back), text) << value;
        // And close to the value: 15 significant digits.
        ASSERT_NEAR(double(back), value, std::fabs(value) * 1e-14) << text.toStdString();
        // A double read back from the text gives the same text too.
        ASSERT_EQ(FloatToStrUS(double(back)), text) << value;
    }
}

TEST(MathTools, FormattedConversion)
{
    LocaleOverride german(QLocale(QLocale::German, QLocale::Germany)); // must not matter
    using F = TFloatFormat;
    // digits is the count of decimals for ffFixed and ffNumber, and the least number of exponent
    // digits for ffExponent and ffGeneral, as "1.20E-0004" with 4 and "1.5E-07" with 2 show.
    struct Row
    {
        Extended value;
        TFloatFormat format;
        int precision;
        int digits;
        const char *expected;
    };
    // 2.5 at one digit gives "3" and -0.125 at two decimals gives "-0.13", so an exact half rounds
    // away from zero. 99.6 at two digits rounds to 100, which needs three digits and so is written
    // "1E2", while 9.96 becomes "10". 1234.5678 fixed at precision 4 becomes 1235 and then gets
    // two zero decimals. -0.001 gives "0.00" without a minus sign.
    const Row rows[] = {
        // General: shortest of fixed and scientific with precision significant digits.
        {0, F::ffGeneral, 15, 0, "0"},
        {1234.5678L, F::ffGeneral, 6, 0, "1234.57"},
        {0.1L, F::ffGeneral, 10, 0, "0.1"},
        {1.0L / 3, F::ffGeneral, 10, 0, "0.3333333333"},
        {123456789.0L, F::ffGeneral, 6, 0, "1.23457E8"},
        {123456.0L, F::ffGeneral, 6, 0, "123456"},
        {1.5e-7L, F::ffGeneral, 15, 2, "1.5E-07"},
        {1e20L, F::ffGeneral, 15, 2, "1E20"},
        {1e20L, F::ffGeneral, 15, 0, "1E20"},
        {0.0001L, F::ffGeneral, 15, 3, "0.0001"},
        {0.00001L, F::ffGeneral, 15, 0, "1E-5"},
        {-2.5L, F::ffGeneral, 15, 0, "-2.5"},
        {0.5L, F::ffGeneral, 1, 0, "0.5"},
        {2.5L, F::ffGeneral, 1, 0, "3"},
        {0.15L, F::ffGeneral, 1, 0, "0.2"},
        {9.96L, F::ffGeneral, 2, 0, "10"},
        {99.6L, F::ffGeneral, 2, 0, "1E2"},
        // Exponent: d.ddd E sign digits, precision digits in all.
        {1234.5L, F::ffExponent, 4, 2, "1.235E+03"},
        {1234.5L, F::ffExponent, 4, 0, "1.235E+3"},
        {0.00012L, F::ffExponent, 3, 4, "1.20E-0004"},
        {-1.0L, F::ffExponent, 2, 2, "-1.0E+00"},
        {0, F::ffExponent, 3, 2, "0.00E+00"},
        {9.99L, F::ffExponent, 2, 1, "1.0E+1"},
        {5, F::ffExponent, 1, 1, "5E+0"},
        // Fixed: digits decimals, rounded once (at the precision or the last decimal).
        {1234.5678L, F::ffFixed, 15, 2, "1234.57"},
        {1234.5678L, F::ffFixed, 4, 2, "1235.00"},
        {0.125L, F::ffFixed, 15, 2, "0.13"},
        {-0.125L, F::ffFixed, 15, 2, "-0.13"},
        {-0.001L, F::ffFixed, 15, 2, "0.00"},
        {0.0006L, F::ffFixed, 15, 3, "0.001"},
        {0.0004L, F::ffFixed, 15, 3, "0.000"},
        {999.996L, F::ffFixed, 15, 2, "1000.00"},
        {42, F::ffFixed, 15, 0, "42"},
        {0, F::ffFixed, 15, 3, "0.000"},
        {1e20L, F::ffFixed, 15, 2, "1E20"},
        // Number: fixed with thousands separators.
        {1234567.891L, F::ffNumber, 15, 2, "1,234,567.89"},
        {-1234567.0L, F::ffNumber, 15, 0, "-1,234,567"},
        {999.5L, F::ffNumber, 15, 0, "1,000"},
        {123.0L, F::ffNumber, 15, 1, "123.0"},
        {0.5L, F::ffNumber, 15, 2, "0.50"},
    };
    MessageRecorder recorder;
    for (const Row &row : rows)
        EXPECT_EQ(FloatToStrUS(row.value, row.format, row.precision, row.digits), S(row.expected))
            << row.expected;
    EXPECT_EQ(recorder.count(), 0);
}

TEST(MathTools, GeneralFifteenIsTheFileForm)
{
    // The plain FloatToStrUS equals the general form with precision 15 and no minimum exponent
    // digits, checked on both sides of each switch point.
    for (Extended value : {0.0001L, 0.00001L, 1e15L, 1e14L, 1.0L / 3, -7.25e-9L, 6.02214076e23L})
        EXPECT_EQ(FloatToStrUS(value, TFloatFormat::ffGeneral, 15, 0), FloatToStrUS(value)) << double(value);
}

TEST(MathTools, USFormatIgnoresTheUsersLocale)
{
    LocaleOverride german(QLocale(QLocale::German, QLocale::Germany));
    // The decimal point stays "." under German, writing adds no grouping, and reading "1,000"
    // fails.
    EXPECT_EQ(USFormat().decimalPoint(), S("."));
    EXPECT_EQ(USFormat().toString(1234567.5, 'f', 1), S("1234567.5"));
    bool ok = true;
    USFormat().toDouble(S("1,000"), &ok);
    EXPECT_FALSE(ok);
}

TEST(MathTools, ShownNumbersStayFixedDownToOneHundredThousandth)
{
    struct Row
    {
        Extended value;
        int precision;
        const char *english;
    };
    // Unlike the file form, fixed notation continues down to 0.00001, so 0.00004383 is shown in
    // full. A value needing more integer digits than the precision switches to E form: at 4 digits
    // 9999 stays, while 9999.5 rounds to 10000 and becomes "1E4", and 12000 becomes "1.2E4".
    // Below, 0.0000099999 rounds up to 0.00001 and stays fixed, while 0.000009999 becomes
    // "9.999E-6".
    const Row rows[] = {
        {0, 4, "0"},
        {6, 4, "6"},
        {0.0001234L, 4, "0.0001234"},
        {0.00004383L, 4, "0.00004383"},
        {-0.00004383L, 4, "-0.00004383"},
        {0.00001L, 4, "0.00001"},
        {5.70776255707763E-5L, 4, "0.00005708"},
        // rounding decides the notation: up into the fixed range, up out of it
        {0.0000099999L, 4, "0.00001"},
        {0.000009999L, 4, "9.999E-6"},
        {1.5E-7L, 4, "1.5E-7"},
        {9999, 4, "9999"},
        {9999.5L, 4, "1E4"},
        {1234.5L, 4, "1235"},
        {12000, 4, "1.2E4"},
        {-31622.7L, 4, "-3.162E4"},
        {1E-300L, 4, "1E-300"},
        {1.7976931348623157E308L, 4, "1.798E308"},
        {123456, 6, "123456"},
        {1234567, 6, "1.23457E6"},
        {0.0000123456789L, 6, "0.0000123457"},
        {1.0L / 3, 15, "0.333333333333333"},
        {1E14L, 15, "100000000000000"},
        {1E15L, 15, "1E15"},
        {5.70776255707763E-5L, 15, "0.0000570776255707763"},
        {6.84931506849315E-9L, 15, "6.84931506849315E-9"},
    };
    MessageRecorder recorder;
    for (const char *locale : {"en_US", "de_DE"}) {
        LocaleOverride chosen{QLocale(S(locale))};
        for (const Row &row : rows) {
            QString expected = S(row.english);
            // The table is written in English: each expected text swaps '.' for the locale's
            // decimal point, so one table serves en_US and de_DE, with no grouping in either.
            expected.replace(QLatin1Char('.'), QLocale().decimalPoint());
            EXPECT_EQ(localGeneralText(row.value, row.precision), expected) << locale << " " << row.english;
        }
    }
    EXPECT_EQ(recorder.count(), 0);
    // the project file keeps its own rule
    EXPECT_EQ(FloatToStrUS(0.00004383L), S("4.383E-5"));
}
