#include "desk/shell/HttpFetch.h"

#include <QEventLoop>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <gtest/gtest.h>

#include <optional>

namespace quiv::test {
namespace {

// A web server on this machine that answers each path with its canned reply; a path it does not
// know it keeps waiting with no answer.
class CannedServer
{
public:
    CannedServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket *socket = m_server.nextPendingConnection())
                QObject::connect(socket, &QTcpSocket::readyRead, socket,
                                 [this, socket] { answer(socket); });
        });
    }

    void reply(const QByteArray &path, const QByteArray &status, const QByteArray &body,
               const QByteArray &headers = {})
    {
        m_replies[path] = "HTTP/1.1 " + status
                          + "\r\nContent-Length: " + QByteArray::number(body.size())
                          + "\r\nConnection: close\r\n" + headers + "\r\n" + body;
    }

    QUrl url(const QString &path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_server.serverPort()).arg(path));
    }

    // Whether a client connects within `ms`, waited for without the event loop.
    bool connectsWithin(int ms) { return m_server.waitForNewConnection(ms); }

    int requests = 0;

private:
    void answer(QTcpSocket *socket)
    {
        QByteArray &request = m_requests[socket];
        request += socket->readAll();
        if (!request.contains("\r\n\r\n"))
            return;
        ++requests;
        const QByteArray path = request.split(' ').value(1);
        if (!m_replies.contains(path))
            return;
        socket->write(m_replies[path]);
        socket->disconnectFromHost();
    }

    QTcpServer m_server;
    QHash<QByteArray, QByteArray> m_replies;
    QHash<QTcpSocket *, QByteArray> m_requests;
};

struct Result
{
    bool ok = false;
    QByteArray body;
};

// Fetches and waits for the answer; nothing when none came (a guard of a minute ends the wait).
std::optional<Result> fetch(const QUrl &url, int timeoutMs = 8000)
{
    QObject context;
    std::optional<Result> result;
    QEventLoop loop;
    desk::fetchAsync(&context, url, timeoutMs, [&](bool ok, const QByteArray &body) {
        result = Result{ok, body};
        loop.quit();
    });
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    return result;
}

TEST(HttpFetch, OnlyAnAnswerOfStatus200Counts)
{
    CannedServer server;
    server.reply("/version", "200 OK", "1.11.0050\n2024-03-04\n");
    server.reply("/missing", "404 Not Found", "<html>Not here</html>");
    server.reply("/moved", "302 Found", {}, "Location: /version\r\n");
    server.reply("/broken", "500 Internal Server Error", "<html>Sorry</html>");

    struct Case
    {
        const char *path;
        bool ok;
        QByteArray body;
    } const cases[] = {
        {"/version", true, "1.11.0050\n2024-03-04\n"},
        {"/moved", true, "1.11.0050\n2024-03-04\n"},
        {"/missing", false, {}},
        {"/broken", false, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<Result> r = fetch(server.url(QLatin1String(c.path)));
        ASSERT_TRUE(r);
        EXPECT_EQ(r->ok, c.ok);
        EXPECT_EQ(r->body, c.body);
    }
}

TEST(HttpFetch, NoAnswerIsAFailure)
{
    // A server that takes the request and never answers, one that is not there, and a scheme
    // that is not the web's.
    CannedServer silent;
    QUrl gone;
    {
        CannedServer closed;
        gone = closed.url(QStringLiteral("/version"));
    }
    for (const QUrl &url : {silent.url(QStringLiteral("/silent")), gone,
                            QUrl(QStringLiteral("file:///etc/hostname"))}) {
        SCOPED_TRACE(url.toString().toStdString());
        const std::optional<Result> r = fetch(url, 1000);
        ASSERT_TRUE(r);
        EXPECT_FALSE(r->ok);
        EXPECT_TRUE(r->body.isEmpty());
    }
    EXPECT_EQ(silent.requests, 1);
}

TEST(HttpFetch, NothingGoesOutBeforeTheEventLoopRuns)
{
    // The window that asks shows first: the request is made once the event loop runs.
    CannedServer server;
    server.reply("/version", "200 OK", "1.11.0050\n");
    QObject window;
    std::optional<Result> result;
    QEventLoop loop;
    desk::fetchAsync(&window, server.url(QStringLiteral("/version")), 8000,
                     [&](bool ok, const QByteArray &body) {
                         result = Result{ok, body};
                         loop.quit();
                     });
    EXPECT_FALSE(server.connectsWithin(300));
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->ok);
    EXPECT_EQ(server.requests, 1);
}

TEST(HttpFetch, NothingRunsForAWindowAlreadyGone)
{
    CannedServer server;
    server.reply("/version", "200 OK", "1.11.0050\n");
    bool ran = false;
    {
        QObject window;
        desk::fetchAsync(&window, server.url(QStringLiteral("/version")), 8000,
                         [&ran](bool, const QByteArray &) { ran = true; });
    }
    // A fetch asked after it is answered in full: the one of the window gone never went out.
    const std::optional<Result> r = fetch(server.url(QStringLiteral("/version")));
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->ok);
    EXPECT_FALSE(ran);
    EXPECT_EQ(server.requests, 1);
}

} // namespace
} // namespace quiv::test
