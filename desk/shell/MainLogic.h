#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/ServersFwd.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace quiv::desk {

// One entry the menu rows give the main window: a pull-down (with its entries) or a command.
struct MenuEntry
{
    QString menuID;  // tblMenu.MenuID; empty for a user query
    QString key;     // the command key: MenuName, or "mnuQuery" + the query's key
    QString caption; // with "&" before the access letter
    bool isMenu = false;
    QList<MenuEntry> entries;
};

// What the user chose to see of the bars, kept per user.
struct BarSettings
{
    bool menuMap = true;
    bool editBar = true;
    bool statusBar = true;
    int menuMapWidth = 1000; // twips
};

// A saved window position in twips; a value that was missing or not a number stays unset.
struct WindowPlace
{
    std::optional<double> left, top, width, height;
};

// The main window's own work without its widgets: load, closing check, shut-down, the menus from
// the menu rows and the standard commands that need no widget.
class MainLogic
{
public:
    struct Services
    {
        clsDataServer *data = nullptr;
        clsSYSServer *sys = nullptr;
        Dialogs *dialogs = nullptr;
        QString programTitle = QStringLiteral("quivdesk");
        QString userName;
        long sysID = 1;
        QString serverName;
        // The user's folder (report copies, layout files); empty: none.
        std::function<QString()> userFolder;
        // gAutoVoidRunning: the tray job is voiding expired web-portal orders.
        std::function<bool()> autoVoidRunning;
        // Asks for the signed-in user's default label printers of the current warehouse.
        std::function<void()> setBCPrinters;
        // Lets the user switch the default warehouse.
        std::function<void()> setDefaultWarehouse;
        // The address of the maker's support site; empty: none is set up.
        QString supportSite;
    };

    explicit MainLogic(Services services);

    const Services &services() const { return m_s; }

    static QString caption(const QString &warehouseName, const QString &userName);

    // The sixteen code lists the agency and donor forms take their combo boxes from; raises
    // what the data server raises.
    static QString codeListStatement(int index);
    std::array<Recordset, 16> loadCodeLists() const;

    WindowPlace savedPlace() const;
    void savePlace(double left, double top, double width, double height) const;

    // Record locks of the user, left by an earlier run or held by another copy; errors ignored.
    void removeUserLocks() const;
    // Report copies (*.rpt) in the user's folder.
    void deleteReportCopies() const;
    // Recomputes the stored payment sums of the orders whose sum differs from their payments;
    // the keys of the orders repaired.
    QList<long> repairPaymentSums() const;
    static bool isTestDatabase(const QString &connectData);

    // The closing check: false, after a message, while the tray job voids expired orders.
    bool queryUnload() const;

    BarSettings readBarSettings() const;
    void saveBarDisplayed(const QString &valueName, bool shown) const;

    // The user's menu rows (and saved queries under each query group) as pull-downs, in
    // MenuID text order; entries whose parent the user does not hold are left out.
    QList<MenuEntry> buildMenus() const;
    // The saved queries of a query group the user may run: own ones and everybody's public ones.
    QList<MenuEntry> userQueries(const QString &group, const QString &editMenuID) const;

    // Standard commands that need no widget.
    void HelpSetKeyDelay() const;
    void HelpInstallHelp() const;
    void DeleteUGDs() const;
    // Replaces the user's label printers of the warehouse (the current one: it may have changed
    // since the window loaded).
    void SetBCPrinters(long warehouseID) const;
    void SetWarehouse() const;
    bool askNewGeneralLedgerCopy() const;
    QString supportPage() const;

private:
    Dialogs &dlg() const;

    Services m_s;
};

} // namespace quiv::desk
