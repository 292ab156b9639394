// Work-in-progress stock of outbound pallets: units and weight per pallet, product and category.
#include "dataserver/DataServerError.h"
#include "dataserver/FiniteFigures.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/stock/DataServerStock.h"
#include "dataserver/stock/StockSql.h"

namespace quiv {

bool DataServerStock::Master_WIP_Adjust(long lngOBPalletID, long lngProductID, long lngProductCatID,
                                      long lngQuantity, double dblWeight)
{
    using stock::n;
    requireFinite(kSource, QStringLiteral("Master_WIP_Adjust"), {{"weight", dblWeight}});
    PgConnection &c = connection();
    const QString key = QStringLiteral("OBPalletID = %1 AND ProductID = %2 AND ProductCatID = %3")
                            .arg(n(lngOBPalletID), n(lngProductID), n(lngProductCatID));
    // The row is added to in place; a missing row is inserted only while the pallet's lock is
    // held, so two workstations never make two rows of one product on one pallet.
    const QString statement =
        stock::lockName(QStringLiteral("wip:%1:%2:%3")
                            .arg(lngOBPalletID)
                            .arg(lngProductID)
                            .arg(lngProductCatID))
        + QStringLiteral("; WITH u AS (UPDATE tblWIPInventory SET Quantity = Quantity + %1, "
                         "Weight = Weight + %2 WHERE WIPInventoryID = (SELECT MIN(WIPInventoryID) "
                         "FROM tblWIPInventory WHERE %3) RETURNING 1) "
                         "INSERT INTO tblWIPInventory (OBPalletID, ProductID, ProductCatID, "
                         "Quantity, Weight) SELECT %4, %5, %6, %1, %2 WHERE %1 > 0 "
                         "AND NOT EXISTS (SELECT 1 FROM u)")
              .arg(n(lngQuantity), sql::number(dblWeight), key, n(lngOBPalletID), n(lngProductID),
                   n(lngProductCatID));
    perform(c, [&] { Execute_SQL(statement); });
    return true;
}

} // namespace quiv
