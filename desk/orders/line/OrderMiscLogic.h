#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"
#include "desk/common/EntryLogic.h"
#include "desk/common/SaveSettings.h"
#include "desk/common/Services.h"
#include "desk/orders/line/OrderDetFields.h"

#include <QString>

#include <optional>
#include <utility>

namespace quiv::desk::orders::line {

// One misc charge line of an order as its form edits it.
struct OrderMiscDraft
{
    // What the line's boxes hold; the window shows it and writes typed text back.
    struct Boxes
    {
        QString agencyRef, agencyName, orderRef; // from the order form
        long chargeID = 0;                       // the charge box's bound MiscChargeID
        QString rate, method, quantity, total;
        QString rateCaption = QStringLiteral("Rate");
        bool deleteEnabled = true;
    };
    Boxes box;
    // The order form's status caption: "Credit Memo for " + the credited order's reference on a
    // credit memo.
    QString orderStatus;
    // The line as stored.
    Recordset rstOrderMisc;
};

// "Maintain Order Misc Charges" without its widgets: one misc charge line of the order the order
// form has open — Fixed (quantity x rate), Weight (the order's weight x rate) or Percent (rate
// percent of the quantity) — saved and deleted each as one transaction under the order's row.
class OrderMiscLogic : public common::EntryLogic
{
public:
    struct Services
    {
        common::Services common;
        // The user may change an order whose pickup date lies in the closed period.
        bool transDatesOverride = false;
    };

    explicit OrderMiscLogic(Services services);

    // The Pass values of the opening: PassSelected ("NewOrderMisc" or the line's key) and
    // PassSelectedOrder; Pop_frmForm then opens on them.
    void setPass(const Variant &selected, const Variant &order);
    // PassSelected: after a save, the key of the line stored.
    const Variant &passSelected() const { return PassSelected; }
    // The order form's agency, reference and status caption, shown in the header.
    void setOrder(const QString &agencyRef, const QString &agencyName, const QString &orderRef,
                  const QString &orderStatus);
    // The line as the form edits it, for the window to show.
    const OrderMiscDraft &draft() const { return m_draft; }
    // What the user chose or typed: the charge (its MiscChargeID, 0 none), the rate, the
    // quantity.
    void setCharge(long chargeID) { m_draft.box.chargeID = chargeID; }
    void setRate(const QString &text) { m_draft.box.rate = text; }
    void setQuantity(const QString &text) { m_draft.box.quantity = text; }

    // The charge box's list: MiscChargeID, MiscChargeRef + " - " + MiscChargeName.
    Recordset charges();
    bool Pop_frmForm();
    void AddNewOrderMisc();
    void ShowOrderMisc();
    void SelectMiscCharge();
    void CalcMiscCost();
    bool SaveOrderMisc();
    // True when the form is to close.
    bool DeleteOrderMisc();
    // 0 Save and Close, 1 Delete, 2 New Misc, 3 UnDo. True when the form is to close.
    bool cmdAction_Click(int index);
    bool Form_Unload();
    void changed() { booChanged = true; }
    // The box the last step sent the user to ("cmbFields(0)" the charge, "txtFields(1)" the
    // quantity, "txtFields(2)" the rate), once; empty when none.
    QString takeFocusRequest() { return std::exchange(m_focusRequest, QString()); }
    bool saveEntry() override { return SaveOrderMisc(); }
    const common::Services &entryServices() const override { return s.common; }

private:
    Variant PassSelected;
    Variant PassSelectedOrder;
    OrderMiscDraft m_draft;
    QString m_focusRequest;

    long orderID() const { return long(PassSelectedOrder.toLong()); }
    long key() const;
    // A box that must hold a number: when it does not, the message naming it, the box set back
    // to `reset` and the focus on it; false then.
    bool numericBox(const std::optional<double> &value, QString &box, const char *name,
                    const char *reset, const char *focus);
    // Takes the order's agency and order rows and reads the order again: the refusal when it was
    // voided, moved to another agency or confirmed (a delete: confirmed at all) since the window
    // opened, or when the settings as they now stand keep the order from being changed; empty
    // when the save may go on. Inside the save's transaction.
    QString lockAndRecheck(bool deleting, bool adding);

    Services s;
    // The order as the window opened on it.
    struct OpenedOrder
    {
        bool found = false;
        bool pickedUp = false;
        long agencyID = 0;
    } m_opened;
    // The line as shown, for the before-image of its next save.
    Recordset m_shown;
    QDateTime m_shownAt;
};

} // namespace quiv::desk::orders::line
