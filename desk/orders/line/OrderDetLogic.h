#pragma once

#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"
#include "dataserver/review/LimitRules.h"
#include "desk/common/EntryLogic.h"
#include "desk/common/Services.h"
#include "desk/orders/line/OrderDetFields.h"
#include "desk/orders/line/OrderDetPricing.h"
#include "desk/orders/line/OrderLineDraft.h"
#include "desk/orders/line/OrderLineStock.h"
#include "desk/orders/line/OrderLineWrite.h"
#include "platform/dialogs/Dialogs.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace quiv {
class clsDataServer;
}

namespace quiv::desk::orders::line {

namespace limits = review::limits;

// "Maintain Order Detail" without its widgets: one line of an agency order or credit memo, its
// product facts and availability, the checks, and the save that writes the line, commits its
// stock, keeps allocation limits, misc charges, grants and the audit in step and tests the
// agency's limits — all of the writing as one transaction.
class OrderDetLogic : public common::EntryLogic
{
public:
    struct Services
    {
        common::Services common;
        // The signed-in user's row (UserHideSetToZero, UserAllowChangeSFee,
        // UserAllowChangePrice). Empty: every right, nothing hidden.
        Recordset user;
        // Takes back what one line holds of grants, applies the grants open to the agency to it
        // again and sums the order's grants (modGrant.ReverseOrderGrants, then
        // modGrant.AllocateOrderGrants, then Update_Sum_OrderGrant; grants::reapplyLineGrants);
        // a step of the save's transaction, under its locks. Empty while grant application is
        // not there: the save then only takes back what was applied before.
        std::function<void(long orderID, long agencyID, long orderDetID, bool glOnPickupDate)>
            reapplyLineGrants;
        // Whether the user may override an agency or distribution limit. Empty: the right to
        // maintain agency limits.
        std::function<bool()> mayOverrideLimits;
        // Today, for the month totals. Empty: the workstation's date.
        std::function<QDate()> today;
        // The pick list "Available Products" (agency key, statement, start text); the chosen
        // ReturnID, or 0 when nothing was chosen.
        std::function<long(long agencyID, const QString &sql, const QString &lookup)> pickList;
        // The main window's context menu "OrderDet" for gSelectedID.
        std::function<void(long selectedID)> popUpMenu;
    };

    explicit OrderDetLogic(Services services);

    // ---- Entry-form protocol
    // The Pass values of the opening: PassSelected ("NewOrderDet" or the line's key),
    // PassSelectedOrder and PassSelectedWarehouse; Pop_frmForm then opens on them.
    void setPass(const Variant &selected, const Variant &order, const Variant &warehouse = {});
    bool Pop_frmForm();

    // The line as the form edits it, for the window to show.
    const OrderLineDraft &draft() const { return m_draft; }
    // Text typed into one of the line's boxes: the quantity, weight, weight per unit, service
    // fee, unit price or the notes.
    void setText(OrderDetText field, const QString &text);
    // The weight per unit box left with something in it: a number there makes the weight the
    // quantity times it (each read as the number its text starts with); anything else is
    // emptied.
    void leaveWeightPerUnit();
    // The quick-entry grid closed with its line saved: the product and quantity boxes empty.
    void clearProductAndQuantity();
    void AddNewOrderDet();
    void ShowOrderDet();
    void LoadOrderHeader();
    // The lines of the order, as the List tab shows them.
    QString orderLinesSql() const;
    QString codeCaption() const;

    // ---- Product
    // The product chosen (its key) in a category (0: the product's own): its facts, the limit
    // and what is free of it, and its prices into the boxes. False when it may not be ordered
    // here or only with the notice shown.
    bool LoadProductInfo(long productID, long productCatID);
    void EstimateItemTotals(long &lngQuantity);
    // Enter in the quantity box with `productText` in the product box: a product first, no
    // more than is free of a stocked product (the box is set to that), then the line's totals
    // estimated. Whether the entry goes on.
    bool quantityEntered(const QString &productText);
    QString AvailableProductsSQL() const;
    // The product box is left with typed or scanned text: item tags, then a reference, UPC or
    // alternate id. True when a product was loaded.
    bool enterProduct(const QString &text);
    // A credit memo's product must be on the credited order, for this agency, with a quantity;
    // a new line is filled with what may still be returned.
    bool CheckCreditMemoProduct(long productID);

    // ---- Receipt pieces: 2 Committed, 3 Available, 5 Scanned Cases (SSTab1 pages)
    Recordset piecesRecordset(int page);
    // A page chosen: the Committed and Available pages save the line first. True when the
    // page's list is to be shown.
    bool pageChosen(int page);
    // Commits part of an available piece to the line by hand (double-click or Enter on the
    // Available list): the quantity and, for a mixed product, the weight are asked; the piece is
    // tested again as it is committed. True when something was committed.
    bool ApplyReceiptPiece(long logDetDetID);
    // Takes a committed piece off the line (Delete on the Committed list); then saves the line
    // with what it still holds. True when the piece was freed.
    bool RemoveReceiptPiece(long logDetDetID);
    // The receipt piece chosen on the Committed or Available page (0 none).
    void selectPiece(long logDetDetID) { lngSelLogDetDetID = logDetDetID; }
    // The page of SSTab1 the window shows (0 List ... 5 Scanned Cases).
    void setCurrentPage(int page) { m_currentPage = page; }
    int currentPage() const { return m_currentPage; }

    // ---- Save, delete, audit
    bool SaveOrderDet();
    bool DeleteOrderDet();
    bool WriteOrderDetAudit(const QString &text);
    // Price = $0 / Service = $0 ticked or cleared: the boxes follow, the line is saved later.
    void setPriceZero(bool on);
    void setServiceZero(bool on);

    // Line buttons: 0 Save and Close, 1 Delete, 2 New Detail, 3 UnDo, 4 Search Grid,
    // 5 Print Box Lbl. True when the form is to close.
    bool cmdAction_Click(int index);
    // Closing: true when the window may close.
    bool Form_Unload();
    // An edit of any box.
    void changed() { booChanged = true; }
    // A save that ended the line itself (a refused limit) lets the window close.
    bool saveEntry() override { return SaveOrderDet() || m_closeRequested; }
    const common::Services &entryServices() const override { return s.common; }
    // Another line of the order chosen in the List tab: unsaved changes of the line on the form
    // are saved or dropped as the user answers first. False when the form stays on its line.
    bool openOrderLine(long orderDetID);
    // The List tab's rows.
    Recordset linesRecordset();
    // The quick-entry grid's rows: products with stock the agency may order, per category.
    Recordset quickEntryRecordset();
    // A quantity typed in the quick-entry grid: that product in that category on a new line,
    // saved by the ordinary save; true when it was saved (the form is then on a new line).
    bool quickEntryLine(long productID, long productCatID, const QString &quantity);
    // A row's quantity cell became active: its product and category are loaded on a new line.
    bool quickEntryLoad(long productID, long productCatID);
    // The loaded product saved with a quantity; the form is then on a new line.
    bool quickEntrySave(const QString &quantity);
    // Where the grid's column layout is kept.
    QString quickEntryLayoutFile() const;
    // The right button on the form: the "OrderDet" context menu for a record key (0 none).
    void popUpMenu(long selectedID)
    {
        if (s.popUpMenu)
            s.popUpMenu(selectedID);
    }
    QString programTitle() const { return s.common.programTitle; }
    bool hasPickList() const { return bool(s.pickList); }

    // The form closed itself (a refused limit, a finished scan run, a deleted line).
    bool closeRequested() const { return m_closeRequested; }
    // The box a refused save sends the clerk back to, once: the product box or one of the
    // text boxes; none when the focus stays put.
    struct FocusRequest
    {
        bool product = false;
        OrderDetText box = kQuantity;
    };
    std::optional<FocusRequest> takeFocusRequest() { return std::exchange(m_focusRequest, {}); }

    long orderID() const { return long(PassSelectedOrder.toLong()); }
    long warehouseID() const { return long(PassSelectedWarehouse.toLong()); }
    long lineKey() const { return m_draft.lineKey(); }
    bool isCreditMemo() const;
    bool pickedUp() const;

private:
    Variant PassSelected;
    Variant PassSelectedOrder;
    Variant PassSelectedWarehouse;
    // The line being edited.
    OrderLineDraft m_draft;
    // The order the line is on, as read with its agency.
    Recordset rstOrderAgency;
    bool booBusy = false;
    // Limits the user chose to go over during this save.
    bool booCreditLimitOK = false, booMonthlyCreditOK = false, booMonthlyWeightOK = false;
    bool m_closeRequested = false;
    std::optional<FocusRequest> m_focusRequest;
    long lngSelLogDetDetID = 0;
    int m_currentPage = 0;

    // The order the product's limit and availability are read for.
    LineOrder lineOrder() const;
    // The order header as read: its figures into the boxes.
    void showOrderHeader(const Recordset &header);
    enum class Check { Refused, Done, Go };
    Check checks();
    // A refusal that sends the clerk back to a text box to put it right.
    Check refusedAt(OrderDetText box)
    {
        m_focusRequest = FocusRequest{false, box};
        return Check::Refused;
    }
    Check creditMemoChecks(long quantity, double weight);
    Check ordinaryChecks(long &quantity, double &weight);
    // The distribution limits of the product (`rows`, as the checks read them) against a quantity.
    bool limitsPass(long quantity, const QList<limits::LimitRow> &rows);
    // The service fee and unit price the database gives for the product in the category; false
    // when the agency takes free food only and the line would cost (the message was shown).
    bool loadPrices(const Recordset &header, long productID, long productCatID);
    bool scanRun(const QString &text);
    long m_scanPiece = 0, m_scanQty = 0; // the piece a scan run is saving
    // The agency hold read with the save's checks, for its first write only (a run again
    // reads it afresh under way).
    mutable std::optional<AgencyHold> m_agencyHold;
    // Whether the window read its order; when not, says the order is no longer on file.
    bool orderOnFile();
    // The form turned onto a line of the order as stored; false when it is no longer on file.
    bool turnOntoLine(long orderDetID);

    OrderLineSettings readSettings();
    // The settings read again as a save or delete starts: what its checks and its write go by.
    void refreshSettings();
    // A write of the line refused (rolled back): the form back on `before`, the text shown;
    // false.
    bool refusedWrite(const Recordset &before, const QString &text, Dialogs::Icon icon);
    bool userFlag(const char *name, bool otherwise) const;
    // Whether the user's row grants `right` (granted when it has no such column); told when not.
    bool userMay(const char *right) const;

    // What a write of the line goes by besides the line: the order, the site, the user and
    // what this save was allowed.
    LineWrite lineWrite() const;
    void finishEditing();

    Services s;
    OrderLineSettings m_settings;
    common::SaveSettings m_held{kOrderLineSettings}; // as the last save read them
    long m_agencyID = 0;
    QStringList m_limitOverrides; // distribution limits overridden during this save
};

} // namespace quiv::desk::orders::line
