#pragma once

#include "dataserver/FieldList.h"
#include "desk/orders/order/OrderHeader.h"

#include <QDateTime>
#include <QString>

// The order's row as the order form writes it: the header's values and what the save decided.
namespace quiv::desk::orders {

// What the save decides beside the header's boxes.
struct OrderRowKeys
{
    QString ref; // the reference written, upper case
    long warehouseID = 0;
    long agencyID = 0;
    QDateTime postGL; // invalid: no date
    QString orderType;   // "Order" or "CreditMemo"
    QString internalRef; // the order a credit memo credits
};

// A date box's value as the row stores it: Empty for no date.
Variant dateValue(const QDateTime &date);

// The columns of tblOrder the form writes, in the order the write takes them.
FieldList orderRow(const OrderHeader &h, const OrderRowKeys &keys);

} // namespace quiv::desk::orders
