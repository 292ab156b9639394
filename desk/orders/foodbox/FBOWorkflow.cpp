// The food-box order's delete and its process steps Build, Analyze, Commit and Pick List. Each
// step that writes is one operation: it asks first and tells after the commit or rollback.
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/stock/OrderLineStock.h"
#include "desk/common/Reports.h"
#include "desk/orders/foodbox/FBOLogic.h"
#include "reports/SelectionFormula.h"

namespace quiv::desk::orders::foodbox {

namespace Q = FBOQueries;

// Puts the pointer back before the message opens, so no caller has to do it. It is also called
// where no busy pointer was set, as in the checks before a step starts.
void FBOLogic::failed(const QString &text, Dialogs::Icon icon)
{
    m_s.common.setPointer(false);
    m_s.common.dlg().inform(text, {}, icon);
}

// The message comes last, after m_showNow, when set, has run. Callers therefore put the new status
// and button states in place before they call this.
void FBOLogic::done(const QString &text)
{
    m_s.common.setPointer(false);
    if (m_showNow)
        m_showNow();
    m_s.common.dlg().inform(text, {}, Dialogs::Icon::None);
}

void FBOLogic::failed(const DataServerError &e, Dialogs::Icon icon, Joiner joiner)
{
    m_s.common.setPointer(false);
    showError(m_s.common.dlg(), e, joiner, icon);
}

// Turns a data server error into a message and false, so the caller only has to stop. Exceptions
// of other types pass through.
bool FBOLogic::readForStep(const std::function<void()> &read)
{
    try {
        read();
        return true;
    } catch (const DataServerError &e) {
        failed(e, Dialogs::Icon::Critical);
        return false;
    }
}

bool FBOLogic::report(const QString &file)
{
    // The report picks the order by the reference on the form, not by its key, which is why
    // Analyze and Pick List save first. A runReport among the services replaces the usual print
    // path.
    const QString formula =
        QStringLiteral("{tblFBO.FBOrderRef} = ") + reports::formulaText(m_h.txtFields[kFBORef]);
    if (m_s.runReport)
        return m_s.runReport(file, formula);
    return common::Run_Report(m_s.common, QStringLiteral("Print with Dialog"), file, formula);
}

// ---------------------------------------------------------------------------------- delete

bool FBOLogic::deleteFBO()
{
    // A new order has no row yet: there is nothing to ask or delete, and dropping the entry counts
    // as success.
    if (editMode == common::EditMode::AddNew) {
        booChanged = false;
        return true;
    }
    // The quantities come from the stored row, not from the form. They decide which question is
    // asked and are handed to Q::cutBack as the values it must still find.
    long ordered = 0, shipped = 0;
    try {
        const Recordset stored = Q::order(conn(), m_fboID);
        if (stored.eof()) {
            failed(QStringLiteral("This Food Box Order is no longer on file!"),
                   Dialogs::Icon::Warning);
            return false;
        }
        ordered = long(stored.Fields(QStringLiteral("OrderQuantity")).toLong());
        shipped = long(stored.Fields(QStringLiteral("ShippedQuantity")).toLong());
    } catch (const DataServerError &e) {
        failed(e, Dialogs::Icon::None, Joiner::Comma);
        return false;
    }
    Dialogs &dlg = m_s.common.dlg();
    // With 100 ordered: 0 shipped deletes the order, 40 shipped cuts it back to 40, and 100 or
    // more shipped is refused.
    const bool cutBack = shipped != 0 && shipped < ordered;
    if (shipped != 0 && !cutBack) {
        failed(QStringLiteral("This food box order is shipped complete. Cannot Delete!"),
               Dialogs::Icon::Warning);
        return false;
    }
    if (cutBack ? !dlg.askYesNo(QStringLiteral("There are shipments against this Food Box Order. "
                                               "Do you want to put the products back to stock "
                                               "for the remaining boxes?"))
                : !dlg.askYesNo(QStringLiteral("Do you want to delete this Food Box Order?")))
        return false;

    m_s.common.setPointer(true);
    try {
        perform(conn(), [&] {
            // Component stock first (under its stock locks), then the boxes, then the order.
            data().ReleaseFBOStock(m_fboID);
            stock::deleteFreeBoxes(conn(), m_fboID);
            if (cutBack) {
                // The user may have taken time to answer. If the quantities have changed since
                // they were read, the throw leaves the operation and takes the stock releases
                // above back with it.
                if (!Q::cutBack(conn(), m_fboID, ordered, shipped))
                    throw ChangedElsewhere{};
                // A copy is passed, so the call cannot alter the form's own key.
                long fbo = m_fboID;
                data().Update_Sum_FBO(fbo);
            } else if (!Q::deleteOrder(conn(), m_fboID)) {
                throw ChangedElsewhere{};
            }
        });
    } catch (const ChangedElsewhere &) {
        failed(kChangedElsewhere, Dialogs::Icon::Warning);
        return false;
    } catch (const DataServerError &e) {
        failed(e, Dialogs::Icon::None, Joiner::Comma);
        return false;
    }
    // True goes with the steps that move stock, this one and commit; build and pickList pass
    // false. The lock is let go only here, after success: a refused or failed delete leaves it
    // held.
    tellChanged(true);
    m_s.common.setPointer(false);
    releaseLock(m_lockedID);
    booChanged = false;
    return true;
}

// ---------------------------------------------------------------------------------- steps

bool FBOLogic::build()
{
    // Q::build works on the stored order, so pending entries must be saved first; a failed save
    // ends the step.
    if (!SaveFBO())
        return false;
    // Nothing entered since New FBO: there is no box product to build from.
    if (m_fboID == 0) {
        warn(QStringLiteral("You must select Product"), QStringLiteral("cmbFields(1)"));
        return false;
    }
    m_s.common.setPointer(true);
    QString status;
    try {
        // The status is taken from the result because it need not be "2-Built": an order already
        // at "3-Committed" gets no second set of lines and keeps its status.
        status = perform(conn(), [&] { return Q::build(conn(), m_fboID); });
    } catch (const DataServerError &e) {
        failed(e, Dialogs::Icon::None, Joiner::Comma);
        return false;
    }
    m_h.txtFields[kStatus] = status;
    // The lines now come from this box product's bill, so the product and the quantity are closed
    // to entry.
    m_h.cmbEnabled[kFoodBox] = false;
    m_h.txtEnabled[kQuantity] = false;
    m_h.cmdEnabled[kBuild] = false;
    tellChanged(false);
    ShowFBODetail();
    booChanged = false;
    done(QStringLiteral("Build of Food Box Order Complete!"));
    return true;
}

void FBOLogic::analyze()
{
    // The check runs only after a successful save. Analyze changes no status, so the result of the
    // report is not needed.
    if (!SaveFBO() || !CheckFBOStep(kAnalyze))
        return;
    report(QStringLiteral("rptFBOAnalyze.rpt"));
}

void FBOLogic::commit()
{
    if (!SaveFBO() || !CheckFBOStep(kCommit))
        return;
    // Taken after the save and the check, this is the status the order must still have when
    // setStatus writes the new one.
    const QString asRead = m_h.txtFields[kStatus];
    try {
        // Without lines there is nothing to tie stock to. This is tested before the operation
        // starts.
        if (Q::lineCount(conn(), m_fboID) == 0) {
            failed(QStringLiteral("The Food Box Order has not been built. Build it first!"),
                   Dialogs::Icon::Warning);
            return;
        }
        m_s.common.setPointer(true);
        // The stock and the status together: a commit is never stored without its status.
        perform(conn(), [&] {
            // Read again inside the operation, so that stock is committed for the quantity stored
            // now.
            const Recordset stored = Q::order(conn(), m_fboID);
            if (stored.eof())
                throw ChangedElsewhere{};
            data().CommitFBO(m_fboID,
                             long(stored.Fields(QStringLiteral("OrderQuantity")).toLong()));
            // If another user has moved the status on, nothing is written here and the throw
            // undoes the stock just committed.
            if (!Q::setStatus(conn(), m_fboID, QStringLiteral("3-Committed"), asRead))
                throw ChangedElsewhere{};
        });
    } catch (const ChangedElsewhere &) {
        failed(kChangedElsewhere, Dialogs::Icon::Warning);
        return;
    } catch (const DataServerError &e) {
        // A refusal by the food-box routine carries a text meant for the user and is shown as it
        // stands; other errors go through the general error display.
        if (e.number() == clsDataServer::kFoodBoxRefusal)
            failed(e.description(), Dialogs::Icon::Critical);
        else
            failed(e, Dialogs::Icon::None, Joiner::Comma);
        return;
    }
    m_h.txtFields[kStatus] = QStringLiteral("3-Committed");
    m_h.cmbEnabled[kWarehouse] = false;
    m_h.cmdEnabled[kAnalyze] = m_h.cmdEnabled[kCommit] = false;
    tellChanged(true);
    ShowFBODetail();
    booChanged = false;
    done(QStringLiteral("Commit Complete!"));
}

void FBOLogic::pickList()
{
    if (!SaveFBO() || !CheckFBOStep(kPickList))
        return;
    // The status moves only after the report succeeded. A "3-Committed" order becomes "4-Printed",
    // while reprinting a "6-Completed" one changes nothing.
    if (!report(QStringLiteral("rptFBOPickList.rpt")) || statusDigit() > 4)
        return;
    try {
        // Q::setPrinted tests the stored digit again, so the form may get back a later status than
        // "4-Printed". If this fails, the list is printed but the status stays as it was.
        m_h.txtFields[kStatus] = perform(conn(), [&] { return Q::setPrinted(conn(), m_fboID); });
        tellChanged(false);
    } catch (const DataServerError &e) {
        failed(e, Dialogs::Icon::None, Joiner::Comma);
    }
}

} // namespace quiv::desk::orders::foodbox
