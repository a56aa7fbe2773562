// render -d all into one PDF: one file with a page per diagram; other endings still give a folder
// of pictures.
#include "clirun.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

int pageCount(const QByteArray &pdf)
{
    int count = 0;
    QRegularExpressionMatchIterator pages =
        QRegularExpression(QStringLiteral(R"(/Type\s*/Page(?!s))")).globalMatch(QString::fromLatin1(pdf));
    for (; pages.hasNext(); pages.next())
        ++count;
    return count;
}

TEST(CliRenderPdf, AllDiagramsIntoOneDocument)
{
    const QString folder = MakeTempFolder(QStringLiteral("cli_render_pdf"));
    const QString out = folder + QStringLiteral("/all.pdf");
    const CliRun run = RunCli({QStringLiteral("render"), TestDataPath(QStringLiteral("cli/render_all.vtlx")),
                               QStringLiteral("-d"), QStringLiteral("all"), QStringLiteral("-o"), out});
    // Also the diagram too large for a picture file of its own gets its page, drawn smaller.
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    ASSERT_TRUE(QFileInfo(out).isFile());
    EXPECT_EQ(FolderEntries(folder), QStringList{QStringLiteral("all.pdf")});
    EXPECT_EQ(pageCount(ReadWholeFile(out)), 8);
}

TEST(CliRenderPdf, RefusedOutputsAndOtherEndings)
{
    const QString folder = MakeTempFolder(QStringLiteral("cli_render_pdf_refused"));
    const QString project = folder + QStringLiteral("/units.pdf");
    ASSERT_TRUE(QFile::copy(TestDataPath(QStringLiteral("cli/units.vtlx")), project));
    const QString taken = folder + QStringLiteral("/taken.pdf");
    ASSERT_TRUE(QDir().mkpath(taken));
    for (const QString &out : {project, taken}) {
        const CliRun run = RunCli({QStringLiteral("render"), project, QStringLiteral("-d"), QStringLiteral("all"),
                                   QStringLiteral("-o"), out});
        EXPECT_EQ(run.exitCode, 1) << out.toStdString();
        EXPECT_FALSE(run.err.isEmpty());
    }
    EXPECT_EQ(ReadWholeFile(project), ReadWholeFile(TestDataPath(QStringLiteral("cli/units.vtlx"))));
    EXPECT_TRUE(QDir(taken).isEmpty());

    // An SVG ending still names a folder with one picture per diagram.
    const QString pictures = folder + QStringLiteral("/pictures.svg");
    const CliRun run = RunCli({QStringLiteral("render"), TestDataPath(QStringLiteral("cli/units.vtlx")),
                               QStringLiteral("-d"), QStringLiteral("all"), QStringLiteral("-o"), pictures});
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QFileInfo(pictures).isDir());
    for (const QString &name : FolderEntries(pictures))
        EXPECT_TRUE(name.endsWith(QLatin1String(".svg"))) << name.toStdString();
    EXPECT_FALSE(FolderEntries(pictures).isEmpty());
}

} // namespace
