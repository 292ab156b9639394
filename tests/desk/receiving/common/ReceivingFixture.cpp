/*
 * Builds the database state and the service bundle that the receiving tests share. SetUp creates
 * the warehouse, dock, category and donor first, and the other helpers rely on those ids. The
 * bundle's hooks record which orders they were asked to confirm or open, and confirmation then
 * runs the real order workflow unless refuseConfirm is set.
 */
#include "tests/desk/receiving/common/ReceivingFixture.h"

#include "dataserver/SqlLiteral.h"
#include "desk/orders/workflow/OrderWorkflow.h"

namespace quiv::test {

// A test may call this again to start over: the ids are then replaced, but confirmedOrders,
// openedOrders and refuseConfirm keep their values and have to be reset by the test.
void ReceivingDb::SetUp()
{
    CommonDb::SetUp();
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    wh = rows.warehouse();
    dock = rows.location(wh, QStringLiteral("DOCK"), QStringLiteral("Recv"));
    rows.defaultLocation(wh, dock);
    cat = rows.category();
    donor = rows.donor(QStringLiteral("000012"));
}

// The hooks capture this fixture by pointer, so the bundle must not outlive it.
desk::receiving::ReceiptServices ReceivingDb::receiptServices(const QString &user)
{
    desk::receiving::ReceiptServices s;
    s.common = services(user);
    s.common.warehouseID = wh;
    s.now = [] { return QDateTime(QDate(2024, 6, 30), QTime(10, 0)); };
    // The order workflow's own confirmation, on the routine's data server.
    s.confirmOrder = [this, user](long agencyID, long orderID, const QDateTime &date) {
        // Recorded before the refusal is looked at, so the list counts requests, not successes.
        // refuseConfirm is read at each call, so a test can change it after the bundle is built.
        confirmedOrders.append(orderID);
        if (refuseConfirm)
            return false;
        desk::orders::OrderWorkflow::Services w;
        w.common = services(user);
        w.now = [] { return QDateTime(QDate(2024, 6, 30), QTime(10, 0)); };
        return desk::orders::OrderWorkflow(w).ConfirmAnOrder(agencyID, orderID, date.date());
    };
    s.confirmOrderOn = [this](const desk::common::Services &on, long agencyID, long orderID,
                              const QDateTime &date) {
        confirmedOrders.append(orderID);
        if (refuseConfirm)
            return false;
        desk::orders::OrderWorkflow::Services w;
        // Uses the services handed in by the caller, so the confirmation runs on the caller's data
        // server and not on the fixture's.
        w.common = on;
        w.now = [] { return QDateTime(QDate(2024, 6, 30), QTime(10, 0)); };
        return desk::orders::OrderWorkflow(w).ConfirmAnOrder(agencyID, orderID, date.date());
    };
    s.openOrder = [this](long orderID) { openedOrders.append(orderID); };
    s.pickList = [](const QString &, const QString &) { return 0L; };
    return s;
}

long ReceivingDb::shipViaAgency(const QString &ref)
{
    // The conflict clause lets one test create several agencies, all sharing the one code.
    db.data_db().execute(QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) "
                                        "VALUES ('OrdShipVia', 'PU', 'Pickup') "
                                        "ON CONFLICT DO NOTHING"));
    const long agency = rows.agency(ref);
    db.data_db().execute(
        QStringLiteral("UPDATE tblAgency SET DefShipViaID = 'PU' WHERE AgencyID = $1"),
        {Variant(agency)});
    return agency;
}

void ReceivingDb::stock(long logID, long productID, long categoryID, int quantity, double weight)
{
    // The line and its placement must both exist before the sums are worked out from them below.
    rows.line({logID, productID, categoryID, quantity, quantity});
    rows.placement({logID, productID, categoryID, wh, dock, 0, quantity, weight});
    // The line's sums as receiving leaves them: a commitment of its stock moves them from there.
    db.data_db().execute(QStringLiteral("SELECT procUpdateSumLogDetSet(ARRAY[$1::integer], "
                                        "ARRAY[$2::integer])"),
                         {Variant(qint64(logID)), Variant(qint64(productID))});
}

QString ReceivingDb::text(const QString &sql, const QList<Variant> &params)
{
    return dataValue(sql, params).toString();
}

long ReceivingDb::number(const QString &sql, const QList<Variant> &params)
{
    return long(dataValue(sql, params).toLong());
}

} // namespace quiv::test
