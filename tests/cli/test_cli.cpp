/*
 * Runs the built vantrix-cli through RunCli and checks its exit codes, its standard output and
 * error text, and the files it leaves behind. Each test starts the tool in a fresh child process
 * and reads the captured output only after that process has finished. Exit code 0 means success, 1
 * means work that failed, and 2 means wrong usage, which also prints the usage text on standard
 * error. The dump tests parse the tool's JSON output and use findByName to reach named objects
 * inside it. MakeTempFolder gives each test its own folder, and tests check that folder afterwards
 * to prove that failed runs wrote nothing.
 */
#include "clirun.h"

#include "analysis/listreport.h"
#include "graphics/diagrampicture.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

TEST(Cli, VersionPrintsVersionText)
{
    // The tool prints the version followed by one newline and nothing else, so the test compares
    // the whole output exactly.
    const CliRun run = RunCli({QStringLiteral("--version")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, QStringLiteral("2.1.0800\n"));
}

TEST(Cli, HelpDescribesUsage)
{
    // The help text must begin with the usage line itself, with no banner printed before it.
    const CliRun run = RunCli({QStringLiteral("--help")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.out.startsWith(QStringLiteral("Usage: vantrix-cli"))) << run.out.toStdString();
}

TEST(Cli, WrongUsageExitsTwo)
{
    const QString folder = MakeTempFolder(QStringLiteral("cli_wrong_usage"));
    const QString plant = QStringLiteral(VANTRIX_EXAMPLES "/plant.vtlx");
    // The five rows are no arguments, an unknown command, an unknown option, an output ending that
    // no format takes, and an output with no ending at all. Each of them must be rejected as a
    // usage error.
    for (const QStringList &arguments :
         {QStringList{}, QStringList{QStringLiteral("frobnicate")}, QStringList{QStringLiteral("--bogus")},
          QStringList{QStringLiteral("render"), plant, QStringLiteral("-o"), folder + QStringLiteral("/x.unknown")},
          QStringList{QStringLiteral("render"), plant, QStringLiteral("-o"), folder + QStringLiteral("/noending")}}) {
        const CliRun run = RunCli(arguments);
        EXPECT_EQ(run.exitCode, 2) << arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("Usage:"))) << run.err.toStdString();
    }
    // Every row is refused before any work is done, so the output folder stays empty.
    EXPECT_TRUE(QDir(folder).isEmpty());
}

TEST(Cli, AFileThatHoldsNoProjectIsOneMessage)
{
    const QString file = TestDataPath(QStringLiteral("hostile/wrong_root.vtlx"));
    const QString out = MakeTempFolder(QStringLiteral("cli_no_project")) + QStringLiteral("/x.png");
    // dump and render both load the project first, so a file with the wrong root element must fail
    // the same way for both commands.
    for (const QStringList &arguments : {QStringList{QStringLiteral("dump"), file},
                                         QStringList{QStringLiteral("render"), file, QStringLiteral("-o"), out}}) {
        SCOPED_TRACE(arguments.first().toStdString());
        const CliRun run = RunCli(arguments);
        EXPECT_EQ(run.exitCode, 1);
        // Exactly one newline in the error text means the failure is reported as a single line,
        // with no usage text and no second message.
        EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(file));
        EXPECT_TRUE(run.err.contains(QStringLiteral("does not contain a proper Barrier diagram Project")));
    }
}

TEST(Cli, HelpNamesEveryRowOfTheKindAndFormatTables)
{
    const CliRun general = RunCli({QStringLiteral("--help")});
    const CliRun render = RunCli({QStringLiteral("render"), QStringLiteral("--help")});
    const CliRun report = RunCli({QStringLiteral("report"), QStringLiteral("--help")});
    // Words are checked with the line breaks of the wrapped texts as spaces.
    const QString renderText = QString(render.out).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString reportText = QString(report.out).replace(QLatin1Char('\n'), QLatin1Char(' '));
    // Help text is wrapped, so a format ending may close a sentence. Either a following space or a
    // following period therefore counts as a match, which also stops a short ending from matching
    // inside a longer word.
    for (const PictureFormat &format : PictureFormats()) {
        EXPECT_TRUE(renderText.contains(QString::fromUtf16(format.ending) + QLatin1Char(' '))
                    || renderText.contains(QString::fromUtf16(format.ending) + QLatin1Char('.')))
            << QString::fromUtf16(format.ending).toStdString();
        // The encoder names appear in the general help, not in the help for render.
        EXPECT_TRUE(general.out.contains(QLatin1String(format.encoder))) << format.encoder;
    }
    // In the report help, each kind name must be preceded by a space and followed by a comma or a
    // period, which is how the names appear in the listed sentence.
    for (const ReportKindRow &kind : ReportKindRows()) {
        const QString name = QString::fromUtf16(kind.commandName);
        EXPECT_TRUE(reportText.contains(QLatin1Char(' ') + name + QLatin1Char(','))
                    || reportText.contains(QLatin1Char(' ') + name + QLatin1Char('.')))
            << name.toStdString();
    }
    // Every line of the render and report help must fit in 90 characters, so this limit also
    // checks where the text wraps.
    for (const QString &line : (render.out + report.out).split(QLatin1Char('\n')))
        EXPECT_LE(line.size(), 90) << line.toStdString();
}

TEST(Cli, FailuresOfNoErrorTypeOfOursExitOneWithAMessage)
{
    struct Case
    {
        const char *failure;
        QString message;
    };
    const QString folder = MakeTempFolder(QStringLiteral("cli_forced_failure"));
    const QString plant = QStringLiteral(VANTRIX_EXAMPLES "/plant.vtlx");
    for (const Case &row : {Case{"bad_alloc", QStringLiteral("vantrix-cli render: not enough memory")},
                            Case{"exception", QStringLiteral("vantrix-cli render: the work failed: a failure asked")}}) {
        SCOPED_TRACE(row.failure);
        CliRunOptions options;
        options.environment << QStringLiteral("VANTRIX_CLI_FAIL=") + QLatin1String(row.failure);
        const CliRun run =
            RunCli({QStringLiteral("render"), plant, QStringLiteral("-o"), folder + QStringLiteral("/one.png")}, options);
        EXPECT_FALSE(run.crashed);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.err.startsWith(row.message)) << run.err.toStdString();
    }
    // A render that fails this way must not leave a partial picture in the folder.
    EXPECT_TRUE(QDir(folder).isEmpty());
}

#include "testsupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {
const QString kExample = QStringLiteral(VANTRIX_EXAMPLES "/plant.vtlx");

// Returns the first object in the array whose "name" equals the given name, or an empty object if
// there is none. A missing name then reads as an empty value, so an expectation fails instead of
// the test crashing.
QJsonObject findByName(const QJsonArray &array, const QString &name)
{
    for (const QJsonValue &value : array)
        if (value.toObject().value(QStringLiteral("name")).toString() == name)
            return value.toObject();
    return {};
}
} // namespace

TEST(Cli, DumpOfExampleShowsDerivedValues)
{
    // With no output file, dump writes the project as JSON on standard output.
    const CliRun run = RunCli({QStringLiteral("dump"), kExample});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
    // If the output is not valid JSON, fromJson gives a null document and every lookup below reads
    // as empty, so each expectation fails on its own.
    const QJsonObject project = QJsonDocument::fromJson(run.out.toUtf8()).object();
    EXPECT_EQ(project.value(QStringLiteral("manCalculationMethod")).toString(), QStringLiteral("MultiplicativePFD"));
    const QJsonArray conditions = project.value(QStringLiteral("conditions")).toArray();
    EXPECT_EQ(findByName(conditions, QStringLiteral("Toxic dispersion")).value(QStringLiteral("typeOf")).toString(),
              QStringLiteral("Boundary"));
    EXPECT_EQ(findByName(conditions, QStringLiteral("Spare condition")).value(QStringLiteral("typeOf")).toString(),
              QStringLiteral("Unused"));
    const QJsonObject reactor = findByName(project.value(QStringLiteral("diagrams")).toArray(),
                                           QStringLiteral("Reactor R-101 loss of containment"));
    EXPECT_EQ(reactor.value(QStringLiteral("criticalEvent")).toString(), QStringLiteral("Loss of containment"));
    const QJsonObject trip = findByName(reactor.value(QStringLiteral("operations")).toArray(),
                                        QStringLiteral("High temperature trip"));
    // Residual (0.012 - J) / (1 - J) with J = 1 - 0.999 x 0.99, times the type's 1.2, then the common
    // elements' operational PFDs 0.001 and 0.015 on top.
    EXPECT_NEAR(trip.value(QStringLiteral("operationalPfd")).toDouble(), 0.0171905, 1e-6);
    // The two common elements are the same ones whose operational PFDs are added in the value
    // checked above.
    EXPECT_EQ(trip.value(QStringLiteral("commonElements")).toArray().size(), 2);
    const QJsonObject gate = findByName(reactor.value(QStringLiteral("operations")).toArray(),
                                        QStringLiteral("Any loss of containment"));
    EXPECT_EQ(gate.value(QStringLiteral("typeOf")).toString(), QStringLiteral("OR"));
    // The OR gate is present in the dump even though it is not visible, so dump also lists hidden
    // operations.
    EXPECT_FALSE(gate.value(QStringLiteral("visible")).toBool());
}

TEST(Cli, RoundtripWritesTheExampleBackUnchanged)
{
    const QString out = MakeTempFolder(QStringLiteral("cli_roundtrip")) + QStringLiteral("/plant.vtlx");
    const CliRun run = RunCli({QStringLiteral("roundtrip"), kExample, QStringLiteral("-o"), out});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The written file must be identical byte for byte to the input, not merely equivalent.
    EXPECT_EQ(ReadWholeFile(out), ReadWholeFile(kExample));
}

TEST(Cli, ProjectCommandsFailOnBadFilesAndUsage)
{
    const QString folder = MakeTempFolder(QStringLiteral("cli_bad"));
    const QString notProject = folder + QStringLiteral("/other.xml");
    // A well-formed XML file whose root is an empty Project element, used as a file that is XML
    // but not a usable project.
    QFile file(notProject);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<Project/>");
    file.close();
    struct Row
    {
        QStringList arguments;
        int exitCode;
    };
    // The rows cover a missing file (1), XML that is not a usable project (1), roundtrip without
    // -o (2), -o with no value (2), an unknown option (2), and dump --help, which succeeds (0).
    for (const Row &row : {Row{{QStringLiteral("dump"), folder + QStringLiteral("/missing.vtlx")}, 1},
                           Row{{QStringLiteral("dump"), notProject}, 1},
                           Row{{QStringLiteral("roundtrip"), kExample}, 2},
                           Row{{QStringLiteral("roundtrip"), kExample, QStringLiteral("-o")}, 2},
                           Row{{QStringLiteral("dump"), kExample, QStringLiteral("--frobnicate")}, 2},
                           Row{{QStringLiteral("dump"), QStringLiteral("--help")}, 0}}) {
        const CliRun run = RunCli(row.arguments);
        EXPECT_EQ(run.exitCode, row.exitCode) << row.arguments.join(QLatin1Char(' ')).toStdString();
        // Help writes nothing on standard error, so the error text is only checked for rows that
        // fail.
        if (row.exitCode != 0) {
            EXPECT_FALSE(run.err.isEmpty());
        }
    }
}

TEST(Cli, DumpFollowsTheProjectsScalesAndMatrix)
{
    const CliRun run = RunCli({QStringLiteral("dump"), TestDataPath(QStringLiteral("cli/units.vtlx"))});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QJsonObject project = QJsonDocument::fromJson(run.out.toUtf8()).object();
    const QJsonObject options = project.value(QStringLiteral("options")).toObject();
    // The options object shows the settings stored in this fixture, which the display strings
    // below depend on.
    EXPECT_EQ(options.value(QStringLiteral("failureQuantification")).toString(), QStringLiteral("faqOrvak"));
    EXPECT_EQ(options.value(QStringLiteral("currentTermsName")).toString(), QStringLiteral("Units"));
    const QJsonArray conditions = project.value(QStringLiteral("conditions")).toArray();
    // 1E-4 per hour is 0.876 per year.
    EXPECT_EQ(findByName(conditions, QStringLiteral("Leak")).value(QStringLiteral("display")).toString(),
              QStringLiteral("0.876 /y"));
    // High severity (row 1), 1E-5 per hour below the class limit 1E-3 (column 1): code 3, red.
    EXPECT_EQ(findByName(conditions, QStringLiteral("Fire")).value(QStringLiteral("matrixColor")).toString(),
              QStringLiteral("#FF0000"));
    // Takes the first operation of the first diagram by position, so the order of the fixture file
    // decides which barrier this is.
    const QJsonObject barrier = project.value(QStringLiteral("diagrams")).toArray().at(0).toObject()
                                    .value(QStringLiteral("operations")).toArray().at(0).toObject();
    // Only the unit suffix is checked, so the number before it can change without breaking the
    // test.
    EXPECT_TRUE(barrier.value(QStringLiteral("failureDisplay")).toString().endsWith(QStringLiteral(" BP")))
        << barrier.value(QStringLiteral("failureDisplay")).toString().toStdString();
}
