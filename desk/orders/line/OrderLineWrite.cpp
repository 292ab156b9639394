#include "desk/orders/line/OrderLineWrite.h"

#include "dataserver/AgencyHoldRead.h"
#include "dataserver/DataServerError.h"
#include "dataserver/GrantReversal.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/review/LimitRules.h"
#include "dataserver/stock/StockSql.h"
#include "desk/orders/line/OrderDetPricing.h"
#include "desk/orders/line/OrderDetQueries.h"
#include "desk/orders/line/OrderDetShared.h"
#include "desk/orders/line/OrderRecheck.h"

#include <cmath>
#include <optional>

// The write of an order line with its stock, limits, misc charges, grants and audit, a step of
// the save's transaction.
namespace quiv::desk::orders::line {

namespace Q = OrderDetQueries;
namespace limits = review::limits;

namespace {

// Whether the order has a food-box line ($1: the order), read under its lock with the line's
// write: an order with none leaves the food-box sums out of its line sums.
const QString kHasFoodBoxLine =
    QStringLiteral("SELECT EXISTS (SELECT 1 FROM tblOrderDet d JOIN tblProductCat pc "
                   "ON pc.ProductCatID = d.ProductCatID AND pc.ProductCatName = 'Food Box' "
                   "WHERE d.OrderID = $1::integer)");

double roundTo(double value, int decimals) // a fee per pound
{
    const double f = std::pow(10.0, decimals);
    return std::round(value * f) / f;
}

} // namespace

const QStringList kOrderLineSettings{
    QStringLiteral("UsePickLocations"), QStringLiteral("UseBarCode"),
    QStringLiteral("UsePickingOrders"), QStringLiteral("NeverFromBulk"),
    QStringLiteral("AutoApplyGrants"),  QStringLiteral("MaxServiceFee"),
    QStringLiteral("MaxPrice"),         QStringLiteral("GrantPostDate"),
    QStringLiteral("TransCloseDate"),   QStringLiteral("AllowPostConfirmOrderChange")};

OrderLineSettings lineSettings(const common::SaveSettings &settings, const OrderLineSettings &shown)
{
    OrderLineSettings st;
    st.usePickLocations = settings.on(QStringLiteral("UsePickLocations"));
    st.useBarCode = settings.on(QStringLiteral("UseBarCode"));
    st.usePickingOrders = settings.on(QStringLiteral("UsePickingOrders"));
    st.neverFromBulk = settings.on(QStringLiteral("NeverFromBulk"));
    st.autoApplyGrants = settings.on(QStringLiteral("AutoApplyGrants"));
    st.maxServiceFee = settings.value(QStringLiteral("MaxServiceFee"));
    st.maxPrice = settings.value(QStringLiteral("MaxPrice"));
    st.grantPostDate = settings.value(QStringLiteral("GrantPostDate")).toString();
    st.customerType = shown.customerType;
    return st;
}

bool isCreditMemoOrder(const Recordset &order)
{
    return order.isOpen() && !order.eof()
           && order["OrderType"].toString() == QStringLiteral("CreditMemo");
}

bool orderPickedUp(const Recordset &order)
{
    return order.isOpen() && !order.eof() && order["PickedUp"].toLong() != 0;
}

void writeLineAudit(PgConnection &c, const QString &userName, const OrderLineDraft &line,
                    const Recordset &d, long key, const QString &reasonComment, bool afterConfirmed,
                    bool deletion)
{
    Q::writeAudit(c, {qint64(d["OrderID"].toLong()), qint64(d["ProductID"].toLong()),
                      qint64(d["ProductCatID"].toLong()), qint64(key), userName,
                      qint64(line.lngOldQuantity),
                      deletion ? qint64(0) : qint64(d["Quantity"].toLong()), line.dblOldWeight,
                      deletion ? 0.0 : d["SumWeight"].toDouble(), line.dblOldPCost,
                      deletion ? Money() : d["SumPCost"].toMoney(), line.dblOldSFee,
                      deletion ? Money() : d["SumSFee"].toMoney(), reasonComment,
                      qint64(afterConfirmed ? 1 : 0)});
}

QString lockOrderForLine(const LineWrite &write, bool deleting, Recordset *state,
                         const QList<PgConnection::Statement> &then, QList<Recordset> *thenRows)
{
    QList<Recordset> unread;
    QList<Recordset> &rows = thenRows ? *thenRows : unread;
    // The settings go in the same round trip, after what the caller sends.
    const QList<PgConnection::Statement> held =
        write.held.isRead() ? write.held.holdStatements() : QList<PgConnection::Statement>{};
    const QList<PgConnection::Statement> trip = then + held;
    const Recordset order =
        write.agencyHold
            ? (*write.agencyHold == AgencyHold::Update
                   ? write.ds->LockOrderForWrite(write.orderID, trip, rows)
                   : lockOrderWithoutAgency(write.ds->connection(), write.orderID, trip, rows))
            : write.ds->LockOrderLinesForWrite(write.orderID, trip, rows);
    if (!held.isEmpty()) {
        write.held.confirm(rows.last());
        rows.remove(rows.size() - held.size(), held.size());
    }
    if (state)
        *state = order;
    const QString changed =
        orderChangedRefusal(order, write.orderID, write.agencyID, orderPickedUp(write.order),
                            deleting, QStringLiteral("line"), QStringLiteral("saved"));
    if (!changed.isEmpty() || !write.held.isRead())
        return changed;
    return closedOrderRefusal(order, write.held, write.transDatesOverride, write.addNew);
}

namespace {

// The line committed again for a changed quantity, price or fee.
void recommitLine(clsDataServer &ds, PgConnection &c, const LineWrite &write,
                  const OrderLineDraft &line, long key, long quantity, const Money &price,
                  double fee, bool isPickedUp, bool foodBox, bool addNew, bool &stampPicked,
                  bool &holdsStock, LineWritten &w)
{
    const Recordset &p = line.rstProduct;
    const bool changedQty = quantity != line.lngOldQuantity;
    const bool changedPrice = price.toDouble() != line.dblUnitPrice,
               changedFee = fee != line.dblSFeePerLb;
    if (!changedQty && !changedPrice && !changedFee)
        return; // nothing to commit again
    if (write.settings.useBarCode && !changedQty) {
        if (changedFee)
            Q::setPiecesServiceFee(c, key, fee);
        if (changedPrice)
            Q::setPiecesPurchCost(c, key, price);
        return;
    }
    long release = 0;
    if (isPickedUp && quantity < line.lngOldQuantity)
        release = line.lngOldQuantity - quantity;
    if (line.lngOldQuantity != 0)
        ds.UnAllocate(write.userName, key, release);
    if (foodBox)
        release = 0;
    if (quantity != 0 && release == 0 && p["NonInventory"].toLong() == 0) {
        const bool useSFee = fee != line.box.feeTag.valueOr(0) || fee != line.dblSFeePerLb;
        const bool usePCost = price != line.box.priceTag.valueOr(Money());
        ds.Allocate(key, price.toDouble(), fee, useSFee, usePCost);
        // A new line, or one whose stock was all given back above, holds what the
        // commitment took; its stamp goes with the sums.
        stampPicked = (addNew || line.lngOldQuantity != 0) && !foodBox;
        const long held = stampPicked ? ds.lastAllocated()
                                      : Q::markPickedAndCommitted(c, key, write.userName);
        holdsStock = held > 0;
        if (!foodBox && held < quantity) {
            // Someone took stock since it was counted: the line keeps what it holds.
            Q::reduceToCommitted(c, key, held);
            w.committed = held;
        }
    }
}

// A confirmed order picked up before this month: the change goes to the journal.
void journalPickedUpChange(PgConnection &c, const LineWrite &write, const OrderLineDraft &line,
                           const Recordset &stored, long key, long wh, const Variant &pickUp,
                           const QDate &today, const Money &beforePCost, const Money &beforeSFee,
                           double beforeWeight)
{
    const Recordset &h = write.order;
    Recordset dv = Q::committedDonorValue(c, key);
    const double donorNow = dv.eof() ? 0.0 : dv.Fields(0).toDouble();
    const QDateTime pu = pickUp.toDate();
    if (pu.isValid() && pu.date() < QDate(today.year(), today.month(), 1)) {
        Q::journalConfirmedChange(
            c,
            {qint64(stored["ProductID"].toLong()), qint64(stored["ProductCatID"].toLong()),
             qint64(wh), write.userName,
             QStringLiteral("Removed from Confirmed Order ") + h["OrderRef"].toString(),
             beforeSFee - stored["SumSFee"].toMoney(), beforePCost - stored["SumPCost"].toMoney(),
             line.dblDonorValue - donorNow, beforeWeight - stored["SumWeight"].toDouble()});
    }
}

// The misc charges, grants and agency limits of the line's new sums, and the audit of an
// override.
void applyChargesAndLimits(clsDataServer &ds, PgConnection &c, const LineWrite &write,
                           const OrderLineDraft &line, const QString &overrideNote, long key,
                           const Recordset &miscDue, const Recordset &limitRows,
                           const std::pair<Recordset, Recordset> &shown, bool isPickedUp,
                           const QDate &today, LineWritten &w)
{
    const Recordset &stored = w.stored;
    const long agency = write.agencyID;
    // Misc charges and grants, of the line's new sums; each member only where it has work.
    const bool onOrder = miscDue["OnOrder"].toBool();
    const bool byCategory = onOrder || miscDue["ByCategory"].toBool();
    const bool byAgency = miscDue["ByAgency"].toBool();
    if (onOrder)
        UpdateWeightMiscCharges(ds, write.orderID);
    if (byCategory)
        ds.Update_MiscCostsByPercent(write.orderID, long(stored["ProductCatID"].toLong()));
    if (byAgency)
        ds.Update_MiscCostsByPercent2(write.orderID);
    // The limits read with the sums hold while nothing after them moved the order's figures.
    bool moved = byCategory || byAgency;
    if (write.settings.autoApplyGrants) {
        moved = true;
        const bool glOnPickup =
            write.settings.grantPostDate.compare(QStringLiteral("PickupDate"), Qt::CaseInsensitive)
            == 0;
        if (write.reapplyLineGrants) {
            write.reapplyLineGrants(write.orderID, agency, key, glOnPickup);
        } else {
            reverseOrderGrants(ds, write.orderID, key, write.userName, glOnPickup,
                               QDateTime::currentDateTime());
            ds.Update_Sum_OrderGrant(write.orderID);
        }
    }

    // The agency's limits on the order as it now stands.
    const auto st =
        moved ? limits::agencyLimits(c, write.orderID, today) : limits::agencyLimitsOf(limitRows);
    // A confirmed order's agency balance is written after its sums.
    if (!moved && !isPickedUp)
        w.shown = shown;
    if (st.overMonthlyCredit && !write.monthlyCreditOK)
        throw LineOverLimit{LineOver::MonthlyCredit};
    if (st.overMonthlyWeight && !write.monthlyWeightOK)
        throw LineOverLimit{LineOver::MonthlyWeight};
    if (st.overCredit && !write.creditLimitOK)
        throw LineOverLimit{LineOver::Credit};
    if (!overrideNote.isEmpty() || !write.limitOverrides.isEmpty()) {
        QStringList notes = write.limitOverrides;
        if (!overrideNote.isEmpty())
            notes << overrideNote;
        writeLineAudit(c, write.userName, line, stored, key,
                       QStringLiteral("Override: ") + notes.join(QStringLiteral("; ")), false);
    }
}

} // namespace

LineWritten writeOrderLine(const LineWrite &write, const OrderLineDraft &line,
                           const QString &reason, const QString &overrideNote)
{
    clsDataServer &ds = *write.ds;
    PgConnection &c = ds.connection();
    const Recordset &h = write.order;
    const Recordset &p = line.rstProduct;
    LineWritten w;
    // The line as stored, from what the form read to what this write leaves.
    Recordset &stored = w.stored;
    stored = line.rstOrderDet;
    const bool addNew = write.addNew;
    const bool mixed = p["MixedProduct"].toLong() != 0;
    const bool foodBox = line.box.category.toUpper() == QStringLiteral("FOOD BOX");
    long quantity = line.box.quantity.valueOr(0);
    const Money price = line.box.unitPrice.valueOr(Money());
    const double fee = line.box.serviceFee.valueOr(0);
    const double typedWeight = line.box.weight.valueOr(0);
    const QString detRef =
        isCreditMemoOrder(write.order) ? h["InternalOrderRef"].toString() : QString();
    const double sumWeight = mixed ? typedWeight : p["UnitWeight"].toDouble() * quantity;
    long key = addNew ? 0 : line.lineKey();
    // Line saves of one order queue on its agency and header rows: line numbers, order sums
    // and the agency's balance stay whole. A new line is written in the same round trip as the
    // locks (a refusal rolls it back), a changed one read again there.
    Recordset order;
    QList<Recordset> written;
    // A changed line is counted as it stands under its product's stock lock, for the
    // availability this save moves by the line's change.
    const QList<Variant> keyParam{qint64(key)};
    const QList<PgConnection::Statement> counted =
        addNew ? QList<PgConnection::Statement>{}
               : QList<PgConnection::Statement>{{stock::lineAvailabilityLock(), keyParam},
                                                {stock::lineAvailabilityCount(), keyParam}};
    const PgConnection::Statement first =
        addNew ? Q::insertLineStatement(
            {qint64(write.orderID), qint64(line.productID), qint64(line.box.categoryTag),
             qint64(quantity), qint64(line.box.priceZero ? 1 : 0), price,
             qint64(line.box.feeZero ? 1 : 0), fee, line.box.notes.trimmed(), detRef, sumWeight},
            !write.settings.usePickingOrders)
               : Q::lineStatement(key);
    // A new line that takes stock: the commitment's first read goes in the same round trip,
    // after the insert.
    ds.takeAllocationLine({});
    const bool readForAllocation = addNew && quantity != 0 && p["NonInventory"].toLong() == 0
                                   && !foodBox && line.strScanMode.isEmpty()
                                   && line.strScannedTag.isEmpty();
    QList<PgConnection::Statement> firstTrip{first};
    firstTrip += readForAllocation
                     ? QList<PgConnection::Statement>{DataServerStock::allocationLineOfNewLine()}
                     : counted;
    firstTrip.append({kHasFoodBoxLine, {qint64(write.orderID)}});
    if (const QString refused = lockOrderForLine(write, false, &order, firstTrip, &written);
        !refused.isEmpty())
        throw LineRefused{refused};
    // The order as the lock found it: what its line sums have to do (its type compared as the
    // database compares it, whatever the letters' case).
    const OrderOfSums orderOfSums{
        order["OrderType"].toString().compare(QStringLiteral("CreditMemo"), Qt::CaseInsensitive)
            == 0,
        order["PickedUp"].toLong() != 0, written.last().Fields(0).toBool()};
    written.removeLast();
    if (readForAllocation && written.size() > 1)
        ds.takeAllocationLine(written.at(1));
    // What the line counted of its product's availability before this save: nothing when new.
    QList<Variant> countedBefore{qint64(key), qint64(0), qint64(0), qint64(0), qint64(0)};
    bool countable = true;
    if (!addNew && written.size() > 2 && !written.at(2).eof()) {
        const Recordset &b = written.at(2);
        countedBefore = {qint64(key), b["w"], b["p"], b["OnOrder"], b["Committed"]};
        countable = !b["Elsewhere"].toBool();
    }
    // Every path below ends with the line's sums, which refresh its product's availability.
    std::optional<DataServerStock::AvailabilityByCaller> availability;
    if (!isCreditMemoOrder(write.order))
        availability.emplace(ds);
    const bool isPickedUp = order["PickedUp"].toLong() != 0;
    const bool pickedComplete = !order["PickedCompleteDate"].isNull();
    const bool entryComplete = order["EntryComplete"].toLong() != 0;

    const long oldStored = addNew ? 0 : long(stored["Quantity"].toLong());
    if (!addNew) {
        // The line as it is now, under the order's lock: changed elsewhere since the form read
        // it, its stock is no longer what this save would work from.
        const Recordset &now = written.at(0);
        if (now.eof())
            throw LineRefused{QStringLiteral("The order line is no longer on file.")};
        if (long(now["Quantity"].toLong()) != oldStored)
            throw LineRefused{QStringLiteral("This order line was changed on another workstation; "
                                             "the change was not saved. Close the line and open it "
                                             "again.")};
    }
    // The line's values before this save, for the audit row.
    const long beforeQty = line.lngOldQuantity;
    const double beforeWeight = line.dblOldWeight;
    const Money beforePCost = line.dblOldPCost, beforeSFee = line.dblOldSFee;

    if (mixed && !addNew && !isCreditMemoOrder(write.order) && quantity == oldStored
        && (!write.settings.usePickLocations || pickedComplete)
        && stored["SumWeight"].toDouble() != typedWeight) {
        long q = oldStored;
        double wt = typedWeight;
        countable = false;
        ds.MixedProductCommit(key, QStringLiteral("**AOC**"),
                              QStringLiteral("Change order weight only"), write.userName, q, wt);
    }

    const qint64 printPickList =
        (!addNew && quantity <= oldStored) ? qint64(stored["PrintPickList"].toLong()) : 0;
    // The line as written comes back with the write itself.
    if (addNew) {
        stored = written.at(0);
        key = long(stored["OrderDetID"].toLong());
    } else {
        stored = Q::updateLine(c, {qint64(key), qint64(quantity), printPickList,
                                   qint64(line.box.priceZero ? 1 : 0), price,
                                   qint64(line.box.feeZero ? 1 : 0), fee, line.box.notes.trimmed(),
                                   detRef, sumWeight});
        if (stored.eof())
            throw LineRefused{QStringLiteral("The order line is no longer on file.")};
    }
    w.key = key;
    const auto reload = [&] { stored = Q::line(c, key); };
    const QDate today = write.today;
    // Read with the line's last sums: which misc-charge work the order needs, its limits, and
    // the header and grants to show.
    Recordset miscDue, limitRows;
    std::pair<Recordset, Recordset> shown;
    // A line stamped picked by this user when its order is picked complete, in the sums' round
    // trip (see markPickedAndCommitted).
    bool stampPicked = false;
    // The line holds stock this save committed to it: its sums are those of its stock.
    bool holdsStock = false;
    // The line's sums, then the line as they left it (with its audit row from it in the same
    // statement when due), the misc-charge work, the limits, the header and the grants: one
    // round trip.
    const auto sumsAudited = [&](bool due, const QString &text, bool afterConfirmed) {
        QList<PgConnection::Statement> then{
            Q::lineAuditedStatement(
                key, due ? QList<Variant>{qint64(key), write.userName, qint64(line.lngOldQuantity),
                                          line.dblOldWeight, line.dblOldPCost, line.dblOldSFee,
                                          text, qint64(afterConfirmed ? 1 : 0)}
                         : QList<Variant>{}),
            Q::miscChargesDue(write.orderID, key),
            limits::agencyLimitsStatement(write.orderID, today)};
        then += Q::headerAndGrantsStatements(write.orderID, key);
        if (stampPicked)
            then.prepend(Q::pickedStampStatement(key, write.userName));
        const int at = stampPicked ? 1 : 0;
        stampPicked = false;
        // The line's product's availability moves by the line's change where nothing in this
        // save did more to its stock than commit free stock; else it is recomputed.
        countedBefore[0] = qint64(key);
        std::optional<PgConnection::Statement> moved;
        if (countable && availability && availability->byLineDelta() && !isPickedUp && !foodBox)
            moved = PgConnection::Statement{stock::lineAvailabilityMoved(), countedBefore};
        OrderOfSums shape = orderOfSums;
        shape.lineHoldsStock = holdsStock;
        const QList<Recordset> read = ds.sumOrderDetThen(write.orderID, key, then, moved, shape);
        stored = read.at(at);
        miscDue = read.at(at + 1);
        limitRows = read.at(at + 2);
        shown = {read.at(at + 3), read.at(at + 4)};
    };

    const long agency = write.agencyID;
    const long wh = long(h["WarehouseID"].toLong());
    const Variant pickUp = h["PickUpDate"];
    const auto allocLimits = [&] {
        if (!line.booAllocLimit || isCreditMemoOrder(write.order))
            return;
        // Recomputed here: the figures no longer start from what the line counted.
        countable = false;
        Q::allocLimitRemove(c, key);
        Q::updateAllocLimit(c, line.productID, agency, wh, pickUp, key);
        Q::updateAvailable(c, wh, line.productID);
    };
    allocLimits();

    // Audit of a change: sums recomputed, the row written when the order's entry is complete.
    const auto audit = [&] {
        sumsAudited(entryComplete,
                    reason.isEmpty() ? QStringLiteral("Change before confirmed") : reason,
                    !reason.isEmpty());
    };

    const bool pickPath = !isPickedUp && write.settings.usePickLocations && !pickedComplete;
    if (write.settings.usePickLocations && !line.strScannedTag.isEmpty() && !pickedComplete) {
        Q::insertScannedCase(c, write.userName, wh, key, line.lngScannedLogID, line.productID,
                             line.box.categoryTag, line.dblScannedWeight);
        ds.Update_Sum_OrderDet(write.orderID, key);
        reload();
        return w;
    }
    if (!line.strScanMode.isEmpty() && !pickPath) {
        // The scanned piece itself, still free as it is taken, or the run stops.
        const long held = Q::committed(c, key);
        if (!Q::lockFreePiece(c, write.scanPiece, write.scanQty))
            throw DataServerError(0, QStringLiteral("frmOrderDet"),
                                  QStringLiteral("The scanned piece is no longer free."));
        ds.Allocate(key, 0, 0, false, false, write.scanPiece, write.scanQty);
        const long now = Q::markPickedAndCommitted(c, key, write.userName);
        if (now - held != write.scanQty)
            throw DataServerError(
                0, QStringLiteral("frmOrderDet"),
                QStringLiteral("The scanned piece could not be committed whole."));
        audit();
    } else if (pickPath) {
        if (Q::hasPieces(c, key))
            ds.UnAllocate(write.userName, key, 0);
        if (line.box.feeEnabled)
            Q::setLineServiceFee(c, key, roundTo(fee, 3));
        if (line.box.priceEnabled)
            Q::setLineSellPrice(c, key, price.roundedToCent(Money::Rounding::HalfAwayFromZero));
        audit();
    } else {
        recommitLine(ds, c, write, line, key, quantity, price, fee, isPickedUp, foodBox, addNew,
                     stampPicked, holdsStock, w);
        // The line's sums come before the misc charges and grants that are taken of them, also
        // while the order is being entered (then without an audit row): a percent charge or a
        // grant worked out before them would leave out the line just saved.
        sumsAudited(entryComplete || w.committed >= 0,
                    w.committed >= 0
                        ? QStringLiteral("Reduced to the stock committed")
                        : (reason.isEmpty() ? QStringLiteral("Change before confirmed") : reason),
                    !reason.isEmpty());
        if (isPickedUp) {
            journalPickedUpChange(c, write, line, stored, key, wh, pickUp, today, beforePCost,
                                  beforeSFee, beforeWeight);
        }
    }
    Q_UNUSED(beforeQty);
    ds.takeAllocationLine({});

    applyChargesAndLimits(ds, c, write, line, overrideNote, key, miscDue, limitRows, shown,
                          isPickedUp, today, w);
    return w;
}

bool commitPieceToLine(const LineWrite &write, const OrderLineDraft &line, const PieceToLine &apply,
                       const QString &reason, Recordset &stored)
{
    clsDataServer &ds = *write.ds;
    PgConnection &c = ds.connection();
    const long key = line.lineKey();
    const long logDetDetID = apply.logDetDetID, quantity = apply.quantity;
    const double weight = apply.weight;
    const Recordset &piece = apply.piece;
    const Money price = line.box.unitPrice.valueOr(Money());
    const double fee = line.box.serviceFee.valueOr(0);
    const bool useSFee = fee != line.box.feeTag.valueOr(0) || fee != line.dblSFeePerLb;
    const bool usePCost = price != line.box.priceTag.valueOr(Money());
    // In the lock order: agency and order, the product's stock, then the piece.
    QList<Recordset> none;
    const Recordset order = ds.LockOrderLinesForWrite(write.orderID, {}, none);
    if (write.held.isRead()) {
        common::SaveSettings held = write.held;
        held.hold(c);
        if (const QString refused =
                closedOrderRefusal(order, held, write.transDatesOverride, false);
            !refused.isEmpty())
            throw LineRefused{refused};
    }
    // The piece as it is now: still free, not on hold, holding the units asked for.
    if (!Q::lockPieceToApply(c, apply.warehouseID, line.productID, logDetDetID, quantity))
        return false;
    const long held = Q::committed(c, key);
    ds.Allocate(key, price.toDouble(), fee, useSFee, usePCost, logDetDetID, quantity, weight);
    const long now = Q::committed(c, key);
    if (now - held != quantity)
        throw DataServerError(0, QStringLiteral("frmOrderDet"),
                              QStringLiteral("The piece could not be committed whole."));
    Q::addToLine(c, key, quantity, weight);
    Q::markPickedAndCommitted(c, key, write.userName);
    ds.Update_Sum_OrderDet(write.orderID, key);
    stored = Q::line(c, key);
    if (write.order["EntryComplete"].toLong() != 0)
        writeLineAudit(c, write.userName, line, stored, key,
                       reason.isEmpty() ? QStringLiteral("Change before confirmed") : reason,
                       !reason.isEmpty());
    if (write.settings.usePickLocations
        && piece["LocationType"].toString() == QStringLiteral("BULK"))
        Q::journalBulkCommit(c, logDetDetID, piece["ProductID"], piece["ProductCatID"],
                             apply.warehouseID, piece["LogID"], write.userName,
                             QStringLiteral("Commit from BULK using Available on Order ")
                                 + write.order["OrderRef"].toString(),
                             piece["PalletID"]);
    return true;
}

} // namespace quiv::desk::orders::line
