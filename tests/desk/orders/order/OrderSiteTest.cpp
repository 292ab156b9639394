// An order's save and its grant application on a site of 100,000 orders: the statements find the
// order reference and the agency's allotments through their indexes, never by reading the tables
// whole.
#include "dataserver/grants/GrantApplication.h"
#include "tests/desk/orders/order/OrderFixture.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::test;

namespace {

// The fixture compares the server's own scan counters before and after the work, so the test
// judges which access path the statements took and not how long they ran.
class OrderSite : public OrderDb
{
protected:
    // Scans of the tables and indexes watched, as the server has counted them so far.
    struct Scans
    {
        qint64 orderTable = 0, allotmentTable = 0, orderRefIndex = 0, allotmentIndex = 0;
    };
    Scans scans()
    {
        // One statement reads the four counters, in the order in which Scans declares its members.
        // The filter on current_schema() keeps tables of the same name in other schemas out of the
        // count.
        Recordset r = db.data_db().query(QStringLiteral(
            "SELECT (SELECT seq_scan FROM pg_stat_user_tables WHERE schemaname = current_schema() "
            "AND relname = 'tblorder'), (SELECT seq_scan FROM pg_stat_user_tables WHERE "
            "schemaname = current_schema() AND relname = 'tblgrantxagency'), (SELECT idx_scan FROM "
            "pg_stat_user_indexes WHERE schemaname = current_schema() AND indexrelname = "
            "'ix_tblorder_orderref'), (SELECT idx_scan FROM pg_stat_user_indexes WHERE schemaname "
            "= current_schema() AND indexrelname = 'ix_tblgrantxagency_agencyid')"));
        return {r.Fields(0).toLong(), r.Fields(1).toLong(), r.Fields(2).toLong(),
                r.Fields(3).toLong()};
    }
    // The counts once the data server's session has handed them over to the server.
    Scans scansAfter(const Scans &before)
    {
        // PostgreSQL sessions gather their counts locally and publish them with a delay. This asks
        // the session that does the work to publish at its next chance, and the statement after it
        // gives it one more such point.
        data->connection().query(QStringLiteral("SELECT pg_stat_force_next_flush()"));
        data->connection().query(QStringLiteral("SELECT 1"));
        QElapsedTimer waited;
        waited.start();
        Scans now;
        do {
            // Drops statistics this session may have cached, so that the next reading is a fresh
            // one.
            db.data_db().query(QStringLiteral("SELECT pg_stat_clear_snapshot()"));
            now = scans();
            // Only the index counters can be waited for, because they are expected to grow. The
            // table counters should stand still, which no wait could confirm. After about five
            // seconds the last reading is returned as it is, and the test's comparisons then fail.
            if (now.orderRefIndex > before.orderRefIndex
                && now.allotmentIndex > before.allotmentIndex)
                break;
            QThread::msleep(50);
        } while (waited.elapsed() < 5000);
        return now;
    }
};

TEST_F(OrderSite, TheSaveAndTheGrantApplicationReadByIndex)
{
    // The modulo signs are followed by a space, so arg() replaces only the %1 of the warehouse.
    // The orders spread over agencies 10001 to 11000, a hundred each, and matching remainders of
    // six give each agency about ten of the sixty grants, some 10,000 allotments.
    db.data_db().execute(QStringLiteral(R"(
INSERT INTO tblProductCat (ProductCatID, ProductCatName, ChargePurchaseCost, ChargeServiceFee)
  VALUES (77, 'Dry', 1, 1);
INSERT INTO tblProduct (ProductID, ProductRef, ProductName, ProductCatID, UnitWeight,
  CoveredByGrant) SELECT 5000 + g, 'PP' || g, 'Product ' || g, 77, 1, 1
  FROM generate_series(1, 200) g;
INSERT INTO tblAgency (AgencyID, AgencyRef, AgencyName)
  SELECT 10000 + g, 'AG' || g, 'AG' || g FROM generate_series(1, 1000) g;
INSERT INTO tblOrder (AgencyID, WarehouseID, OrderType, EntryComplete, PickedUp, PickUpDate,
  OrderRef) SELECT 10000 + g % 1000 + 1, %1, 'Order', 1, 1, DATE '2020-01-01' + g % 2000, 'H' || g
  FROM generate_series(1, 100000) g;
INSERT INTO tblGrant (GrantRef, GrantName, InitialGrant, Active, AgencyPooled, CoversMiscCharges)
  SELECT 'G' || g, 'G' || g, 1000000, 1, g % 2, 1 FROM generate_series(1, 60) g;
INSERT INTO tblGrantXAgency (GrantID, AgencyID, Eligible, InitialGrant)
  SELECT gr.GrantID, a.AgencyID, 1, 1000 FROM tblGrant gr JOIN tblAgency a
  ON gr.GrantID % 6 = a.AgencyID % 6;
INSERT INTO tblGrantXProdCat (GrantID, ProductCatID, CoversServiceFees, CoversCosts)
  SELECT GrantID, 77, 1, 1 FROM tblGrant;
)")
                             .arg(warehouse));
    const long id = order(QStringLiteral("ReviewedDate = '2025-03-01'"));
    db.data_db().execute(QStringLiteral("INSERT INTO tblOrderDet (OrderID, LineID, ProductID, "
                                        "ProductCatID, Quantity, SumWeight, SumPCost, SumSFee) "
                                        "VALUES ($1, 1, 5001, 77, 2, 2, 4, 1)"),
                         {qint64(id)});
    // The join above may have paired this agency with one of these grants already, hence ON
    // CONFLICT DO NOTHING.
    db.data_db().execute(QStringLiteral("INSERT INTO tblGrantXAgency (GrantID, AgencyID, "
                                        "Eligible, InitialGrant) SELECT GrantID, $1, 1, 1000 FROM "
                                        "tblGrant WHERE GrantID <= 3 ON CONFLICT DO NOTHING"),
                         {qint64(agencyID)});
    // Without fresh statistics the planner would not know how large the tables have become and
    // could choose its plans from wrong sizes.
    db.data_db().execute(QStringLiteral("ANALYZE"));

    auto f = opened(Variant(qint64(id)));
    // Only the differences from this reading count, so scans counted earlier do not matter.
    const Scans before = scans();
    f->txtFields_Change(5, QStringLiteral("Sam"));
    ASSERT_TRUE(f->SaveOrder()) << dialogs.texts().join(u'|').toStdString();
    ASSERT_TRUE(grants::AllocateOrderGrants(*data, id, agencyID, 0,
                                            grants::Writer{QStringLiteral("ann"), clock}));
    // Shows that the application did write something; otherwise the index counts would say little
    // about the path that applies a grant.
    EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM tblOrderDetGrant WHERE OrderID = $1"),
                    {id}),
              0)
        << "a grant was applied";
    const Scans after = scansAfter(before);
    EXPECT_GT(after.orderRefIndex, before.orderRefIndex);
    EXPECT_GT(after.allotmentIndex, before.allotmentIndex);
    EXPECT_EQ(after.orderTable, before.orderTable) << "an order was found by reading them all";
    EXPECT_EQ(after.allotmentTable, before.allotmentTable)
        << "the agency's allotments were found by reading them all";
}

} // namespace
