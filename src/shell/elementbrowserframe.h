#pragma once

#include <QStringList>
#include <QUrl>
#include <QWebEnginePage>
#include <QWidget>

#include <functional>

class TAbstractElement;
class QWebEngineView;

/// The information page in the view: it stays on the page file; every link opens outside.
class TInformationWebPage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit TInformationWebPage(QObject *parent = nullptr);

    /// The page file the view may show (besides the blank page).
    void setPageUrl(const QUrl &url) { m_pageUrl = url; }
    QUrl pageUrl() const { return m_pageUrl; }
    /// How a permitted link target is opened; the desktop's application unless a test replaces it.
    /// False when it could not be opened (the page then says so).
    void setLinkOpener(std::function<bool(const QString &)> opener) { m_opener = std::move(opener); }

    /// Opens a file or web address outside the view, or refuses anything else with a message.
    /// Done from the event loop, never inside the view's own callbacks.
    void followLink(const QUrl &url);

    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;
    /// A link to a named window ("VTLNew") or any new window: a hidden page that hands its address on.
    QWebEnginePage *createWindow(WebWindowType type) override;

private:
    /// Hands the target to the desktop; when no application takes it, says so once the desktop
    /// has answered. False when it could not be handed on at all.
    bool openOnDesktop(const QString &target);

    QUrl m_pageUrl;
    std::function<bool(const QString &)> m_opener;
};

/// The hidden page of a link opened in a new window: it never loads, it passes the address to
/// its information page and goes.
class TLinkWindowPage : public QWebEnginePage
{
    Q_OBJECT
public:
    explicit TLinkWindowPage(TInformationWebPage *owner);
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    void hand(const QUrl &url);

    TInformationWebPage *m_owner;
    bool m_handed = false;
};

/// Lines every page gets after the element's own (what a comparison says of it); unset unless a
/// comparison is shown.
extern std::function<QStringList(const TAbstractElement *)> InformationPageAddition;

/// The information frame: shows the page of the element clicked in the diagram.
class TElementBrowserFrame : public QWidget
{
    Q_OBJECT
public:
    explicit TElementBrowserFrame(QWidget *parent = nullptr);
    ~TElementBrowserFrame() override;

    /// Writes and shows the empty page.
    void ClearInformation();
    /// Writes and shows the element's page; a null element shows the empty page.
    void DisplayInformation(TAbstractElement *element);
    /// The web view (started here when it is not yet); tests wait on its loadFinished.
    QWebEngineView *view() const;
    TInformationWebPage *page() const;
    /// Starts the web engine's view now rather than after the first diagram or at first use.
    void ensureView() const;

private:
    /// Blank page, then the file written anew, then the file shown. A file that cannot be written
    /// throws EFileError and leaves the blank page.
    void WriteAndShowPage(const QString &html);

    // Made on demand: see ensureView.
    mutable QWebEngineView *m_view = nullptr;
    mutable TInformationWebPage *m_page = nullptr;
    QUrl m_pendingUrl; ///< the empty page written before the view was there
};
