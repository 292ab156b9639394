#include "console/maintenance/purge/PurgeLogic.h"
#include "platform/ui/BusyCursor.h"
#include "tests/console/maintenance/RunsFixture.h"
#include "tests/fixtures/GrantTotals.h"
#include "tests/fixtures/PlainMessages.h"

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::console;
using namespace quiv::console::purge;
using namespace quiv::test;

namespace {

const QString kCutOff = QStringLiteral("6/30/2024");

class Purge : public RunsDb
{
protected:
    Services services(qsizetype slice = 0)
    {
        Services s;
        s.data = data.get();
        s.dialogs = &dialogs;
        s.userName = QStringLiteral("admin");
        s.setCaption = [this](const QString &text) { captions << text; };
        s.showNormal = [this] { ++shownNormal; };
        s.slice = slice;
        return s;
    }

    void purge(qsizetype slice = 0)
    {
        dialogs.queueYes();
        dialogs.queueInput(kCutOff);
        PurgeDatabase(services(slice));
    }

    QString keys(const QString &table, const QString &key)
    {
        return text(QStringLiteral("SELECT COALESCE(string_agg(%2::text, ',' ORDER BY %2), '') "
                                   "FROM %1")
                        .arg(table, key));
    }

    QStringList captions;
    int shownNormal = 0;
};

TEST_F(Purge, ProductsGoInactiveOnlyWithNothingOnHandAndNothingAfterTheCutOff)
{
    exec(QStringLiteral(R"(
INSERT INTO tblProduct (ProductID, ProductRef, LastShipped, Inactive) VALUES
  (1, 'NEVERSHIPPED', NULL, 0),
  (2, 'ONTHEDAY', '2024-06-30', 0),
  (3, 'ONHAND', '2024-01-01', 0),
  (4, 'ORDERAFTER', '2024-01-01', 0),
  (5, 'RECEIPTAFTER', '2024-01-01', 0),
  (6, 'LATERTHATDAY', '2024-06-30 10:00', 0),
  (7, 'OLD', '2020-01-01', 0),
  (8, 'NEXTDAY', '2024-07-01', 0),
  (9, 'ORDERTHATDAY', '2024-01-01', 0);
INSERT INTO tblLog (LogID, LogDate) VALUES (1, '2019-01-01'), (2, '2024-07-01');
INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, SumOnHand) VALUES
  (1, 1, 1, 0), (1, 2, 1, 0), (1, 3, 1, 1), (2, 5, 1, 0);
INSERT INTO tblOrder (OrderID, PickedUp, PickUpDate) VALUES
  (1, 0, '2024-07-01'), (2, 1, '2024-06-30 15:00');
INSERT INTO tblOrderDet (OrderDetID, OrderID, ProductID) VALUES (1, 1, 4), (2, 2, 9);
)"));
    const QString inactive = QStringLiteral(
        "SELECT string_agg(ProductRef, ',' ORDER BY ProductID) FROM tblProduct WHERE Inactive = 1");

    // Cancel, a text that is no date: nothing.
    SetProductsInactive(services());
    dialogs.queueInput(QStringLiteral("13/45/2024"));
    SetProductsInactive(services());
    EXPECT_EQ(informs(), QStringList{QStringLiteral("This is not a valid date!")});
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblProduct WHERE Inactive = 1")), 0);
    EXPECT_TRUE(captions.isEmpty());

    dialogs.clear();
    dialogs.queueInput(kCutOff);
    SetProductsInactive(services(2));
    // The cut-off is midnight at the start of the typed day: a time later on that day is after
    // it, for the last shipment as for a receipt or an order.
    EXPECT_EQ(text(inactive), QStringLiteral("ONTHEDAY,OLD"));
    EXPECT_EQ(informs(), QStringList{QStringLiteral(
                             "Set Products Inactive Complete!\r\n\r\n"
                             "Products set inactive: 2 of 6 last shipped on or before 6/30/2024."
                             "\r\nThe others stay active: they have stock on hand, or a receipt "
                             "or an order after that day.")});
    // The candidates (all but the one never shipped and those shipped after midnight of the
    // cut-off) counted down a slice at a time; the caption keeps the last.
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("Set Products Inactive Running ..."),
                           QStringLiteral("Products: 4"), QStringLiteral("Products: 2"),
                           QStringLiteral("Products: 0")}));

    // A second run finds the rest still held.
    dialogs.clear();
    dialogs.queueInput(kCutOff);
    SetProductsInactive(services());
    EXPECT_EQ(informs(), QStringList{QStringLiteral(
                             "Set Products Inactive Complete!\r\n\r\n"
                             "Products set inactive: 0 of 4 last shipped on or before 6/30/2024."
                             "\r\nThe others stay active: they have stock on hand, or a receipt "
                             "or an order after that day.")});
    EXPECT_EQ(shownNormal, 2);
}

TEST_F(Purge, AFailingInactivationKeepsWhatItDidAndSaysSo)
{
    exec(QStringLiteral(R"(
INSERT INTO tblProduct (ProductID, ProductRef, LastShipped, Inactive) VALUES
  (1, 'A', '2020-01-01', 0), (2, 'REFUSED', '2020-01-01', 0), (3, 'C', '2020-01-01', 0);
ALTER TABLE tblProduct ADD CONSTRAINT refused CHECK (Inactive = 0 OR ProductRef <> 'REFUSED');
)"));
    dialogs.queueInput(kCutOff);
    SetProductsInactive(services(1));
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(ProductRef, ',' ORDER BY ProductID) "
                                  "FROM tblProduct WHERE Inactive = 1")),
              QStringLiteral("A"));
    ASSERT_EQ(informs().size(), 1);
    const QString message = informs().constFirst();
    EXPECT_TRUE(message.startsWith(QStringLiteral(
                    "Set Products Inactive stopped at the products: a value is outside what its "
                    "field allows; nothing was saved.\r\n\r\n"))
                && message.endsWith(QStringLiteral("The products set inactive before the error "
                                                   "stay inactive; run it again to finish.")))
        << message.toStdString();
    // The statement is for the journal, not for the user.
    EXPECT_FALSE(showsInternals(message)) << message.toStdString();
    ASSERT_FALSE(journalLines().isEmpty());
    EXPECT_TRUE(journalLines().last().contains(QStringLiteral("UPDATE tblProduct")))
        << journalLines().last().toStdString();
    EXPECT_FALSE(ui::hourglassShown());
    EXPECT_EQ(shownNormal, 0);
}

class PurgeRows : public Purge
{
protected:
    // Orders 1 to 5 picked up on or before the cut-off with nothing to pay, one of each kind
    // that stays, their receipts and limits.
    void SetUp() override
    {
        Purge::SetUp();
        exec(QStringLiteral(R"(
INSERT INTO tblOrder (OrderID, PickedUp, PickUpDate, Balance) VALUES
  (1, 1, '2024-06-01', 0), (2, 1, '2024-06-02', 0), (3, 1, '2024-06-03', 0),
  (4, 1, '2024-06-04', 0), (5, 1, '2024-06-30', 0),
  (11, 1, '2024-06-01', 0.01), (12, 0, '2024-06-01', 0), (13, 1, NULL, 0),
  (14, 1, '2024-06-30 08:00', 0), (15, 1, '2024-07-01', 0);
INSERT INTO tblOrderDet (OrderDetID, OrderID, ProductID)
  SELECT OrderID * 10 + k, OrderID, 1 FROM tblOrder, generate_series(1, 2) k;
INSERT INTO tblOrderMisc (OrderID, MiscCost) SELECT OrderID, 1 FROM tblOrder;
INSERT INTO tblOrderPayments (OrderID, Amount, Discount, Comment) SELECT OrderID, 1, 0, ''
  FROM tblOrder;
INSERT INTO tblSchedule (OrderID) SELECT OrderID FROM tblOrder;
INSERT INTO tblOrderDetGrant (OrderDetID, GrantID, CostType, Applied) VALUES
  (11, 1, 'Purchase Cost', 5), (111, 1, 'Purchase Cost', 1);
UPDATE tblOrder SET AgencyID = 7 WHERE OrderID IN (1, 11);
INSERT INTO tblGrant (GrantID, GrantRef, InitialGrant, SumApplied, Balance) VALUES
  (1, 'G1', 10, 6, 4);
INSERT INTO tblGrantXAgency (GrantID, AgencyID, InitialGrant, SumApplied, Balance) VALUES
  (1, 7, 10, 6, 4);
INSERT INTO tblOrderAudit (OrderID, UserName) VALUES (1, 'clerk');
INSERT INTO tblLog (LogID, LogType, LogDate) VALUES
  (1, 'Receipt', '2024-01-01'), (2, 'Receipt', '2024-01-01'), (3, 'Receipt', '2024-01-01'),
  (4, 'PO', '2024-01-01'), (5, 'Receipt', '2024-07-01'), (6, 'Receipt', '2024-01-01');
INSERT INTO tblLogDet (LogID, ProductID, ProductCatID) SELECT LogID, 1, 1 FROM tblLog;
INSERT INTO tblLogDetDet (LogDetDetID, LogID, ProductID, ProductCatID, Quantity, OrderDetID)
  VALUES
  (1, 1, 1, 1, 2, 11), (2, 1, 1, 1, 3, 21),  -- all went to orders purged in the run
  (3, 2, 1, 1, 1, 31), (4, 2, 1, 1, 0, 0),   -- one uncommitted row of nothing
  (5, 3, 1, 1, 4, 111),                      -- went to an order that stays
  (6, 5, 1, 1, 4, 41),                       -- dated after the cut-off
  (7, 6, 1, 1, 1, 999);                      -- to an order purged long ago
INSERT INTO tblLogSFee (LogID) SELECT LogID FROM tblLog;
INSERT INTO tblLogMarkup (LogID) SELECT LogID FROM tblLog;
INSERT INTO tblLogAdjust (LogID) SELECT LogID FROM tblLog;
INSERT INTO tblLogPhyInv (LogID, ProductID, ProductCatID, WarehouseID, LocationID, PalletID)
  SELECT LogID, 1, 1, 1, 1, 0 FROM tblLog;
INSERT INTO tblLogTransferDet (LogID) SELECT LogID FROM tblLog;
INSERT INTO tblLimit (LimitID, ExpirationDate) VALUES
  (1, '2024-01-01'), (2, NULL), (3, '2024-07-01');
INSERT INTO tblLimitDet (LimitID) SELECT LimitID FROM tblLimit;
)"));
    }

    // Every order and receipt with its rows, or none of them: "order:lines/charges/payments/
    // bookings" for each order that has any row left, "receipt:placements/lines/fees/markups/
    // journal/counts/transfers" likewise.
    QString orders()
    {
        return text(QStringLiteral(R"(
SELECT string_agg(k || ':' || concat_ws('/',
         (SELECT count(*) FROM tblOrder WHERE OrderID = k),
         (SELECT count(*) FROM tblOrderDet WHERE OrderID = k),
         (SELECT count(*) FROM tblOrderMisc WHERE OrderID = k),
         (SELECT count(*) FROM tblOrderPayments WHERE OrderID = k),
         (SELECT count(*) FROM tblSchedule WHERE OrderID = k)), ' ' ORDER BY k)
  FROM (SELECT OrderID AS k FROM tblOrder UNION SELECT OrderID FROM tblOrderDet
        UNION SELECT OrderID FROM tblOrderMisc UNION SELECT OrderID FROM tblOrderPayments
        UNION SELECT OrderID FROM tblSchedule) o)"));
    }

    QString receipts()
    {
        return text(QStringLiteral(R"(
SELECT string_agg(k || ':' || concat_ws('/',
         (SELECT count(*) FROM tblLog WHERE LogID = k),
         (SELECT count(*) FROM tblLogDetDet WHERE LogID = k),
         (SELECT count(*) FROM tblLogDet WHERE LogID = k),
         (SELECT count(*) FROM tblLogSFee WHERE LogID = k),
         (SELECT count(*) FROM tblLogMarkup WHERE LogID = k),
         (SELECT count(*) FROM tblLogAdjust WHERE LogID = k),
         (SELECT count(*) FROM tblLogPhyInv WHERE LogID = k),
         (SELECT count(*) FROM tblLogTransferDet WHERE LogID = k)), ' ' ORDER BY k)
  FROM (SELECT LogID AS k FROM tblLog UNION SELECT LogID FROM tblLogDetDet
        UNION SELECT LogID FROM tblLogDet UNION SELECT LogID FROM tblLogSFee
        UNION SELECT LogID FROM tblLogMarkup UNION SELECT LogID FROM tblLogAdjust
        UNION SELECT LogID FROM tblLogPhyInv UNION SELECT LogID FROM tblLogTransferDet) r)"));
    }

    // The purge's closing message.
    static QString complete(int orders, int receipts, int dated, int limits)
    {
        return QStringLiteral("Purge Complete!\r\n\r\nOrders deleted: %1\r\n"
                              "Receipts deleted: %2 of %3 dated on or before 6/30/2024\r\n"
                              "Limits deleted: %4")
            .arg(orders)
            .arg(receipts)
            .arg(dated)
            .arg(limits);
    }

    const QString kStayingOrders =
        QStringLiteral("11:1/2/1/1/1 12:1/2/1/1/1 13:1/2/1/1/1 14:1/2/1/1/1 15:1/2/1/1/1");
    const QString kAllOrders = QStringLiteral("1:1/2/1/1/1 2:1/2/1/1/1 3:1/2/1/1/1 4:1/2/1/1/1 "
                                              "5:1/2/1/1/1 11:1/2/1/1/1 12:1/2/1/1/1 "
                                              "13:1/2/1/1/1 14:1/2/1/1/1 15:1/2/1/1/1");
};

TEST_F(PurgeRows, DeletesOldSettledOrdersThenReceiptsLeftWithoutOrdersThenExpiredLimits)
{
    // No at the question, Cancel at the date, no date: nothing.
    PurgeDatabase(services());
    dialogs.queueYes();
    PurgeDatabase(services());
    dialogs.queueYes();
    dialogs.queueInput(QStringLiteral("13/45/2024"));
    PurgeDatabase(services());
    EXPECT_EQ(informs().last(), QStringLiteral("This is not a valid date!"));
    EXPECT_EQ(dialogs.shown().constFirst().kind, ScriptedDialogs::Shown::YesNoDefaultNo);
    EXPECT_EQ(orders(), kAllOrders);
    EXPECT_TRUE(captions.isEmpty());

    for (int run = 1; run <= 2; ++run) {
        dialogs.clear();
        captions.clear();
        purge(2);
        EXPECT_EQ(informs(), QStringList{run == 1 ? complete(5, 3, 5, 1) : complete(0, 0, 2, 0)})
            << run;
        // A balance of a cent, not picked up, no pick-up date, picked up later on the day of the
        // cut-off or on the day after it: the order stays whole. One picked up at midnight of
        // the cut-off goes.
        EXPECT_EQ(orders(), kStayingOrders) << run;
        // Receipts: one with an uncommitted row of nothing, one whose stock an order that stays
        // holds and one dated after the cut-off stay whole; those whose stock went only to
        // purged orders and the purchase order never received go with all their rows.
        EXPECT_EQ(receipts(), QStringLiteral("2:1/2/1/1/1/1/1/1 3:1/1/1/1/1/1/1/1 "
                                             "5:1/1/1/1/1/1/1/1"))
            << run;
        EXPECT_EQ(keys(QStringLiteral("tblLimit"), QStringLiteral("LimitID")),
                  QStringLiteral("2,3"));
        EXPECT_EQ(keys(QStringLiteral("tblLimitDet"), QStringLiteral("LimitID")),
                  QStringLiteral("2,3"));
    }
    // The second run found no order or limit, and deleted none of the receipts it looked at.
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("Purge Running ..."), QStringLiteral("LT 0 DT 0")}));
    // What a purged order leaves: its grant applications, audit rows and the order line keys
    // of the stock it took; the run's own record locks are gone.
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblOrderDetGrant WHERE OrderDetID = 11")),
              1);
    // The grant still counts them; the agency's allotment, like its orders on file, no more.
    EXPECT_EQ(text(QStringLiteral("SELECT g.SumApplied::numeric(9,2) || ' ' || "
                                  "x.SumApplied::numeric(9,2) || ' ' || x.Balance::numeric(9,2) "
                                  "FROM tblGrant g JOIN tblGrantXAgency x ON x.GrantID = "
                                  "g.GrantID")),
              QStringLiteral("6.00 1.00 9.00"));
    EXPECT_EQ(text(test::kGrantTotalsOffRows), QString());
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblOrderAudit WHERE OrderID = 1")), 1);
    EXPECT_EQ(keys(QStringLiteral("tblLogDetDet"), QStringLiteral("OrderDetID")),
              QStringLiteral("0,31,41,111"));
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblRecordLocks")), 0);
    EXPECT_EQ(shownNormal, 2);
}

TEST_F(PurgeRows, TheCaptionCountsDownEachStep)
{
    purge(2);
    EXPECT_EQ(captions,
              (QStringList{QStringLiteral("Purge Running ..."), QStringLiteral("Orders: 3"),
                           QStringLiteral("Orders: 1"), QStringLiteral("Orders: 0"),
                           QStringLiteral("LT 3 DT 1"), QStringLiteral("LT 1 DT 2"),
                           QStringLiteral("LT 0 DT 3"), QStringLiteral("Limit: 0")}));
}

TEST_F(PurgeRows, OrdersAndReceiptsSomeoneHasOpenStayAndAreCounted)
{
    exec(QStringLiteral("INSERT INTO tblRecordLocks (TableName, UserName, KeyField1) VALUES "
                        "('tblOrder', 'clerk', '2'), ('tblLog', 'clerk', '6')"));
    purge();
    EXPECT_EQ(informs(),
              QStringList{complete(4, 1, 5, 1)
                          + QStringLiteral("\r\n\r\n"
                                           "Orders kept because another user has them open: 1\r\n"
                                           "Receipts kept because another user has them open: 1")});
    EXPECT_EQ(orders(), QStringLiteral("2:1/2/1/1/1 ") + kStayingOrders);
    // Receipt 1 gave stock to order 2, which stays.
    EXPECT_EQ(receipts(), QStringLiteral("1:1/2/1/1/1/1/1/1 2:1/2/1/1/1/1/1/1 3:1/1/1/1/1/1/1/1 "
                                         "5:1/1/1/1/1/1/1/1 6:1/1/1/1/1/1/1/1"));
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(TableName || ':' || KeyField1 || ':' || "
                                  "UserName, ' ' ORDER BY TableName) FROM tblRecordLocks")),
              QStringLiteral("tblLog:6:clerk tblOrder:2:clerk"));
}

TEST_F(PurgeRows, AnOrderPaidWhileTheRunWaitsForItStays)
{
    auto clerk = otherSession();
    Transaction payment(*clerk);
    clerk->execute(QStringLiteral("UPDATE tblOrder SET Balance = 5 WHERE OrderID = 3"));
    OnLockWait wait(db.data_db(), [&](qint64) { payment.commit(); });
    purge(2);
    EXPECT_TRUE(wait.fired());
    EXPECT_EQ(informs(), QStringList{complete(4, 3, 5, 1)});
    EXPECT_EQ(orders(), QStringLiteral("3:1/2/1/1/1 ") + kStayingOrders);
}

TEST_F(PurgeRows, ARunKilledMidSliceLeavesEveryRowWholeOrGoneAndASecondRunFinishes)
{
    auto clerk = otherSession();
    Transaction hold(*clerk);
    clerk->execute(QStringLiteral("SELECT 1 FROM tblOrder WHERE OrderID = 3 FOR UPDATE"));
    OnLockWait wait(db.data_db(), [&](qint64 pid) {
        db.data_db().execute(QStringLiteral("SELECT pg_terminate_backend($1)"), {pid});
    });
    purge(2);
    hold.rollback();
    EXPECT_TRUE(wait.fired());
    // Where it stopped and why, in plain words; no completion. The statement goes to the journal.
    ASSERT_EQ(informs().size(), 1) << informs().join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(informs()[0].startsWith(QStringLiteral(
        "Purge stopped at the orders: the connection to the database server was lost.\r\nWhat "
        "was deleted before the error stays deleted; run it again with the same date to "
        "finish.\r\n\r\nOrders deleted: ")))
        << informs()[0].toStdString();
    EXPECT_FALSE(showsInternals(informs()[0])) << informs()[0].toStdString();
    ASSERT_FALSE(journalLines().isEmpty());
    EXPECT_TRUE(journalLines().last().contains(QStringLiteral("DELETE FROM tblOrder")))
        << journalLines().last().toStdString();
    // The first slice went whole; the slice in hand is all there.
    EXPECT_EQ(orders(), QStringLiteral("3:1/2/1/1/1 4:1/2/1/1/1 5:1/2/1/1/1 11:1/2/1/1/1 "
                                       "12:1/2/1/1/1 13:1/2/1/1/1 14:1/2/1/1/1 15:1/2/1/1/1"));
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblLog")), 6);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblRecordLocks")), 0);

    dialogs.clear();
    purge(2);
    // The orders of the slice that went whole in the first run are not counted again.
    EXPECT_EQ(informs(), QStringList{complete(3, 3, 5, 1)});
    EXPECT_EQ(orders(), kStayingOrders);
    EXPECT_EQ(keys(QStringLiteral("tblLog"), QStringLiteral("LogID")), QStringLiteral("2,3,5"));
}

} // namespace
