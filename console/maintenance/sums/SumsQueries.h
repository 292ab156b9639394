#pragma once

#include "dataserver/PgConnection.h"

#include <QList>
#include <QString>
#include <QStringList>

// The statements of the summary recomputations and of the date shift. A slice's keys are the
// parameter $1 (an integer array); a start date is $2 (midnight of that day). A date written
// from a query carries no time of day.
namespace quiv::console::sums::queries {

// Every agency.
extern const QString kAgencies;
// The first locks of an agency slice, in the order every writer takes them: the slice's
// agencies and their heads, by key.
extern const QString kLockAgencies;
// LastSold and LastPickUp of the slice's agencies from their orders of all dates; an agency
// without such orders keeps what it has.
extern const QString kAgencyDates;

// Orders entered since the start date ($1) with an agency, by agency, with their number of
// lines.
extern const QString kOrders;
// The first locks of the order slice `orders`, in the order every writer of an order takes
// them: its orders' agencies and their heads, then the orders, with those whose step dates the
// slice fills (kOrderStepDates of `stepAgencies`), then the stock lock of each product of their
// lines in the order's warehouse, each kind by key. The recomputes that follow take no lock of
// an earlier kind, so a clerk and the run never wait on each other in a circle.
QList<PgConnection::Statement> lockOrders(const Variant &orders, const Variant &stepAgencies);
// The agency of each of the slice's orders and whether it is picked up (their misc, grant and
// payment sums are written with their totals, by sumOrdersSettling).
extern const QString kOrderAgencies;
// The step dates of every picked-up order of the agencies $1 (those whose first listed order
// is in the slice), where not set yet; returns the orders it wrote.
extern const QString kOrderStepDates;

// Donors without a receipt type.
extern const QString kDonorsWithoutType;
// The type of the slice's donors' receipts (the lowest one set).
extern const QString kDonorTypeFromReceipts;
// The default type: the first by name that does not begin with "*".
extern const QString kDefaultReceiptType;
// Every donor still without a type gets the default ($1).
extern const QString kDonorDefaultType;

// Receipts dated since the start date ($1) with a donor, by donor, with their number of lines.
extern const QString kReceipts;
// The first locks of a receipt slice, as every stock writer takes them: the stock lock of each
// product of the receipts' lines in the receipt's warehouse, then the receipts, by key.
extern const QList<QString> kLockReceipts;
// The stock sums of every line of the receipts $1 and their total pounds (0 for a receipt
// without lines), all receipts at once.
extern const QList<QString> kReceiptSums;

// The (warehouse, product) pairs whose availability the slices of the orders $1 and of the
// receipts $1 leave to the end of their routine; by warehouse and product.
extern const QString kOrderProducts;
extern const QString kReceiptProducts;
// The availability of the pairs $1 (warehouses) and $2 (products), as action $3 refreshes it.
extern const QString kAvailability;

// Every grant.
extern const QString kGrants;

// Products on lines of orders picked up since the start date ($1).
extern const QString kShippedProducts;
// LastShipped of the slice's products: the latest pick-up of a picked-up order holding them;
// only products whose date differs are written.
extern const QString kProductLastShipped;

// A print of each row of the slice's keys ($1) and of what the routine writes with it, to
// count the rows a routine changed: key, print. An agency is its row; a grant its row and its
// allotments; a receipt the versions of its header and lines (its run writes only what
// changes). An order's run is told what it wrote by the statements that write.
extern const QString kAgencyPrints;
extern const QString kReceiptPrints;
extern const QString kGrantPrints;

// The date columns of the business tables ("tbl..."): table and column, by table.
extern const QString kDateColumns;
// Moves every value of the columns of a table by $1 days (negative: back), keeping the time.
QString shiftDates(const QString &table, const QStringList &columns);

} // namespace quiv::console::sums::queries
