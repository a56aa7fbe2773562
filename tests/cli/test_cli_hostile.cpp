// Projects holding the extremes of their numbers, run through the command-line tool: each one
// dumps and draws, or is refused with a message and exit code 1; none crashes or draws wrongly.
#include "clirun.h"
#include "testsupport.h"

#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

QString hostile(const char *file)
{
    return TestDataPath(QStringLiteral("hostile/") + QString::fromUtf8(file));
}

/// The graph size of the project's first diagram as dump reports it.
QJsonArray dumpedGraphSize(const QString &project, CliRun &run)
{
    run = RunCli({QStringLiteral("dump"), project});
    const QJsonObject dumped = QJsonDocument::fromJson(run.out.toUtf8()).object();
    const QJsonArray diagrams = dumped.value(QStringLiteral("diagrams")).toArray();
    return diagrams.isEmpty() ? QJsonArray() : diagrams.first().toObject().value(QStringLiteral("graphSize")).toArray();
}

} // namespace

// SnapSize -2147483648 once killed dump and render with a division by zero; a 300-character font
// name was written into every text of an SVG picture.
TEST(CliHostile, OptionsAtTheExtremesAreRefusedAndTheDiagramDrawsWithTheDefaults)
{
    CliRun minimal;
    const QJsonArray expected = dumpedGraphSize(hostile("valid_minimal.vtlx"), minimal);
    ASSERT_EQ(minimal.exitCode, 0) << minimal.err.toStdString();

    CliRun run;
    const QJsonArray graphSize = dumpedGraphSize(hostile("options_extreme.vtlx"), run);
    ASSERT_FALSE(run.crashed) << run.err.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(graphSize, expected);
    for (const char *key : {"\"SnapSize\"", "\"Margin\"", "\"ConnectorRadius\"", "\"ArrowAlign\"",
                            "\"BarrierOptions.Height\"", "\"BarrierOptions.Pen.Width\"", "\"GateOptions.GateSeparation\"",
                            "\"MeasureOptions.Offset.X\"", "\"MeasureOptions.Offset.Y\"", "\"InitialCondOptions.Font.Size\"",
                            "\"ConsequenceOptions.Font.Name\"", "\"ShowMarkDependencyString\""})
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(key))) << key << "\n" << run.err.toStdString();

    const QString folder = MakeTempFolder(QStringLiteral("cli_hostile_options"));
    const QString png = folder + QStringLiteral("/extreme.png");
    const QString minimalPng = folder + QStringLiteral("/minimal.png");
    run = RunCli({QStringLiteral("render"), hostile("options_extreme.vtlx"), QStringLiteral("-o"), png});
    ASSERT_FALSE(run.crashed) << run.err.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    ASSERT_EQ(RunCli({QStringLiteral("render"), hostile("valid_minimal.vtlx"), QStringLiteral("-o"), minimalPng}).exitCode, 0);
    EXPECT_EQ(QImage(png).size(), QImage(minimalPng).size());

    const QString svg = folder + QStringLiteral("/extreme.svg");
    run = RunCli({QStringLiteral("render"), hostile("options_extreme.vtlx"), QStringLiteral("--dependencies"),
                  QStringLiteral("-o"), svg});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QByteArray drawn = ReadWholeFile(svg);
    EXPECT_FALSE(drawn.isEmpty());
    EXPECT_FALSE(drawn.contains(QByteArray(257, 'F')));
    EXPECT_FALSE(drawn.contains(QByteArray(257, 'M')));
}

// Positions at 2147483647 and -2147483648 once wrapped round in the extent: dump reported a
// diagram of a few hundred units and render wrote a blank picture with exit code 0.
TEST(CliHostile, PositionsAtTheEndsOfTheIntRangeGiveTheWholeExtentAndNoPicture)
{
    CliRun run;
    const QJsonArray graphSize = dumpedGraphSize(hostile("positions_extreme.vtlx"), run);
    ASSERT_FALSE(run.crashed) << run.err.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(graphSize, (QJsonArray{-2147483647 - 1, -2147483647 - 1, 2147483647, 2147483647}));

    const QString folder = MakeTempFolder(QStringLiteral("cli_hostile_positions"));
    for (const char *name : {"far.png", "far.bmp", "far.svg", "far.pdf"}) {
        for (const bool measures : {false, true}) {
            const QString out = folder + QLatin1Char('/') + QString::fromUtf8(name);
            QStringList arguments{QStringLiteral("render"), hostile("positions_extreme.vtlx"), QStringLiteral("-o"), out};
            if (measures)
                arguments << QStringLiteral("--measures");
            run = RunCli(arguments);
            ASSERT_FALSE(run.crashed) << name << run.err.toStdString();
            EXPECT_EQ(run.exitCode, 1) << name << " " << measures;
            EXPECT_FALSE(run.err.trimmed().isEmpty()) << name;
            EXPECT_FALSE(QFile::exists(out)) << name;
        }
    }
}
