/*
 * Runs the matrix, risk and report commands on one analysis fixture and compares each CSV output
 * with a stored expected file, byte for byte. Workbook output is only checked to be a ZIP file,
 * because the workbook's content is not compared. The usage tests require exit code 2, the stated
 * reason and the usage text, with no output file written. The failure tests require exit code 1
 * and a "Cannot write" or data message. They also check that a failed write leaves the input file
 * and any existing output unchanged, and that no stray files are left in the folder.
 */
#include "clirun.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Built during static initialization, so TestDataPath must work before any test runs.
const QString kFixture = TestDataPath(QStringLiteral("analysis/analysis.vtlx"));

QString expectedFile(const char *name)
{
    return TestDataPath(QStringLiteral("analysis/expected/") + QString::fromUtf8(name));
}

} // namespace

TEST(CliAnalysis, WritesTheTablesAsCsv)
{
    const QString folder = MakeTempFolder(QStringLiteral("cli_analysis_csv"));
    struct Row
    {
        QStringList arguments;
        const char *expected;
    };
    // Each row names its expected file, and that name is also used for the output inside the
    // temporary folder, so one string ties the command to its reference file.
    const std::vector<Row> rows = {
        {{QStringLiteral("matrix"), kFixture, QStringLiteral("--names")}, "matrix-names.csv"},
        {{QStringLiteral("matrix"), kFixture}, "matrix.csv"},
        {{QStringLiteral("risk"), kFixture, QStringLiteral("--consequences")}, "risk-consequences.csv"},
        {{QStringLiteral("risk"), kFixture, QStringLiteral("--critical-events")}, "risk-critical-events.csv"},
        {{QStringLiteral("report"), kFixture, QStringLiteral("-k"), QStringLiteral("measures")}, "report-measures.csv"},
        {{QStringLiteral("report"), kFixture, QStringLiteral("-k"), QStringLiteral("event-tree-branches")},
         "report-event-tree-branches.csv"},
    };
    for (const Row &row : rows) {
        const QString out = folder + QStringLiteral("/") + QString::fromUtf8(row.expected);
        const CliRun run = RunCli(row.arguments + QStringList{QStringLiteral("-o"), out});
        EXPECT_EQ(run.exitCode, 0) << row.expected << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        // The bytes are compared as std::string so that a failure prints both texts in full,
        // including the CRLF line ends of the CSV files.
        EXPECT_EQ(ReadWholeFile(out).toStdString(), ReadWholeFile(expectedFile(row.expected)).toStdString())
            << row.expected;
    }
}

TEST(CliAnalysis, WritesWorkbooks)
{
    const QString folder = MakeTempFolder(QStringLiteral("cli_analysis_xlsx"));
    for (const QStringList &arguments :
         {QStringList{QStringLiteral("matrix"), kFixture, QStringLiteral("--names")},
          QStringList{QStringLiteral("risk"), kFixture, QStringLiteral("--consequences")},
          QStringList{QStringLiteral("report"), kFixture, QStringLiteral("-k"), QStringLiteral("barriers")}}) {
        // The ending is upper case, so the tool must match the .xlsx ending without regard to
        // case. Each command name also gives its output a distinct file name.
        const QString out = folder + QStringLiteral("/") + arguments.first() + QStringLiteral(".XLSX");
        const CliRun run = RunCli(arguments + QStringList{QStringLiteral("-o"), out});
        EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
        // An xlsx workbook is a ZIP archive, so its first four bytes are the ZIP local-file
        // signature.
        EXPECT_TRUE(ReadWholeFile(out).startsWith("PK\x03\x04")) << out.toStdString();
    }
}

TEST(CliAnalysis, WrongUsageExitsTwo)
{
    const QString out = MakeTempFolder(QStringLiteral("cli_analysis_usage")) + QStringLiteral("/out.csv");
    struct Row
    {
        QStringList arguments;
        const char *message;
    };
    // The rows cover a missing -k, a kind in the wrong case, no table chosen for risk, both tables
    // chosen for risk, a missing -o, an ending that is neither .csv nor .xlsx, two project files,
    // and an unknown option. Each row expects its own reason.
    const std::vector<Row> rows = {
        {{QStringLiteral("report"), kFixture, QStringLiteral("-o"), out}, "the kind is missing"},
        {{QStringLiteral("report"), kFixture, QStringLiteral("-k"), QStringLiteral("Barriers"), QStringLiteral("-o"), out},
         "unknown kind \"Barriers\"; KIND is one of barriers, generic-barriers"},
        {{QStringLiteral("risk"), kFixture, QStringLiteral("-o"), out}, "choose one of --consequences and --critical-events"},
        {{QStringLiteral("risk"), kFixture, QStringLiteral("--consequences"), QStringLiteral("--critical-events"),
          QStringLiteral("-o"), out},
         "choose one of"},
        {{QStringLiteral("matrix"), kFixture}, "the output is missing"},
        {{QStringLiteral("matrix"), kFixture, QStringLiteral("-o"), out + QStringLiteral(".ods")}, "must end in .xlsx"},
        {{QStringLiteral("matrix"), kFixture, kFixture, QStringLiteral("-o"), out}, "exactly one project file"},
        {{QStringLiteral("matrix"), kFixture, QStringLiteral("--bogus"), QStringLiteral("-o"), out}, "unknown option"},
    };
    for (const Row &row : rows) {
        const CliRun run = RunCli(row.arguments);
        EXPECT_EQ(run.exitCode, 2) << row.message;
        EXPECT_TRUE(run.err.contains(QString::fromUtf8(row.message))) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("Usage: vantrix-cli"))) << run.err.toStdString();
    }
    // All rows share one output path, so checking that it does not exist proves that none of the
    // rows wrote anything.
    EXPECT_FALSE(QFile::exists(out));
}

TEST(CliAnalysis, HelpDescribesEachCommand)
{
    for (const char *command : {"matrix", "risk", "report"}) {
        const CliRun run = RunCli({QString::fromUtf8(command), QStringLiteral("--help")});
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_TRUE(run.out.startsWith(QStringLiteral("Usage: vantrix-cli ") + QString::fromUtf8(command)));
        EXPECT_TRUE(run.out.contains(QStringLiteral(".csv RFC 4180")));
    }
    EXPECT_TRUE(RunCli({QStringLiteral("--help")}).out.contains(QStringLiteral("report")));
}

TEST(CliAnalysis, WorkThatCannotBeDoneExitsOne)
{
    const QString folder = MakeTempFolder(QStringLiteral("cli_analysis_failures"));
    // A project file whose name ends in ".csv" may not be its own output.
    const QString projectCopy = folder + QStringLiteral("/project.csv");
    // Copying the fixture to a name ending in .csv makes it a valid output name for the report
    // command below.
    ASSERT_TRUE(QFile::copy(kFixture, projectCopy));
    // A regular file that a later row treats as a folder, so creating the output under it must
    // fail.
    const QString blocker = folder + QStringLiteral("/file");
    ASSERT_TRUE(QFile::copy(kFixture, blocker));
    struct Row
    {
        QStringList arguments;
        QString message;
    };
    // A matrix with a single frequency class is reported the same way as one with no classes. The
    // row with the missing file only requires that the error names the file.
    const std::vector<Row> rows = {
        {{QStringLiteral("matrix"), TestDataPath(QStringLiteral("analysis/no_severities.vtlx")), QStringLiteral("-o"),
          folder + QStringLiteral("/m.csv")},
         QStringLiteral("No Severity classes defined, go to: Consequences tab")},
        {{QStringLiteral("matrix"), TestDataPath(QStringLiteral("analysis/one_frequency_class.vtlx")),
          QStringLiteral("-o"), folder + QStringLiteral("/m.xlsx")},
         QStringLiteral("No Frequency classes defined, fill list in Risk Matrix tab")},
        {{QStringLiteral("report"), projectCopy, QStringLiteral("-k"), QStringLiteral("gates"), QStringLiteral("-o"),
          projectCopy},
         QStringLiteral("Cannot write ") + projectCopy},
        {{QStringLiteral("risk"), kFixture, QStringLiteral("--consequences"), QStringLiteral("-o"),
          blocker + QStringLiteral("/r.xlsx")},
         QStringLiteral("Cannot write ") + blocker + QStringLiteral("/r.xlsx")},
        {{QStringLiteral("report"), folder + QStringLiteral("/missing.vtlx"), QStringLiteral("-k"),
          QStringLiteral("gates"), QStringLiteral("-o"), folder + QStringLiteral("/g.csv")},
         QStringLiteral("missing.vtlx")},
    };
    for (const Row &row : rows) {
        const CliRun run = RunCli(row.arguments);
        EXPECT_EQ(run.exitCode, 1) << row.message.toStdString() << ": " << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(row.message)) << run.err.toStdString();
    }
    // Refusing to write over the input leaves the project copy exactly as it was copied.
    EXPECT_EQ(ReadWholeFile(projectCopy), ReadWholeFile(kFixture));
    // Only the two files created above remain, so no output, partial file or temporary file is
    // left behind by any row.
    EXPECT_EQ(FolderEntries(folder), (QStringList{QStringLiteral("file"), QStringLiteral("project.csv")}));
}

TEST(CliAnalysis, AFullDiskKeepsTheOldWorkbook)
{
    const QString folder = MakeTempFolder(QStringLiteral("cli_analysis_full"));
    const QString out = folder + QStringLiteral("/report.xlsx");
    // The output path already holds a file, and its bytes must survive the failed write.
    ASSERT_TRUE(QFile::copy(kFixture, out));
    CliRunOptions options;
    // Limits every file the tool writes to 2000 bytes, which is too small for the workbook of
    // conditions, so the write fails partway through.
    options.fileSizeLimit = 2000;
    const CliRun run = RunCli({QStringLiteral("report"), kFixture, QStringLiteral("-k"), QStringLiteral("conditions"),
                               QStringLiteral("-o"), out},
                              options);
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    // By default, writing past a file-size limit raises SIGXFSZ and kills the process. So the run
    // must not crash; it has to end with a normal exit code of 1.
    EXPECT_FALSE(run.crashed);
    EXPECT_TRUE(run.err.contains(QStringLiteral("Cannot write ") + out)) << run.err.toStdString();
    EXPECT_EQ(ReadWholeFile(out), ReadWholeFile(kFixture));
    // The only file left is the original workbook, so the partly written output was removed
    // instead of replacing it.
    EXPECT_EQ(FolderEntries(folder), QStringList{QStringLiteral("report.xlsx")});
}
