#pragma once

#include "dataserver/review/LimitRules.h"

#include <QDateTime>
#include <QString>

namespace quiv {
class PgConnection;
}

// What a product offers an order line: the limit the line is held to and what is free of it.
namespace quiv::desk::orders::line {

// The order a product's limit and availability are read for.
struct LineOrder
{
    long orderID = 0;
    long agencyID = 0;
    // The order's own warehouse, and the one the form was opened for (the order form's).
    long orderWarehouseID = 0;
    long warehouseID = 0;
    review::limits::AgencySizes sizes;
    QDateTime pickUp;
    // The line being changed; 0 for a new one, which counts with none of its own stock.
    long lineKey = 0;
    bool existingLine = false;
};

struct ProductLimit
{
    // The agency's allocation of the product: -1 none, 0 the product may not be ordered.
    long allocation = -1;
    // The quantity the line may not go over, 0 none.
    long quantity = 0;
    // Whether distribution limit rows were read (no allocation applies); the save checks them.
    bool distributionRead = false;
    // The "Limit:" caption.
    QString caption = QStringLiteral("No Limits");
};

// The allocation of the product to the agency; without one, the system limit, a distribution
// limit in force, else the receipt lines' own agency limit.
ProductLimit productLimit(PgConnection &c, const LineOrder &order, long productID,
                          long productCatID);

struct ProductAvailable
{
    long quantity = 0;
    double weight = 0;
    // The "Available:" caption.
    QString caption;
    // A mixed product's weight per unit of its free stock; empty: the product's own.
    QString unitWeight;
    // The "Limit:" caption when the allocation caps what is free; empty when it does not.
    QString limitCaption;
};

// Free units (and weight) of the product in the category less what orders and allocations
// hold, capped by an allocation.
ProductAvailable productAvailable(PgConnection &c, const LineOrder &order, long productID,
                                  long productCatID, bool foodBox, bool mixed,
                                  const ProductLimit &limit);

} // namespace quiv::desk::orders::line
