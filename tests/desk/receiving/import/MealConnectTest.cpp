// The MealConnect import: the file parser, refused files and a good file's receipts and orders.
#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SettingsLock.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/SaveSettings.h"
#include "desk/receiving/import/MealConnect.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/desk/common/HeardChanges.h"
#include "tests/desk/common/RecordingDesktop.h"
#include "tests/desk/receiving/common/ReceivingFixture.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <thread>

using namespace quiv;
using namespace quiv::desk::receiving;
using namespace quiv::test;

namespace {

QByteArray order(const QByteArray &agency, const QByteArray &donor, const QByteArray &date,
                 const QList<QPair<QByteArray, QByteArray>> &items, bool dateFirst = true)
{
    QByteArray o = "  <Order>\r\n    <AgencyNo>" + agency + "</AgencyNo>\r\n    <DonorNo>" + donor
                   + "</DonorNo>\r\n";
    const QByteArray d =
        date.isEmpty() ? QByteArray() : "    <PostingDate>" + date + "</PostingDate>\r\n";
    if (dateFirst)
        o += d;
    for (const auto &i : items)
        o += "    <Item><ItemNo>" + i.first + "</ItemNo>\r\n    <Quantity>" + i.second
             + "</Quantity></Item>\r\n";
    if (!dateFirst)
        o += d;
    return o + "  </Order>\r\n";
}

QByteArray file(const QByteArray &orders)
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<Orders>\r\n" + orders + "</Orders>\r\n";
}

TEST(MealConnectParser, ReadsElementsAndRefusesBrokenFiles)
{
    QList<MealConnectEvent> events;
    QString error;
    ASSERT_TRUE(parseMealConnect(file(order(" A1 ", "D&amp;1", "2024-06-01", {{"P-1", "3"}})),
                                 events, error))
        << error.toStdString();
    ASSERT_EQ(events.size(), 6);
    EXPECT_EQ(events[0].kind, MealConnectEvent::AgencyNo);
    EXPECT_EQ(events[0].value, QStringLiteral(" A1 "));
    EXPECT_EQ(events[1].value, QStringLiteral("D&1"));
    EXPECT_EQ(events[2].kind, MealConnectEvent::PostingDate);
    EXPECT_EQ(events[4].kind, MealConnectEvent::Quantity);
    EXPECT_EQ(events[4].line, 8);
    EXPECT_EQ(events[5].kind, MealConnectEvent::OrderEnd);

    const QByteArray whole = file(order("A1", "D1", "2024-06-01", {{"P-1", "3"}}));
    const QByteArray broken[] = {
        whole.left(whole.size() - 20),                                // cut short
        "<Orders><Order><ItemNo>P<b>1</b></ItemNo></Order></Orders>", // markup in a value
        "<Orders><Order><Quantity>3</Quantity></Ordr></Orders>",      // mismatched tags
        QByteArray(),                                                 // empty
    };
    for (const QByteArray &b : broken) {
        EXPECT_FALSE(parseMealConnect(b, events, error)) << b.toStdString();
        EXPECT_FALSE(error.isEmpty());
        EXPECT_TRUE(events.isEmpty());
    }
}

// The file's text in the encoding it declares; one whose bytes do not fit is read as Windows
// text, so a Latin-1 letter stays that letter.
TEST(MealConnectParser, ReadsTheFileInItsOwnEncoding)
{
    const QByteArray latin1 = "Caf\xe9", utf8 = "Caf\xc3\xa9";
    const struct
    {
        const char *declaration;
        QByteArray item;
    } cases[] = {
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", latin1},
        {"<?xml version='1.0' encoding='windows-1252'?>", latin1},
        {"", latin1},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", latin1},
        {"<?xml version=\"1.0\" encoding=\"utf-8\"?>", utf8},
        {"\xef\xbb\xbf<?xml version=\"1.0\"?>", utf8},
        {"", utf8},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(QByteArray(c.declaration + QByteArray(" ") + c.item.toHex()).toStdString());
        const QByteArray content = QByteArray(c.declaration) + "\r\n<Orders>\r\n"
                                   + order("A1", "D1", "2024-06-01", {{c.item, "3"}})
                                   + "</Orders>\r\n";
        QList<MealConnectEvent> events;
        QString error;
        ASSERT_TRUE(parseMealConnect(content, events, error)) << error.toStdString();
        ASSERT_EQ(events.size(), 6);
        EXPECT_EQ(events[3].value, QStringLiteral("Caf\u00e9"));
        EXPECT_TRUE(mealConnectText(content).contains(QStringLiteral("<ItemNo>Caf\u00e9</ItemNo>")));
    }
}

class MealConnect : public ReceivingDb
{
protected:
    void SetUp() override
    {
        ReceivingDb::SetUp();
        agency = shipViaAgency(QStringLiteral("A1"));
        // A numbered pickup receipt takes its donor's defaults.
        db.data_db().execute(QStringLiteral("UPDATE tblDonor SET City = 'Oakton', "
                                            "DefDeliveryMethodID = 'Truck', ReceiptTypeID = 1, "
                                            "DefRecDonationType = 'Retail'"));
        rows.product(QStringLiteral("P-1"), cat, 2.0);
        rows.product(QStringLiteral("P-2"), cat, 1.0);
        db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET TransCloseDate = "
                                            "'2024-05-31'"));
        QDir().mkpath(inbox());
    }
    QString inbox() const { return home.path() + QStringLiteral("/inbox"); }
    QString processed() const { return home.path() + QStringLiteral("/done"); }
    QString errors() const { return home.path() + QStringLiteral("/FAOMErrors.txt"); }

    QString write(const QByteArray &content)
    {
        const QString path = inbox() + QStringLiteral("/orders.xml");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        return path;
    }
    bool import(const QString &path)
    {
        MealConnectServices s;
        s.receipt = receiptServices();
        s.receipt.common.desktop = &desktop;
        s.chooseFile = [path](const QString &) { return path; };
        if (slowStep)
            // Each step takes a while: long enough for the progress dialog and its Cancel.
            s.duringStep = [](clsDataServer &worker) {
                worker.connection().query(QStringLiteral("SELECT pg_sleep(2)"));
            };
        else
            s.duringStep = duringStep;
        s.oneByOne = oneByOne;
        s.processedFolder = processed();
        s.errorFile = errors();
        s.pickupsPerStep = perStep;
        return ImportMealConnect(s);
    }
    QString errorText()
    {
        QFile f(errors());
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // The pickups of the orders dated 10 June and after, one order each, with one line.
    QByteArray pickups(int n)
    {
        QByteArray orders;
        for (int i = 0; i < n; ++i)
            orders += order("A1", "000012",
                            QDate(2024, 6, 10).addDays(i).toString(Qt::ISODate).toLatin1(),
                            {{"P-2", QByteArray::number(i + 1)}});
        return file(orders);
    }
    // Each receipt of the import with its one order, confirmed: nothing half-made.
    void expectWholePickups(long n)
    {
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblLog")), n);
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblLog l WHERE l.LogConfirmed = 1 "
                                        "AND (SELECT COUNT(*) FROM tblOrder o WHERE "
                                        "o.ReceiptToOrderLogID = l.LogID AND o.PickedUp = 1) = 1 "
                                        "AND (SELECT COUNT(*) FROM tblLogDet d WHERE d.LogID = "
                                        "l.LogID) = 1")),
                  n);
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblOrder")), n);
    }

    RecordingDesktop desktop;
    long agency = 0;
    bool slowStep = false;
    bool oneByOne = false;
    int perStep = 0;
    std::function<void(clsDataServer &)> duringStep;
};

TEST_F(MealConnect, OneUnknownItemRefusesTheWholeFile)
{
    const QString path = write(
        file(order("A1", "000012", "2024-06-10", {{"P-1", "5"}})
             + order("A1", "000012", "2024-06-10", {{"P-2", "abc"}, {"X", "2"}, {"P-1", "1"}})));
    HeardChanges heard;
    EXPECT_FALSE(import(path));
    EXPECT_TRUE(heard.told().isEmpty());
    EXPECT_EQ(errorText(), QStringLiteral("Quantity is not a number     <Quantity>abc</Quantity>"
                                          "</Item>\nProduct X does not exist.\n"));
    EXPECT_EQ(desktop.opened, QStringList{errors()});
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblLog")), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblImportProcessing")), 0);
    EXPECT_TRUE(QDir(processed()).isEmpty());
}

// The error file tells a Latin-1 file's references and lines with their own letters.
TEST_F(MealConnect, ALatinOneFileIsToldWithItsOwnLetters)
{
    const QString path = write("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Orders>\r\n"
                               + order("A1", "000012", "2024-06-10",
                                       {{"Cr\xe8me", "2"}, {"P-1", "z\xe9ro"}})
                               + "</Orders>\r\n");
    EXPECT_FALSE(import(path));
    EXPECT_EQ(errorText(), QStringLiteral("Product Cr\u00e8me does not exist.\nQuantity is not a "
                                          "number     <Quantity>z\u00e9ro</Quantity></Item>\n"));
    EXPECT_TRUE(QFile::exists(path));
}

// A quantity that is not a count of food taken refuses its file with its line, whatever the
// other orders hold: no receipt, no staging row, the file stays.
TEST_F(MealConnect, AQuantityBelowZeroOrNotANumberRefusesTheFile)
{
    const struct
    {
        const char *quantity;
        const char *error;
    } cases[] = {
        {"-3", "Quantity is below zero     <Quantity>-3</Quantity></Item>\n"},
        {"-0.2", "Quantity is below zero     <Quantity>-0.2</Quantity></Item>\n"},
        {"12abc", "Quantity is not a number     <Quantity>12abc</Quantity></Item>\n"},
        {"", "Quantity is not a number     <Quantity></Quantity></Item>\n"},
        {"1e400", "Quantity is not a number     <Quantity>1e400</Quantity></Item>\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.quantity);
        desktop.opened.clear();
        const QString path =
            write(file(order("A1", "000012", "2024-06-10", {{"P-1", "5"}})
                       + order("A1", "000012", "2024-06-11", {{"P-2", c.quantity}})));
        EXPECT_FALSE(import(path));
        EXPECT_EQ(errorText(), QString::fromUtf8(c.error));
        EXPECT_EQ(desktop.opened, QStringList{errors()});
        EXPECT_TRUE(QFile::exists(path));
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblLog")), 0);
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblLogDet")), 0);
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblImportProcessing")), 0);
        EXPECT_TRUE(QDir(processed()).isEmpty());
    }
}

// A posting date is read as every date of the system is: a year of four digits without a sign,
// month and day with or without a leading zero. Anything else refuses the file with its line,
// before any receipt is made.
TEST_F(MealConnect, APostingDateIsADateOrRefusesTheFileWithItsLine)
{
    for (const char *refused : {"-0001-01-01", "-2024-06-10", "+2024-06-10", "0001-01-01",
                                "2024-13-01", "6/1", "June 1"}) {
        SCOPED_TRACE(refused);
        desktop.opened.clear();
        const QString path = write(file(order("A1", "000012", "2024-06-10", {{"P-1", "5"}})
                                        + order("A1", "000012", refused, {{"P-2", "1"}})));
        EXPECT_FALSE(import(path));
        EXPECT_EQ(errorText(), QStringLiteral("Posting date is not a date     <PostingDate>")
                                   + QString::fromLatin1(refused)
                                   + QStringLiteral("</PostingDate>\n"));
        EXPECT_EQ(desktop.opened, QStringList{errors()});
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblLog")), 0);
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblImportProcessing")), 0);
    }

    const QString path = write(file(order("A1", "000012", "2024-6-1", {{"P-1", "5"}})
                                    + order("A1", "000012", "6/2/2024", {{"P-1", "5"}})
                                    + order("A1", "000012", "2024-06-03T08:30:00", {{"P-1", "5"}})));
    ASSERT_TRUE(import(path)) << errorText().toStdString();
    const Recordset days = db.data_db().query(QStringLiteral(
        "SELECT string_agg(to_char(LogDate, 'YYYY-MM-DD'), ',' ORDER BY LogID) FROM tblLog"));
    EXPECT_EQ(days.Fields(0).toString(), QStringLiteral("2024-06-01,2024-06-02,2024-06-03"));
}

TEST_F(MealConnect, GoodFileBecomesConfirmedOrdersAndMoves)
{
    // Two orders of one agency, donor and day; the second dated after its items and before the
    // close date, with one item named twice.
    const QString path =
        write(file(order("A1", "000012", "2024-06-10", {{"P-1", "12.5"}, {"P-2", "4"}})
                   + order("A1", "000012", "2024-05-20", {{"P-1", "13.5"}, {"P-1", "1"}}, false)));
    HeardChanges heard;
    ASSERT_TRUE(import(path)) << dialogs.texts().join('\n').toStdString();
    // The open lists of receipts, stock and orders read their rows again.
    const QSet<QString> told = heard.told();
    for (const char *table : {"tbllog", "tbllogdet", "tbllogdetdet", "tblorder", "tblorderdet"})
        EXPECT_TRUE(told.contains(QLatin1String(table))) << table;
    EXPECT_EQ(dialogs.texts().first(),
              QStringLiteral("The current close date is 2024-05-31. Pickups dated on or before "
                             "it are received on the day after it."));
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Import of FA MealConnect complete!"));
    EXPECT_EQ(dialogs.texts().size(), 2);
    EXPECT_FALSE(QFile::exists(path));
    const QStringList moved = QDir(processed()).entryList(QDir::Files);
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved[0], QStringLiteral("processed20240630100000.xml"));

    const Recordset receipts = db.data_db().query(QStringLiteral(
        "SELECT l.LogID, l.LogType, l.EntryOrigin, l.FAReceiptImport, l.RetailPUD, "
        "to_char(l.LogDate, 'YYYY-MM-DD') AS Day, l.LogConfirmed, l.Comment, "
        "(SELECT string_agg(p.ProductRef || '=' || d.QuantityReceived || '/' || d.BlueToA2H, ',' "
        "ORDER BY p.ProductRef) FROM tblLogDet d JOIN tblProduct p ON p.ProductID = d.ProductID "
        "WHERE d.LogID = l.LogID) AS Lines FROM tblLog l ORDER BY l.LogID"));
    ASSERT_EQ(receipts.RecordCount(), 2);
    const auto cell = [&](int row, const char *c) {
        return receipts.value(row, receipts.fieldIndex(QString::fromLatin1(c))).toString();
    };
    EXPECT_EQ(cell(0, "Lines"), QStringLiteral("P-1=12/1,P-2=4/1"));
    EXPECT_EQ(cell(1, "Lines"), QStringLiteral("P-1=15/1"));
    EXPECT_EQ(cell(0, "Day"), QStringLiteral("2024-06-10"));
    EXPECT_EQ(cell(1, "Day"), QStringLiteral("2024-06-01"));
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(cell(r, "LogType"), QStringLiteral("Receipt"));
        EXPECT_EQ(cell(r, "EntryOrigin"), QStringLiteral("FAOMAgencyPickup"));
        EXPECT_EQ(cell(r, "FAReceiptImport") + cell(r, "RetailPUD") + cell(r, "LogConfirmed"),
                  QStringLiteral("111"));
    }
    EXPECT_TRUE(
        cell(1, "Comment")
            .endsWith(QStringLiteral("\nAgency Pickup Original Date of Record: 2024-05-20")));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblOrder WHERE FAOrderImport = 1 AND "
                                    "PickedUp = 1 AND EntryOrigin = 'FAOMAgencyPickup' AND "
                                    "AgencyID = $1"),
                     {Variant(agency)}),
              2);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblImportProcessing WHERE ProcessFlag "
                                    "<> 2")),
              0);
}

TEST_F(MealConnect, TruncatedOrCancelledChangesNothing)
{
    db.data_db().execute(QStringLiteral("INSERT INTO tblImportProcessing (UserName, ProcessFlag) "
                                        "VALUES ('ann', 2)"));
    const QByteArray whole = file(order("A1", "000012", "2024-06-10", {{"P-1", "5"}}));
    const QString path = write(whole.left(whole.size() - 30));
    EXPECT_FALSE(import(path));
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_TRUE(dialogs.shown()[1].text.startsWith(
        QStringLiteral("The file orders.xml is not a complete MealConnect file (line ")))
        << dialogs.shown()[1].text.toStdString();
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblImportProcessing")), 1);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblLog")), 0);

    EXPECT_FALSE(import(QString()));
    EXPECT_TRUE(QFile::exists(path));

    // A processed folder that cannot be made refuses before the file is read.
    QDir(processed()).removeRecursively();
    QFile blocker(processed());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    dialogs.clear();
    EXPECT_FALSE(import(write(whole)));
    EXPECT_TRUE(dialogs.texts().last().startsWith(QStringLiteral("The folder for imported files")));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblLog")), 0);
}

// A pickup whose receipt cannot become an order (here the database refuses its line) is
// reported after the import, and the rest of the file still imports.
TEST_F(MealConnect, APickupWithoutAnOrderIsReportedAndTheRestImports)
{
    db.data_db().execute(QStringLiteral(
        "CREATE FUNCTION refuse_p2() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF NEW.ProductID = (SELECT ProductID FROM tblProduct WHERE ProductRef = 'P-2') THEN "
        "RAISE EXCEPTION 'no lines of P-2'; END IF; RETURN NEW; END $$; "
        "CREATE TRIGGER refuse_p2 BEFORE INSERT ON tblOrderDet FOR EACH ROW EXECUTE FUNCTION "
        "refuse_p2()"));
    const QString path = write(file(order("A1", "000012", "2024-06-10", {{"P-2", "3"}})
                                    + order("A1", "000012", "2024-06-11", {{"P-1", "3"}})));
    ASSERT_TRUE(import(path)) << dialogs.texts().join('\n').toStdString();
    const QStringList texts = dialogs.texts();
    ASSERT_EQ(texts.size(), 4) << texts.join('\n').toStdString();
    EXPECT_TRUE(texts[1].contains(QStringLiteral("no lines of P-2"))) << texts[1].toStdString();
    EXPECT_TRUE(texts[2].startsWith(QStringLiteral("The order of pickup 1 could not be made")))
        << texts[2].toStdString();
    EXPECT_EQ(texts[3], QStringLiteral("Import of FA MealConnect complete!"));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblLog")), 2);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblOrder WHERE FAOrderImport = 1")), 1);
    EXPECT_FALSE(QFile::exists(path));
}

// A file is known by its content: imported once, it is refused under its own name and any
// other, and nothing more is written.
TEST_F(MealConnect, AFileImportedOnceIsRefusedUnderAnyName)
{
    const QByteArray content = pickups(2);
    ASSERT_TRUE(import(write(content))) << dialogs.texts().join('\n').toStdString();
    expectWholePickups(2);
    for (const char *name : {"orders.xml", "copy of orders.xml"}) {
        SCOPED_TRACE(name);
        const QString path = inbox() + QLatin1Char('/') + QLatin1String(name);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(content);
        f.close();
        dialogs.clear();
        EXPECT_FALSE(import(path));
        EXPECT_TRUE(dialogs.texts().last().startsWith(
            QStringLiteral("The file %1 was imported already (as orders.xml by ann on ")
                .arg(QLatin1String(name))))
            << dialogs.texts().last().toStdString();
        EXPECT_TRUE(QFile::exists(path));
        expectWholePickups(2);
    }
    // Another file of the same pickups, one more line apart, is another file.
    dialogs.clear();
    EXPECT_TRUE(import(write(content + "\r\n")));
    expectWholePickups(4);
}

// Steps of whole orders: a failure part-way keeps the steps committed before it, each pickup
// with its receipt and its order; importing the file again imports the rest, once.
TEST_F(MealConnect, AStopPartWayKeepsWholeOrdersAndTheNextImportDoesTheRest)
{
    perStep = 2;
    db.data_db().execute(QStringLiteral(
        "CREATE FUNCTION refuse_fifth() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF NEW.LogDate >= '2024-06-14' THEN RAISE EXCEPTION 'disk full'; END IF; "
        "RETURN NEW; END $$; CREATE TRIGGER refuse_fifth BEFORE INSERT ON tblLog FOR EACH ROW "
        "EXECUTE FUNCTION refuse_fifth()"));
    const QString path = write(pickups(6));
    EXPECT_FALSE(import(path));
    EXPECT_TRUE(dialogs.texts().last().contains(QStringLiteral("disk full")))
        << dialogs.texts().last().toStdString();
    EXPECT_TRUE(dialogs.texts().last().endsWith(
        QStringLiteral("4 of the file's 6 pickups are imported; importing the file again "
                       "imports the rest.")))
        << dialogs.texts().last().toStdString();
    EXPECT_TRUE(QFile::exists(path));
    expectWholePickups(4);

    db.data_db().execute(QStringLiteral("DROP TRIGGER refuse_fifth ON tblLog"));
    dialogs.clear();
    ASSERT_TRUE(import(path)) << dialogs.texts().join('\n').toStdString();
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("This file had been imported up to its pickup 4 "
                                                "of 6; the rest is imported now.")));
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Import of FA MealConnect complete!"));
    EXPECT_FALSE(QFile::exists(path));
    expectWholePickups(6);
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(d.QuantityReceived::text, ',' ORDER BY "
                                  "l.LogDate) FROM tblLog l JOIN tblLogDet d ON d.LogID = "
                                  "l.LogID")),
              QStringLiteral("1,2,3,4,5,6"));
}

// The period closed on another workstation while a file imports: the steps committed before
// stay, the next step finds the close date its pickups were dated by gone and the import stops
// there, as a failure would; importing the file again dates the rest by the new close date.
TEST_F(MealConnect, APeriodClosedWhileAFileImportsStopsItAtTheNextStep)
{
    perStep = 2;
    std::thread closer;
    duringStep = [&](clsDataServer &) {
        if (closer.joinable())
            return;
        // The close waits for the first step, which holds the period it was dated by.
        closer = std::thread([&] {
            PgConnection &period = db.data_db();
            perform(period, [&] {
                lockSettingsAlone(period);
                period.execute(
                    QStringLiteral("UPDATE tblFoodBank SET TransCloseDate = '2024-06-12'"));
            });
        });
        db.awaitLockWaiters();
    };
    const QString path = write(pickups(4));
    EXPECT_FALSE(import(path));
    if (closer.joinable())
        closer.join();
    EXPECT_EQ(dialogs.texts().last(),
              desk::common::kSettingsChangedWhileSaving
                  + QStringLiteral("\n\n2 of the file's 4 pickups are imported; importing the "
                                   "file again imports the rest."));
    EXPECT_TRUE(QFile::exists(path));
    expectWholePickups(2);

    duringStep = nullptr;
    dialogs.clear();
    ASSERT_TRUE(import(path)) << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(dialogs.texts().value(0),
              QStringLiteral("The current close date is 2024-06-12. Pickups dated on or before "
                             "it are received on the day after it."));
    expectWholePickups(4);
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(LogDate::date::text, ',' ORDER BY LogID) "
                                  "FROM tblLog")),
              QStringLiteral("2024-06-10,2024-06-11,2024-06-13,2024-06-13"));
}

// What the import stores is the same whether a step writes its pickups at once or each pickup
// is made one by one through the receipt writers and receipt-to-order: every row of every
// table the import writes, priced (a markup, a service fee, a product's own donor value, a
// purchased product's default cost), for a family of agencies, with a pickup whose order the
// database refuses and a file that stops part-way and is imported again.
TEST_F(MealConnect, StepsAtOnceStoreWhatPickupsOneByOneStore)
{
    const auto scenario = [this](bool byOne) {
        SCOPED_TRACE(byOne ? "one by one" : "at once");
        PgConnection &c = db.data_db();
        const long bought = rows.category(QStringLiteral("Bought"), true, true);
        rows.product(QStringLiteral("P-3"), bought, 3.0);
        rows.product(QStringLiteral("P-4"), cat, 1.5);
        // P-3 is received at a location of its own, named by its reference.
        const long cooler = rows.location(wh, QStringLiteral("Cooler"));
        rows.donor(QStringLiteral("000013"));
        const long child = shipViaAgency(QStringLiteral("A2"));
        c.execute(QStringLiteral(
            "UPDATE tblDonor SET City = 'Oakton', DefDeliveryMethodID = 'Truck', ReceiptTypeID = "
            "1, DefRecDonationType = 'Retail';"
            "INSERT INTO tblServiceFee (ServiceFeeID, DefaultAmount) VALUES (1, 0.05);"
            "INSERT INTO tblMarkup (MarkupID, Percent, UseProductMarkup) VALUES (1, 12.5, 0);"
            "UPDATE tblProductCat SET ChargeMarkup = 1 WHERE ProductCatName = 'Bought';"
            "UPDATE tblProduct SET UseDefaultRecpt = 1, DefaultUnitCost = 2.5, MarkupPercent = 20, "
            "DefaultWHLoc = 'Cooler' WHERE ProductRef = 'P-3';"
            "UPDATE tblProduct SET UseProductDV = 1, DefaultDonorValue = 7.5 "
            "WHERE ProductRef = 'P-1';"
            "UPDATE tblFoodBank SET CurrentValue = 1.25;"
            "UPDATE tblAgency SET ServiceFeeID = 1, MarkupID = 1 WHERE AgencyRef = 'A1';"
            "CREATE FUNCTION refuse_p4() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "IF NEW.ProductID = (SELECT ProductID FROM tblProduct WHERE ProductRef = 'P-4') THEN "
            "RAISE EXCEPTION 'no orders of P-4'; END IF; RETURN NEW; END $$;"
            "CREATE TRIGGER refuse_p4 BEFORE INSERT ON tblOrderDet FOR EACH ROW EXECUTE FUNCTION "
            "refuse_p4();"
            "CREATE FUNCTION refuse_late() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
            "IF NEW.LogDate >= '2024-06-14' THEN RAISE EXCEPTION 'disk full'; END IF; "
            "RETURN NEW; END $$; CREATE TRIGGER refuse_late BEFORE INSERT ON tblLog FOR EACH ROW "
            "EXECUTE FUNCTION refuse_late()"));
        c.execute(QStringLiteral("UPDATE tblAgency SET ParentAgencyID = $1 WHERE AgencyID = $2"),
                  {Variant(agency), Variant(child)});
        const QString path = write(file(
            order("A1", "000012", "2024-06-10", {{"P-1", "4"}, {"P-3", "2"}})
            + order("A2", "000012", "2024-05-20", {{"P-2", "3"}, {"P-2", "1"}, {"P-1", "2"}},
                    false)
            + order("A1", "000012", "2024-06-11", {{"P-4", "5"}})
            + order("A2", "000012", "", {{"P-3", "1"}})
            + order("A1", "000013", "2024-06-14", {{"P-2", "6"}})
            + order("A2", "000013", "2024-06-15", {{"P-1", "1"}, {"P-3", "4"}})));
        perStep = 2;
        oneByOne = byOne;
        EXPECT_FALSE(import(path));
        EXPECT_TRUE(dialogs.texts().last().contains(QStringLiteral("disk full")));
        c.execute(QStringLiteral("DROP TRIGGER refuse_late ON tblLog"));
        dialogs.clear();
        EXPECT_TRUE(import(path)) << dialogs.texts().join('\n').toStdString();
        // Every piece of P-3 lies at its own location.
        const QString p3 = QStringLiteral("SELECT COUNT(*) FILTER (WHERE d.LocationID %1 $1) FROM "
                                          "tblLogDetDet d JOIN tblProduct p ON p.ProductID = "
                                          "d.ProductID WHERE p.ProductRef = 'P-3'");
        EXPECT_GT(number(p3.arg(QLatin1Char('=')), {Variant(cooler)}), 0);
        EXPECT_EQ(number(p3.arg(QStringLiteral("<>")), {Variant(cooler)}), 0);
        // Pickup 3 stays a receipt: its order was refused.
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblLog")), 6);
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblOrder WHERE PickedUp = 1")), 5);
        // Every row of every table the import writes, its keys given as the references they
        // stand for (a failed try uses up keys, never references); every column but the
        // moment the file's record was last written.
        const QString receipt = QStringLiteral("(SELECT LogRef FROM tblLog l WHERE l.LogID = "
                                               "t.LogID)");
        const struct
        {
            const char *table;
            const char *keys;
            QString refs;
        } dumps[] = {
            {"tblLog", "logid", QStringLiteral("'{}'::jsonb")},
            {"tblLogDet", "logid", QStringLiteral("jsonb_build_object('receipt', %1)").arg(receipt)},
            {"tblLogDetDet", "logdetdetid,logid,orderdetid",
             QStringLiteral("jsonb_build_object('receipt', %1, 'line', (SELECT o.OrderRef || '/' "
                            "|| od.LineID FROM tblOrderDet od JOIN tblOrder o ON o.OrderID = "
                            "od.OrderID WHERE od.OrderDetID = t.OrderDetID))")
                 .arg(receipt)},
            {"tblLogAdjust", "", QStringLiteral("'{}'::jsonb")},
            {"tblPallet", "", QStringLiteral("'{}'::jsonb")},
            {"tblOrder", "orderid,receipttoorderlogid",
             QStringLiteral("jsonb_build_object('receipt', (SELECT LogRef FROM tblLog l WHERE "
                            "l.LogID = t.ReceiptToOrderLogID))")},
            {"tblOrderDet", "orderdetid,orderid",
             QStringLiteral("jsonb_build_object('order', (SELECT OrderRef FROM tblOrder o "
                            "WHERE o.OrderID = t.OrderID))")},
            {"tblAgency", "", QStringLiteral("'{}'::jsonb")},
            {"tblProduct", "", QStringLiteral("'{}'::jsonb")},
            {"tblProductXWH2", "", QStringLiteral("'{}'::jsonb")},
            {"tblFoodBank", "", QStringLiteral("'{}'::jsonb")},
            {"tblImportProcessing", "", QStringLiteral("'{}'::jsonb")},
            {"tblMealConnectFile", "importeddate", QStringLiteral("'{}'::jsonb")},
        };
        QStringList tables;
        for (const auto &d : dumps)
            tables << QLatin1String(d.table) + QLatin1Char('\n')
                          + text(QStringLiteral("SELECT COALESCE(string_agg(j::text, E'\\n' ORDER "
                                                "BY j::text), '') FROM (SELECT (to_jsonb(t) - "
                                                "string_to_array($1, ',')) || %2 AS j FROM %1 t) x")
                                     .arg(QLatin1String(d.table), d.refs),
                                 {QString::fromLatin1(d.keys)});
        return tables;
    };
    const QStringList byOne = scenario(true);
    const qsizetype confirmedByOne = confirmedOrders.size();
    SetUp();
    confirmedOrders.clear();
    const QStringList atOnce = scenario(false);
    ASSERT_EQ(byOne.size(), atOnce.size());
    for (qsizetype t = 0; t < byOne.size(); ++t)
        EXPECT_EQ(atOnce[t].toStdString(), byOne[t].toStdString());
    // One by one every order went through the order workflow; at once only the one of the
    // step that met the refusal, made again one by one.
    EXPECT_EQ(confirmedByOne, 5);
    EXPECT_EQ(confirmedOrders.size(), 1);
}

// A clerk saves an order line of a product the import is receiving, on a second connection,
// while a step holds that product's stock: the clerk waits for the step, then commits the
// stock of another receipt; both are kept whole, and every stored sum equals its rows.
TEST_F(MealConnect, AClerkSavingALineOfTheSameProductWaitsAndBothAreKept)
{
    const long p2 = number(QStringLiteral("SELECT ProductID FROM tblProduct WHERE ProductRef = "
                                          "'P-2'"));
    const long earlier = rows.receipt(wh, QStringLiteral("R-OLD"));
    stock(earlier, p2, cat, 10, 1.0);
    const long order = rows.order(agency, wh);
    const long line = rows.orderLine(order, p2, cat, 3, 3.0);

    std::thread clerk;
    QString clerkFailure;
    bool clerkWaited = false;
    perStep = 1;
    duringStep = [&](clsDataServer &) {
        if (clerk.joinable())
            return;
        clerk = std::thread([&] {
            ScriptedDialogs quiet;
            clsDataServer station;
            station.setDialogs(&quiet);
            try {
                station.OpenCon_Data();
                perform(station.connection(), [&] {
                    QList<Recordset> none;
                    station.LockOrderLinesForWrite(order, {}, none);
                    station.Allocate(line, 0, 0);
                    station.Update_Sum_OrderDet(order, line);
                });
            } catch (const DataServerError &e) {
                clerkFailure = e.display();
            }
        });
        // The step goes on only once the clerk waits for its stock.
        for (int i = 0; i < 500 && !clerkWaited; ++i) {
            clerkWaited = number(QStringLiteral(
                              "SELECT COUNT(*) FROM pg_stat_activity WHERE datname = "
                              "current_database() AND wait_event_type = 'Lock'"))
                          > 0;
            if (!clerkWaited)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    };
    const bool imported = import(write(pickups(3)));
    if (clerk.joinable())
        clerk.join();
    ASSERT_TRUE(imported) << dialogs.texts().join('\n').toStdString();
    EXPECT_TRUE(clerkWaited);
    EXPECT_EQ(clerkFailure, QString());
    EXPECT_EQ(number(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM tblLogDetDet WHERE "
                                    "OrderDetID = $1 AND LogID = $2"),
                     {Variant(line), Variant(earlier)}),
              3);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblLog l WHERE l.LogConfirmed = 1 "
                                    "AND l.EntryOrigin = 'FAOMAgencyPickup' AND (SELECT COUNT(*) "
                                    "FROM tblOrder o WHERE o.ReceiptToOrderLogID = l.LogID AND "
                                    "o.PickedUp = 1) = 1")),
              3);
    // Every order line holds what it says, and sums its rows.
    EXPECT_EQ(number(QStringLiteral(
                  "SELECT COUNT(*) FROM tblOrderDet od WHERE od.Quantity IS DISTINCT FROM "
                  "(SELECT SUM(Quantity) FROM tblLogDetDet d WHERE d.OrderDetID = od.OrderDetID) "
                  "OR od.SumWeight IS DISTINCT FROM (SELECT SUM(Quantity * Weight) FROM "
                  "tblLogDetDet d WHERE d.OrderDetID = od.OrderDetID)")),
              0);
    EXPECT_EQ(number(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM tblLogDetDet WHERE "
                                    "ProductID = $1 AND OrderDetID = 0"),
                     {Variant(p2)}),
              7);
    // Stored availability, receipt-line sums and the agency's balance are what their rows
    // give when worked out again.
    const auto stored = [&] {
        return text(QStringLiteral(
            "SELECT (SELECT string_agg(to_jsonb(x)::text, ',' ORDER BY x.WarehouseID, "
            "x.ProductID) FROM tblProductXWH2 x) || (SELECT string_agg(to_jsonb(d)::text, ',' "
            "ORDER BY d.LogID, d.ProductID) FROM tblLogDet d) || (SELECT Balance::text FROM "
            "tblAgency WHERE AgencyID = $1)"),
                    {Variant(agency)});
    };
    const QString before = stored();
    QString sql;
    data->Update_Agency_Balance(agency, 0, sql);
    db.data_db().execute(QStringLiteral(
        "SELECT procUpdateSumLogDetSet(array_agg(LogID), array_agg(ProductID)) FROM tblLogDet; "
        "SELECT procUpdateAvailableSet(array_agg(WarehouseID), array_agg(ProductID), 0) FROM "
        "tblProductXWH2"));
    EXPECT_EQ(stored(), before);
}

// While an import's step holds its transaction, another workstation that will not wait on any
// lock still numbers orders, receipts and transfers.
TEST_F(MealConnect, NumbersAreTakenElsewhereWhileAnImportRuns)
{
    clsDataServer other;
    other.setDialogs(&dialogs);
    ASSERT_TRUE(other.OpenCon_Data());
    other.connection().execute(QStringLiteral("SET lock_timeout = '1ms'"));
    QStringList drawn, failures;
    perStep = 1;
    duringStep = [&](clsDataServer &) {
        for (const char *kind : {"ORDER", "RECEIPT", "TRANSFER"}) {
            try {
                Variant ref;
                other.Get_NewRef(QLatin1String(kind), ref);
                drawn << ref.toString();
            } catch (const DataServerError &e) {
                failures << e.display();
            }
        }
    };
    ASSERT_TRUE(import(write(pickups(3)))) << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(failures, QStringList());
    EXPECT_EQ(drawn.size(), 9);
    // The import's own numbers and the other workstation's never meet.
    const QStringList refs =
        text(QStringLiteral("SELECT string_agg(OrderRef, ',') FROM tblOrder")).split(',');
    for (const QString &r : refs)
        for (int i = 0; i < drawn.size(); i += 3)
            EXPECT_NE(r, drawn[i]);
}

// Cancel while the import runs rolls the step in hand back and leaves the file where it was.
TEST_F(MealConnect, CancelRollsBackAndKeepsTheFile)
{
    QTimer user;
    user.setInterval(20);
    QObject::connect(&user, &QTimer::timeout, [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QProgressDialog *>(w); d && d->isVisible())
                if (auto *cancel = d->findChild<QPushButton *>())
                    cancel->click();
    });
    user.start();
    slowStep = true;
    QByteArray orders;
    for (const char *day : {"2024-06-10", "2024-06-11", "2024-06-12", "2024-06-13", "2024-06-14"})
        orders += order("A1", "000012", day, {{"P-2", "1"}});
    const QString path = write(file(orders));
    EXPECT_FALSE(import(path));
    EXPECT_EQ(dialogs.texts().last(),
              QStringLiteral("FA MealConnect was cancelled. Nothing was imported."));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblLog")), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblOrder")), 0);
}

} // namespace
