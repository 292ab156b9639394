#include "desk/common/Email.h"
#include "dataserver/DataServerError.h"
#include "platform/secrets/StoredSecret.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/fixtures/SmtpSink.h"

#include <QFile>
#include <QTemporaryDir>

using namespace quiv;
using namespace quiv::desk::common;
using namespace quiv::test;

namespace {

class Email : public CommonDb
{
protected:
    void SetUp() override
    {
        CommonDb::SetUp();
        db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET EmailServer = ' 127.0.0.1 ', "
                                            "SMTPPort = $1, SMTPUseSSL = 0, SMTPUserName = NULL, "
                                            "SMTPPassword = NULL"),
                             {QString::number(sink.port())});
        addUser(QStringLiteral("ann"), QStringLiteral("CLERKS"), QStringLiteral("ann@bank.org"),
                QStringLiteral("Ann \"Boss\" Lee"));
        pdf = dir.path() + QStringLiteral("/Receipt 12.pdf");
        QFile f(pdf);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n% test\n%%EOF\n");
    }

    SmtpSink sink;
    QTemporaryDir dir;
    QString pdf;
};

TEST_F(Email, ThreeRecipientsWithTheirPdf)
{
    // With a password the server must take STARTTLS (the SSL box is off).
    ASSERT_EQ(sink.offerTrustedStartTls(dir.path()), QString());
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET SMTPUserName = ' mailer ', "
                                        "SMTPPassword = ' s3cret '"));
    const QStringList to{QString(), QStringLiteral("one@a.org"), QStringLiteral("bad@address"),
                         QStringLiteral("two@b.org"), QStringLiteral("three@c.org")};
    const QStringList names{QStringLiteral("unused"), QStringLiteral("One"), QStringLiteral("Bad"),
                            QStringLiteral("Two"), QStringLiteral("Thr\u00e9e")};
    ASSERT_TRUE(Send_Email(services(), QStringLiteral("Your receipt is attached."),
                           QStringLiteral("receipts@bank.org"), to, names,
                           QStringLiteral("Receipt 12\r\nBcc: evil@x.org"),
                           {pdf, dir.path() + QStringLiteral("/missing.pdf"), dir.path()}));
    EXPECT_TRUE(dialogs.shown().isEmpty());
    const QList<SmtpSink::Message> got = sink.messages();
    ASSERT_EQ(got.size(), 1);
    const SmtpSink::Message &m = got.first();
    EXPECT_EQ(m.from, QStringLiteral("receipts@bank.org"));
    EXPECT_EQ(m.rcpt, (QStringList{QStringLiteral("one@a.org"), QStringLiteral("two@b.org"),
                                   QStringLiteral("three@c.org")}));
    EXPECT_EQ(m.authUser, QStringLiteral("mailer"));
    EXPECT_EQ(m.authPassword, QStringLiteral("s3cret"));
    EXPECT_TRUE(m.authOverTls);
    EXPECT_EQ(headerOf(m.data, "To"), QStringLiteral("\"One\" <one@a.org>, \"Two\" <two@b.org>, "
                                                     "=?UTF-8?B?VGhyw6ll?= <three@c.org>"));
    // The subject's line break could not start a header of its own.
    EXPECT_EQ(headerOf(m.data, "Subject"), QStringLiteral("Receipt 12  Bcc: evil@x.org"));
    EXPECT_EQ(headerOf(m.data, "Bcc"), QString());
    const QList<MimePart> parts = mimeParts(m.data);
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[0].contentType, QStringLiteral("text/plain"));
    EXPECT_EQ(parts[0].body, QByteArray("Your receipt is attached."));
    EXPECT_EQ(parts[1].contentType, QStringLiteral("application/pdf"));
    EXPECT_EQ(parts[1].fileName, QStringLiteral("Receipt 12.pdf"));
    EXPECT_EQ(parts[1].body, QByteArray("%PDF-1.4\n% test\n%%EOF\n"));
}

TEST_F(Email, RefusalsSendNothing)
{
    const QStringList to{QStringLiteral("one@a.org")};
    EXPECT_FALSE(Send_Email(services(), QStringLiteral("x"), QStringLiteral("not an address"), to,
                            {}, QStringLiteral("s"), {}));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Need to set a valid From Address!")});
    EXPECT_EQ(dialogs.shown().first().icon, Dialogs::Icon::Critical);

    dialogs.clear();
    EXPECT_FALSE(Send_Email(services(), QStringLiteral("x"), QStringLiteral("me@bank.org"),
                            {QString(), QStringLiteral("a@b")}, {}, QStringLiteral("s"), {}));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral(
                                   "None of the recipient addresses is valid. The message was "
                                   "not sent.")});

    dialogs.clear();
    addUser(QStringLiteral("noaddr"), QStringLiteral("CLERKS"));
    EXPECT_FALSE(Send_Email(services(QStringLiteral("noaddr")), QStringLiteral("x"),
                            QStringLiteral("me@bank.org"), to, {}, QStringLiteral("s"), {},
                            QStringLiteral("<p>hi</p>")));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("You need to set a valid email for 'noaddr' in the "
                                         "Orvindale QAC! Can't send email")});
    EXPECT_TRUE(sink.messages().isEmpty());
}

TEST_F(Email, HtmlGoesFromTheUserInCopy)
{
    const QString page = dir.path() + QStringLiteral("/Order.html");
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<html><body>Order 5</body></html>");
    f.close();
    ASSERT_TRUE(Send_Email(services(), QStringLiteral("text"), QStringLiteral("orders@bank.org"),
                           {QStringLiteral("agency@pantry.org")}, {QStringLiteral("Pantry")},
                           QStringLiteral("Order"), {}, QStringLiteral("file://") + page));
    const SmtpSink::Message m = sink.messages().value(0);
    EXPECT_EQ(m.from, QStringLiteral("ann@bank.org"));
    EXPECT_EQ(m.rcpt,
              (QStringList{QStringLiteral("agency@pantry.org"), QStringLiteral("ann@bank.org")}));
    EXPECT_EQ(headerOf(m.data, "Cc"), QStringLiteral("\"Ann \"\"Boss\"\" Lee\" <ann@bank.org>"));
    EXPECT_EQ(m.authUser, QString()); // no user name and password: anonymous
    const QList<MimePart> parts = mimeParts(m.data);
    ASSERT_EQ(parts.size(), 2);
    EXPECT_EQ(parts[1].contentType, QStringLiteral("text/html"));
    EXPECT_EQ(parts[1].body, QByteArray("<html><body>Order 5</body></html>"));
}

// The SSL box off, a password set and a server that offers no STARTTLS: nothing is sent and
// the password never leaves; without a password the message goes in plain text as before.
TEST_F(Email, APasswordIsNeverSentInClear)
{
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET SMTPUserName = 'mailer', "
                                        "SMTPPassword = 's3cret'"));
    try {
        Send_Email(services(), QStringLiteral("x"), QStringLiteral("me@bank.org"),
                   {QStringLiteral("one@a.org")}, {}, QStringLiteral("s"), {});
        FAIL() << "sent";
    } catch (const DataServerError &e) {
        EXPECT_EQ(e.source(), kMailSource);
        EXPECT_TRUE(e.description().contains(QLatin1String("never sent without")))
            << e.description().toStdString();
    }
    EXPECT_TRUE(sink.messages().isEmpty());
    EXPECT_TRUE(sink.signIns().isEmpty());
}

TEST_F(Email, TransferFailureIsRaised)
{
    sink.refuseRecipient(QStringLiteral("one@a.org"));
    try {
        Send_Email(services(), QStringLiteral("x"), QStringLiteral("me@bank.org"),
                   {QStringLiteral("one@a.org")}, {}, QStringLiteral("s"), {});
        FAIL() << "no error";
    } catch (const DataServerError &e) {
        EXPECT_EQ(e.source(), kMailSource);
        EXPECT_NE(e.number(), 0);
        EXPECT_FALSE(e.description().isEmpty());
    }
}

TEST_F(Email, ASealedPasswordSignsInAsItsClearTextAndOneThatCannotBeOpenedIsRaised)
{
    ASSERT_EQ(sink.offerTrustedStartTls(dir.path()), QString());
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET SMTPUserName = 'mailer', "
                                        "SMTPPassword = $1"),
                         {secrets::protect(QStringLiteral("s3cret"))});
    ASSERT_TRUE(Send_Email(services(), QStringLiteral("x"), QStringLiteral("me@bank.org"),
                           {QStringLiteral("one@a.org")}, {}, QStringLiteral("s"), {}));
    ASSERT_EQ(sink.messages().size(), 1);
    EXPECT_EQ(sink.messages().first().authPassword, QStringLiteral("s3cret"));

    // A sealed value this workstation's key cannot open: nothing is sent.
    QString damaged = secrets::protect(QStringLiteral("other"));
    const qsizetype mid = damaged.size() / 2;
    damaged[mid] = damaged[mid] == QLatin1Char('A') ? QLatin1Char('B') : QLatin1Char('A');
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET SMTPPassword = $1"), {damaged});
    try {
        Send_Email(services(), QStringLiteral("x"), QStringLiteral("me@bank.org"),
                   {QStringLiteral("one@a.org")}, {}, QStringLiteral("s"), {});
        FAIL() << "no error";
    } catch (const DataServerError &e) {
        EXPECT_EQ(e.source(), kMailSource);
    }
    EXPECT_EQ(sink.messages().size(), 1);
}

} // namespace
