#include "shell/helpviewer.h"

#include <QAction>
#include <QHash>
#include <QPointer>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>

// The pages live in a static library; nothing else would pull them into the program.
// (The macro must not stand in a namespace.)
static void InitHelpResources()
{
    static bool done = false;
    if (!done) {
        Q_INIT_RESOURCE(help);
        done = true;
    }
}

namespace {

const QString kContentsPage = QStringLiteral("index.html");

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
    return QUrl(QStringLiteral("qrc:/help/") + page);
}

} // namespace

QUrl HelpPageUrl(int context)
{
    InitHelpResources();
    return PageUrl(ContextPages().value(context, kContentsPage));
}

HelpWindow::HelpWindow(QWidget *parent) : QWidget(parent, Qt::Window)
{
    InitHelpResources();
    setWindowTitle(QStringLiteral("Vantrix Help"));
    resize(720, 640);

    m_browser = new QTextBrowser(this);
    m_browser->setOpenExternalLinks(true);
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
    m_back->setEnabled(false);
    m_forward->setEnabled(false);
    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = m_browser->documentTitle();
        setWindowTitle(title.isEmpty() ? QStringLiteral("Vantrix Help")
                                       : QStringLiteral("Vantrix Help - ") + title);
    });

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
    static QPointer<HelpWindow> window;
    if (!window) {
        window = new HelpWindow;
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    return window;
}

void ShowHelpContext(int context)
{
    HelpWindow *window = HelpWindow::instance();
    window->showPage(HelpPageUrl(context));
    window->show();
    window->raise();
    window->activateWindow();
}

void ShowHelpContents()
{
    ShowHelpContext(-1);
}
