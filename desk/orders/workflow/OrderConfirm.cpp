/*
 * Confirms orders as picked up, either one at a time or many in one run. Both ways read the
 * settings and one row of facts per order, judge that row, and settle the confirmation date with
 * the clerk before a transaction opens. The transaction then locks the settings and compares them
 * with those decided on, takes the posting gate, and only then locks and changes orders and stock.
 * So the questions to the clerk hold no locks, and what was decided on is tested again before
 * anything is written. Credit memos put stock back only on the single-order way.
 */
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/KeyArray.h"
#include "dataserver/PostingLock.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/stock/PickupStock.h"
#include "desk/common/SaveSettings.h"
#include "desk/orders/workflow/OrderWorkflow.h"
#include "desk/orders/workflow/WorkflowSql.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/TextFormats.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace quiv::desk::orders {

using Icon = Dialogs::Icon;

namespace {

const QString kConfirmTitle = QStringLiteral("Confirm an Order");
const QString kPosting = QStringLiteral(
    "Someone is posting AR to GL or posting a deposit. Cannot confirm orders at this time!");

// The line a check found, from its columns `<found>Ref`, `<found>Name` and `<found>Order`:
// "REF - Name on Order ORDER".
QString lineFound(const Recordset &r, const QString &found)
{
    // The select's aliases must keep this shape: "Unweighed" reads UnweighedRef, UnweighedName and
    // UnweighedOrder, and "Uncommitted" works the same way.
    return r[found + QStringLiteral("Ref")].toString() + QStringLiteral(" - ")
           + r[found + QStringLiteral("Name")].toString() + QStringLiteral(" on Order ")
           + r[found + QStringLiteral("Order")].toString();
}

} // namespace

namespace {

// Everything an order is checked against before it is confirmed, in one round trip: its row, a
// count in its warehouse, the first mixed-product line without a weight, the first line whose
// committed stock is not its quantity, and whether a posting is in process. Of one order ($1),
// or of many ($1 an array), a row each in the order given.
QString confirmChecksText(bool many)
{
    // tblOrder is left-joined to the asked keys, so an order that does not exist still gives a
    // row, with a null OrderID, and judgeChecks relies on that. The two lateral joins give nulls
    // when no line offends, so a non-null Ref column is the finding. A line of quantity 10 with
    // pieces of 6 and 3 in tblLogDetDet sums to 9 and is reported as uncommitted; credit memos and
    // the FOOD BOX category are left out of that comparison.
    return QStringLiteral(
               "SELECT o.OrderID, o.OrderType, o.ReviewedDate, o.ReleasedDate, "
               "o.PickedCompleteDate, o.EntryOrigin, o.AgencyID, o.PickUpDate, "
               "COALESCE(o.PickedUp, 0) <> 0 AS PickedUp, "
               "COALESCE(o.PickedUp, 0) <> 0 AND o.ConfirmedDate IS NOT NULL AS Confirmed, "
               "upper(COALESCE(o.OrderType, '')) = 'CREDITMEMO' OR (o.PickUpDate IS NULL AND "
               "EXISTS (SELECT 1 FROM tblOrderDet d WHERE d.OrderID = o.OrderID)) AS OnItsOwn, "
               "EXISTS (SELECT 1 FROM tblLogPhyInv i WHERE i.WarehouseID = o.WarehouseID) "
               "AS Counting, w.OrderRef AS UnweighedOrder, w.ProductRef AS UnweighedRef, "
               "w.ProductName AS UnweighedName, q.OrderRef AS UncommittedOrder, "
               "q.ProductRef AS UncommittedRef, q.ProductName AS UncommittedName, "
               "(")
           + postingFlagSetSql() + QStringLiteral(") AS Posting ")
           + (many ? QStringLiteral("FROM unnest($1::integer[]) WITH ORDINALITY x(k, n) ")
                   : QStringLiteral("FROM (SELECT $1::integer AS k, 1 AS n) x "))
           + QStringLiteral(
               "LEFT JOIN tblOrder o ON o.OrderID = x.k "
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
               "AND COALESCE(od.Quantity, 0) <> COALESCE((SELECT SUM(d.Quantity) FROM "
               "tblLogDetDet d WHERE d.OrderDetID = od.OrderDetID), 0) ORDER BY od.OrderDetID "
               "LIMIT 1) q ON true ORDER BY x.n");
}

// The gate of a confirmation's transaction, its first statements: the posting lock held shared,
// and the posting flag read after it is taken.
QList<PgConnection::Statement> heldPostingGate()
{
    // The try form does not wait: it gives false at once while another session holds the key
    // exclusively. Shared holders do not block each other, so several confirmations can run
    // together. The lock belongs to the transaction and goes with its commit or rollback, so there
    // is no unlock to call.
    static const QString gateLock =
        QStringLiteral("SELECT pg_try_advisory_xact_lock_shared(%1)").arg(postingLockKeySql());
    // heldPostingGateOpen reads these results by position, so anything sent in the same batch has
    // to be appended after these two.
    return {{gateLock, {}}, {postingFlagSetSql(), {}}};
}

// Whether the rows of heldPostingGate (first in `rows`) let the confirmation go on.
bool heldPostingGateOpen(const QList<Recordset> &rows)
{
    // Both parts are needed: the lock keeps out a posting that takes the same key, while the flag
    // shows one already marked as in process.
    return rows.at(0).Fields(0).toBool() && !rows.at(1).Fields(0).toBool();
}

// The settings a confirmation decides on: the period, the switches of its checks and of what it
// writes. It holds them while it writes (common::SaveSettings): a period closed or a switch
// changed after its checks refuses it.
const QStringList kConfirmSettings{
    QStringLiteral("TransCloseDate"), QStringLiteral("AllowPickConfirmDuringPhysical"),
    QStringLiteral("UsePickingOrders"), QStringLiteral("UseBarcode"),
    QStringLiteral("UseARConfirmedDate")};

// Takes the settings lock and throws common::SettingsChanged when the settings differ from
// those of any of `decided`, each the row a confirmation was decided on.
void holdConfirmSettings(PgConnection &c, const QList<Recordset> &decided)
{
    // The settings are read once, after the lock, and that single row is compared with each
    // decided row. Two orders prepared under different settings therefore cannot both pass, as at
    // least one of them differs from the current row.
    const common::SaveSettings reader(kConfirmSettings);
    const Recordset again = c.queryPreparedEach(reader.holdStatements()).last();
    for (const Recordset &row : decided) {
        common::SaveSettings held(kConfirmSettings);
        held.adopt(row);
        held.confirm(again);
    }
}

// The text carries milliseconds and no zone offset, so the database takes the clock time as it
// stands into a timestamp column.
QString isoStamp(const QDateTime &t)
{
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) : QString();
}

} // namespace

// The close date itself still counts as closed: with a close date of the 31st, a confirmation on
// the 31st is refused and one on the 1st goes on. Without a valid close date the period is open.
// This tests today's date; the pickup date is judged apart, in confirmDateFor.
bool OrderWorkflow::periodOpen(const Recordset &fb)
{
    const QDate close = fb.Fields(QStringLiteral("TransCloseDate")).toDate().date();
    if (close.isValid() && now().date() <= close) {
        dlg().inform(QStringLiteral("The Period is closed. Transaction Close Date = ")
                         + text::usDate(close) + QStringLiteral("!"),
                     {}, Icon::Information);
        return false;
    }
    return true;
}

// Checks one order before its transaction. The settings go into facts first because the caller
// later hands that same row to holdConfirmSettings; reading them afresh there would hide a change
// made in between.
bool OrderWorkflow::confirmChecks(long orderID, ConfirmFacts &facts)
{
    facts.settings = settings();
    if (!periodOpen(facts.settings))
        return false;
    static const QString checks = confirmChecksText(false);
    return judgeChecks(c().queryPrepared(checks, {Variant(orderID)}), facts);
}

// Judges one row of confirmChecksText, the same for a single order and for one of many. The checks
// run in a fixed order and stop at the first that fails, so the clerk gets one reason at a time.
// The order's type and origin are put into facts only once the row is known to exist and no
// posting is in the way; callers use them only after a true result.
bool OrderWorkflow::judgeChecks(const Recordset &r, ConfirmFacts &facts)
{
    const Recordset &fb = facts.settings;
    const auto missing = [](const char *source) {
        return DataServerError(err::NoCurrentRecord, QLatin1String(source),
                               QStringLiteral("Either BOF or EOF is True, or the current record "
                                              "has been deleted."));
    };
    // A missing order shows as a null OrderID and not as an empty recordset, so testing for the
    // end of the rows would not find it.
    const bool found = !r[QStringLiteral("OrderID")].isNull();
    // With the switch on, a running count does not matter and a missing order is not reported
    // here. It then passes the weight and quantity checks, whose columns are null for it, and is
    // caught after the posting check.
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
                         + lineFound(r, QStringLiteral("Unweighed"))
                         + QStringLiteral(" and try again!"),
                     {}, Icon::Warning);
        return false;
    }
    if (!r[QStringLiteral("UncommittedRef")].isNull()) {
        dlg().inform(QStringLiteral("The Quantity ordered does not match the Quantity committed "
                                    "for Product ")
                         + lineFound(r, QStringLiteral("Uncommitted"))
                         + QStringLiteral(". Please DELETE the item from the order and readd it!"),
                     {}, Icon::Warning);
        return false;
    }
    // The Posting column only tells whether a closer look is needed; postingGate decides. This
    // look comes early so that the clerk hears of it before being asked for dates. It does not
    // replace the gate inside the transaction, since a posting may start in between.
    if (r[QStringLiteral("Posting")].toBool()) {
        // A posting run cut off with its workstation no longer keeps every order from
        // confirming.
        const PostingGate gate = postingGate(c());
        if (!gate.cleared.isEmpty())
            dlg().inform(gate.clearedText(), {}, Icon::Information);
        if (gate.busy) {
            dlg().inform(kPosting, {}, Icon::Critical);
            return false;
        }
    }
    if (!found)
        throw missing("ConfirmAnOrder");
    facts.orderType = r[QStringLiteral("OrderType")].toString();
    // The origin is compared exactly, case included. It decides in confirmDateFor whether the
    // pickup date becomes the confirmation date.
    facts.agencyPickup =
        r[QStringLiteral("EntryOrigin")].toString() == QLatin1String("OWWAgencyPickup");
    if (r[QStringLiteral("ReviewedDate")].isNull() || r[QStringLiteral("ReleasedDate")].isNull()) {
        dlg().inform(QStringLiteral("Cannot confirm!\r\n\r\nOrder needs to be reviewed and/or "
                                    "released!"),
                     kConfirmTitle, Icon::Critical);
        return false;
    }
    // With picking orders switched off, an unpicked order passes, and the confirmation's update
    // fills in its picked date and user itself.
    if (flagOf(fb, "UsePickingOrders") && r[QStringLiteral("PickedCompleteDate")].isNull()) {
        dlg().inform(QStringLiteral("Cannot confirm!\r\n\r\nOrder needs to be picked!"),
                     kConfirmTitle, Icon::Critical);
        return false;
    }
    return true;
}

// confirmDate comes in holding the current time and is replaced only for an agency pickup or by a
// date the clerk types. With a close date of the 31st, a pickup on the 1st returns at once with
// overridden false, while one on the 31st or earlier needs the right. A false result means refused
// or cancelled, and the caller must then write nothing.
bool OrderWorkflow::confirmDateFor(const ConfirmFacts &facts, const QDate &pickupDay,
                                   QDateTime &confirmDate, bool &overridden)
{
    // The confirmation date. An order made from an agency's pickup on the web window takes its
    // pickup date; any pickup date in the closed period needs the override right, and its use
    // is audited.
    const QDate close = facts.settings.Fields(QStringLiteral("TransCloseDate")).toDate().date();
    // This comes before the test of the closed period, so an agency pickup in an open period takes
    // its pickup day too, at the start of that day.
    if (facts.agencyPickup)
        confirmDate = pickupDay.startOfDay();
    overridden = false;
    if (!close.isValid() || !pickupDay.isValid() || pickupDay > close)
        return true;
    if (!m_s.transDatesOverride) {
        dlg().inform(QStringLiteral("Cannot confirm!\r\n\r\nPickup Date is before "
                                    "transaction close date. Someone with override "
                                    "ability will have to confirm! "),
                     kConfirmTitle, Icon::Critical);
        return false;
    }
    // An agency pickup already has its date from above, so a user with the right is not asked and
    // the override is simply recorded. For other orders the pickup date is offered as the default
    // answer.
    if (!facts.agencyPickup) {
        // Asks again until the text parses as a date. A blank answer counts as cancel and leaves
        // overridden false. The typed date may itself lie in the closed period, as the right to do
        // that was tested above.
        for (;;) {
            const QString answer =
                dlg().input(QStringLiteral("Enter the new Confirm Date "),
                            QStringLiteral("Set Confirm Date"), text::paddedDate(pickupDay));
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
    // Reached only with a pickup date in the closed period and the right to override; the callers
    // write the audit row from this flag.
    overridden = true;
    return true;
}

// Confirms one order and returns true once its transaction is through; a label that fails to print
// afterwards does not change the result. Refusals and database errors are told to the clerk here
// and come back as false, so the caller needs no message of its own.
bool OrderWorkflow::ConfirmAnOrder(long agencyID, long orderID, const QDate &pickupDay)
{
    const QString user = m_s.common.userName;
    try {
        QDateTime confirmDate = now();
        ConfirmFacts facts;
        if (!confirmChecks(orderID, facts))
            return false;
        const QString &orderType = facts.orderType;

        bool overridden = false;
        if (!confirmDateFor(facts, pickupDay, confirmDate, overridden))
            return false;
        const Recordset &fb = facts.settings;

        // Compared without regard to case, as the checks' SQL does with upper(), so both agree on
        // which orders are credit memos.
        const bool creditMemo =
            orderType.compare(QLatin1String("CreditMemo"), Qt::CaseInsensitive) == 0;
        const bool useBarcode = flagOf(fb, "UseBarcode");
        // With UseARConfirmedDate off, PostToGLDate takes the order's pickup date; with it on, the
        // confirmation date.
        const bool glOnPickup = !flagOf(fb, "UseARConfirmedDate");
        // Taken once, so the picked, delivered and audit stamps of this confirmation agree. It is
        // kept apart from confirmDate, which may be a pickup day or a typed date and not the time
        // of the work.
        const QDateTime stamp = now();
        // The refusals found inside the transaction come out as values, and their messages are
        // shown after it ends, so no lock waits for a clerk to close a dialog.
        enum class Outcome { Done, Posting, AlreadyConfirmed };
        // Declared outside the transaction because the labels are printed after it. The body
        // clears it on entry, so running the body again would not keep pallet numbers from an
        // abandoned attempt.
        QList<long> pallets;
        clsDataServer &ds = m_s.common.dataServer();
        const Outcome outcome = perform(c(), [&]() -> Outcome {
            pallets.clear();
            // Comes before any order is locked or changed. A difference throws SettingsChanged,
            // which ends the confirmation with nothing written.
            holdConfirmSettings(c(), {fb});
            // Held, not only looked at: a posting cannot start while this confirmation runs.
            // The flag is read after the lock is taken, in the same round trip.
            if (!heldPostingGateOpen(c().queryPreparedEach(heldPostingGate())))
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
            // The update's test on PickedUp makes this the real guard against confirming twice. It
            // must stay ahead of the stock, balance and audit steps, which would otherwise run a
            // second time for the same order.
            if (changed == 0)
                return Outcome::AlreadyConfirmed;
            // A credit memo brings goods back, so its stock is returned and the agency's
            // LastPickup stays as it was. Other orders ship stock that was committed to them
            // earlier, so here it only needs locking.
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
            // Written in the same transaction, so an audit row for an override stands only if the
            // confirmation does.
            if (overridden)
                orderAudit(c(), user, stamp, QStringLiteral("Confirm Override"), orderID,
                           QStringLiteral("Confirmed on ") + text::paddedDate(confirmDate)
                               + QStringLiteral(" in a closed period"));
            ds.Update_Order_Balance(orderID);
            // The receipt lines, ship dates and availability of everything the pickup shipped.
            if (!ds.Confirm_Order_LogDets(orderID))
                throw DataServerError(err::StatementFailed, QStringLiteral("ConfirmAnOrder"),
                                      QStringLiteral("Confirm Order Logs did not complete!"));
            return Outcome::Done;
        });
        // Both refusals return before the labels, so no tag is printed for an order that this call
        // did not confirm.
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
            // The list holds pallets only for a credit memo with barcodes in use. The stock is
            // already stored at this point, so a failed label is told to the clerk and the loop
            // goes on with the next pallet. The pallet number goes into the text because the label
            // call takes a finished statement, without parameters.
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
    } catch (const common::SettingsChanged &changed) {
        // Thrown by the transaction's first step, so the clerk can simply start again and be
        // judged by the new settings.
        dlg().inform(changed.text, kConfirmTitle, Icon::Warning);
        return false;
    } catch (const DataServerError &e) {
        dlg().inform(QStringLiteral("ConfirmAnOrder: ") + numberedText(e, Joiner::Dash), {},
                     Icon::None);
        return false;
    }
}

// ---- Many orders at once

Recordset OrderWorkflow::confirmationChecks(const QList<qint64> &orderIDs)
{
    // One query serves the whole run. Each key gives its own row in the order asked, also when the
    // order does not exist, so the caller can step through rows and keys together.
    static const QString checks = confirmChecksText(true);
    return c().queryPrepared(checks, {sql::keyArray(orderIDs)});
}

// Decides one order of a run from the row that checks stands on, and asks the clerk where needed;
// it writes nothing to the database. The order may be partly filled when the result is false, so
// only orders that came back true belong in confirmMany.
bool OrderWorkflow::prepareConfirmation(const Recordset &checks, const QDate &pickupDay,
                                        PreparedConfirm &order)
{
    try {
        ConfirmFacts facts;
        facts.settings = settings();
        if (!periodOpen(facts.settings) || !judgeChecks(checks, facts))
            return false;
        order.orderID = long(checks[QStringLiteral("OrderID")].toLong());
        order.agencyID = long(checks[QStringLiteral("AgencyID")].toLong());
        order.pickupDay = pickupDay;
        order.confirmDate = now();
        // Kept with the order because each one reads the settings anew: confirmMany can then find
        // out that they changed while the clerk was working through the run.
        order.settings = facts.settings;
        return confirmDateFor(facts, pickupDay, order.confirmDate, order.overridden);
    } catch (const DataServerError &e) {
        dlg().inform(QStringLiteral("ConfirmAnOrder: ") + numberedText(e, Joiner::Dash), {},
                     Icon::None);
        return false;
    }
}

// Confirms the prepared orders in one transaction. An empty optional means a posting stood in the
// way; a list holds the orders really changed, in the run's order, and may be empty. Errors and
// changed settings are not caught here and reach the caller. There is no step that returns stock,
// so credit memos, which the checks mark with OnItsOwn, need ConfirmAnOrder.
std::optional<QList<long>> OrderWorkflow::confirmMany(const QList<PreparedConfirm> &orders)
{
    // Answers before any transaction opens, and protects the first() below, which needs at least
    // one order.
    if (orders.isEmpty())
        return QList<long>{};
    const QString user = m_s.common.userName;
    // The first order may speak for the run because holdConfirmSettings compares each order's
    // settings with one current row and throws if any differs.
    const bool glOnPickup = !flagOf(orders.first().settings, "UseARConfirmedDate");
    const QDateTime stamp = now();
    QList<qint64> keys;
    QList<Recordset> decided;
    QJsonArray rows;
    for (qsizetype n = 0; n < orders.size(); ++n) {
        const PreparedConfirm &o = orders[n];
        keys.append(o.orderID);
        decided.append(o.settings);
        // The keys must match the column names that the statements declare in json_to_recordset;
        // each statement declares just those it uses. n keeps the place in the run, since SQL
        // gives rows no order of their own. A missing pickup day goes as a JSON null, which
        // arrives as a null date.
        rows.append(QJsonObject{
            {QStringLiteral("o"), qint64(o.orderID)},
            {QStringLiteral("a"), qint64(o.agencyID)},
            {QStringLiteral("n"), qint64(n)},
            {QStringLiteral("p"),
             o.pickupDay.isValid() ? QJsonValue(o.pickupDay.toString(Qt::ISODate)) : QJsonValue()},
            {QStringLiteral("c"), isoStamp(o.confirmDate)},
            {QStringLiteral("v"), o.overridden},
            {QStringLiteral("t"), QStringLiteral("Confirmed on ") + text::paddedDate(o.confirmDate)
                                      + QStringLiteral(" in a closed period")}});
    }
    const QString json = QString::fromUtf8(QJsonDocument(rows).toJson(QJsonDocument::Compact));
    const QString all = sql::keyArray(keys);

    // Only an order not yet confirmed changes: of two clerks confirming at once, the second
    // finds nothing to change.
    static const QString confirm = QStringLiteral(
        "UPDATE tblOrder o SET "
        "PickedCompleteBy = CASE WHEN o.PickedCompleteDate IS NULL THEN $2 "
        "  ELSE o.PickedCompleteBy END, "
        "PickedCompleteDate = COALESCE(o.PickedCompleteDate, $3), "
        "DeliveredPUBy = CASE WHEN o.DeliveredPUDate IS NULL THEN $2 ELSE o.DeliveredPUBy END, "
        "DeliveredPUDate = COALESCE(o.DeliveredPUDate, $3), "
        "PickedUp = 1, PostedARTrans = 0, ConfirmedDate = x.c, ConfirmedBy = $2, "
        "PostToGLDate = CASE WHEN $4 = 1 THEN o.PickUpDate ELSE x.c END "
        "FROM json_to_recordset($1::json) AS x(o integer, c timestamp) "
        "WHERE o.OrderID = x.o AND o.PickedUp = 0 RETURNING o.OrderID");
    // Each agency's last pickup: that of its last order in the run's order.
    static const QString lastPickup = QStringLiteral(
        "UPDATE tblAgency a SET LastPickup = x.p FROM (SELECT DISTINCT ON (x.a) x.a, x.p "
        "FROM json_to_recordset($1::json) AS x(o integer, a integer, n integer, p date) "
        "WHERE x.o = ANY ($2::integer[]) ORDER BY x.a, x.n DESC) x WHERE a.AgencyID = x.a");
    // Only orders with an override that were also changed by this run get a row, so an order
    // another clerk confirmed first leaves no audit here.
    static const QString audits = QStringLiteral(
        "INSERT INTO tblOrderAudit (UserName, AuditDate, EditMode, UComments, OrderID, OrderRef) "
        "SELECT $2, $3, 'Confirm Override', x.t, o.OrderID, o.OrderRef "
        "FROM json_to_recordset($1::json) AS x(o integer, n integer, v boolean, t text) "
        "JOIN tblOrder o ON o.OrderID = x.o WHERE x.v AND x.o = ANY ($4::integer[]) "
        "ORDER BY x.n");
    // Each product's last shipment.
    static const QString lastShipped = QStringLiteral(
        "UPDATE tblProduct p SET LastShipped = GREATEST(p.LastShipped, s.d) FROM (SELECT "
        "od.ProductID, MAX(o.PickUpDate::date) AS d FROM tblOrder o JOIN tblOrderDet od "
        "ON od.OrderID = o.OrderID WHERE o.OrderID = ANY ($1::integer[]) GROUP BY od.ProductID) "
        "s WHERE p.ProductID = s.ProductID");

    std::optional<QList<long>> confirmed;
    confirmed = perform(c(), [&]() -> std::optional<QList<long>> {
        holdConfirmSettings(c(), decided);
        QList<PgConnection::Statement> first = heldPostingGate();
        // The locks travel with the gate to save a round trip. Their results follow the gate's
        // two, so the agencies are read at index 2 and the orders at index 3; a change to either
        // statement list moves these positions.
        first.append(stock::pickupOrderLocks(Variant(all)));
        const QList<Recordset> locked = c().queryPreparedEach(first);
        if (!heldPostingGateOpen(locked))
            return std::nullopt;
        // An order moved to another agency between the two reads: run again with its new one.
        QList<long> agencies;
        for (Recordset a = locked.at(2); !a.eof(); a.MoveNext())
            agencies.append(long(a.Fields(0).toLong()));
        // If the locked agencies are 5 and 8 and an order now reads 9, its agency is not locked
        // and the run must not go on. An order whose agency reads as 0 is passed over. 40001 is
        // PostgreSQL's code for a serialization failure, the usual sign that a transaction may be
        // tried again.
        for (Recordset o = locked.at(3); !o.eof(); o.MoveNext())
            if (const long a = long(o.Fields(0).toLong()); a != 0 && !agencies.contains(a))
                throw DataServerError(err::RowChanged, QStringLiteral("ConfirmAnOrder"),
                                      QStringLiteral("An order was moved to another agency "
                                                     "while it was being confirmed; nothing "
                                                     "was confirmed."),
                                      QStringLiteral("40001"));
        // RETURNING promises no order, so the changed orders are gathered here first and then put
        // back into the order of keys.
        QList<long> done;
        QList<qint64> doneKeys;
        Recordset changed =
            c().queryPrepared(confirm, {json, user, Variant(stamp), Variant(glOnPickup ? 1 : 0)});
        for (; !changed.eof(); changed.MoveNext())
            done.append(long(changed.Fields(0).toLong()));
        // In the run's order, as the last pickups and ship dates take the last.
        for (const qint64 key : keys)
            if (done.contains(long(key)))
                doneKeys.append(key);
        // Every order was already confirmed by someone else. An empty list, and not an empty
        // optional, keeps the posting message from being shown for this.
        if (doneKeys.isEmpty())
            return QList<long>{};
        const QList<Variant> k{sql::keyArray(doneKeys)};
        // The locks on what the pickup ships lead the batch, ahead of the balance and stock
        // statements that change it. From here on only doneKeys is used, so orders that did not
        // change are left alone.
        QList<PgConnection::Statement> work = stock::pickupLocks(k.at(0));
        // If agency 7 has orders at places 0 and 3 of the run, the descending sort on n makes
        // DISTINCT ON keep place 3, and that pickup day becomes its LastPickup.
        work.append({{lastPickup, {json, k.at(0)}},
                     {audits, {json, user, Variant(stamp), k.at(0)}}});
        work.append(DataServerCore::orderBalancesStatements(doneKeys));
        work.append(stock::pickupSums(k.at(0)));
        // GREATEST keeps the later date, so confirming an old pickup does not move a product's
        // LastShipped back; PostgreSQL ignores nulls in it, so a product without a date takes the
        // new one.
        work.append(PgConnection::Statement{lastShipped, k});
        c().queryPreparedEach(work);
        QList<long> inOrder;
        for (const qint64 key : doneKeys)
            inOrder.append(long(key));
        return inOrder;
    });
    if (!confirmed)
        dlg().inform(kPosting, {}, Icon::Critical);
    return confirmed;
}

// Puts the credited product back onto the pieces the credited order shipped, newest first. A
// piece that cannot take its part fails the confirmation.
void OrderWorkflow::returnCreditMemoStock(long orderID, bool useBarcode, QList<long> &pallets)
{
    // Runs inside ConfirmAnOrder's transaction, so a throw from here also undoes the order's
    // update. Each memo line looks for its product among the pieces of the order named in
    // InternalOrderRef.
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
        // Without a shipped piece there is nothing to put the line back onto. The test comes
        // before the pallet number is drawn, so a skipped line uses none and adds no label.
        if (pieces.eof())
            continue;
        // One new pallet serves all pieces of a memo line; it stays 0 when barcodes are not in
        // use.
        long pallet = 0;
        if (useBarcode) {
            Variant ref;
            ds.Get_NewRef(QStringLiteral("PALLETID"), ref);
            pallet = long(ref.toLong());
            pallets.append(pallet);
        }
        // Memo lines carry negative amounts, and the sign is turned to count down what is still to
        // return. A line of -7 with pieces of 5 and 10 puts 5 on the first, leaving 2, and 2 on
        // the second.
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
            // qtyLeft has already been lowered by this piece, so the test below asks whether later
            // pieces are still needed. The piece that ends the quantity takes all the weight left,
            // so rounding in earlier parts cannot leave a remainder.
            if (weightLeft > 0) {
                if (qtyLeft > 0) {
                    if (rowWeight * rowQty > weightLeft) {
                        pieceWeight = weightLeft;
                        weightLeft = 0;
                    } else {
                        // A mixed product has no steady weight per unit, so the line's average is
                        // used. For a line of -10 units and -50 weight, a piece of 4 gets (-50 /
                        // -10) * 4 = 20, and the next piece takes the other 6 units and 30.
                        // lineQty cannot be zero here, as qtyLeft is above zero.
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
            // A false result becomes an exception carrying the call's own text; carrying on would
            // confirm a memo with only part of its stock returned.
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
