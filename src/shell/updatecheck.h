#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

/// True when the server's answer sorts after our version (digit runs as numbers), so the user is
/// offered the download.
bool ShouldOfferUpdate(const QString &response, const QString &version);

/// Asks the update server for the newest version without blocking the window; one check per
/// object. Failures and time-outs end the check silently.
class UpdateCheck : public QObject
{
    Q_OBJECT
public:
    explicit UpdateCheck(QObject *parent = nullptr);
    ~UpdateCheck() override;

    /// Sends the request to the server (scheme and host, e.g. "https://example.org"). Returns
    /// false, and sends nothing, when the address is empty or not a web address.
    bool start(const QString &server);
    /// Longest wait for the whole answer; 5 seconds unless set.
    void setTimeout(int msecs) { m_timeoutMsecs = msecs; }
    /// Opens the download page after a Yes; OpenURLInBrowser unless replaced.
    void setUrlOpener(std::function<bool(const QString &)> opener) { m_openUrl = std::move(opener); }

signals:
    /// The check is over, whatever its outcome.
    void finished();

private:
    void replyFinished();

    QNetworkAccessManager *m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer *m_timer = nullptr;
    QString m_server;
    int m_timeoutMsecs = 5000;
    std::function<bool(const QString &)> m_openUrl;
    bool m_tooLarge = false;
};

/// The check of the first activation, to the server in the AppSettings entry "UpdateServer";
/// nothing happens when the entry is empty. The check lives under parent and removes itself.
void StartUpdateCheck(QObject *parent);
