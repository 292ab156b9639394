#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/ServersFwd.h"

#include <QList>
#include <QString>

// The SQL of the Inventory Setup window: its lists, the pallet numbers it hands out, the
// pallet-tag rows and the mixed-product case entries ('InvSetup' rows of tblMPCase).
namespace quiv::desk::products::invsetup::InvSetupQueries {

inline const QString kScanFrom = QStringLiteral("InvSetup");
inline const QString kCaseTable = QStringLiteral("tblMPCase");

// ---- Lists: each gives the bound value first and the list text second.
Recordset warehouses(PgConnection &c);
Recordset locations(PgConnection &c, long warehouseID);
Recordset products(PgConnection &c);
// Receipts of the product in the warehouse with stock available, once per such line.
Recordset receipts(PgConnection &c, long warehouseID, long productID);
// Free generic pallet numbers: the warehouse's tags without product that no stock carries.
Recordset freePallets(PgConnection &c, long warehouseID);
// Label printers of the warehouse for mixed-product tags: QueueName, PrinterName.
Recordset printers(PgConnection &c, long warehouseID);

// ---- Look-ups
long locationByName(PgConnection &c, long warehouseID, const QString &name); // 0: none
// DonorName of the receipt of that reference (any warehouse); Null when none.
Variant receiptDonor(PgConnection &c, const QString &logRef);
// ProductID, ProductRef, ProductName, Inactive, MixedProduct, UnitWeight.
Recordset productByID(PgConnection &c, long productID);
Recordset productByRef(PgConnection &c, const QString &productRef);
// The product pick list's query; the FA category column unless the food bank is of a kind
// that does not use it.
QString productPickQuery(const QString &customerType);
Variant foodBankValue(PgConnection &c, const QString &column);

// ---- Pallet number assignment
// The receipt of that reference in the warehouse with a line of the product; 0 when none.
long receiptOnFile(PgConnection &c, long warehouseID, long productID, const QString &logRef);
// The receipt of the warehouse with the product's latest received line; 0 when none.
long latestReceipt(PgConnection &c, long warehouseID, long productID);
// LogRef and ProductRef of the first stock row on the pallet; empty when none.
Recordset stockOnPallet(PgConnection &c, long palletID);
// Tags printed for the receipt and not yet assigned (OriginalQty 0): their numbers.
QList<long> unassignedTags(PgConnection &c, long logID);
// The lowest free generic number of the warehouse; 0 when none.
long lowestFreePallet(PgConnection &c, long warehouseID);
// The receipt of the stock on a pallet of the warehouse when it is one receipt, else 0.
long palletReceipt(PgConnection &c, long palletID, long warehouseID);
// The pallet tag's label rows of a pallet.
QString palletLabelQuery(long palletID);
// The one mixed-product label row of a product-tag entry.
QString caseLabelQuery(long productID, long warehouseID, const QString &logRef,
                       double caseWeight);

// ---- Tags and entries
void insertCase(PgConnection &c, long warehouseID, long productID, long quantity,
                double caseWeight, const QString &userName, const QString &logRef);
QString entriesQuery(long warehouseID);
// Deletes the warehouse's entries of those keys; gives how many went.
qint64 deleteCases(PgConnection &c, long warehouseID, const QList<long> &caseIDs);
// Sets one editable column (LogRef, Quantity or CaseWeight) of an entry; false when the entry
// is gone.
bool updateCase(PgConnection &c, long caseID, const QString &column, const Variant &value);

} // namespace quiv::desk::products::invsetup::InvSetupQueries
