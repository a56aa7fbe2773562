/*
 * Runs the publish command row by row against one temporary parent folder, then checks what is
 * left in it. The rows depend on their order: the third writes site, the fourth publishes into it
 * again and must replace it, and the fifth must refuse the empty folder other. Afterwards site
 * holds an index page and the publication marker, other is still empty, and the parent holds only
 * the two folders.
 */
#include "clirun.h"

#include "publish/publisher.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(CliPublish, WritesTheFolderAndRefusesWhatIsNotAnEarlierPublication)
{
    const QString project = QStringLiteral(VANTRIX_EXAMPLES "/plant.vtlx");
    const QString parent = MakeTempFolder(QStringLiteral("cli-publish"));
    const QString site = parent + QStringLiteral("/site");
    const QString other = parent + QStringLiteral("/other");
    // other exists but is empty, so publishing into it finds no earlier publication to replace.
    QDir().mkpath(other);
    struct Row
    {
        QStringList arguments;
        int exitCode;
        const char *message; ///< in standard error; empty: none
    };
    const std::vector<Row> rows = {
        {{QStringLiteral("publish"), project}, 2, "-o DIR"},
        {{QStringLiteral("publish"), QStringLiteral("-o"), site}, 2, "exactly one project file"},
        {{QStringLiteral("publish"), project, QStringLiteral("-o"), site, QStringLiteral("--descriptions")}, 0, ""},
        // Again: the earlier publication is replaced.
        {{QStringLiteral("publish"), project, QStringLiteral("-o"), site}, 0, ""},
        {{QStringLiteral("publish"), project, QStringLiteral("-o"), other}, 1, "holds no earlier publication"},
        {{QStringLiteral("publish"), parent + QStringLiteral("/missing.vtlx"), QStringLiteral("-o"), other}, 1, "missing.vtlx"},
    };
    for (const Row &row : rows) {
        const CliRun run = RunCli(row.arguments);
        EXPECT_EQ(run.exitCode, row.exitCode) << row.arguments.join(QLatin1Char(' ')).toStdString() << run.err.toStdString();
        // An empty message also demands an empty standard error, so a successful publish prints
        // nothing there.
        if (*row.message)
            EXPECT_TRUE(run.err.contains(QString::fromUtf8(row.message))) << run.err.toStdString();
        else
            EXPECT_EQ(run.err, QString());
    }
    EXPECT_TRUE(QFileInfo(site + QStringLiteral("/index.html")).isFile());
    EXPECT_TRUE(QFileInfo(site + QLatin1Char('/') + PublicationMarkerName).isFile());
    EXPECT_EQ(QDir(other).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    EXPECT_EQ(QDir(parent).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList({QStringLiteral("other"), QStringLiteral("site")}));
}
