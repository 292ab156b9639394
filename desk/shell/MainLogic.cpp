/*
 * Does the main window's work that needs no widget: it keeps window settings, clears up what
 * earlier runs left, turns the database's menu rows into a tree of pull-downs and carries out some
 * standard commands. Servers, dialogs and callbacks come in through m_s, filled at construction;
 * the methods keep no results, so a repeated call reads its data again. The longest path is
 * buildMenus, which filters and sorts the user's rows and hangs each under its parent, with
 * userQueries supplying the saved queries. The callbacks are optional and are tested before they
 * are called.
 */
#include "desk/shell/MainLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/clsSYSServer.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/settings/Settings.h"
#include "platform/ui/CommandGuard.h"

#include <QDir>
#include <QHash>
#include <QUrl>

#include <algorithm>

namespace quiv::desk {

namespace {

// Section for values that do not depend on who signs in, such as the window place and the key
// delay. The bar settings use the user name as their section instead.
const QString kSettings = QStringLiteral("Settings");

// VB's CBool on a stored text: "True"/"False" in any case, or a number (non-zero is True).
std::optional<bool> toBoolean(const QString &text)
{
    // "true", " FALSE " and "-1" are all understood; a text such as "yes" gives no value, so the
    // caller picks the fallback.
    const QString t = text.trimmed();
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
        return false;
    bool ok = false;
    const double n = t.toDouble(&ok);
    if (ok)
        return n != 0;
    return std::nullopt;
}

// Reads numbers with the point as decimal sign whatever the regional settings, which matches what
// savePlace writes. Empty text or "12 cm" gives no value rather than zero, so a missing setting
// cannot pass for a real 0.
std::optional<double> toNumber(const QString &text)
{
    bool ok = false;
    const double n = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(n) : std::nullopt;
}

// Permission entries that share the menu's numbering but are never menu entries.
bool isPermissionOnly(const QString &menuID)
{
    return menuID == QLatin1String("154") || menuID == QLatin1String("181");
}

} // namespace

// The pointers in the services are not owned and must outlive this object. Only removeUserLocks
// copes with a null data server; the other methods use data, sys and dialogs without a test.
MainLogic::MainLogic(Services services) : m_s(std::move(services)) {}

Dialogs &MainLogic::dlg() const { return *m_s.dialogs; }

QString MainLogic::caption(const QString &warehouseName, const QString &userName)
{
    return QStringLiteral("ZARN Orvindale - ") + warehouseName + QStringLiteral(" - ") + userName;
}

QString MainLogic::codeListStatement(int index)
{
    // Indexed by list number. The null places 0, 7 and 8 belong to lists with tables of their own,
    // and the switch must catch them before the default branch reads this array.
    static const char *const kCodeTypes[16] = {
        nullptr, "AgActivity",     "AgGrp",     "AgTyp",      "AgSiz",    "AgPsz",
        "AgSsz", nullptr,          nullptr,     "AgCity",     "AgCounty", "AgState",
        "AgFed", "AgStateSenator", "AgCityRep", "AgCountyRep"};
    switch (index) {
    case 0:
        return QStringLiteral("Select BranchName, BranchID From tblBranch");
    case 7:
        return QStringLiteral(
            "Select ServiceFeeName, ServiceFeeID From tblServiceFee ORDER BY ServiceFeeName");
    case 8:
        return QStringLiteral("Select MarkupName, MarkupID From tblMarkup ORDER BY MarkupName");
    default:
        // Keeps the array access below in bounds; any other number yields an empty statement.
        // Index 9, for example, selects the codes of type 'AgCity'.
        if (index < 0 || index > 15)
            return {};
        return QStringLiteral("Select CodeName, CodeID From tblCode Where CodeTypeID = '%1' "
                              "ORDER BY CodeName")
            .arg(QLatin1String(kCodeTypes[index]));
    }
}

std::array<Recordset, 16> MainLogic::loadCodeLists() const
{
    std::array<Recordset, 16> lists;
    // A list's place in the array is its number in codeListStatement, so renumbering the cases
    // there moves the lists for every user of the array. An exception leaves the loop at once and
    // no partly filled array is returned.
    for (int i = 0; i < 16; ++i)
        m_s.data->GetRst_Static(codeListStatement(i), lists[size_t(i)]);
    return lists;
}

WindowPlace MainLogic::savedPlace() const
{
    auto read = [this](const char *key) {
        return toNumber(settings::getSetting(m_s.programTitle, kSettings, QLatin1String(key)));
    };
    // The order must follow the fields of WindowPlace: left, top, width, height. Each value is
    // read by itself, so one bad text leaves only its own field unset.
    return {read("MainLeft"), read("MainTop"), read("MainWidth"), read("MainHeight")};
}

void MainLogic::savePlace(double left, double top, double width, double height) const
{
    const std::pair<const char *, double> values[] = {
        {"MainLeft", left}, {"MainTop", top}, {"MainWidth", width}, {"MainHeight", height}};
    // Seven significant digits are kept: 12345.678 is stored as "12345.68". The names must stay
    // the same as those savedPlace reads.
    for (const auto &[key, value] : values)
        settings::saveSetting(m_s.programTitle, kSettings, QLatin1String(key),
                              QString::number(value, 'g', 7));
}

void MainLogic::removeUserLocks() const
{
    if (!m_s.data || m_s.userName.isEmpty())
        return;
    // Nothing may escape from here, whatever its type: failing to remove locks must not stop the
    // caller's own work.
    try {
        m_s.data->RecordLockRemove(QString(), m_s.userName);
    } catch (...) {
        // The next load's clean-up takes what is left.
    }
}

void MainLogic::deleteReportCopies() const
{
    const QString folder = m_s.userFolder ? m_s.userFolder() : QString();
    // An empty path would make QDir stand for the program's working directory, and the loop would
    // then delete the report files found there.
    if (folder.isEmpty())
        return;
    QDir dir(folder);
    // The names are collected before the first removal. Subfolders are not searched, and a file
    // that cannot be removed is passed over without a message.
    for (const QString &file : dir.entryList({QStringLiteral("*.rpt")}, QDir::Files))
        dir.remove(file);
}

// Finds the differing orders with one query, then has the data server recompute them one by one.
// The inner join leaves out orders without payment rows. IS DISTINCT FROM also catches an order
// whose stored sum is null, which a plain <> would miss. Each COALESCE stands inside the sum
// because null plus a number is null: a row with amount 50 and no discount must count as 50, not
// drop out.
QList<long> MainLogic::repairPaymentSums() const
{
    QList<long> repaired;
    Recordset rs;
    try {
        m_s.data->GetRst_Static(
            QStringLiteral("SELECT tblOrder.OrderID, tblOrder.OrderRef, tblOrder.SumPayments, "
                           "SUM(COALESCE(tblOrderPayments.Amount, 0) + "
                           "COALESCE(tblOrderPayments.Discount, 0)) "
                           "AS SumAmount "
                           "FROM tblOrder INNER JOIN tblOrderPayments "
                           "ON tblOrder.OrderID = tblOrderPayments.OrderID "
                           "GROUP BY tblOrder.OrderID, tblOrder.OrderRef, tblOrder.SumPayments "
                           "HAVING tblOrder.SumPayments IS DISTINCT FROM "
                           "SUM(COALESCE(tblOrderPayments.Amount, 0) + "
                           "COALESCE(tblOrderPayments.Discount, 0))"),
            rs);
    } catch (const DataServerError &) {
        // If the search itself fails, the caller gets an empty list, the same answer as when no
        // sum differed.
        return repaired;
    }
    for (rs.MoveFirst(); !rs.eof(); rs.MoveNext()) {
        const long order = long(rs.Fields(QStringLiteral("OrderID")).toLong());
        // A failure is told by the data server; the next order is still repaired.
        try {
            // Only orders for which the data server reports success enter the result; a false
            // answer is passed over without a journal line.
            if (m_s.data->Update_Sum_Payment(order))
                repaired.append(order);
        } catch (const DataServerError &e) {
            ui::journal(QStringLiteral("Payment sum of order %1 not repaired: ").arg(order)
                        + e.display());
        }
    }
    return repaired;
}

bool MainLogic::isTestDatabase(const QString &connectData)
{
    // Looks for the capitals anywhere in the connection text: "TESTDATA2" counts as a test
    // database, "TestData" does not.
    return connectData.contains(QLatin1String("TESTDATA"), Qt::CaseSensitive);
}

bool MainLogic::queryUnload() const
{
    // With no callback set, nothing is taken to be running and the window may close.
    if (m_s.autoVoidRunning && m_s.autoVoidRunning()) {
        dlg().inform(
            QStringLiteral("Checking OWW Orders to be Voided! Please try again in a few minutes."),
            {}, Dialogs::Icon::None);
        return false;
    }
    return true;
}

BarSettings MainLogic::readBarSettings() const
{
    // A stored value that is not a Boolean leaves the flag off, as it is when the program starts.
    BarSettings b;
    // The user name is the section, so each user has separate flags. A value never stored reads as
    // "True", and the bars therefore show for a new user.
    auto flag = [this](const char *name) {
        const QString v = settings::getSetting(m_s.programTitle, m_s.userName, QLatin1String(name),
                                               QStringLiteral("True"));
        return toBoolean(v).value_or(false);
    };
    b.menuMap = flag("MenuMapDisplayed");
    b.editBar = flag("EditBarDisplayed");
    b.statusBar = flag("StatusBarDisplayed");
    const QString width = settings::getSetting(
        m_s.programTitle, m_s.userName, QStringLiteral("MenuMapWidth"), QStringLiteral("1000"));
    bool ok = false;
    const int w = width.trimmed().toInt(&ok);
    // The two fallbacks differ: a width never stored gives 1000 through the default above, while a
    // stored text that is no whole number, such as "12.5", gives 2100.
    b.menuMapWidth = ok ? w : 2100;
    return b;
}

void MainLogic::saveBarDisplayed(const QString &valueName, bool shown) const
{
    // Writes the words toBoolean understands. The name must be one that readBarSettings asks for,
    // or the choice is not found at the next start.
    settings::saveSetting(m_s.programTitle, m_s.userName, valueName,
                          shown ? QStringLiteral("True") : QStringLiteral("False"));
}

// Rights come through the user's group, and both joins hold to the same SysID, so a group's rights
// on another connection do not count. A disabled user gets no rows and thus no menus. Description
// becomes the caption, which is why rows without one are skipped.
QList<MenuEntry> MainLogic::buildMenus() const
{
    // The user's rows of the current connection, with the whole catalogue's keys for the child
    // counts: a parent whose children are all withheld still shows, as an empty pull-down.
    const Recordset rows = m_s.sys->connection().query(
        QStringLiteral(
            "SELECT tblMenu.MenuID, tblMenu.MenuName, tblMenu.Description "
            "FROM tblMenu INNER JOIN tblMenuGroup ON tblMenu.MenuID = tblMenuGroup.MenuID "
            "AND tblMenuGroup.SysID = $1 "
            "INNER JOIN tblUser ON tblMenuGroup.GroupID = tblUser.GroupID "
            "AND tblMenuGroup.SysID = tblUser.SysID "
            "WHERE tblUser.UserName = $2 AND tblUser.UserDisabled = 0 "
            "AND tblMenu.Description IS NOT NULL"),
        {qint64(m_s.sysID), m_s.userName});
    const Recordset catalogue =
        m_s.sys->connection().query(QStringLiteral("SELECT MenuID FROM tblMenu"));
    QStringList all;
    for (int i = 0; i < catalogue.RecordCount(); ++i)
        all.append(catalogue.value(i, 0).toString());

    struct Row
    {
        QString id, name, description;
    };
    QList<Row> mine;
    for (int i = 0; i < rows.RecordCount(); ++i) {
        const QString id = rows.value(i, 0).toString();
        // Tab permissions ("800" and on, as text) and the two detail permissions are no entries.
        if (id.isEmpty() || id.compare(QLatin1String("800")) >= 0 || isPermissionOnly(id))
            continue;
        mine.append({id, rows.value(i, 1).toString(), rows.value(i, 2).toString()});
    }
    // Text order: "210" before "22".
    std::sort(mine.begin(), mine.end(),
              [](const Row &a, const Row &b) { return a.id.compare(b.id) < 0; });

    // Tests a text range over the whole catalogue. For "2" the range is "21" to "29": "21" and the
    // deeper "215" fall inside, "20" and "291" do not.
    auto hasChildren = [&all](const QString &id) {
        const QString low = id + QLatin1Char('1'), high = id + QLatin1Char('9');
        return std::any_of(all.begin(), all.end(), [&](const QString &c) {
            return !isPermissionOnly(c) && c.compare(low) >= 0 && c.compare(high) <= 0;
        });
    };

    QList<MenuEntry> top;
    // The pull-downs made so far by MenuID; an entry goes into its parent's (the MenuID one
    // character shorter). An entry whose parent the user does not hold is left out.
    QHash<QString, QList<int>> pathOf;
    // Walks the stored indexes down from the top list. Paths are kept instead of pointers because
    // appending to a QList may move its elements, which would leave a kept pointer dangling.
    auto entryAt = [&top](const QList<int> &path) -> MenuEntry & {
        MenuEntry *e = &top[path.first()];
        for (int i = 1; i < path.size(); ++i)
            e = &e->entries[path[i]];
        return *e;
    };
    for (const Row &r : mine) {
        MenuEntry entry{r.id, r.name, r.description, hasChildren(r.id), {}};
        if (r.id.size() == 1) {
            // A leaf on the menu bar has no pull-down to sit in.
            if (!entry.isMenu)
                continue;
            top.append(entry);
            pathOf.insert(r.id, {int(top.size()) - 1});
            continue;
        }
        // Dropping the last character gives the parent: "215" looks for "21". Only pull-downs are
        // entered in pathOf, so a row below a plain command or below a skipped row is left out as
        // well, and so are its own children.
        const auto parent = pathOf.constFind(r.id.left(r.id.size() - 1));
        if (parent == pathOf.constEnd())
            continue;
        const QList<int> parentPath = *parent;
        MenuEntry &into = entryAt(parentPath);
        // The edit entry of a query group follows the group's saved queries.
        if (!entry.isMenu && r.id.size() == 3 && r.id.startsWith(QLatin1Char('5'))
            && r.name.startsWith(QLatin1String("mnuQueryEdit")))
            into.entries.append(userQueries(r.name.mid(12), r.id));
        into.entries.append(entry);
        // Taken after both appends, so the index is right even when other entries were put in
        // first.
        if (entry.isMenu)
            pathOf.insert(r.id, parentPath + QList<int>{int(into.entries.size()) - 1});
    }
    return top;
}

// Query rows are numbered from 1 behind the edit entry's MenuID: under "511" the third becomes
// "5113". The command key uses the query's own ID instead, so query 42 has the key "mnuQuery42",
// which fits the prefix MenuCommands keeps for user queries.
QList<MenuEntry> MainLogic::userQueries(const QString &group, const QString &editMenuID) const
{
    QList<MenuEntry> queries;
    const Recordset rs = m_s.data->connection().query(
        QStringLiteral("SELECT tblUserQuery.UserQueryID, tblUserQuery.UsersQueryName "
                       "FROM tblUserQuery INNER JOIN tblQueryTemplate "
                       "ON tblUserQuery.QueryTemplateID = tblQueryTemplate.QueryTemplateID "
                       "WHERE tblQueryTemplate.QueryGroup = $1 "
                       "AND (tblUserQuery.UserName = $2 OR tblUserQuery.Private = 0) "
                       "ORDER BY tblUserQuery.UserQueryID"),
        {group, m_s.userName});
    for (int i = 0; i < rs.RecordCount(); ++i)
        queries.append({editMenuID + QString::number(i + 1),
                        QStringLiteral("mnuQuery") + rs.value(i, 0).toString().trimmed(),
                        rs.value(i, 1).toString(),
                        false,
                        {}});
    return queries;
}

void MainLogic::HelpSetKeyDelay() const
{
    QString delay =
        settings::getSetting(m_s.programTitle, kSettings, QStringLiteral("KeyDelay")).trimmed();
    if (delay.isEmpty())
        delay = QStringLiteral("750");
    const QString answer = dlg().input(
        QStringLiteral("If you are not drilling down in the data grids correctly, try increasing "
                       "the delay time by 100 and retest by closing the grid and reloading it."),
        QStringLiteral("Enter the Delay Time"), delay);
    // An empty answer or one that is not a number, such as "750 ms", leaves the stored delay as it
    // was, without a message.
    if (answer.isEmpty() || !toNumber(answer))
        return;
    settings::saveSetting(m_s.programTitle, kSettings, QStringLiteral("KeyDelay"), answer);
}

void MainLogic::HelpInstallHelp() const
{
    // Only the host of the address is shown, without scheme or path.
    const QString site = m_s.supportSite.isEmpty() ? QStringLiteral("the support web site")
                                                   : QUrl(m_s.supportSite).host();
    const QString server = m_s.serverName.isEmpty() ? QStringLiteral("YourServer") : m_s.serverName;
    dlg().inform(QStringLiteral("Orvindale Help must now be installed seperately either from ")
                     + site + QStringLiteral(" or from ") + QStringLiteral("\\\\") + server
                     + QStringLiteral("\\ZARN"),
                 QStringLiteral("Orvindale Help"), Dialogs::Icon::None);
}

void MainLogic::DeleteUGDs() const
{
    if (!dlg().askYesNo(QStringLiteral("Do you want to delete the UGD files?")))
        return;
    const QString folder = m_s.userFolder ? m_s.userFolder() : QString();
    // Same guard as in deleteReportCopies: an empty path would mean the working directory.
    if (!folder.isEmpty()) {
        QDir dir(folder);
        for (const QString &file : dir.entryList({QStringLiteral("*.ugd")}, QDir::Files))
            dir.remove(file);
    }
    dlg().inform(QStringLiteral("Your UGD files have been deleted!"), {},
                 Dialogs::Icon::Information);
}

void MainLogic::SetBCPrinters(long warehouseID) const
{
    if (!dlg().askYesNo(QStringLiteral("Do you want to set default Bar Code printers?")))
        return;
    // Only the current warehouse's rows make way: the user is asked for this warehouse's
    // printers alone, and the choices made in other warehouses stay.
    m_s.data->connection().execute(
        QStringLiteral("DELETE FROM tblUserXBCPrinter WHERE UserName = $1 AND WarehouseID = $2"),
        {m_s.userName, qint64(warehouseID)});
    // Must follow the delete above: run the other way round, the delete would also take rows just
    // added for this user and warehouse.
    if (m_s.setBCPrinters)
        m_s.setBCPrinters();
    dlg().inform(QStringLiteral("Default Bar-Code Printers have been set."), {},
                 Dialogs::Icon::Information);
}

void MainLogic::SetWarehouse() const
{
    if (!dlg().askYesNo(QStringLiteral("Do you want to change your default warehouse?")))
        return;
    if (m_s.setDefaultWarehouse)
        m_s.setDefaultWarehouse();
}

// Only asks; starting the copy and shutting down are left to the caller.
bool MainLogic::askNewGeneralLedgerCopy() const
{
    return dlg().askYesNo(
        QStringLiteral("This program will shut down to make way for a new one.\n"
                       "Wait for the prompt that tells you to restart the software!\n\n"
                       "Do you want a new copy of the General Ledger Software ?"),
        QStringLiteral("Copy New General Ledger Software"));
}

QString MainLogic::supportPage() const
{
    // An empty result tells the caller that no support site is set up.
    if (m_s.supportSite.trimmed().isEmpty())
        return {};
    QString site = m_s.supportSite.trimmed();
    // Removes every slash at the end, so the page path below, which brings its own, is joined with
    // exactly one.
    while (site.endsWith(QLatin1Char('/')))
        site.chop(1);
    return site + QStringLiteral("/html/webexsupport.htm");
}

} // namespace quiv::desk
