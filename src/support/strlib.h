#pragma once

#include <QString>
#include <QStringList>

// Text helpers. Positions are 1-based; a character is one UTF-16 code unit.

QString BoolToText(bool value);
/// Order in which runs of ASCII digits compare by value; only the sign is meaningful.
int NaturalCompare(const QString &a, const QString &b);
/// An identifier made of the allowed name characters (- . 0-9 A-Z _ a-z).
QString ToXMLName(const QString &text);
bool IsXMLName(const QString &text);
/// Spreadsheet column letters of a 1-based column number.
QString ExcelColumnName(int column);
QString JoinStrings(const QStringList &list, const QString &separator);
QString TruncateText(const QString &text, int maxLength);
/// 1-based position of the first occurrence at or after offset; 0 when none.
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
/// The default for text that does not start like an integer; a warning and the default when it fails.
int TextToIntDef(const QString &text, int defaultValue);
/// The key under which a customised term is stored.
QString TermKeyFromText(const QString &text);
