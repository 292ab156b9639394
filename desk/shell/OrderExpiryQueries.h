#pragma once

#include <QString>

// The statements of the job that voids expired web-portal orders. Ages are counted on the
// database server's clock in minute boundaries, as the portal's own clock writes the orders.
namespace quiv::desk::OrderExpiryQueries {

// The marker appended to a voided order's note, and the user its audit row and order carry.
inline const QString kMarker =
    QStringLiteral(" *** VOIDED BECAUSE ORDER ENTRY LIFETIME WAS EXCEEDED ***");
inline const QString kSystemUser = QStringLiteral("OWW-SYSTEM");
// A claim older than this many minute boundaries belongs to a run that stopped.
constexpr int kTakeoverMinutes = 20;

// Claims the run in one statement: a row back when this client may run.
QString claim();
// Gives the claim back, unless another client has taken it over since ($1 the claim's time).
QString release();
// The keys of the orders due, oldest key first.
QString dueOrders();
// One order, locked, while it is still due ($1): key, reference, note and warehouse.
QString dueOrder();
QString orderLines();
// Stale agency bookings that carry no order.
QString purgeBookings();
// Finished portal orders that nobody has reviewed yet: one row with true or false.
QString ordersAwaitingReview();

} // namespace quiv::desk::OrderExpiryQueries
