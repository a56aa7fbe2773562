/*
 * Runs the thumbnail and list-diagrams commands on the example project. The fitting test first
 * renders the first diagram at full size only to learn its proportions, then asks for thumbnails
 * of several sizes and compares them with those proportions and a white background. Refusals of a
 * file too large, a FIFO, a non-project and a time limit must end with exit code 1 and an empty
 * output folder, and wrong usage with exit code 2. list-diagrams must name the diagrams in the
 * order dump gives them.
 */
#include "clirun.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sys/stat.h>

namespace {
const QString kExample = QStringLiteral(VANTRIX_EXAMPLES "/plant.vtlx");

// EXPECT rather than ASSERT, since gtest's fatal assertions only compile in functions returning
// void; on failure the names read from standard output are still returned.
QStringList exampleDiagramNames()
{
    const CliRun run = RunCli({QStringLiteral("list-diagrams"), kExample});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace

TEST(CliThumbnail, FitsTheFirstDiagramIntoTheSizeOnWhite)
{
    const QString folder = MakeTempFolder(QStringLiteral("cli_thumbnail_fit"));
    // The first diagram at full size, for its proportions.
    const QString full = folder + QStringLiteral("/full.png");
    ASSERT_EQ(RunCli({QStringLiteral("render"), kExample, QStringLiteral("-o"), full}).exitCode, 0);
    const QImage picture(full);
    ASSERT_FALSE(picture.isNull());
    // Width over height: a picture of 800 by 200 gives 4.0.
    const double aspect = double(picture.width()) / picture.height();

    for (const int size : {16, 128, 300}) {
        SCOPED_TRACE(size);
        // File managers hand over temporary names of their own: the output is PNG whatever its name.
        const QString out = folder + QStringLiteral("/thumb-%1.tmp").arg(size);
        const CliRun run = RunCli({QStringLiteral("thumbnail"), kExample, out, QStringLiteral("-s"), QString::number(size)});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        EXPECT_TRUE(ReadWholeFile(out).startsWith("\x89PNG\r\n\x1a\n"));
        const QImage thumbnail(out, "PNG");
        ASSERT_FALSE(thumbnail.isNull());
        EXPECT_EQ(std::max(thumbnail.width(), thumbnail.height()), size);
        // The shorter side follows the proportions: at aspect 4.0 and size 128 it is 128 × 0.25 =
        // 32 pixels, allowing one pixel for rounding.
        EXPECT_NEAR(std::min(thumbnail.width(), thumbnail.height()), size * std::min(aspect, 1 / aspect), 1.0);
        EXPECT_FALSE(thumbnail.hasAlphaChannel());
        // On white: white is the most common colour, and something is drawn on it.
        std::map<QRgb, int> counts;
        for (int y = 0; y < thumbnail.height(); ++y)
            for (int x = 0; x < thumbnail.width(); ++x)
                ++counts[thumbnail.pixel(x, y)];
        // The colour held by most pixels must be opaque white, and a second colour shows something
        // was drawn.
        const auto mostCommon = std::max_element(counts.begin(), counts.end(),
                                                 [](const auto &a, const auto &b) { return a.second < b.second; });
        EXPECT_EQ(mostCommon->first, qRgb(255, 255, 255));
        EXPECT_GT(counts.size(), 1u);
    }
}

TEST(CliThumbnail, RefusesWhatItCannotPreviewQuicklyAndWritesNothing)
{
    const QString folder = MakeTempFolder(QStringLiteral("cli_thumbnail_refused"));
    // Larger than any preview is made of, without taking the disk space.
    const QString large = folder + QStringLiteral("/large.vtlx");
    {
        QFile file(large);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // 33 MB, just above the 32 MB the refusal names; the block closes the file before the tool
        // opens it.
        ASSERT_TRUE(file.resize(qint64(33) * 1024 * 1024));
    }
    const QString fifo = folder + QStringLiteral("/fifo.vtlx");
    // A FIFO has no writer here, so opening and reading it would wait; it must be refused as not a
    // regular file.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0644), 0);

    struct Case
    {
        const char *what;
        QStringList arguments;
        const char *message;
    };
    // Outputs go to a folder of their own, so the check after each case sees any file a refused
    // run leaves, whatever its name.
    const QString out = folder + QStringLiteral("/out/thumb.png");
    QDir().mkpath(folder + QStringLiteral("/out"));
    // The "no project" case has an empty message, which every standard error contains, so only its
    // exit code and the empty folder are checked.
    const Case cases[] = {
        {"too large", {large, out}, "larger than 32 MB"},
        {"a FIFO", {fifo, out}, "not a regular file"},
        {"no project", {TestDataPath(QStringLiteral("hostile/wrong_root.vtlx")), out}, ""},
        {"time limit", {kExample, out, QStringLiteral("-t"), QStringLiteral("0.000001")}, "time limit"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun run = RunCli(QStringList{QStringLiteral("thumbnail")} + c.arguments);
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_FALSE(run.crashed);
        EXPECT_TRUE(run.err.contains(QLatin1String(c.message))) << run.err.toStdString();
        EXPECT_EQ(FolderEntries(folder + QStringLiteral("/out")), QStringList());
    }
}

TEST(CliThumbnail, WrongUsageExitsTwo)
{
    const QString out = MakeTempFolder(QStringLiteral("cli_thumbnail_usage")) + QStringLiteral("/thumb.png");
    // A missing output, sizes 0 and 5000, a size that is no number and a negative time limit are
    // each usage errors.
    for (const QStringList &arguments : {QStringList{kExample},
                                         QStringList{kExample, out, QStringLiteral("-s"), QStringLiteral("0")},
                                         QStringList{kExample, out, QStringLiteral("-s"), QStringLiteral("5000")},
                                         QStringList{kExample, out, QStringLiteral("-s"), QStringLiteral("big")},
                                         QStringList{kExample, out, QStringLiteral("-t"), QStringLiteral("-1")}}) {
        const CliRun run = RunCli(QStringList{QStringLiteral("thumbnail")} + arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_FALSE(QFile::exists(out));
    }
}

TEST(CliThumbnail, ListDiagramsNamesEveryDiagramInOrder)
{
    const QStringList names = exampleDiagramNames();
    const CliRun dump = RunCli({QStringLiteral("dump"), kExample});
    ASSERT_EQ(dump.exitCode, 0);
    QStringList dumped;
    const QJsonArray diagrams = QJsonDocument::fromJson(dump.out.toUtf8()).object().value(QStringLiteral("diagrams")).toArray();
    for (const QJsonValue &diagram : diagrams)
        dumped << diagram.toObject().value(QStringLiteral("name")).toString();
    EXPECT_GT(names.size(), 1);
    EXPECT_EQ(names, dumped);
    // A file that is not XML fails with exit code 1, not the usage code 2.
    EXPECT_EQ(RunCli({QStringLiteral("list-diagrams"), TestDataPath(QStringLiteral("hostile/not_xml.vtlx"))}).exitCode, 1);
}
