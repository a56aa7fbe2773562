/*
 * Converts between Extended values and text, plus a few arithmetic helpers. Each reader first runs
 * a cheap shape check on the leading characters. Text that fails it yields 0 with no message; text
 * that passes goes to a strict parser, and a parse failure shows a warning dialog and yields 0.
 * Each writer turns a finite value into 18 correctly rounded decimal digits, rounds those once to
 * the requested precision and lays them out as general, exponent or fixed text. NaN and the
 * infinities become "NAN", "INF" or "-INF".
 */
#include "support/mathtools.h"

#include "support/messages.h"

#include <charconv>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale.h>
#include <string>

namespace {
bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool isAnyDigit(QChar c)
{
    // QChar::isDigit accepts decimal digits of any script, so the pre-check for the system locale
    // lets through digits that are not ASCII.
    return c.isDigit();
}

/// The pre-check of StrToFloatUS.
bool usTextLooksNumeric(const QString &text)
{
    // Accepted starts are a digit, "-" or "." followed by a digit, or "-." followed by a digit. So
    // "+5" and " 5" fail and read as 0 without a warning.
    const qsizetype length = text.size();
    if (length >= 1 && isAsciiDigit(text[0]))
        return true;
    if (length >= 2 && (text[0] == u'-' || text[0] == u'.') && isAsciiDigit(text[1]))
        return true;
    return length >= 3 && text[0] == u'-' && text[1] == u'.' && isAsciiDigit(text[2]);
}

/// "NaN", "INF", "-Infinity" and the like, in any letter case: no number a value may hold, though
/// the pre-check lets them pass as text that is no number at all.
bool namesNonFiniteValue(const QString &text)
{
    // One sign is dropped after trimming, so " -Inf " matches. Such text reaches the parser, which
    // rejects it and warns.
    QStringView rest = QStringView(text).trimmed();
    if (rest.startsWith(u'-') || rest.startsWith(u'+'))
        rest = rest.mid(1);
    return rest.compare(u"nan", Qt::CaseInsensitive) == 0 || rest.compare(u"inf", Qt::CaseInsensitive) == 0
        || rest.compare(u"infinity", Qt::CaseInsensitive) == 0;
}

/// The pre-check of StrToFloatLocal and StrToFloatFS.
bool localTextLooksNumeric(const QString &text, bool (*digit)(QChar))
{
    // The same shape check, with a leading "," also accepted for locales that use it as the
    // decimal point.
    const qsizetype length = text.size();
    if (length >= 1 && digit(text[0]))
        return true;
    if (length >= 2 && (text[0] == u',' || text[0] == u'-' || text[0] == u'.') && digit(text[1]))
        return true;
    return length >= 3 && text[0] == u'-' && (text[1] == u'.' || text[1] == u',') && digit(text[2]);
}

/// The "C" locale for strtold, whatever LC_NUMERIC the process runs with.
locale_t cLocale()
{
    // Created once on first use and shared by every later call.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", locale_t(nullptr));
    return locale;
}

/// Reads [sign] digits [. digits] [E [sign] digits] with trailing blanks; at least one mantissa digit.
bool parseUS(const QString &text, Extended &value)
{
    // Copies only the characters the grammar accepts into an ASCII buffer, so strtold_l reads
    // exactly what was checked. "1.5e3  " becomes "1.5E3" and gives 1500. ".5" and "5." are
    // accepted, while a leading blank makes the text fail.
    std::string buffer;
    buffer.reserve(size_t(text.size()));
    qsizetype k = 0;
    const qsizetype n = text.size();
    auto at = [&](qsizetype p) { return p < n ? text[p].unicode() : char16_t(0); };
    if (at(k) == u'-' || at(k) == u'+')
        buffer += char(text[k++].unicode());
    int mantissaDigits = 0;
    while (at(k) >= u'0' && at(k) <= u'9') {
        buffer += char(text[k++].unicode());
        ++mantissaDigits;
    }
    if (at(k) == u'.') {
        buffer += '.';
        ++k;
        while (at(k) >= u'0' && at(k) <= u'9') {
            buffer += char(text[k++].unicode());
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return false;
    if (at(k) == u'E' || at(k) == u'e') {
        buffer += 'E';
        ++k;
        if (at(k) == u'-' || at(k) == u'+')
            buffer += char(text[k++].unicode());
        int exponentDigits = 0;
        while (at(k) >= u'0' && at(k) <= u'9') {
            buffer += char(text[k++].unicode());
            ++exponentDigits;
        }
        if (exponentDigits == 0)
            return false;
    }
    while (at(k) == u' ')
        ++k;
    if (k != n)
        return false;
    // errno is cleared first because strtold_l sets it only on a range error. Only an infinite
    // ERANGE result is refused, so a result that underflows still counts as read.
    errno = 0;
    const Extended result = strtold_l(buffer.c_str(), nullptr, cLocale());
    if (errno == ERANGE && std::isinf(result))
        return false; // overflow
    value = result;
    return true;
}

bool parseWithLocale(const QString &text, const QLocale &format, Extended &value)
{
    QLocale strict = format;
    // RejectGroupSeparator makes "1,234" fail under an English locale instead of reading as 1234.
    strict.setNumberOptions(format.numberOptions() | QLocale::RejectGroupSeparator);
    bool ok = false;
    const double result = strict.toDouble(text, &ok);
    // A non-finite result counts as a failure, so words for infinity or NaN that QLocale accepts
    // still lead to the warning. The value passes through a double, so it carries double precision
    // only.
    if (!ok || !std::isfinite(result))
        return false;
    value = result;
    return true;
}

QString separatorWarning(const QString &lastLine)
{
    return QStringLiteral("The input could not be read as a number, \r\n"
                          "probably because the decimal separator (. or ,) \r\n")
           + lastLine;
}

/// A finite non-zero value as decimal digits: value = 0.d1d2... x 10^exponent.
struct DecimalDigits
{
    bool negative = false;
    std::string digits; ///< significant digits; empty when the value rounded to zero
    int exponent = 0;   ///< of the 0.d1d2 form
};

// Eighteen significant digits, which is one before the point and 17 after in the %e form, hence
// the precision kMaxDigits - 1 below.
constexpr int kMaxDigits = 18;
// Decimal exponents E (of 0.d1d2 x 10^E) below which the general format turns scientific: the file
// form keeps 0.0001 in fixed notation, the form shown to the user 0.00001.
constexpr int kFileSmallestExponent = -3;
constexpr int kShownSmallestExponent = -4;

/// The value's first 18 significant digits, correctly rounded from the exact binary value. Like the
/// platform this emulates, every later rounding works on these decimal digits.
bool decimalDigits(Extended value, DecimalDigits &out)
{
    char buffer[64];
    int length = 0;
    const double asDouble = double(value);
    // The value survives the trip to double and back unchanged.
    if (Extended(asDouble) == value) {
        // Fast path for values a double holds exactly (most of them): the same digits, quicker.
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, asDouble, std::chars_format::scientific,
                                          kMaxDigits - 1);
        // The end must leave room for the terminator written next.
        if (result.ec != std::errc() || result.ptr >= buffer + sizeof buffer)
            return false;
        *result.ptr = '\0';
        length = int(result.ptr - buffer);
    } else {
        length = std::snprintf(buffer, sizeof buffer, "%.*Le", kMaxDigits - 1, value);
        if (length <= 0 || length >= int(sizeof buffer))
            return false;
    }
    // [-]d<point>ddd e<sign>dd; the point may be locale-dependent for snprintf, so only digits count.
    out.negative = false;
    out.digits.clear();
    int k = 0;
    if (buffer[k] == '-') {
        out.negative = true;
        ++k;
    }
    // Collects every digit up to the exponent mark and skips whatever character serves as the
    // point.
    for (; k < length && buffer[k] != 'e' && buffer[k] != 'E'; ++k)
        if (buffer[k] >= '0' && buffer[k] <= '9')
            out.digits += buffer[k];
    if (k >= length || out.digits.empty())
        return false;
    // d.ddd e X equals 0.dddd x 10^(X+1): "1.5e+02" gives digits "15..." and exponent 3, since 150
    // = 0.15 x 10^3.
    out.exponent = std::atoi(buffer + k + 1) + 1;
    return true;
}

/// Keeps the first keep digits, rounding half away from zero on the decimal digits; keep <= 0
/// leaves no digit unless rounding carries into a new leading 1.
void roundAt(DecimalDigits &d, int keep)
{
    // Rounding is decided by the single digit after the cut. "1249" kept to two digits gives "12".
    if (keep >= int(d.digits.size()))
        return;
    // A cut before the first digit leaves nothing. With two decimals, 0.0004 (exponent -3) gets
    // keep -1 and becomes zero.
    if (keep < 0) {
        d.digits.clear();
        return;
    }
    const bool up = d.digits[size_t(keep)] >= '5';
    d.digits.resize(size_t(keep));
    if (!up)
        return;
    // The carry runs left through nines. "996" kept to two becomes "10" with the exponent raised
    // by one. With keep 0, 0.96 becomes digits "1" and exponent 1, which is 1.
    int p = keep - 1;
    while (p >= 0 && d.digits[size_t(p)] == '9')
        d.digits[size_t(p--)] = '0';
    if (p >= 0) {
        ++d.digits[size_t(p)];
    } else {
        d.digits.insert(0, 1, '1');
        ++d.exponent;
        if (keep > 0)
            d.digits.pop_back(); // a trailing '0'
    }
}

void stripTrailingZeros(std::string &digits)
{
    // At least one digit is kept.
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
}

/// Digits written at or after the decimal point of 0.d1d2 x 10^exponent, plain notation.
std::string plainNotation(const DecimalDigits &d)
{
    std::string text;
    if (d.negative)
        text += '-';
    const int length = int(d.digits.size());
    // 0.1 x 10^-3 gives "0." + "000" + "1" = "0.0001". Digits "12" with exponent 4 give "1200",
    // and digits "125" with exponent 2 give "12.5".
    if (d.exponent <= 0) {
        text += "0.";
        text.append(size_t(-d.exponent), '0');
        text += d.digits;
    } else if (d.exponent >= length) {
        text += d.digits;
        text.append(size_t(d.exponent - length), '0');
    } else {
        text.append(d.digits, 0, size_t(d.exponent));
        text += '.';
        text.append(d.digits, size_t(d.exponent), std::string::npos);
    }
    return text;
}

std::string exponentText(int exponent, bool alwaysSign, int minDigits)
{
    // Sign, then the magnitude padded with zeros to minDigits: (-5, true, 2) gives "-05" and (3,
    // false, 0) gives "3".
    std::string text;
    if (exponent < 0)
        text += '-';
    else if (alwaysSign)
        text += '+';
    std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
    if (int(digits.size()) < minDigits)
        digits.insert(0, size_t(minDigits - int(digits.size())), '0');
    return text + digits;
}

QString nonFiniteText(Extended value)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

void warnWriteFailed()
{
    MessageDlg(QStringLiteral("Unit MathTools.FloatToStrUS: The input could not be written as a number"),
               MessageKind::Warning, mbOK);
}

/// d.ddd followed by "E" and the exponent.
std::string scientificText(const DecimalDigits &d, bool exponentSign, int expDigits)
{
    // Expects at least one digit. The exponent of the d.ddd form is one less than that of the
    // 0.ddd form.
    std::string out;
    if (d.negative)
        out += '-';
    out += d.digits[0];
    if (d.digits.size() > 1) {
        out += '.';
        out.append(d.digits, 1, std::string::npos);
    }
    out += 'E';
    out += exponentText(d.exponent - 1, exponentSign, expDigits);
    return out;
}

/// Fixed notation while smallestExponent <= E <= precision, where value = 0.d1d2 x 10^E after
/// rounding to precision digits; scientific otherwise.
bool formatGeneral(Extended value, int precision, int expDigits, int smallestExponent, std::string &out)
{
    // For 123456 at precision 4, the digits round to "1235" with exponent 6. Since 6 > 4 the
    // result is "1.235E5". The value 0.0001 has exponent -3 and stays "0.0001", while 0.00001 has
    // exponent -4 and gives "1E-5" under the file limit.
    if (value == 0) {
        out = "0";
        return true;
    }
    DecimalDigits d;
    if (!decimalDigits(value, d))
        return false;
    roundAt(d, precision);
    // Trailing zeros are dropped after rounding, so 0.1 written with 15 digits gives "0.1".
    stripTrailingZeros(d.digits);
    if (d.exponent > precision || d.exponent < smallestExponent) {
        out = scientificText(d, false, expDigits);
    } else {
        out = plainNotation(d);
    }
    return true;
}

bool formatExponent(Extended value, int precision, int expDigits, std::string &out)
{
    DecimalDigits d;
    // Zero is written with precision zeros and an exponent of 0; at precision 3 with two exponent
    // digits this gives "0.00E+00". Trailing zeros are kept here, so 1234.5 gives "1.23E+03".
    if (value == 0) {
        d.digits.assign(size_t(precision), '0');
        d.exponent = 1;
    } else {
        if (!decimalDigits(value, d))
            return false;
        roundAt(d, precision);
    }
    out = scientificText(d, true, expDigits);
    return true;
}

/// Fixed notation with decimals digits after the point, grouped with "," when thousands is set.
bool formatFixed(Extended value, int precision, int decimals, bool thousands, std::string &out)
{
    DecimalDigits d;
    if (value == 0) {
        d.digits = "0";
        d.exponent = 1;
    } else {
        if (!decimalDigits(value, d))
            return false;
        // Values with more integer digits than the precision are written in general form instead:
        // 1e20 at precision 15 gives "1E20".
        if (d.exponent > precision)
            return formatGeneral(value, precision, 0, kFileSmallestExponent, out);
        // One rounding, at the precision or at the last decimal kept, whichever comes first.
        roundAt(d, qMin(precision, d.exponent + decimals));
        if (d.digits.empty()) {
            d.digits = "0";
            d.exponent = 1;
        }
    }
    // A value that rounded to all zeros loses its sign, so -0.001 with two decimals gives "0.00".
    if (d.digits.find_first_not_of('0') == std::string::npos)
        d.negative = false;
    // Integer part, then the decimals.
    std::string integer;
    const int length = int(d.digits.size());
    // The digits before the point, padded with zeros when the exponent passes the digits kept.
    for (int p = 0; p < d.exponent; ++p)
        integer += p < length ? d.digits[size_t(p)] : '0';
    if (integer.empty())
        integer = "0";
    if (thousands) {
        std::string grouped;
        const int n = int(integer.size());
        // A comma goes before every position whose distance to the end is a multiple of 3:
        // "1234567" gives "1,234,567".
        for (int p = 0; p < n; ++p) {
            if (p > 0 && (n - p) % 3 == 0)
                grouped += ',';
            grouped += integer[size_t(p)];
        }
        integer = grouped;
    }
    out.clear();
    if (d.negative)
        out += '-';
    out += integer;
    if (decimals > 0) {
        out += '.';
        // Positions before the first digit (p < 0) or after the last are zeros.
        for (int q = 0; q < decimals; ++q) {
            const int p = d.exponent + q;
            out += (p >= 0 && p < length) ? d.digits[size_t(p)] : '0';
        }
    }
    return true;
}
} // namespace

Extended Log10(Extended x)
{
    // Computed from natural logarithms, so results such as Log10(1000) can differ from 3 in the
    // last bits.
    return std::log(x) / std::log(Extended(10));
}

Extended MaxFloat(Extended a, Extended b)
{
    // When either argument is NaN the comparison is false and b is returned; MinFloat does the
    // same.
    return a > b ? a : b;
}

Extended MinFloat(Extended a, Extended b)
{
    return a < b ? a : b;
}

Extended Power(Extended base, Extended exponent)
{
    // Any base <= 0 gives 0, including Power(0, 0) and Power(-2, 2).
    if (base <= 0)
        return 0;
    return std::exp(exponent * std::log(base));
}

Extended StrToFloatUS(const QString &text)
{
    // Text failing both checks gives 0 silently; text passing one of them but not the parser gives
    // 0 after a warning.
    if (!usTextLooksNumeric(text) && !namesNonFiniteValue(text))
        return 0;
    Extended value = 0;
    if (!parseUS(text, value)) {
        MessageDlg(QStringLiteral("Unit MathTools.StrToFloatUS: The input could not be read as a number"),
                   MessageKind::Warning, mbOK);
        return 0;
    }
    return value;
}

Extended StrToFloatLocal(const QString &text)
{
    // Read with the default QLocale, whose decimal point decides between "." and ",".
    if (!localTextLooksNumeric(text, isAnyDigit) && !namesNonFiniteValue(text))
        return 0;
    Extended value = 0;
    if (!parseWithLocale(text, QLocale(), value)) {
        MessageDlg(separatorWarning(QStringLiteral("does not coincide with the operating systems \r\n"
                                                   "\"regional settings\"")),
                   MessageKind::Warning, mbOK);
        return 0;
    }
    return value;
}

Extended StrToFloatFS(const QString &text, const QLocale &format)
{
    // As StrToFloatLocal, but with the caller's locale, and only ASCII digits pass the shape
    // check.
    if (!localTextLooksNumeric(text, isAsciiDigit) && !namesNonFiniteValue(text))
        return 0;
    Extended value = 0;
    if (!parseWithLocale(text, format, value)) {
        MessageDlg(separatorWarning(QStringLiteral("does not coincide with declared  \r\n"
                                                   "\"FormatSettings)\"")),
                   MessageKind::Warning, mbOK);
        return 0;
    }
    return value;
}

QString FloatToStrUS(Extended value)
{
    // Fifteen significant digits in general form: 0.1 rounds from "100000000000000006" to "1" with
    // exponent 0 and gives "0.1".
    if (!std::isfinite(value))
        return nonFiniteText(value);
    std::string text;
    if (!formatGeneral(value, 15, 0, kFileSmallestExponent, text)) {
        warnWriteFailed();
        return QString();
    }
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QString FloatToStrUS(Extended value, TFloatFormat format, int precision, int digits)
{
    if (!std::isfinite(value))
        return nonFiniteText(value);
    // Precision is held to 1..18, the exponent digits to 0..4 and the decimals to 0..18. A format
    // outside the four cases leaves ok false and ends in the warning.
    precision = qBound(1, precision, 18);
    std::string text;
    bool ok = false;
    switch (format) {
    case TFloatFormat::ffGeneral:
        ok = formatGeneral(value, precision, qBound(0, digits, 4), kFileSmallestExponent, text);
        break;
    case TFloatFormat::ffExponent:
        ok = formatExponent(value, precision, qBound(0, digits, 4), text);
        break;
    case TFloatFormat::ffFixed:
        ok = formatFixed(value, precision, qBound(0, digits, 18), false, text);
        break;
    case TFloatFormat::ffNumber:
        ok = formatFixed(value, precision, qBound(0, digits, 18), true, text);
        break;
    }
    if (!ok) {
        warnWriteFailed();
        return QString();
    }
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

QString localGeneralText(Extended value, int precision)
{
    if (!std::isfinite(value))
        return nonFiniteText(value);
    std::string text;
    // Uses the shown-value limit, so 0.00001 stays in fixed notation here, and at least one
    // exponent digit.
    if (!formatGeneral(value, qBound(1, precision, 18), 1, kShownSmallestExponent, text)) {
        warnWriteFailed();
        return QString();
    }
    QString result = QString::fromLatin1(text.data(), qsizetype(text.size()));
    // Every "." the layout produced, in fixed or scientific form, becomes the locale's decimal
    // point. No grouping is added.
    const QString separator = QLocale().decimalPoint();
    if (separator != QLatin1String("."))
        result.replace(QLatin1Char('.'), separator);
    return result;
}

QLocale USFormat()
{
    // Built once. OmitGroupSeparator keeps grouping out of written numbers, and
    // RejectGroupSeparator makes reading fail on it.
    static const QLocale format = [] {
        QLocale locale(QLocale::English, QLocale::UnitedStates);
        locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
        return locale;
    }();
    return format;
}
