#pragma once

#include <QString>

namespace quiv {
class Recordset;
}

namespace quiv::desk::orders {

// The settings-row options that shape the order grids: the status columns of the workflow steps
// the food bank uses and the caption of the product-type column.
struct OrderListOptions
{
    bool usePickLocations = false;
    bool useBarcode = false;
    bool useReleaseOrders = false;
    bool usePickingOrders = false;
    bool useDeliverOrders = false;
    QString customerType;

    // From the settings row (rstFoodBank); an empty or NULL value counts as off.
    static OrderListOptions fromSettings(const Recordset &foodBank);
    // The same from the row the services hold; nullptr: every option off.
    static OrderListOptions fromSettings(const Recordset *foodBank);
};

// The statement behind an order grid, by list key (exact letter case): "OrderHdrSum",
// "OrderHdrAudit", "OrderDetSum", "OrderDetLogs", "ProductOrders"; empty text for any other key.
// A key of 0 is not given. "OrderHdrSum" without keys and "OrderDetLogs" without an order end
// with a blank and no WHERE clause, ready for the caller's own; the other forms take further
// conditions beginning with " AND ". A caller that adds a WHERE clause to "OrderHdrSum" adds
// the ship-via condition as well (kShipViaCondition).
QString OrderListSQL(const QString &listKey, long agencyID, long orderID, long productID,
                     const OrderListOptions &options);

// The ship-via code is joined on its key alone: a WHERE clause on the order summary keeps only
// orders without one or with one of the ship-via code type.
inline const QString kShipViaCondition =
    QStringLiteral("(tblCode.CodeTypeID is NULL or tblCode.CodeTypeID = 'OrdShipVia')");

} // namespace quiv::desk::orders
