// render writes PNG and BMP pictures of any size the view shows, up to a gigapixel, in bands.
#include "clirun.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

TEST(CliLargePictures, WiderThanTheRasterEngineDrawsAtOnce)
{
    // 60,000 units wide: more than a picture drawn whole may be on a side.
    const QString folder = MakeTempFolder(QStringLiteral("cli-large"));
    for (const char *ending : {".png", ".tra.png", ".bmp"}) {
        const QString out = folder + QStringLiteral("/long") + QLatin1String(ending);
        const CliRun run = RunCli({QStringLiteral("render"), TestDataPath(QStringLiteral("graphics/long_chain.vtlx")),
                                   QStringLiteral("-o"), out});
        ASSERT_EQ(run.exitCode, 0) << ending << run.err.toStdString();
        QImageReader reader(out);
        EXPECT_GT(reader.size().width(), 60000) << ending;
        EXPECT_GT(reader.size().height(), 50) << ending;
        const QImage picture = reader.read();
        ASSERT_FALSE(picture.isNull()) << ending;
        // The last condition, far beyond the first tile, is drawn: some dark pixels near the right end.
        int dark = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = picture.width() - 200; x < picture.width(); ++x)
                dark += qGray(picture.pixel(x, y)) < 100 && qAlpha(picture.pixel(x, y)) == 255;
        EXPECT_GT(dark, 50) << ending;
    }
}

TEST(CliLargePictures, RowsOfMoreThanAMillionPixels)
{
    // A PNG library takes rows up to a million pixels unless told otherwise.
    const QString out = MakeTempFolder(QStringLiteral("cli-long-rows")) + QStringLiteral("/huge.png");
    const CliRun run = RunCli({QStringLiteral("render"), TestDataPath(QStringLiteral("cli/render_all.vtlx")),
                               QStringLiteral("-d"), QStringLiteral("Huge"), QStringLiteral("-z"), QStringLiteral("20"),
                               QStringLiteral("-o"), out});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    // Qt's reader stops at that limit: the header says the width.
    const QByteArray png = ReadWholeFile(out);
    ASSERT_GT(png.size(), 24);
    EXPECT_TRUE(png.startsWith("\x89PNG"));
    EXPECT_GT(qFromBigEndian<quint32>(png.constData() + 16), 1000000u);
}

TEST(CliLargePictures, BeyondAGigapixelOrAFailedWriteIsAMessage)
{
    const QString folder = MakeTempFolder(QStringLiteral("cli-large-refused"));
    const QString project = TestDataPath(QStringLiteral("graphics/long_chain.vtlx"));
    // At 10,000 % the picture would have about 300 gigapixels.
    CliRun run = RunCli({QStringLiteral("render"), project, QStringLiteral("-z"), QStringLiteral("10000"),
                         QStringLiteral("-o"), folder + QStringLiteral("/huge.png")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("one gigapixel"))) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("SVG or PDF"))) << run.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/huge.png")));

    // A file that cannot be written whole leaves nothing behind and says why.
    for (const char *name : {"/cut.png", "/cut.bmp"}) {
        const QString out = folder + QLatin1String(name);
        CliRunOptions limited;
        limited.fileSizeLimit = 20000;
        run = RunCli({QStringLiteral("render"), project, QStringLiteral("-o"), out}, limited);
        EXPECT_EQ(run.exitCode, 1) << name;
        EXPECT_TRUE(run.err.contains(out)) << run.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(out)) << name;
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList());
}

} // namespace
