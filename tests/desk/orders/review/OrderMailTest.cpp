// The client's order e-mail: the contacts it goes to, the SMTP channel with the PDF copy and the
// page as HTML body, and the default mail client with the main recipient and copies.
#include "desk/orders/review/OrderMailLogic.h"
#include "reports/ReportComponent.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/fixtures/SmtpSink.h"
#include "tests/fixtures/StockRows.h"

#include <QFileInfo>
#include <QTemporaryDir>

using namespace quiv;
using namespace quiv::desk::orders;

namespace {

// Sends one order through OrderMailLogic and catches the result on whichever channel it takes: the
// SMTP sink, or the mailClient callback, which stores its arguments in composed. SMTPUserName in
// tblFoodBank decides between them: NULL leads to the mail client, a name to SMTP. The server
// settings point at the sink in either case, so a message on the wrong channel would be seen. The
// tests also look at the channel that should have stayed silent.
class OrderMailTest : public test::CommonDb
{
protected:
    void SetUp() override
    {
        CommonDb::SetUp();
        test::StockRows rows(db);
        const long wh = rows.warehouse();
        agency = rows.agency(QStringLiteral("AG-1"));
        exec(QStringLiteral("UPDATE tblAgency SET AgencyName = 'Pantry <One>' WHERE AgencyID = %1")
                 .arg(agency));
        exec(QStringLiteral("UPDATE tblFoodBank SET Name = 'Bank', Email = 'bank@example.org', "
                            "EmailServer = '127.0.0.1', SMTPPort = '%1', SMTPUseSSL = 0, "
                            "SMTPUserName = NULL")
                 .arg(sink.port()));
        exec("INSERT INTO tblFoodbankPortal (AutoApplyGrantsOWW) SELECT 0 "
             "WHERE NOT EXISTS (SELECT 1 FROM tblFoodbankPortal)");
        orderID = rows.order(agency, wh);
        exec(QStringLiteral("UPDATE tblOrder SET OrderRef = 'ORD-7' WHERE OrderID = %1")
                 .arg(orderID));
        // The signed-on user's address matters for SMTP, where it is added after the contacts as a
        // further recipient.
        addUser(QStringLiteral("ann"), QStringLiteral("Admin"), QStringLiteral("ann@example.org"),
                QStringLiteral("Ann Lee"));
    }

    void exec(const QString &sql) { db.data_db().execute(sql); }
    void exec(const char *sql) { exec(QString::fromUtf8(sql)); }
    void contact(const QString &name, const QString &email,
                 const QString &type = QStringLiteral("OOL Order"))
    {
        db.data_db().execute(QStringLiteral("INSERT INTO tblAgencyContact (AgencyID, RecordType, "
                                            "Name, EMail) VALUES ($1, $2, $3, $4)"),
                             {qint64(agency), type, name, email});
    }

    OrderMailServices mailServices()
    {
        OrderMailServices s;
        // Assigns just the common base part of the services; the mail fields are filled in below.
        static_cast<desk::common::Services &>(s) = services();
        // The component belongs to the fixture, so a test can still read its selection formula
        // after the export.
        s.report = &component;
        s.connectData = db.dataConnect();
        s.connectSys = db.sysConnect();
        s.reportsPath = QStringLiteral(QUIV_SOURCE_DIR "/reports/definitions");
        component.exportFolder = dir.path();
        // Stands in for the desktop's mail program. Joining the lists gives five fixed places: 0
        // recipient, 1 copies, 2 subject, 3 body, 4 attachments. Returning true reports the
        // message as handed over.
        s.mailClient = [this](const QStringList &to, const QStringList &cc, const QString &subject,
                              const QString &body, const QStringList &attachments) {
            composed = {to.join(','), cc.join(','), subject, body, attachments.join(',')};
            return true;
        };
        return s;
    }

    test::SmtpSink sink;
    reports::ReportComponent component;
    QTemporaryDir dir;
    QStringList composed;
    long agency = 0, orderID = 0;
};

TEST_F(OrderMailTest, OnlyNamedOrderContactsWithAnAddressReceiveIt)
{
    // One contact has the right type but no name, the other a name but the wrong type; neither may
    // count.
    contact(QStringLiteral(""), QStringLiteral("noname@example.org"));
    contact(QStringLiteral("Bill"), QStringLiteral("bill@example.org"), QStringLiteral("Billing"));
    OrderMailLogic logic(mailServices());
    // An order that does not exist ends in the same notice as one without contacts. The L makes
    // both list items long, as the loop's list needs a single type.
    for (const long order : {orderID, 999999L}) {
        dialogs.clear();
        EXPECT_FALSE(logic.SendOOLEmail(order, dir.path()));
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("SendOOLEmail Contacts"));
        EXPECT_TRUE(dialogs.shown()[0].text.startsWith("There are no valid OOL Order Contacts"));
    }
    EXPECT_TRUE(composed.isEmpty());
    EXPECT_TRUE(sink.messages().isEmpty());
    EXPECT_FALSE(pointer.last());
}

TEST_F(OrderMailTest, WithoutAnSmtpAccountTheMailClientGetsTheTextAndThePage)
{
    contact(QStringLiteral("Ann"), QStringLiteral("a@example.org"));
    contact(QStringLiteral("Bo \"B\""), QStringLiteral("b@example.org"));
    contact(QStringLiteral("Cy"), QStringLiteral("c@example.org"));
    OrderMailLogic logic(mailServices());
    ASSERT_TRUE(logic.SendOOLEmail(orderID, dir.path()));
    ASSERT_EQ(composed.size(), 5);
    // The first contact is the recipient and the rest become copies, in the order they were added.
    EXPECT_EQ(composed[0], QStringLiteral("\"Ann\" <a@example.org>"));
    // Names stand in quotes, and a quote inside is doubled: Bo "B" becomes "Bo ""B""". Undoubled,
    // it would end the name early.
    EXPECT_EQ(composed[1],
              QStringLiteral("\"Bo \"\"B\"\"\" <b@example.org>,\"Cy\" <c@example.org>"));
    EXPECT_EQ(composed[2], QStringLiteral("Orvindale On Line Order ORD-7"));
    EXPECT_TRUE(composed[3].startsWith(QStringLiteral("Bank\r\n")));
    EXPECT_EQ(QFileInfo(composed[4]).fileName(), QStringLiteral("Order.html"));
    // The page must outlast the call, because a mail client may read the attachment later.
    EXPECT_TRUE(QFileInfo::exists(composed[4]));
    EXPECT_EQ(dialogs.texts(), QStringList{"Email Sent via Default Email Client!"});
    EXPECT_TRUE(sink.messages().isEmpty());
}

TEST_F(OrderMailTest, WithAnSmtpAccountItGoesWithThePdfAndThePageAsHtml)
{
    contact(QStringLiteral("Ann"), QStringLiteral("a@example.org"));
    contact(QStringLiteral("Bo"), QStringLiteral("b@example.org"));
    exec("UPDATE tblFoodBank SET SMTPUserName = 'relay'");
    OrderMailLogic logic(mailServices());
    ASSERT_TRUE(logic.SendOOLEmail(orderID, dir.path())) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(dialogs.texts(), QStringList{"Email Sent via SMTP Server!"});
    EXPECT_TRUE(composed.isEmpty());
    const QList<test::SmtpSink::Message> sent = sink.messages();
    // On this channel one message goes to all the recipients together.
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].rcpt, (QStringList{"a@example.org", "b@example.org", "ann@example.org"}));
    bool pdf = false, html = false, text = false;
    // The flags gather over all the parts, as the PDF, the page and the text need not share one.
    for (const test::MimePart &p : test::mimeParts(sent[0].data)) {
        pdf = pdf || (p.fileName == QStringLiteral("ORD-7.PDF") && p.body.startsWith("%PDF"));
        // Compares the start of the content type, since a charset may follow it.
        html = html
               || (p.contentType.startsWith("text/html") && p.body.contains("Pantry &lt;One&gt;"));
        text = text || p.body.contains("A PDF of Order ORD-7 is attached.");
    }
    EXPECT_TRUE(pdf);
    EXPECT_TRUE(html);
    EXPECT_TRUE(text);

    // A reference cannot lead the PDF out of the user's folder.
    EXPECT_EQ(OrderMailLogic::pdfFileName(QStringLiteral("../x/y")), QStringLiteral("___x_y.PDF"));
    EXPECT_EQ(OrderMailLogic::pdfFileName(QStringLiteral("O'1")), QStringLiteral("O'1.PDF"));
    // Starts with old text to prove that the call clears it: an unknown order gives an empty path
    // and no message.
    QString message = QStringLiteral("old");
    EXPECT_TRUE(logic.ExportOrderPDF(999999, message).isEmpty());
    EXPECT_TRUE(message.isEmpty());

    // The report selects the order by its whole reference, a quote in it included.
    exec("UPDATE tblOrder SET OrderRef = 'O''7'");
    // The export has to run first, as it sets the selection formula checked next.
    EXPECT_FALSE(logic.ExportOrderPDF(orderID, message).isEmpty());
    // The stored reference is O'7. Its quote is doubled in the formula, or the text would end
    // after the O.
    EXPECT_EQ(component.selectionFormula, QStringLiteral("{tblOrder.OrderRef} = 'O''7'"));
}

} // namespace
