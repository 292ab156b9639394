// The order grids' statements against the real schema, the order lists' date windows and keyed
// lists, and the kept order-lists window beside one window per inquiry.
#include "desk/orders/lists/OrderLists.h"
#include "desk/lists/frmSearch.h"
#include "desk/lists/frmSearchIrop.h"
#include "desk/orders/lists/OrderListSQL.h"
#include "desk/shell/FormRegistry.h"
#include "grid/BandTreeModel.h"
#include "grid/GridView.h"
#include "platform/settings/Settings.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/desk/common/ListServices.h"
#include "tests/fixtures/StockRows.h"

#include <QPointer>
#include <QTemporaryDir>

#include <set>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::orders;

namespace {

// Seeds a small world for the tests: agency CHILD sits under PARENT while OTHER stands apart, and
// five orders are spread over them, none of them confirmed. The tests compare exact key sets and
// row counts with these rows, so one more seeded order can change the expected numbers in several
// tests.
class OrderListsTest : public test::CommonDb
{
protected:
    void SetUp() override
    {
        CommonDb::SetUp();
        settings::setConfigRoot(configDir.path());
        test::StockRows rows(db);
        wh = rows.warehouse();
        // ODD is filed under PrStr, not OrdShipVia. Order P-3 uses it as its ship-via key, so the
        // key exists in tblCode but under the wrong code type.
        exec("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES "
             "('OrdShipVia', 'TRUCK', 'Truck'), ('PrStr', 'DRY', 'Dry'), "
             "('PrSecHar', 'SH', 'Produce'), ('PrStr', 'ODD', 'Odd storage')");
        parent = rows.agency(QStringLiteral("PARENT"));
        child = rows.agency(QStringLiteral("CHILD"));
        other = rows.agency(QStringLiteral("OTHER"));
        // This link is what brings C-1 into lists asked for by PARENT's key.
        exec(QStringLiteral("UPDATE tblAgency SET ParentAgencyID = %1 WHERE AgencyID = %2")
                 .arg(parent)
                 .arg(child));
        own = order(parent, "P-1", "'TRUCK'");
        noShip = order(parent, "P-2", "NULL");
        otherShip = order(parent, "P-3", "'ODD'"); // only a storage code has that key
        childOrder = order(child, "C-1", "NULL");
        otherOrder = order(other, "O-1", "NULL");
        cat = rows.category();
        // The two products differ in one thing: both get a storage code, but only P-OK gets a
        // secondary-harvest code. Each has a line on order P-1, so a statement that needs the
        // harvest code returns one of the two lines.
        withCodes = rows.product(QStringLiteral("P-OK"), cat, 1);
        noHarvest = rows.product(QStringLiteral("P-NOSH"), cat, 1);
        exec(QStringLiteral("UPDATE tblProduct SET SecHarvType = 'SH', StorageID = 'DRY' "
                            "WHERE ProductID = %1")
                 .arg(withCodes));
        exec(QStringLiteral("UPDATE tblProduct SET StorageID = 'DRY' WHERE ProductID = %1")
                 .arg(noHarvest));
        // The key of this line is kept because a grant is later applied to it and to no other
        // line.
        ownLine = rows.orderLine(own, withCodes, cat, 3);
        rows.orderLine(own, noHarvest, cat, 4);
    }

    // Windows go before the base fixture is torn down. An entry whose window is already gone reads
    // as null, and deleting null does nothing.
    void TearDown() override
    {
        for (const QPointer<QWidget> &w : windows)
            delete w.data();
        CommonDb::TearDown();
    }

    void exec(const QString &sql) { db.data_db().execute(sql); }
    void exec(const char *sql) { exec(QString::fromUtf8(sql)); }

    // Inserts an order and returns its new key. The statement puts quotes around ref but not
    // around shipVia, so the caller passes either NULL or a literal with its own quotes, such as
    // 'TRUCK'. ConfirmedDate is left unset, which keeps the order in the open list until a test
    // updates it.
    long order(long agency, const char *ref, const char *shipVia)
    {
        return long(insert(QStringLiteral("INSERT INTO tblOrder (AgencyID, WarehouseID, OrderRef, "
                                          "OrderType, ShipViaID, EnteredDate) VALUES (%1, %2, "
                                          "'%3', 'Order', %4, LOCALTIMESTAMP) RETURNING OrderID")
                               .arg(agency)
                               .arg(wh)
                               .arg(QLatin1String(ref), QLatin1String(shipVia))));
    }

    Recordset run(const QString &sql) { return db.data_db().query(sql); }

    // Collects one key column into a set, so row order does not matter and a repeated key counts
    // once. A statement that returned the same order twice would therefore still match.
    std::set<long> keys(const QString &sql, const char *column = "OrderID")
    {
        Recordset r = run(sql);
        std::set<long> out;
        for (; !r.eof(); r.MoveNext())
            out.insert(r.Fields(QLatin1String(column)).toLong());
        return out;
    }

    lists::SearchServices searchServices()
    {
        lists::SearchServices s = test::listServicesOn(services(), db, layouts, registry);
        return s;
    }

    QTemporaryDir configDir, layouts;
    FormRegistry registry;
    // Each test adds the windows it opens, for TearDown to delete. QPointer turns null by itself
    // if a window is destroyed earlier.
    QList<QPointer<QWidget>> windows;
    long wh = 0, parent = 0, child = 0, other = 0, cat = 0, withCodes = 0, noHarvest = 0;
    long ownLine = 0;
    long own = 0, noShip = 0, otherShip = 0, childOrder = 0, otherOrder = 0;
};

TEST_F(OrderListsTest, EveryStatementRunsAndItsStatusColumnsFollowTheSettings)
{
    struct Case
    {
        const char *key;
        // Null where the statement has no such column to check.
        const char *optionalColumn; // present only with every option on
        const char *always;
    };
    // A key is repeated when more than one pair of columns is checked for it. Each row runs twice,
    // so the eight rows give sixteen statements.
    const Case cases[] = {
        {"OrderHdrSum", "Released", "Confirmed"},
        {"OrderHdrSum", "Selected", "Reviewed"},
        {"OrderHdrSum", "Delivered/Picked Up", "Delivery/Pickup Location"},
        {"OrderHdrAudit", nullptr, "Confirmed"},
        {"OrderDetSum", nullptr, "FA Type"},
        {"OrderDetLogs", nullptr, "LocationName"},
        {"ProductOrders", "Entry Complete", "Reviewed"},
        {"ProductOrders", "Picked", "Confirmed"},
    };
    OrderListOptions on;
    on.usePickLocations = on.useBarcode = on.useReleaseOrders = on.usePickingOrders =
        on.useDeliverOrders = true;
    // The OrderDetSum row expects "FA Type" on both passes. With every option on, that holds only
    // because "kelm" does not match "KELM".
    on.customerType = QStringLiteral("kelm"); // another letter case: the default caption
    for (const Case &c : cases) {
        // The first pass uses default options and the second has everything on, so an optional
        // column must be missing first and present after.
        for (const bool all : {false, true}) {
            const QString sql = OrderListSQL(QLatin1String(c.key), parent, own, withCodes,
                                             all ? on : OrderListOptions{});
            // Prints the full statement with any failure inside this pass.
            SCOPED_TRACE(sql.toStdString());
            const Recordset r = run(sql);
            EXPECT_TRUE(r.hasField(QLatin1String(c.always)));
            if (c.optionalColumn) {
                EXPECT_EQ(r.hasField(QLatin1String(c.optionalColumn)), all);
            }
        }
    }
    // The product-type caption follows the customer type exactly.
    for (const auto &[type, caption] :
         {std::pair{"KELM", "Sub-Category"}, {"WLB", "Product Type"}, {"Other", "FA Type"}}) {
        OrderListOptions o;
        o.customerType = QLatin1String(type);
        EXPECT_TRUE(run(OrderListSQL(QStringLiteral("ProductOrders"), 0, 0, withCodes, o))
                        .hasField(QLatin1String(caption)));
    }
    // Unknown keys, letter case included, give nothing.
    for (const char *key : {"", "orderhdrsum", "Nothing"})
        EXPECT_TRUE(OrderListSQL(QLatin1String(key), parent, own, 0, on).isEmpty());
}

TEST_F(OrderListsTest, TheSummaryTakesChildAgenciesAndTheAuditTheAgencyAlone)
{
    // For PARENT the summary gives P-1, P-2 and C-1. P-3 drops out because its ship-via key is
    // only a storage code, while a null ship-via, as on P-2, is kept. The audit does the reverse
    // for the last two: it keeps P-3 and leaves out C-1.
    const OrderListOptions o;
    EXPECT_EQ(keys(OrderListSQL(QStringLiteral("OrderHdrSum"), parent, 0, 0, o)),
              (std::set<long>{own, noShip, childOrder}));
    EXPECT_EQ(keys(OrderListSQL(QStringLiteral("OrderHdrAudit"), parent, 0, 0, o)),
              (std::set<long>{own, noShip, otherShip}));
    // The order key wins over the agency key.
    EXPECT_EQ(keys(OrderListSQL(QStringLiteral("OrderHdrSum"), other, own, 0, o)),
              (std::set<long>{own}));
    // Without keys the statement ends open for the caller's clause.
    const QString all = OrderListSQL(QStringLiteral("OrderHdrSum"), 0, 0, 0, o);
    // The trailing space and the absence of a WHERE matter, since callers append their own clause
    // straight to this text.
    EXPECT_TRUE(all.endsWith(QLatin1String("ON qryOrderCaseCount.OrderID = tblOrder.OrderID ")));
    // Four is the five seeded orders less P-3, which the ship-via condition removes.
    EXPECT_EQ(keys(all + QStringLiteral(" WHERE ") + kShipViaCondition).size(), 4u);
    // A negative key is written with its sign and matches nothing.
    EXPECT_TRUE(OrderListSQL(QStringLiteral("OrderHdrAudit"), 0, -7, 0, o)
                    .contains(QLatin1String("OrderID = -7")));
    // Lines whose product lacks a secondary-harvest code are left out.
    const Recordset lines = run(OrderListSQL(QStringLiteral("OrderDetSum"), parent, own, 0, o));
    ASSERT_EQ(lines.RecordCount(), 1);
    EXPECT_EQ(lines.Fields(QStringLiteral("ProductRef")).toString(), QStringLiteral("P-OK"));
    // The column shows the name of the code, "Dry", and not its key, "DRY".
    EXPECT_EQ(lines.Fields(QStringLiteral("Storage")).toString(), QStringLiteral("Dry"));
}

TEST_F(OrderListsTest, DateWindowsCountBackFromTheDayTheListsAreShown)
{
    // A fixed day is passed to the queries, so the window edges do not move with the clock.
    const QDate today(2026, 6, 30);
    // Adds a confirmed order picked up the given number of days before today; 90 gives 2026-04-01.
    // A negative number lies ahead, so -5 gives 2026-07-05.
    auto confirmed = [&](int daysBack, bool voided = false) {
        const long id = order(other, "X", "NULL");
        exec(QStringLiteral("UPDATE tblOrder SET ConfirmedDate = LOCALTIMESTAMP, PickUpDate = "
                            "'%1', Void = %2 WHERE OrderID = %3")
                 .arg(today.addDays(-daysBack).toString(Qt::ISODate))
                 .arg(voided ? 1 : 0)
                 .arg(id));
        return id;
    };
    // The values sit on both sides of the window edges: 90 falls in the first window, 91 and 180
    // in the second, 365 in the third. A future pickup and a voided order both count in the first.
    const long d90 = confirmed(90), d91 = confirmed(91), d180 = confirmed(180),
               d365 = confirmed(365), future = confirmed(-5), voided = confirmed(10, true);
    // One day past the last window, so it belongs in none of the sets below and its key is not
    // kept.
    confirmed(366);
    // Confirmed but without a pickup date: no longer open, and in no date window either.
    const long undated = order(other, "U", "NULL");
    exec(QStringLiteral("UPDATE tblOrder SET ConfirmedDate = LOCALTIMESTAMP WHERE OrderID = %1")
             .arg(undated));
    // Void and unconfirmed, so the open list must leave it out, although a voided order that was
    // picked up is still listed.
    const long voidOpen = order(other, "V", "NULL");
    exec(QStringLiteral("UPDATE tblOrder SET Void = 1 WHERE OrderID = %1").arg(voidOpen));

    const OrderListQueries q = orderListQueries(OrderListOptions{}, today);
    EXPECT_EQ(q.captions[1], QStringLiteral("Orders Picked Up Last 90 Days"));
    EXPECT_EQ(keys(q.statements[0]), (std::set<long>{own, noShip, childOrder, otherOrder}));
    EXPECT_EQ(keys(q.statements[1]), (std::set<long>{d90, future, voided}));
    EXPECT_EQ(keys(q.statements[2]), (std::set<long>{d91, d180}));
    EXPECT_EQ(keys(q.statements[3]), (std::set<long>{d365}));
}

TEST_F(OrderListsTest, OneListsWindowForEveryKeyAndOneWindowPerInquiry)
{
    const lists::SearchServices s = searchServices();
    const OrderListOptions o;
    // The lists window is the interop list window, with its filter row and menu strip.
    lists::frmSearchIrop *w = OrderLists(s, o, QStringLiteral("AgencyOrders"), parent);
    ASSERT_NE(w, nullptr);
    windows << w;
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Orders for Agency : PARENT - PARENT"));
    // Rows are counted only once loading has finished; an earlier count could see a partly filled
    // grid.
    w->gridInterop->waitForLoad();
    EXPECT_EQ(w->gridInterop->rowCount(), 3);
    EXPECT_EQ(w->recordCount(), 3);
    EXPECT_NE(w->filterRow, nullptr);
    EXPECT_EQ(w->logic().list().PassColID, QStringLiteral("OrderID"));

    // The second call hands back the same window, now retitled and refilled. Without a key it
    // lists the open orders of all agencies: P-1, P-2, C-1 and O-1.
    EXPECT_EQ(OrderLists(s, o), w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Orders - Open"));
    w->gridInterop->waitForLoad();
    EXPECT_EQ(w->gridInterop->rowCount(), 4);
    w->cmdAction_Click(1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Orders Picked Up Last 90 Days"));
    // Back to the open list, so that the title check after the failed call below has a known
    // starting point.
    w->cmdAction_Click(0);

    // A record that is not on file changes nothing and says so.
    EXPECT_EQ(OrderLists(s, o, QStringLiteral("GrantOrders"), 999), nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Orders - Open"));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("The record for these orders is not on file.")});
    // This key also returns null for a missing record but raises no message, so the dialog count
    // stays at one.
    EXPECT_EQ(OrderLists(s, o, QStringLiteral("FBOnOrders"), 999), nullptr);
    EXPECT_EQ(dialogs.texts().size(), 1); // quietly
    EXPECT_FALSE(pointer.isEmpty());
    EXPECT_FALSE(pointer.last());

    // Unlike the lists window, two inquiries for different orders must stay open side by side as
    // separate windows.
    lists::frmSearch *a = OrderInquiry(s, o, own);
    lists::frmSearch *b = OrderInquiry(s, o, noShip);
    ASSERT_TRUE(a && b);
    windows << a << b;
    EXPECT_NE(a, b);
    EXPECT_EQ(a->windowTitle(), QStringLiteral("Orders Inquiry for Order : P-1 - PARENT"));
    EXPECT_TRUE(a->showsBands());
    EXPECT_EQ(a->logic().list().PassCAP[2],
              QStringLiteral("Orders Changes for Order : P-1 - PARENT"));
    a->cmdAction_Click(1);
    EXPECT_EQ(a->windowTitle(), QStringLiteral("Orders With Logs for Order : P-1 - PARENT"));
    EXPECT_TRUE(a->showsBands());
}

TEST_F(OrderListsTest, TheInquiryShowsLinesWithTheirGrantsChargesAndPaymentsInLabelledBands)
{
    exec(QStringLiteral("INSERT INTO tblGrant (GrantRef, GrantName) VALUES ('G1', 'Harvest')"));
    // Selecting from tblGrant supplies the new GrantID without reading it back. It adds one row
    // per grant on file, so the single grant inserted above gives a single application.
    exec(QStringLiteral("INSERT INTO tblOrderDetGrant (OrderDetID, GrantID, CostType, Applied) "
                        "SELECT %1, GrantID, 'Cost', 2.5 FROM tblGrant")
             .arg(ownLine));
    exec(QStringLiteral("INSERT INTO tblMiscCharge (MiscChargeRef, MiscChargeName, CalcMethod) "
                        "VALUES ('FUEL', 'Fuel', 'Percent')"));
    exec(QStringLiteral("INSERT INTO tblOrderMisc (OrderID, MiscChargeID, Quantity, MiscRate, "
                        "MiscCost) SELECT %1, MiscChargeID, 1, 5, 1 FROM tblMiscCharge")
             .arg(own));
    exec(QStringLiteral("INSERT INTO tblOrderPayments (OrderID, PayDate, CheckNo, Amount) "
                        "VALUES (%1, '2024-03-01', '1001', 12)")
             .arg(own));
    lists::frmSearch *w = OrderInquiry(searchServices(), OrderListOptions(), own);
    ASSERT_NE(w, nullptr);
    windows << w;
    // The reference is read again after the switch to the audit inquiry, so the test relies on the
    // window keeping the same model object.
    const grid::BandTreeModel &m = *w->treeModel();
    ASSERT_EQ(m.bandCount(), 6);
    // Band 0 holds the order itself and has no label; the other positions are the band numbers
    // passed to childRowCount and childRow below.
    const QStringList labels = {{},
                                "Items",
                                "Grants Applied to Items",
                                "Misc Charges",
                                "Grants Applied to Misc Charges",
                                "Payments"};
    for (int b = 0; b < 6; ++b)
        EXPECT_EQ(m.bandCaption(b), labels[b]);
    ASSERT_EQ(m.topRowCount(), 1);
    const QModelIndex order = m.topRow(0);
    // The expected count comes from running the item statement for the same order, which ties the
    // band to that statement instead of to a fixed number.
    EXPECT_EQ(m.childRowCount(order, 1),
              dataValue(QStringLiteral("SELECT count(*) FROM (%1) AS d")
                            .arg(OrderListSQL(QStringLiteral("OrderDetSum"), 0, own, 0,
                                              OrderListOptions())))
                  .toLong());
    EXPECT_EQ(m.childRowCount(order, 5), 1);
    EXPECT_EQ(m.value(m.childRow(order, 0, 5), QStringLiteral("GL Account")).isNull(), true);
    ASSERT_EQ(m.childRowCount(order, 3), 1);
    // The charge was stored with rate 5 and the Percent method, and the band shows it as formatted
    // text with a percent sign.
    EXPECT_EQ(m.value(m.childRow(order, 0, 3), QStringLiteral("MiscRate")).toString(),
              QStringLiteral("5.0000%"));
    // The grant must appear under its own line and under no other. The total after the loop also
    // catches the case where that line is missing, which the checks inside would pass over.
    int grants = 0;
    for (int i = 0; i < m.childRowCount(order, 1); ++i) {
        const QModelIndex line = m.childRow(order, i, 1);
        const int here = m.childRowCount(line, 2);
        EXPECT_EQ(here, m.value(line, QStringLiteral("OrderDetID")).toLong() == ownLine ? 1 : 0);
        grants += here;
    }
    EXPECT_EQ(grants, 1);

    // The audit inquiry has three bands, and the labels are not set again.
    w->cmdAction_Click(2);
    EXPECT_EQ(m.bandCount(), 3);
    EXPECT_TRUE(m.bandCaption(1).isEmpty());
    EXPECT_EQ(m.bandName(2), QStringLiteral("OrderDetAudit"));
}

} // namespace
