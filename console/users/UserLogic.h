#pragma once

#include "dataserver/PasswordRules.h"
#include "dataserver/Recordset.h"
#include "dataserver/ServersFwd.h"
#include "dataserver/Variant.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>

namespace quiv::console {

// One user as the controls of "User Maintenance" hold it.
struct UserRecord
{
    static constexpr int kFlags = 8;

    QString cmbUserName; // the user shown, as named in the chooser
    QString txtUserName;
    QString txtPassword;
    QString cmbGroupID;
    Variant cmbWarehouse; // key of the chosen warehouse; Null when none
    QString txtFullName;
    QString txtEmail;
    std::array<bool, kFlags> chkFields{};
    int signInFailures = 0; // wrong passwords in a row since the last right one; shown only
};

// "User Maintenance" without its widgets: the users of the current connection, one shown at a
// time, their rights, group and password, and the settings audit of the period-override right.
class UserLogic
{
public:
    static constexpr int kFlags = UserRecord::kFlags;
    static const std::array<const char *, kFlags> kFlagColumns;
    static const std::array<const char *, kFlags> kFlagCaptions;
    // Index of "Allow Override of Orvindale Close/End  Dates".
    static constexpr int kOverrideFlag = 1;
    // The account the connection editor creates in every connection.
    static inline const QString kAdministrator = QStringLiteral("Administrator");
    static inline const QString kAdministratorGroup = QStringLiteral("ADMINISTRATOR");

    struct Services
    {
        clsSYSServer *sys = nullptr;   // users, groups, password rules
        clsDataServer *data = nullptr; // warehouses, settings audit; a save runs on its connection
        Dialogs *dialogs = nullptr;
        QString userName; // signed-in administrator
        long sysID = 1;   // current connection
    };

    struct Warehouse
    {
        qint64 id = 0;
        QString name;
    };

    explicit UserLogic(Services services);

    // Opening: the group and warehouse lists, then the first user of the connection.
    void Form_Load();
    void OpenUserList();
    void ShowFirstUser();
    // Fills the values from the user named by cmbUserName.
    void LoadUser();
    // Validates and writes the user shown; true when written (or when no user is shown).
    bool SaveUser();

    // Tool bar: 0 "&Save and Close", 1 "Delete", 2 "New User", 3 "Undo". True when the window
    // is to close.
    bool cmdAction_Click(int index);
    // The user chose a name in the user chooser: the user shown is saved, the chosen one loaded.
    void cmbUserName_Click(const QString &name);
    // Closing the window: true when it may close (after saving when the user asks to).
    bool QueryUnload();

    // The values of the controls as the window shows them.
    const UserRecord &record() const { return m_r; }
    // The user's edits of the boxes; each marks the user changed.
    void txtUserName_Change(const QString &value);
    void txtPassword_Change(const QString &value);
    void cmbGroupID_Change(const QString &value);
    void cmbWarehouse_Click(const Variant &warehouseID); // Null: none
    void txtFullName_Change(const QString &value);
    void txtEmail_Change(const QString &value);
    void chkFields_Click(int index, bool checked);

    // The user edited a value.
    void setChanged() { m_changed = true; }
    bool changed() const { return m_changed; }
    // A new user is being entered: the user-name box covers the chooser.
    bool enteringNewUser() const { return m_newUser; }
    // The user-name box wants the focus (after "New User" or a refused save).
    bool wantsUserNameFocus() const { return m_focusUserName; }
    // The group chooser wants the focus (a new user saved without a group).
    bool wantsGroupFocus() const { return m_focusGroup; }

    const QStringList &userNames() const { return m_userNames; }
    const QStringList &groups() const { return m_groups; }
    const QList<Warehouse> &warehouses() const { return m_warehouses; }

private:
    Dialogs &dlg() const;
    // The servers; a missing one raises as a connection that is not open.
    clsSYSServer &sys() const;
    clsDataServer &data() const;
    void NewUser();
    void DeleteUser();
    QString userTable();
    void clearValues();
    // A user's edit: the value, and the user changed.
    template<class T>
    void edit(T &field, const T &value)
    {
        field = value;
        m_changed = true;
    }

    Services m_s;
    UserRecord m_r;
    Recordset m_users;
    QStringList m_userNames;
    QStringList m_groups;
    QList<Warehouse> m_warehouses;
    QString m_sysSchema;
    // The row shown, as read: the save writes only when nobody changed it meanwhile.
    QString m_current;
    QList<Variant> m_original;
    bool m_newUser = false;
    bool m_changed = false;
    bool m_deleting = false;
    bool m_focusUserName = false;
    bool m_focusGroup = false;
};

} // namespace quiv::console
