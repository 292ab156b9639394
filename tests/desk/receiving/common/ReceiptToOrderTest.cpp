#include "desk/receiving/common/ReceiptToOrder.h"
#include "dataserver/PgConnection.h"
#include "desk/common/SaveSettings.h"
#include "tests/desk/receiving/common/ReceivingFixture.h"

#include <QThread>

#include <atomic>
#include <thread>

using namespace quiv;
using namespace quiv::desk::receiving;
using namespace quiv::test;

namespace {

class ReceiptToOrder : public ReceivingDb
{
protected:
    void SetUp() override
    {
        ReceivingDb::SetUp();
        agency = shipViaAgency(QStringLiteral("A1"));
        other = rows.category(QStringLiteral("Produce"));
        product = rows.product(QStringLiteral("P-1"), cat, 2.0);
        log = rows.receipt(wh, QStringLiteral("R-5"), QStringLiteral("Receipt"), donor);
        // One product received in two categories, and a row already on another order.
        stock(log, product, cat, 10);
        stock(log, product, other, 5);
        const long earlier = rows.order(agency, wh);
        const long earlierLine = rows.orderLine(earlier, product, cat, 3);
        rows.placement({log, product, cat, wh, dock, 0, 3, 2.0, earlierLine});
    }
    long agency = 0;
    long other = 0;
    long product = 0;
    long log = 0;
};

TEST_F(ReceiptToOrder, ManualRunMakesOneLineInTheMasterCategory)
{
    dialogs.queueInput(QStringLiteral("2024-06-29 14:30"));
    dialogs.queueInput(QStringLiteral("A1"));
    dialogs.queueAnswer(Dialogs::Answer::Yes); // make the order
    dialogs.queueAnswer(Dialogs::Answer::No);  // do not confirm it
    QString notes = QStringLiteral("Dock 4, 'B' door");
    long order = 0;
    ASSERT_TRUE(
        Create_OrderFromReceipt(receiptServices(), kRTOManual, log, {}, 0, false, notes, &order))
        << dialogs.texts().join('\n').toStdString();
    const QString ref =
        text(QStringLiteral("SELECT OrderRef FROM tblOrder WHERE OrderID = $1"), {Variant(order)});
    EXPECT_EQ(dialogs.texts().last(),
              QStringLiteral("Order %1 has been created from receipt R-5").arg(ref));
    EXPECT_EQ(openedOrders, QList<long>{order});
    EXPECT_TRUE(confirmedOrders.isEmpty());

    EXPECT_EQ(text(QStringLiteral("SELECT EntryOrigin || '|' || ReceiptToOrderLogID || '|' || "
                                  "SelectedBy || ReviewedBy || ReleasedBy || PickedCompleteBy || "
                                  "'|' || to_char(PickUpDate, 'YYYY-MM-DD HH24:MI') || '|' || "
                                  "to_char(ReviewedDate, 'YYYY-MM-DD HH24:MI') || '|' || "
                                  "ShipViaID || '|' || PickedUp || '|' || Notes FROM tblOrder "
                                  "WHERE OrderID = $1"),
                   {Variant(order)}),
              QStringLiteral("RTOManual|%1|RTORTORTORTO|2024-06-29 14:30|2024-06-30 00:00|PU|0|"
                             "Dock 4, 'B' door\nReceipt To Order: Receipt: R-5")
                  .arg(log));
    EXPECT_EQ(notes, QStringLiteral("Dock 4, 'B' door\nReceipt To Order: Receipt: R-5"));
    EXPECT_EQ(text(QStringLiteral("SELECT Comment FROM tblLog WHERE LogID = $1"), {Variant(log)}),
              QStringLiteral("Receipt To Order: Order Ref: %1\nDock 4, 'B' door").arg(ref));
    EXPECT_EQ(text(QStringLiteral("SELECT COUNT(*) || '|' || MIN(LineID) || '|' || "
                                  "MIN(ProductCatID) || '|' || SUM(Quantity) || '|' || "
                                  "SUM(PickedQty) || '|' || SUM(SumWeight) FROM tblOrderDet "
                                  "WHERE OrderID = $1"),
                   {Variant(order)}),
              QStringLiteral("1|1|%1|15|15|30").arg(cat));
    const long line = number(QStringLiteral("SELECT OrderDetID FROM tblOrderDet WHERE OrderID "
                                            "= $1"),
                             {Variant(order)});
    EXPECT_EQ(number(QStringLiteral("SELECT SUM(Quantity) FROM tblLogDetDet WHERE OrderDetID = "
                                    "$1"),
                     {Variant(line)}),
              15);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblLogDetDet WHERE LogID = $1 AND "
                                    "OrderDetID = 0"),
                     {Variant(log)}),
              0);

    // A second run finds nothing free.
    dialogs.clear();
    dialogs.queueInput(QStringLiteral("2024-06-29"));
    dialogs.queueInput(QStringLiteral("A1"));
    dialogs.queueAnswer(Dialogs::Answer::Yes);
    QString none;
    EXPECT_FALSE(Create_OrderFromReceipt(receiptServices(), kRTOManual, log, {}, 0, false, none));
    EXPECT_EQ(dialogs.texts().last(),
              QStringLiteral("There is no available inventory on this receipt!"));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblOrder WHERE ReceiptToOrderLogID = "
                                    "$1"),
                     {Variant(log)}),
              1);
}

TEST_F(ReceiptToOrder, RefusalsWriteNothing)
{
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET TransCloseDate = '2024-05-31', "
                                        "TransEndDate = '2024-12-31'"));
    rows.agency(QStringLiteral("NOVIA"));
    struct Case
    {
        QStringList inputs;
        QList<Dialogs::Answer> answers;
        QString last;
    };
    const Case cases[] = {
        {{QStringLiteral("someday"), {}}, {}, QStringLiteral("Invalid Date!")},
        {{QStringLiteral("2024-05-31")},
         {},
         QStringLiteral("The date you entered is outside the "
                        "Transaction Close/End dates!")},
        {{QStringLiteral("2024-12-31")},
         {},
         QStringLiteral("The date you entered is outside the "
                        "Transaction Close/End dates!")},
        {{QStringLiteral("2024-06-29"), QStringLiteral("NOPE"), {}},
         {},
         QStringLiteral("Invalid agency!")},
        {{QStringLiteral("2024-06-29"), QStringLiteral("NOVIA")},
         {},
         QStringLiteral("Please go to agency maintenance and enter a valid Default Ship Via for "
                        "this agency!")},
        {{QStringLiteral("2024-06-29"), QStringLiteral("A1")}, {Dialogs::Answer::No}, {}},
    };
    for (const Case &c : cases) {
        dialogs.clear();
        for (const QString &i : c.inputs)
            dialogs.queueInput(i);
        for (Dialogs::Answer a : c.answers)
            dialogs.queueAnswer(a);
        QString notes;
        EXPECT_FALSE(Create_OrderFromReceipt(receiptServices(), QStringLiteral("Anything"), log, {},
                                             0, false, notes));
        const QList<ScriptedDialogs::Shown> shown = dialogs.shown();
        if (!c.last.isEmpty()) {
            QStringList informed;
            for (const auto &s : shown)
                if (s.kind == ScriptedDialogs::Shown::Inform)
                    informed.append(s.text);
            EXPECT_EQ(informed.value(informed.size() - 1), c.last) << c.last.toStdString();
        } else {
            EXPECT_TRUE(shown.last().text.startsWith(QStringLiteral("This process cannot be "
                                                                    "'reversed'")));
        }
    }
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblOrder")), 1);
    EXPECT_EQ(text(QStringLiteral("SELECT COALESCE(Comment, '') FROM tblLog WHERE LogID = $1"),
                   {Variant(log)}),
              QString());
}

// The period closed over the date of record while the clerk answers the last question: nothing
// is written. With the override right and the date outside the period, the order is made and
// the override leaves its audit row.
TEST_F(ReceiptToOrder, TheRunGoesByThePeriodAsItStandsWhenItWrites)
{
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET TransCloseDate = '2024-05-31', "
                                        "TransEndDate = '2024-12-31'"));
    dialogs.onShown([this](const ScriptedDialogs::Shown &shown) {
        if (shown.text.startsWith(QLatin1String("This process cannot be 'reversed'")))
            db.data_db().execute(
                QStringLiteral("UPDATE tblFoodBank SET TransCloseDate = '2024-06-30'"));
    });
    dialogs.queueInput(QStringLiteral("2024-06-29"));
    dialogs.queueInput(QStringLiteral("A1"));
    dialogs.queueYes();
    QString notes;
    EXPECT_FALSE(Create_OrderFromReceipt(receiptServices(), kRTOManual, log, {}, 0, false, notes));
    EXPECT_EQ(dialogs.texts().last(), desk::common::kSettingsChangedWhileSaving);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblOrder")), 1);
    dialogs.onShown({});

    auto rs = receiptServices();
    rs.transDatesOverride = true;
    dialogs.clear();
    dialogs.queueInput(QStringLiteral("2024-06-29"));
    dialogs.queueYes(); // the date outside the period is correct
    dialogs.queueInput(QStringLiteral("A1"));
    dialogs.queueYes(); // make the order
    dialogs.queueNo();  // do not confirm it
    long order = 0;
    ASSERT_TRUE(Create_OrderFromReceipt(rs, kRTOManual, log, {}, 0, false, notes, &order))
        << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(EditMode || ' ' || UComments, '|') FROM "
                                  "tblOrderAudit WHERE OrderID = $1"),
                   {Variant(order)}),
              QStringLiteral("PeriodOverride Date of record 2024-06-29 outside the period"));
}

TEST_F(ReceiptToOrder, PickupPreReceiptIsReceivedOrderedAndConfirmed)
{
    const long pre = rows.receipt(wh, QStringLiteral("PR-1"), QStringLiteral("PreReceipt"), donor);
    db.data_db().execute(QStringLiteral("UPDATE tblLog SET EnteredBy = 'Agency: A1' WHERE LogID "
                                        "= $1"),
                         {Variant(pre)});
    stock(pre, product, cat, 7);
    const QDateTime when(QDate(2024, 6, 28), QTime(0, 0));
    QString notes;
    long order = 0;
    ASSERT_TRUE(Create_OrderFromReceipt(receiptServices(), kOWWAgencyPickup, pre, when, 0, true,
                                        notes, &order))
        << dialogs.texts().join('\n').toStdString();
    EXPECT_EQ(confirmedOrders, QList<long>{order});
    EXPECT_EQ(text(QStringLiteral("SELECT LogType || '|' || LogConfirmed || '|' || "
                                  "to_char(ConfirmedDate, 'YYYY-MM-DD') FROM tblLog WHERE LogID "
                                  "= $1"),
                   {Variant(pre)}),
              QStringLiteral("Receipt|1|2024-06-28"));
    EXPECT_EQ(text(QStringLiteral("SELECT to_char(ReceivedDate, 'YYYY-MM-DD') FROM tblLogDet "
                                  "WHERE LogID = $1"),
                   {Variant(pre)}),
              QStringLiteral("2024-06-28"));
    EXPECT_EQ(number(QStringLiteral("SELECT PickedUp FROM tblOrder WHERE OrderID = $1"),
                     {Variant(order)}),
              1);
    EXPECT_TRUE(dialogs.texts().isEmpty());
}

TEST_F(ReceiptToOrder, TwoRunsAtOnceCommitTheStockOnce)
{
    Dialogs *unattended = &dialogs;
    ScriptedDialogs secondDialogs;
    std::unique_ptr<clsDataServer> second = data->openWorker(secondDialogs);
    ReceiptServices firstServices = receiptServices();
    ReceiptServices secondServices = receiptServices();
    secondServices.common.data = second.get();
    secondServices.common.dialogs = &secondDialogs;
    (void)unattended;

    std::atomic<int> secondResult{-1};
    std::thread runner;
    {
        Transaction tx(data->connection());
        QString notes;
        ASSERT_TRUE(Create_OrderFromReceipt(firstServices, kFAOMAgencyPickup, log,
                                            QDateTime(QDate(2024, 6, 29), QTime(0, 0)), agency,
                                            false, notes));
        runner = std::thread([&] {
            QString n2;
            secondResult = Create_OrderFromReceipt(secondServices, kFAOMAgencyPickup, log,
                                                   QDateTime(QDate(2024, 6, 29), QTime(0, 0)),
                                                   agency, false, n2)
                               ? 1
                               : 0;
        });
        // The second run waits on the receipt until this one commits.
        for (int i = 0; i < 200
                        && number(QStringLiteral(
                               "SELECT COUNT(*) FROM pg_stat_activity "
                               "WHERE wait_event_type = 'Lock' AND datname = current_database()"))
                               == 0;
             ++i)
            QThread::msleep(25);
        EXPECT_EQ(secondResult.load(), -1);
        tx.commit();
    }
    runner.join();
    EXPECT_EQ(secondResult.load(), 0);
    EXPECT_EQ(secondDialogs.texts(),
              QStringList{QStringLiteral("There is no available inventory on this receipt!")});
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblOrder WHERE ReceiptToOrderLogID = "
                                    "$1 AND FAOrderImport = 1"),
                     {Variant(log)}),
              1);
    EXPECT_EQ(number(QStringLiteral("SELECT SUM(od.Quantity) FROM tblOrderDet od JOIN tblOrder o "
                                    "ON o.OrderID = od.OrderID WHERE o.ReceiptToOrderLogID = $1"),
                     {Variant(log)}),
              15);
}

} // namespace
