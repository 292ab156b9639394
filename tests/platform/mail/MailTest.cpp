/*
 * Checks outgoing mail from the text of a message to its delivery: headers and body as built, the
 * argument list for a desktop mail client, and SMTP sessions with a server inside the test. The
 * SMTP tests share one pattern: make a certificate in a temporary directory, start a sink on its
 * own port, fill in settings and message, send, then read what the sink recorded. Refusals are
 * expected as SmtpError, and the sink's records show what did or did not arrive.
 */
#include "platform/mail/DefaultMailClient.h"
#include "platform/mail/MailMessage.h"
#include "platform/mail/SmtpClient.h"
#include "platform/settings/Settings.h"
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

// Line breaks in names and subjects become spaces, one for each character: "\r\n" in the sender's
// name leaves two, "\n" in the subject leaves one. The would-be header stays inside the value, and
// looking it up by name finds nothing.
TEST(MailMessage, UserTextCannotAddHeaders)
{
    MailMessage m;
    m.from = {QStringLiteral("Food\r\nBcc: x@evil.org"), QStringLiteral("me@bank.org")};
    // One recipient for each form an address can take: a quoted name with its inner quotes
    // doubled, a bare address without a name, and a name outside ASCII as a base64 encoded word
    // (the UTF-8 bytes of "Zoë" give Wm/Dqw==).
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
    // The body keeps its line with a single dot, although such a line ends the data in SMTP.
    // Should there be no part, value(0) gives an empty one and the comparison fails instead of
    // reading past the end.
    EXPECT_EQ(mimeParts(data).value(0).body, m.textBody.toUtf8());

    // A long subject outside ASCII is split into encoded words that fold the header.
    m.subject = QString(60, QChar(0x00e9));
    // 60 letters of two UTF-8 bytes each make 120 bytes, or 160 base64 characters, while an
    // encoded word may hold at most 75 characters with its frame.
    const QString subject = headerOf(buildMessage(m), "Subject");
    EXPECT_TRUE(subject.startsWith(QStringLiteral("=?UTF-8?B?")));
    EXPECT_GT(subject.count(QStringLiteral("=?UTF-8?B?")), 1);
}

TEST(DefaultMailClient, EveryValueIsAnArgumentOfItsOwn)
{
    // An address that looks like an option stays a value behind its own --to. Empty values leave
    // their option out altogether: the second call yields neither --subject nor --attach, and its
    // blank copy address adds no --cc.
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
    QTemporaryDir dir;
    const TestCertificate cert = makeTestCertificate(dir.path());
    ASSERT_TRUE(cert.error.isEmpty()) << cert.error.toStdString();
    SmtpSink sink;
    // Needed for the sign-in below, as a password goes out only over TLS.
    ASSERT_TRUE(sink.offerStartTls(cert));
    SmtpSettings s;
    s.server = QStringLiteral("localhost");
    s.port = sink.port();
    s.userName = QStringLiteral("mailer");
    s.password = QStringLiteral("pw");
    s.caFile = cert.cert;
    MailMessage m;
    m.from = {{}, QStringLiteral("me@bank.org")};
    m.to = {{QStringLiteral("A"), QStringLiteral("a@x.org")}};
    m.cc = {{QStringLiteral("C"), QStringLiteral("c@x.org")}};
    m.subject = QStringLiteral("s");
    sendMail(s, m);
    ASSERT_EQ(sink.messages().size(), 1);
    // Main and copy recipients are both named to the server, in that order.
    EXPECT_EQ(sink.messages()[0].rcpt, (QStringList{"a@x.org", "c@x.org"}));
    EXPECT_EQ(sink.messages()[0].authUser, QStringLiteral("mailer"));
    EXPECT_TRUE(sink.messages()[0].authOverTls);

    // Both recipients are refused, so nobody is left to deliver to.
    sink.refuseRecipient(QStringLiteral("a@x.org"));
    sink.refuseRecipient(QStringLiteral("c@x.org"));
    EXPECT_THROW(sendMail(s, m), SmtpError);

    // Listening and closing again yields a port number on which nothing answers, so the next send
    // fails at the connection.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    s.port = closed.serverPort();
    closed.close();
    s.timeoutSeconds = 5;
    EXPECT_THROW(sendMail(s, m), SmtpError);
}

// Without the SSL box STARTTLS is used when the server offers it; a password is never sent
// without TLS: with a server that offers none, or with TLS switched off, the message is refused
// before the password leaves. The site's authority comes from the message's settings or from the
// workstation's setting.
TEST(Smtp, PasswordOnlyOverTls)
{
    QTemporaryDir dir;
    // Keeps the setting saved for each case below inside the temporary directory.
    quiv::settings::setConfigRoot(dir.path() + QStringLiteral("/config"));
    const TestCertificate cert = makeTestCertificate(dir.path());
    ASSERT_TRUE(cert.error.isEmpty()) << cert.error.toStdString();
    const QString missing = dir.path() + QStringLiteral("/none.pem");

    struct Case
    {
        const char *name;
        bool offered;     // the sink offers STARTTLS
        SmtpSettings::Tls tls;
        bool password;
        QString caFile;   // of the message's settings
        QString setting;  // the workstation's SMTPCAFile
        const char *error; // empty: sent
        bool overTls;     // when sent
    };
    // Read in pairs, the rows show what decides: with TLS switched off the anonymous message is
    // sent and the one with a password is refused; without an offer, WhenOffered lets an anonymous
    // message through but StartTls does not.
    const Case cases[] = {
        {"offered, with a password", true, SmtpSettings::Tls::WhenOffered, true, cert.cert, {},
         "", true},
        {"offered, anonymous", true, SmtpSettings::Tls::WhenOffered, false, cert.cert, {}, "",
         true},
        {"authority from the setting", true, SmtpSettings::Tls::WhenOffered, true, {}, cert.cert,
         "", true},
        {"not offered, anonymous", false, SmtpSettings::Tls::WhenOffered, false, {}, {}, "",
         false},
        {"not offered, with a password", false, SmtpSettings::Tls::WhenOffered, true, {}, {},
         "offers no encrypted connection (STARTTLS)", false},
        {"asked for but not offered", false, SmtpSettings::Tls::StartTls, false, {}, {},
         "does not offer STARTTLS", false},
        {"switched off, with a password", true, SmtpSettings::Tls::None, true, cert.cert, {},
         "never sent without encryption", false},
        {"switched off, anonymous", true, SmtpSettings::Tls::None, false, {}, {}, "", false},
        {"untrusted certificate", true, SmtpSettings::Tls::WhenOffered, true, {}, {},
         "setting SMTPCAFile", false},
        {"authority file missing", true, SmtpSettings::Tls::WhenOffered, true, {}, missing,
         "cannot be read", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SmtpSink sink;
        if (c.offered) {
            ASSERT_TRUE(sink.offerStartTls(cert));
        }
        // Saved for each case, even when empty; otherwise the authority stored by the third row
        // would still be there for the untrusted certificate, which has to fail.
        quiv::settings::saveSetting(QStringLiteral("QUIVDataServer"), QStringLiteral("Settings"),
                              kCaFileKey, c.setting);
        SmtpSettings s;
        s.server = QStringLiteral("localhost");
        s.port = sink.port();
        s.tls = c.tls;
        s.timeoutSeconds = 10;
        s.caFile = c.caFile;
        if (c.password) {
            s.userName = QStringLiteral("mailer");
            s.password = QStringLiteral("s3cret");
        }
        MailMessage m;
        m.from = {{}, QStringLiteral("me@bank.org")};
        m.to = {{{}, QStringLiteral("a@x.org")}};
        m.subject = QString::fromUtf8(c.name);
        if (*c.error) {
            try {
                sendMail(s, m);
                ADD_FAILURE() << "sent";
            } catch (const SmtpError &e) {
                EXPECT_TRUE(e.description().contains(QLatin1String(c.error)))
                    << e.description().toStdString();
                // The error text may reach a user or a log, so it must not carry the password.
                EXPECT_FALSE(e.description().contains(QLatin1String("s3cret")));
            }
            EXPECT_TRUE(sink.messages().isEmpty());
        } else {
            ASSERT_NO_THROW(sendMail(s, m));
            ASSERT_EQ(sink.messages().size(), 1);
            EXPECT_EQ(sink.messages()[0].overTls, c.overTls);
            EXPECT_EQ(sink.messages()[0].authUser,
                      c.password ? QStringLiteral("mailer") : QString());
        }
        // Whatever happened, the password never went in plain text.
        for (const SmtpSink::SignIn &in : sink.signIns())
            EXPECT_TRUE(in.overTls) << in.user.toStdString();
    }
}

// TLS through a TLS terminator (socat) in front of the sink, with a certificate made for the
// test: trusted through caFile it works, untrusted it is refused.
TEST(Smtp, ImplicitTls)
{
    QTemporaryDir dir;
    const TestCertificate made = makeTestCertificate(dir.path());
    ASSERT_TRUE(made.error.isEmpty()) << made.error.toStdString();
    const QString key = made.key;
    const QString cert = made.cert;

    // This sink offers no STARTTLS: the encryption ends at socat, which passes plain SMTP on to
    // it.
    SmtpSink sink;
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const int port = probe.serverPort();
    probe.close();
    QProcess socat;
    // With fork socat goes on listening after a connection, which the waiting loop and the two
    // sends below all need; verify=0 asks the client for no certificate.
    socat.start(
        QStringLiteral("socat"),
        {QStringLiteral("OPENSSL-LISTEN:%1,bind=127.0.0.1,reuseaddr,fork,cert=%2,key=%3,verify=0")
             .arg(port)
             .arg(cert, key),
         QStringLiteral("TCP:127.0.0.1:%1").arg(sink.port())});
    ASSERT_TRUE(socat.waitForStarted());
    bool up = false;
    // A started process may not be listening yet, so connections are tried up to 100 times, each
    // with at most 100 ms of waiting and a 50 ms pause, about 15 seconds in all.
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
    // One message after two sends: the refused attempt delivered nothing.
    ASSERT_EQ(sink.messages().size(), 1);
    EXPECT_EQ(headerOf(sink.messages()[0].data, "Subject"), QStringLiteral("over TLS"));
    socat.kill();
    socat.waitForFinished();
}

} // namespace
