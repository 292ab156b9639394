#include "platform/mail/DefaultMailClient.h"
#include "platform/mail/MailMessage.h"
#include "platform/mail/SmtpClient.h"
#include "tests/fixtures/SmtpSink.h"

#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace quiv::mail;
using namespace quiv::test;

namespace {

TEST(MailMessage, UserTextCannotAddHeaders)
{
    MailMessage m;
    m.from = {QStringLiteral("Food\r\nBcc: x@evil.org"), QStringLiteral("me@bank.org")};
    m.to = {{QStringLiteral("Ann \"Boss\" Lee"), QStringLiteral("ann@a.org")},
            {QString(), QStringLiteral("bob@b.org")},
            {QStringLiteral("Zo\u00eb"), QStringLiteral("zoe@c.org")}};
    m.subject = QStringLiteral("Order 5\nX-Injected: yes");
    m.textBody = QStringLiteral("Line one\r\n.\r\nLine three");
    const QByteArray data = buildMessage(m);
    EXPECT_EQ(headerOf(data, "From"), QStringLiteral("\"Food  Bcc: x@evil.org\" <me@bank.org>"));
    EXPECT_EQ(
        headerOf(data, "To"),
        QStringLiteral(
            "\"Ann \"\"Boss\"\" Lee\" <ann@a.org>, bob@b.org, =?UTF-8?B?Wm/Dqw==?= <zoe@c.org>"));
    EXPECT_EQ(headerOf(data, "Subject"), QStringLiteral("Order 5 X-Injected: yes"));
    EXPECT_EQ(headerOf(data, "X-Injected"), QString());
    EXPECT_EQ(headerOf(data, "Bcc"), QString());
    EXPECT_EQ(mimeParts(data).value(0).body, m.textBody.toUtf8());

    // A long subject outside ASCII is split into encoded words that fold the header.
    m.subject = QString(60, QChar(0x00e9));
    const QString subject = headerOf(buildMessage(m), "Subject");
    EXPECT_TRUE(subject.startsWith(QStringLiteral("=?UTF-8?B?")));
    EXPECT_GT(subject.count(QStringLiteral("=?UTF-8?B?")), 1);
}

TEST(DefaultMailClient, EveryValueIsAnArgumentOfItsOwn)
{
    EXPECT_EQ(composeMailArguments({QStringLiteral("a@b.org"), QStringLiteral("--help")},
                                   QStringLiteral("Hi\nthere"), {},
                                   {QStringLiteral("/tmp/a b.pdf")}),
              (QStringList{"--utf8", "--subject", "Hi there", "--attach", "/tmp/a b.pdf", "--to",
                           "a@b.org", "--to", "--help"}));
    // Copies follow the main recipients, each behind its own --cc.
    EXPECT_EQ(composeMailArguments({QStringLiteral("a@b.org")}, {}, {}, {},
                                   {QStringLiteral("c@d.org"), QStringLiteral(" ")}),
              (QStringList{"--utf8", "--to", "a@b.org", "--cc", "c@d.org"}));
}

TEST(Smtp, SignsInWhenAskedAndReportsRefusals)
{
    SmtpSink sink;
    SmtpSettings s;
    s.server = QStringLiteral("127.0.0.1");
    s.port = sink.port();
    s.userName = QStringLiteral("mailer");
    s.password = QStringLiteral("pw");
    MailMessage m;
    m.from = {{}, QStringLiteral("me@bank.org")};
    m.to = {{QStringLiteral("A"), QStringLiteral("a@x.org")}};
    m.cc = {{QStringLiteral("C"), QStringLiteral("c@x.org")}};
    m.subject = QStringLiteral("s");
    sendMail(s, m);
    ASSERT_EQ(sink.messages().size(), 1);
    EXPECT_EQ(sink.messages()[0].rcpt, (QStringList{"a@x.org", "c@x.org"}));
    EXPECT_EQ(sink.messages()[0].authUser, QStringLiteral("mailer"));

    sink.refuseRecipient(QStringLiteral("a@x.org"));
    sink.refuseRecipient(QStringLiteral("c@x.org"));
    EXPECT_THROW(sendMail(s, m), SmtpError);

    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    s.port = closed.serverPort();
    closed.close();
    s.timeoutSeconds = 5;
    EXPECT_THROW(sendMail(s, m), SmtpError);
}

// TLS through a TLS terminator (socat) in front of the sink, with a certificate made for the
// test: trusted through caFile it works, untrusted it is refused.
TEST(Smtp, ImplicitTls)
{
    QTemporaryDir dir;
    const QString key = dir.path() + QStringLiteral("/key.pem");
    const QString cert = dir.path() + QStringLiteral("/cert.pem");
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                   "/CN=localhost", "-addext", "subjectAltName=DNS:localhost", "-keyout", key,
                   "-out", cert});
    ASSERT_TRUE(openssl.waitForFinished(60000));
    ASSERT_EQ(openssl.exitCode(), 0) << openssl.readAllStandardError().toStdString();

    SmtpSink sink;
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const int port = probe.serverPort();
    probe.close();
    QProcess socat;
    socat.start(
        QStringLiteral("socat"),
        {QStringLiteral("OPENSSL-LISTEN:%1,bind=127.0.0.1,reuseaddr,fork,cert=%2,key=%3,verify=0")
             .arg(port)
             .arg(cert, key),
         QStringLiteral("TCP:127.0.0.1:%1").arg(sink.port())});
    ASSERT_TRUE(socat.waitForStarted());
    bool up = false;
    for (int i = 0; i < 100 && !up; ++i) {
        QTcpSocket t;
        t.connectToHost(QHostAddress::LocalHost, quint16(port));
        up = t.waitForConnected(100);
        if (!up)
            QThread::msleep(50);
    }
    ASSERT_TRUE(up);

    SmtpSettings s;
    s.server = QStringLiteral("localhost");
    s.port = port;
    s.tls = SmtpSettings::Tls::Implicit;
    s.timeoutSeconds = 10;
    MailMessage m;
    m.from = {{}, QStringLiteral("me@bank.org")};
    m.to = {{{}, QStringLiteral("a@x.org")}};
    m.subject = QStringLiteral("over TLS");
    EXPECT_THROW(sendMail(s, m), SmtpError); // the test's certificate is not trusted
    s.caFile = cert;
    sendMail(s, m);
    ASSERT_EQ(sink.messages().size(), 1);
    EXPECT_EQ(headerOf(sink.messages()[0].data, "Subject"), QStringLiteral("over TLS"));
    socat.kill();
    socat.waitForFinished();
}

} // namespace
