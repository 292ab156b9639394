#pragma once

#include "dataserver/ServersFwd.h"

#include <QString>
#include <QStringList>

namespace quiv::console {

// "Menu Group Maintenance" without its widgets: the menu groups of the current connection and
// the catalogue entries each one grants (tblMenuGroup rows).
class MenuGroupLogic
{
public:
    struct Services
    {
        clsSYSServer *sys = nullptr;
        Dialogs *dialogs = nullptr;
        long sysID = 1; // current connection
    };

    explicit MenuGroupLogic(Services services);

    // A catalogue entry as the lists show it ("12- &Agency"), and its key read back.
    static QString itemText(const QString &menuID, const QString &description);
    static QString itemKey(const QString &item);
    // The menu groups of a connection, by name (User Maintenance chooses from them too).
    static QStringList groupNames(clsSYSServer &sys, long sysID);

    // Fills the group chooser; the first group read becomes the current one while there is none.
    void LoadGroups();
    // "Available Menus": the whole catalogue.
    void LoadAvailableMenus();
    // A click of the group chooser: shows the group.
    void cmbGroupID_Click(const QString &group);
    // The window became active: groups and lists are read again, the current group shown.
    void Form_Activate();

    // Move buttons: 0 ">", 1 ">>", 2 "<", 3 "<<" (delete the group). The selections are the
    // items selected in "Available Menus" and in "Menus in this Group".
    void cmdAction1_Click(int index, const QStringList &selectedAvailable = {},
                          const QStringList &selectedInGroup = {});
    // Tool bar: 1 "Delete Group", 2 "New Group".
    void cmdAction_Click(int index);

    // The new-group box's text, as the user types it.
    const QString &txtGroupID() const { return m_newGroup; }
    void txtGroupID_Change(const QString &text) { m_newGroup = text; }

    const QStringList &groups() const { return m_groups; }
    // The group chosen in the chooser; empty when none.
    const QString &chosenGroup() const { return m_chosen; }
    const QString &currentGroup() const { return m_current; }
    // The new-group box covers the chooser.
    bool namingNewGroup() const { return m_naming; }
    // Both lists, sorted by their text.
    const QStringList &lstAvailMenus() const { return m_available; }
    const QStringList &lstMenus() const { return m_inGroup; }

private:
    Dialogs &dlg() const;
    clsSYSServer &sys() const;
    void showGroup(const QString &group);
    // Registers the typed name as the chosen group; false when the move is to stop.
    bool registerNewGroup();
    void grant(QStringList items); // by value: callers pass the lists themselves
    void revoke(QStringList items);
    // Sends `sql` ($1 the chosen group, $2 the connection, $3 the items' catalogue keys as a
    // JSON list), then moves the items from the list `from` to the list `to`.
    void moveItems(const QStringList &items, const QString &sql, QStringList &from,
                   QStringList &to);
    void deleteGroup();
    void sortLists();
    void report(const std::exception &e) const;

    Services m_s;
    QStringList m_groups;
    QString m_chosen;
    QString m_current;
    QStringList m_available;
    QStringList m_inGroup;
    QString m_newGroup;
    bool m_naming = false;
    // A command is running: an activation meanwhile (a question box closing) reads nothing.
    int m_running = 0;
};

} // namespace quiv::console
