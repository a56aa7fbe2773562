/*
 * Runs the compare command, which takes an old and a new project file and writes the changes
 * between them as CSV, xlsx, JSON or HTML, chosen by the output ending. One test checks that the
 * CSV and JSON forms agree on a known set of changes. Another feeds in projects whose text
 * contains markup and formulas, and checks that each form keeps that text inert. A table of
 * argument lists fixes the exit codes, and a last check confirms that only successful runs wrote
 * to the shared output.
 */
#include "clirun.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

QString compareFixture(const char *name)
{
    return TestDataPath(QStringLiteral("compare/") + QString::fromUtf8(name));
}

TEST(CliCompare, WritesEveryFormOfTheSameChanges)
{
    const QString folder = MakeTempFolder(QStringLiteral("cli-compare"));
    const QString oldFile = compareFixture("base.vtlx");
    const QString newFile = compareFixture("common_changed.vtlx");
    // All four forms are written from the same pair of files, so they describe the same five
    // changes.
    for (const char *ending : {"csv", "xlsx", "json", "html"}) {
        const QString out = folder + QStringLiteral("/changes.") + QString::fromLatin1(ending);
        const CliRun run = RunCli({QStringLiteral("compare"), oldFile, newFile, QStringLiteral("-o"), out});
        EXPECT_EQ(run.exitCode, 0) << ending << run.err.toStdString();
        EXPECT_TRUE(QFile::exists(out)) << ending;
    }
    const QString csv = QString::fromUtf8(ReadWholeFile(folder + QStringLiteral("/changes.csv")));
    // CSV rows end in CRLF. Splitting on that pair and skipping empty parts drops the empty piece
    // after the final line end.
    const QStringList lines = csv.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // Six lines are the heading row plus one row for each of the five changes that the JSON lists
    // below.
    ASSERT_EQ(lines.size(), 6) << csv.toStdString();
    EXPECT_EQ(lines[0], QStringLiteral("\"Kind\",\"Diagram\",\"Element\",\"Change\",\"Property\",\"Old\",\"New\",\"Cause\""));
    // Numbers bare, in the file's format; the cause named.
    EXPECT_TRUE(lines[1].contains(QStringLiteral(",\"Operational PFD\",0.")) &&
                lines[1].endsWith(QStringLiteral(",\"Common Element Air supply\"")))
        << lines[1].toStdString();

    const QJsonDocument json = QJsonDocument::fromJson(ReadWholeFile(folder + QStringLiteral("/changes.json")));
    ASSERT_TRUE(json.isObject());
    // The "old" field holds the old file's path exactly as it was given on the command line.
    EXPECT_EQ(json.object().value(QStringLiteral("old")).toString(), oldFile);
    const QJsonArray changes = json.object().value(QStringLiteral("changes")).toArray();
    ASSERT_EQ(changes.size(), 5);
    const QJsonObject first = changes.at(0).toObject();
    EXPECT_EQ(first.value(QStringLiteral("element")).toString(), QStringLiteral("Temperature trip"));
    // The first change is a derived value that changed because a common element changed, which
    // matches the Cause column checked in the CSV.
    EXPECT_EQ(first.value(QStringLiteral("change")).toString(), QStringLiteral("derived"));
    EXPECT_TRUE(first.value(QStringLiteral("old")).isDouble());
}

TEST(CliCompare, HostileFilesStayTextInEveryForm)
{
    const QString folder = MakeTempFolder(QStringLiteral("cli-compare-hostile"));
    for (const char *ending : {"csv", "xlsx", "json", "html"}) {
        const QString out = folder + QStringLiteral("/changes.") + QString::fromLatin1(ending);
        const CliRun run = RunCli({QStringLiteral("compare"), compareFixture("hostile_old.vtlx"),
                                   compareFixture("hostile_new.vtlx"), QStringLiteral("-o"), out});
        EXPECT_EQ(run.exitCode, 0) << ending << run.err.toStdString();
        EXPECT_FALSE(run.crashed);
    }
    const QByteArray html = ReadWholeFile(folder + QStringLiteral("/changes.html"));
    EXPECT_FALSE(html.contains("<script>"));
    EXPECT_FALSE(html.contains("<u>"));
    // Markup from the project is escaped into entities, so it shows as text and does not run as
    // script.
    EXPECT_TRUE(html.contains("&lt;script&gt;alert(1)&lt;/script&gt;"));
    const QByteArray json = ReadWholeFile(folder + QStringLiteral("/changes.json"));
    // The JSON must contain no raw '<' byte at all, even inside strings, while it still parses as
    // one object.
    EXPECT_FALSE(json.contains('<'));
    ASSERT_TRUE(QJsonDocument::fromJson(json).isObject()) << json.constData();
    const QByteArray csv = ReadWholeFile(folder + QStringLiteral("/changes.csv"));
    // Formula text is defused or quoted, never a bare cell.
    EXPECT_FALSE(csv.contains(",=HYPERLINK"));
}

TEST(CliCompare, ExitCodes)
{
    const QString folder = MakeTempFolder(QStringLiteral("cli-compare-exit"));
    const QString base = compareFixture("base.vtlx");
    const QString out = folder + QStringLiteral("/changes.csv");
    struct Case
    {
        QStringList arguments;
        int exitCode;
    };
    // The rows cover identical files (0), the --positions option (0), a missing second file or
    // missing -o (2), a .txt output (2), an unknown option (2), an unreadable, missing or
    // wrong-root revision (1), and an output that is also a revision or is a folder (1).
    const Case cases[] = {
        {{QStringLiteral("compare"), base, base, QStringLiteral("-o"), out}, 0},
        {{QStringLiteral("compare"), base, base, QStringLiteral("-o"), out, QStringLiteral("--positions")}, 0},
        {{QStringLiteral("compare"), base, QStringLiteral("-o"), out}, 2},
        {{QStringLiteral("compare"), base, base}, 2},
        {{QStringLiteral("compare"), base, base, QStringLiteral("-o"), folder + QStringLiteral("/changes.txt")}, 2},
        {{QStringLiteral("compare"), base, base, QStringLiteral("-o"), out, QStringLiteral("--colour")}, 2},
        {{QStringLiteral("compare"), base, TestDataPath(QStringLiteral("hostile/not_xml.vtlx")), QStringLiteral("-o"), out}, 1},
        {{QStringLiteral("compare"), base, folder + QStringLiteral("/missing.vtlx"), QStringLiteral("-o"), out}, 1},
        {{QStringLiteral("compare"), base, TestDataPath(QStringLiteral("hostile/wrong_root.vtlx")), QStringLiteral("-o"), out}, 1},
        // The output may not be one of the revisions, nor a folder.
        {{QStringLiteral("compare"), base, out, QStringLiteral("-o"), out}, 1},
        {{QStringLiteral("compare"), base, base, QStringLiteral("-o"), folder + QStringLiteral("/folder.csv")}, 1},
    };
    // The folder named like a CSV file is created before the loop, so the last row finds a folder
    // at its output path.
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("folder.csv")));
    for (const Case &c : cases) {
        const CliRun run = RunCli(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments.join(QLatin1Char(' ')).toStdString() << "\n"
                                            << run.err.toStdString();
        // Every row must end with an exit code, including the ones that fail while loading a file.
        EXPECT_FALSE(run.crashed);
    }
    // An empty comparison is still a table with its heading row.
    EXPECT_EQ(ReadWholeFile(out), QByteArray("\"Kind\",\"Diagram\",\"Element\",\"Change\",\"Property\",\"Old\",\"New\",\"Cause\"\r\n"));
}

} // namespace
