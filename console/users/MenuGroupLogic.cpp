/*
 * Keeps two lists for the chosen group, the catalogue entries it grants and those it does not, and
 * moves entries between them by inserting or deleting tblMenuGroup rows. Choosing a group,
 * activating the window or a failed command reads both lists again through showGroup, while a
 * successful move only shifts the entries in memory. A new group starts in memory alone: the tool
 * bar begins naming mode, the next move button registers the typed name, and the first entry
 * granted puts the group in the database.
 */
#include "console/users/MenuGroupLogic.h"

#include "client/GivenServers.h"
#include "client/RecordCommand.h"
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/clsSYSServer.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/BusyCursor.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>

#include <algorithm>

namespace quiv::console {

namespace {

// Packs all keys into one statement parameter, whatever their number: 12 and 7 become ["12","7"],
// which the SQL unpacks again with jsonb_array_elements_text.
QString jsonList(const QStringList &keys)
{
    return QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(keys)).toJson(QJsonDocument::Compact));
}

void addItem(QStringList &list, const QString &item)
{
    if (!list.contains(item))
        list.append(item);
}

// The selected entries that are still in the list they were selected from, in their order.
QStringList stillListed(const QStringList &selected, const QStringList &list)
{
    QStringList items;
    for (const QString &item : selected)
        if (list.contains(item))
            items.append(item);
    return items;
}

} // namespace

MenuGroupLogic::MenuGroupLogic(Services services) : m_s(services) {}

Dialogs &MenuGroupLogic::dlg() const { return client::dialogsOf(m_s.dialogs); }

clsSYSServer &MenuGroupLogic::sys() const { return client::systemServer(m_s.sys); }

void MenuGroupLogic::report(const std::exception &e) const
{
    dlg().inform(numberedText(e), {}, Dialogs::Icon::Critical);
}

QString MenuGroupLogic::itemText(const QString &menuID, const QString &description)
{
    return menuID + QStringLiteral("- ") + description;
}

// The key ends at the first dash: in "12- &Agency" the dash is at position 2, so "12" comes back.
// A text without a dash is returned whole.
QString MenuGroupLogic::itemKey(const QString &item)
{
    const qsizetype dash = item.indexOf(QLatin1Char('-'));
    return dash < 0 ? item : item.left(dash);
}

// The order is that of text, not of numbers, so "10- ..." comes before "2- ...".
void MenuGroupLogic::sortLists()
{
    // As a sorted list box orders its items: by text, letter case ignored.
    const auto byText = [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    };
    std::sort(m_available.begin(), m_available.end(), byText);
    std::sort(m_inGroup.begin(), m_inGroup.end(), byText);
}

// A group is known only by its grants, one row for each entry, so DISTINCT turns five grants of a
// group into one name. A read error passes to the caller.
QStringList MenuGroupLogic::groupNames(clsSYSServer &sys, long sysID)
{
    Recordset r;
    sys.GetRst_SYS(QStringLiteral("Select DISTINCT GroupID From tblMenuGroup where "
                                  "Sysid=%1 Order By GroupID")
                       .arg(sql::number(qint64(sysID))),
                   r);
    QStringList names;
    for (; !r.eof(); r.MoveNext())
        names.append(r.Fields(0).toString());
    return names;
}

// m_chosen is cleared but m_current is kept, so that the caller can show the same group again.
// After a failed read the group list is empty.
void MenuGroupLogic::LoadGroups()
{
    const ui::BusyCursor busy;
    m_groups.clear();
    m_chosen.clear();
    try {
        m_groups = groupNames(sys(), m_s.sysID);
        for (const QString &group : std::as_const(m_groups))
            if (m_current.isEmpty())
                m_current = group;
    } catch (const DataServerError &) {
        // The window shows what it could read.
    }
}

// Does not catch a DataServerError; the list has been emptied by then, and the caller decides
// whether to report it.
void MenuGroupLogic::LoadAvailableMenus()
{
    const ui::BusyCursor busy;
    m_available.clear();
    Recordset r;
    sys().GetRst_SYS(QStringLiteral("Select * From tblMenu Order By MenuID"), r);
    for (; !r.eof(); r.MoveNext())
        addItem(m_available, itemText(r.Fields(QStringLiteral("MenuID")).toString(),
                                      r.Fields(QStringLiteral("Description")).toString()));
    sortLists();
}

// Starts from the whole catalogue and takes out what the group grants. The removal compares whole
// texts, so both reads must build their items with itemText from the same columns.
void MenuGroupLogic::showGroup(const QString &group)
{
    m_inGroup.clear();
    LoadAvailableMenus();
    Recordset r = sys().connection().query(
        QStringLiteral("SELECT DISTINCT tblMenu.MenuID, tblMenu.Description, tblMenuGroup.GroupID "
                       "FROM tblMenu INNER JOIN tblMenuGroup ON tblMenu.MenuID = "
                       "tblMenuGroup.MenuID WHERE tblMenuGroup.GroupID = $1 AND "
                       "tblMenuGroup.SysID = $2"),
        {group, qint64(m_s.sysID)});
    for (; !r.eof(); r.MoveNext()) {
        const QString item = itemText(r.Fields(0).toString(), r.Fields(1).toString());
        addItem(m_inGroup, item);
        m_available.removeAll(item);
    }
    sortLists();
    // Set last, so a failed read leaves the former current group in place.
    m_current = group;
}

void MenuGroupLogic::cmbGroupID_Click(const QString &group)
{
    // While a new group is being named the chooser must not replace the lists prepared for it.
    if (m_naming || group.isEmpty())
        return;
    m_chosen = group;
    try {
        showGroup(group);
    } catch (const DataServerError &e) {
        report(e);
    }
}

void MenuGroupLogic::Form_Activate()
{
    if (m_running)
        return;
    LoadGroups();
    // The current group may have lost its last grant since it was shown; the first group takes its
    // place, or an empty name when there are no groups.
    if (!m_groups.contains(m_current))
        m_current = m_groups.value(0);
    try {
        if (!m_current.isEmpty()) {
            // Also restores m_chosen, which LoadGroups has just cleared.
            cmbGroupID_Click(m_current);
        } else if (!m_naming) {
            m_inGroup.clear();
            LoadAvailableMenus();
        }
    } catch (const DataServerError &) {
        // The window shows what it could read.
    }
}

// Writes nothing to the database. An empty name stops the move and leaves naming mode on; a name
// already listed stops it too, but shows the existing group. Typing "sales" registers "SALES", or
// finds "Sales" if that is there.
bool MenuGroupLogic::registerNewGroup()
{
    if (m_newGroup.isEmpty())
        return false;
    const QString name = m_newGroup.toUpper();
    // Group names are compared as the database compares them: letter case ignored.
    for (qsizetype i = m_groups.size() - 1; i >= 0; --i) {
        if (m_groups[i].compare(name, Qt::CaseInsensitive) == 0) {
            dlg().inform(QStringLiteral("Already on File!"));
            // Must come before the click, which does nothing while naming is on.
            m_naming = false;
            cmbGroupID_Click(m_groups[i]);
            return false;
        }
    }
    m_groups.append(name);
    m_chosen = name;
    m_current = name;
    m_naming = false;
    return true;
}

void MenuGroupLogic::moveItems(const QStringList &items, const QString &sql, QStringList &from,
                               QStringList &to)
{
    QStringList keys;
    for (const QString &item : items)
        keys.append(itemKey(item));
    // The statement runs before the lists change: if it throws, both still show the state before
    // the move.
    sys().connection().execute(sql, {m_chosen, qint64(m_s.sysID), jsonList(keys)});
    for (const QString &item : items) {
        addItem(to, item);
        from.removeAll(item);
    }
    sortLists();
}

void MenuGroupLogic::grant(QStringList items)
{
    // A grant that another administrator added meanwhile is already what was asked for.
    moveItems(items,
              QStringLiteral("INSERT INTO tblMenuGroup (GroupID, MenuID, SysID) "
                             "SELECT $1, k, $2 FROM jsonb_array_elements_text($3::jsonb) AS k "
                             "ON CONFLICT DO NOTHING"),
              m_available, m_inGroup);
}

// The items are a copy because moveItems removes entries from m_inGroup while it loops over them.
void MenuGroupLogic::revoke(QStringList items)
{
    moveItems(items,
              QStringLiteral("DELETE FROM tblMenuGroup WHERE GroupID = $1 AND SysID = $2 AND "
                             "MenuID IN (SELECT jsonb_array_elements_text($3::jsonb))"),
              m_inGroup, m_available);
}

// The group has no row of its own here, so deleting its listed grants is what deletes it. A failed
// revoke leaves through the exception, before the group is taken from the chooser.
void MenuGroupLogic::deleteGroup()
{
    if (!dlg().askYesNoDefaultNo(QStringLiteral("OK to Delete Group?")))
        return;
    if (!m_inGroup.isEmpty())
        revoke(m_inGroup);
    m_groups.removeAll(m_chosen);
    m_chosen.clear();
    // With no current group, LoadGroups picks the first one that remains.
    m_current.clear();
    LoadGroups();
    if (!m_current.isEmpty())
        cmbGroupID_Click(m_current);
}

void MenuGroupLogic::cmdAction1_Click(int index, const QStringList &selectedAvailable,
                                      const QStringList &selectedInGroup)
{
    if (m_chosen.isEmpty() && !m_naming)
        return;
    ++m_running;
    // The guard lowers the count on every way out, including the early return below and an
    // exception.
    const auto done = qScopeGuard([this] { --m_running; });
    // The first move after "New Group" settles the name, since grant and revoke write under
    // m_chosen.
    if (m_naming && !registerNewGroup())
        return;

    const ui::BusyCursor busy;
    try {
        switch (index) {
        case 0:
            if (const QStringList items = stillListed(selectedAvailable, m_available);
                !items.isEmpty())
                grant(items);
            break;
        case 1:
            if (!m_available.isEmpty())
                grant(m_available);
            break;
        case 2:
            if (const QStringList items = stillListed(selectedInGroup, m_inGroup); !items.isEmpty())
                revoke(items);
            break;
        case 3:
            deleteGroup();
            break;
        default:
            break;
        }
    } catch (const DataServerError &e) {
        // Nothing of the failed statement was written; the lists show the database again.
        report(e);
        // Reads the lists again for the same group.
        if (!m_chosen.isEmpty())
            cmbGroupID_Click(m_chosen);
    }
}

void MenuGroupLogic::cmdAction_Click(int index)
{
    if (index == client::kDelete) {
        cmdAction1_Click(3);
    } else if (index == client::kNewRecord) {
        m_inGroup.clear();
        try {
            LoadAvailableMenus();
        } catch (const DataServerError &e) {
            report(e);
        }
        // Clears the text of an earlier naming, so that a move without a newly typed name stops in
        // registerNewGroup. Naming starts even if the catalogue could not be read.
        m_newGroup.clear();
        m_naming = true;
    }
}

} // namespace quiv::console
