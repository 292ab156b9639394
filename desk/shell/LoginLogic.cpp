/*
 * Carries a sign-in from loading the lists to showing the main window, and handles the password
 * change, with the window's widgets left out. Form_Load restores the remembered connection before
 * the warehouse, because a change of connection replaces the warehouse list. cmdOK runs the
 * checks, fills the shared values behind SignInValues, and calls Select_System before anything
 * that reads m_rstSystem or the chosen business database. Database failures arrive as
 * DataServerError and are turned into a message plus a result that tells the window what to do
 * next.
 */
#include "desk/shell/LoginLogic.h"

#include "dataserver/ConnectionSecurity.h"
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PasswordRules.h"
#include "dataserver/Recordset.h"
#include "dataserver/clsSYSServer.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/shell/SignInJobs.h"
#include "desk/shell/Startup.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/settings/Settings.h"

#include <QDir>

namespace quiv::desk {
namespace {

// The section is shared by setting and saveSetting, so what cmdOK and Select_System store is what
// the next Form_Load finds.
const QString kSettings = QStringLiteral("Settings");

void saveSetting(const QString &key, const QString &value)
{
    settings::saveSetting(kProgramTitle, kSettings, key, value);
}

} // namespace

LoginLogic::LoginLogic(Services services)
    : SignInLogic(
        {kProgramTitle, {}, QStringLiteral("UserID not on file. See System Administrator!")}),
      m_s(std::move(services))
{}

// Dialogs given in Services take precedence over the program-wide ones; now() treats its clock the
// same way.
Dialogs &LoginLogic::dlg() const { return m_s.dialogs ? *m_s.dialogs : quiv::dialogs(); }

QDateTime LoginLogic::now() const { return m_s.now ? m_s.now() : nowLocal(); }

QString LoginLogic::setting(const QString &key, const QString &fallback)
{
    return settings::getSetting(kProgramTitle, kSettings, key, fallback);
}

QString LoginLogic::versionLabel() const
{
    return QStringLiteral("Local version: ") + m_s.revision;
}

// One fixed text whatever the error was; Form_Load, cmbDatabase_Change and cmdOK show the error
// itself through showError instead.
void LoginLogic::loginFailed()
{
    dlg().inform(QStringLiteral("Could NOT get a Login. Check to see that the QUIV Server is "
                                "running and try again!"),
                 {}, Dialogs::Icon::Critical);
}

void LoginLogic::Form_Load()
{
    try {
        // This first list includes inactive warehouses; the list read after a change of connection
        // does not.
        m_warehouses = LoginQueries::warehouses(*data(), false);
        m_connections = LoginQueries::connections(*sys());
    } catch (const DataServerError &e) {
        showError(dlg(), e, Dialogs::Icon::Critical);
    }

    // From here a failing step is passed over: the window opens in any case.
    m_storedUser = setting(QStringLiteral("User"));
    bool ok = false;
    // A missing setting counts as connection 1, while text that is no number leaves ok false and
    // selects nothing.
    const long stored = setting(QStringLiteral("SysID"), QStringLiteral("1")).toLong(&ok);
    // The stored connection is selected only if it is still in the list. With 3 stored and
    // connections 1 and 2 listed, the selection stays empty and the business database of start-up
    // remains in use.
    m_selectedSysID.reset();
    for (const ConnectionChoice &c : m_connections)
        if (ok && c.sysID == stored)
            m_selectedSysID = stored;
    // Another connection than start-up's: its own business database and warehouses.
    if (m_selectedSysID && *m_selectedSysID != currentSysID())
        cmbDatabase_Change(*m_selectedSysID);
    // Looked up after the change of connection, so that the ID is sought in the list the user will
    // see. An empty setting does not convert, and so leads to the default warehouse.
    const long warehouse = setting(QStringLiteral("WarehouseID")).toLong(&ok);
    if (!ok || !selectWarehouse(warehouse))
        selectDefaultWarehouse();

    if (currentSysID() == 0)
        currentSysID() = 1;
    try {
        // Start-up has just read this record to connect with; a later sign-in reads it again.
        std::optional<Recordset> handed =
            data() ? data()->takeSystemRecord(sys()->Connect_String(), currentSysID())
                   : std::nullopt;
        // A record handed over by the data server saves a query; otherwise it is read by its
        // SysID.
        const Recordset record =
            handed ? std::move(*handed) : LoginQueries::connectionRecord(*sys(), currentSysID());
        // An empty record gives an empty folder, the same outcome as a failed read.
        m_sharedFolder =
            record.eof() ? QString() : record.Fields(QStringLiteral("EXEPath")).toString();
    } catch (const DataServerError &) {
        m_sharedFolder.clear();
    }
    // A connection that is absent or not open is passed as a null pointer.
    warnOfPlainText(dlg(),
                    {sys() && sys()->isOpen() ? &sys()->connection() : nullptr,
                     data() && data()->isOpen() ? &data()->connection() : nullptr},
                    kProgramTitle);
}

bool LoginLogic::cmbDatabase_Change(long sysID)
{
    try {
        data()->Set_SysID(sysID);
        data()->OpenCon_Data();
        // Moves the shared SysID along with the connection, so that a later Form_Load or password
        // change without a chosen connection starts from this one.
        currentSysID() = sysID;
        *m_s.values.connectData = data()->Connect_String();
        m_warehouses = LoginQueries::warehouses(*data(), true);
    } catch (const DataServerError &e) {
        showError(dlg(), e, Dialogs::Icon::Critical);
        return false;
    }
    // Reached only when the steps above succeeded, so after a failure the former selection of
    // connection and warehouse stands.
    m_selectedSysID = sysID;
    selectDefaultWarehouse();
    return true;
}

bool LoginLogic::selectWarehouse(long id)
{
    // Cleared first: an ID that is not in the list leaves no warehouse selected rather than the
    // previous one.
    m_selectedWarehouse.reset();
    for (const WarehouseChoice &w : m_warehouses)
        if (w.id == id)
            m_selectedWarehouse = id;
    return m_selectedWarehouse.has_value();
}

// With warehouses 4 and 7 nothing is selected and the user has to choose; with 4 alone, 4 is
// selected.
void LoginLogic::selectDefaultWarehouse()
{
    // Warehouse 1, or the one warehouse of a site that has only one.
    if (!selectWarehouse(1) && m_warehouses.size() == 1)
        m_selectedWarehouse = m_warehouses.first().id;
}

// Catches nothing itself: cmdOK, beginPasswordChange and confirmPasswordChange each call it inside
// a try block. It leaves currentSysID() alone, which cmdOK sets on its own before the call.
void LoginLogic::Select_System(long sysID)
{
    saveSetting(QStringLiteral("SysID"), QString::number(sysID));
    data()->Set_SysID(sysID);
    data()->OpenCon_Data();
    m_rstSystem = LoginQueries::connectionRecord(*sys(), sysID);
}

bool LoginLogic::systemOpen() const { return sys() != nullptr; }

Recordset LoginLogic::findUser(const QString &userName, long sysID)
{
    return LoginQueries::userRow(*sys(), userName, sysID);
}

bool LoginLogic::passwordMatches(const Recordset &user, const QString &, long,
                                 const QString &password)
{
    return LoginQueries::passwordMatches(*sys(), user, password);
}

// Returning a result instead of nullopt refuses the sign-in; Stay keeps the window open so that
// the user can change the password.
std::optional<LoginLogic::Result> LoginLogic::passwordChangeRequired(const QString &, long)
{
    dlg().inform(QStringLiteral("Your must change your password before you can log in. "
                                "Please press change password"),
                 {}, Dialogs::Icon::None);
    return Result::Stay;
}

void LoginLogic::checksFailed(const DataServerError &) { loginFailed(); }

// The checks come in the order user, warehouse, account, and the first refusal is returned before
// any shared value is written. Afterwards a DataServerError at any step, even once the main window
// is up, ends the program.
LoginLogic::Result LoginLogic::cmdOK(const QString &userName, const QString &password,
                                     std::optional<long> sysID,
                                     std::optional<WarehouseChoice> warehouse)
{
    Recordset user;
    // Also fills the user row, which the account check, the rights flags and the password's age
    // below depend on.
    if (const std::optional<Result> refused = checkUser(userName, password, sysID, user))
        return *refused;
    if (!warehouse) {
        dlg().inform(QStringLiteral("Please select a warehouse!"), QStringLiteral("Login"),
                     Dialogs::Icon::None);
        return Result::RetryWarehouse;
    }
    // From here on sysID is dereferenced, so it must hold a value by now.
    if (const std::optional<Result> refused = checkAccount(user, userName, *sysID))
        return *refused;

    try {
        const SignInValues &v = m_s.values;
        *v.machineName = m_s.machineName ? m_s.machineName() : QString();
        *v.userName = userName;
        currentSysID() = *sysID;
        *v.transDatesOverride = flagOf(user, "TransDatesOverride");
        if (m_s.userFolder) {
            const QString folder = m_s.userFolder(userName);
            if (!folder.isEmpty())
                QDir().mkpath(folder);
        }
        *v.warehouseID = warehouse->id;
        *v.warehouseName = warehouse->name;
        saveSetting(QStringLiteral("User"), userName);
        saveSetting(QStringLiteral("WarehouseID"), QString::number(warehouse->id));
        // Must come before the lines below: it reads the record that holds the report folders and
        // password rules, and opens the database that the connection string and settings row are
        // taken from.
        Select_System(*sysID);

        *v.customReportsPath =
            m_rstSystem.eof() ? QString()
                              : m_rstSystem.Fields(QStringLiteral("CustomReportsPath")).toString();
        *v.reportsPath = m_rstSystem.eof()
                             ? QString()
                             : m_rstSystem.Fields(QStringLiteral("ReportsPath")).toString();
        *v.connectData = data()->Connect_String();
        *v.settings = LoginQueries::settingsRow(*data());
        *v.user = user;

        // The password's age, when the connection record asks for changes.
        const Variant last = user.Fields(QStringLiteral("LastPasswordChange"));
        // Counts whole calendar days and refuses only above the limit. With a limit of 30, a
        // password changed on 1 March passes on 31 March (30 days) and is refused on 10 April (40
        // days). A user without a recorded change date is not held up here. Stay leaves before the
        // jobs and the main window.
        if (flagOf(m_rstSystem, "RequirePasswordChange") && !last.isNull() && !last.isEmpty()
            && last.toDate().date().daysTo(now().date())
                   > m_rstSystem.Fields(QStringLiteral("PasswordChangeDays")).toLong()) {
            dlg().inform(QStringLiteral("You must change your password!"), {}, Dialogs::Icon::None);
            return Result::Stay;
        }

        runSignInJobs();
        if (m_s.showMainWindow)
            m_s.showMainWindow();

        // This second instance is only asked whether reminders are due, so it gets neither the
        // system server nor the permission check.
        SignInJobs reminders({data(), nullptr, &dlg(), *v.userName, *v.machineName, {}, now()});
        if (reminders.hasDueReminders() && m_s.showReminders)
            m_s.showReminders();
    } catch (const DataServerError &e) {
        showError(dlg(), e, Dialogs::Icon::Critical);
        return Result::EndProgram;
    }
    return Result::SignedIn;
}

// Needs the user name, machine name and settings row that cmdOK has stored by then. Errors pass
// through to cmdOK, so a failing job skips those after it as well as the main window.
void LoginLogic::runSignInJobs()
{
    const SignInValues &v = m_s.values;
    SignInJobs jobs({data(), sys(), &dlg(), *v.userName, *v.machineName, m_s.hasPermission, now()});
    jobs.identifySession();
    jobs.clearOwnRecordLocks();
    jobs.removeEmptyPlacements();
    jobs.Create_MonitoringReminders(*v.settings);
    jobs.Review_AgencyPickups();
}

bool LoginLogic::beginPasswordChange(std::optional<long> sysID)
{
    try {
        // Without a chosen connection the current one is used, as in confirmPasswordChange.
        Select_System(sysID.value_or(currentSysID()));
    } catch (const DataServerError &) {
        loginFailed();
        return false;
    }
    return true;
}

// Checks in order that the user exists, that the old password matches and that the new one keeps
// the rules, then stores it. Each failed check gives its own message and Refused, leaving the
// window open for another try; a database error gives EndProgram.
LoginLogic::ChangeResult LoginLogic::confirmPasswordChange(const QString &userName,
                                                           const QString &oldPassword,
                                                           const QString &newPassword,
                                                           const QString &confirmation,
                                                           std::optional<long> sysID)
{
    const long key = sysID.value_or(currentSysID());
    try {
        Select_System(key);
        const Recordset user = LoginQueries::userRow(*sys(), userName, key);
        if (user.eof()) {
            dlg().inform(QStringLiteral("UserID not on file. See System Administrator!"), {},
                         Dialogs::Icon::Warning);
            return ChangeResult::Refused;
        }
        if (!LoginQueries::passwordMatches(*sys(), user, oldPassword)) {
            dlg().inform(QStringLiteral("OLD Password is incorrect! Please try again."), {},
                         Dialogs::Icon::Warning);
            return ChangeResult::Refused;
        }

        // The rules belong to the connection record, so they are read under the same key as the
        // user. They are applied after the old password, whose error is thus reported first.
        const PasswordRules rules = PasswordRules::read(sys()->connection(), key);
        const PasswordRuleBreach breach =
            client::newPasswordBreach(newPassword, confirmation, rules);
        if (breach.broken()) {
            dlg().inform(breach.message, {},
                         breach.exclamation ? Dialogs::Icon::Warning : Dialogs::Icon::None);
            return ChangeResult::Refused;
        }

        // The old password is handed over again, and a false result is reported in the same words
        // as the failed check above.
        if (!LoginQueries::storePassword(*sys(), userName, key, oldPassword, newPassword,
                                         now().date())) {
            dlg().inform(QStringLiteral("OLD Password is incorrect! Please try again."), {},
                         Dialogs::Icon::Warning);
            return ChangeResult::Refused;
        }
    } catch (const DataServerError &) {
        loginFailed();
        return ChangeResult::EndProgram;
    }
    return ChangeResult::Changed;
}

void LoginLogic::passwordChanged()
{
    dlg().inform(client::kPasswordChanged, {}, Dialogs::Icon::None);
}

} // namespace quiv::desk
