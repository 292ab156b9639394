/*
 * Works out what a product offers an order line, by reading only. productLimit looks for a limit
 * from the agency's allocation down to the receipt lines, and its result goes into
 * productAvailable, which counts the free stock and caps it by the allocation. The limit must
 * therefore be read first.
 */
#include "desk/orders/line/OrderLineStock.h"

#include "dataserver/PgConnection.h"
#include "desk/orders/line/OrderDetQueries.h"
#include "desk/orders/line/OrderDetShared.h"
#include "platform/text/TextFormats.h"

namespace quiv::desk::orders::line {

namespace Q = OrderDetQueries;
namespace limits = review::limits;

ProductLimit productLimit(PgConnection &c, const LineOrder &order, long productID,
                          long productCatID)
{
    ProductLimit limit;
    limit.allocation = limits::allocationLimit(c, productID, order.agencyID, order.orderWarehouseID,
                                               order.pickUp, order.lineKey);
    // The quantity stays 0 here, which otherwise stands for no limit, so a caller has to look at
    // the allocation before it.
    if (limit.allocation == 0)
        return limit;
    if (limit.allocation != -1) {
        limit.quantity = limit.allocation;
        limit.caption = QString::number(limit.allocation);
        return limit;
    }
    // Provisional: with a system limit of 20 and a distribution row in force totalling 5, the line
    // is held to 5.
    if (const auto sys = limits::systemOrderLimit(c, order.sizes)) {
        limit.quantity = *sys;
        limit.caption = QString::number(*sys);
    }
    limit.distributionRead = true;
    // The first row in force at the pickup time decides, so the order of the rows matters.
    for (const auto &row : limits::distributionLimits(c, productID, productCatID, order.sizes)) {
        if (row.inForce(order.pickUp)) {
            limit.quantity = row.total();
            limit.caption = QString::number(limit.quantity);
            return limit;
        }
    }
    if (limit.quantity == 0) {
        // The receipt lines' own agency limit, lowest key first.
        Recordset r = Q::receiptAgencyLimit(c, productID, order.warehouseID);
        if (!r.eof()) {
            limit.quantity = long(r.Fields(0).toLong());
            if (limit.quantity != 0)
                limit.caption = QString::number(limit.quantity);
        }
    }
    return limit;
}

ProductAvailable productAvailable(PgConnection &c, const LineOrder &order, long productID,
                                  long productCatID, bool foodBox, bool mixed,
                                  const ProductLimit &limit)
{
    ProductAvailable a;
    const Variant free = foodBox ? Q::foodBoxesAvailable(c, productID, order.warehouseID)
                                 : Q::stockAvailable(c, productID, productCatID, order.warehouseID);
    // Null means no stock figure at all, shown as NONE.
    if (!free.isNull()) {
        a.weight = Q::availableWeight(c, order.orderWarehouseID, productID, productCatID,
                                      order.orderID, order.existingLine);
        // With 100 free, 30 on order and 20 allocated, 50 remain. For a product that is not mixed
        // the result may fall below zero.
        a.quantity = long(free.toLong());
        Recordset onOrder = Q::onOrder(c, productID, productCatID, order.warehouseID);
        if (!onOrder.eof() && !onOrder.Fields(0).isNull())
            a.quantity -= long(onOrder.Fields(0).toLong());
        Recordset onAlloc = Q::onAllocation(c, productID, order.warehouseID);
        if (!onAlloc.eof() && !onAlloc.Fields(0).isNull())
            a.quantity -= long(onAlloc.Fields(0).toLong());
        a.caption = QString::number(a.quantity);
        if (mixed) {
            // Both figures must be positive, which also guards the division: 600 over 50 units
            // shows "50  WT: 600" and a unit weight of 12.
            if (a.weight > 0 && a.quantity > 0) {
                a.caption = QString::number(a.quantity) + QStringLiteral("  WT: ")
                            + text::fixedNumber(a.weight, 0);
                a.unitWeight = QString::number(a.weight / a.quantity);
            } else {
                a.caption = QStringLiteral("NONE");
                a.quantity = 0;
                a.weight = 0;
            }
        }
    } else {
        a.caption = QStringLiteral("NONE");
        a.quantity = 0;
        a.weight = 0;
    }
    // An allocation of 10 against 50 free gives quantity 10, while the weight and the "Available:"
    // caption keep the uncapped figures.
    if (limit.allocation != -1 && limit.allocation < a.quantity) {
        a.quantity = limit.allocation;
        if (a.quantity > 0) {
            a.limitCaption = QString::number(a.quantity);
        } else {
            a.limitCaption = QStringLiteral("NONE");
            a.quantity = 0;
        }
    }
    return a;
}

} // namespace quiv::desk::orders::line
