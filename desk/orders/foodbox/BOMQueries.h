#pragma once

#include "dataserver/Recordset.h"

#include <QString>

#include <optional>

namespace quiv {
class PgConnection;
}

// The statements of the bill-of-materials form. Values go as parameters, keys as numbers.
namespace quiv::desk::orders::foodbox::BOMQueries {

// The product row of a bill's parent; no row for an unknown key.
Recordset product(PgConnection &conn, long productID);

// The grid's record source: the bill's lines, and under each its component choices (the
// component and make-from products under the names the grid columns carry).
QString gridSource(long productID);

// Products a choice may name (ProductID, ProductRef, ProductName): active ones outside the
// food-box category, by reference.
Recordset componentList(PgConnection &conn);

// Name, category name, unit weight and packing of a product, with its category key; no row for
// an unknown product.
Recordset productDetails(PgConnection &conn, long productID);
// The same for every product the bill's choices name, as components or to make them from.
Recordset choiceDetails(PgConnection &conn, long parentID);

// The pick list of "New BOM": active products with no receipt line that are no component of any
// bill, with ReturnID first.
QString newParentList();
// Whether a product can start a bill: not while it is a component or a make-from product of a
// bill, nor while it is on receipts, unless it is of the food-box category or has lines already.
enum class ParentCheck { Fine, Component, MakeFrom, OnReceipts };
ParentCheck parentCheck(PgConnection &conn, long productID);

// Whether a food-box order names the product.
bool hasFoodBoxOrders(PgConnection &conn, long productID);
// Deletes the bill (its choices and lines) unless a food-box order names the product, under the
// product row's lock so that an order saved meanwhile is seen; false when refused. Inside the
// caller's transaction.
bool deleteBill(PgConnection &conn, long productID);

// The product of a reference (the first when several share it) under its row lock, 0 when none.
long lockProductByRef(PgConnection &conn, const QString &productRef);
// Whether a bill can be copied to the product: not while it is on receipts, a component of a
// bill, or a bill of its own.
enum class CopyCheck { Fine, OnReceipts, Component, HasLines };
CopyCheck copyCheck(PgConnection &conn, long targetID);
// Copies every line of one bill, with its choices, to another product: a quantity left blank
// becomes 0. One statement; the new lines' keys come from their table's own sequence.
void copyBill(PgConnection &conn, long fromID, long toID);

// Blank quantities of the lines of every bill become 0.
void zeroBlankQuantities(PgConnection &conn);

// Whether a line has choices in the database (also ones this grid has not read).
bool lineHasChoices(PgConnection &conn, long bomDetID);

// What a box of the product weighs: its unit weight, and what its bill adds up to, each line's
// units of its first choice by priority (none counted last). No value for the bill when a line
// with units names no product, or the product has no lines.
struct BoxWeight
{
    QString productRef;
    double unitWeight = 0;
    std::optional<double> perBox;
};
BoxWeight billWeight(PgConnection &conn, long productID);
// The warning that the box's unit weight and what it holds disagree (to the hundredth of a
// pound); empty when they agree. `committed`: the weight is that of the stock committed to an
// order, else that of the bill.
QString boxWeightWarning(const BoxWeight &w, bool committed);

} // namespace quiv::desk::orders::foodbox::BOMQueries
