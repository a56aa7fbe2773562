#pragma once

#include "support/fileformat.h"

class TCondition;

/// Where a consequence lies in the risk matrix; -1 for a missing coordinate.
struct MatrixPlacement
{
    int severity = -1;
    int frequencyClass = -1;

    bool hasCell() const { return severity >= 0 && frequencyClass >= 0; }
};

/// Filler of codes other than 1 to 4.
constexpr TColor clMatrixNone = 0xFFFFFF;
/// Colour of code 4, a cell not yet defined.
constexpr TColor clMatrixNotDefined = 0x800080;

/// Row of the severity text (letter case ignored) and column of FrequencyClassIndex.
MatrixPlacement matrixPlacement(const TCondition &condition);
/// The cells span at least the severity and frequency class lists.
bool riskMatrixDefined();
/// The colour of a cell code: 1 green, 2 yellow, 3 red matrix colour, 4 purple, else white.
TColor matrixCodeColor(int code);

/// The consequence's matrix colour, white when it has no cell. Without a defined matrix it
/// switches MatrixColorsConseq off and, when report is set, tells the user.
TColor GetMatrixColor(const TCondition &condition, bool report);
/// GetMatrixColor without message and without touching the options: for exports.
TColor matrixColorOf(const TCondition &condition);
