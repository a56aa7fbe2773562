#pragma once

#include "support/fileformat.h"

// Colour arithmetic on TColor values (red in the lowest byte, then green, then blue) and a
// hue-luminance-saturation scale on which all three run from 0 to 240.

constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clCream = 0xF0FBFF;

/// The red, green and blue bytes of the colour.
void SplitColor(TColor Color, int &R, int &G, int &B);
/// Hue, luminance and saturation, each 0 to 240.
void ColorToHLS(int R, int G, int B, int &H, int &L, int &S);
/// The colour of hue, luminance and saturation given on the 0 to 240 scale; each channel keeps its
/// low 8 bits.
TColor HLSToColor(int H, int L, int S);
/// The colour with its luminance raised to at least MinLuminance.
TColor LightenColor(TColor Color, int MinLuminance);
/// round((R + G + B) * 80 / 255): 0 for black to 240 for white.
int ColorBrightness(TColor Color);
/// White for text on a dark fill, black on a light one.
TColor ContrastTextColor(TColor FillColor);
