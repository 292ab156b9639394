#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/ServersFwd.h"
#include "dataserver/Variant.h"
#include "desk/common/EntryLogic.h"
#include "desk/common/Services.h"
#include "desk/products/ProductDraft.h"
#include "desk/products/ProductQueries.h"
#include "desk/shell/FormRegistry.h"
#include "grid/EditableTreeModel.h"
#include "platform/dialogs/Dialogs.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace quiv::desk::lists {
class UserDefinedGroupsTab;
}

namespace quiv::desk::products {

// "Product Maintenance" without its widgets: one product at a time under its record lock, its
// header fields as the controls hold them, the save with its checks, numbering and audit row, the
// commands of the bar, and the detail tabs over one editable grid.
class ProductLogic : public common::EntryLogic
{
public:
    static constexpr int kTexts = ProductDraft::kTexts;
    static constexpr int kChecks = ProductDraft::kChecks;
    static constexpr int kCombos = ProductDraft::kCombos;
    static constexpr int kTabs = 8;
    static const std::array<const char *, kTabs> kTabCaptions;

    struct Services
    {
        common::Services common;
        // Opens another window by name (the receipt form, the product list); true when it
        // opened. Empty: through the form registry.
        std::function<bool(const QString &name, const OpenRequest &request)> openForm;
        // Whether a window is registered under the name. Empty: the form registry says.
        std::function<bool(const QString &name)> hasForm;
        // Shows a pick list modally (PassName, PassSQL0) and gives the chosen ReturnID; Empty
        // when nothing was chosen.
        std::function<Variant(const QString &name, const QString &sql)> pickList;
        // The main window's context menu of a context ("Product", "AProductXSFee") for the
        // record's key (gPopUpID) and a detail row's key (gPopUpDetailID).
        std::function<void(const QString &context, long key, long detailKey)> popUpMenu;
        // Restates the service fees of the product's open placements. Empty: the stock's own
        // routine (PlacementStock::restateServiceFees).
        std::function<void(long productID)> updateReceiptServiceFees;
        // Shows a window modally (the user-defined editor "frmUserDefined"); false when it could
        // not be opened. Empty: tab 7 adds and opens nothing.
        std::function<bool(const QString &name, const OpenRequest &request)> showModal;
        // gClosing: the main window is closing, so closing the form unloads it.
        std::function<bool()> closing;
    };

    explicit ProductLogic(Services services);
    ~ProductLogic() override;

    // ---- Entry-form protocol
    // The opener's choice (PassSelected): a product's key or "NewProduct"; after a new
    // product's save, its key.
    void setSelected(const Variant &selected) { m_selected = selected; }
    const Variant &selected() const { return m_selected; }
    // The list the form was opened from (PassInteropIndex, PassInteropBand) and its value of a
    // named column in its active row (PassInteropSearch; Empty when it has none). It holds for
    // the next opening only.
    void setInterop(int index, int band, std::function<Variant(const QString &column)> search);

    // Form set-up: the combo lists, the reference lock, the HI box.
    void Form_Load();
    // Opening: true when the form may be shown.
    bool Pop_frmForm();
    void New_Product();
    void Pop_Fields();
    bool Save_Product();
    // Commands of the bar: 0 Save and Close, 1 Delete, 2 New Product, 3 UnDo, 4 Search Grid,
    // 5 Hard Copy. True when the form is to be hidden.
    bool cmdAction_Click(int index);
    // Closing the form: true when it may close (it is then hidden, its lock given back).
    bool Form_Unload();
    // The form stops being the active window.
    void Form_Deactivate() override;
    // Right button on the form or the tab strip: saves, then the "Product" context menu.
    void Form_RightClick();

    // ---- Field events (the user's edits; a load sets the values without them)
    void txtFields_Change(int index, const QString &text);
    void chkFields_Click(int index, bool checked);
    void cmbFields_Click(int index, const Variant &key);
    void cmbFields2_Change(const QString &text);
    // Shift+"?" in a combo: its pick list, whose choice becomes the combo's value.
    void cmbFields_PickList(int index);
    bool pickListAvailable() const;
    // A pick list's choice written back into a combo (a key as text): it selects that entry and
    // marks the product changed; false for a key the combo does not list.
    bool pickListChosen(int index, const QString &value);
    bool productListAvailable() const { return hasForm(QStringLiteral("frmProductList")); }
    // Whether focus entering the reference box passes on (the number is drawn by the save).
    bool skipReferenceBox() const;

    // ---- Tabs
    void SSTab1_Click(int tab);
    int currentTab() const { return m_tab; }
    bool gridVisible() const { return m_gridShown; }
    // The tab whose rows the grid holds.
    int gridTab() const { return m_boundTab; }
    // Caption of the grid's add button on the tab shown; empty when rows are not added there.
    QString addCaption() const;
    // The view's open cell editor is written into the grid (before its row is written).
    void setEditCommitter(std::function<void()> commit) { m_commitEdit = std::move(commit); }
    // Told when a grid edit moved the form to another tab (adding all warehouses ends on the
    // first tab), so the view follows once the edit is over.
    void setTabFollower(std::function<void()> follow) { m_followTab = std::move(follow); }
    grid::EditableTreeModel &grid() { return *m_grid; }
    // The "ALL" command of the Warehouses tab.
    void Add_AllWarehouses();
    // The grid's pending row is written (before a save, a tab change).
    void commitGrid();
    // Delete key on the grid: the tab's own deletion rules. True when rows went.
    bool gridDelete();
    // A cell of the grid became active (the pick-location list of the Warehouses tab).
    void gridCellActivated(const QModelIndex &row, const QString &key);
    // Right button released over the grid.
    void gridRightClick();
    // Tab 7: whether groups and entries can be added and opened (the editor is there).
    bool userDefinedAvailable() const;
    // Tab 7's add: band 0 links a group to the product, band 1 adds a dated entry under the
    // active row's group; both through the user-defined editor, then the rows are read again.
    void userDefinedAdd(int band);
    // Double click on a row of tab 7: the row opens in the user-defined editor.
    void gridDoubleClick(const QModelIndex &row);
    // The user's layout of the tab's grid (column widths and hidden columns), one file per tab.
    QString layoutFile(int tab) const;
    void saveLayout();
    // The user moved columns of a band (keys in their new display order) or sorted its rows by a
    // column; the tab's layout keeps it.
    void moveColumn(int band, const QStringList &order);
    void sortColumn(int band, const QString &key, bool descending);
    // The grid could not write a row: the row's changes are dropped and the reason shown.
    void gridWriteFailed(const QString &message);
    // Something outside the form (another window) must show new rows of the tab.
    void refreshGrid();

    // ---- Values of the controls
    const ProductDraft &draft() const { return m_draft; }
    const QList<ProductQueries::ListItem> &comboList(int index) const { return m_lists[index]; }
    bool hiVisible() const { return m_useBarcode; }
    // The site's relabelling and hiding of the form's fields, in the order read.
    struct FieldChange
    {
        QString dataName;     // the control array: "txtFields", "cmbFields", "chkFields", ...
        int dataNumber = -1;  // the control's index in it
        int labelNumber = -1; // the label's number on the form
        bool hideLabel = false;
        QString caption;         // the label's new caption; empty keeps it
        int controlVisible = -1; // 0 hides the control, 1 shows it, -1 leaves it
    };
    const QList<FieldChange> &fieldChanges() const { return m_fieldChanges; }
    bool referenceLocked() const { return m_referenceLocked; }
    // The control that wants the focus after a refusal ("txtFields(0)"), empty when none;
    // taking it clears it.
    const QString &focusRequest() const { return m_focusRequest; }
    QString takeFocusRequest() { return std::exchange(m_focusRequest, QString()); }

    // ---- Form state
    // The product's service fees changed (booSFeeChanged): the next save, deactivation or
    // closing restates the fees of its open placements.
    void markServiceFeesChanged() { m_serviceFeesChanged = true; }
    bool serviceFeesChanged() const { return m_serviceFeesChanged; }
    long productID() const;
    const Recordset &rstProduct() const { return m_product; }

    // Numbers as the form shows them, grouped as its boxes read them whatever the region.

    bool saveEntry() override { return Save_Product(); }
    const common::Services &entryServices() const override { return m_s.common; }

private:
    void releaseEntryLock() override { releaseLock(); }
    Dialogs &dlg() const;
    clsDataServer &data() const;
    bool openForm(const QString &name, const OpenRequest &request) const;
    bool hasForm(const QString &name) const;
    void releaseLock();
    void receiptRedirect(bool &redirected);
    void clearControls();
    void nonInventoryRule(bool checked);
    bool refuse(const QString &text, const QString &focus, Dialogs::Icon icon);
    bool checkFields(const Recordset &settings);
    bool wholeNumber(int box, const QString &caption, Variant &value);
    // The number of a price, cost, weight or markup box; nothing when it holds none it takes.
    std::optional<double> boxNumber(int box) const;
    bool negativeNumber(int box) const;
    // The box's number, or nothing after refusing the box with its caption; a box that holds
    // no number shows the reset text when one is given.
    std::optional<double> checkedNumber(int box, const QString &caption, const QString &reset);
    // True after refusing `value` over the settings' `limit` (none when empty): `tooHigh`
    // followed by the limit.
    bool overLimit(double value, const QString &limit, const QString &tooHigh,
                   const QString &focus);
    bool write(const Recordset &settings);
    bool deleteProduct();
    void Update_ReceiptServiceFees();
    void bindTab(int tab);
    void setValueList(const QString &name, const QList<ProductQueries::ListItem> &items);
    bool setDefaultPick(const QModelIndex &row, const Variant &value);
    // The "User Defined Groups" tab over the grid; only a removal needs the connection.
    lists::UserDefinedGroupsTab groupsTab(PgConnection *conn) const;
    bool deleteUserDefined(PgConnection &conn);
    bool beforeCellUpdate(const QModelIndex &row, const QString &key, const Variant &value);
    void afterRowInsert(const QModelIndex &row);
    void beforeRowUpdate(const QModelIndex &row);
    void afterRowUpdate(const QModelIndex &row);

    Services m_s;
    ProductDraft m_draft;
    Variant m_selected;
    int m_interopIndex = -1;
    int m_interopBand = -1;
    std::function<Variant(const QString &column)> m_interopSearch;
    int m_lastTab = 0; // intLastTab: the tab the form showed last, shown again at an opening
    QString m_focusRequest;
    bool m_serviceFeesChanged = false;
    Recordset m_product;
    std::array<QList<ProductQueries::ListItem>, kCombos> m_lists;
    std::unique_ptr<grid::EditableTreeModel> m_grid;
    int m_tab = 0;
    int m_boundTab = 0;
    bool m_gridShown = false;
    std::function<void()> m_commitEdit;
    std::function<void()> m_followTab;
    QList<FieldChange> m_fieldChanges;
    bool m_useBarcode = false;
    bool m_referenceLocked = false;
    bool m_useProductPrefix = false;
    bool m_autoReferences = true;
    bool m_useMixedProduct = false;
    bool m_refusingNonInventory = false;
    // The before-image of a service-fee row, taken before the grid writes it.
    QList<Variant> m_feeBefore;
};

} // namespace quiv::desk::products
