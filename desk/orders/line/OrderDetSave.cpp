#include "desk/orders/line/OrderDetLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/GrantReversal.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/orders/line/OrderDetQueries.h"
#include "platform/dialogs/Dialogs.h"

#include <cmath>
#include <optional>

// The writing of an order line: the save with its stock, limits, misc charges, grants and audit
// in one transaction, and the delete.
namespace quiv::desk::orders::line {

namespace Q = OrderDetQueries;
using common::EditMode;

namespace {

double roundTo(double value, int decimals)
{
    const double f = std::pow(10.0, decimals);
    return std::round(value * f) / f;
}

// Thrown inside the save's transaction to roll it back when a limit is over.
struct LimitOver
{
    int which;
};

// Thrown inside a write to roll it back when the order is no longer as the form found it.
struct Refused
{
    QString text;
};

} // namespace

void OrderDetLogic::writeAudit(const OrderLineDraft &line, const Recordset &d, long key,
                               const QString &reasonComment, bool afterConfirmed, bool deletion)
{
    PgConnection &c = s.common.dataServer().connection();
    Q::writeAudit(c, {qint64(d["OrderID"].toLong()), qint64(d["ProductID"].toLong()),
                      qint64(d["ProductCatID"].toLong()), qint64(key), s.common.userName,
                      qint64(line.lngOldQuantity),
                      deletion ? qint64(0) : qint64(d["Quantity"].toLong()), line.dblOldWeight,
                      deletion ? 0.0 : d["SumWeight"].toDouble(), line.dblOldPCost,
                      deletion ? 0.0 : d["SumPCost"].toDouble(), line.dblOldSFee,
                      deletion ? 0.0 : d["SumSFee"].toDouble(), reasonComment,
                      qint64(afterConfirmed ? 1 : 0)});
}

bool OrderDetLogic::WriteOrderDetAudit(const QString &text)
{
    clsDataServer &ds = s.common.dataServer();
    const bool deletion = text == QStringLiteral("**DELETION**");
    QString reason = QStringLiteral("Change before confirmed");
    bool after = false;
    if (deletion) {
        reason = text;
    } else {
        ds.Update_Sum_OrderDet(orderID(), lineKey());
        m_draft.rstOrderDet = Q::line(ds.connection(), lineKey());
        if (!text.isEmpty()) {
            reason = text;
            after = true;
        }
    }
    if (rstOrderAgency["EntryComplete"].toLong() != 0)
        writeAudit(m_draft, m_draft.rstOrderDet, lineKey(), reason, after, deletion);
    m_draft.lngOldQuantity = long(m_draft.rstOrderDet["Quantity"].toLong());
    m_draft.dblOldWeight = m_draft.rstOrderDet["SumWeight"].toDouble();
    m_draft.dblOldPCost = m_draft.rstOrderDet["SumPCost"].toDouble();
    m_draft.dblOldSFee = m_draft.rstOrderDet["SumSFee"].toDouble();
    return true;
}

QString OrderDetLogic::lockAndRecheck(bool deleting, Recordset *state,
                                      const QList<PgConnection::Statement> &then,
                                      QList<Recordset> *thenRows)
{
    QList<Recordset> unread;
    const Recordset order = s.common.dataServer().LockOrderLinesForWrite(
        orderID(), then, thenRows ? *thenRows : unread);
    if (state)
        *state = order;
    if (order.eof())
        return QStringLiteral("Order %1 is no longer on file.").arg(orderID());
    if (order["Void"].toLong() != 0)
        return QStringLiteral("This order was voided on another workstation; the line was not "
                              "saved.");
    if (long(order["AgencyID"].toLong()) != m_agencyID)
        return QStringLiteral("This order was moved to another agency on another workstation; "
                              "the line was not saved. Close the order and open it again.");
    if (order["PickedUp"].toLong() != 0 && (deleting || !pickedUp()))
        return deleting ? QStringLiteral("You cannot delete because the Order has been "
                                         "Confirmed/Picked Up!")
                        : QStringLiteral("This order was confirmed on another workstation; the "
                                         "line was not saved. Close the order and open it again "
                                         "to change it.");
    return {};
}

OrderDetLogic::Written OrderDetLogic::writeLine(const OrderLineDraft &line, const QString &reason,
                                                const QString &overrideNote)
{
    clsDataServer &ds = s.common.dataServer();
    PgConnection &c = ds.connection();
    const Recordset &h = rstOrderAgency;
    const Recordset &p = line.rstProduct;
    Written w;
    // The line as stored, from what the form read to what this write leaves.
    Recordset &stored = w.stored;
    stored = line.rstOrderDet;
    const bool addNew = editMode == EditMode::AddNew;
    const bool mixed = p["MixedProduct"].toLong() != 0;
    const bool foodBox = line.box.category.toUpper() == QStringLiteral("FOOD BOX");
    long quantity = boxQuantity(line.box.quantity);
    const double price = boxPrice(line.box.unitPrice), fee = boxFee(line.box.serviceFee);
    const double typedWeight = boxWeight(line.box.weight);
    const QString detRef = isCreditMemo() ? h["InternalOrderRef"].toString() : QString();
    const double sumWeight = mixed ? typedWeight : p["UnitWeight"].toDouble() * quantity;
    long key = addNew ? 0 : line.lineKey();
    // Line saves of one order queue on its agency and header rows: line numbers, order sums
    // and the agency's balance stay whole. A new line is written in the same round trip as the
    // locks (a refusal rolls it back), a changed one read again there.
    Recordset order;
    QList<Recordset> written;
    const PgConnection::Statement first =
        addNew ? Q::insertLineStatement(
            {qint64(orderID()), qint64(line.productID), qint64(line.box.categoryTag),
             qint64(quantity), qint64(line.box.priceZero ? 1 : 0), price,
             qint64(line.box.feeZero ? 1 : 0), fee, line.box.notes.trimmed(), detRef, sumWeight},
            !m_settings.usePickingOrders)
               : Q::lineStatement(key);
    if (const QString refused = lockAndRecheck(false, &order, {first}, &written);
        !refused.isEmpty())
        throw Refused{refused};
    // Every path below ends with the line's sums, which refresh its product's availability.
    std::optional<DataServerStock::AvailabilityByCaller> availability;
    if (!isCreditMemo())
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
            throw Refused{QStringLiteral("The order line is no longer on file.")};
        if (long(now["Quantity"].toLong()) != oldStored)
            throw Refused{QStringLiteral("This order line was changed on another workstation; "
                                         "the change was not saved. Close the line and open it "
                                         "again.")};
    }
    // The line's values before this save, for the audit row.
    const long beforeQty = line.lngOldQuantity;
    const double beforeWeight = line.dblOldWeight, beforePCost = line.dblOldPCost,
                 beforeSFee = line.dblOldSFee;

    if (mixed && !addNew && !isCreditMemo() && quantity == oldStored
        && (!m_settings.usePickLocations || pickedComplete)
        && stored["SumWeight"].toDouble() != typedWeight) {
        long q = oldStored;
        double wt = typedWeight;
        ds.MixedProductCommit(key, QStringLiteral("**AOC**"),
                              QStringLiteral("Change order weight only"), s.common.userName, q, wt);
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
            throw Refused{QStringLiteral("The order line is no longer on file.")};
    }
    w.key = key;
    const auto reload = [&] { stored = Q::line(c, key); };
    const QDate today = s.today ? s.today() : QDate::currentDate();
    // Read with the line's last sums: which misc-charge work the order needs, its limits, and
    // the header and grants to show.
    Recordset miscDue, limitRows;
    std::pair<Recordset, Recordset> shown;
    // The line's sums, then the line as they left it (with its audit row from it in the same
    // statement when due), the misc-charge work, the limits, the header and the grants: one
    // round trip.
    const auto sumsAudited = [&](bool due, const QString &text, bool afterConfirmed) {
        QList<PgConnection::Statement> then{
            Q::lineAuditedStatement(key, due ? QList<Variant>{qint64(key), s.common.userName,
                                                              qint64(line.lngOldQuantity),
                                                              line.dblOldWeight, line.dblOldPCost,
                                                              line.dblOldSFee, text,
                                                              qint64(afterConfirmed ? 1 : 0)}
                                             : QList<Variant>{}),
            Q::miscChargesDue(orderID(), key), limits::agencyLimitsStatement(orderID(), today)};
        then += Q::headerAndGrantsStatements(orderID(), key);
        const QList<Recordset> read = ds.sumOrderDetThen(orderID(), key, then);
        stored = read.at(0);
        miscDue = read.at(1);
        limitRows = read.at(2);
        shown = {read.at(3), read.at(4)};
    };

    const long agency = m_agencyID;
    const long wh = long(h["WarehouseID"].toLong());
    const Variant pickUp = h["PickUpDate"];
    const auto allocLimits = [&] {
        if (!line.booAllocLimit || isCreditMemo())
            return;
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

    const bool pickPath = !isPickedUp && m_settings.usePickLocations && !pickedComplete;
    if (m_settings.usePickLocations && !line.strScannedTag.isEmpty() && !pickedComplete) {
        Q::insertScannedCase(c, s.common.userName, wh, key, line.lngScannedLogID, line.productID,
                             line.box.categoryTag, line.dblScannedWeight);
        ds.Update_Sum_OrderDet(orderID(), key);
        reload();
        return w;
    }
    if (!line.strScanMode.isEmpty() && !pickPath) {
        // The scanned piece itself, still free as it is taken, or the run stops.
        const long held = Q::committed(c, key);
        if (!Q::lockFreePiece(c, m_scanPiece, m_scanQty))
            throw DataServerError(0, QStringLiteral("frmOrderDet"),
                                  QStringLiteral("The scanned piece is no longer free."));
        ds.Allocate(key, 0, 0, false, false, m_scanPiece, m_scanQty);
        const long now = Q::markPickedAndCommitted(c, key, s.common.userName);
        if (now - held != m_scanQty)
            throw DataServerError(
                0, QStringLiteral("frmOrderDet"),
                QStringLiteral("The scanned piece could not be committed whole."));
        audit();
    } else if (pickPath) {
        if (Q::hasPieces(c, key))
            ds.UnAllocate(s.common.userName, key, 0);
        if (line.box.feeEnabled)
            Q::setLineServiceFee(c, key, roundTo(fee, 3));
        if (line.box.priceEnabled)
            Q::setLineSellPrice(c, key, roundTo(price, 2));
        audit();
    } else {
        const bool changedQty = quantity != line.lngOldQuantity;
        const bool changedPrice = price != line.dblUnitPrice, changedFee = fee != line.dblSFeePerLb;
        if (!changedQty && !changedPrice && !changedFee) {
            // Nothing to commit again.
        } else if (m_settings.useBarCode && !changedQty) {
            if (changedFee)
                Q::setPiecesServiceFee(c, key, fee);
            if (changedPrice)
                Q::setPiecesPurchCost(c, key, price);
        } else {
            long release = 0;
            if (isPickedUp && quantity < line.lngOldQuantity)
                release = line.lngOldQuantity - quantity;
            if (line.lngOldQuantity != 0)
                ds.UnAllocate(s.common.userName, key, release);
            if (foodBox)
                release = 0;
            if (quantity != 0 && release == 0 && p["NonInventory"].toLong() == 0) {
                const bool useSFee = fee != boxFee(line.box.feeTag) || fee != line.dblSFeePerLb;
                const bool usePCost = price != boxPrice(line.box.priceTag);
                ds.Allocate(key, price, fee, useSFee, usePCost);
                const long held = Q::markPickedAndCommitted(c, key, s.common.userName);
                if (!foodBox && held < quantity) {
                    // Someone took stock since it was counted: the line keeps what it holds.
                    Q::reduceToCommitted(c, key, held);
                    w.committed = held;
                }
            }
        }
        // The line's sums come before the misc charges and grants that are taken of them, also
        // while the order is being entered (then without an audit row): a percent charge or a
        // grant worked out before them would leave out the line just saved.
        sumsAudited(entryComplete || w.committed >= 0,
                    w.committed >= 0
                        ? QStringLiteral("Reduced to the stock committed")
                        : (reason.isEmpty() ? QStringLiteral("Change before confirmed") : reason),
                    !reason.isEmpty());
        if (isPickedUp) {
            Recordset dv = Q::committedDonorValue(c, key);
            const double donorNow = dv.eof() ? 0.0 : dv.Fields(0).toDouble();
            const QDateTime pu = pickUp.toDate();
            if (pu.isValid() && pu.date() < QDate(today.year(), today.month(), 1)) {
                Q::journalConfirmedChange(
                    c, {qint64(stored["ProductID"].toLong()),
                        qint64(stored["ProductCatID"].toLong()), qint64(wh), s.common.userName,
                        QStringLiteral("Removed from Confirmed Order ") + h["OrderRef"].toString(),
                        beforeSFee - stored["SumSFee"].toDouble(),
                        beforePCost - stored["SumPCost"].toDouble(), line.dblDonorValue - donorNow,
                        beforeWeight - stored["SumWeight"].toDouble()});
            }
        }
    }
    Q_UNUSED(beforeQty);

    // Misc charges and grants, of the line's new sums; each member only where it has work.
    const bool onOrder = miscDue["OnOrder"].toBool();
    const bool byCategory = onOrder || miscDue["ByCategory"].toBool();
    const bool byAgency = miscDue["ByAgency"].toBool();
    if (onOrder)
        UpdateWeightMiscCharges(ds, orderID());
    if (byCategory)
        ds.Update_MiscCostsByPercent(orderID(), long(stored["ProductCatID"].toLong()));
    if (byAgency)
        ds.Update_MiscCostsByPercent2(orderID());
    // The limits read with the sums hold while nothing after them moved the order's figures.
    bool moved = byCategory || byAgency;
    if (m_settings.autoApplyGrants) {
        moved = true;
        const bool glOnPickup =
            m_settings.grantPostDate.compare(QStringLiteral("PickupDate"), Qt::CaseInsensitive)
            == 0;
        if (s.reapplyLineGrants) {
            s.reapplyLineGrants(orderID(), agency, key, glOnPickup);
        } else {
            reverseOrderGrants(ds, orderID(), key, s.common.userName, glOnPickup,
                               QDateTime::currentDateTime());
            ds.Update_Sum_OrderGrant(orderID());
        }
    }

    // The agency's limits on the order as it now stands.
    const auto st =
        moved ? limits::agencyLimits(c, orderID(), today) : limits::agencyLimitsOf(limitRows);
    // A confirmed order's agency balance is written after its sums.
    if (!moved && !isPickedUp)
        w.shown = shown;
    if (st.overMonthlyCredit && !booMonthlyCreditOK)
        throw LimitOver{int(Over::MonthlyCredit)};
    if (st.overMonthlyWeight && !booMonthlyWeightOK)
        throw LimitOver{int(Over::MonthlyWeight)};
    if (st.overCredit && !booCreditLimitOK)
        throw LimitOver{int(Over::Credit)};
    if (!overrideNote.isEmpty() || !m_limitOverrides.isEmpty()) {
        QStringList notes = m_limitOverrides;
        if (!overrideNote.isEmpty())
            notes << overrideNote;
        writeAudit(line, stored, key,
                   QStringLiteral("Override: ") + notes.join(QStringLiteral("; ")), false);
    }
    return w;
}

bool OrderDetLogic::SaveOrderDet()
{
    Dialogs &dlg = s.common.dlg();
    m_limitOverrides.clear();
    if (!orderOnFile())
        return false;
    const Check checked = checks();
    if (checked == Check::Done)
        return true;
    if (checked == Check::Refused) {
        s.common.setPointer(false);
        return false;
    }
    // A reason for changing a confirmed order is asked before anything is written.
    QString reason;
    if (pickedUp() && rstOrderAgency["EntryComplete"].toLong() != 0) {
        do {
            reason = dlg.input(QStringLiteral("Enter a reason for your change"),
                               QStringLiteral("Order Detail Change"));
        } while (reason.isEmpty() || reason == QStringLiteral("."));
    }

    booBusy = true;
    m_draft.box.productEnabled = false;
    const Recordset before = m_draft.rstOrderDet;
    const EditMode modeBefore = editMode;
    const long oldQty = m_draft.lngOldQuantity;
    const double oldW = m_draft.dblOldWeight, oldP = m_draft.dblOldPCost, oldS = m_draft.dblOldSFee;
    QStringList overrides;
    PgConnection &c = s.common.dataServer().connection();
    Written w;
    for (;;) {
        try {
            w = perform(c, [&] {
                // A retried run starts again from the line as it was before this save.
                m_draft.rstOrderDet = before;
                editMode = modeBefore;
                m_draft.lngOldQuantity = oldQty;
                m_draft.dblOldWeight = oldW;
                m_draft.dblOldPCost = oldP;
                m_draft.dblOldSFee = oldS;
                return writeLine(m_draft, reason, overrides.join(QStringLiteral("; ")));
            });
        } catch (const LimitOver &over) {
            // The transaction is rolled back: the line and its stock are as they were.
            m_draft.rstOrderDet = before;
            editMode = modeBefore;
            m_draft.lngOldQuantity = oldQty;
            m_draft.dblOldWeight = oldW;
            m_draft.dblOldPCost = oldP;
            m_draft.dblOldSFee = oldS;
            const Over which = Over(over.which);
            const QString question =
                which == Over::MonthlyCredit
                    ? QStringLiteral("Over Monthly Credit Limit! Do you want to Override?")
                : which == Over::MonthlyWeight
                    ? QStringLiteral("Over Monthly Weight Limit! Do you want to Override?")
                    : QStringLiteral("Over Credit Limit! Do you want to Override?");
            s.common.setPointer(false);
            if (dlg.askYesNoDefaultNo(question)
                && (s.mayOverrideLimits ? s.mayOverrideLimits()
                                        : common::Check_Permission(
                                            s.common, QStringLiteral("mnuMaintLimits"), true))) {
                (which == Over::MonthlyCredit   ? booMonthlyCreditOK
                 : which == Over::MonthlyWeight ? booMonthlyWeightOK
                                                : booCreditLimitOK) = true;
                overrides << question.section(QLatin1Char('!'), 0, 0);
                continue;
            }
            booChanged = false;
            booBusy = false;
            m_closeRequested = true;
            return false;
        } catch (const Refused &refused) {
            // Rolled back: said once, now that no lock is held.
            m_draft.rstOrderDet = before;
            editMode = modeBefore;
            m_draft.lngOldQuantity = oldQty;
            booBusy = false;
            m_draft.box.productEnabled = true;
            s.common.setPointer(false);
            dlg.inform(refused.text, {}, Dialogs::Icon::Critical);
            return false;
        } catch (...) {
            m_draft.rstOrderDet = before;
            editMode = modeBefore;
            booBusy = false;
            m_draft.box.productEnabled = true;
            s.common.setPointer(false);
            throw;
        }
        // Written: the form follows the line as stored.
        m_draft.rstOrderDet = w.stored;
        PassSelected = Variant(qint64(w.key));
        const Recordset &d = m_draft.rstOrderDet;
        m_draft.lngOldQuantity = long(d["Quantity"].toLong());
        m_draft.dblOldWeight = d["SumWeight"].toDouble();
        m_draft.dblOldPCost = d["SumPCost"].toDouble();
        m_draft.dblOldSFee = d["SumSFee"].toDouble();
        m_draft.dblLoadedWeight = m_draft.dblOldWeight;
        m_draft.dblUnitPrice = boxPrice(m_draft.box.unitPrice);
        m_draft.dblSFeePerLb = boxFee(m_draft.box.serviceFee);
        m_draft.box.quantity = QString::number(m_draft.lngOldQuantity);
        if (w.committed >= 0)
            dlg.inform(
                QStringLiteral("Only %1 could be committed to this line; its quantity is now %1.")
                    .arg(w.committed),
                {}, Dialogs::Icon::Warning);
        break;
    }
    const auto [header, g] = w.shown ? *w.shown : Q::headerAndGrants(c, orderID(), lineKey());
    showOrderHeader(header);
    if (!g.eof() && !g.Fields(1).isNull() && g.Fields(0).toDouble() < g.Fields(1).toDouble())
        dlg.inform(QStringLiteral("Grants for this item are OVERAPPLIED!!"), {},
                   Dialogs::Icon::Information);
    finishEditing();
    return true;
}

void OrderDetLogic::finishEditing()
{
    booChanged = false;
    editMode = EditMode::Update;
    s.common.setPointer(false);
    booBusy = false;
    m_draft.box.productEnabled = true;
    m_draft.box.deleteEnabled = !isCreditMemo() && !pickedUp();
}

// ---------------------------------------------------------------- delete

bool OrderDetLogic::DeleteOrderDet()
{
    Dialogs &dlg = s.common.dlg();
    if (editMode == EditMode::AddNew || lineKey() == 0) {
        booChanged = false;
        m_closeRequested = true;
        return true;
    }
    if (pickedUp()) {
        dlg.inform(
            QStringLiteral("You cannot delete because the Order has been Confirmed/Picked Up!"));
        return false;
    }
    if (m_draft.box.quantity.trimmed().isEmpty()) {
        m_draft.box.quantity = QStringLiteral("0");
        booChanged = true;
    }
    if (!dlg.askYesNoDefaultNo(QStringLiteral("Do you want to delete this Order Detail?")))
        return false;
    clsDataServer &ds = s.common.dataServer();
    PgConnection &c = ds.connection();
    const long key = lineKey();
    const Recordset before = m_draft.rstOrderDet;
    const long wh = long(rstOrderAgency["WarehouseID"].toLong());
    s.common.setPointer(true);
    try {
        perform(c, [&] {
            m_draft.rstOrderDet = before;
            if (const QString refused = lockAndRecheck(true); !refused.isEmpty())
                throw Refused{refused};
            if (rstOrderAgency["EntryComplete"].toLong() != 0)
                writeAudit(m_draft, m_draft.rstOrderDet, key, QStringLiteral("**DELETION**"), false,
                           true);
            // The stock first, then the grants, as a line's save takes them.
            ds.UnAllocate(s.common.userName, key, 0);
            reverseOrderGrants(
                ds, orderID(), key, s.common.userName,
                m_settings.grantPostDate.compare(QStringLiteral("PickupDate"), Qt::CaseInsensitive)
                    == 0,
                QDateTime::currentDateTime());
            if (Q::deleteLine(c, key) != 1)
                throw Refused{QStringLiteral("The order line is no longer on file.")};
            if (m_draft.booAllocLimit && !isCreditMemo())
                Q::allocLimitRemove(c, key);
            ds.Update_MiscCostsByPercent(orderID(), long(before["ProductCatID"].toLong()));
            ds.Update_Sum_OrderDet(orderID(), key);
            ds.Update_MiscCostsByPercent2(orderID());
            Q::updateAvailable(c, wh, long(before["ProductID"].toLong()));
            UpdateWeightMiscCharges(ds, orderID());
        });
    } catch (const Refused &refused) {
        m_draft.rstOrderDet = before;
        s.common.setPointer(false);
        dlg.inform(refused.text, {}, Dialogs::Icon::Critical);
        return false;
    } catch (const DataServerError &e) {
        m_draft.rstOrderDet = before;
        s.common.setPointer(false);
        dlg.inform(e.display(), {}, Dialogs::Icon::None);
        return false;
    }
    s.common.setPointer(false);
    booChanged = false;
    m_closeRequested = true;
    return true;
}

} // namespace quiv::desk::orders::line
