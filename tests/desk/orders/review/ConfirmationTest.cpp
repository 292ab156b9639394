// The order confirmation's fixed-column text and its escaped page, and its e-mail to the
// agency's order contacts through a loopback SMTP server.
#include "dataserver/DataServerError.h"
#include "dataserver/review/ConfirmationMail.h"
#include "dataserver/review/ConfirmationText.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/fixtures/SmtpSink.h"
#include "tests/fixtures/StockRows.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace quiv;
using namespace quiv::review;

namespace {

// Builds one order with two lines in the test database and checks what the confirmation code makes
// of it: the plain text, the HTML page on disk and the messages that reach an SMTP sink. SetUp
// writes a complete set of rows, and the tests then change single settings with further UPDATEs
// before they build again. The text and the page come from the same order, and the mail carries
// that page as its attachment. The date is fixed, so the expiry boundary and the printed date do
// not move with the clock.
const QDate kToday(2026, 6, 30);

class ConfirmationTest : public test::CommonDb
{
protected:
    void SetUp() override
    {
        CommonDb::SetUp();
        test::StockRows rows(db);
        const long wh = rows.warehouse();
        const long cat = rows.category();
        agency = rows.agency(QStringLiteral("AG-1"));
        // The name holds a letter outside ASCII and a pair of angle brackets, so one value tests
        // both the page's encoding and its escaping.
        exec(QStringLiteral("UPDATE tblAgency SET AgencyName = 'Café <Pantry>', Contact = 'Sue' "
                            "WHERE AgencyID = %1")
                 .arg(agency));
        // Port 0 merely fills the column; the mail test writes the sink's real port over it.
        // OOLMessage starts as NULL so that the page has no markup from the food bank until a test
        // puts some there.
        exec("UPDATE tblFoodBank SET Name = 'Bank', Email = 'bank@example.org', "
             "EmailServer = '127.0.0.1', SMTPPort = '0', SMTPUseSSL = 0, "
             "OOLMessage = NULL, InvoiceMemo = 'Memo'");
        // Adds a row when the table has none, because the grants test switches AutoApplyGrantsOWW
        // with an UPDATE, which would change nothing in an empty table.
        exec("INSERT INTO tblFoodbankPortal (AutoApplyGrantsOWW) SELECT 0 "
             "WHERE NOT EXISTS (SELECT 1 FROM tblFoodbankPortal)");
        orderID = rows.order(agency, wh);
        // chr(13) and chr(10) put a real line break into the notes. SumWeight is 1234 although the
        // lines are far lighter, so a total of 1,234 lbs in the text must come from the order row
        // and not from adding up lines.
        exec(QStringLiteral("UPDATE tblOrder SET OrderRef = 'ORD-7', Notes = 'Use <b>door</b>' || "
                            "chr(13) || chr(10) || 'two', SumWeight = 1234, SumSFee = 5, "
                            "SumPCost = 10 WHERE OrderID = %1")
                 .arg(orderID));
        const long longName = rows.product(QStringLiteral("P1"), cat, 1);
        const long longRef = rows.product(QStringLiteral("R2345678901234567890123X5"), cat, 1);
        exec(QStringLiteral("UPDATE tblProduct SET ProductName = "
                            "'ABCDEFGHIJKLMNOPQRSTUVWXYZ1234' WHERE ProductID = %1")
                 .arg(longName));
        exec(QStringLiteral("UPDATE tblProduct SET ProductName = 'Beans' WHERE ProductID = %1")
                 .arg(longRef));
        const long l1 = rows.orderLine(orderID, longName, cat, 1500, 125.4);
        rows.orderLine(orderID, longRef, cat, 2, 3);
        exec(QStringLiteral("UPDATE tblOrderDet SET SumSFee = 0, SumPCost = 10 WHERE OrderDetID "
                            "= %1")
                 .arg(l1));
    }

    void exec(const QString &sql) { db.data_db().execute(sql); }
    // Decodes plain literals as UTF-8. Neither overload binds parameters, so callers put ids into
    // the SQL with arg().
    void exec(const char *sql) { exec(QString::fromUtf8(sql)); }
    // The default type is the one the mail looks for; passing another makes a contact that the
    // mail must pass over.
    void contact(const QString &email, const QString &type = QStringLiteral("OOL Order"))
    {
        db.data_db().execute(QStringLiteral("INSERT INTO tblAgencyContact (AgencyID, RecordType, "
                                            "Name, EMail) VALUES ($1, $2, 'N', $3)"),
                             {qint64(agency), type, email});
    }

    long agency = 0, orderID = 0;
};

// The text line that begins with `start`.
QString lineStarting(const QString &text, const QString &start)
{
    // Splits at CR LF and returns the first match. With no match it gives an empty string, on
    // which indexOf yields -1, so a missing line fails the caller's check instead of stopping the
    // test.
    for (const QString &l : text.split(QStringLiteral("\r\n")))
        if (l.startsWith(start))
            return l;
    return {};
}

TEST_F(ConfirmationTest, FixedColumnsNumbersAndAnEscapedPage)
{
    const OrderConfirmation c = buildOrderConfirmation(*data, orderID, kToday);
    // 1,500 is measured by its plain form: three spaces; 125.4 shows as 125 and five spaces; a
    // fee of 0 as 0.00 and seven; a 30-character name keeps 22 characters and 25 spaces.
    const QString first = lineStarting(c.text, QStringLiteral("1   P1"));
    // Counted from 0, the name starts at 25 (6 + 19), the quantity at 72 (25 + 22 + 25), the
    // weight at 80, the fee at 88 and the cost at 99. Padding 1,500 by its shown length would
    // leave two spaces and pull the later columns one place left.
    EXPECT_EQ(first, QStringLiteral("1   P1") + QString(19, ' ') + "ABCDEFGHIJKLMNOPQRSTUV"
                         + QString(25, ' ') + "1,500   125     0.00       10.00    ");
    // A reference as long as its field runs into the name.
    EXPECT_TRUE(lineStarting(c.text, "2   ").startsWith("2   R2345678901234567890123X5Beans"));
    // The plain text keeps the notes as typed, with markup and line break untouched; escaping
    // belongs to the page alone.
    EXPECT_TRUE(c.text.contains("Use <b>door</b>\r\ntwo\r\n\r\n"));
    // "Agency No: AG-1" has 15 characters, so 35 spaces follow and the order number starts at
    // position 50.
    EXPECT_TRUE(c.text.contains(QString("Agency No: AG-1").leftJustified(50) + "Order No: ORD-7"));
    // The totals: the fee's "$" in column 89, the cost's in column 100.
    const QString totals = lineStarting(c.text, QString(71, ' ') + "TOTALS");
    EXPECT_EQ(totals.indexOf("TOTALS: 1,234 lbs"), 71);
    EXPECT_EQ(totals.indexOf("$5.00"), 89);
    EXPECT_EQ(totals.indexOf("$10.00"), 100);
    EXPECT_TRUE(c.text.endsWith("Food Bank Message:\r\n\r\nMemo"));
    EXPECT_FALSE(c.text.contains("Available Grants"));

    // The break must be turned into <br> after the notes are escaped; the other way round the tag
    // itself would show as text.
    EXPECT_TRUE(c.html.contains("Use &lt;b&gt;door&lt;/b&gt;<br>two"));
    EXPECT_TRUE(c.html.contains("Café &lt;Pantry&gt;"));
    // These two search the whole page, so they also require that the page's own markup uses no
    // <b>.
    EXPECT_FALSE(c.html.contains("<b>"));
    EXPECT_FALSE(c.html.contains("<Pantry>"));

    // The page: UTF-8, in a folder of its own per call.
    QTemporaryDir dir;
    QString page1, page2;
    // This call takes no date, yet its text must equal the one built for kToday. That holds as
    // long as the grants section, with its "as of" date, is switched off.
    EXPECT_EQ(GetOOLOEmailText(*data, orderID, dir.path(), &page1), c.text);
    GetOOLOEmailText(*data, orderID, dir.path(), &page2);
    EXPECT_NE(page1, page2);
    // The folder differs between calls but the file name does not, since the name is what a
    // recipient sees on the attachment.
    EXPECT_EQ(QFileInfo(page1).fileName(), QStringLiteral("Order.html"));
    QFile f(page1);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(f.readAll()).contains("Café &lt;Pantry&gt;"));

    // An unknown order is an error, not an empty confirmation.
    EXPECT_THROW(buildOrderConfirmation(*data, 999999, kToday), DataServerError);

    // The food bank's standing message goes into the page as the site wrote it.
    db.data_db().execute(
        QStringLiteral("UPDATE tblFoodBank SET OOLMessage = 'Closed <b>Friday</b>'"));
    const OrderConfirmation withMessage = buildOrderConfirmation(*data, orderID, kToday);
    // Unlike the notes before it, the message keeps its tags. It is set this late because its <b>
    // would fail the earlier search for that tag.
    EXPECT_TRUE(withMessage.html.contains("door&lt;/b&gt;<br>two<br>Closed <b>Friday</b>"));
}

TEST_F(ConfirmationTest, GrantsOnlyWhenThePortalListsThemAndOnlyAvailableOnes)
{
    struct Grant
    {
        const char *ref;
        int pooled, active, eligible;
        QString expires;
        bool listed;
    };
    // The refused grants differ from G-OPEN in one condition each, so a wrong listing points at
    // the rule that broke. A grant is still good on its expiry day: with kToday at 6/30, an expiry
    // of 6/30 is listed and 6/29 is not.
    const Grant grants[] = {
        {"G-TODAY", 0, 1, 1, kToday.toString(Qt::ISODate), true},
        {"G-OPEN", 0, 1, 1, {}, true},
        {"G-PAST", 0, 1, 1, kToday.addDays(-1).toString(Qt::ISODate), false},
        {"G-POOL", 1, 1, 1, {}, false},
        {"G-OFF", 0, 0, 1, {}, false},
        {"G-NOTELIG", 0, 1, 0, {}, false},
    };
    for (const Grant &g : grants) {
        // An empty expiry is stored as NULL, which means the grant does not run out.
        const qint64 id = insert(
            QStringLiteral("INSERT INTO tblGrant (GrantRef, GrantName, AgencyPooled, Active, "
                           "Expires) VALUES ($1, 'Name', $2, $3, $4) RETURNING GrantID"),
            {QString::fromLatin1(g.ref), g.pooled, g.active,
             g.expires.isEmpty() ? Variant::null() : Variant(g.expires)});
        // All the grants get the same balance, so the amount cannot be what keeps one off the
        // list.
        db.data_db().execute(QStringLiteral("INSERT INTO tblGrantXAgency (GrantID, AgencyID, "
                                            "Balance, Eligible) VALUES ($1, $2, 12.5, $3)"),
                             {id, qint64(agency), g.eligible});
    }
    // The grants are already in the table here, so the missing heading is due to the portal
    // setting alone.
    EXPECT_FALSE(buildOrderConfirmation(*data, orderID, kToday).text.contains("Available"));
    exec("UPDATE tblFoodbankPortal SET AutoApplyGrantsOWW = 1");
    const QString text = buildOrderConfirmation(*data, orderID, kToday).text;
    EXPECT_TRUE(text.contains("Available Grants as of 6/30/2026\r\n"));
    // Matches the complete row, with the reference padded to 20 and the name to 50, and compares
    // the result with the flag, so the absent grants are checked as well as the listed ones.
    for (const Grant &g : grants)
        EXPECT_EQ(text.contains(QString(g.ref).leftJustified(20) + QString("Name").leftJustified(50)
                                + "$12.50"),
                  g.listed)
            << g.ref;
}

TEST_F(ConfirmationTest, OneMessagePerOrderContactWithThePageAttached)
{
    test::SmtpSink sink;
    exec(QStringLiteral("UPDATE tblFoodBank SET SMTPPort = '%1'").arg(sink.port()));
    QTemporaryDir dir;

    // No contact of the order type: the notice, and false.
    contact(QStringLiteral("other@example.org"), QStringLiteral("Billing"));
    // The agency does have a contact here, so the refusal comes from its type and not from an
    // empty table.
    EXPECT_FALSE(SendOOLEmailSTMP(*data, dialogs, orderID, dir.path()));
    EXPECT_TRUE(dialogs.wasShown("There are no OOL Order Contacts for this Agency"));

    contact(QStringLiteral("a@example.org"));
    contact(QStringLiteral("b@example.org"));
    // The space makes this address invalid. It must be skipped without holding up the other two,
    // so the call still returns true with two messages sent.
    contact(QStringLiteral("bad address@example.org"));
    EXPECT_TRUE(SendOOLEmailSTMP(*data, dialogs, orderID, dir.path()));
    const QList<test::SmtpSink::Message> sent = sink.messages();
    ASSERT_EQ(sent.size(), 2);
    QStringList to;
    for (const test::SmtpSink::Message &m : sent) {
        // One recipient in each message keeps the contacts from seeing one another's addresses.
        ASSERT_EQ(m.rcpt.size(), 1);
        to << m.rcpt.first();
        EXPECT_EQ(m.from, QStringLiteral("bank@example.org"));
        EXPECT_EQ(test::headerOf(m.data, "Subject"),
                  QStringLiteral("Orvindale On Line Order ORD-7"));
        bool page = false;
        for (const test::MimePart &p : test::mimeParts(m.data))
            page = page
                   || (p.fileName == QStringLiteral("Order.html")
                       && p.body.contains("Café &lt;Pantry&gt;"));
        EXPECT_TRUE(page);
    }
    EXPECT_EQ(to, (QStringList{"a@example.org", "b@example.org"}));
    // The page's own folder is gone once sent.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());

    // A sender that is not an address sends nothing and fails; an empty one or no server is
    // refused with the notice.
    exec("UPDATE tblFoodBank SET Email = 'bank at example'");
    EXPECT_FALSE(SendOOLEmailSTMP(*data, dialogs, orderID, dir.path()));
    // The sink keeps its messages for the whole test, so a count still at 2 means that nothing new
    // arrived.
    EXPECT_EQ(sink.messages().size(), 2);
    // The second setting puts a good address back, so the missing server is the sole reason for
    // its refusal.
    for (const char *setting : {"Email = ''", "Email = 'bank@example.org', EmailServer = NULL"}) {
        dialogs.clear();
        exec(QStringLiteral("UPDATE tblFoodBank SET ") + QLatin1String(setting));
        EXPECT_FALSE(SendOOLEmailSTMP(*data, dialogs, orderID, dir.path()));
        EXPECT_EQ(
            dialogs.texts(),
            QStringList{"Use the QAC and setup the Foodbank EMail address and the EMailServer!"});
    }
    EXPECT_EQ(sink.messages().size(), 2);
}

} // namespace
