/*
 * Checks the colour helpers against fixed tables: splitting channels, converting between RGB and a
 * hue, luminance and saturation scale of 0 to 240, lightening to a given luminance, and the
 * brightness that chooses black or white text.
 */
#include "appearance/colortools.h"

#include <array>
#include <gtest/gtest.h>

TEST(ColorTools, SplitColorTakesTheLowThreeBytes)
{
    // Starting every output at -1 shows that each one is written.
    int r = -1, g = -1, b = -1;
    // Red is the lowest byte, so 0x123456 splits into red 0x56, green 0x34 and blue 0x12.
    SplitColor(0x123456, r, g, b);
    EXPECT_EQ((std::array{r, g, b}), (std::array{0x56, 0x34, 0x12}));
    SplitColor(TColor(0xFF00000Fu), r, g, b); // a system colour's top byte is no channel
    EXPECT_EQ((std::array{r, g, b}), (std::array{0x0F, 0, 0}));
}

TEST(ColorTools, ColorToHLS)
{
    struct Row
    {
        int r, g, b, h, l, s;
    };
    // The pure colours show the scale: red at hue 0, green at 80, blue at 160, full saturation 240
    // and middle luminance 120.
    const Row rows[] = {
        {255, 0, 0, 0, 120, 240},
        {0, 255, 0, 80, 120, 240},
        {0, 0, 255, 160, 120, 240},
        {0, 0, 0, 0, 0, 0},
        {255, 255, 255, 0, 240, 0},
        {128, 128, 128, 0, 120, 0},
        {0, 0, 128, 160, 60, 240},   // luminance below 120: saturation over max + min
        {255, 0, 40, 234, 120, 240}, // negative hue wraps
        {255, 176, 175, 0, 202, 240}, // hue 0.5 rounds to even 0
        {255, 178, 175, 2, 202, 240}, // hue 1.5 rounds to even 2
        {200, 100, 50, 13, 118, 144},
    };
    for (const Row &row : rows) {
        int h = -1, l = -1, s = -1;
        ColorToHLS(row.r, row.g, row.b, h, l, s);
        EXPECT_EQ((std::array{h, l, s}), (std::array{row.h, row.l, row.s}))
            << row.r << "," << row.g << "," << row.b;
    }
}

TEST(ColorTools, HLSToColor)
{
    struct Row
    {
        int h, l, s;
        TColor color;
    };
    // TColor keeps blue in the high byte, so hue 160 (blue) gives 0xFF0000 and hue 0 gives
    // 0x0000FF.
    const Row rows[] = {
        {0, 120, 240, 0x0000FF},
        {80, 120, 240, 0x00FF00},
        {160, 120, 240, 0xFF0000},
        {0, 240, 0, 0xFFFFFF},
        {0, 0, 0, 0x000000},
        {0, 120, 0, 0x808080}, // 127.5 rounds to even 128
        {0, 8, 0, 0x080808},   // 8.5 rounds to even 8
        {0, 215, 240, 0xCACAFF},
        {160, 60, 240, 0x800000},
        {40, 120, 240, 0x00FFFF},
    };
    for (const Row &row : rows)
        EXPECT_EQ(HLSToColor(row.h, row.l, row.s), row.color) << row.h << "," << row.l << "," << row.s;
}

TEST(ColorTools, LightenColorRaisesLuminanceOnly)
{
    // Red lightened to luminance 215 keeps hue 0; converting the result back confirms the
    // luminance.
    EXPECT_EQ(LightenColor(clRed, 215), 0xCACAFF);
    int r, g, b, h, l, s;
    SplitColor(LightenColor(clRed, 215), r, g, b);
    ColorToHLS(r, g, b, h, l, s);
    EXPECT_EQ(l, 215);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(LightenColor(clWhite, 215), clWhite);
    EXPECT_EQ(LightenColor(clBlack, 0), clBlack);
    // Black has no hue, so raising its luminance to 240 gives white.
    EXPECT_EQ(LightenColor(clBlack, 240), clWhite);
    EXPECT_EQ(LightenColor(TColor(0xFF0000FFu), 215), 0xCACAFF); // only the low 24 bits
}

TEST(ColorTools, BrightnessAndContrastText)
{
    struct Row
    {
        TColor fill;
        int brightness;
        TColor text;
    };
    // Text turns black once the sum crosses a boundary lying between 190 and 192, as the two grey
    // rows show.
    const Row rows[] = {
        {clBlack, 0, clWhite},
        {clWhite, 240, clBlack},
        {clRed, 80, clBlack},    // 80 + 120 = 200
        {0x800000, 40, clWhite}, // navy: 40 + 60 = 100
        {0x656565, 95, clWhite}, // 95 + 95 = 190: still white
        {0x666666, 96, clBlack}, // 96 + 96 = 192
        {clSilver, 181, clBlack},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(ColorBrightness(row.fill), row.brightness) << std::hex << row.fill;
        EXPECT_EQ(ContrastTextColor(row.fill), row.text) << std::hex << row.fill;
    }
}
