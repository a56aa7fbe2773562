// The fonts project files name are drawn with their metric-compatible stand-ins, and every picture
// of these tests is drawn with exactly those, whatever else the machine has installed: before the
// application starts, fontconfig is given a configuration that knows only Liberation's folder
// (Tahoma comes from the program itself). Golden pictures are made under the same configuration.
#include "graphics/canvas.h"

#include "testsupport.h"

#include <QFile>
#include <QFontInfo>
#include <gtest/gtest.h>

namespace {

const bool kFontsPinned = [] {
    qputenv("FONTCONFIG_FILE", VANTRIX_TEST_DATA "/graphics/fonts.conf");
    return true;
}();

TEST(PinnedFonts, FontsOfAnotherPlatformDrawWithTheirStandIns)
{
    ASSERT_TRUE(kFontsPinned);
    for (const char *file : {"/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
                             "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf",
                             "/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf",
                             "/usr/share/wine/fonts/tahoma.ttf", "/usr/share/wine/fonts/tahomabd.ttf"})
        ASSERT_TRUE(QFile::exists(S(file)))
            << file << " is missing: scripts/install-deps.sh installs fonts-liberation2 and fonts-wine";
    const struct
    {
        const char *name;
        TFontStyles style;
        const char *family;
    } rows[] = {
        {"Arial", {}, "Liberation Sans"},
        {"Arial", fsBold | fsItalic, "Liberation Sans"},
        {"Times New Roman", {}, "Liberation Serif"},
        {"Courier New", fsItalic, "Liberation Mono"},
        {"Tahoma", {}, "Tahoma"},
        {"Tahoma", fsBold, "Tahoma"},
        {"Liberation Serif", {}, "Liberation Serif"},
    };
    for (const auto &row : rows) {
        TFont font;
        font.Name = S(row.name);
        font.Size = 10;
        font.Style = row.style;
        const QFontInfo info(TCanvas::QtFont(font));
        EXPECT_EQ(info.family(), S(row.family)) << row.name;
        EXPECT_EQ(info.bold(), row.style.testFlag(fsBold)) << row.name;
    }
}

} // namespace
