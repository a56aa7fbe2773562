/*
 * Converts values to and from the text of the project file: colours by identifier, $-hex or
 * decimal, Booleans, integers, date-times and enumeration names. The parsers are mostly templates
 * over QStringView and QLatin1StringView, which read both through the at overloads and accept only
 * ASCII. StringToColor, StrToBool, FileTextToDateTime, StrToIntFile and DateTimeToFileText throw
 * EConvertError on bad input; IdentToColor, TextToEnum and EnumToText report a miss by their
 * return value instead.
 */
#include "support/fileformat.h"

#include "support/errors.h"

#include <QDate>
#include <cmath>
#include <cstring>
#include <limits>

namespace {
// One colour identifier of the file and its 32-bit value; the table is searched in order in both
// directions.
struct ColorIdent
{
    quint32 value;
    const char *name;
};

// The colour identifiers of the project file.
constexpr ColorIdent kColorIdents[] = {
    {0x00000000u, "clBlack"},
    {0x00000080u, "clMaroon"},
    {0x00008000u, "clGreen"},
    {0x00008080u, "clOlive"},
    {0x00800000u, "clNavy"},
    {0x00800080u, "clPurple"},
    {0x00808000u, "clTeal"},
    {0x00808080u, "clGray"},
    {0x00C0C0C0u, "clSilver"},
    {0x000000FFu, "clRed"},
    {0x0000FF00u, "clLime"},
    {0x0000FFFFu, "clYellow"},
    {0x00FF0000u, "clBlue"},
    {0x00FF00FFu, "clFuchsia"},
    {0x00FFFF00u, "clAqua"},
    {0x00FFFFFFu, "clWhite"},
    {0x00C0DCC0u, "clMoneyGreen"},
    {0x00F0CAA6u, "clSkyBlue"},
    {0x00F0FBFFu, "clCream"},
    {0x00A4A0A0u, "clMedGray"},
    {0xFF000000u, "clScrollBar"},
    {0xFF000001u, "clBackground"},
    {0xFF000002u, "clActiveCaption"},
    {0xFF000003u, "clInactiveCaption"},
    {0xFF000004u, "clMenu"},
    {0xFF000005u, "clWindow"},
    {0xFF000006u, "clWindowFrame"},
    {0xFF000007u, "clMenuText"},
    {0xFF000008u, "clWindowText"},
    {0xFF000009u, "clCaptionText"},
    {0xFF00000Au, "clActiveBorder"},
    {0xFF00000Bu, "clInactiveBorder"},
    {0xFF00000Cu, "clAppWorkSpace"},
    {0xFF00000Du, "clHighlight"},
    {0xFF00000Eu, "clHighlightText"},
    {0xFF00000Fu, "clBtnFace"},
    {0xFF000010u, "clBtnShadow"},
    {0xFF000011u, "clGrayText"},
    {0xFF000012u, "clBtnText"},
    {0xFF000013u, "clInactiveCaptionText"},
    {0xFF000014u, "clBtnHighlight"},
    {0xFF000015u, "cl3DDkShadow"},
    {0xFF000016u, "cl3DLight"},
    {0xFF000017u, "clInfoText"},
    {0xFF000018u, "clInfoBk"},
    {0xFF00001Au, "clHotLight"},
    {0xFF00001Bu, "clGradientActiveCaption"},
    {0xFF00001Cu, "clGradientInactiveCaption"},
    {0xFF00001Du, "clMenuHighlight"},
    {0xFF00001Eu, "clMenuBar"},
    {0x1FFFFFFFu, "clNone"},
    {0x20000000u, "clDefault"},
};

char16_t asciiUpper(char16_t u)
{
    // Only a to z are raised; every other code, non-ASCII letters included, is compared unchanged.
    return (u >= u'a' && u <= u'z') ? char16_t(u - (u'a' - u'A')) : u;
}

// The readers below take the text of a QString or, for the values of the file read without
// making a QString, its ASCII bytes; they only ever accept ASCII, so both read alike.
char16_t at(QStringView text, qsizetype k)
{
    return text[k].unicode();
}

char16_t at(QLatin1StringView text, qsizetype k)
{
    // Latin-1 bytes become code points of the same number, so a byte matches only the QChar of
    // equal value.
    return char16_t(static_cast<unsigned char>(text[k].toLatin1()));
}

/// ASCII name against text, only a-z folded.
template<class View>
bool equalsIgnoringCase(const char *name, View text)
{
    const size_t length = std::strlen(name);
    // Different lengths never match, which also rules out a name that is only a prefix of the
    // text.
    if (size_t(text.size()) != length)
        return false;
    for (size_t k = 0; k < length; ++k)
        if (asciiUpper(char16_t(static_cast<unsigned char>(name[k]))) != asciiUpper(at(text, qsizetype(k))))
            return false;
    return true;
}

bool isAsciiDigit(char16_t u)
{
    return u >= u'0' && u <= u'9';
}

/// [+|-] ASCII digits, signed 32-bit.
template<class View>
bool parseDecimal(View text, qint32 &value)
{
    qsizetype k = 0;
    bool negative = false;
    // At most one leading sign is taken; a lone sign with no digits is refused by the next check.
    if (k < text.size() && (at(text, k) == u'-' || at(text, k) == u'+')) {
        negative = at(text, k) == u'-';
        ++k;
    }
    if (k >= text.size())
        return false;
    qint64 result = 0;
    for (; k < text.size(); ++k) {
        const char16_t u = at(text, k);
        if (!isAsciiDigit(u))
            return false;
        result = result * 10 + (u - u'0');
        // The magnitude may reach one past the largest int32 so that -2147483648 parses;
        // 2147483648 passes here and is refused after the sign is applied.
        if (result > qint64(std::numeric_limits<qint32>::max()) + 1)
            return false;
    }
    if (negative)
        result = -result;
    if (result > std::numeric_limits<qint32>::max() || result < std::numeric_limits<qint32>::min())
        return false;
    value = qint32(result);
    return true;
}

/// "$" and one to eight hexadecimal digits, taken as the 32-bit pattern.
bool parseHex(QStringView text, qint32 &value)
{
    // One to eight digits may follow the $, so the value always fits 32 bits, and "$FFFFFFFF"
    // gives -1 as a signed pattern.
    if (text.size() < 2 || text.size() > 9 || text[0] != u'$')
        return false;
    quint32 result = 0;
    for (qsizetype k = 1; k < text.size(); ++k) {
        const char16_t u = text[k].unicode();
        int nibble = 0;
        if (isAsciiDigit(u))
            nibble = u - u'0';
        else if (u >= u'A' && u <= u'F')
            nibble = u - u'A' + 10;
        else if (u >= u'a' && u <= u'f')
            nibble = u - u'a' + 10;
        else
            return false;
        // Each digit shifts in four bits: "$1A" gives 0x1A, which is 26.
        result = (result << 4) | quint32(nibble);
    }
    value = qint32(result);
    return true;
}

/// [+|-] digits [. digits] [E [+|-] digits] with "." as separator and at least one mantissa digit;
/// nonZero tells whether any mantissa digit is not 0 (so the value is not zero).
template<class View>
bool parseUSNumber(View text, bool &nonZero)
{
    qsizetype k = 0;
    const qsizetype n = text.size();
    nonZero = false;
    auto digitsAt = [&](bool mantissa) {
        int count = 0;
        while (k < n && isAsciiDigit(at(text, k))) {
            if (mantissa && at(text, k) != u'0')
                nonZero = true;
            ++k;
            ++count;
        }
        return count;
    };
    if (k < n && (at(text, k) == u'-' || at(text, k) == u'+'))
        ++k;
    // Digits before and after the point count together, so ".5" and "5." are accepted but "."
    // alone is not.
    int mantissa = digitsAt(true);
    if (k < n && at(text, k) == u'.') {
        ++k;
        mantissa += digitsAt(true);
    }
    if (mantissa == 0)
        return false;
    if (k < n && (at(text, k) == u'e' || at(text, k) == u'E')) {
        ++k;
        if (k < n && (at(text, k) == u'-' || at(text, k) == u'+'))
            ++k;
        // An exponent marker needs digits; exponent digits never set nonZero, so "0E5" reads as
        // zero.
        if (digitsAt(false) == 0)
            return false;
    }
    // Anything left over, such as a comma separator or a trailing blank, makes the whole text
    // invalid.
    return k == n;
}

const QDate kEpoch(1899, 12, 30);
constexpr qint64 kMsecsPerDay = 86400000;

/// One to maxDigits ASCII digits at k; advances k.
template<class View>
bool readNumber(View text, qsizetype &k, int minDigits, int maxDigits, int &value)
{
    int count = 0;
    value = 0;
    while (k < text.size() && isAsciiDigit(at(text, k)) && count < maxDigits) {
        value = value * 10 + (at(text, k) - u'0');
        ++k;
        ++count;
    }
    // Reading stops at maxDigits and then fails if another digit follows, so a five-digit year is
    // refused rather than split.
    return count >= minDigits && !(k < text.size() && isAsciiDigit(at(text, k)));
}

template<class View>
bool readChar(View text, qsizetype &k, char16_t c)
{
    if (k < text.size() && at(text, k) == c) {
        ++k;
        return true;
    }
    return false;
}
} // namespace

QString ColorToString(TColor color)
{
    const quint32 value = quint32(color);
    for (const ColorIdent &ident : kColorIdents)
        if (ident.value == value)
            return QString::fromLatin1(ident.name);
    // Values without an identifier are written as $ and eight upper-case hex digits: 0x123ABC
    // becomes "$00123ABC".
    return QStringLiteral("$%1").arg(value, 8, 16, QLatin1Char('0')).toUpper();
}

bool IdentToColor(const QString &ident, TColor &color)
{
    for (const ColorIdent &entry : kColorIdents) {
        if (equalsIgnoringCase(entry.name, ident)) {
            color = TColor(entry.value);
            return true;
        }
    }
    return false;
}

TColor StringToColor(const QString &text)
{
    TColor color = 0;
    // Identifiers are tried first, then $-hex, then signed decimal; a decimal beyond the int32
    // range is refused, not wrapped.
    if (IdentToColor(text, color))
        return color;
    qint32 value = 0;
    if (parseHex(text, value) || parseDecimal(text, value))
        return value;
    throw EConvertError(QStringLiteral("'%1' is not a valid colour value").arg(text));
}

namespace {
template<class View>
bool strToBool(View text)
{
    // Words are checked before numbers; any number with a non-zero mantissa digit is true, so
    // "0.0" is false and "-2" is true.
    if (equalsIgnoringCase("True", text))
        return true;
    if (equalsIgnoringCase("False", text))
        return false;
    bool nonZero = false;
    if (parseUSNumber(text, nonZero))
        return nonZero;
    throw EConvertError(QStringLiteral("'%1' is not a valid boolean value").arg(text));
}

[[noreturn]] void throwInvalidDateTime(QStringView text)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
}

[[noreturn]] void throwInvalidDateTime(QLatin1StringView text)
{
    throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
}

template<class View>
TDateTime fileTextToDateTime(View text)
{
    // Only leading and trailing white space is dropped; the error message still quotes the text as
    // given.
    const View view = text.trimmed();
    qsizetype k = 0;
    int year = 0, month = 0, day = 0;
    if (!readNumber(view, k, 4, 4, year) || !readChar(view, k, u'-') || !readNumber(view, k, 1, 2, month)
        || !readChar(view, k, u'-') || !readNumber(view, k, 1, 2, day))
        throwInvalidDateTime(text);
    const QDate date(year, month, day);
    // QDate checks the calendar, so "2023-02-30" is refused even though its digits read.
    if (!date.isValid())
        throwInvalidDateTime(text);
    qint64 msecs = 0;
    if (k < view.size()) {
        if (!readChar(view, k, u' '))
            throwInvalidDateTime(text);
        // One blank is required, and any further blanks are skipped before the time.
        while (readChar(view, k, u' ')) {
        }
        int hour = 0, minute = 0, second = 0, milli = 0;
        if (!readNumber(view, k, 1, 2, hour) || !readChar(view, k, u':') || !readNumber(view, k, 1, 2, minute))
            throwInvalidDateTime(text);
        // Seconds are optional, and a fraction may follow only seconds.
        if (readChar(view, k, u':')) {
            if (!readNumber(view, k, 1, 2, second))
                throwInvalidDateTime(text);
            if (readChar(view, k, u'.') && !readNumber(view, k, 1, 3, milli))
                throwInvalidDateTime(text);
        }
        // Everything must be consumed and every field must be in range, so "24:00" is refused.
        if (k != view.size() || hour > 23 || minute > 59 || second > 59)
            throwInvalidDateTime(text);
        // For example, 9:05:30 gives (545 * 60 + 30) * 1000 = 32730000 ms.
        msecs = ((hour * 60 + minute) * 60 + second) * 1000 + milli;
    }
    const qint64 days = kEpoch.daysTo(date);
    const double time = double(msecs) / double(kMsecsPerDay);
    // This follows the clock's day-count rule: before the epoch, the time of day is subtracted
    // from the day.
    return days >= 0 ? double(days) + time : double(days) - time;
}

template<class View>
int strToIntFile(View text)
{
    qint32 value = 0;
    if (!parseDecimal(text, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}
} // namespace

bool StrToBool(const QString &text)
{
    return strToBool(QStringView(text));
}

bool StrToBool(QLatin1StringView text)
{
    return strToBool(text);
}

QString DateTimeToFileText(TDateTime value)
{
    // Non-finite values and magnitudes beyond twice 2958466 days are refused before any date
    // arithmetic.
    if (!std::isfinite(value) || std::fabs(value) > 2958466.0 * 2)
        throw EConvertError(QStringLiteral("%1 is not a valid date and time value").arg(value));
    // Days and time of day as in the clock seam, without passing through the local time zone
    // (a time that a daylight-saving change skips must still be written as it is).
    const double dayPart = std::trunc(value);
    qint64 msecs = std::llround(std::fabs(value - dayPart) * double(kMsecsPerDay));
    qint64 days = qint64(dayPart);
    // A time that rounds up to a full day moves to the next day's midnight, away from zero for
    // negative values.
    if (msecs >= kMsecsPerDay) {
        msecs = 0;
        days += value >= 0 ? 1 : -1;
    }
    const QDate date = kEpoch.addDays(days);
    const qint64 seconds = msecs / 1000;
    // The fast path writes digits straight into a char buffer; negative years go to QString
    // formatting, since the digit lambda does not handle a sign.
    if (date.year() >= 0) {
        // Every element of a project carries a stamp: the digits are written here, not formatted.
        char text[40];
        char *end = text;
        const auto digits = [&end](qint64 value, int width) {
            char reversed[24];
            int count = 0;
            // Digits come out least significant first and are reversed while copying, after zero
            // padding: digits(7, 2) writes "07".
            do {
                reversed[count++] = char('0' + value % 10);
                value /= 10;
            } while (value > 0);
            for (int k = count; k < width; ++k)
                *end++ = '0';
            while (count > 0)
                *end++ = reversed[--count];
        };
        digits(date.year(), 4);
        *end++ = '-';
        digits(date.month(), 2);
        *end++ = '-';
        digits(date.day(), 2);
        // A time of day is written only when msecs is non-zero, and only to whole seconds: a
        // fraction of 0.75 gives 18:00:00, and one of 86 ms gives 00:00:00.
        if (msecs != 0) {
            *end++ = ' ';
            digits(seconds / 3600, 2);
            *end++ = ':';
            digits((seconds / 60) % 60, 2);
            *end++ = ':';
            digits(seconds % 60, 2);
        }
        return QString::fromLatin1(text, qsizetype(end - text));
    }
    QString text = QStringLiteral("%1-%2-%3")
                       .arg(date.year(), 4, 10, QLatin1Char('0'))
                       .arg(date.month(), 2, 10, QLatin1Char('0'))
                       .arg(date.day(), 2, 10, QLatin1Char('0'));
    if (msecs != 0) {
        text += QStringLiteral(" %1:%2:%3")
                    .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                    .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
                    .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    }
    return text;
}

TDateTime FileTextToDateTime(const QString &text)
{
    return fileTextToDateTime(QStringView(text));
}

TDateTime FileTextToDateTime(QLatin1StringView text)
{
    return fileTextToDateTime(text);
}

int StrToIntFile(const QString &text)
{
    return strToIntFile(QStringView(text));
}

int StrToIntFile(QLatin1StringView text)
{
    return strToIntFile(text);
}

QString EnumToText(std::span<const char *const> memberNames, int ordinal, int prefixLength)
{
    // An ordinal outside the list, or one pointing at a null entry, gives an empty text.
    if (ordinal < 0 || size_t(ordinal) >= memberNames.size() || !memberNames[size_t(ordinal)])
        return QString();
    const char *name = memberNames[size_t(ordinal)];
    const size_t length = std::strlen(name);
    // A negative prefix length skips nothing, and a prefix longer than the name is cut to its
    // length, giving an empty text.
    const size_t skip = prefixLength < 0 ? 0 : qMin(size_t(prefixLength), length);
    return QString::fromLatin1(name + skip, qsizetype(length - skip));
}

int TextToEnum(std::span<const char *const> memberNames, int prefixLength, const QString &text)
{
    for (size_t k = 0; k < memberNames.size(); ++k) {
        const char *name = memberNames[k];
        // Null entries have no name and are skipped.
        if (!name)
            continue;
        const size_t length = std::strlen(name);
        const size_t skip = prefixLength < 0 ? 0 : qMin(size_t(prefixLength), length);
        // Matching ignores only a-z case; the first entry whose name after the prefix equals the
        // text wins, and -1 means none did.
        if (equalsIgnoringCase(name + skip, text))
            return int(k);
    }
    return -1;
}
