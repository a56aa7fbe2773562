// The published pages in a real browser engine: what a reader clicks, follows and types.
#include "graphics/finder.h"
#include "options/options.h"
#include "publish/publisher.h"
#include "settings/settingsstore.h"
#include "shell/openedwindow.h"
#include "shell/publishaction.h"
#include "testsupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QMenu>
#include <QProgressDialog>
#include <QTimer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <gtest/gtest.h>

namespace {

// Spins the event loop in 50 ms slices until done returns true or the deadline passes, then asks
// done once more, so a result reached at the deadline still counts; the default wait is 30 s.
bool waitFor(const std::function<bool()> &done, int milliseconds = 30000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return done();
}

/// A page that keeps what a reader would never want to see: console messages, dialogs, and the
/// loads the security policy refused.
class ReaderPage : public QWebEnginePage
{
public:
    // Installs the watcher script and counts finished loads, keeping whether the last one
    // succeeded.
    ReaderPage()
    {
        // Runs before the page's own script and outside its policy: records every refusal.
        QWebEngineScript watcher;
        watcher.setName(QStringLiteral("policy-watcher"));
        // DocumentCreation runs the watcher before any page script, and MainWorld puts
        // window.__refused where the scripts sent through run can read it.
        watcher.setInjectionPoint(QWebEngineScript::DocumentCreation);
        watcher.setWorldId(QWebEngineScript::MainWorld);
        watcher.setSourceCode(QStringLiteral(
            "window.__refused = [];"
            "document.addEventListener('securitypolicyviolation', function (e) {"
            "  window.__refused.push(e.violatedDirective + ' ' + e.blockedURI); });"));
        scripts().insert(watcher);
        // loads only grows, so open and waitForUrl can wait for a load newer than the one they
        // saw.
        connect(this, &QWebEnginePage::loadFinished, this, [this](bool ok) {
            ++loads;
            lastLoadOk = ok;
        });
    }

    // Each line is "level source:line message" with the level as its number, which expectQuiet
    // tests by the first character.
    QStringList console;
    QStringList dialogs;
    int loads = 0;
    bool lastLoadOk = false;

    // Blocks in waitFor until the callback delivers the result; without a result within 30 s it
    // returns an empty QVariant.
    QVariant run(const QString &script)
    {
        QVariant result;
        bool done = false;
        runJavaScript(script, [&](const QVariant &value) {
            result = value;
            done = true;
        });
        waitFor([&] { return done; });
        return result;
    }

    // True only when a newer load finishes within the wait and reports success.
    bool open(const QUrl &url)
    {
        const int before = loads;
        load(url);
        return waitFor([&] { return loads > before; }) && lastLoadOk;
    }

    /// Waits until the page shows url (a followed link) and its script has run.
    bool waitForUrl(const QString &fileName)
    {
        return waitFor([&] {
            // After a followed link the URL alone does not show the new document is ready, so the
            // loading flag and readyState are checked too.
            return QFileInfo(url().toLocalFile()).fileName() == fileName && loads > 0 && !isLoading()
                && run(QStringLiteral("document.readyState")).toString() == QLatin1String("complete");
        });
    }

protected:
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString &message, int line,
                                  const QString &source) override
    {
        console << QStringLiteral("%1 %2:%3 %4").arg(int(level)).arg(source).arg(line).arg(message);
    }
    // Alerts are recorded instead of shown, so any alert a page runs leaves a trace for
    // expectQuiet.
    void javaScriptAlert(const QUrl &, const QString &message) override { dialogs << message; }
    bool javaScriptConfirm(const QUrl &, const QString &message) override
    {
        // Confirm dialogs are recorded and declined.
        dialogs << message;
        return false;
    }
};

class PublishedPagesTest : public ::testing::Test
{
protected:
    // Each test publishes the fixture with descriptions into a fresh folder, so panels and search
    // include description text.
    void SetUp() override
    {
        const QString file = TestDataPath(QStringLiteral("publish/hostile_markup.vtlx"));
        m_opened = OpenProjectWithOptions(file);
        ASSERT_TRUE(m_opened.Loaded);
        m_folder = MakeTempFolder(QStringLiteral("published-pages")) + QStringLiteral("/site");
        PublishOptions options;
        options.projectFile = file;
        options.descriptions = true;
        ASSERT_EQ(PublishProject(*m_opened.Project, m_folder, options), PublishResult::Done);
    }

    QUrl pageUrl(const QString &name) const { return QUrl::fromLocalFile(QDir(m_folder).filePath(name)); }

    /// Nothing went wrong on the page: no console error or warning, no refused load, no dialog.
    void expectQuiet(ReaderPage &page, const char *where)
    {
        // The watcher's list joined by newlines must be empty: the policy refused nothing.
        EXPECT_EQ(page.run(QStringLiteral("window.__refused.join('\\n')")).toString(), QString()) << where;
        for (const QString &line : page.console)
            EXPECT_FALSE(line.startsWith(QLatin1Char('1')) || line.startsWith(QLatin1Char('2'))) << where << ": " << line.toStdString();
        EXPECT_EQ(page.dialogs, QStringList()) << where;
    }

    TOpenedProject m_opened;
    QString m_folder;
};

/// Script that clicks the element whose text or label is exactly text, as a reader's click does.
QString clickScript(const QString &selector, const QString &label)
{
    // selector is wrapped in single quotes, so it must not contain one, and label must already be
    // a JavaScript literal, as jsString makes. aria-label is preferred to the text, and the click
    // bubbles and is cancelable like a reader's.
    return QStringLiteral("(function () { var all = document.querySelectorAll(%1);"
                          "for (var i = 0; i < all.length; ++i) {"
                          "  var e = all[i]; var name = e.getAttribute('aria-label') || e.textContent;"
                          "  if (name === %2) { e.dispatchEvent(new MouseEvent('click', {bubbles: true, cancelable: true, view: window}));"
                          "    return true; } }"
                          "return false; })()")
        .arg(QStringLiteral("'") + selector + QStringLiteral("'"), label);
}

/// A JavaScript string literal of text (JSON's rules are JavaScript's).
QString jsString(const QString &text)
{
    // Escapes only the double quote and backslash, so a"b becomes "a\"b".
    QString quoted = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    return quoted + QLatin1Char('"');
}

// The heading of the panel section now shown, or '' when every section is hidden.
const QString kVisibleSection = QStringLiteral(
    "(function () { var s = document.querySelector('#panel .info:not([hidden])'); return s ? s.querySelector('h3').textContent : ''; })()");

} // namespace

TEST_F(PublishedPagesTest, ClickingAnElementShowsItsPageAndALinkLeadsToTheOtherDiagram)
{
    ReaderPage page;
    ASSERT_TRUE(page.open(pageUrl(QStringLiteral("javascript:alert(9).html"))));
    EXPECT_EQ(page.title(), S("javascript:alert(9) \u2013 Plant <script>alert('project')</script>"));
    // No section is shown before anything is clicked.
    EXPECT_EQ(page.run(kVisibleSection).toString(), QString());
    // Every element is a link the keyboard reaches, in the page's order.
    EXPECT_TRUE(page.run(QStringLiteral("Array.from(document.querySelectorAll('.hot a')).every(function (a) {"
                                        " return a.tabIndex === 0 && a.hasAttribute('href'); })")).toBool());

    // The hostile name is a label, and its page shows it as text.
    const QString name = S("<script>alert(1)</script>");
    ASSERT_TRUE(page.run(clickScript(QStringLiteral(".hot a"), jsString(S("Initial Event: ") + name))).toBool());
    EXPECT_TRUE(waitFor([&] { return page.run(kVisibleSection).toString() == name; }));
    // Clicking puts the element's id, which starts with "e", into the URL fragment.
    EXPECT_TRUE(page.url().fragment().startsWith(QLatin1Char('e')));
    // The description opens with its button, as text.
    EXPECT_TRUE(page.run(clickScript(QStringLiteral("#panel .info:not([hidden]) button.more"), jsString(QStringLiteral("Show the text")))).toBool());
    // The button reveals the hidden part of the description.
    EXPECT_EQ(page.run(QStringLiteral("document.querySelector('#panel .info:not([hidden]) .more-text').hidden")).toBool(), false);
    const QString panelText = page.run(QStringLiteral("document.getElementById('panel').innerText")).toString();
    // The closing script tag from the description shows in innerText, so it was kept as text
    // rather than parsed as markup.
    EXPECT_TRUE(panelText.contains(S("</script><script>alert(2)</script>"))) << panelText.toStdString();
    EXPECT_TRUE(panelText.contains(S("Click \"me\""))) << panelText.toStdString();
    // Its javascript: link goes nowhere.
    EXPECT_TRUE(page.run(clickScript(QStringLiteral("#panel a"), jsString(S("Click \"me\"")))).toBool());
    // Waits a fixed 300 ms so that any navigation or script started by the click has time to
    // happen.
    waitFor([] { return false; }, 300);
    // No inline script element exists after the click.
    EXPECT_EQ(page.run(QStringLiteral("document.querySelectorAll('script:not([src])').length")).toInt(), 0);

    // The condition in both diagrams: its page links to the other diagram, which opens showing it.
    const QString shared = S("Ärger  Öl");
    ASSERT_TRUE(page.run(clickScript(QStringLiteral(".hot a"), jsString(S("Intermediate Event: ") + shared))).toBool());
    EXPECT_TRUE(waitFor([&] { return page.run(kVisibleSection).toString() == shared; }));
    expectQuiet(page, "first diagram");
    // The link to the other diagram is found by its name, "../index".
    ASSERT_TRUE(page.run(clickScript(QStringLiteral("#panel .info:not([hidden]) .shown-in a"), jsString(QStringLiteral("../index")))).toBool());
    ASSERT_TRUE(page.waitForUrl(QStringLiteral("_._index.html")));
    // The other page opens with the same element's section shown and its link marked current.
    EXPECT_TRUE(waitFor([&] { return page.run(kVisibleSection).toString() == shared; }));
    EXPECT_EQ(page.run(QStringLiteral("document.querySelector('.hot a.current').getAttribute('aria-label')")).toString(),
              S("Intermediate Event: ") + shared);
    EXPECT_EQ(page.title(), S("../index \u2013 Plant <script>alert('project')</script>"));

    // Zoom keeps the picture vector: the element grows with it.
    const QString width = QStringLiteral("document.querySelector('#picture svg').getBoundingClientRect().width");
    const double before = page.run(width).toDouble();
    ASSERT_TRUE(page.run(clickScript(QStringLiteral("#zoom-in"), jsString(QStringLiteral("Zoom in")))).toBool());
    // One zoom step scales the picture by 1.25, to within a pixel, because it stays an svg.
    EXPECT_NEAR(page.run(width).toDouble(), before * 1.25, 1.0);
    expectQuiet(page, "second diagram");
}

TEST_F(PublishedPagesTest, SearchFoldsCaseAndAccentsAsFindDoes)
{
    ReaderPage page;
    ASSERT_TRUE(page.open(pageUrl(QStringLiteral("index.html"))));
    EXPECT_EQ(page.run(QStringLiteral("document.querySelector('h1').textContent")).toString(),
              S("Plant <script>alert('project')</script>"));
    // Both diagrams are listed, and at least twelve tables.
    EXPECT_EQ(page.run(QStringLiteral("document.querySelectorAll('ul.diagrams a').length")).toInt(), 2);
    EXPECT_GT(page.run(QStringLiteral("document.querySelectorAll('nav.tables a').length")).toInt(), 11);

    struct Case
    {
        const char *typed;
        bool descriptions;
        QStringList names; ///< the hits' names, in the index's order
    };
    const QString shared = S("Ärger  Öl");
    // Case and accents fold away and runs of spaces collapse, so "arger ol" finds both places of
    // "Ärger  Öl". "uberdruck" hits only with descriptions searched, while "überdruck" finds
    // nothing without them.
    const std::vector<Case> cases = {
        {"arger ol", false, {shared, shared}},
        {"  ÄRGER   öl ", false, {shared, shared}},
        {"alert(1)", false, {S("<script>alert(1)</script>")}},
        {"überdruck", false, {}},
        {"uberdruck", true, {S("<script>alert(1)</script>")}},
        {"nothing like it", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        // The checkbox is set before typing because the search reacts to the input event.
        page.run(QStringLiteral("document.getElementById('search-descriptions').checked = %1;").arg(c.descriptions ? QStringLiteral("true") : QStringLiteral("false")));
        page.run(QStringLiteral("var box = document.getElementById('search-text'); box.value = %1;"
                                "box.dispatchEvent(new Event('input', {bubbles: true}));")
                     .arg(jsString(S(c.typed))));
        // The first child of each hit's list item holds the element's name.
        const QStringList names = page.run(QStringLiteral("Array.from(document.querySelectorAll('#hits li > :first-child'), function (e) { return e.textContent; })"))
                                      .toStringList();
        EXPECT_EQ(names, c.names);
        const QString status = page.run(QStringLiteral("document.getElementById('hits-status').textContent")).toString();
        // The status begins with "No element" exactly when there are no hits.
        EXPECT_EQ(status.startsWith(QLatin1String("No element")), c.names.isEmpty()) << status.toStdString();
    }
    // The same folding as the viewer's Find, character for character.
    for (const char *text : {"  Ärger\u00a0 ÖL\tﬁ ", "ÀÉÎÕÜ çñ", "Straße ΣΑΣ ς", "Ｆｕｌｌ ｗｉｄｔｈ ①"})
        EXPECT_EQ(page.run(QStringLiteral("window.vantrixFold(%1)").arg(jsString(S(text)))).toString(), NormalizedForFind(S(text)))
            << text;

    // A hit leads to the element on its diagram's page.
    page.run(QStringLiteral("var box = document.getElementById('search-text'); box.value = 'relief';"
                            "box.dispatchEvent(new Event('input', {bubbles: true}));"));
    ASSERT_TRUE(page.run(clickScript(QStringLiteral("#hits a"), jsString(QStringLiteral("Relief valve")))).toBool());
    ASSERT_TRUE(page.waitForUrl(QStringLiteral("_._index.html")));
    EXPECT_TRUE(waitFor([&] { return page.run(kVisibleSection).toString() == QLatin1String("Relief valve"); }));
    expectQuiet(page, "search");
}

TEST_F(PublishedPagesTest, EveryPageLoadsQuietly)
{
    ReaderPage page;
    // Every .html page in the folder, and more than ten of them.
    const QStringList files = QDir(m_folder).entryList({QStringLiteral("*.html")}, QDir::Files);
    ASSERT_GT(files.size(), 10);
    for (const QString &file : files) {
        // Console lines are cleared for each page; the refused list starts empty again because the
        // watcher runs on each new document.
        page.console.clear();
        ASSERT_TRUE(page.open(pageUrl(file))) << file.toStdString();
        EXPECT_FALSE(page.title().isEmpty()) << file.toStdString();
        // Our own script ran (the policy let it) and the search index is there.
        EXPECT_TRUE(page.run(QStringLiteral("typeof window.vantrixFold === 'function' && !!window.vantrixSearchIndex")).toBool())
            << file.toStdString();
        expectQuiet(page, file.toUtf8().constData());
    }
    // The watch sees what the policy refuses: script written into the page does not run.
    page.run(QStringLiteral("var s = document.createElement('script'); s.textContent = 'window.__ran = true';"
                            "document.body.appendChild(s);"));
    EXPECT_TRUE(waitFor([&] { return page.run(QStringLiteral("window.__refused.length")).toInt() == 1; }));
    EXPECT_TRUE(page.run(QStringLiteral("window.__refused[0]")).toString().startsWith(QLatin1String("script-src")));
    EXPECT_FALSE(page.run(QStringLiteral("window.__ran === true")).toBool());
}

namespace {

/// Takes the addresses the desktop would open.
class DesktopOpener : public QObject
{
    Q_OBJECT
public:
    // Registers itself as the handler for file URLs, so a file address opened through
    // QDesktopServices reaches open instead of the desktop; the destructor removes it.
    DesktopOpener() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
    ~DesktopOpener() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
    Q_INVOKABLE void open(const QUrl &url) { opened << url; }
    QList<QUrl> opened;
};

class PublishingMainForm : public AnsweredMainForm
{
public:
    QString publishAnswer;
    QString proposedFolder;

protected:
    // Replaces the folder dialog: remembers the proposed folder and answers publishAnswer, where
    // an empty answer acts as a cancelled dialog.
    QString askPublishFolder(const QString &proposed) override
    {
        proposedFolder = proposed;
        return publishAnswer;
    }
};

} // namespace

TEST(PublishFromViewer, FileMenuPublishesAndOpensTheIndex)
{
    AppSettings = std::make_unique<TMySettings>(QStringLiteral("VantraSettings"));
    PublishingMainForm window;
    window.resize(1000, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto *item = window.findChild<QAction *>(QStringLiteral("PublishWeb1"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), S("Publish as &Web Pages..."));
    EXPECT_FALSE(item->isEnabled()); // no project yet
    // In the File menu, after the whole project as one PDF.
    QMenu *file = nullptr;
    for (QObject *owner : item->associatedObjects())
        if (auto *menu = qobject_cast<QMenu *>(owner))
            file = menu;
    ASSERT_NE(file, nullptr);
    const QList<QAction *> items = file->actions();
    const qsizetype at = items.indexOf(item);
    ASSERT_GT(at, 0);
    EXPECT_EQ(items.at(at - 1)->objectName(), S("ExportAllPdf1"));
    // Opening a project enables the menu item.
    window.openAnswer = QStringLiteral(VANTRIX_EXAMPLES "/plant.vtlx");
    window.OpenProject1Click(nullptr);
    ASSERT_TRUE(item->isEnabled());

    DesktopOpener desktop;
    // Cancelled folder dialog: nothing happens.
    item->trigger();
    EXPECT_TRUE(window.proposedFolder.endsWith(S("/plant web pages"))) << window.proposedFolder.toStdString();
    EXPECT_TRUE(desktop.opened.isEmpty());

    const QString folder = MakeTempFolder(QStringLiteral("viewer-publish")) + QStringLiteral("/site");
    window.publishAnswer = folder;
    item->trigger();
    EXPECT_TRUE(QFileInfo(folder + QStringLiteral("/index.html")).isFile());
    // After publishing, the index is handed to the desktop exactly once.
    EXPECT_EQ(desktop.opened, QList<QUrl>({QUrl::fromLocalFile(folder + QStringLiteral("/index.html"))}));
}


TEST(PublishFromViewer, CancelInTheProgressWindowLeavesNothing)
{
    const QString file = TestDataPath(QStringLiteral("publish/hostile_markup.vtlx"));
    TOpenedProject opened = OpenProjectWithOptions(file);
    ASSERT_TRUE(opened.Loaded);
    QWidget parent;
    const QString folder = MakeTempFolder(QStringLiteral("viewer-publish-cancel"));
    DesktopOpener desktop;
    // Cancel as soon as the window lets events through, after the first step.
    QTimer::singleShot(0, &parent, [&parent] {
        if (auto *progress = parent.findChild<QProgressDialog *>())
            progress->cancel();
    });
    EXPECT_EQ(PublishWebPages(&parent, *opened.Project, file, folder + QStringLiteral("/site")), PublishResult::Cancelled);
    // The parent folder stays empty and nothing is opened.
    EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
    EXPECT_TRUE(desktop.opened.isEmpty());
}

#include "test_publishedpages.moc"
