#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"
#include "desk/common/EntryLogic.h"
#include "desk/common/SaveSettings.h"
#include "desk/common/Services.h"
#include "desk/receiving/receipt/ReceiptHeader.h"
#include "desk/receiving/receipt/ReceiptQueries.h"
#include "desk/shell/FormRegistry.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>

#include <array>
#include <functional>

namespace quiv {
class Dialogs;
class PgConnection;
} // namespace quiv

namespace quiv::desk::receiving {

// The receipt routines of the receiving lists that this form calls; whoever builds them hands
// them to the form's registration at start-up. Empty ones grey the commands that need them.
struct ReceiptHooks
{
    std::function<void(qint64 logID, const QDateTime &when)> confirmReceipt;
    std::function<bool(const Recordset &purchaseOrder)> createPreReceipt;
    std::function<void(qint64 logID)> sendReceiptEMail;
    std::function<bool(const QString &mode, qint64 logID, const QDateTime &when, qint64 agencyID,
                       int flag, const QString &text)>
        createOrderFromReceipt;
};

// "Receipt Maintenance" without its widgets: one receipt header (a receipt, pre-receipt,
// purchase order or debit memo) held as a ReceiptHeader, its opening under the record lock, the
// donor look-up and defaults, the checks and save with its audit row, the display by kind and
// state, the command bar, the lines and totals, the pallet tags and the field events. The window
// shows header() and look() and hands every edit, key and command to it.
class ReceiptLogic : public common::EntryLogic
{
public:
    static constexpr int kTxt = ReceiptHeader::kTexts;
    static constexpr int kChk = ReceiptHeader::kChecks;
    static constexpr int kCmb = ReceiptHeader::kCombos;
    static constexpr int kCmb1 = ReceiptHeader::kTextCombos;
    static constexpr int kDtp = ReceiptHeader::kDates;
    static constexpr int kCmd = ReceiptLook::kCommands;
    static constexpr int kTabs = 4;

    struct Services
    {
        common::Services common;
        bool transDatesOverride = false; // the user may date outside the period
        bool allowDeleteLogDet = false;  // the user may void a receipt with lines

        // Opens a window by name (the receipt list "Show_ReceiptSearch"); false when it is not
        // there. Default: the form registry.
        std::function<bool(const QString &name, const OpenRequest &request)> openForm;
        std::function<bool(const QString &name)> hasForm;
        // Runs the receipt line form modally for the request (selected: the LogID; pass:
        // PassSelectedProductID, PassSelectedProductCatID, PassSelectedLog); false when the form
        // refused to open or is not there. Default: "frmReceiptDet" of the form registry.
        std::function<bool(const OpenRequest &request)> openLine;
        std::function<bool()> hasLineForm;
        // The shared pick list: the chosen ReturnID, 0 for none.
        std::function<long(const QString &name, const QString &statement)> pickList;

        // Receipt routines of the receiving lists; empty while they are not there, and the
        // commands that need them are greyed.
        std::function<void(qint64 logID, const QDateTime &when)> confirmReceipt;
        std::function<bool(const Recordset &purchaseOrder)> createPreReceipt;
        std::function<void(qint64 logID)> sendReceiptEMail;
        std::function<bool(const QString &mode, qint64 logID, const QDateTime &when,
                           qint64 agencyID, int flag, const QString &text)>
            createOrderFromReceipt;
    };
    explicit ReceiptLogic(Services services);

    // ---- The header as the form's controls hold it, and what the window shows of it.
    using Combo = ReceiptHeader::Combo;
    using Look = ReceiptLook;
    const ReceiptHeader &header() const { return m_h; }
    const ReceiptLook &look() const { return m_look; }
    static const QStringList &types();
    static const QStringList &deliveryStatuses();
    const QList<queries::ListRow> &list(int combo) const { return m_lists[combo]; }
    const QList<queries::ListRow> &foodDrives() const { return m_foodDrives; }
    int listsVersion() const { return m_listsVersion; }
    // Whether a command's routine is there at all.
    bool commandAvailable(int index) const;
    bool lineFormAvailable() const { return m_s.hasLineForm && m_s.hasLineForm(); }

    // What the opening was asked for: the key or the verb, as the new-header step left it.
    const Variant &selected() const { return PassSelected; }
    // A step is running (set by tests that play a click arriving during one); the window's close
    // and commands wait for it.
    void setBusy(bool on) { busy = on ? 1 : 0; }
    // The window has been through the closing questions already: nothing is left to ask.
    void closeAsked() { booChanged = false; }

    Dialogs &dialogs() const { return dlg(); }
    bool saveEntry() override { return Save_frmLog(); }
    const common::Services &entryServices() const override { return m_s.common; }
    // The key of the header row; 0 when none is held.
    qint64 logID() const;
    QString logType() const;

    // The control that wants the focus after a step ("txtFields", 0); empty array: none.
    struct Focus
    {
        QString array;
        int index = 0;
    };
    Focus takeFocusRequest();

    // ---- Opening, loading, closing
    void Form_Load();
    // False when the window must not be shown.
    bool Pop_frmForm(const OpenRequest &request);
    void New_frmLog();
    void Load_frmLog();
    void Load_DonorDefaults(qint64 &donorID);
    // True when the window may close (the lock is then released).
    bool Form_Unload();
    void Form_Activate();
    void Form_Deactivate() override;

    // ---- Save
    bool Save_frmLog();

    // ---- Commands: 0 Save and Close, 1 Delete, 2 New Receipt, 3 UnDo, 4 Search Grid, 5 Print,
    // 6 Receive / Create PreReceipt, 7 E-mail, 8 Print Pallet Tags, 9 View Pallet IDs,
    // 10 Notice, 11 Create an Order, 12 Confirm.
    enum class After { Stay, Unload };
    After cmdAction_Click(int index);

    // ---- Lines and totals
    void Calc_LogTotals();
    // Reads the lines of the header (the grid's rows).
    void Load_LogDetsGrid();
    const Recordset &lines() const { return m_lines; }
    QString linesLayoutName() const;
    // Double click or Enter on a line of the grid.
    void openLine(int row);
    // The add button of the grid, or the start of an empty receipt's lines.
    void addLine();
    void refreshApproval();
    // A quantity to receive typed into a purchase-order line; false after its message.
    bool editQtyToReceive(int row, const QString &text);

    // ---- Field events
    void txtFields_Change(int index, const QString &value);
    void chkFields_Click(int index, int state);
    void cmbFields_Click(int index, const QString &key);
    void cmbFields_Change(int index, const QString &text);
    void cmbFields1_Change(int index, const QString &text);
    void dtpFields_Change(int index, const QDateTime &value);
    void txtFields_LostFocus(int index);
    // Leaving the donor box. After returns Unload when the debit memo prompt was left empty.
    After cmbFields_LostFocus(int index);
    // Enter in a text box: handled here (a tab shown, a focus request), to be sent on as the
    // Tab key, or left to the box as a new line (Ctrl+Enter in the comments).
    enum class Enter { Handled, Tab, NewLine };
    Enter txtFields_Enter(int index, bool controlOnly);
    void SSTab1_Click(int tab);
    // The window brought a tab forward by itself (for a box that takes the focus).
    void showTab(int tab);
    // A right click: true when the context menu may open.
    bool contextMenu();

    // The view of pallets (View Pallet IDs) as its query, for tests.
    static QString palletListQuery(qint64 logID);
    // The menu's new-receipt command: refused (with its message) while bar coding is on.
    static bool newReceiptAllowed(const common::Services &s);

private:
    Dialogs &dlg() const;
    PgConnection &conn() const;
    void setPointer(bool busyPointer) const { m_s.common.setPointer(busyPointer); }
    void requestFocus(const QString &array, int index) { m_focus = {array, index}; }
    QString setting(const char *column) const;
    bool settingOn(const char *column) const;

    void resetControls();
    void showExisting();
    void newDefaults();
    void layoutByType();
    void setComboKey(int index, const QString &key);
    void setComboText(int index, const QString &text);
    bool checkHeader();
    // The period test of a write of the header dated `date`, by the settings as they stand:
    // read afresh into m_period (which the write then holds); true when the write may go on.
    bool periodAllows(const QDate &date);
    void writeHeader(qint64 &newKey);
    void releaseLock();
    void releaseEntryLock() override { releaseLock(); }
    bool takeOverRefused(qint64 key);

    void voidReceipt(After &after);
    void printReport(bool notice);
    void receive(After &after);
    void eMail();
    void createOrder();
    void confirm(After &after);
    void printPalletTags();
    void viewPalletIDs();
    bool debitMemoPrompt();
    bool runReport(const QString &file);

    // ---- Opening
    Variant PassSelected;

    // ---- Form state
    Recordset rstLog;   // the header row
    Recordset rstDonor; // the donor shown
    QString strLogSQL;
    QString strLockUser;
    QString strNewRef;
    QString strLogRef;
    int busy = 0;
    bool loadingGrid = false;
    qint64 lngPrevDonor = 0;

    Services m_s;
    ReceiptHeader m_h;
    ReceiptLook m_look;
    std::array<QList<queries::ListRow>, kCmb> m_lists;
    QList<queries::ListRow> m_foodDrives;
    Recordset m_settings;
    Recordset m_lines;
    common::EditMode m_auditMode{}; // the edit mode of the before-image the next update writes
    int m_listsVersion = 0;
    bool m_overridden = false; // the user overrode the closed period for the write at hand
    // The settings the write at hand goes by (the period, the debit-memo reference form).
    common::SaveSettings m_period;
    Focus m_focus;
};

} // namespace quiv::desk::receiving
