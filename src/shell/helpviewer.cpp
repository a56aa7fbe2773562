/*
 * Maps help context numbers to pages built into the program's resources and shows them in one
 * shared help window that never blocks the others. ShowHelpContext gets or creates that window
 * through HelpWindow::instance, points its browser at the page HelpPageUrl picks and brings the
 * window to the front. Every path that builds a page address or a window runs InitHelpResources
 * first, so the qrc:/help/ paths resolve before the browser reads them. Back and Forward follow
 * the browser's history signals, and the window title follows each page's own title through
 * HelpWindowTitle.
 */
#include "shell/helpviewer.h"

#include <QAction>
#include <QHash>
#include <QPointer>
#include <QShortcut>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

// The pages live in a static library; nothing else would pull them into the program.
// (The macro must not stand in a namespace.)
static void InitHelpResources()
{
    // A function-local static, so the flag survives between calls and the registration runs only
    // on the first one.
    static bool done = false;
    if (!done) {
        Q_INIT_RESOURCE(help);
        done = true;
    }
}

namespace {

// Shown for any context number the table lacks, and by the Contents button.
const QString kContentsPage = QStringLiteral("index.html");

// Built on the first call and kept; each key is a context number callers pass, each value a file
// under qrc:/help/.
const QHash<int, QString> &ContextPages()
{
    static const QHash<int, QString> pages = {
        {10, QStringLiteral("gettingstarted.html")},
        {1010, QStringLiteral("mainwindow.html")},
        {5012, QStringLiteral("conditiontypes.html")},
        {12010, QStringLiteral("colorsandsizes.html")},
        {12020, QStringLiteral("elementappearance.html")},
        {13010, QStringLiteral("searchandlist.html")},
        {15010, QStringLiteral("quantification.html")},
        {15060, QStringLiteral("managementeffect.html")},
        {16010, QStringLiteral("riskmatrix.html")},
        {32000, QStringLiteral("terminology.html")},
        {50001, QStringLiteral("bitmaptoolarge.html")},
    };
    return pages;
}

QUrl PageUrl(const QString &page)
{
    // Page names are relative to the help folder: "index.html" becomes qrc:/help/index.html.
    return QUrl(QStringLiteral("qrc:/help/") + page);
}

} // namespace

QString HelpWindowTitle(const QString &pageTitle)
{
    const QString window = QStringLiteral("Vantrix Help");
    // The contents page is called as the window is.
    if (pageTitle.isEmpty() || pageTitle == window)
        return window;
    return window + QStringLiteral(" - ") + pageTitle;
}

QUrl HelpPageUrl(int context)
{
    InitHelpResources();
    // value() with a default, so an unknown number, such as the -1 from ShowHelpContents, yields
    // the contents page.
    return PageUrl(ContextPages().value(context, kContentsPage));
}

HelpWindow::HelpWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    InitHelpResources();
    setWindowTitle(QStringLiteral("Vantrix Help"));
    resize(720, 640);

    m_browser = new QTextBrowser(this);
    // Links to outside sources open in the desktop's browser instead of inside this window.
    m_browser->setOpenExternalLinks(true);
    // Relative links and images inside the pages resolve against the help folder.
    m_browser->setSearchPaths({QStringLiteral(":/help")});

    auto *toolBar = new QToolBar(this);
    m_back = toolBar->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Back"),
                                m_browser, &QTextBrowser::backward);
    m_forward = toolBar->addAction(style()->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Forward"),
                                   m_browser, &QTextBrowser::forward);
    toolBar->addAction(style()->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("Contents"), this,
                       [this] { showPage(PageUrl(kContentsPage)); });
    m_back->setShortcut(QKeySequence::Back);
    m_forward->setShortcut(QKeySequence::Forward);
    // Both start disabled; the browser's availability signals below switch them on once there is
    // history.
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QAction::setEnabled);
    // Runs on every new page, so following a link or going Back also renames the window.
    connect(m_browser, &QTextBrowser::sourceChanged, this,
            [this] { setWindowTitle(HelpWindowTitle(m_browser->documentTitle())); });
    // Closed from the keyboard as other windows of the desktop are.
    QList<QKeySequence> closing{QKeySequence(Qt::Key_Escape), QKeySequence(Qt::CTRL | Qt::Key_W)};
    // The platform's own Close keys are added, skipping any already listed.
    for (const QKeySequence &keys : QKeySequence::keyBindings(QKeySequence::Close))
        if (!closing.contains(keys))
            closing << keys; // the same keys twice would be ambiguous and do nothing
    for (const QKeySequence &keys : closing) {
        auto *shortcut = new QShortcut(keys, this);
        // Window context: the keys act anywhere in this window, not only in the focused widget.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, &QWidget::close);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolBar);
    layout->addWidget(m_browser);
}

void HelpWindow::showPage(const QUrl &page)
{
    m_browser->setSource(page);
}

HelpWindow *HelpWindow::instance()
{
    // QPointer turns null when the window is deleted, so a call after the user closed it builds a
    // fresh one.
    static QPointer<HelpWindow> window;
    if (!window) {
        window = new HelpWindow;
        // Closing deletes the window, which empties the QPointer above.
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    return window;
}

void ShowHelpContext(int context)
{
    HelpWindow *window = HelpWindow::instance();
    // An open window is reused: it moves to the new page and is raised and activated rather than a
    // second window opening.
    window->showPage(HelpPageUrl(context));
    window->show();
    window->raise();
    window->activateWindow();
}

void ShowHelpContents()
{
    // -1 is no key of the context table, so this shows the contents page.
    ShowHelpContext(-1);
}
