#include "shell/elementbrowserframe.h"

#include "browser/informationpage.h"
#include "shell/projectfiles.h"
#include "shell/startuptiming.h"
#include "support/environment.h"
#include "support/messages.h"

#include <QFileInfo>
#include <QLayout>
#include <QMetaObject>
#include <QPalette>
#include <QPointer>
#include <QProcess>
#include <QStandardPaths>
#include <QFontDatabase>
#include <QFontInfo>
#include <QVBoxLayout>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace {

const QUrl kBlank(QStringLiteral("about:blank"));

/// Nothing the page links to is started by the web engine itself: every address passes our check.
void refuseUnknownSchemes(QWebEnginePage *page)
{
    page->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
}

} // namespace

// ---- TInformationWebPage

TInformationWebPage::TInformationWebPage(QObject *parent)
    : QWebEnginePage(parent)
    , m_opener([this](const QString &target) { return openOnDesktop(target); })
{
    refuseUnknownSchemes(this);
}

bool TInformationWebPage::openOnDesktop(const QString &target)
{
    // The desktop's opener says only when it is done whether an application took the target;
    // the toolkit's own call reports nothing but having started it.
    const QString opener = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (opener.isEmpty())
        return OpenURLInBrowser(target);
    auto *process = new QProcess(this);
    process->setProgram(opener);
    process->setArguments({target});
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    connect(process, &QProcess::finished, this, [process, target](int exitCode, QProcess::ExitStatus status) {
        process->deleteLater();
        if (status == QProcess::NormalExit && exitCode == 0)
            return;
        MessageDlg(QStringLiteral("No application on this desktop could open \"%1\".").arg(target),
                   MessageKind::Warning, mbOK);
    });
    connect(process, &QProcess::errorOccurred, this, [process, target](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        MessageDlg(QStringLiteral("The link \"%1\" could not be opened: %2").arg(target, process->errorString()),
                   MessageKind::Warning, mbOK);
    });
    process->start();
    return true;
}

void TInformationWebPage::followLink(const QUrl &url)
{
    // A message box inside a navigation callback would spin the event loop inside the engine's call.
    QMetaObject::invokeMethod(
        this,
        [this, url] {
            const QString target = PageLinkTarget(url);
            if (target.isEmpty()) {
                MessageDlg(QStringLiteral("The link \"%1\" is neither a file nor a web address and is not opened.")
                               .arg(url.toDisplayString()),
                           MessageKind::Warning, mbOK);
                return;
            }
            if (url.isLocalFile() && !QFileInfo::exists(target)) {
                MessageDlg(QStringLiteral("The file \"%1\" that the link points to does not exist.").arg(target),
                           MessageKind::Warning, mbOK);
                return;
            }
            if (!m_opener || !m_opener(target))
                MessageDlg(QStringLiteral("The link \"%1\" could not be opened.").arg(target), MessageKind::Warning, mbOK);
        },
        Qt::QueuedConnection);
}

bool TInformationWebPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    if (!isMainFrame)
        return false;
    if (!m_pageUrl.isEmpty() && url.adjusted(QUrl::RemoveFragment) == m_pageUrl)
        return true;
    // The blank page only when the frame asks for it, never by going back to it.
    if (url == kBlank && type == NavigationTypeTyped)
        return true;
    if (type == NavigationTypeLinkClicked)
        followLink(url);
    return false;
}

QWebEnginePage *TInformationWebPage::createWindow(WebWindowType type)
{
    return new TLinkWindowPage(this);
}

// ---- TLinkWindowPage

TLinkWindowPage::TLinkWindowPage(TInformationWebPage *owner)
    : QWebEnginePage(owner->profile(), owner)
    , m_owner(owner)
{
    // Nothing ever runs in it, whatever address it is given.
    settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    refuseUnknownSchemes(this);
    // Some new windows are given their address without a navigation request.
    connect(this, &QWebEnginePage::urlChanged, this, &TLinkWindowPage::hand);
}

bool TLinkWindowPage::acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame)
{
    hand(url);
    return false;
}

void TLinkWindowPage::hand(const QUrl &url)
{
    if (m_handed || url.isEmpty() || url == kBlank)
        return;
    m_handed = true;
    m_owner->followLink(url);
    deleteLater();
}

// ---- TElementBrowserFrame

TElementBrowserFrame::TElementBrowserFrame(QWidget *parent)
    : QWidget(parent)
{
    setToolTip(InformationFrameHint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // White as the empty page, until the web engine is there.
    setAutoFillBackground(true);
    QPalette blank = palette();
    blank.setColor(QPalette::Window, Qt::white);
    setPalette(blank);
    // Starting the web engine takes long; the first diagram does not wait for it. A frame of a
    // window whose diagram is never painted gets it at its first use.
    AfterFirstDiagramPaint([frame = QPointer<TElementBrowserFrame>(this)] {
        if (frame)
            frame->ensureView();
    });
}

TElementBrowserFrame::~TElementBrowserFrame() = default;

void TElementBrowserFrame::ensureView() const
{
    if (m_view)
        return;
    auto *self = const_cast<TElementBrowserFrame *>(this);
    m_view = new QWebEngineView(self);
    m_view->setObjectName(QStringLiteral("WebBrowser1"));
    // No Back, Reload, Save or View Source: the view shows the page and nothing else.
    m_view->setContextMenuPolicy(Qt::NoContextMenu);
    m_page = new TInformationWebPage(m_view);
    m_view->setPage(m_page);
    // The page asks for a plain sans-serif face the engine does not take from its head; the
    // desktop's own face reads like the rest of the window.
    const QFont general = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    m_page->settings()->setFontFamily(QWebEngineSettings::StandardFont, general.family());
    m_page->settings()->setFontFamily(QWebEngineSettings::SansSerifFont, general.family());
    m_page->settings()->setFontSize(QWebEngineSettings::DefaultFontSize, QFontInfo(general).pixelSize());
    self->layout()->addWidget(m_view);
    if (m_pendingUrl.isValid()) {
        m_page->setPageUrl(m_pendingUrl);
        m_view->setUrl(m_pendingUrl);
    }
}

QWebEngineView *TElementBrowserFrame::view() const
{
    ensureView();
    return m_view;
}

TInformationWebPage *TElementBrowserFrame::page() const
{
    ensureView();
    return m_page;
}

std::function<QStringList(const TAbstractElement *)> InformationPageAddition;

void TElementBrowserFrame::ClearInformation()
{
    if (!m_view) {
        // Written as always, shown once the web engine is there.
        m_pendingUrl = QUrl();
        m_pendingUrl = QUrl::fromLocalFile(WriteInformationPage(ClearInformationHtml()));
        return;
    }
    WriteAndShowPage(ClearInformationHtml());
}

void TElementBrowserFrame::DisplayInformation(TAbstractElement *element)
{
    if (!element) {
        ClearInformation();
        return;
    }
    TPageContext context;
    context.Project = CurrentProject.Project.get();
    context.ProjectDirectory = ProjectDirectory;
    if (InformationPageAddition)
        context.ExtraLines = InformationPageAddition(element);
    WriteAndShowPage(DisplayInformationHtml(element, context));
}

void TElementBrowserFrame::WriteAndShowPage(const QString &html)
{
    m_pendingUrl = QUrl();
    ensureView();
    m_view->setUrl(kBlank);
    const QUrl url = QUrl::fromLocalFile(WriteInformationPage(html));
    m_page->setPageUrl(url);
    m_view->setUrl(url);
}
