/*
 * Checks the help system three ways. First, each context the windows pass maps to its own page in
 * the resources, and an unknown context gets the contents page. Second, every link between the
 * HTML pages resolves, and each page but the index is linked from another. Third, the help window
 * shows a context, goes back and home, titles itself after the page and closes on Escape or
 * Ctrl+W.
 */
#include "shell/helpviewer.h"

#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace {

QString ResourcePath(const QUrl &page)
{
    // Prefixes the URL's path with ':' so QFile::exists can look it up in the resources; for
    // example the path '/help/x.html' becomes ':/help/x.html'.
    return QLatin1Char(':') + page.path();
}

TEST(Help, EveryContextTheWindowsUseHasItsOwnPage)
{
    const int used[] = {10, 1010, 5012, 12010, 12020, 13010, 15010, 15060, 16010, 32000, 50001};
    // Context -1 gives the contents page, which must exist before the other pages are compared
    // with it.
    const QUrl contents = HelpPageUrl(-1);
    ASSERT_TRUE(QFile::exists(ResourcePath(contents)));
    QSet<QString> pages;
    for (int context : used) {
        const QUrl page = HelpPageUrl(context);
        EXPECT_TRUE(QFile::exists(ResourcePath(page))) << context;
        EXPECT_NE(page, contents) << context;
        // Paths are collected so the size check below catches two contexts that map to the same
        // page.
        pages.insert(page.path());
    }
    EXPECT_EQ(pages.size(), int(std::size(used))) << "two contexts share a page";
    EXPECT_EQ(HelpPageUrl(4711), contents);
}

TEST(Help, EveryPageIsReachableAndEveryLinkBetweenPagesResolves)
{
    HelpPageUrl(10); // loads the pages
    const QStringList files = QDir(QStringLiteral(":/help")).entryList({QStringLiteral("*.html")});
    ASSERT_FALSE(files.isEmpty());
    // Captures each double-quoted href target; single-quoted or unquoted links are not matched.
    const QRegularExpression link(QStringLiteral("href=\"([^\"]*)\""));
    QSet<QString> linkedTo;
    for (const QString &file : files) {
        const QString text = QString::fromUtf8(ReadWholeFile(QStringLiteral(":/help/") + file));
        EXPECT_TRUE(text.contains(QStringLiteral("<title>"))) << file.toStdString();
        for (const QRegularExpressionMatch &match : link.globalMatch(text)) {
            const QString target = match.captured(1);
            if (target.startsWith(QLatin1String("http:")) || target.startsWith(QLatin1String("https:")))
                continue;
            // The part before any '#' names the file, so 'x.html#top' is checked as 'x.html'.
            const QString page = target.section(QLatin1Char('#'), 0, 0);
            EXPECT_TRUE(QFile::exists(QStringLiteral(":/help/") + page))
                << file.toStdString() << " links to " << target.toStdString();
            linkedTo.insert(page);
        }
    }
    for (const QString &file : files) {
        // index.html is the entry page, so it needs no incoming link.
        if (file != QLatin1String("index.html")) {
            EXPECT_TRUE(linkedTo.contains(file)) << file.toStdString() << " is reached by no link";
        }
    }
}

TEST(Help, TheWindowShowsAContextAndGoesBackAndHome)
{
    ShowHelpContext(12010);
    HelpWindow *window = HelpWindow::instance();
    ASSERT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isModal());
    QTextBrowser *browser = window->browser();
    EXPECT_EQ(browser->source(), HelpPageUrl(12010));
    // The text check shows the page content loaded, not only that the source URL was set.
    EXPECT_TRUE(browser->toPlainText().contains(QStringLiteral("Colors and Sizes")));

    ShowHelpContents();
    EXPECT_EQ(browser->source(), HelpPageUrl(-1));
    // backward() follows the browser's history, so the context page shown before the contents
    // comes back.
    browser->backward();
    EXPECT_EQ(browser->source(), HelpPageUrl(12010));
    window->close();
}

TEST(Help, TheTitleNamesThePageOnceAndTheKeysCloseTheWindow)
{
    // The page name is appended after ' - ' unless it is empty or equals the base title, so the
    // name never appears twice.
    EXPECT_EQ(HelpWindowTitle(S("Vantrix Help")), S("Vantrix Help"));
    EXPECT_EQ(HelpWindowTitle(QString()), S("Vantrix Help"));
    EXPECT_EQ(HelpWindowTitle(S("Colors and Sizes")), S("Vantrix Help - Colors and Sizes"));

    for (const QKeySequence &keys : {QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)}) {
        SCOPED_TRACE(keys.toString().toStdString());
        ShowHelpContents();
        // A QPointer turns null if the key deletes the window, so the check below passes whether
        // the window is hidden or deleted.
        QPointer<HelpWindow> window = HelpWindow::instance();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.data()));
        EXPECT_EQ(window->windowTitle(), S("Vantrix Help"));
        ShowHelpContext(12010);
        EXPECT_EQ(window->windowTitle(), S("Vantrix Help - Colors and Sizes"));
        // Typed while the page has the focus, as the user reads it.
        window->browser()->setFocus();
        QTest::keySequence(window->browser(), keys);
        EXPECT_FALSE(window && window->isVisible());
        // Runs pending deferred deletes so a deleted window is really gone before the next round
        // asks instance() again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
