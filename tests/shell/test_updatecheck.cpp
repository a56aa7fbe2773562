/*
 * Tests the update check in two parts. First, ShouldOfferUpdate compares a reply's text with this
 * build's version. Then UpdateCheck runs a real HTTP exchange against LoopbackServer, a local
 * QTcpServer that records the request and sends a fixed reply. RunCheck drives each check through
 * its own event loop until finished, with a time limit. MessageRecorder answers and records the
 * prompt, and an injected URL opener records the address instead of opening it.
 */
#include "shell/updatecheck.h"

#include "support/messages.h"
#include "support/version.h"

#include "testsupport.h"

#include <QEventLoop>
#include <QNetworkProxy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(UpdateCheck, OffersOnlyAVersionThatSortsAfterOurs)
{
    struct Row
    {
        const char *response;
        bool offer;
    };
    // A version followed by a line break counts as newer than the bare version, while an empty
    // reply is never offered.
    const Row rows[] = {
        {"2.1.0800", false},
        {"2.1.0900", true},
        {"2.2", true},
        {"2.1.800", false}, // digit runs compare as numbers
        {"2.1.0700", false},
        {"2.1.0800\n", true},
        {"2.1.0800\r\n", true},
        {"", false},
    };
    for (const Row &row : rows)
        EXPECT_EQ(ShouldOfferUpdate(S(row.response), VersionText()), row.offer) << row.response;
}

/// An HTTP server on the loopback that answers every request with one fixed reply, or never.
class LoopbackServer
{
public:
    // The server listens on any free loopback port, which address() reads back. An empty reply
    // means it never answers, which is how a silent server is built.
    explicit LoopbackServer(QByteArray reply) : m_reply(std::move(reply))
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            QTcpSocket *socket = m_server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                request += socket->readAll();
                // The reply waits for the blank line that ends the headers, and the whole request
                // is kept in request for the tests to inspect.
                if (!m_reply.isEmpty() && request.contains("\r\n\r\n")) {
                    socket->write(m_reply);
                    // Disconnecting after the reply matches the Connection: close header that
                    // HttpReply sends.
                    socket->disconnectFromHost();
                }
            });
        });
    }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

    QByteArray request;

private:
    QTcpServer m_server;
    QByteArray m_reply;
};

QByteArray HttpReply(const char *status, const QByteArray &body)
{
    // Content-Length is the body's size in bytes, so the client reads exactly the body.
    return QByteArray("HTTP/1.1 ") + status + "\r\nContent-Type: text/plain\r\nContent-Length: "
           + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

/// Runs the check to its end; false when it did not start or did not finish in time.
bool RunCheck(UpdateCheck &check, const QString &server)
{
    QEventLoop loop;
    bool finished = false;
    // The connection is made before start(), so a check that finishes at once is not missed.
    QObject::connect(&check, &UpdateCheck::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer::singleShot(10000, &loop, &QEventLoop::quit); // a broken check must not hang the run
    // A check that refuses to start returns at once, without entering the loop.
    if (!check.start(server))
        return false;
    loop.exec();
    return finished;
}

class UpdateCheckServer : public ::testing::Test
{
protected:
    void SetUp() override { QNetworkProxy::setApplicationProxy(QNetworkProxy::NoProxy); }
    void TearDown() override { QNetworkProxy::setApplicationProxy(QNetworkProxy::DefaultProxy); }
};

TEST_F(UpdateCheckServer, AsksForTheVersionAndOffersTheDownload)
{
    struct Row
    {
        const char *status;
        bool prompt;
    };
    const Row rows[] = {{"200 OK", true}, {"404 Not Found", false}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.status);
        LoopbackServer server(HttpReply(row.status, "2.2\r\n"));
        MessageRecorder messages;
        // The scripted Yes lets the offer go on to the URL opener.
        messages.script({mbYes});
        QStringList opened;
        UpdateCheck check;
        // The opener records the address and reports success, so no browser is started.
        check.setUrlOpener([&](const QString &address) {
            opened << address;
            return true;
        });

        // The base address ends in a slash. The request line shows the version file's path
        // appended to it.
        ASSERT_TRUE(RunCheck(check, server.address() + S("/")));

        EXPECT_TRUE(server.request.startsWith("GET /system/viewerversion.txt HTTP/1.1\r\n")) << server.request.data();
        EXPECT_TRUE(server.request.contains("\r\nAccept: text/html, */*\r\n"));
        EXPECT_TRUE(server.request.contains("\r\nUser-Agent: Mozilla/5.0 (Windows NT) Vantrel\r\n"));
        if (!row.prompt) {
            EXPECT_EQ(messages.count(), 0);
            EXPECT_TRUE(opened.isEmpty());
            continue;
        }
        ASSERT_EQ(messages.count(), 1);
        const MessageRequest &asked = messages.requests().front();
        // The reply body, including its line break, appears unchanged inside the prompt.
        EXPECT_EQ(asked.text, S("Update 2.2\r\n is available for download - connect to website?"));
        EXPECT_EQ(asked.kind, MessageKind::Information);
        EXPECT_EQ(asked.buttons, MessageButtons(mbYes | mbCancel));
        EXPECT_EQ(asked.defaultButton, mbCancel);
        EXPECT_EQ(opened, QStringList{server.address() + S("/go.php?to=download")});
    }
}

TEST_F(UpdateCheckServer, NoServerNoCheckAndASilentServerTimesOutSilently)
{
    MessageRecorder messages;
    UpdateCheck unconfigured;
    // An empty server address makes start() return false.
    EXPECT_FALSE(unconfigured.start(QString()));

    LoopbackServer server{QByteArray()};
    UpdateCheck check;
    // With a 200 ms timeout against a server that never answers, the check still finishes, shows
    // nothing, and RunCheck returns true.
    check.setTimeout(200);
    EXPECT_TRUE(RunCheck(check, server.address()));
    EXPECT_TRUE(server.request.startsWith("GET "));
    EXPECT_EQ(messages.count(), 0);
}

} // namespace
