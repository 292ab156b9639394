#include "dataserver/DataServerError.h"
#include "dataserver/PostingLock.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/orders/workflow/OrderWorkflow.h"
#include "desk/orders/workflow/WorkflowSql.h"
#include "platform/dialogs/Dialogs.h"

namespace quiv::desk::orders {

using Icon = Dialogs::Icon;

namespace {

const QString kConfirmTitle = QStringLiteral("Confirm an Order");
const QString kPosting = QStringLiteral(
    "Someone is posting AR to GL or posting a deposit. Cannot confirm orders at this time!");

} // namespace

bool OrderWorkflow::confirmChecks(long orderID, ConfirmFacts &facts)
{
    facts.settings = settings();
    const Recordset &fb = facts.settings;
    const QDate today = now().date();
    const QDate close = fb.Fields(QStringLiteral("TransCloseDate")).toDate().date();
    if (close.isValid() && today <= close) {
        dlg().inform(QStringLiteral("The Period is closed. Transaction Close Date = ")
                         + close.toString(QStringLiteral("M/d/yyyy")) + QStringLiteral("!"),
                     {}, Icon::Information);
        return false;
    }
    // Everything the order is checked against, in one round trip: its row, a count in its
    // warehouse, the first mixed-product line without a weight, the first line whose committed
    // stock is not its quantity, and whether a posting is in process.
    const Recordset r = c().queryPrepared(
        QStringLiteral(
            "SELECT o.OrderID, o.OrderType, o.ReviewedDate, o.ReleasedDate, "
            "o.PickedCompleteDate, o.EntryOrigin, "
            "EXISTS (SELECT 1 FROM tblLogPhyInv i WHERE i.WarehouseID = o.WarehouseID) "
            "AS Counting, w.OrderRef AS UnweighedOrder, w.ProductRef AS UnweighedRef, "
            "w.ProductName AS UnweighedName, q.OrderRef AS UncommittedOrder, "
            "q.ProductRef AS UncommittedRef, q.ProductName AS UncommittedName, "
            "(SELECT COALESCE(ARToGLInProcess, 0) FROM tblFoodBank LIMIT 1) AS Posting "
            "FROM (SELECT $1::integer AS k) x LEFT JOIN tblOrder o ON o.OrderID = x.k "
            "LEFT JOIN LATERAL (SELECT p.ProductRef, p.ProductName, o.OrderRef "
            "FROM tblOrderDet od JOIN tblProduct p ON p.ProductID = od.ProductID "
            "WHERE p.MixedProduct <> 0 AND COALESCE(od.SumWeight, 0) = 0 "
            "AND od.Quantity <> 0 AND od.OrderID = o.OrderID ORDER BY od.OrderDetID LIMIT 1) w "
            "ON true "
            "LEFT JOIN LATERAL (SELECT o.OrderRef, p.ProductRef, p.ProductName "
            "FROM tblOrderDet od JOIN tblProduct p ON p.ProductID = od.ProductID "
            "JOIN tblProductCat pc ON pc.ProductCatID = p.ProductCatID "
            "WHERE od.OrderID = o.OrderID AND upper(COALESCE(o.OrderType, '')) <> 'CREDITMEMO' "
            "AND upper(COALESCE(pc.ProductCatName, '')) <> 'FOOD BOX' "
            "AND COALESCE(od.Quantity, 0) <> COALESCE((SELECT SUM(d.Quantity) FROM tblLogDetDet d "
            "WHERE d.OrderDetID = od.OrderDetID), 0) ORDER BY od.OrderDetID LIMIT 1) q ON true"),
        {Variant(orderID)});
    const auto missing = [](const char *source) {
        return DataServerError(err::NoCurrentRecord, QLatin1String(source),
                               QStringLiteral("Either BOF or EOF is True, or the current record "
                                              "has been deleted."));
    };
    const bool found = !r[QStringLiteral("OrderID")].isNull();
    if (!flagOf(fb, "AllowPickConfirmDuringPhysical")) {
        if (!found)
            throw missing("CheckPhysicalInventory");
        if (r[QStringLiteral("Counting")].toBool()) {
            dlg().inform(QStringLiteral("There is a physical inventory in process. Cannot "
                                        "confirm orders at this time!"),
                         {}, Icon::Critical);
            return false;
        }
    }
    if (!r[QStringLiteral("UnweighedRef")].isNull()) {
        dlg().inform(QStringLiteral("Please enter the Weight for Product ")
                         + r[QStringLiteral("UnweighedRef")].toString() + QStringLiteral(" - ")
                         + r[QStringLiteral("UnweighedName")].toString()
                         + QStringLiteral(" on Order ")
                         + r[QStringLiteral("UnweighedOrder")].toString()
                         + QStringLiteral(" and try again!"),
                     {}, Icon::Warning);
        return false;
    }
    if (!r[QStringLiteral("UncommittedRef")].isNull()) {
        dlg().inform(QStringLiteral("The Quantity ordered does not match the Quantity committed "
                                    "for Product ")
                         + r[QStringLiteral("UncommittedRef")].toString() + QStringLiteral(" - ")
                         + r[QStringLiteral("UncommittedName")].toString()
                         + QStringLiteral(" on Order ")
                         + r[QStringLiteral("UncommittedOrder")].toString()
                         + QStringLiteral(". Please DELETE the item from the order and readd it!"),
                     {}, Icon::Warning);
        return false;
    }
    if (r[QStringLiteral("Posting")].toDouble() != 0) {
        // A posting run cut off with its workstation no longer keeps every order from
        // confirming.
        if (const QString gone = clearAbandonedPosting(c()); !gone.isEmpty())
            dlg().inform(QStringLiteral("The AR to GL run of %1 was cleared: that workstation is "
                                        "no longer connected.")
                             .arg(gone),
                         {}, Icon::Information);
        if (c().query(QStringLiteral("SELECT COALESCE(ARToGLInProcess, 0) FROM tblFoodBank "
                                     "LIMIT 1"))
                .Fields(0)
                .toDouble()
            != 0) {
            dlg().inform(kPosting, {}, Icon::Critical);
            return false;
        }
    }
    if (!found)
        throw missing("ConfirmAnOrder");
    facts.orderType = r[QStringLiteral("OrderType")].toString();
    facts.agencyPickup =
        r[QStringLiteral("EntryOrigin")].toString() == QLatin1String("OWWAgencyPickup");
    if (r[QStringLiteral("ReviewedDate")].isNull() || r[QStringLiteral("ReleasedDate")].isNull()) {
        dlg().inform(QStringLiteral("Cannot confirm!\r\n\r\nOrder needs to be reviewed and/or "
                                    "released!"),
                     kConfirmTitle, Icon::Critical);
        return false;
    }
    if (flagOf(fb, "UsePickingOrders") && r[QStringLiteral("PickedCompleteDate")].isNull()) {
        dlg().inform(QStringLiteral("Cannot confirm!\r\n\r\nOrder needs to be picked!"),
                     kConfirmTitle, Icon::Critical);
        return false;
    }
    return true;
}

bool OrderWorkflow::ConfirmAnOrder(long agencyID, long orderID, const QDate &pickupDay)
{
    const QString user = m_s.common.userName;
    try {
        QDateTime confirmDate = now();
        ConfirmFacts facts;
        if (!confirmChecks(orderID, facts))
            return false;
        const QString &orderType = facts.orderType;

        // The confirmation date. An order made from an agency's pickup on the web window takes
        // its pickup date; any pickup date in the closed period needs the override right, and
        // its use is audited.
        const Recordset &fb = facts.settings;
        const QDate close = fb.Fields(QStringLiteral("TransCloseDate")).toDate().date();
        const bool agencyPickup = facts.agencyPickup;
        if (agencyPickup)
            confirmDate = pickupDay.startOfDay();
        bool overridden = false;
        if (close.isValid() && pickupDay.isValid() && pickupDay <= close) {
            if (!m_s.transDatesOverride) {
                dlg().inform(QStringLiteral("Cannot confirm!\r\n\r\nPickup Date is before "
                                            "transaction close date. Someone with override "
                                            "ability will have to confirm! "),
                             kConfirmTitle, Icon::Critical);
                return false;
            }
            if (!agencyPickup) {
                for (;;) {
                    const QString answer = dlg().input(
                        QStringLiteral("Enter the new Confirm Date "),
                        QStringLiteral("Set Confirm Date"), pickupDay.toString(kDateFormat));
                    if (answer.trimmed().isEmpty())
                        return false; // cancelled
                    const QDateTime typed = parseDate(answer);
                    if (typed.isValid()) {
                        confirmDate = typed;
                        break;
                    }
                    dlg().inform(QStringLiteral("This is not a valid date!"),
                                 QStringLiteral("Set Confirm Date"), Icon::Warning);
                }
            }
            overridden = true;
        }

        const bool creditMemo =
            orderType.compare(QLatin1String("CreditMemo"), Qt::CaseInsensitive) == 0;
        const bool useBarcode = flagOf(fb, "UseBarcode");
        const bool glOnPickup = !flagOf(fb, "UseARConfirmedDate");
        const QDateTime stamp = now();
        enum class Outcome { Done, Posting, AlreadyConfirmed };
        QList<long> pallets;
        clsDataServer &ds = m_s.common.dataServer();
        const Outcome outcome = perform(c(), [&]() -> Outcome {
            pallets.clear();
            // Held, not only looked at: a posting cannot start while this confirmation runs.
            // The flag is read after the lock is taken, in the same round trip.
            static const QString gateLock =
                QStringLiteral("SELECT pg_try_advisory_xact_lock_shared(%1)")
                    .arg(postingLockKeySql());
            const QList<Recordset> gate = c().queryPreparedEach(
                {{gateLock, {}},
                 {QStringLiteral("SELECT COALESCE(ARToGLInProcess, 0) FROM tblFoodBank LIMIT 1"),
                  {}}});
            if (!gate.at(0).Fields(0).toBool() || gate.at(1).Fields(0).toDouble() != 0)
                return Outcome::Posting;
            // The agency and the order first, as every writer of an order takes them.
            ds.LockOrderForWrite(orderID);
            // Only an order not yet confirmed changes: of two clerks confirming at once, the
            // second finds nothing to change.
            const qint64 changed = c().execute(
                QStringLiteral(
                    "UPDATE tblOrder SET "
                    "PickedCompleteBy = CASE WHEN PickedCompleteDate IS NULL THEN $2 "
                    "  ELSE PickedCompleteBy END, "
                    "PickedCompleteDate = COALESCE(PickedCompleteDate, $3), "
                    "DeliveredPUBy = CASE WHEN DeliveredPUDate IS NULL THEN $2 "
                    "  ELSE DeliveredPUBy END, "
                    "DeliveredPUDate = COALESCE(DeliveredPUDate, $3), "
                    "PickedUp = 1, PostedARTrans = 0, ConfirmedDate = $4, ConfirmedBy = $2, "
                    "PostToGLDate = CASE WHEN $5 = 1 THEN PickUpDate ELSE $4 END "
                    "WHERE OrderID = $1 AND PickedUp = 0"),
                {Variant(orderID), user, Variant(stamp), Variant(confirmDate),
                 Variant(glOnPickup ? 1 : 0)});
            if (changed == 0)
                return Outcome::AlreadyConfirmed;
            if (creditMemo) {
                returnCreditMemoStock(orderID, useBarcode, pallets);
            } else {
                // The stock the pickup ships, its receipts and receipt lines, before the
                // balance update stamps its placements.
                ds.LockOrderStock(orderID);
                c().execute(QStringLiteral("UPDATE tblAgency SET LastPickup = $2 "
                                           "WHERE AgencyID = $1"),
                            {Variant(agencyID), Variant(pickupDay)});
            }
            if (overridden)
                orderAudit(c(), user, stamp, QStringLiteral("Confirm Override"), orderID,
                           QStringLiteral("Confirmed on ") + confirmDate.toString(kDateFormat)
                               + QStringLiteral(" in a closed period"));
            ds.Update_Order_Balance(orderID);
            // The receipt lines, ship dates and availability of everything the pickup shipped.
            if (!ds.Confirm_Order_LogDets(orderID))
                throw DataServerError(err::StatementFailed, QStringLiteral("ConfirmAnOrder"),
                                      QStringLiteral("Confirm Order Logs did not complete!"));
            return Outcome::Done;
        });
        if (outcome == Outcome::Posting) {
            dlg().inform(kPosting, {}, Icon::Critical);
            return false;
        }
        if (outcome == Outcome::AlreadyConfirmed) {
            dlg().inform(QStringLiteral("This order is already confirmed!"), {}, Icon::Critical);
            return false;
        }
        // Tags of the pallets that took the returned stock, once the stock is there.
        for (long pallet : pallets) {
            QString type = QStringLiteral("PalletTag");
            if (!ds.Print_Label(
                    user, type,
                    QStringLiteral(
                        "SELECT DISTINCT w.WarehouseID, w.WarehouseRef, d.PalletID, p.ProductID, "
                        "p.ProductName, p.ProductRef, dn.DonorRef, dn.DonorName, l.LogRef, "
                        "p.QtyPerPallet, p.HIValue, ld.ReceivedDate, ld.ExpireDate "
                        "FROM tblLogDetDet d "
                        "JOIN tblLogDet ld ON ld.LogID = d.LogID AND ld.ProductID = d.ProductID "
                        "AND ld.ProductCatID = d.ProductCatID "
                        "JOIN tblLog l ON l.LogID = d.LogID "
                        "LEFT JOIN tblDonor dn ON dn.DonorID = l.DonorID "
                        "JOIN tblProduct p ON p.ProductID = d.ProductID "
                        "JOIN tblWarehouse w ON w.WarehouseID = d.WarehouseID "
                        "WHERE d.PalletID = %1")
                        .arg(pallet)))
                dlg().inform(QStringLiteral("Label failed to print!"), {}, Icon::None);
        }
        return true;
    } catch (const DataServerError &e) {
        dlg().inform(QStringLiteral("ConfirmAnOrder: ") + e.display(), {}, Icon::None);
        return false;
    }
}

// Puts the credited product back onto the pieces the credited order shipped, newest first. A
// piece that cannot take its part fails the confirmation.
void OrderWorkflow::returnCreditMemoStock(long orderID, bool useBarcode, QList<long> &pallets)
{
    clsDataServer &ds = m_s.common.dataServer();
    const QString user = m_s.common.userName;
    Recordset lines = c().query(
        QStringLiteral("SELECT od.OrderDetID, od.ProductID, od.ProductCatID, od.Quantity, "
                       "od.SumWeight AS Weight, o.OrderRef, o.InternalOrderRef "
                       "FROM tblOrderDet od JOIN tblOrder o ON o.OrderID = od.OrderID "
                       "WHERE od.OrderID = $1 ORDER BY od.OrderDetID"),
        {Variant(orderID)});
    for (; !lines.eof(); lines.MoveNext()) {
        const long lineQty = long(lines[QStringLiteral("Quantity")].toLong());
        const double lineWeight = lines[QStringLiteral("Weight")].toDouble();
        const QString memoRef = lines[QStringLiteral("OrderRef")].toString();
        Recordset pieces = c().query(
            QStringLiteral("SELECT d.Quantity, d.Weight, d.WarehouseID, d.ProductID, "
                           "d.ProductCatID, d.LogID, p.MixedProduct FROM tblLogDetDet d "
                           "JOIN tblProduct p ON p.ProductID = d.ProductID "
                           "JOIN tblOrderDet od ON od.OrderDetID = d.OrderDetID "
                           "JOIN tblOrder o ON o.OrderID = od.OrderID "
                           "WHERE o.OrderRef = $1 AND d.ProductID = $2 AND d.ProductCatID = $3 "
                           "ORDER BY d.TransDate DESC, d.LogDetDetID DESC"),
            {lines[QStringLiteral("InternalOrderRef")], lines[QStringLiteral("ProductID")],
             lines[QStringLiteral("ProductCatID")]});
        if (pieces.eof())
            continue;
        long pallet = 0;
        if (useBarcode) {
            Variant ref;
            ds.Get_NewRef(QStringLiteral("PALLETID"), ref);
            pallet = long(ref.toLong());
            pallets.append(pallet);
        }
        long qtyLeft = -lineQty;
        double weightLeft = -lineWeight;
        for (; !pieces.eof() && (qtyLeft > 0 || weightLeft > 0); pieces.MoveNext()) {
            const long rowQty = long(pieces[QStringLiteral("Quantity")].toLong());
            const double rowWeight = pieces[QStringLiteral("Weight")].toDouble();
            long pieceQty = 0;
            double pieceWeight = 0;
            if (qtyLeft > 0) {
                if (rowQty > qtyLeft) {
                    pieceQty = qtyLeft;
                    qtyLeft = 0;
                } else {
                    pieceQty = rowQty;
                    qtyLeft -= rowQty;
                }
            }
            if (weightLeft > 0) {
                if (qtyLeft > 0) {
                    if (rowWeight * rowQty > weightLeft) {
                        pieceWeight = weightLeft;
                        weightLeft = 0;
                    } else {
                        pieceWeight = pieces[QStringLiteral("MixedProduct")].toDouble() != 0
                                          ? (lineWeight / lineQty) * pieceQty
                                          : rowWeight * rowQty;
                        weightLeft -= pieceWeight;
                    }
                } else {
                    pieceWeight = weightLeft;
                    weightLeft = 0;
                }
            }
            long logID = long(pieces[QStringLiteral("LogID")].toLong());
            long location = 0;
            QString error;
            if (!ds.Master_Inv_Adj(long(pieces[QStringLiteral("WarehouseID")].toLong()),
                                   long(pieces[QStringLiteral("ProductID")].toLong()),
                                   long(pieces[QStringLiteral("ProductCatID")].toLong()), logID,
                                   location, pallet, user, QStringLiteral("**CreditMemo**"),
                                   QStringLiteral("Credit Memo for Order ") + memoRef, pieceQty,
                                   pieceWeight, error, now(), {}, {},
                                   long(lines[QStringLiteral("OrderDetID")].toLong())))
                throw DataServerError(err::StatementFailed, QStringLiteral("ConfirmAnOrder"),
                                      error);
        }
    }
}

} // namespace quiv::desk::orders
