// Files the tool reads that are no sane files (FIFOs, devices, files far too large) and memory that
// runs out: each is a message naming the file and the tool goes on or stops with exit code 1;
// it never waits for ever, never reads without limit and never aborts.
#include "clirun.h"
#include "specialfiles.h"
#include "support/environment.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

#include <functional>

namespace {

QString minimalProject()
{
    return TestDataPath(QStringLiteral("hostile/valid_minimal.vtlx"));
}

/// A sparse file of that size.
std::function<bool(const QString &)> makeSized(qint64 size)
{
    return [size](const QString &file) { return MakeSparseFile(file, size); };
}

} // namespace

TEST(CliReading, FilesThatAreNoSaneFilesAreNamedAndNeverWaitedOn)
{
    struct Kind
    {
        const char *what;
        std::function<bool(const QString &)> make;
        const char *reason;
    };
    const Kind kinds[] = {
        {"FIFO", [](const QString &file) { return MakeFifo(file); }, "FIFO"},
        {"link to /dev/zero", [](const QString &file) { return MakeLinkToDevice(file); }, "device"},
        {"5 GB", makeSized(qint64(5) << 30), "more than"},
    };
    enum Role { Project, Settings, Terminology };
    for (const Kind &kind : kinds) {
        for (const Role role : {Project, Settings, Terminology}) {
            SCOPED_TRACE(std::string(kind.what) + " as file " + std::to_string(int(role)));
            const QString appData = MakeTempFolder(QStringLiteral("cli_reading_appdata"));
            const AppDataScope scope(appData);
            const QString own = appData + QStringLiteral("/vantrix");
            ASSERT_TRUE(QDir().mkpath(own));
            QString target = MakeTempFolder(QStringLiteral("cli_reading_project")) + QStringLiteral("/project.vtlx");
            QString project = minimalProject();
            if (role == Project) {
                project = target;
            } else if (role == Settings) {
                target = own + QStringLiteral("/VantraOptions.txt");
            } else {
                ASSERT_TRUE(WriteFileAtomically(own + QStringLiteral("/VantraOptions.txt"), "Terminology=Offshore\r\n"));
                target = own + QStringLiteral("/CustomTerms.xml");
            }
            ASSERT_TRUE(kind.make(target));

            const CliRun run = RunCli({QStringLiteral("dump"), project});
            ASSERT_FALSE(run.crashed) << run.err.toStdString();
            EXPECT_EQ(run.exitCode, role == Project ? 1 : 0) << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(target)) << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(QString::fromLatin1(kind.reason))) << run.err.toStdString();
            if (role != Project)
                EXPECT_FALSE(QJsonDocument::fromJson(run.out.toUtf8()).object().isEmpty());
        }
    }
}

TEST(CliReading, RunningOutOfMemoryIsAMessageNotAnAbort)
{
    const QString appData = MakeTempFolder(QStringLiteral("cli_memory_appdata"));
    const AppDataScope scope(appData);
    CliRunOptions limited;
    limited.addressSpaceLimit = qint64(1) << 30;
    // The tool works within the limit.
    ASSERT_EQ(RunCli({QStringLiteral("dump"), minimalProject()}, limited).exitCode, 0);

    // A project file larger than the memory left: a message naming it, exit code 1.
    const QString big = MakeTempFolder(QStringLiteral("cli_memory_project")) + QStringLiteral("/big.vtlx");
    ASSERT_TRUE(MakeSparseFile(big, qint64(3) << 29)); // 1.5 GB
    CliRun run = RunCli({QStringLiteral("dump"), big}, limited);
    ASSERT_FALSE(run.crashed) << run.err.toStdString();
    EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(big)) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("not enough memory"))) << run.err.toStdString();

    // Settings that are endless: read within the limit, never until the memory is gone.
    ASSERT_TRUE(QDir().mkpath(appData + QStringLiteral("/vantrix")));
    ASSERT_TRUE(MakeLinkToDevice(appData + QStringLiteral("/vantrix/VantraOptions.txt")));
    run = RunCli({QStringLiteral("dump"), minimalProject()}, limited);
    ASSERT_FALSE(run.crashed) << run.err.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.err.contains(QStringLiteral("VantraOptions.txt"))) << run.err.toStdString();
}

TEST(CliReading, ControlCharactersFromFilesReachTheTerminalEscaped)
{
    const QString folder = MakeTempFolder(QStringLiteral("cli_escapes"));
    // In a message from the file's contents, and in a file name.
    const QString named = folder + QStringLiteral("/\x1B]0;title\x07.vtlx");
    const CliRun fromContents = RunCli({QStringLiteral("dump"), TestDataPath(QStringLiteral("hostile/names_terminal_escapes.vtlx"))});
    const CliRun fromName = RunCli({QStringLiteral("dump"), named});
    EXPECT_EQ(fromContents.exitCode, 0) << fromContents.err.toStdString();
    EXPECT_EQ(fromName.exitCode, 1) << fromName.err.toStdString();
    for (const CliRun &run : {fromContents, fromName}) {
        for (const QChar c : run.err)
            EXPECT_TRUE(c == u'\n' || c.unicode() >= 0x20 && (c.unicode() < 0x7F || c.unicode() > 0x9F))
                << "control character " << int(c.unicode()) << " in " << run.err.toStdString();
    }
    EXPECT_TRUE(fromContents.err.contains(QStringLiteral("\\x1B]0;retitled\\x07\\x1B[2J\\x1B]52;c;SGk=\\x07\\u009B31m")))
        << fromContents.err.toStdString();
    EXPECT_TRUE(fromName.err.contains(QStringLiteral("\\x1B]0;title\\x07.vtlx"))) << fromName.err.toStdString();
}
