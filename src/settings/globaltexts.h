#pragma once

#include <QLatin1String>
#include <QStringView>

// Fixed texts of the program that more than one part shows. Unlike the terms they never follow a
// terminology. Constant-initialised, so any global may use them while it is itself initialised.

namespace GlobalTexts {

/// The name of the empty project that stands in before the first Open.
inline constexpr QStringView NoProject = u"No Project";
/// CurrentTermsName when no terminology is in force.
inline constexpr QStringView NativeTermsName = u"(Native)";
/// The project terminology name when the project holds none.
inline constexpr QStringView NotDefinedTermsName = u"(Not defined)";
/// Confirmation of "Reset Native Terminology" with a project open.
inline constexpr QStringView ResetProjectTermsQuestion =
    u"Do you want to reset the Project\u00B4s terminology to Native?";

/// A gate's kind as the information page and the list report name it.
inline constexpr QLatin1String OrGate("OR Gate");
inline constexpr QLatin1String AndGate("AND Gate");

} // namespace GlobalTexts
