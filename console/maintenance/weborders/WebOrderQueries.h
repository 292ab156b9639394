#pragma once

#include <QString>

// The statements of the exchange with the on-line ordering portal.
#include <QList>

namespace quiv::console::weborders::queries {

// A list of whole numbers as the text of an integer array parameter ("{1,2,3}").
QString integerArray(const QList<qint64> &values);

// ---- The outbound data file. Numbers come back as text in their plain decimal form, NULL as
// Null.

// Agencies that order on line and whose latest order (by pickup date, undated last) names a
// warehouse.
QString webAgencies();
// The category rights of every agency that orders on line.
QString categoryRights();
// The distinct fee codes (`column` "ServiceFeeID") or markup codes ("MarkupID") of the agencies
// that order on line and have ordered before.
QString codeList(const QString &column);
// Makes the temporary table quiv_oolgroups of the stock offered on line, one row per warehouse,
// product, category and the product's describing columns, numbered by gk. Inside a transaction.
QString makeInventoryGroups();
QString inventoryGroups();
// The nonzero fee or cost of every group for every code of the list $1 (an integer array), by
// k = gk * `stride` + the code's place in the list (from 1); the amount as text rounded to three
// decimals. `stride` is greater than the number of codes.
QString groupServiceFees(int stride);
QString groupPurchaseCosts(int stride);

// ---- The order file import.

// The file as recorded when it was imported: $1 name, $2 SHA-256.
QString recordedFile();
QString recordFile();
// The agency of the reference $1 with the warehouse and ship-via of its latest order.
QString agencyWithOrder();
// The lines' products, $1 the keys as an integer array: n (the line), k, and the product's
// ProductID (Null when there is none) and ProductCatID.
QString lineProducts();
QString insertOrder();
// $1 order, $2 products, $3 quantities (integer arrays).
QString insertLines();

} // namespace quiv::console::weborders::queries
