/*
 * Moves prices between the database, the draft line's boxes and the label texts beside them.
 * loadPrices fills m_draft.box from the rates of an order header row; the zero setters later
 * replace single boxes, and EstimateItemTotals works from whatever the boxes hold at that moment.
 * estimateItem, miscCost and UpdateWeightMiscCharges are free functions that know nothing of the
 * draft. EstimateItemTotals is the one place here that catches DataServerError; elsewhere it
 * travels on to the caller.
 */
#include "desk/orders/line/OrderDetPricing.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/orders/line/OrderDetLogic.h"
#include "desk/orders/line/OrderDetQueries.h"
#include "desk/orders/line/OrderDetShared.h"
#include "desk/orders/line/OrderMiscQueries.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/TextFormats.h"

#include <cmath>

// The prices of an order line: the service fee and unit price the database gives, the estimate
// of the line's totals, the zero-price boxes, and the misc charges that follow the order's weight.
namespace quiv::desk::orders::line {

namespace Q = OrderDetQueries;
using common::EditMode;
using detail::feeBox;
using detail::priceBox;
using detail::quantityBox;
using detail::whole;

// Returns false only for a free-food agency whose line has a cost. The boxes and facts are already
// filled by then, so the draft has changed in either case.
bool OrderDetLogic::loadPrices(const Recordset &h, long productID, long catID)
{
    PgConnection &c = s.common.dataServer().connection();
    // Service fee and unit price the database gives.
    const Variant fee =
        Q::serviceFee(c, long(h["ServiceFeeID"].toLong()), productID, catID, warehouseID());
    // A credit memo keeps the fee already in the box, and so does a line for which the database
    // gives NULL.
    if (!isCreditMemo() && !fee.isNull())
        m_draft.box.serviceFee = feeBox(fee.toDouble(), 3);
    if (m_draft.box.serviceFee.isEmpty())
        m_draft.box.serviceFee = RateBox(0, QStringLiteral("0"));
    // The tag keeps the fee as loaded: setServiceZero leaves it alone when it zeroes the box, and
    // renews it when it fetches the fee again.
    m_draft.box.feeTag = m_draft.box.serviceFee;
    if (editMode == EditMode::AddNew)
        m_draft.dblSFeePerLb = m_draft.box.serviceFee.valueOr(0);
    // The fee is a rate per pound, so a unit costs rate times unit weight: 0.185 at 12 pounds
    // gives 2.22.
    const double shared =
        m_draft.box.serviceFee.valueOr(0) * m_draft.box.facts[kUnitWeight].toDouble();
    m_draft.box.facts[kSharedMaint] = text::fixedNumber(shared, 2);
    const Variant price =
        Q::purchaseCost(c, long(h["MarkupID"].toLong()), productID, catID, warehouseID());
    if (!isCreditMemo() && !price.isNull())
        m_draft.box.unitPrice = priceBox(price.toMoney());
    if (m_draft.box.unitPrice.isEmpty())
        m_draft.box.unitPrice = MoneyBox(Money(), QStringLiteral("0"));
    m_draft.box.priceTag = m_draft.box.unitPrice;
    const Money unitPrice = m_draft.box.unitPrice.valueOr(Money());
    m_draft.box.facts[kFactUnitPrice] = detail::boxMoney(unitPrice);
    // The sum takes the unit's fee as computed, not the two-decimal text just stored in
    // kSharedMaint.
    m_draft.box.facts[kTotalPerUM] = detail::boxMoney(Money::fromDouble(shared) + unitPrice);
    if (h["FreeFoodOnly"].toLong() != 0 && m_draft.box.facts[kTotalPerUM].toDouble() != 0) {
        s.common.setPointer(false);
        s.common.dlg().inform(QStringLiteral("This Agency is set to Free Food Only!"), {},
                              Dialogs::Icon::Warning);
        return false;
    }
    return true;
}

// Example: 10 units at 2.00 and 0.10 a pound, from pieces of 6 units at 5 pounds and 8 units at 4.
// The first goes whole (12.00, fee 3.00, weight 30) and leaves 4; the second gives those 4 (8.00,
// fee 1.60, weight 16). The result is 20.00, 4.60 and 46, and quantity ends at 4.
ItemEstimate estimateItem(Recordset pieces, long &quantity, Money price, double feePerLb,
                          const Recordset *mixedLine)
{
    ItemEstimate e;
    // The fee of a piece is its weight times the rate; each piece's fee is an amount.
    const Money fee = Money::fromDouble(feePerLb);
    // When the pieces run out first, the estimate covers only those found and quantity holds the
    // shortage.
    for (; quantity > 0 && !pieces.eof(); pieces.MoveNext()) {
        const long qty = long(pieces["Quantity"].toLong());
        const double weight = pieces["Weight"].toDouble();
        // Taken on the first pass, while quantity is still the full count and nothing has been
        // added.
        if (mixedLine) {
            const double sumWeight = (*mixedLine)["SumWeight"].toDouble();
            e.price = price.times(qint64(quantity));
            e.fee = fee.times(sumWeight);
            e.weight = sumWeight;
            break;
        }
        if (qty > quantity) {
            e.price += price.times(qint64(quantity));
            e.fee += fee.times(weight * quantity);
            e.weight += weight * quantity;
            break;
        }
        e.price += price.times(qint64(qty));
        e.fee += fee.times(weight * qty);
        e.weight += weight * qty;
        quantity -= qty;
    }
    return e;
}

// The totals are written only after the query succeeds, so a database error shows its message and
// leaves the old ones standing.
void OrderDetLogic::EstimateItemTotals(long &lngQuantity)
{
    ItemEstimate estimate;
    try {
        const bool mixed = m_draft.rstProduct.isOpen() && !m_draft.rstProduct.eof()
                           && m_draft.rstProduct["MixedProduct"].toLong() != 0;
        // A line being added has no stored weight yet, so it is estimated piece by piece even when
        // the product is mixed.
        const bool byLineWeight =
            mixed && !m_draft.box.weightPerUnit.isEmpty() && editMode != EditMode::AddNew;
        estimate = estimateItem(Q::freePieces(s.common.dataServer().connection(), m_draft.productID,
                                              m_draft.box.categoryTag, warehouseID()),
                                lngQuantity, m_draft.box.unitPrice.valueOr(Money()),
                                m_draft.box.serviceFee.valueOr(0),
                                byLineWeight ? &m_draft.rstOrderDet : nullptr);
    } catch (const DataServerError &e) {
        s.common.dlg().inform(numberedText(e, QStringLiteral(" - ")), {}, Dialogs::Icon::None);
        return;
    }
    m_draft.box.totals[kItemServiceFee] = detail::boxMoney(estimate.fee);
    m_draft.box.totals[kItemPrice] = detail::boxMoney(estimate.price);
    m_draft.box.totals[kItemTotal] = detail::boxMoney(estimate.price + estimate.fee);
    m_draft.box.totals[kItemWeight] = text::fixedNumber(estimate.weight, 2);
}

bool OrderDetLogic::quantityEntered(const QString &productText)
{
    Dialogs &dlg = s.common.dlg();
    if (productText.isEmpty()) {
        dlg.inform(QStringLiteral("Please enter a Product first!"), {}, Dialogs::Icon::Information);
        m_focusRequest = FocusRequest{true};
        return false;
    }
    // A local copy, because the estimate counts it down; the box keeps what the user typed. An
    // empty box counts as 0.
    long quantity = m_draft.box.quantity.valueOr(0);
    const bool stocked = m_draft.rstProduct.isOpen() && !m_draft.rstProduct.eof()
                         && m_draft.rstProduct["NonInventory"].toLong() == 0;
    if (stocked && quantity > m_draft.lngAvailableQty) {
        dlg.inform(QStringLiteral("You cannot order more than is available!"), {},
                   Dialogs::Icon::Warning);
        // With 12 entered and 9 available the box drops to 9, and the method ends before the
        // estimate.
        m_draft.box.quantity = quantityBox(m_draft.lngAvailableQty);
        m_focusRequest = FocusRequest{false, kQuantity};
        return false;
    }
    EstimateItemTotals(quantity);
    return true;
}

// Tells the user of a refusal itself, so a caller only has to return.
bool OrderDetLogic::userMay(const char *right) const
{
    if (userFlag(right, true))
        return true;
    s.common.dlg().inform(QStringLiteral("You do not have permission to access this function!"), {},
                          Dialogs::Icon::None);
    return false;
}

// Switching on changes the box alone and leaves the tag and labels at the last price; switching
// off asks the database again and renews them.
void OrderDetLogic::setPriceZero(bool on)
{
    // Only the boxes change here; the save stores the price with the line and its pieces.
    if (!userMay("UserAllowChangePrice"))
        return;
    booChanged = true;
    m_draft.box.priceZero = on;
    if (on) {
        m_draft.box.unitPrice = priceBox(Money());
        return;
    }
    const Money price = Money::fromDouble(s.common.dataServer().Get_OrderPurchCost(
        long(rstOrderAgency["MarkupID"].toLong()), 0, m_draft.productID, m_draft.box.categoryTag,
        warehouseID()));
    m_draft.box.unitPrice = priceBox(price);
    m_draft.box.priceTag = m_draft.box.unitPrice;
    m_draft.box.facts[kFactUnitPrice] = m_draft.box.unitPrice.shown();
    m_draft.box.facts[kTotalPerUM] =
        detail::boxMoney(detail::labelMoney(m_draft.box.facts[kSharedMaint]) + price);
}

void OrderDetLogic::setServiceZero(bool on)
{
    if (!userMay("UserAllowChangeSFee"))
        return;
    booChanged = true;
    m_draft.box.feeZero = on;
    if (on) {
        m_draft.box.serviceFee = feeBox(0, 2);
        return;
    }
    const Variant fee = Q::serviceFee(s.common.dataServer().connection(),
                                      long(rstOrderAgency["ServiceFeeID"].toLong()),
                                      m_draft.productID, m_draft.box.categoryTag, warehouseID());
    m_draft.box.serviceFee = feeBox(fee.toDouble(), 3);
    m_draft.box.feeTag = m_draft.box.serviceFee;
    // The fee label must be written before the total, which reads it back: 2.22 plus a price label
    // of 1.50 gives 3.72.
    m_draft.box.facts[kSharedMaint] =
        text::fixedNumber(fee.toDouble() * m_draft.box.facts[kUnitWeight].toDouble(), 2);
    m_draft.box.facts[kTotalPerUM] = text::fixedNumber(m_draft.box.facts[kSharedMaint].toDouble()
                                               + m_draft.box.facts[kFactUnitPrice].toDouble(),
                                           2);
}

// Percent reads quantity as an amount: 250 at 8 gives 20.00. Every other method is a plain
// product: 3 at 1.25 gives 3.75.
Money miscCost(const QString &calcMethod, double quantity, double rate)
{
    double cost = quantity * rate;
    if (calcMethod.compare(QStringLiteral("Percent"), Qt::CaseInsensitive) == 0)
        cost = quantity * rate / 100.0;
    // Cents, away from zero at the half cent, on the decimal value the user sees: a product of
    // a count and a rate is a double a hair either side of that value.
    return Money::fromCents(std::llround(cost * 100.0 + (cost >= 0 ? 1e-9 : -1e-9)));
}

void UpdateWeightMiscCharges(clsDataServer &ds, long orderID)
{
    PgConnection &c = ds.connection();
    Recordset o = OrderMiscQueries::orderWeight(c, orderID);
    if (o.eof())
        return;
    const long weight = whole(o.Fields(0).toDouble());
    Recordset lines = OrderMiscQueries::weightCharges(c, orderID);
    // Entry n of costs belongs to entry n of ids, so both must grow together.
    QList<Variant> ids, costs;
    for (; !lines.eof(); lines.MoveNext()) {
        ids << lines.Fields(0);
        // Rate times weight, not rounded to cents.
        costs << Variant(double(weight) * lines.Fields(1).toDouble());
    }
    if (ids.isEmpty())
        return;
    OrderMiscQueries::setCosts(c, orderID, weight, ids, costs);
    // Runs after setCosts so that the sum can take in the new costs.
    ds.Update_Sum_OrderMisc(orderID);
}

} // namespace quiv::desk::orders::line
