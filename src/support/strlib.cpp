/*
 * Text helpers with fixed, locale-independent rules: only ASCII digits and letters and the space
 * character are recognised, and positions are 1-based with 0 meaning not found or finished.
 * NaturalCompare orders digit runs by value; ToXMLName and IsXMLName build and check names made of
 * letters, digits, '-', '.' and '_'. PosFrom, NextToken and SplitText cut text at separators, each
 * built on the one before.
 */
#include "support/strlib.h"

#include "support/messages.h"

#include <limits>

namespace {
bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

/// - . 0-9 A-Z _ a-z
bool isNameChar(QChar c)
{
    return isAsciiLetter(c) || isAsciiDigit(c) || c.unicode() == u'-' || c.unicode() == u'.' || c.unicode() == u'_';
}

char16_t asciiUpper(char16_t u)
{
    return (u >= u'a' && u <= u'z') ? char16_t(u - (u'a' - u'A')) : u;
}

/// Ordinal comparison with only a-z folded to upper case.
int compareAsciiCaseInsensitive(QStringView a, QStringView b)
{
    const qsizetype n = qMin(a.size(), b.size());
    for (qsizetype k = 0; k < n; ++k) {
        const char16_t ca = asciiUpper(a[k].unicode());
        const char16_t cb = asciiUpper(b[k].unicode());
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

/// A run of ASCII digits as a signed 32-bit value; false when it is too large.
bool digitRunValue(QStringView run, qint64 &value)
{
    value = 0;
    for (QChar c : run) {
        // Stops once the value passes the 32-bit maximum, so the 64-bit sum cannot overflow
        // however long the run.
        value = value * 10 + (c.unicode() - u'0');
        if (value > std::numeric_limits<qint32>::max())
            return false;
    }
    return true;
}

bool startsWithXml(QStringView text)
{
    return text.size() >= 3 && asciiUpper(text[0].unicode()) == u'X' && asciiUpper(text[1].unicode()) == u'M'
           && asciiUpper(text[2].unicode()) == u'L';
}
} // namespace

QString BoolToText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

int NaturalCompare(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    const qsizetype lenA = a.size();
    const qsizetype lenB = b.size();
    for (;;) {
        // When one text ends first it sorts first, "ab" before "abc"; both ended means equal.
        if (i >= lenA)
            return j >= lenB ? 0 : -1;
        if (j >= lenB)
            return 1;
        const bool dA = isAsciiDigit(a[i]);
        const bool dB = isAsciiDigit(b[j]);
        // A digit sorts after any non-digit at the same place, so "5" > "a".
        if (dA != dB)
            return (dA ? 1 : 0) - (dB ? 1 : 0);
        const qsizetype startA = i;
        const qsizetype startB = j;
        while (i < lenA && isAsciiDigit(a[i]) == dA)
            ++i;
        while (j < lenB && isAsciiDigit(b[j]) == dB)
            ++j;
        const QStringView runA = QStringView(a).mid(startA, i - startA);
        const QStringView runB = QStringView(b).mid(startB, j - startB);
        int result = 0;
        if (dA) {
            qint64 valueA = 0;
            qint64 valueB = 0;
            // Digit runs compare by value, so "file9" < "file10" and "07" equals "7"; a run above
            // the 32-bit maximum falls back to character order.
            if (digitRunValue(runA, valueA) && digitRunValue(runB, valueB))
                result = valueA == valueB ? 0 : (valueA < valueB ? -1 : 1);
            else
                result = compareAsciiCaseInsensitive(runA, runB);
        } else {
            result = compareAsciiCaseInsensitive(runA, runB);
        }
        if (result != 0)
            return result;
    }
}

QString ToXMLName(const QString &text)
{
    QString result;
    qsizetype k = 0;
    // Leading non-name characters are dropped and a leading digit gets 'N' in front: "  3d view"
    // gives "N3d_View".
    while (k < text.size() && !isNameChar(text[k]))
        ++k;
    if (k < text.size() && isAsciiDigit(text[k]))
        result += QLatin1Char('N');
    bool wordStart = true;
    for (; k < text.size(); ++k) {
        const QChar c = text[k];
        if (isNameChar(c)) {
            // The first name character after a break is upper-cased; each run of other characters
            // becomes one '_', including at the end.
            result += wordStart ? QChar(asciiUpper(c.unicode())) : c;
            wordStart = false;
        } else {
            if (!result.endsWith(QLatin1Char('_')))
                result += QLatin1Char('_');
            wordStart = true;
        }
    }
    // A result beginning with "xml" in any case gets '_' in front: "xml data" gives "_Xml_Data".
    if (text.size() >= 3 && startsWithXml(result))
        result.prepend(QLatin1Char('_'));
    return result;
}

bool IsXMLName(const QString &text)
{
    if (text.isEmpty())
        return false;
    // Must start with an ASCII letter or '_' and continue with name characters; a name starting
    // with "xml" in any case is refused.
    if (!isAsciiLetter(text[0]) && text[0].unicode() != u'_')
        return false;
    for (qsizetype k = 1; k < text.size(); ++k)
        if (!isNameChar(text[k]))
            return false;
    return !startsWithXml(text);
}

QString ExcelColumnName(int column)
{
    QString result;
    // Bijective base 26 with 1 = "A": 28 gives remainder 1 ("B") and n = 1, then "A", so "AB";
    // zero or negative gives the empty text.
    qint64 n = column;
    while (n > 0) {
        const int remainder = int((n - 1) % 26);
        result.prepend(QChar(char16_t(u'A' + remainder)));
        n = (n - 1) / 26;
    }
    return result;
}

QString JoinStrings(const QStringList &list, const QString &separator)
{
    return list.join(separator);
}

QString TruncateText(const QString &text, int maxLength)
{
    if (maxLength < 0)
        maxLength = 0;
    return text.size() > maxLength ? text.left(maxLength) : text;
}

int PosFrom(const QString &subText, const QString &text, int offset)
{
    // An empty subText or an offset past the end gives 0, and an offset below 1 searches from the
    // start: "b" in "abcb" from 3 gives 4.
    if (subText.isEmpty())
        return 0;
    if (offset < 1)
        offset = 1;
    if (offset > text.size())
        return 0;
    const qsizetype index = text.indexOf(subText, offset - 1, Qt::CaseSensitive);
    return index < 0 ? 0 : int(index + 1);
}

QString ReplaceAllText(const QString &text, const QString &oldPattern, const QString &newPattern)
{
    if (oldPattern.isEmpty())
        return text;
    // QString::replace scans left to right and never looks at inserted text again.
    QString result = text;
    result.replace(oldPattern, newPattern, Qt::CaseSensitive);
    return result;
}

QString NextToken(int &position, const QString &text, const QString &separator)
{
    // position is advanced past the separator, or set to 0 when the text is used up: "a,b" with
    // "," from 1 gives "a" and 3, then "b" and 0.
    if (position < 1 || position > text.size()) {
        position = 0;
        return QString();
    }
    const int k = PosFrom(separator, text, position);
    if (k > 0) {
        const QString token = text.mid(position - 1, k - position);
        position = k + int(separator.size());
        return token;
    }
    const QString token = text.mid(position - 1);
    position = 0;
    return token;
}

void SplitText(const QString &text, const QString &separator, QStringList &list)
{
    // An empty text leaves the list untouched, not even cleared; "a,,b" gives "a", "", "b", and a
    // trailing separator adds an empty last item.
    if (text.isEmpty())
        return;
    list.clear();
    int position = 1;
    do {
        list.append(NextToken(position, text, separator));
    } while (position != 0);
}

bool EndsWithText(const QString &text, const QString &suffix)
{
    if (suffix.size() > text.size())
        return false;
    return text.endsWith(suffix, Qt::CaseSensitive);
}

QString TrimSpaces(const QString &text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    // Only the space character is trimmed, not tabs or other white space.
    while (first < last && text[first].unicode() == u' ')
        ++first;
    while (last > first && text[last - 1].unicode() == u' ')
        --last;
    return text.mid(first, last - first);
}

int TextToIntDef(const QString &text, int defaultValue)
{
    // Text not starting with '-' or a digit gives the default silently; other text that is not a
    // 32-bit integer, a lone "-" included, gives it after an error message.
    if (text.isEmpty() || (text[0].unicode() != u'-' && !isAsciiDigit(text[0])))
        return defaultValue;
    // Signed 32-bit decimal: an optional '-' and one or more ASCII digits, nothing else.
    qsizetype k = text[0].unicode() == u'-' ? 1 : 0;
    const bool negative = k == 1;
    qint64 value = 0;
    bool ok = k < text.size();
    for (; ok && k < text.size(); ++k) {
        if (!isAsciiDigit(text[k])) {
            ok = false;
            break;
        }
        value = value * 10 + (text[k].unicode() - u'0');
        // Allowing one past INT_MAX lets "-2147483648" be read; the check after negation rejects
        // "2147483648".
        if (value > qint64(std::numeric_limits<qint32>::max()) + 1)
            ok = false;
    }
    if (ok) {
        if (negative)
            value = -value;
        if (value > std::numeric_limits<qint32>::max())
            ok = false;
    }
    if (!ok) {
        MessageDlg(QStringLiteral("This string could not be converted to an integer"), MessageKind::Error, mbOK);
        return defaultValue;
    }
    return int(value);
}

QString TermKeyFromText(const QString &text)
{
    QString result = text;
    result.replace(QLatin1Char(' '), QStringLiteral("sp20"));
    result.replace(QLatin1Char('/'), QStringLiteral("Slash20"));
    result.replace(QLatin1Char('('), QStringLiteral("lebr20"));
    result.replace(QLatin1Char(')'), QStringLiteral("ribr20"));
    result.replace(QLatin1Char(','), QStringLiteral("comma20"));
    result.replace(QLatin1Char('>'), QStringLiteral("larth20"));
    result.replace(QLatin1Char('<'), QStringLiteral("lesth20"));
    return result;
}
