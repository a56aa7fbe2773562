#pragma once

#include <QString>
#include <QStringList>

// Text helpers. Positions are 1-based; a character is one UTF-16 code unit.

QString BoolToText(bool value);
/// Order in which runs of ASCII digits compare by value; only the sign is meaningful.
int NaturalCompare(const QString &a, const QString &b);
/// An identifier made of the allowed name characters (- . 0-9 A-Z _ a-z): words capitalised and
/// joined by "_", "N" before a leading digit, "_" before a leading "xml" (any case).
QString ToXMLName(const QString &text);
/// Starts with an ASCII letter or "_", continues with name characters, does not start with "xml".
bool IsXMLName(const QString &text);
/// Spreadsheet column letters of a 1-based column number (1 "A", 27 "AA"); empty below 1.
QString ExcelColumnName(int column);
QString JoinStrings(const QStringList &list, const QString &separator);
QString TruncateText(const QString &text, int maxLength);
/// 1-based position of the first occurrence at or after offset (below 1 counts as 1); 0 when none
/// or when subText is empty.
int PosFrom(const QString &subText, const QString &text, int offset);
/// Replaces every occurrence, never searching inserted text again.
QString ReplaceAllText(const QString &text, const QString &oldPattern, const QString &newPattern);
/// Splits at every separator; an empty text leaves the list untouched.
void SplitText(const QString &text, const QString &separator, QStringList &list);
/// The token at position; position moves behind the separator, or to 0 at the end.
QString NextToken(int &position, const QString &text, const QString &separator);
bool EndsWithText(const QString &text, const QString &suffix);
/// Removes leading and trailing U+0020 only.
QString TrimSpaces(const QString &text);
/// The default, silently, for text that does not start with "-" or a digit; otherwise a signed
/// 32-bit decimal, or the error box "This string could not be converted to an integer" and the default.
int TextToIntDef(const QString &text, int defaultValue);
/// The key under which a customised term is stored: blank / ( ) , > < spelled as sp20, Slash20,
/// lebr20, ribr20, comma20, larth20, lesth20.
QString TermKeyFromText(const QString &text);
