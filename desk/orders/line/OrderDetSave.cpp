/*
 * Takes an order line from the form to the database and back: SaveOrderDet runs the checks and
 * asks its questions outside the transaction, while writeOrderLine does the writing inside
 * perform. A limit found exceeded there arrives as an exception after the rollback, and an
 * accepted override starts the whole write over. After a successful write the draft takes over the
 * stored line and its figures, which serve the next save as the before-image. DeleteOrderDet
 * undoes the line's stock, grants and charges in one transaction, and a server error puts the
 * draft back on the record copied beforehand.
 */
#include "desk/orders/line/OrderDetLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/GrantReversal.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/orders/line/OrderDetQueries.h"
#include "desk/orders/line/OrderDetShared.h"
#include "desk/orders/line/OrderLineWrite.h"
#include "platform/dialogs/Dialogs.h"

#include <cmath>
#include <optional>

// The save of an order line as the user goes through it (the checks, the reason, the questions
// about limits over, the write retried), and the delete.
namespace quiv::desk::orders::line {

namespace Q = OrderDetQueries;
using common::EditMode;

// The text chooses the mode. "**DELETION**" audits the record as the draft holds it; other text
// counts as a change after confirmation, and empty text as "Change before confirmed" with `after`
// false.
bool OrderDetLogic::WriteOrderDetAudit(const QString &text)
{
    clsDataServer &ds = s.common.dataServer();
    const bool deletion = text == QStringLiteral("**DELETION**");
    QString reason = QStringLiteral("Change before confirmed");
    bool after = false;
    if (deletion) {
        reason = text;
    } else {
        // The sums are brought up to date before the line is read, or the audit row would carry
        // the old sums as its new figures.
        ds.Update_Sum_OrderDet(orderID(), lineKey());
        m_draft.rstOrderDet = Q::line(ds.connection(), lineKey());
        if (!text.isEmpty()) {
            reason = text;
            after = true;
        }
    }
    if (rstOrderAgency["EntryComplete"].toLong() != 0)
        writeLineAudit(ds.connection(), s.common.userName, m_draft, m_draft.rstOrderDet, lineKey(),
                       reason, after, deletion);
    // These move on only after the audit row is written, since writeLineAudit takes its
    // before-figures from them.
    m_draft.lngOldQuantity = long(m_draft.rstOrderDet["Quantity"].toLong());
    m_draft.dblOldWeight = m_draft.rstOrderDet["SumWeight"].toDouble();
    m_draft.dblOldPCost = m_draft.rstOrderDet["SumPCost"].toMoney();
    m_draft.dblOldSFee = m_draft.rstOrderDet["SumSFee"].toMoney();
    return true;
}

bool OrderDetLogic::SaveOrderDet()
{
    Dialogs &dlg = s.common.dlg();
    m_limitOverrides.clear();
    m_focusRequest.reset();
    if (!orderOnFile())
        return false;
    // The limits and switches as they stand now, not as the window found them.
    try {
        refreshSettings();
    } catch (const DataServerError &e) {
        showError(dlg, e);
        return false;
    }
    const Check checked = checks();
    // Done ends the save as a success without reaching the write below.
    if (checked == Check::Done)
        return true;
    if (checked == Check::Refused) {
        s.common.setPointer(false);
        return false;
    }
    // A reason for changing a confirmed order is asked before anything is written.
    QString reason;
    if (pickedUp() && rstOrderAgency["EntryComplete"].toLong() != 0) {
        // An empty answer or a single "." brings the question back. A non-empty reason is also
        // what makes writeOrderLine mark the audit row as a change after confirmation.
        do {
            reason = dlg.input(QStringLiteral("Enter a reason for your change"),
                               QStringLiteral("Order Detail Change"));
        } while (reason.isEmpty() || reason == QStringLiteral("."));
    }

    booBusy = true;
    m_draft.box.productEnabled = false;
    // Lives outside the loop, so the attempt that succeeds can audit all overrides given on the
    // way, such as "Over Monthly Credit Limit; Over Credit Limit".
    QStringList overrides;
    PgConnection &c = s.common.dataServer().connection();
    LineWritten w;
    // One turn is one complete attempt at the write. Only an accepted override goes round again;
    // the other outcomes break, return or throw.
    for (;;) {
        try {
            // The write leaves the form's record as it is: a retried run starts from the line
            // as it was before this save, and a rolled-back one leaves the form on it.
            w = perform(c, [&] {
                // lineWrite() is called inside the lambda, so a new attempt builds its input
                // afresh after an OK flag was set below.
                return writeOrderLine(lineWrite(), m_draft, reason,
                                      overrides.join(QStringLiteral("; ")));
            });
        } catch (const LineOverLimit &over) {
            // The transaction is rolled back: the line and its stock are as they were.
            const LineOver which = over.which;
            const QString question =
                which == LineOver::MonthlyCredit
                    ? QStringLiteral("Over Monthly Credit Limit! Do you want to Override?")
                : which == LineOver::MonthlyWeight
                    ? QStringLiteral("Over Monthly Weight Limit! Do you want to Override?")
                    : QStringLiteral("Over Credit Limit! Do you want to Override?");
            s.common.setPointer(false);
            // The right to override is looked at only after a Yes. A mayOverrideLimits callback,
            // when set, takes the place of the permission check.
            if (dlg.askYesNoDefaultNo(question)
                && (s.mayOverrideLimits ? s.mayOverrideLimits()
                                        : common::Check_Permission(
                                            s.common, QStringLiteral("mnuMaintLimits"), true))) {
                (which == LineOver::MonthlyCredit   ? booMonthlyCreditOK
                 : which == LineOver::MonthlyWeight ? booMonthlyWeightOK
                                                    : booCreditLimitOK) = true;
                // Keeps the part before the exclamation mark: "Over Credit Limit! Do you want to
                // Override?" is noted as "Over Credit Limit".
                overrides << question.section(QLatin1Char('!'), 0, 0);
                continue;
            }
            // Without an override the edit is given up: the form counts as unchanged and is asked
            // to close, though the save still reports false.
            booChanged = false;
            booBusy = false;
            m_closeRequested = true;
            return false;
        } catch (const LineRefused &refused) {
            // Rolled back: said once, now that no lock is held.
            booBusy = false;
            m_draft.box.productEnabled = true;
            s.common.setPointer(false);
            dlg.inform(refused.text, {}, Dialogs::Icon::Critical);
            return false;
        } catch (const common::SettingsChanged &changed) {
            booBusy = false;
            m_draft.box.productEnabled = true;
            s.common.setPointer(false);
            dlg.inform(changed.text, {}, Dialogs::Icon::Warning);
            return false;
        } catch (...) {
            // Other errors, a DataServerError among them, go on to the caller once the form can be
            // used again.
            booBusy = false;
            m_draft.box.productEnabled = true;
            s.common.setPointer(false);
            throw;
        }
        // Written: the form follows the line as stored.
        m_draft.rstOrderDet = w.stored;
        // For a new line this is the key the insert gave it.
        PassSelected = Variant(qint64(w.key));
        const Recordset &d = m_draft.rstOrderDet;
        // The baseline for the next save: recommitLine compares the quantity with it and the audit
        // row reports it as the old value.
        m_draft.lngOldQuantity = long(d["Quantity"].toLong());
        m_draft.dblOldWeight = d["SumWeight"].toDouble();
        m_draft.dblOldPCost = d["SumPCost"].toMoney();
        m_draft.dblOldSFee = d["SumSFee"].toMoney();
        m_draft.dblLoadedWeight = m_draft.dblOldWeight;
        // Price and fee are taken from the boxes because recommitLine compares the boxes with
        // them; a second save without edits then finds nothing to commit again.
        m_draft.dblUnitPrice = m_draft.box.unitPrice.valueOr(Money()).toDouble();
        m_draft.dblSFeePerLb = m_draft.box.serviceFee.valueOr(0);
        // The stored quantity may be lower than the typed one: with 10 typed and 7 committed, the
        // box now shows 7.
        m_draft.box.quantity = detail::quantityBox(m_draft.lngOldQuantity);
        // A negative value means the line was not cut down; 0 is a real result, a line that got no
        // stock.
        if (w.committed >= 0)
            dlg.inform(
                QStringLiteral("Only %1 could be committed to this line; its quantity is now %1.")
                    .arg(w.committed),
                {}, Dialogs::Icon::Warning);
        break;
    }
    // The write hands back header and grants only if no charges or grants ran after they were read
    // and the order is not picked up. Otherwise they are read again here.
    const auto [header, g] = w.shown ? *w.shown : Q::headerAndGrants(c, orderID(), lineKey());
    showOrderHeader(header);
    // Only a notice, as the line is already stored. Figures of 50 and 80 bring it up; an empty
    // result or a null second figure does not.
    if (!g.eof() && !g.Fields(1).isNull() && g.Fields(0).toDouble() < g.Fields(1).toDouble())
        dlg.inform(QStringLiteral("Grants for this item are OVERAPPLIED!!"), {},
                   Dialogs::Icon::Information);
    finishEditing();
    return true;
}

void OrderDetLogic::finishEditing()
{
    booChanged = false;
    // A line just added is on file now, so the next save must update it and not insert it a second
    // time.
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
    // A line that was never stored has nothing to undo on the server, so closing the form is
    // enough.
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
    // The 0 and the changed mark stay in the draft even if the question below is answered with No.
    if (m_draft.box.quantity.isBlank()) {
        m_draft.box.quantity = detail::quantityBox(0);
        booChanged = true;
    }
    if (!dlg.askYesNoDefaultNo(QStringLiteral("Do you want to delete this Order Detail?")))
        return false;
    clsDataServer &ds = s.common.dataServer();
    PgConnection &c = ds.connection();
    const long key = lineKey();
    // A copy to return to after a failure, and the source of the category and product once the row
    // is gone.
    const Recordset before = m_draft.rstOrderDet;
    const long wh = long(rstOrderAgency["WarehouseID"].toLong());
    s.common.setPointer(true);
    try {
        // Inside the try, so a failed read is shown like a failed delete, and ahead of the grant
        // reversal, which depends on the grantPostDate setting.
        refreshSettings();
        perform(c, [&] {
            // perform may run this block again, so each run starts from the same record.
            m_draft.rstOrderDet = before;
            // The order is locked and checked before anything is changed; the throw leaves the
            // transaction with the refusal's text.
            if (const QString refused = lockOrderForLine(lineWrite(), true); !refused.isEmpty())
                throw LineRefused{refused};
            if (rstOrderAgency["EntryComplete"].toLong() != 0)
                writeLineAudit(c, s.common.userName, m_draft, m_draft.rstOrderDet, key,
                               QStringLiteral("**DELETION**"), false, true);
            // The stock first, then the grants, as a line's save takes them.
            ds.UnAllocate(s.common.userName, key, 0);
            reverseOrderGrants(
                ds, orderID(), key, s.common.userName,
                m_settings.grantPostDate.compare(QStringLiteral("PickupDate"), Qt::CaseInsensitive)
                    == 0,
                QDateTime::currentDateTime());
            // Any count but one abandons the delete, and the rollback also takes back the stock
            // and grants released above.
            if (Q::deleteLine(c, key) != 1)
                throw LineRefused{QStringLiteral("The order line is no longer on file.")};
            if (m_draft.booAllocLimit && !isCreditMemo())
                Q::allocLimitRemove(c, key);
            // Charges and sums are worked out after the row is deleted, so that they no longer
            // include it.
            ds.Update_MiscCostsByPercent(orderID(), long(before["ProductCatID"].toLong()));
            ds.Update_Sum_OrderDet(orderID(), key);
            ds.Update_MiscCostsByPercent2(orderID());
            Q::updateAvailable(c, wh, long(before["ProductID"].toLong()));
            UpdateWeightMiscCharges(ds, orderID());
        });
    } catch (const LineRefused &refused) {
        return refusedWrite(before, refused.text, Dialogs::Icon::Critical);
    } catch (const common::SettingsChanged &changed) {
        return refusedWrite(before, changed.text, Dialogs::Icon::Warning);
    } catch (const DataServerError &e) {
        m_draft.rstOrderDet = before;
        s.common.setPointer(false);
        showError(dlg, e);
        return false;
    }
    s.common.setPointer(false);
    booChanged = false;
    m_closeRequested = true;
    return true;
}

} // namespace quiv::desk::orders::line
