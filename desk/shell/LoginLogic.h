#pragma once

#include "desk/shell/LoginQueries.h"
#include "desk/shell/SignInValues.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace quiv {
class Dialogs;
}

namespace quiv::desk {

// The sign-in window without its widgets: the lists to choose from, the values remembered in
// the settings, the checks of OK, the password change and the jobs of a good sign-in.
class LoginLogic : public client::SignInLogic
{
public:
    struct Services
    {
        SignInValues values; // the signed-in user's values are set here
        Dialogs *dialogs = nullptr;
        QString revision; // this program's revision text
        // Get_UserFolder: the signed-in user's data folder, made when missing.
        std::function<QString(const QString &userName)> userFolder;
        std::function<QString()> machineName;
        // Check_Permission without its refusal message (the pickup review asks it).
        std::function<bool(const QString &key)> hasPermission;
        std::function<QDateTime()> now; // default: the workstation's clock
        std::function<void()> showMainWindow;
        // Show_Reminders("ShowAllReminders"), when the user has reminders due.
        std::function<void()> showReminders;
    };

    enum class ChangeResult {
        Refused,    // told why; the three password boxes are cleared, focus on the old one
        Changed,    // stored: back to sign-in mode, then passwordChanged()
        EndProgram, // the system database failed
    };

    explicit LoginLogic(Services services);

    // Form_Load: the warehouses and connections, the values remembered in the settings and the
    // connection record whose program folder the version check uses.
    void Form_Load();
    const QList<WarehouseChoice> &warehouses() const { return m_warehouses; }
    const QList<ConnectionChoice> &connections() const { return m_connections; }
    QString storedUserName() const { return m_storedUser; }
    std::optional<long> selectedSysID() const { return m_selectedSysID; }
    std::optional<long> selectedWarehouseID() const { return m_selectedWarehouse; }
    const QString &revision() const { return m_s.revision; }
    Dialogs &dlg() const;
    // "Local version: " and the revision text.
    QString versionLabel() const;
    // EXEPath of the connection record read at load: where the version file is kept.
    QString sharedFolder() const { return m_sharedFolder; }

    // Change of the database combo: the business database of that connection record, its
    // active warehouses, warehouse 1 preselected. False when it could not be opened (then
    // nothing changed).
    bool cmbDatabase_Change(long sysID);

    // OK. The user name and password reach the database only as parameters.
    Result cmdOK(const QString &userName, const QString &password, std::optional<long> sysID,
                 std::optional<WarehouseChoice> warehouse);

    // Select_System: remembers the chosen connection record, opens its business database and
    // reads the record (password rules, report folders).
    void Select_System(long sysID);

    // "Change Password" in sign-in mode: false when the program must end.
    bool beginPasswordChange(std::optional<long> sysID);
    // "Confirm Change": the old password, then the rules of the connection record.
    ChangeResult confirmPasswordChange(const QString &userName, const QString &oldPassword,
                                       const QString &newPassword, const QString &confirmation,
                                       std::optional<long> sysID);
    // The notice after a stored change, once the window is back in sign-in mode.
    void passwordChanged();

    // The program title's section of the settings that the window remembers.
    static QString setting(const QString &key, const QString &fallback = {});

private:
    Dialogs &messages() const override { return dlg(); }
    bool systemOpen() const override;
    Recordset findUser(const QString &userName, long sysID) override;
    bool passwordMatches(const Recordset &user, const QString &userName, long sysID,
                         const QString &password) override;
    std::optional<Result> passwordChangeRequired(const QString &userName, long sysID) override;
    void checksFailed(const DataServerError &e) override;

    clsDataServer *data() const { return m_s.values.data->get(); }
    clsSYSServer *sys() const { return m_s.values.sys->get(); }
    long &currentSysID() const { return *m_s.values.sysID; }
    QDateTime now() const;
    void loginFailed();
    // Chooses that warehouse when the list has it; false when it has not.
    bool selectWarehouse(long id);
    // With no remembered warehouse in the list: warehouse 1, or the only one listed.
    void selectDefaultWarehouse();
    void runSignInJobs();

    Services m_s;
    QList<WarehouseChoice> m_warehouses;
    QList<ConnectionChoice> m_connections;
    QString m_storedUser;
    std::optional<long> m_selectedSysID;
    std::optional<long> m_selectedWarehouse;
    QString m_sharedFolder;
    Recordset m_rstSystem; // the chosen connection record (Select_System)
};

} // namespace quiv::desk
