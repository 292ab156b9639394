#pragma once

#include "dataserver/Recordset.h"

#include <QString>

namespace quiv {
class PgConnection;
}

namespace quiv::desk::receiving::LogDetQueries {

// The receipt header of a line joined with its warehouse and donor; no row when it is gone.
Recordset header(PgConnection &c, long logID);
// The line's own row (every column).
Recordset line(PgConnection &c, long logID, long productID, long productCatID);
// The line's row locked for the save, with its current sums.
Recordset lineForUpdate(PgConnection &c, long logID, long productID, long productCatID);
// Products a receipt may take (no food boxes), with their category's flags, by reference.
Recordset productList(PgConnection &c);
// The pick list's statement of active products.
QString productPickSql();
Recordset categories(PgConnection &c);
Recordset faCategories(PgConnection &c, const Variant &receiptTypeID);
Recordset adjustReasons(PgConnection &c);
Recordset nutrition(PgConnection &c);
Recordset serviceFeeLevels(PgConnection &c);
Recordset markupLevels(PgConnection &c);
Recordset settings(PgConnection &c);
Recordset productFees(PgConnection &c, long productID);
Recordset productMaster(PgConnection &c, long productID);
// The debited line of a debit memo: by the debited receipt's reference, the memo's warehouse
// and the product's reference; SumWeightAvailable is the weight of its free placements.
Recordset debitSource(PgConnection &c, const QString &logRef, long warehouseID,
                      const QString &productRef, bool withWeight);
Recordset disposition(PgConnection &c, long productID);

// The tab grids of a line.
Recordset placements(PgConnection &c, long logID, long productID, long productCatID,
                     long warehouseID, bool useBarcode);
Recordset serviceFees(PgConnection &c, long logID, long productID, long warehouseID);
Recordset markups(PgConnection &c, long logID, long productID, long warehouseID);
Recordset adjustments(PgConnection &c, long logID, long productID, long warehouseID,
                      bool useBarcode);

} // namespace quiv::desk::receiving::LogDetQueries
