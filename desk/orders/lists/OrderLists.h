#pragma once

#include "desk/lists/ListWindowsFwd.h"
#include "desk/lists/SearchLogic.h"
#include "desk/orders/lists/OrderListSQL.h"

#include <QDate>
#include <QString>

#include <array>

namespace quiv {
class clsDataServer;
}

namespace quiv::desk::orders {

// Captions and statements of the four order lists: the open orders and the orders picked up in
// the last 90, 91 to 180 and 181 to 365 days before `today`.
struct OrderListQueries
{
    std::array<QString, 4> captions;
    std::array<QString, 4> statements;
};
OrderListQueries orderListQueries(const OrderListOptions &options, const QDate &today);

// The three views of one order: the order with its lines, its lines with the stock committed to
// them, and the stamps of its steps with its lines.
struct OrderInquiryQueries
{
    std::array<QString, 3> statements;
};
OrderInquiryQueries orderInquiryQueries(const OrderListOptions &options, long orderID);

// The order lines of a food-box product: agency, warehouse, quantity and order only.
QString foodBoxLinesSQL(long productID);
// The usage of a grant per order and line category.
QString grantUsageSQL(long grantID);

// The list a key of the order lists shows for a record: its window caption and statement.
// `found` is false when the heading record is missing (the command then changes nothing).
struct KeyedOrderList
{
    bool found = false;
    QString caption;
    QString statement;
};
// Keys: "AgencyOrders", "ProductOrders", "GrantOrders", "FBOnOrders"; empty: the open orders.
KeyedOrderList keyedOrderList(clsDataServer &data, const OrderListOptions &options,
                              const QString &key, long recordID, const QDate &today);

// The order inquiry of one order in a new list window; nullptr (after a notice) when the order
// is not on file.
lists::frmSearch *OrderInquiry(const lists::SearchServices &services,
                               const OrderListOptions &options, long orderID);

// The program's one order-lists window, showing the list of a key for a record (see
// keyedOrderList). Its four buttons show the open and picked-up orders of every agency, with
// the dates of the day it is opened. nullptr when the key's record is not on file.
// The window is the interop list window, with its menu strip and filter row.
lists::frmSearchIrop *OrderLists(const lists::SearchServices &services,
                                 const OrderListOptions &options, const QString &key = {},
                                 long recordID = 0);

} // namespace quiv::desk::orders
