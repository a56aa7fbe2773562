#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

class QAction;
class QTextBrowser;

/// Shows the help page of a help context number; unknown numbers show the contents page.
void ShowHelpContext(int context);
void ShowHelpContents();

/// The help window's title for a page of that title.
QString HelpWindowTitle(const QString &pageTitle);

/// The page of a help context number ("qrc:/help/..."); the contents page for unknown numbers.
QUrl HelpPageUrl(int context);

/// The help window: our help pages in a browser with Back, Forward and Home; never modal.
class HelpWindow : public QWidget
{
    Q_OBJECT
public:
    explicit HelpWindow(QWidget *parent = nullptr);

    void showPage(const QUrl &page);
    QTextBrowser *browser() const { return m_browser; }

    /// The one help window, created on first use.
    static HelpWindow *instance();

private:
    QTextBrowser *m_browser = nullptr;
    QAction *m_back = nullptr;
    QAction *m_forward = nullptr;
};
