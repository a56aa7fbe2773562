#pragma once

#include <QLocale>
#include <QString>

/// The model's real type: extended precision where the processor has it.
using Extended = long double;

/// Kinds of the formatted float-to-text conversion.
enum class TFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber };

/// ln(x) / ln(10); x > 0.
Extended Log10(Extended x);
Extended MaxFloat(Extended a, Extended b);
Extended MinFloat(Extended a, Extended b);
/// exp(exponent * ln(base)) for base > 0, else 0.
Extended Power(Extended base, Extended exponent);

/// The fixed en-US format ("." separator, no grouping): how numbers enter the project file.
Extended StrToFloatUS(const QString &text);
/// The user's regional format: how numbers typed by the user are read.
Extended StrToFloatLocal(const QString &text);
/// A given number format.
Extended StrToFloatFS(const QString &text, const QLocale &format);

/// 15 significant digits, fixed between 1E-4 and below 1E15, "E" form otherwise:
/// how numbers leave for the project file.
QString FloatToStrUS(Extended value);
/// The formatted conversion (general, exponent, fixed, number) in the fixed en-US format.
QString FloatToStrUS(Extended value, TFloatFormat format, int precision, int digits);

/// The fixed en-US number format.
QLocale USFormat();
