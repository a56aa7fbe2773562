/*
 * Asks the update server for a newer version in the background. start sends one request and arms a
 * timer; the timer or an over-long download aborts the reply. replyFinished then either ends
 * silently or, when the answer sorts after the running version, asks the user and opens the
 * download page. finished follows the handled reply, and StartUpdateCheck uses it to delete the
 * check.
 */
#include "shell/updatecheck.h"

#include "shell/makerweb.h"

#include "settings/settingsstore.h"
#include "support/environment.h"
#include "support/messages.h"
#include "support/strlib.h"
#include "support/version.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

namespace {

const QString kNoAnswer = QStringLiteral("Failed to connect");
// A version text is a few bytes; anything much longer is some other page and not worth reading.
constexpr qint64 kMaxAnswerBytes = 4096;

} // namespace

bool ShouldOfferUpdate(const QString &response, const QString &version)
{
    // An answer that is exactly the failure text never offers an update, whatever the comparison
    // would say.
    return response != kNoAnswer && NaturalCompare(response, version) > 0;
}

UpdateCheck::UpdateCheck(QObject *parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this)), m_timer(new QTimer(this)),
      m_openUrl(OpenURLInBrowser)
{
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (m_reply)
            m_reply->abort(); // ends in replyFinished with an error, which is silent
    });
}

UpdateCheck::~UpdateCheck() = default;

bool UpdateCheck::start(const QString &server)
{
    // A reply still running means this object is already checking, so a second start is refused.
    if (m_reply)
        return false;
    m_server = WebServerBase(server);
    if (m_server.isEmpty())
        return false;
    const QUrl url(m_server + QStringLiteral("/system/viewerversion.txt"));

    QNetworkRequest request(url);
    request.setRawHeader("Accept", "text/html, */*");
    request.setRawHeader("User-Agent", "Mozilla/5.0 (Windows NT) Vantrel");
    m_reply = m_manager->get(request);
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this](qint64 received, qint64) {
        // Counts the bytes received so far; past 4096 the reply is aborted, and the flag makes the
        // result silent.
        if (received > kMaxAnswerBytes && m_reply) {
            m_tooLarge = true;
            m_reply->abort();
        }
    });
    connect(m_reply, &QNetworkReply::finished, this, &UpdateCheck::replyFinished);
    m_timer->start(m_timeoutMsecs);
    return true;
}

void UpdateCheck::replyFinished()
{
    m_timer->stop();
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError || m_tooLarge) {
        emit finished();
        return;
    }
    const QString answer = QString::fromUtf8(reply->readAll());
    if (ShouldOfferUpdate(answer, VersionText())) {
        const MessageButton choice =
            MessageDlg(QStringLiteral("Update %1 is available for download - connect to website?").arg(answer),
                       MessageKind::Information, mbYes | mbCancel, 0, mbCancel);
        if (choice == mbYes && m_openUrl)
            m_openUrl(m_server + QStringLiteral("/go.php?to=download"));
    }
    emit finished();
}

void StartUpdateCheck(QObject *parent)
{
    const QString server = MakerServer();
    if (server.isEmpty())
        return;
    auto *check = new UpdateCheck(parent);
    QObject::connect(check, &UpdateCheck::finished, check, &QObject::deleteLater);
    // start failed, so finished never comes and the deleteLater connection would never fire; the
    // check is deleted here instead.
    if (!check->start(server))
        delete check;
}
