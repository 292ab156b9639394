/*
 * Exercises the pre-receipts made from purchase orders, the confirmation of receipts and the
 * mailing of a receipt as a PDF, against a PostgreSQL schema. Each test inserts its rows, calls
 * the routines through a ReceiptServices bundle, then compares the dialogs shown and the rows
 * written. The dialogs gather their texts until they are cleared, so a test that compares exact
 * lists after several calls clears them in between. The mail tests add a report component and a
 * recording desktop that every bundle of the test points to.
 */
#include "desk/receiving/common/Receipts.h"
#include "dataserver/PgConnection.h"
#include "reports/ReportComponent.h"
#include "tests/desk/common/RecordingDesktop.h"
#include "tests/desk/receiving/common/ReceivingFixture.h"
#include "tests/fixtures/SmtpSink.h"

#include <QFile>
#include <QThread>

#include <atomic>
#include <thread>

using namespace quiv;
using namespace quiv::desk::receiving;
using namespace quiv::test;

namespace {

class Receipts : public ReceivingDb
{
protected:
    // A product with its pallet layout.
    long palletProduct(const QString &ref, int perPallet, int hi)
    {
        const long p = rows.product(ref, cat, 1.5);
        db.data_db().execute(QStringLiteral("UPDATE tblProduct SET QtyPerPallet = $1, "
                                            "HIValue = $2 WHERE ProductID = $3"),
                             {perPallet, hi, Variant(p)});
        return p;
    }
    // Adds an order line with nothing received yet. toReceive is what the next pre-receipt takes,
    // while requested decides whether the order can close: with 100 requested and 60 to receive,
    // the order stays open after the first pre-receipt.
    void poLine(long po, long product, int requested, int toReceive)
    {
        db.data_db().execute(QStringLiteral("INSERT INTO tblLogDet (LogID, ProductID, "
                                            "ProductCatID, QuantityRequested, QuantityReceived, "
                                            "QtyToReceive, Weight) VALUES ($1, $2, $3, $4, 0, "
                                            "$5, 1.5)"),
                             {Variant(po), Variant(product), Variant(cat), requested, toReceive});
    }
};

// Takes one order through three calls: the first leaves a line short, the second receives the
// remainder and closes the order, and the third finds nothing left and returns false.
TEST_F(Receipts, PreReceiptTakesTheFreeReferenceCountsPalletsAndClosesTheOrder)
{
    const long po = rows.receipt(wh, QStringLiteral("4711"), QStringLiteral("PO"), donor);
    // With suffixes 1 and 3 taken, the first call has to fill the gap with 4711-2 and the second
    // has to step over 3 to 4711-4. A suffix of the highest plus one would already fail the first
    // check.
    rows.receipt(wh, QStringLiteral("4711-1"), QStringLiteral("PreReceipt"), donor);
    rows.receipt(wh, QStringLiteral("4711-3"), QStringLiteral("PreReceipt"), donor);
    struct Row
    {
        const char *ref;
        int perPallet, hi, received, pallets;
    };
    // The expected pallets are the quantity divided by perPallet times hi, rounded up: 100 over 48
    // gives 3, and 96 over 48 gives exactly 2. A hi of 0 leaves perPallet alone as the divisor, so
    // 100 over 12 gives 9. A perPallet of 0 gives 0 pallets instead of a division by zero.
    const Row table[] = {{"P-LAYER", 12, 4, 100, 3},
                         {"P-EVEN", 12, 4, 96, 2},
                         {"P-FLAT", 12, 0, 100, 9},
                         {"P-NONE", 0, 4, 60, 0}};
    // The row without pallets doubles as the short line: it requests 100 and receives 60. The
    // other rows request just what they receive, so this line alone keeps the order open.
    for (const Row &r : table)
        poLine(po, palletProduct(QString::fromLatin1(r.ref), r.perPallet, r.hi),
               r.pallets == 0 ? 100 : r.received, r.received);
    // A line with nothing to receive stays off the pre-receipt.
    poLine(po, palletProduct(QStringLiteral("P-ZERO"), 10, 0), 0, 0);

    const ReceiptServices s = receiptServices();
    long pre = 0;
    ASSERT_TRUE(Create_PreReceipt(s, po, &pre)) << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Pre-receipt 4711-2 has been created!")});
    EXPECT_EQ(text(QStringLiteral("SELECT LogRef || '|' || LogType || '|' || InternalLogRef || "
                                  "'|' || EntryOrigin || '|' || EnteredBy FROM tblLog "
                                  "WHERE LogID = $1"),
                   {Variant(pre)}),
              QStringLiteral("4711-2|PreReceipt|PO-4711|Orvindale|ann"));
    for (const Row &r : table) {
        const QString ref = QString::fromLatin1(r.ref);
        EXPECT_EQ(number(QStringLiteral("SELECT d.Pallets FROM tblLogDet d JOIN tblProduct p ON "
                                        "p.ProductID = d.ProductID WHERE d.LogID = $1 AND "
                                        "p.ProductRef = $2"),
                         {Variant(pre), ref}),
                  r.pallets)
            << r.ref;
        // The quantity is summed over the placement rows, so the check holds however many rows a
        // line is split into.
        EXPECT_EQ(number(QStringLiteral("SELECT SUM(dd.Quantity) FROM tblLogDetDet dd JOIN "
                                        "tblProduct p ON p.ProductID = dd.ProductID WHERE "
                                        "dd.LogID = $1 AND p.ProductRef = $2"),
                         {Variant(pre), ref}),
                  r.received)
            << r.ref;
    }
    EXPECT_EQ(
        number(QStringLiteral("SELECT COUNT(*) FROM tblLogDet WHERE LogID = $1"), {Variant(pre)}),
        4);
    // The first call has to use up the quantities it took; left in place, they would be received
    // again by the next call.
    EXPECT_EQ(number(QStringLiteral("SELECT SUM(QtyToReceive) FROM tblLogDet WHERE LogID = $1"),
                     {Variant(po)}),
              0);
    // One line is still 40 short: the order stays open until it is received.
    EXPECT_EQ(number(QStringLiteral("SELECT Closed FROM tblLog WHERE LogID = $1"), {Variant(po)}),
              0);

    // The line is found by its 60 received, so this update also relies on the first call having
    // written the received quantity back to the order. The 40 set here bring the line to its
    // requested 100.
    db.data_db().execute(QStringLiteral("UPDATE tblLogDet SET QtyToReceive = 40 WHERE LogID = "
                                        "$1 AND QuantityReceived = 60"),
                         {Variant(po)});
    dialogs.clear();
    ASSERT_TRUE(Create_PreReceipt(s, po));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Pre-receipt 4711-4 has been created!")});
    EXPECT_EQ(number(QStringLiteral("SELECT Closed FROM tblLog WHERE LogID = $1"), {Variant(po)}),
              1);

    dialogs.clear();
    EXPECT_FALSE(Create_PreReceipt(s, po));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("There are no quantities to receive!")});
    // The four are the two inserted at the start and the two created here; the refused third call
    // must leave no empty header behind.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblLog WHERE LogRef LIKE '4711-%'")), 4);
}

// Runs two pre-receipts of one order on separate connections. The first is held uncommitted until
// the second waits on a lock, so the second must see the order's quantities as they are after the
// commit, not as they were when it started.
TEST_F(Receipts, TwoClerksNeverReceiveOneOrderTwice)
{
    const long po = rows.receipt(wh, QStringLiteral("5100"), QStringLiteral("PO"), donor);
    poLine(po, palletProduct(QStringLiteral("P-1"), 10, 0), 50, 50);
    ScriptedDialogs secondDialogs;
    // The second clerk needs a connection of its own, since a session does not block on its own
    // locks, and its own dialogs, so that the refusal can be told apart from the first clerk's
    // messages.
    std::unique_ptr<clsDataServer> second = data->openWorker(secondDialogs);
    ReceiptServices secondServices = receiptServices(QStringLiteral("bob"));
    secondServices.common.data = second.get();
    secondServices.common.dialogs = &secondDialogs;

    // -1 means that the second call has not returned; 0 and 1 are its false and true.
    std::atomic<int> secondResult{-1};
    std::thread clerk;
    {
        // This outer transaction keeps the first pre-receipt's locks after Create_PreReceipt has
        // returned, until the commit below.
        Transaction tx(data->connection());
        ASSERT_TRUE(Create_PreReceipt(receiptServices(), po));
        clerk = std::thread([&] { secondResult = Create_PreReceipt(secondServices, po) ? 1 : 0; });
        // Polls for up to 200 times 25 ms, about five seconds, until a session of this database
        // waits on a lock. Committing earlier could let the second call start after the first had
        // finished, and the test would pass without any contention.
        for (int i = 0; i < 200
                        && number(QStringLiteral(
                               "SELECT COUNT(*) FROM pg_stat_activity "
                               "WHERE wait_event_type = 'Lock' AND datname = current_database()"))
                               == 0;
             ++i)
            QThread::msleep(25);
        // An EXPECT and not an ASSERT: returning here would destroy a thread that is still
        // joinable, which terminates the program.
        EXPECT_EQ(secondResult.load(), -1);
        tx.commit();
    }
    // The join has to follow the commit, because the second call cannot go on while the first
    // holds its locks.
    clerk.join();
    EXPECT_EQ(secondResult.load(), 0);
    EXPECT_EQ(secondDialogs.texts(),
              QStringList{QStringLiteral("There are no quantities to receive!")});
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblLog WHERE LogRef LIKE '5100-%'")), 1);
    EXPECT_EQ(number(QStringLiteral("SELECT QuantityReceived FROM tblLogDet WHERE LogID = $1"),
                     {Variant(po)}),
              50);
}

// Two warehouses hold a receipt with the same reference, so a confirmation that looked it up by
// reference instead of by key would mark both.
TEST_F(Receipts, ConfirmationMarksOnlyTheReceiptOfItsKey)
{
    const long other = rows.warehouse(QStringLiteral("North"));
    const long a = rows.receipt(wh, QStringLiteral("T-9"), QStringLiteral("Receipt"), donor);
    const long b = rows.receipt(other, QStringLiteral("T-9"), QStringLiteral("Receipt"), donor);
    const ReceiptServices s = receiptServices();
    ASSERT_TRUE(Confirm_Receipt(s, a, QDateTime(QDate(2024, 6, 1), QTime(9, 30))));
    // Confirming again replaces the date, while the three flags still add up to 3, so they are set
    // to 1 and not counted up.
    ASSERT_TRUE(Confirm_Receipt(s, a, QDateTime(QDate(2024, 6, 2), QTime(8, 15, 5))));
    EXPECT_EQ(text(QStringLiteral(
                       "SELECT CAST(PrintedReceipt + PrintFlag + LogConfirmed AS text) || ' ' || "
                       "to_char(ConfirmedDate, 'YYYY-MM-DD HH24:MI:SS') FROM tblLog "
                       "WHERE LogID = $1"),
                   {Variant(a)}),
              QStringLiteral("3 2024-06-02 08:15:05"));
    EXPECT_EQ(number(QStringLiteral("SELECT PrintedReceipt + PrintFlag + LogConfirmed FROM "
                                    "tblLog WHERE LogID = $1"),
                     {Variant(b)}),
              0);
    EXPECT_FALSE(Confirm_Receipt(s, 999999, QDateTime::currentDateTime()));
}

// Adds a receipt with stock and the services for printing and mailing it. The reference holds an
// apostrophe on purpose, as it passes through an SQL statement, a file name and a mail subject.
class ReceiptMail : public Receipts
{
protected:
    void SetUp() override
    {
        Receipts::SetUp();
        component.exportFolder = home.path();
        log = rows.receipt(wh, QStringLiteral("R-'77"), QStringLiteral("Receipt"), donor);
        stock(log, rows.product(QStringLiteral("P-1"), cat, 1.0), cat, 12);
    }
    ReceiptServices mailServices()
    {
        // Each call builds a new bundle, but all of them point to the fixture's component and
        // desktop, so what a call leaves there can be checked after its bundle is gone.
        ReceiptServices s = receiptServices();
        s.common.report = &component;
        s.common.connectData = db.dataConnect();
        s.common.reportsPath = QStringLiteral(QUIV_SOURCE_DIR "/reports/definitions");
        s.common.desktop = &desktop;
        return s;
    }
    void contact(const QString &name, const QString &mail, const QString &type)
    {
        db.data_db().execute(QStringLiteral("INSERT INTO tblDonorContact (DonorID, RecordType, "
                                            "Name, EMail) VALUES ($1, $2, $3, $4)"),
                             {Variant(donor), type, name, mail});
    }

    reports::ReportComponent component;
    RecordingDesktop desktop;
    long log = 0;
};

TEST_F(ReceiptMail, ThreeContactsGetOneMailWithThePdf)
{
    SmtpSink sink;
    // The SMTP password goes only over TLS: the site's server offers STARTTLS.
    QTemporaryDir certificates;
    // The call answers with an error text; an empty one means that the encrypted connection can be
    // offered.
    ASSERT_EQ(sink.offerTrustedStartTls(certificates.path()), QString());
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET EmailServer = '127.0.0.1', "
                                        "SMTPPort = $1, SMTPUseSSL = 0, Email = "
                                        "'receipts@bank.org', SMTPUserName = 'mailer', "
                                        "SMTPPassword = 'pw'"),
                         {QString::number(sink.port())});
    contact(QStringLiteral("Ann"), QStringLiteral("a@grocer.com"), QStringLiteral("Receipt EMail"));
    contact(QStringLiteral("Bob"), QStringLiteral("b@grocer.com"), QStringLiteral("Receipt EMail"));
    contact(QStringLiteral("Cy"), QStringLiteral("c@grocer.com"), QStringLiteral("Receipt EMail"));
    // A contact of another record type, who must not be among the three recipients.
    contact(QStringLiteral("Dee"), QStringLiteral("d@grocer.com"), QStringLiteral("Main"));

    SendReceiptEMail(mailServices(), log);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Email Sent via SMTP Server!")});
    const QList<SmtpSink::Message> got = sink.messages();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].rcpt.size(), 3);
    EXPECT_EQ(headerOf(got[0].data, "Subject"), QStringLiteral("Receipt R-'77"));
    const QList<MimePart> parts = mimeParts(got[0].data);
    ASSERT_EQ(parts.size(), 2);
    EXPECT_TRUE(parts[0].body.startsWith("A PDF of Receipt R-'77 is attached."));
    // The reference names the file; its apostrophe is no path character.
    EXPECT_EQ(parts[1].fileName, QStringLiteral("R-_77.PDF"));
    EXPECT_TRUE(parts[1].body.startsWith("%PDF-"));
    // The apostrophe still selects the receipt in the report.
    EXPECT_TRUE(component.lastStatement().contains(QStringLiteral("R-''77")))
        << component.lastStatement().toStdString();
}

TEST_F(ReceiptMail, WithoutContactsNothingIsExported)
{
    contact(QStringLiteral("Dee"), QStringLiteral("d@grocer.com"), QStringLiteral("Main"));
    SendReceiptEMail(mailServices(), log);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("There are no Contacts with a record "
                                                          "type of Receipt EMail for this Donor")});
    // An empty last statement shows that the report was never run: the contacts are checked before
    // the export.
    EXPECT_TRUE(component.lastStatement().isEmpty());

    // No SMTP user: the default mail client gets the message.
    contact(QStringLiteral("Ann"), QStringLiteral("a@grocer.com"), QStringLiteral("Receipt EMail"));
    dialogs.clear();
    SendReceiptEMail(mailServices(), log);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Email Sent via Default Email Client!")});
    QString message;
    const QString pdf = Export_ReceiptPDF(mailServices(), log, message);
    EXPECT_TRUE(QFile::exists(pdf)) << pdf.toStdString();
    EXPECT_EQ(message, QStringLiteral("A PDF of Receipt R-'77 is attached."));
    // message still holds the text of the export before, so the next check proves that an unknown
    // receipt clears it.
    EXPECT_TRUE(Export_ReceiptPDF(mailServices(), 999999, message).isEmpty());
    EXPECT_TRUE(message.isEmpty());

    // Three contacts through the mail client: the first is the addressee, the other two copies,
    // an address that is no address among them as it stands.
    contact(QStringLiteral("Bob"), QStringLiteral("not an address"),
            QStringLiteral("Receipt EMail"));
    contact(QStringLiteral("Cy"), QStringLiteral("c@grocer.com"), QStringLiteral("Receipt EMail"));
    // The earlier send through the mail client was recorded too; without clearing, index 0 would
    // be that message.
    desktop.composedTo.clear();
    desktop.composedCc.clear();
    SendReceiptEMail(mailServices(), log);
    ASSERT_EQ(desktop.composedTo.size(), 1);
    EXPECT_EQ(desktop.composedTo[0], QStringList{QStringLiteral("a@grocer.com")});
    EXPECT_EQ(desktop.composedCc[0],
              (QStringList{QStringLiteral("not an address"), QStringLiteral("c@grocer.com")}));
}

} // namespace
