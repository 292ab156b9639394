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
    requireFinite(kSource, QStringLiteral("Master_WIP_Adjust"), {{"weight", dblWeight}});
    PgConnection &c = connection();
    // The row is added to in place; a missing row is inserted only while the pallet's lock is
    // held, so two workstations never make two rows of one product on one pallet.
    // $1 pallet, $2 product, $3 category, $4 units, $5 weight.
    static const QString added = QStringLiteral(
        "WITH u AS (UPDATE tblWIPInventory SET Quantity = Quantity + $4::integer, "
        "Weight = Weight + $5::numeric WHERE WIPInventoryID = (SELECT MIN(WIPInventoryID) "
        "FROM tblWIPInventory WHERE OBPalletID = $1::integer AND ProductID = $2::integer AND "
        "ProductCatID = $3::integer) RETURNING 1) "
        "INSERT INTO tblWIPInventory (OBPalletID, ProductID, ProductCatID, Quantity, Weight) "
        "SELECT $1, $2, $3, $4, $5 WHERE $4 > 0 AND NOT EXISTS (SELECT 1 FROM u)");
    const QList<Variant> values{qint64(lngOBPalletID), qint64(lngProductID),
                                qint64(lngProductCatID), qint64(lngQuantity),
                                stock::figure(dblWeight)};
    perform(c, [&] {
        stock::runStatements(*this, {stock::lockStatement(QStringLiteral("wip:%1:%2:%3")
                                                              .arg(lngOBPalletID)
                                                              .arg(lngProductID)
                                                              .arg(lngProductCatID)),
                                     {added, values}});
    });
    return true;
}

} // namespace quiv
