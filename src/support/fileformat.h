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
/// Identifiers (any letter case), "$" and one to eight hexadecimal digits (the 32-bit pattern), or a
/// signed 32-bit decimal number; anything else throws EConvertError "'<text>' is not a valid colour value".
TColor StringToColor(const QString &text);
/// True when the text is a colour identifier; sets color.
bool IdentToColor(const QString &ident, TColor &color);

/// "True"/"False" in any letter case, or a number with "." as separator (0 false, anything else
/// true); anything else throws EConvertError "'<text>' is not a valid boolean value".
bool StrToBool(const QString &text);
/// The same for ASCII text: values of the file read from its bytes without making a QString.
bool StrToBool(QLatin1StringView text);

/// "yyyy-MM-dd HH:mm:ss", the time left out at exactly midnight (milliseconds are not written).
/// Computed from the day count alone, so no time zone rule can shift it. A NaN or infinite value
/// throws EConvertError.
QString DateTimeToFileText(TDateTime value);
/// Reads the fixed date format: "yyyy-M-d" with an optional time "H:mm", "H:mm:ss" or "H:mm:ss.zzz"
/// after one or more blanks; blanks around the text are ignored. Anything else, or a date or time
/// that does not exist, throws EConvertError "'<text>' is not a valid date and time".
TDateTime FileTextToDateTime(const QString &text);
/// The same for ASCII text.
TDateTime FileTextToDateTime(QLatin1StringView text);

/// A plain decimal signed 32-bit integer with an optional sign; anything else throws
/// EConvertError "'<text>' is not a valid integer value".
int StrToIntFile(const QString &text);
/// The same for ASCII text.
int StrToIntFile(QLatin1StringView text);

/// The enumeration member's name without its prefix of prefixLength characters; empty for an
/// ordinal outside the list.
QString EnumToText(std::span<const char *const> memberNames, int ordinal, int prefixLength);
/// The member whose name equals prefix + text ignoring letter case; -1 when none.
int TextToEnum(std::span<const char *const> memberNames, int prefixLength, const QString &text);
