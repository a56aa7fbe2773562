/*
 * Converts between packed TColor values and a hue-luminance-saturation scale running from 0 to
 * 240, and derives lightened colours and a readable text colour from them. SplitColor unpacks the
 * bytes, and ColorToHLS and HLSToColor convert both ways, the latter through HueToValue.
 * LightenColor and ContrastTextColor chain these conversions, and every rounding goes through
 * RoundEven.
 */
#include "appearance/colortools.h"

#include <algorithm>
#include <cmath>

namespace {

// Halves go to the even neighbour, as everywhere the system rounds.
int RoundEven(double value)
{
    return int(std::nearbyint(value));
}

// Each channel keeps its low 8 bits, so a channel pushed slightly below 0 by a saturation above
// the scale wraps round to a value near 255 (common element colours rely on it).
TColor RGBColor(int R, int G, int B)
{
    return TColor((R & 0xFF) | ((G & 0xFF) << 8) | ((B & 0xFF) << 16));
}

// Gives the piecewise-linear value of one channel for hue h, a fraction of a full turn that is
// first wrapped into 0 to 1; m1 and m2 are the channel's lower and upper bounds. For example, h =
// 0.1 gives m1 + (m2 - m1) * 0.6, and any h between 1/6 and 1/2 gives m2.
double HueToValue(double m1, double m2, double h)
{
    if (h < 0)
        h += 1;
    if (h > 1)
        h -= 1;
    if (6 * h < 1)
        return m1 + (m2 - m1) * 6 * h;
    if (2 * h < 1)
        return m2;
    if (3 * h < 2)
        return m1 + (m2 - m1) * (2.0 / 3.0 - h) * 6;
    return m1;
}

} // namespace

void SplitColor(TColor Color, int &R, int &G, int &B)
{
    R = Color & 0xFF;
    G = (Color >> 8) & 0xFF;
    B = (Color >> 16) & 0xFF;
}

// Pure red (255, 0, 0) gives L = round(255 * 120 / 255) = 120, then S = round(255 * 240 / (510 -
// 255)) = 240 and H = 0. Blue gives H = 160 and green gives H = 80. A grey returns early with H
// and S both 0, which also avoids dividing by a zero delta.
void ColorToHLS(int R, int G, int B, int &H, int &L, int &S)
{
    const int maxC = std::max({R, G, B});
    const int minC = std::min({R, G, B});
    L = RoundEven((maxC + minC) * 120.0 / 255.0);
    if (maxC == minC) {
        H = 0;
        S = 0;
        return;
    }
    const double delta = maxC - minC;
    if (L >= 120)
        S = RoundEven(delta * 240.0 / (510.0 - maxC - minC));
    else
        S = RoundEven(delta * 240.0 / double(maxC + minC));
    if (R == maxC)
        H = RoundEven((G - B) * 40.0 / delta);
    else if (G == maxC)
        H = RoundEven((B - R) * 40.0 / delta) + 80;
    else
        H = RoundEven((R - G) * 40.0 / delta) + 160;
    if (H < 0)
        H += 240;
}

TColor HLSToColor(int H, int L, int S)
{
    if (S == 0) {
        const int grey = RoundEven(L * 255.0 / 240.0);
        return RGBColor(grey, grey, grey);
    }
    double m2;
    if (L > 119)
        m2 = (L + S) / 240.0 - L * S / 240.0 / 240.0;
    else
        m2 = (S / 240.0 + 1) * L / 240.0;
    const double m1 = 2.0 * L / 240.0 - m2;
    const double h = H / 240.0;
    const int R = RoundEven(HueToValue(m1, m2, h + 1.0 / 3.0) * 255);
    const int G = RoundEven(HueToValue(m1, m2, h) * 255);
    const int B = RoundEven(HueToValue(m1, m2, h - 1.0 / 3.0) * 255);
    return RGBColor(R, G, B);
}

TColor LightenColor(TColor Color, int MinLuminance)
{
    int R, G, B, H, L, S;
    SplitColor(Color, R, G, B);
    ColorToHLS(R, G, B, H, L, S);
    return HLSToColor(H, std::max(L, MinLuminance), S) & 0xFFFFFF;
}

int ColorBrightness(TColor Color)
{
    int R, G, B;
    SplitColor(Color, R, G, B);
    return RoundEven((R + G + B) * 80.0 / 255.0);
}

// The sum of brightness and luminance decides. Silver (192 in each channel) gives 181 + 181 = 362,
// so the text is black; (0, 0, 128) gives 40 + 60 = 100, so the text is white.
TColor ContrastTextColor(TColor FillColor)
{
    int R, G, B, H, L, S;
    SplitColor(FillColor, R, G, B);
    ColorToHLS(R, G, B, H, L, S);
    return ColorBrightness(FillColor) + L <= 190 ? clWhite : clBlack;
}
