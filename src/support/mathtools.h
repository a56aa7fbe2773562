#pragma once

#include <QLocale>
#include <QString>
#include <climits>

/// The model's real type: extended precision where the processor has it.
using Extended = long double;

/// Kinds of the formatted float-to-text conversion.
enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber };

/// The nearest int: sums of positions and sizes are formed in 64 bits and end at the int range.
inline int ClampToInt(qint64 value)
{
    return value < INT_MIN ? INT_MIN : value > INT_MAX ? INT_MAX : int(value);
}

/// ln(x) / ln(10); x > 0.
Extended Log10(Extended x);
Extended MaxFloat(Extended a, Extended b);
Extended MinFloat(Extended a, Extended b);
/// exp(exponent * ln(base)) for base > 0, else 0.
Extended Power(Extended base, Extended exponent);

// Text to number. Each reader first checks how the text begins and returns 0 without a message
// when it does not begin like a number (a digit; "-", "." - and for the local and given formats
// also "," - followed by a digit; or "-." / "-," followed by a digit), so leading blanks, "+",
// letters and the empty text give 0 silently. A text that begins like a number but cannot be read
// as one (sign, digits with at most one decimal separator, optional exponent, trailing blanks;
// never thousands separators) gives 0 after one warning.

/// The fixed en-US format ("." separator, no grouping): how numbers enter the project file.
Extended StrToFloatUS(const QString &text);
/// The user's regional format (QLocale()): how numbers typed by the user are read.
Extended StrToFloatLocal(const QString &text);
/// A given number format.
Extended StrToFloatFS(const QString &text, const QLocale &format);

// Number to text. Digits are rounded as the classic conversion does: the value's first 18
// significant digits (correctly rounded), then rounded half away from zero to the digits shown.
// The output never depends on the user's locale. Infinite and NaN values are written "INF",
// "-INF" and "NAN" (they read back as 0).

/// 15 significant digits, trailing zeros dropped; fixed from 1E-4 up to below 1E15, otherwise
/// "E" form without "+" or leading exponent zeros ("5E-5", "1.5E-7", "1E15"): how numbers leave
/// for the project file. The same as FloatToStrUS(value, ffGeneral, 15, 0).
QString FloatToStrUS(Extended value);
/// The formatted conversion in the fixed en-US format; precision is clamped to 1..18.
/// - ffGeneral: precision significant digits, trailing zeros dropped; scientific when the decimal
///   exponent is >= precision or < -4, written d.dddE-xx with "-" only for negative exponents and at
///   least digits (0..4) exponent digits (1.5E-7 with digits 2 gives "1.5E-07"); "0" for zero.
/// - ffExponent: d.ddd (precision digits in all, trailing zeros kept) "E", always a sign, and at
///   least digits (0..4) exponent digits: 1234.5 with precision 4, digits 2 gives "1.235E+03".
/// - ffFixed: digits (0..18) decimals, rounded once at the precision or the last decimal;
///   a value with more than precision integer digits is written as ffGeneral (exponent digits 0).
///   "-" is left out when the rounded value is zero.
/// - ffNumber: as ffFixed with "," between groups of three integer digits.
QString FloatToStrUS(Extended value, TFloatFormat format, int precision, int digits);

/// The general format of every number shown to the user (diagram, page, tables): precision
/// significant digits (clamped to 1..18), trailing zeros dropped, the user's decimal separator;
/// fixed notation while the integer part has at most precision digits and the rounded magnitude is
/// at least 0.00001, otherwise "E" form without "+" or leading exponent zeros (0.00004383 gives
/// "0.00004383", 1.5E-7 "1.5E-7", 12000 with 4 digits "1.2E4").
QString localGeneralText(Extended value, int precision);

/// The fixed en-US number format: "." separator, no group separators written or accepted.
QLocale USFormat();
