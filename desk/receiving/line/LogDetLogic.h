#pragma once

#include "dataserver/ErrorDisplay.h"
#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"
#include "desk/common/EntryLogic.h"
#include "desk/common/KeyedText.h"
#include "desk/common/SaveSettings.h"
#include "desk/common/Services.h"
#include "desk/receiving/line/LogDetLine.h"
#include "desk/shell/FormRegistry.h"
#include "platform/dialogs/Dialogs.h"

#include <QDate>
#include <QString>

#include <array>
#include <functional>
#include <utility>

namespace quiv {
class clsDataServer;
class DataServerError;
class PgConnection;
} // namespace quiv

namespace quiv::desk::receiving {

// "Receipt Detail Maintenance" without its widgets: one line of a receipt, pre-receipt, purchase
// order or debit memo under its record lock, held as a LogDetLine; the save with its checks and
// its stock consequences (all in one transaction), the commands of the bar, the field events and
// the tab grids. The window shows line() and look() and hands every edit and command to it.
class LogDetLogic : public common::EntryLogic
{
public:
    static constexpr int kTexts = LogDetLine::kTexts;
    static constexpr int kChecks = LogDetLine::kChecks;
    static constexpr int kCombos = LogDetLine::kCombos;
    static constexpr int kDates = LogDetLine::kDates;
    static constexpr int kLabels = LogDetLook::kLabels;
    static constexpr int kTabs = 5;
    static const std::array<const char *, kTabs> kTabCaptions;

    // The open verbs of a new line.
    static bool isNewVerb(const QString &text);

    struct Services
    {
        common::Services common;
        // Opens the placement window modally by name with its Pass properties; true when it
        // was shown. Empty: through the form registry.
        std::function<bool(const QString &name, const OpenRequest &request)> openModal;
        // Whether a window is registered under the name. Empty: the form registry says.
        std::function<bool(const QString &name)> hasForm;
        // Creates pallet rows for the line and prints the product's pallet tags on the receipt
        // (count, warehouse, receipt, product, category); true when printed. Empty while that
        // routine is not there: the print button is greyed.
        std::function<bool(int count, long warehouseID, long logID, long productID,
                           long productCatID)>
            createPalletTags;
        // The open receipt header form drops its approval boxes (the header row is already
        // changed). Empty when no header form is open.
        std::function<void(long logID)> headerApprovalCleared;
        // The products pick list ("Products" and its statement): the chosen ReturnID, 0 when
        // none. Empty: no pick list, "?" finds nothing.
        std::function<long(const QString &name, const QString &sql)> pickList;
        // The main window's context menu of a context for a key and a detail key.
        std::function<void(const QString &context, long key, long detailKey)> popUpMenu;
        // The window size of the registry: read (width, height) and written at unload.
        std::function<void(int width, int height)> saveSize;
    };

    explicit LogDetLogic(Services services);
    ~LogDetLogic();

    // ---- What the form is opened on
    struct Opening
    {
        Opening(Variant log = {}, Variant product = {}, Variant category = {}, Variant logRef = {})
            : PassSelected(std::move(log)), PassSelectedProductID(std::move(product)),
              PassSelectedProductCatID(std::move(category)), PassSelectedLog(std::move(logRef))
        {}
        Variant PassSelected;             // LogID of the receipt
        Variant PassSelectedProductID;    // ProductID, or a new-line verb
        Variant PassSelectedProductCatID; // ProductCatID of an existing line
        Variant PassSelectedLog;          // LogRef, kept for the caller
    };

    // Form set-up: lists of the combos (the FA categories follow the header read last).
    void Form_Load();
    // Opening: true when the form may be shown.
    bool Pop_frmForm(const Opening &opening);
    void New_frmLogDet();
    void Load_frmLogDet();
    // The save of the line; true when the line may be left.
    bool Save_frmLogDet();
    bool saveEntry() override { return Save_frmLogDet(); }
    const common::Services &entryServices() const override { return m_s.common; }
    // Commands of the bar: 0 Save and Close, 1 Delete, 2 New Detail, 3 UnDo, 5 Print Pallet
    // Tags. True when the form is to close.
    bool cmdAction_Click(int index);
    bool printTagsAvailable() const { return bool(m_s.createPalletTags); }
    // Closing: true when the form may close (the lock is then given back).
    bool Form_Unload(int width = 0, int height = 0, bool minimized = false);
    // Right button on the form (tab -1) or on the tab strip (the tab showing).
    void Form_RightClick(int tab = -1);

    // ---- Product routines
    void Check_ProductSelection(long productID);
    // The receipt rows a debit memo takes from; `tell`: says so when there are none (a save,
    // whose transaction is open, tells it after the rollback instead).
    bool Find_DebitSource(bool tell = true);
    void Calc_LastShipDate();

    // ---- Field events (the user's edits)
    void txtFields_Change(int index, const QString &text);
    void chkFields_Click(int index, bool checked);
    void cmbFields_Click(int index, const Variant &key);
    void cmbFields2_Change(const QString &text);
    void dtpFields_Change(int index, const QDate &date);
    void txtFields_LostFocus(int index);
    // The product box was left with its text (a reference, "?" for the pick list).
    void cmbFields0_LostFocus(const QString &text);

    // ---- Tabs
    void SSTab1_Click(int tab);
    int currentTab() const { return m_tab; }
    const Recordset &placements() const { return m_placements; }
    const Recordset &serviceFees() const { return m_fees; }
    const Recordset &markups() const { return m_markups; }
    const Recordset &adjustments() const { return m_adjustments; }
    void Load_TabGrids();
    // The placement of a row of the placements grid (its LogDetDetID), or a new one (0).
    void openPlacement(long logDetDetID);
    bool placementAvailable() const;
    // A fee or markup row of a tab grid: write it (oldRow -1: a new row), or delete it. True
    // when done; false leaves the table as it was (the message was shown).
    bool Save_ServiceFeeRow(const QString &table, int oldRow, long levelID, const QString &amount);
    bool Delete_ServiceFeeRow(const QString &table, int row, int selected = 1);
    void Update_LocationServiceFees();
    // Right button over the fee (or markup) grid on a row: saves, then that grid's menu.
    void gridRightClick(bool markup, int row);
    // The user's layout file of a tab's grid (the placements and adjustments tabs).
    QString layoutFile(int tab) const;
    // Levels of the fee and markup grids and the combos' entries: key and name.
    using ListItem = common::KeyedText<Variant>;
    QList<ListItem> feeLevels() const;
    QList<ListItem> markupLevels() const;
    // ---- The line as the form's controls hold it, and what the window shows of it.
    const LogDetLine &line() const { return m_r; }
    const LogDetLook &look() const { return m_look; }
    const QList<ListItem> &comboList(int index) const { return m_lists[index]; }
    // The entry of the product box's list shown for a key.
    QString productRef(const Variant &key) const;
    // The control that wants the focus after a refusal ("txtFields(12)"), empty when none;
    // asking forgets it.
    QString takeFocusRequest();
    // The window has been through the closing questions already: nothing is left to ask.
    void closeAsked() { booChanged = false; }
    // A stored line is shown (not a new one, nor none).
    bool showsStoredLine() const { return editMode == common::EditMode::Update; }

    // ---- Form state
    const Recordset &rstLog() const { return m_log; }
    const Recordset &rstLogDet() const { return m_line; }
    const Recordset &rstDebit() const { return m_debit; }
    QString lockKey() const;
    QString lockKeyOf(long productID, long productCatID) const;
    QString logType() const;
    long logID() const;
    long warehouseID() const;

    // Number formats of the form (the user's grouping).

private:
    Dialogs &dlg() const;
    clsDataServer &data() const;
    QString user() const { return m_s.common.userName; }
    // The opening with the properties held (again after a pre-receipt's placement).
    bool open();
    bool refuse(const QString &text, const QString &focus, Dialogs::Icon icon);
    void releaseLock();
    void releaseEntryLock() override { releaseLock(); }
    void clearForm();
    void setCaptionsByType();
    bool selectProduct(long productID);
    Variant productField(const char *column) const;
    void loadLists();
    void readSettings();
    void applyFieldRows();
    struct Plan;
    bool checks(Plan &plan);
    bool writeLine(Plan &plan);
    void quantityChange(Plan &plan);
    void writeFields(Plan &plan);
    void debitMemo(Plan &plan);
    void receiptLine(Plan &plan);
    void palletCount();
    void reReadLine();
    // A failure of the data server told to the user, the pointer back to normal.
    void tellFailure(const DataServerError &e, Joiner joiner = Joiner::Dash);
    // True, after telling the user, when a service fee is above the site's highest.
    bool aboveMaxServiceFee(double value);
    // A change of the fee or markup rows in one transaction with the location fees it moves
    // (`fees`: the service fees), then the tab grids again; false when it wrote nothing.
    bool writeFeeChange(bool fees, const std::function<bool(PgConnection &)> &change);
    bool deleteLine();
    bool printPalletTags();
    void recordFeeChange(const QString &table, const QString &mode, const Variant &before,
                         const Variant &after, long levelID);

    // ---- Opening
    Variant PassSelected;
    Variant PassSelectedProductID;
    Variant PassSelectedProductCatID;
    Variant PassSelectedLog;

    // ---- Form state
    LogDetLine m_r;
    LogDetLook m_look;
    QString focusRequest;
    double dblDVPerPound = 0;
    double dblUnitWeight = 0;

    Services m_s;
    Recordset m_log;
    Recordset m_line;
    Recordset m_debit;
    Recordset m_settings; // as the window opened
    // What the save at hand goes by, read as it starts and held by its write.
    common::SaveSettings m_held;
    Recordset m_user;
    Recordset m_products;
    int m_productRow = -1; // the product list's current row
    std::array<QList<ListItem>, kCombos> m_lists;
    QList<Variant> m_auditBefore; // the before-image of an existing line, empty when none
    Variant m_loadedA2H;
    Recordset m_placements, m_fees, m_markups, m_adjustments;
    int m_tab = 0;
    bool m_loaded = false;
    bool m_transOverride = false;
};

} // namespace quiv::desk::receiving
