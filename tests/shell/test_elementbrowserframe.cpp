/*
 * Drives an element browser frame and its information page through the Qt event loop. It shows an
 * element's page, compares the page file written to disk with the generated HTML, and runs the
 * page's script to open and close a collapsed paragraph. Helpers pump events until a condition
 * holds, record each finished load with its URL, and wait for a JavaScript result. A table of
 * navigation requests checks which ones the page accepts, which ones hand a target to the link
 * opener, and which ones produce a message. A shell script placed first on PATH stands in as the
 * desktop opener, and the last test checks how link references resolve against the project's
 * folder.
 */
#include "shell/elementbrowserframe.h"

#include "browser/informationpage.h"
#include "model/projectfile.h"
#include "model/supportelements.h"
#include "shell/projectfiles.h"
#include "support/errors.h"
#include "support/messages.h"
#include "testsupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QVariant>
#include <QWebEngineView>
#include <gtest/gtest.h>

namespace {

/// Runs the event loop until done() holds or the time is up.
bool waitFor(const std::function<bool()> &done, int milliseconds = 30000)
{
    // The deadline starts once, so the whole wait is capped rather than each round; the default of
    // 30000 ms leaves room for slow page loads.
    QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired()) {
        // Each round processes events for at most 50 ms before done() is checked again.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        // deleteLater is otherwise left for a loop that is never entered here
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // done() is asked once more after the loop, so a condition met in the last round still counts;
    // a timeout returns false for ASSERT_TRUE to catch.
    return done();
}

/// Records the view's finished loads.
struct LoadRecorder
{
    explicit LoadRecorder(QWebEngineView *view)
    {
        // Each entry pairs the load's success flag with the view's URL at the moment the load
        // finished.
        QObject::connect(view, &QWebEngineView::loadFinished, &context,
                         [this, view](bool ok) { loads.push_back({ok, view->url()}); });
    }
    // This QObject is the connection's receiver, so the connection ends when the recorder is
    // destroyed and the lambda capturing this cannot run afterwards.
    QObject context;
    std::vector<std::pair<bool, QUrl>> loads;
};

/// Waits for the view to finish loading the page file.
bool waitForPage(TElementBrowserFrame &frame, LoadRecorder &loaded)
{
    // A load counts only if it succeeded and its URL equals the page object's own pageUrl; failed
    // loads and loads of other addresses are ignored.
    return waitFor([&] {
        for (const auto &[ok, url] : loaded.loads)
            if (ok && url == frame.page()->pageUrl())
                return true;
        return false;
    });
}

// runJavaScript answers through a callback run from the event loop, so this waits for it; after a
// timeout the QVariant is returned invalid.
QVariant runScript(QWebEnginePage *page, const QString &script)
{
    QVariant result;
    bool done = false;
    page->runJavaScript(script, [&](const QVariant &value) {
        result = value;
        done = true;
    });
    waitFor([&] { return done; });
    return result;
}

class ElementBrowserFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The recorder stays alive for the whole project load, so messages raised while loading
        // are captured by it.
        MessageRecorder quiet;
        CurrentProject = LoadProjectFile(TestDataPath(QStringLiteral("browser/page_elements.vtlx")));
        ASSERT_TRUE(CurrentProject.Loaded);
        // Used below as the folder of the page context that the expected HTML is built with.
        ProjectDirectory = TestDataPath(QStringLiteral("browser"));
    }
    TAbstractElement *element(const char *name)
    {
        // Names are looked up only among the barriers of the project's first diagram.
        return CurrentProject.Project->GetDiagram(0)->DiagramBarriers.GetFromName(QString::fromUtf8(name));
    }
};

} // namespace

TEST_F(ElementBrowserFrameTest, ShowsTheWrittenPageAndTheArrowOpensTheText)
{
    TElementBrowserFrame frame;
    frame.resize(400, 300);
    frame.show();
    // The recorder is attached before DisplayInformation, so the load that call starts cannot
    // finish unseen.
    LoadRecorder loaded(frame.view());
    frame.DisplayInformation(element("Temperature trip"));
    ASSERT_TRUE(waitForPage(frame, loaded));

    // Built from the same project and folder, so the expected page contents can be generated here
    // and compared byte for byte with the written file.
    TPageContext context{CurrentProject.Project.get(), ProjectDirectory};
    EXPECT_EQ(frame.page()->pageUrl(), QUrl::fromLocalFile(InformationPageFileName()));
    EXPECT_EQ(ReadWholeFile(InformationPageFileName()),
              PageFileContents(DisplayInformationHtml(element("Temperature trip"), context)));

    QWebEnginePage *page = frame.view()->page();
    EXPECT_TRUE(runScript(page, QStringLiteral("document.body.innerText")).toString().contains(QStringLiteral("Temperature trip")));
    const QString display = QStringLiteral("document.getElementById('para0').style.display");
    // The paragraph starts collapsed; toggleMe is expected to return true, set display to inline
    // and swap the arrow's image.
    EXPECT_EQ(runScript(page, display).toString(), QStringLiteral("none"));
    // What a click on the arrow runs.
    EXPECT_TRUE(runScript(page, QStringLiteral("toggleMe('para0','button0')")).toBool());
    EXPECT_EQ(runScript(page, display).toString(), QStringLiteral("inline"));
    // The image's src is wrapped as src="..." because CollapseIconAttribute is the whole attribute
    // text.
    EXPECT_EQ(QStringLiteral("src=\"") + runScript(page, QStringLiteral("document.getElementById('button0').src")).toString()
                  + QLatin1Char('"'),
              CollapseIconAttribute());
    // A second toggle collapses the paragraph again.
    runScript(page, QStringLiteral("toggleMe('para0','button0')"));
    EXPECT_EQ(runScript(page, display).toString(), QStringLiteral("none"));

    // The clear reloads the same URL, so the old loads are dropped; otherwise waitForPage would
    // match the earlier load at once.
    loaded.loads.clear();
    frame.ClearInformation();
    ASSERT_TRUE(waitForPage(frame, loaded));
    EXPECT_EQ(ReadWholeFile(InformationPageFileName()), PageFileContents(ClearInformationHtml()));
    // Once whitespace is trimmed, the cleared page has an empty body.
    EXPECT_EQ(runScript(page, QStringLiteral("document.body.innerHTML")).toString().trimmed(), QString());
}

TEST_F(ElementBrowserFrameTest, LinksLeaveTheViewAndOnlyFilesAndWebAddressesOpen)
{
    // The empty file's name has a space, which checks that a percent-encoded file URL reaches the
    // opener as a decoded local path.
    const QString folder = MakeTempFolder(QStringLiteral("frame_links"));
    QFile document(folder + QStringLiteral("/a b.pdf"));
    ASSERT_TRUE(document.open(QIODevice::WriteOnly));
    document.close();
    TInformationWebPage page;
    const QUrl pageUrl = QUrl::fromLocalFile(InformationPageFileName());
    page.setPageUrl(pageUrl);
    QStringList opened;
    // Set to false at the end to make the opener report a failure.
    bool openerWorks = true;
    page.setLinkOpener([&](const QString &target) {
        opened << target;
        return openerWorks;
    });
    using Page = QWebEnginePage;
    // Each row holds the requested URL, how the navigation started, whether it is in the main
    // frame, the expected accept result, the target handed to the opener and whether one message
    // is expected.
    struct Row
    {
        QUrl url;
        Page::NavigationType type;
        bool mainFrame;
        bool accepted;
        QString opens;    ///< empty: nothing opened
        bool message;
    };
    // Only the page's own URL, typed or reloaded, and a typed about:blank are accepted. Clicked
    // links are refused and either opened outside or reported. Redirects, other navigations and
    // clicks outside the main frame are refused without a word.
    const std::vector<Row> rows = {
        {pageUrl, Page::NavigationTypeTyped, true, true, {}, false},
        {pageUrl, Page::NavigationTypeReload, true, true, {}, false},
        {QUrl(QStringLiteral("about:blank")), Page::NavigationTypeTyped, true, true, {}, false},
        {QUrl(QStringLiteral("about:blank")), Page::NavigationTypeBackForward, true, false, {}, false},
        {QUrl(QStringLiteral("https://example.org/a")), Page::NavigationTypeLinkClicked, true, false,
         QStringLiteral("https://example.org/a"), false},
        {QUrl(QUrl::fromLocalFile(folder).toString() + QStringLiteral("/a%20b.pdf")), Page::NavigationTypeLinkClicked,
         true, false, folder + QStringLiteral("/a b.pdf"), false},
        // a file that is not there is not handed on
        {QUrl::fromLocalFile(folder + QStringLiteral("/gone.pdf")), Page::NavigationTypeLinkClicked, true, false, {},
         true},
        {QUrl(QStringLiteral("mailto:someone@example.org")), Page::NavigationTypeLinkClicked, true, false, {}, true},
        // a page never goes anywhere by itself
        {QUrl(QStringLiteral("https://example.org/a")), Page::NavigationTypeRedirect, true, false, {}, false},
        {QUrl(QStringLiteral("https://example.org/a")), Page::NavigationTypeOther, true, false, {}, false},
        {QUrl(QStringLiteral("https://example.org/a")), Page::NavigationTypeLinkClicked, false, false, {}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.url.toString().toStdString() + " type " + std::to_string(int(row.type)));
        MessageRecorder messages;
        opened.clear();
        EXPECT_EQ(page.acceptNavigationRequest(row.url, row.type, row.mainFrame), row.accepted);
        // The opening is queued; let it run.
        waitFor([&] { return !opened.isEmpty() || messages.count() > 0; }, row.opens.isEmpty() && !row.message ? 200 : 5000);
        EXPECT_EQ(opened, row.opens.isEmpty() ? QStringList() : QStringList{row.opens});
        EXPECT_EQ(messages.count(), row.message ? 1 : 0) << messages.texts().join(QLatin1Char('\n')).toStdString();
        if (row.message) {
            // For a file URL the message must name the local path, and for any other URL the URL
            // text.
            const QString target = row.url.isLocalFile() ? row.url.toLocalFile() : row.url.toString();
            EXPECT_TRUE(messages.texts().value(0).contains(target)) << messages.texts().value(0).toStdString();
        }
    }

    // A link to the "VTLNew" window: the new window's page hands the address on and goes.
    opened.clear();
    // QPointer becomes null once the window page is deleted, and waitFor sees this because it
    // flushes deferred deletions.
    QPointer<QWebEnginePage> window = page.createWindow(Page::WebBrowserWindow);
    auto *linkWindow = qobject_cast<TLinkWindowPage *>(window.data());
    ASSERT_NE(linkWindow, nullptr);
    EXPECT_FALSE(linkWindow->acceptNavigationRequest(QUrl(QStringLiteral("https://example.org/doc")),
                                                     Page::NavigationTypeLinkClicked, true));
    // Both must happen: the address reaches the opener and the window page is gone.
    EXPECT_TRUE(waitFor([&] { return window.isNull() && !opened.isEmpty(); }));
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://example.org/doc")});

    // The desktop cannot open it: the user is told.
    MessageRecorder messages;
    openerWorks = false;
    // With the opener returning false, following a link must give exactly one message saying the
    // target could not be opened.
    page.followLink(QUrl(QStringLiteral("https://example.org/gone")));
    EXPECT_TRUE(waitFor([&] { return messages.count() == 1; }));
    EXPECT_TRUE(messages.texts().value(0).contains(QStringLiteral("could not be opened")));
}

TEST_F(ElementBrowserFrameTest, UnwritablePageFileThrowsAndLeavesTheBlankPage)
{
    TElementBrowserFrame frame;
    // Writing the page file fails in this app data folder; an empty path means the folder could
    // not be set up.
    const QString folder = MakeBlockedAppDataFolder(QStringLiteral("frame_unwritable"));
    ASSERT_FALSE(folder.isEmpty());
    {
        // The scope switches the app data folder only inside this block.
        const AppDataScope appData(folder);
        EXPECT_THROW(frame.DisplayInformation(element("Both")), EFileError);
    }
    // After the throw the view is still at about:blank, so no half-made page was loaded.
    EXPECT_EQ(frame.view()->url(), QUrl(QStringLiteral("about:blank")));
}

TEST_F(ElementBrowserFrameTest, ALinkNoApplicationOpensSaysSoWithItsTarget)
{
    // The desktop's opener, answering as it does when no application takes the target (3) or
    // when one did (0).
    const QString folder = MakeTempFolder(QStringLiteral("frame_opener"));
    const QString document = folder + QStringLiteral("/notes.xyz");
    QFile file(document);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QByteArray path = qgetenv("PATH");
    for (const int answer : {3, 0}) {
        SCOPED_TRACE(answer);
        QFile opener(folder + QStringLiteral("/xdg-open"));
        ASSERT_TRUE(opener.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The script appends its first argument to a file named handed beside it and exits with
        // this round's code; PATH then lists its folder first.
        opener.write("#!/bin/sh\necho \"$1\" >> \"$(dirname \"$0\")/handed\"\nexit " + QByteArray::number(answer) + "\n");
        opener.close();
        opener.setPermissions(opener.permissions() | QFileDevice::ExeOwner);
        // Removed before each round so the file holds only this round's argument.
        QFile::remove(folder + QStringLiteral("/handed"));
        qputenv("PATH", QFile::encodeName(folder) + ':' + path);
        MessageRecorder messages;
        {
            // The page lives in its own block so it is destroyed before PATH is restored and the
            // results are read.
            TInformationWebPage page;
            page.followLink(QUrl::fromLocalFile(document));
            // Until the opener has been run and has finished.
            const bool finished = waitFor([&] {
                // With answer 0 no message ever comes, so the wait ends once the argument was
                // written and the page has no QProcess child left; with answer 3 it ends on the
                // message.
                return messages.count() > 0 || (QFileInfo::exists(folder + QStringLiteral("/handed")) && answer == 0
                                                && page.findChildren<QProcess *>().isEmpty());
            });
            EXPECT_TRUE(finished);
        }
        qputenv("PATH", path);
        // The opener receives the file path in file name encoding, not a file URL.
        EXPECT_EQ(ReadWholeFile(folder + QStringLiteral("/handed")).trimmed(), QFile::encodeName(document));
        if (answer == 0) {
            EXPECT_EQ(messages.count(), 0);
            continue;
        }
        ASSERT_EQ(messages.count(), 1);
        EXPECT_TRUE(messages.texts().at(0).contains(S("No application"))) << messages.texts().at(0).toStdString();
        EXPECT_TRUE(messages.texts().at(0).contains(document));
    }
}

TEST(InformationPageLinkTargets, ABareNameIsFoundInTheProjectsFolderWhetherMarkedAbsoluteOrNot)
{
    struct Row
    {
        bool abs;
        const char *reference;
        const char *target;
    };
    // A reference marked absolute but without a leading slash or scheme is joined to the project
    // folder, with .. collapsed. Absolute paths and URLs come back unchanged, as do the other odd
    // and empty references.
    const Row rows[] = {
        {true, "notes.pdf", "/projects/plant/notes.pdf"},
        {true, "docs/../notes.pdf", "/projects/plant/notes.pdf"},
        {false, "notes.pdf", "/projects/plant/notes.pdf"},
        {true, "/srv/docs/notes.pdf", "/srv/docs/notes.pdf"},
        {true, "https://example.org/notes.pdf", "https://example.org/notes.pdf"},
        {true, "file:///srv/notes.pdf", "file:///srv/notes.pdf"},
        {true, " JaVa\tScript:alert(1)", " JaVa\tScript:alert(1)"},
        {true, "", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.reference);
        TLink link;
        link.SetName(S("n"));
        link.SetAbs(row.abs);
        (row.abs ? link.SetAbsReference(S(row.reference)) : link.SetRelReference(S(row.reference)));
        EXPECT_EQ(LinkTarget(link, S("/projects/plant")), S(row.target));
    }
    // The page's anchor leads there too, not to the folder of the page file.
    TLink bare;
    bare.SetName(S("n"));
    bare.SetAbs(true);
    bare.SetAbsReference(S("notes.pdf"));
    // The anchor's href carries the resolved path, and its target is the VTLNew window that
    // createWindow handles above.
    EXPECT_EQ(LinkMarkup(bare, S("/projects/plant")),
              S("<a href=\"/projects/plant/notes.pdf\" target=\"VTLNew\">n</a><br>"));
}
