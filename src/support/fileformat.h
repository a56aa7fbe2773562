#pragma once

#include "support/clock.h"

#include <QString>
#include <QtGlobal>
#include <span>

// The locale-independent forms values take in the project file. Conversions that cannot read
// their text throw EConvertError with a message naming the text.

/// A colour as the 32-bit value of the file, layout 00BBGGRR; system colours have the top byte FF.
using TColor = qint32;

/// The identifier of the value when it has one, else "$" and eight upper-case hex digits.
QString ColorToString(TColor color);
/// Identifiers (any letter case), "$" hexadecimal or decimal numbers.
TColor StringToColor(const QString &text);
/// True when the text is a colour identifier; sets color.
bool IdentToColor(const QString &ident, TColor &color);

/// "True"/"False" in any letter case, or a number (0 false, anything else true).
bool StrToBool(const QString &text);

/// "yyyy-MM-dd HH:mm:ss", the time left out at exactly midnight.
QString DateTimeToFileText(TDateTime value);
/// Reads the fixed date format (date alone, or date and time).
TDateTime FileTextToDateTime(const QString &text);

/// A plain decimal 32-bit integer.
int StrToIntFile(const QString &text);

/// The enumeration member's name without its prefix of prefixLength characters.
QString EnumToText(std::span<const char *const> memberNames, int ordinal, int prefixLength);
/// The member whose name equals prefix + text ignoring letter case; -1 when none.
int TextToEnum(std::span<const char *const> memberNames, int prefixLength, const QString &text);
