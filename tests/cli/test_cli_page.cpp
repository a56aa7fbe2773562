/*
 * Runs the tool's page command on one fixture project and checks the HTML page it writes for an
 * element of the diagram "Reactor". Every test calls runPage, which puts the command name before
 * the arguments, and reads kFixture. The first test checks one telling line per kind of element.
 * The second checks that a link given relative to the project points into the project's folder.
 * The third checks that bad names, a missing project, a folder as output and missing options end
 * with exit code 1 or 2, a message and no page.
 */
#include "clirun.h"
#include "testsupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

CliRun runPage(const QStringList &arguments)
{
    return RunCli(QStringList{QStringLiteral("page")} + arguments);
}

// Shared by all three tests; it holds the diagram "Reactor" and an element, "Spare", that the
// diagram does not show.
const QString kFixture = TestDataPath(QStringLiteral("browser/page_elements.vtlx"));

} // namespace

TEST(CliPage, WritesThePageOfEachKindOfElement)
{
    const QString folder = MakeTempFolder(QStringLiteral("cli_page"));
    struct Row
    {
        const char *element;
        const char *expectedLine;
    };
    // Each row pairs an element's name with a whole line its page must hold; "Release <A> & B"
    // checks that the name is escaped, so < becomes &lt; and & becomes &amp;.
    for (const Row &row :
         {Row{"Temperature trip", "<i>Barrier</i><br>"}, Row{"Either", "<i>OR Gate</i><br>"},
          Row{"Ignition", "<i>Event Tree Branch</i><br>"}, Row{"Release <A> & B", "<b>Release &lt;A&gt; &amp; B</b>"},
          Row{"Flash fire", "<i>Consequence</i><br>"},
          // measures of the diagram: a generic barrier's, a barrier's own and an initial condition's
          Row{"Proof test", "<b>Proof test</b>"}, Row{"Briefing", "<b>Briefing</b>"}, Row{"Drill", "<b>Drill</b>"}}) {
        SCOPED_TRACE(row.element);
        const QString out = folder + QStringLiteral("/page.html");
        // Every row writes the same path, so the page of an earlier row is removed first and
        // cannot pass this row's checks.
        QFile::remove(out);
        const CliRun run = runPage({kFixture, QStringLiteral("-d"), QStringLiteral("Reactor"), QStringLiteral("-e"),
                                     S(row.element), QStringLiteral("-o"), out});
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
        EXPECT_TRUE(run.err.isEmpty()) << run.err.toStdString();
        const QByteArray bytes = ReadWholeFile(out);
        // The page opens with the three bytes of a UTF-8 byte order mark, which mid(3) drops
        // before the text is split at CRLF into lines that must match exactly.
        ASSERT_TRUE(bytes.startsWith("\xEF\xBB\xBF<!DOCTYPE html><HTML><script"));
        EXPECT_TRUE(bytes.endsWith("</Body></HTML>\r\n"));
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"));
        EXPECT_TRUE(lines.contains(S(row.expectedLine)));
    }
}

TEST(CliPage, RelativeLinksPointIntoTheProjectFolder)
{
    const QString out = MakeTempFolder(QStringLiteral("cli_page_links")) + QStringLiteral("/trip.html");
    const CliRun run = runPage({kFixture, QStringLiteral("-d"), QStringLiteral("Reactor"), QStringLiteral("-e"),
                                 QStringLiteral("Temperature trip"), QStringLiteral("-o"), out});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // The expected link is the absolute path of the fixture's folder followed by docs/manual.pdf.
    const QString expected = QStringLiteral("<a href=\"") + QDir(TestDataPath(QStringLiteral("browser"))).absolutePath()
        + QStringLiteral("/docs/manual.pdf\" target=\"VTLNew\">Manual</a><br>");
    EXPECT_TRUE(QString::fromUtf8(ReadWholeFile(out)).contains(expected));
}

TEST(CliPage, FailuresAndWrongUsage)
{
    const QString folder = MakeTempFolder(QStringLiteral("cli_page_bad"));
    const QString out = folder + QStringLiteral("/page.html");
    const QString d = QStringLiteral("-d");
    const QString e = QStringLiteral("-e");
    const QString o = QStringLiteral("-o");
    struct Row
    {
        QStringList arguments;
        int exitCode;
        QString message;
    };
    // Exit code 1 marks an unknown name, a missing project or an output that is a folder; 2 marks
    // wrong usage, where the message quotes the missing option.
    const std::vector<Row> rows = {
        {{kFixture, d, QStringLiteral("Nowhere"), e, QStringLiteral("Both"), o, out}, 1,
         QStringLiteral("no diagram named \"Nowhere\"")},
        {{kFixture, d, QStringLiteral("Reactor"), e, QStringLiteral("Ghost"), o, out}, 1,
         QStringLiteral("has no barrier, gate, event tree branch, condition or measure named \"Ghost\"")},
        // an element of the project that the diagram does not show
        {{kFixture, d, QStringLiteral("Reactor"), e, QStringLiteral("Spare"), o, out}, 1, QStringLiteral("\"Spare\"")},
        {{folder + QStringLiteral("/missing.vtlx"), d, QStringLiteral("Reactor"), e, QStringLiteral("Both"), o, out}, 1,
         QStringLiteral("missing.vtlx")},
        {{kFixture, d, QStringLiteral("Reactor"), e, QStringLiteral("Both"), o, folder}, 1, folder},
        {{kFixture, d, QStringLiteral("Reactor"), o, out}, 2, QStringLiteral("-e ELEMENT")},
        {{kFixture, e, QStringLiteral("Both"), o, out}, 2, QStringLiteral("-d DIAGRAM")},
        {{kFixture, d, QStringLiteral("Reactor"), e, QStringLiteral("Both")}, 2, QStringLiteral("-o OUT")},
        {{d, QStringLiteral("Reactor"), e, QStringLiteral("Both"), o, out}, 2, QStringLiteral("one project file")},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.arguments.join(QLatin1Char(' ')).toStdString());
        const CliRun run = runPage(row.arguments);
        EXPECT_EQ(run.exitCode, row.exitCode);
        EXPECT_TRUE(run.err.contains(row.message)) << run.err.toStdString();
        // No row may leave the page behind, not even the one that passes the folder itself as
        // output.
        EXPECT_FALSE(QFile::exists(out));
    }
}
