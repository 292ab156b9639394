#pragma once

#include "dataserver/ServersFwd.h"
#include "dataserver/Variant.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace quiv::desk::orders {
struct OrderListOptions;
}

// The SQL of the order workflow batches: release, pick, deliver, replenishment and pick lists.
namespace quiv::desk::batch::queries {

// Keys as one array parameter ("{1,2,3}") for "= ANY (CAST($n AS integer[]))".
QString keyArray(const QList<qint64> &keys);

// ---- Lists
// Reviewed orders not released yet (with the bar-code option only the selected ones).
QString releaseList(const orders::OrderListOptions &options);
// Released orders not picked yet, of every warehouse but the warehouse agencies'.
QString pickList(const orders::OrderListOptions &options);
// Picked orders with lines not confirmed yet.
QString deliverList();
// The replenishment list over pick locations: its order view (query 0 and 1) and its product
// view (query 2), orders of every warehouse.
QString replenishOrders();
QString replenishProducts();
// The replenishment list without pick locations: the reviewed, entry-complete orders of the
// warehouse not picked complete.
QString replenishOrdersOfWarehouse(const orders::OrderListOptions &options, qint64 warehouseID);
// Orders not picked up with lines whose pick list is not printed: due by `dueBy` (query 0,
// ending in the pickup-date limit), or whenever due (query 3).
QString pickListsDue(bool useReleaseOrders, const QDate &dueBy);
QString pickListsAll(bool useReleaseOrders);

// ---- Runs
// Stamps the orders released that are still not released; the references of those it stamped.
QStringList releaseOrders(PgConnection &c, const QList<qint64> &orderIDs, const QString &user,
                          const QDateTime &now);
// The lines of the orders whose pick list is not printed yet.
QList<qint64> unprintedLines(PgConnection &c, const QList<qint64> &orderIDs);
// Marks exactly those lines printed.
void markPickListsPrinted(PgConnection &c, const QList<qint64> &orderDetIDs);
// Stamps the orders delivered or picked up that are still picked and not confirmed; the
// references of those it stamped.
QStringList deliverOrders(PgConnection &c, const QList<qint64> &orderIDs, const QString &user,
                          const QDateTime &now);
// Picked, not confirmed and not picked complete yet: whether the order still waits to be picked.
bool waitsToBePicked(PgConnection &c, qint64 orderID);
// Selects the ticked orders for replenishment and clears the mark of the others listed.
void selectForReplenishment(PgConnection &c, const QList<qint64> &selected,
                            const QList<qint64> &cleared, const QString &user,
                            const QDateTime &now);
// Stock of the order's lines committed on a 'BULK' location.
bool committedOnBulk(PgConnection &c, qint64 orderID);

} // namespace quiv::desk::batch::queries
