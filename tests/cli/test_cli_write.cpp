// Outputs of the command-line tool when writing fails or must not happen: exit code 1, a message
// naming the file and the reason, the previous file byte for byte, nothing left behind.
#include "clirun.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

// Gives the C library's message text for an errno value, decoded from the local 8-bit encoding, so
// that a test can look for the reason the tool prints on its error output.
QString reasonOf(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

/// Each entry of the folder with its kind, so that a FIFO replaced by a file shows.
QStringList entriesWithKinds(const QString &folder)
{
    QStringList result;
    for (const QString &name : FolderEntries(folder)) {
        // lstat rather than stat, so a symbolic link is listed as a link and not as the file it
        // points to.
        struct stat status {};
        ::lstat(QFile::encodeName(folder + QLatin1Char('/') + name).constData(), &status);
        // Only the file-type bits of st_mode are kept, written in octal: a regular file gives
        // "keep.png:100000" and a FIFO gives "fifo.png:10000". A FIFO or link that was replaced by
        // a regular file therefore changes the list.
        result << name + QLatin1Char(':') + QString::number(status.st_mode & S_IFMT, 8);
    }
    return result;
}

// The bytes planted in each folder before a run; every failure test expects them back byte for
// byte.
const QByteArray kPrevious = "the previous contents\n";
// Labelled "large" in the table of outputs, while kUnits is labelled "small".
const QString kPlant = QStringLiteral(VANTRIX_EXAMPLES "/plant.vtlx");
const QString kUnits = TestDataPath(QStringLiteral("cli/units.vtlx"));
// Only the page command uses this project, with diagram "Reactor" and element "Either".
const QString kPage = TestDataPath(QStringLiteral("browser/page_elements.vtlx"));

/// An output that fails: the file it would replace, and the command that writes it.
struct Output
{
    // Label passed to SCOPED_TRACE, so a failure names the case.
    const char *what;
    const char *fileName;    ///< the previous file in the folder
    QStringList arguments;   ///< all but "-o OUT"
    // When true, "-o" gets the folder and the command picks its own file names; fileName must then
    // match one of them (units_D.png) so that the planted file is the one in the way.
    bool intoFolder = false; ///< OUT is the folder (render -d all), else the file

    QStringList argumentsFor(const QString &folder) const
    {
        // For example, roundtrip gives {"roundtrip", kUnits, "-o", folder + "/keep.vtlx"}, which
        // points the output straight at the planted file.
        return arguments + QStringList{QStringLiteral("-o"), intoFolder ? folder : folder + QLatin1Char('/') + S(fileName)};
    }
};

// Small outputs (below Qt's 16 KB file buffer) used to be reported as written.
const std::vector<Output> kOutputs = {
    {"page (small)", "keep.html",
     {QStringLiteral("page"), kPage, QStringLiteral("-d"), QStringLiteral("Reactor"), QStringLiteral("-e"),
      QStringLiteral("Either")}},
    {"roundtrip (small)", "keep.vtlx", {QStringLiteral("roundtrip"), kUnits}},
    {"roundtrip (large)", "keep.vtlx", {QStringLiteral("roundtrip"), kPlant}},
    {"render svg (small)", "keep.svg", {QStringLiteral("render"), kUnits}},
    {"render png (large)", "keep.png", {QStringLiteral("render"), kPlant}},
    {"render -d all", "units_D.png", {QStringLiteral("render"), kUnits, QStringLiteral("-d"), QStringLiteral("all")}, true},
};

// Shared checks for a failed write: no crash, exit code 1, an error text naming the kept path and
// the reason, and the old content intact.
void expectFailedAndKept(const CliRun &run, const QString &kept, const QString &reason, const QStringList &before)
{
    EXPECT_FALSE(run.crashed);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(kept)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(reason)) << run.err.toStdString();
    EXPECT_EQ(ReadWholeFile(kept), kPrevious);
    // Comparing with the listing taken before the run catches a temporary or partial file left
    // beside the kept one.
    EXPECT_EQ(FolderEntries(QFileInfo(kept).absolutePath()), before);
}

} // namespace

TEST(CliWrite, FailedWriteExitsOneAndKeepsThePreviousFile)
{
    for (const Output &output : kOutputs) {
        SCOPED_TRACE(output.what);
        // A fresh folder for each output, so a leftover from one case cannot make another pass or
        // fail.
        const QString folder = MakeTempFolder(QStringLiteral("cli_write_limit"));
        const QString kept = folder + QLatin1Char('/') + S(output.fileName);
        QFile file(kept);
        // Plants the previous file; the ASSERT ends the test if it cannot be written, since
        // nothing after it would mean anything.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(kPrevious) == kPrevious.size());
        file.close();
        const QStringList before = FolderEntries(folder);
        // The reason looked for is the text for EFBIG, the error for a file that grew too large.
        expectFailedAndKept(RunCli(output.argumentsFor(folder), {50, {}}), kept, reasonOf(EFBIG), before);
    }
}

TEST(CliWrite, FullFileSystemExitsOneAndKeepsThePreviousFile)
{
    for (const Output &output : kOutputs) {
        SCOPED_TRACE(output.what);
        // Creates the folder with the kept file already in it.
        const FullFileSystem full(QStringLiteral("cli_write_full"), S(output.fileName), kPrevious);
        // An empty folder means the setup was refused. GTEST_SKIP returns from the whole test, so
        // the remaining outputs are skipped as well.
        if (full.folder().isEmpty())
            GTEST_SKIP() << full.refusal().toStdString();
        const QStringList before = FolderEntries(full.folder());
        // Unlike the size-limit test, the run gets default options here, and the expected reason
        // is the text for ENOSPC.
        expectFailedAndKept(RunCli(output.argumentsFor(full.folder())), full.keptFile(), reasonOf(ENOSPC), before);
    }
}

TEST(CliWrite, RefusesAnOutputThatIsTheInputOrNoFile)
{
    const QString folder = MakeTempFolder(QStringLiteral("cli_write_refuse"));
    // A copy of the page project, so that the hard links below cannot touch the shared test data.
    const QString project = folder + QStringLiteral("/project.vtlx");
    ASSERT_TRUE(QFile::copy(kPage, project));
    const QByteArray path = QFile::encodeName(folder);
    // A hard link shares the project's inode. Writing hard.png would overwrite the input even
    // though the name and ending differ.
    ASSERT_EQ(::link((path + "/project.vtlx").constData(), (path + "/hard.png").constData()), 0);
    ASSERT_EQ(::link((path + "/project.vtlx").constData(), (path + "/hard.csv").constData()), 0);
    // The link target is relative, so link.svg resolves to project.vtlx inside the same folder.
    ASSERT_TRUE(QFile::link(QStringLiteral("project.vtlx"), folder + QStringLiteral("/link.svg")));
    // A FIFO with an image ending: a writer that opened it would wait for a reader.
    ASSERT_EQ(::mkfifo((path + "/fifo.png").constData(), 0644), 0);
    // A directory carrying a file ending.
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/folder.png")));
    // A device of our own (root only): a copy of /dev/null, so that a fault cannot touch the real one.
    const bool device = ::mknod((path + "/device.png").constData(), S_IFCHR | 0666, makedev(1, 3)) == 0;

    // "/./" spells the input path differently, so the refusal cannot rest on comparing path
    // strings.
    QStringList outputs = {folder + QStringLiteral("/./project.vtlx"), folder + QStringLiteral("/hard.png"),
                           folder + QStringLiteral("/link.svg"), folder + QStringLiteral("/fifo.png"),
                           folder + QStringLiteral("/folder.png"), folder + QStringLiteral("/hard.csv")};
    // The device is only tried when mknod succeeded.
    if (device)
        outputs << folder + QStringLiteral("/device.png");
    // Snapshot of names and kinds, compared after every run, so that any replaced, added or
    // removed entry shows.
    const QStringList before = entriesWithKinds(folder);
    const QByteArray projectBytes = ReadWholeFile(project);
    for (const QString &out : outputs) {
        for (const QStringList &arguments :
             {QStringList{QStringLiteral("page"), project, QStringLiteral("-d"), QStringLiteral("Reactor"),
                          QStringLiteral("-e"), QStringLiteral("Either"), QStringLiteral("-o"), out},
              QStringList{QStringLiteral("render"), project, QStringLiteral("-o"), out},
              QStringList{QStringLiteral("report"), project, QStringLiteral("-k"), QStringLiteral("barriers"),
                          QStringLiteral("-o"), out}}) {
            // Endings a command refuses as such are not what is tried here.
            const bool table = out.endsWith(QLatin1String(".csv"));
            // The render command is not tried on .vtlx or .csv outputs, and report is tried only
            // on .csv. Traced: project.vtlx runs page only, fifo.png runs page and render, and
            // hard.csv runs report only.
            if (arguments.first() == QLatin1String("render") && (out.endsWith(QLatin1String(".vtlx")) || table))
                continue;
            if (arguments.first() == QLatin1String("report") && !table)
                continue;
            SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
            const CliRun run = RunCli(arguments);
            EXPECT_EQ(run.exitCode, 1);
            // The error text must name the output path exactly as it was given, "/./" included.
            EXPECT_TRUE(run.err.contains(out)) << run.err.toStdString();
            // The input project must be byte for byte unchanged after each refused run.
            EXPECT_EQ(ReadWholeFile(project), projectBytes);
            EXPECT_EQ(entriesWithKinds(folder), before);
        }
    }
}

TEST(CliWrite, FailedStandardOutputExitsOne)
{
    // On Linux, /dev/full fails every write with ENOSPC.
    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        GTEST_SKIP() << "no /dev/full";
    for (const QStringList &arguments :
         {QStringList{QStringLiteral("dump"), kPlant}, QStringList{QStringLiteral("dump"), kUnits},
          QStringList{QStringLiteral("--help")}, QStringList{QStringLiteral("--version")},
          QStringList{QStringLiteral("render"), QStringLiteral("--help")}}) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        // Standard output goes to /dev/full; both ordinary output (dump) and help and version
        // texts are covered.
        const CliRun run = RunCli(arguments, {0, QStringLiteral("/dev/full")});
        EXPECT_EQ(run.exitCode, 1);
        // The failure is reported as "standard output: " followed by the ENOSPC text.
        EXPECT_TRUE(run.err.contains(QStringLiteral("standard output: ") + reasonOf(ENOSPC))) << run.err.toStdString();
    }
}

TEST(CliRender, AllDiagramsEachGetTheirOwnFile)
{
    const QString folder = MakeTempFolder(QStringLiteral("cli_render_all"));
    const CliRun run = RunCli({QStringLiteral("render"), TestDataPath(QStringLiteral("cli/render_all.vtlx")),
                               QStringLiteral("-d"), QStringLiteral("all"), QStringLiteral("-o"), folder});
    // The one too large to draw is listed; every other one is written.
    EXPECT_EQ(run.exitCode, 1);
    // Eight diagrams in the fixture, one not written, hence seven files are expected below.
    EXPECT_TRUE(run.err.contains(QStringLiteral("1 of 8 diagrams were not written"))) << run.err.toStdString();
    // The failed diagram is listed on its own indented line, by name in quotes.
    EXPECT_TRUE(run.err.contains(QStringLiteral("\n  \"Huge\": "))) << run.err.toStdString();

    const QStringList written = FolderEntries(folder);
    EXPECT_EQ(written.size(), 7) << written.join(QLatin1Char('|')).toStdString();
    // Duplicate names get " (2)" appended, again if "(2)" is already taken. Names that differ only
    // in letter case are still separate files.
    for (const char *name : {"render_all_Tank_T-201 overfill.png", "render_all_Tank_T-201 overfill (2).png",
                             "render_all_Tank_T-201 overfill (2) (2).png", "render_all_TANK_T-201 OVERFILL.png",
                             "render_all_...png"})
        EXPECT_TRUE(written.contains(S(name))) << name;
    // The two long names: cut to the file system's 255 bytes, whole characters only, still two files.
    QStringList longNames;
    // Picks out the two files whose names start with the long run of Ü characters.
    for (const QString &name : written)
        if (name.startsWith(S("render_all_ÜÜ")))
            longNames << name;
    ASSERT_EQ(longNames.size(), 2);
    for (const QString &name : longNames) {
        // Measured in bytes of the local file-name encoding, where Ü takes more than one byte. 241
        // to 255 bytes means cut close to the limit, not far short of it.
        EXPECT_LE(QFile::encodeName(name).size(), 255);
        EXPECT_GT(QFile::encodeName(name).size(), 240);
        EXPECT_TRUE(name.endsWith(QLatin1String(".png")));
        // No replacement character means no multi-byte character was split at the cut.
        EXPECT_FALSE(name.contains(QChar::ReplacementCharacter));
    }
    // The two cut names collided, so one of them got the " (2)" suffix.
    EXPECT_TRUE(longNames.first().endsWith(QLatin1String(" (2).png")) || longNames.last().endsWith(QLatin1String(" (2).png")));
    // Each written file must load as an image, not just exist.
    for (const QString &name : written)
        EXPECT_FALSE(QImage(folder + QLatin1Char('/') + name).isNull()) << name.toStdString();
}
