#pragma once

#include <QString>

class TGenericSettings;

// The words of the method: 82 customisable terms in their fixed order, each with its native text,
// its storage key and the text in force. Every window reads the text in force when it shows a term.

/// Name of the terminology in force; "(Native)" when none.
extern QString CurrentTermsName;

/// Number of customisable terms (82).
int TermCount();
/// The native text of term index (0-based, in the fixed order).
QString TermNativeText(int index);
/// The storage key of term index (TermKeyFromText of its native text).
QString TermKey(int index);
/// The text in force of term index.
QString TermText(int index);
void SetTermText(int index, const QString &text);
/// Index of the term with that native text; -1 when none.
int TermIndexOfNative(const QString &nativeText);
/// The text in force of the term whose native text is given; the native text itself when it is
/// not a term.
QString Term(const QString &nativeText);

/// Applies a terminology store: "TermsName" and every customised term it holds.
void ApplyTerminology(const TGenericSettings &store);

/// The longest term, font name or list entry read from a file: no real one comes near it, and a
/// longer text only makes every drawing and export huge.
inline constexpr int MaxTermLength = 256;
/// Every term back to its native text; CurrentTermsName unchanged.
void RestoreNativeTerms();
