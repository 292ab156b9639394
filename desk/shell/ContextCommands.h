#pragma once

#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>

class QWidget;

namespace quiv {
class Dialogs;
class clsDataServer;
} // namespace quiv

namespace quiv::desk {

class FormRegistry;
struct Globals;

// What the context commands need of the program. The windows they open come by name through
// the form registry (see the names below); the routines of later folders come as hooks that
// those folders fill with addContextServices. A command whose window or routine is missing is
// not available: its menu item is greyed.
struct ContextServices
{
    clsDataServer *data = nullptr;
    Dialogs *dialogs = nullptr;
    // The context state (gSelectedID and its kin) and the signed-in user's values.
    Globals *globals = nullptr;
    // Registry the windows are opened through; registry() throws std::logic_error without one.
    FormRegistry *forms = nullptr;

    // The main window's standard commands: the four fixed items of the menu.
    std::function<void(const QString &key)> menuAction;
    // The main window's mouse pointer: true the hourglass, false the default.
    std::function<void(bool busy)> pointer;
    // Shows a built form modally and returns when it has closed.
    std::function<void(QWidget *form)> showModal;
    // PassSelected of the open entry form of that name; 0 when none is open.
    std::function<long(const QString &form)> passSelected;
    // Runs command button `index` of the open entry form of that name, as a click would.
    std::function<void(const QString &form, int index)> formCommand;

    // Check_Permission: whether the user may use a function; tells a refusal when asked to.
    std::function<bool(const QString &key, bool showMessage)> hasPermission;
    // Find_Product: the product of a reference; false after its own message.
    std::function<bool(const QString &reference, long &productID, const QString &mode)> findProduct;
    // Run_Report with the program's usual values and report group "Order".
    std::function<void(const QString &outputMode, const QString &reportFile,
                       const QString &selectionFormula)>
        runReport;
    // Print_Label of the data server; quantity 1.
    std::function<void(const QString &tagType, const QString &statement)> printLabel;

    // Lists of the list windows.
    std::function<void(const QString &key, long recordID)> showAudits;
    std::function<void(const QString &key, long partyID)> showNewReminder;
    std::function<void(const QString &key, long partyID)> showCorrespondence;
    // A new correspondence entry ("Phone Call Log", "Meeting Log") of a donor or an agency.
    std::function<void(long partyID, const QString &transDesc, const QString &partyKind)>
        newCorrespondenceEntry;
    std::function<void()> showCompletedReminders;
    // The main window's correspondence runs.
    std::function<void(const QString &partyKind, const QString &partyCondition)>
        sendCorrespondenceLetter;
    std::function<void(long partyID, const QString &partyKind)> sendEmailCorrespondence;
    std::function<void(const QString &key, long followUpID)> followUpPopupAction;
    // PassTrans of the reminder entry form: the reminder it holds, 0 for none.
    std::function<long()> reminderInForm;
    // ApplyCredits of an order (the credit memos with a balance, offered for the order).
    std::function<void(long orderID)> applyCredits;
    // Marks (true) or unmarks the selected rows of the active list window.
    std::function<void(bool mark)> markSelectedRows;
    // Apply_MembershipFee over the agencies the active user-query list shows.
    std::function<void(double fee)> applyMembershipFee;
    // The user-query columns dialog for a query's menu key and, when confirmed, the query run
    // again in place of the active list window.
    std::function<void(const QString &queryKey)> editQueryColumns;

    // The order-line form: its product, the line's product category and the order's
    // warehouse; false when no product or category is chosen.
    std::function<bool(long &productID, long &productCatID, long &warehouseID)> orderLineProduct;
    // The order-line form shows its receipt lines again.
    std::function<void()> refreshOrderLineLogs;
    // The cash-receipt form: true when its agency box holds an entry; otherwise the agency is
    // chosen there and the box gets the focus.
    std::function<bool(long agencyID)> depositAgencyChosen;

    Dialogs &dlg() const;
    FormRegistry &registry() const;
    void setPointer(bool busy) const
    {
        if (pointer)
            pointer(busy);
    }
};

// Registered names of the windows the commands open. Each is opened with OpenRequest::selected
// holding the record key (gSelectedID) and pass["Mode"] the mode text, where a mode is named.
namespace window {
inline const char *const kAgencyAR = "ShowAgencyAR";        // AgencyInquiry, AgencyAR, ...
inline const char *const kDonorList = "ShowDonorList";      // DonorInquiry
inline const char *const kProductList = "Show_ProductList"; // ProductInquiry
inline const char *const kGrantList = "ShowGrantList";      // GrantInquiry, AgencyGrants, ...
inline const char *const kOrderInquiry = "OrderInquiry";    // OrderInquiry
inline const char *const kOrderLists = "OrderLists";        // AgencyOrders, ProductOrders, ...
inline const char *const kReceiptInquiry = "Show_ReceiptInquiry"; // ReceiptInquiry
inline const char *const kReceiptSearch = "Show_ReceiptSearch";   // DonorReceipts, ...
inline const char *const kPalletInquiry = "Show_PalletInquiry";   // PalletInquiry, LocationInquiry
inline const char *const kLimitList = "ShowLimitList";            // AgencyLimits, ProductLimits
inline const char *const kAgencySchedule = "ShowAgencySchedule";  // modal, today's date
inline const char *const kAgencyUserGroups = "ShowAgencyUserGroups";
// Entry forms, built with their Pass properties in OpenRequest::pass and shown modally.
inline const char *const kPlacement = "frmReceiptDetDet";
inline const char *const kReceiptLine = "frmReceiptDet";
inline const char *const kProductInfo = "frmProductInfo";
inline const char *const kGroupEmail = "frmInquiry"; // pass PassName, PassSQL0
// Read by commands: the open forms whose records or commands they use.
inline const char *const kOrderForm = "frmOrder";
inline const char *const kOrderLineForm = "frmOrderDet";
inline const char *const kDepositForm = "frmARDeposit";
} // namespace window

// The two ways a command key arrives: the shared pop-up menu of the main window, or the menu
// strip of the interop list window (whose row is the record; see the guard in run()).
enum class ContextRoute { PopUp, Interop };

class FindCommands;

// The context commands by key: the key table of both routes.
class ContextCommands
{
public:
    explicit ContextCommands(ContextServices services);
    ~ContextCommands();

    const ContextServices &services() const { return m_s; }

    // Whether the route knows the key and what it opens or calls exists.
    bool available(const QString &key, ContextRoute route = ContextRoute::PopUp) const;
    // Runs the command of a key; a key the route does not know does nothing.
    void run(const QString &key, ContextRoute route = ContextRoute::PopUp);

    // Opens a registered window with a record key and a mode; false when it is not registered.
    bool openWindow(const QString &name, long recordID, const QString &mode = {}) const;

private:
    long selectedID() const;
    long formRecord(const QString &form) const;
    bool runFrameCommand(const QString &key, ContextRoute route);
    bool runDonorCommand(const QString &key, ContextRoute route);
    bool runRecordCommand(const QString &key, ContextRoute route);
    void cashReceiptPrint();
    void printTag(const QString &key);
    void editProductInfo();

    ContextServices m_s;
    std::unique_ptr<FindCommands> m_find;
};

// Lets a folder fill the hooks it owns, from its registration function at start-up.
void addContextServices(std::function<void(ContextServices &)> fill);
// Fills every hook the folders registered into `services`.
void fillContextServices(ContextServices &services);

// LetsPopUpMenu of the main window: shows the shared context menu for a context name (what is
// under the pointer is in the context state already). Nothing happens before the main window
// has its menu.
void LetsPopUpMenu(const QString &context);
void setContextMenuHandler(std::function<void(const QString &context)> handler);

// InteropMenuStrip of the main window: runs the command the interop grid's menu strip chose,
// for the row the list put into gSelectedID. Nothing happens before the main window has its
// menu.
void InteropMenuStrip(const QString &key);
void setInteropMenuStripHandler(std::function<void(const QString &key)> handler);

} // namespace quiv::desk
