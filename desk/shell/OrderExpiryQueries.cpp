#include "desk/shell/OrderExpiryQueries.h"

namespace quiv::desk::OrderExpiryQueries {
namespace {

// Minute boundaries from `column` to now on the server's clock.
QString minutesSince(const QString &column)
{
    return QStringLiteral("(EXTRACT(EPOCH FROM date_trunc('minute', LOCALTIMESTAMP) - "
                          "date_trunc('minute', %1)) / 60)")
        .arg(column);
}

// The lifetime in hours; no settings row reads as 0, which switches expiry off.
const QString kLifetime =
    QStringLiteral("COALESCE((SELECT OrderLetLive FROM tblFoodbankPortal LIMIT 1), 0)");

// An order of the portal whose entry was never finished and whose lifetime has run out.
QString due(const QString &o)
{
    return QStringLiteral("%1.EntryComplete = 0 AND %1.EnteredBy = 'OOL ORDER' AND "
                          "%1.ReviewedDate IS NULL AND %1.Void = 0 AND %2 <> 0 AND %3 > 60 * %2")
        .arg(o, kLifetime, minutesSince(o + QStringLiteral(".EnteredDate")));
}

} // namespace

QString claim()
{
    // A concurrent claim waits for this row and then finds it taken: only one client wins.
    return QStringLiteral("UPDATE tblFoodBank SET DoingAutoVoidOWW = 1, "
                          "AutoVoidOWWStarted = LOCALTIMESTAMP(0) WHERE %1 <> 0 AND "
                          "((DoingAutoVoidOWW = 0 AND AutoVoidOWWStarted IS NULL) OR "
                          "(DoingAutoVoidOWW <> 0 AND (AutoVoidOWWStarted IS NULL OR %2 > %3))) "
                          "RETURNING AutoVoidOWWStarted::text")
        .arg(kLifetime, minutesSince(QStringLiteral("AutoVoidOWWStarted")))
        .arg(kTakeoverMinutes);
}

QString release()
{
    return QStringLiteral("UPDATE tblFoodBank SET DoingAutoVoidOWW = 0, AutoVoidOWWStarted = NULL "
                          "WHERE DoingAutoVoidOWW <> 0 AND AutoVoidOWWStarted = $1::timestamp");
}

QString dueOrders()
{
    return QStringLiteral("SELECT o.OrderID FROM tblOrder o WHERE ") + due(QStringLiteral("o"))
           + QStringLiteral(" ORDER BY o.OrderID");
}

QString dueOrder()
{
    return QStringLiteral("SELECT o.OrderID, o.OrderRef, o.Notes, o.WarehouseID FROM tblOrder o "
                          "WHERE o.OrderID = $1 AND ")
           + due(QStringLiteral("o")) + QStringLiteral(" FOR UPDATE OF o");
}

QString orderLines()
{
    return QStringLiteral(
        "SELECT OrderDetID, ProductID FROM tblOrderDet WHERE OrderID = $1 ORDER BY OrderDetID");
}

QString purgeBookings()
{
    return QStringLiteral("DELETE FROM tblSchedule s WHERE s.OrderID = 0 AND s.AgencyID <> 0 "
                          "AND s.EnteredDate IS NOT NULL AND %1 <> 0 AND %2 > 60 * %1")
        .arg(kLifetime, minutesSince(QStringLiteral("s.EnteredDate")));
}

QString ordersAwaitingReview()
{
    return QStringLiteral("SELECT EXISTS (SELECT 1 FROM tblOrder WHERE EntryComplete <> 0 AND "
                          "EnteredBy = 'OOL ORDER' AND ReviewedDate IS NULL)");
}

} // namespace quiv::desk::OrderExpiryQueries
