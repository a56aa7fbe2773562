/*
 * Drives the bash completion script for vantrix-cli by sourcing it in a child bash process,
 * filling COMP_WORDS and COMP_CWORD, and calling _vantrix_cli the way bash's completion would.
 * complete then returns the words placed in COMPREPLY, sorted. The expected lists are read from
 * the tool itself wherever possible: the commands from its help, the report kinds from the kind
 * table, and the diagram names from list-diagrams. This means new commands and kinds are covered
 * without changing the tests.
 */
#include "clirun.h"

#include "analysis/listreport.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {
const QString kExample = QStringLiteral(VANTRIX_EXAMPLES "/plant.vtlx");

/// What bash's completion of vantrix-cli offers for the words typed, the last being the one completed.
QStringList complete(const QStringList &typed, const QString &folder = QString())
{
    // When a folder is given, bash runs inside it, so file completion lists that folder's entries.
    QProcess bash;
    if (!folder.isEmpty())
        bash.setWorkingDirectory(folder);
    // Inside the script, $0 is the completion script and "$@" is the tool's path followed by the
    // typed words. For typed {"re"}, COMP_WORDS is (tool, "re") and COMP_CWORD is 2 - 1 = 1, which
    // selects "re" as the current word and the tool as the previous word.
    bash.start(QStringLiteral("bash"),
               QStringList{QStringLiteral("-c"),
                           QStringLiteral("source \"$0\"; COMP_WORDS=(\"$@\"); COMP_CWORD=$(($# - 1));"
                                          " _vantrix_cli \"$1\" \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\";"
                                          " printf '%s\\n' \"${COMPREPLY[@]}\""),
                           QStringLiteral(VANTRIX_COMPLETION_SCRIPT), QStringLiteral(VANTRIX_CLI_PATH)}
                   + typed);
    bash.waitForFinished(60000);
    EXPECT_EQ(bash.exitCode(), 0) << bash.readAllStandardError().toStdString();
    // Each offered word was printed on its own line. Empty parts are dropped so that no
    // completions give an empty list, and the list is sorted so the comparison does not depend on
    // order.
    QStringList offered = QString::fromUtf8(bash.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    offered.sort();
    return offered;
}

QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

QStringList exampleDiagrams()
{
    // Each line of list-diagrams output is taken as one diagram name.
    return RunCli({QStringLiteral("list-diagrams"), kExample}).out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace

TEST(CliCompletion, OffersTheToolsOwnCommandsAndOptions)
{
    // Every command the tool lists, read from its help, so new commands complete without changes.
    QStringList commands;
    // Command rows in the help are indented by exactly two spaces. Wrapped description lines are
    // indented further and are skipped. The first word of each command row is the command name.
    for (const QString &line : RunCli({QStringLiteral("--help")}).out.split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("  ")) && !line.startsWith(QStringLiteral("   ")))
            commands << line.trimmed().section(QLatin1Char(' '), 0, 0);
    ASSERT_TRUE(commands.contains(QStringLiteral("thumbnail")));
    // An empty word in the command position offers every command plus the two top-level options.
    EXPECT_EQ(complete({QString()}), sorted(commands + QStringList{QStringLiteral("--help"), QStringLiteral("--version")}));
    EXPECT_EQ(complete({QStringLiteral("re")}), sorted({QStringLiteral("render"), QStringLiteral("report")}));

    // After a project file, a lone dash offers every option of render, including --help.
    EXPECT_EQ(complete({QStringLiteral("render"), kExample, QStringLiteral("-")}),
              sorted({QStringLiteral("-d"), QStringLiteral("-z"), QStringLiteral("-o"), QStringLiteral("--measures"),
                      QStringLiteral("--probabilities"), QStringLiteral("--dependencies"),
                      QStringLiteral("--matrix-colors"), QStringLiteral("--help")}));
    EXPECT_EQ(complete({QStringLiteral("risk"), kExample, QStringLiteral("--c")}),
              sorted({QStringLiteral("--consequences"), QStringLiteral("--critical-events")}));
}

TEST(CliCompletion, OffersValuesForTheOptionsThatTakeThem)
{
    QStringList kinds;
    for (ReportKind kind : AllReportKinds)
        kinds << ReportKindCommandName(kind);
    // The empty word after -k offers every report kind name.
    EXPECT_EQ(complete({QStringLiteral("report"), kExample, QStringLiteral("-k"), QString()}), sorted(kinds));

    // Diagram names come from the file named before -d, also when the options come first.
    const QStringList diagrams = exampleDiagrams();
    ASSERT_GT(diagrams.size(), 1);
    // The project file comes after -z 50 here, so the script must skip option values to find the
    // file before -d. "all" is offered together with the diagram names.
    EXPECT_EQ(complete({QStringLiteral("render"), QStringLiteral("-z"), QStringLiteral("50"), kExample,
                        QStringLiteral("-d"), QString()}),
              sorted(diagrams + QStringList{QStringLiteral("all")}));
    // The first four letters of the second diagram's name narrow the offer down to that single
    // name.
    EXPECT_EQ(complete({QStringLiteral("page"), kExample, QStringLiteral("-d"), diagrams.at(1).left(4)}),
              QStringList{diagrams.at(1)});
    // When the project file does not exist, no diagram names are offered, and bash must still exit
    // with 0.
    EXPECT_EQ(complete({QStringLiteral("render"), QStringLiteral("missing.vtlx"), QStringLiteral("-d"), QString()}),
              QStringList());
}

TEST(CliCompletion, OffersTheFilesEachPlaceTakes)
{
    const QString folder = MakeTempFolder(QStringLiteral("cli_completion_files"));
    // The files are created empty, so completion is chosen from the file endings alone.
    for (const char *name : {"plant.vtlx", "copy.XML", "template.vtlt", "picture.png", "table.csv", "book.xlsx", "page.html"}) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(QDir(folder).mkdir(QStringLiteral("sub")));

    struct Case
    {
        QStringList typed;
        QStringList offered;
    };
    // Project places offer .vtlx, .vtlt and .XML files without regard to case. Each -o offers only
    // the endings its command writes, and every case offers folders. The second place of thumbnail
    // offers any file that matches the typed prefix, and "sub" is not offered there because it
    // does not start with "p".
    const Case cases[] = {
        {{QStringLiteral("dump"), QString()},
         {QStringLiteral("copy.XML"), QStringLiteral("plant.vtlx"), QStringLiteral("sub"), QStringLiteral("template.vtlt")}},
        {{QStringLiteral("render"), QStringLiteral("plant.vtlx"), QStringLiteral("-o"), QString()},
         {QStringLiteral("picture.png"), QStringLiteral("sub")}},
        {{QStringLiteral("report"), QStringLiteral("plant.vtlx"), QStringLiteral("-k"), QStringLiteral("gates"),
          QStringLiteral("-o"), QString()},
         {QStringLiteral("book.xlsx"), QStringLiteral("sub"), QStringLiteral("table.csv")}},
        {{QStringLiteral("page"), QStringLiteral("plant.vtlx"), QStringLiteral("-o"), QString()},
         {QStringLiteral("page.html"), QStringLiteral("sub")}},
        {{QStringLiteral("thumbnail"), QStringLiteral("plant.vtlx"), QStringLiteral("p")},
         {QStringLiteral("page.html"), QStringLiteral("picture.png"), QStringLiteral("plant.vtlx")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed.join(QLatin1Char(' ')).toStdString());
        EXPECT_EQ(complete(c.typed, folder), sorted(c.offered));
    }
}
