/*
 * Reads, checks and writes the users of one connection for a window that shows one at a time. The
 * list query fills a recordset, LoadUser() copies the row named by cmbUserName into the record and
 * keeps its values as read, and the window's edits change the record and set the changed flag.
 * SaveUser() compares the row with those kept values before it overwrites it, then reads the list
 * again and reloads. Warehouses and saves go through the business connection, while the list, the
 * password rules and deletions use the system connection.
 */
#include "console/users/UserLogic.h"

#include "client/GivenServers.h"
#include "client/RecordCommand.h"
#include "client/SaveQuestion.h"
#include "console/users/MenuGroupLogic.h"
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PasswordHash.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/clsSYSServer.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/BusyCursor.h"

#include <QScopeGuard>

namespace quiv::console {

// The position is the contract here: entry i is the column of check box i, has its caption at i in
// kFlagCaptions, and stands at kValues + i in m_original. TransDatesOverride has to stay at index
// 1, because kOverrideFlag picks it for the audit.
const std::array<const char *, UserLogic::kFlags> UserLogic::kFlagColumns = {
    "UserDisabled",      "TransDatesOverride",    "UserAllowChangePrice", "UserAllowChangeSFee",
    "UserAllowChangeDV", "UserAllowDeleteLogDet", "UserHideSetToZero",    "PasswordChangeRequired"};

const std::array<const char *, UserLogic::kFlags> UserLogic::kFlagCaptions = {
    "Account Disabled",
    "Allow Override of Orvindale Close/End  Dates",
    "Allow Change of Price on Orders",
    "Allow Change of Service Fee on Orders",
    "Allow Change of Donor Value on Receipts",
    "Allow Delete of Receipt (Log) Details",
    "Hide the Set to Zero boxes on Orders",
    "Require Password Change"};

namespace {

// The columns a save writes besides the key, in this order; the flags follow them.
const char *const kValueColumns[] = {"GroupID", "WarehouseID", "FullName", "EMail"};
// Must equal the number of entries in kValueColumns, since it is the offset of the flags in
// m_original: flag 0 is at 4 and flag 7 at 11. A new value column needs this number raised, and a
// matching entry in the values list of SaveUser().
constexpr int kValues = 4;

const QString kRowChanged = QStringLiteral(
    "Row cannot be located for updating. Some values may have been changed since it was last "
    "read.");

} // namespace

UserLogic::UserLogic(Services services) : m_s(std::move(services)) {}

Dialogs &UserLogic::dlg() const { return client::dialogsOf(m_s.dialogs); }

clsSYSServer &UserLogic::sys() const { return client::systemServer(m_s.sys); }

clsDataServer &UserLogic::data() const { return client::businessServer(m_s.data); }

// tblUser as the business connection reaches it, by the system schema's name.
QString UserLogic::userTable()
{
    // Asked once and then kept; an empty string means not asked yet. The name is needed because
    // the save runs on the business connection, where a bare tblUser need not resolve to the
    // system schema.
    if (m_sysSchema.isEmpty())
        m_sysSchema = sys()
                          .connection()
                          .query(QStringLiteral("SELECT current_schema()"))
                          .Fields(0)
                          .toString();
    return sql::identifier(m_sysSchema) + QStringLiteral(".tblUser");
}

void UserLogic::Form_Load()
{
    // Both lists are emptied first, so a second load does not append to the first. If the groups
    // cannot be read, the warehouses are not tried either, but the first user is still shown after
    // the message.
    m_groups.clear();
    m_warehouses.clear();
    try {
        m_groups = MenuGroupLogic::groupNames(sys(), m_s.sysID);
        Recordset warehouses;
        data().GetRst_Static(QStringLiteral("Select * From tblWarehouse Order By "
                                            "WarehouseName"),
                             warehouses);
        for (; !warehouses.eof(); warehouses.MoveNext())
            m_warehouses.append({warehouses.Fields(QStringLiteral("WarehouseID")).toLong(),
                                 warehouses.Fields(QStringLiteral("WarehouseName")).toString()});
    } catch (const DataServerError &e) {
        showError(dlg(), e);
    }
    ShowFirstUser();
}

void UserLogic::OpenUserList()
{
    // The left join keeps users without a row in tblSignInAttempt, and COALESCE turns their
    // missing count into 0. Errors are left to the callers, each of which reports them in its own
    // way.
    sys().GetRst_SYS(QStringLiteral("Select u.*, COALESCE(a.Failures, 0) AS SignInFailures "
                                    "From tblUser u LEFT JOIN tblSignInAttempt a "
                                    "ON a.UserName = u.UserName AND a.SysID = u.SysID "
                                    "where u.SysID=%1 Order by u.UserName")
                         .arg(sql::number(qint64(m_s.sysID))),
                     m_users);
    m_userNames.clear();
    for (int i = 0; i < m_users.RecordCount(); ++i)
        m_userNames.append(
            m_users.value(i, m_users.fieldIndex(QStringLiteral("UserName"))).toString());
}

void UserLogic::ShowFirstUser()
{
    const ui::BusyCursor busy;
    try {
        OpenUserList();
    } catch (const DataServerError &e) {
        showError(dlg(), e);
        return;
    }
    // With no users this is an empty name; LoadUser() then finds no row and leaves the values
    // blank.
    m_r.cmbUserName = m_userNames.value(0);
    LoadUser();
}

// Leaves cmbUserName alone, because LoadUser() has already used it to find the row and it still
// names the user shown.
void UserLogic::clearValues()
{
    m_r.txtUserName.clear();
    m_r.txtPassword.clear();
    m_r.cmbGroupID.clear();
    m_r.cmbWarehouse = Variant::null();
    m_r.txtFullName.clear();
    m_r.txtEmail.clear();
    m_r.chkFields.fill(false);
    m_r.signInFailures = 0;
}

void UserLogic::LoadUser()
{
    const auto restore = qScopeGuard([] { ui::restorePointer(); });
    try {
        if (!m_users.isOpen())
            OpenUserList();
        // Stays -1 when no row has exactly this name, compared with case. The values then stay
        // blank and m_current stays empty, which makes SaveUser() return true without writing.
        int row = -1;
        const int nameColumn = m_users.fieldIndex(QStringLiteral("UserName"));
        for (int i = 0; i < m_users.RecordCount() && row < 0; ++i)
            if (m_users.value(i, nameColumn).toString() == m_r.cmbUserName)
                row = i;

        clearValues();
        m_original.clear();
        m_current.clear();
        m_focusUserName = false;
        m_focusGroup = false;
        if (row >= 0) {
            // Recordset positions count from 1 while the row index counts from 0, so row 0 is
            // position 1.
            m_users.setAbsolutePosition(row + 1);
            m_current = m_r.cmbUserName;
            // The order of these two loops fixes the layout of m_original: four values, then eight
            // flags. The indexes below and the comparison in SaveUser() depend on it.
            for (const char *column : kValueColumns)
                m_original.append(m_users.Fields(QLatin1String(column)));
            for (const char *column : kFlagColumns)
                m_original.append(m_users.Fields(QLatin1String(column)));
            m_r.cmbGroupID = m_original[0].toString();
            const Variant warehouse = m_original[1];
            // The stored key is taken over only if it is among the warehouses loaded. Otherwise
            // the chooser stays Null, and SaveUser() refuses the user until a warehouse is picked.
            for (const Warehouse &w : std::as_const(m_warehouses))
                if (!warehouse.isNull() && w.id == warehouse.toLong())
                    m_r.cmbWarehouse = Variant(w.id);
            m_r.txtFullName = m_original[2].toString();
            m_r.txtEmail = m_original[3].toString();
            m_r.signInFailures = int(m_users.Fields(QStringLiteral("SignInFailures")).toLong());
            // A Null flag shows as off and any number other than zero as on. m_original keeps the
            // Null itself, so the comparison on save still matches the row.
            for (int i = 0; i < kFlags; ++i)
                m_r.chkFields[i] =
                    !m_original[kValues + i].isNull() && m_original[kValues + i].toDouble() != 0;
        }
        m_changed = false;
    } catch (const DataServerError &e) {
        showError(dlg(), e, Joiner::Hyphen);
    }
}

// Runs all checks first, then writes in one transaction, then reads the list and the user again. A
// failed check returns false with the entry untouched; where a focus flag is set, it tells the
// window which box to go to.
bool UserLogic::SaveUser()
{
    m_focusUserName = false;
    m_focusGroup = false;
    if (!m_newUser && m_current.isEmpty())
        return true; // no user shown: nothing to write

    if (m_r.cmbWarehouse.isNull() || m_r.cmbWarehouse.isEmpty()) {
        dlg().inform(QStringLiteral("Default Warehouse cannot be blank!"), {}, Dialogs::Icon::None);
        return false;
    }
    if (m_newUser && m_r.txtUserName.isEmpty()) {
        dlg().inform(QStringLiteral("Username cannot be blank!"));
        m_focusUserName = true;
        return false;
    }
    // A new user is given its rights on purpose, never the administrator's by default.
    if (m_newUser && m_r.cmbGroupID.trimmed().isEmpty()) {
        dlg().inform(QStringLiteral("Menu Group cannot be blank!"));
        m_focusGroup = true;
        return false;
    }
    // An existing user is addressed by the name it was loaded under, so a save never renames one.
    const QString name = m_newUser ? m_r.txtUserName : m_current;

    // A new user always gets a password; an existing one only when one was typed. Either way
    // it has to obey the connection's rules before anything is written.
    const bool setPassword = m_newUser || !m_r.txtPassword.isEmpty();
    if (setPassword) {
        PasswordRules rules;
        try {
            rules = PasswordRules::read(sys().connection(), m_s.sysID);
        } catch (const DataServerError &e) {
            dlg().inform(e.description(), {}, Dialogs::Icon::Information);
            return false;
        }
        // For a new user an empty password comes here too, so the rules decide whether it is
        // accepted.
        const PasswordRuleBreach breach = checkPasswordRules(m_r.txtPassword, rules);
        if (breach.broken()) {
            dlg().inform(breach.message, {},
                         breach.exclamation ? Dialogs::Icon::Warning : Dialogs::Icon::None);
            return false;
        }
    }

    // A new user counts as having had the right off, so creating one with it on writes an audit
    // row and creating one without it does not.
    const bool oldOverride =
        !m_newUser && !m_original.isEmpty() && m_original[kValues + kOverrideFlag].toDouble() != 0;
    try {
        PgConnection &c = data().connection();
        const QString table = userTable();
        // The user row and the audit row of its override right go together or not at all.
        Transaction tx(c);
        // The audit row carries the value before the change: switching the right on stores 0,
        // switching it off stores 1.
        if (m_r.chkFields[kOverrideFlag] != oldOverride) {
            c.execute(QStringLiteral("INSERT INTO tblFoodbankAudit (TransactionDate, Comment, "
                                     "UserName, TransDatesOverride) VALUES ($1, $2, $3, $4)"),
                      {nowLocal(),
                       QStringLiteral("tblUser change to Allow Override of Orvindale Close Date "
                                      "by ")
                           + m_s.userName,
                       name, oldOverride ? 1 : 0});
        }

        // Values and column names are paired by position, so this list must follow kValueColumns
        // and then the flags, as the names below do.
        QList<Variant> values{m_r.cmbGroupID, m_r.cmbWarehouse, m_r.txtFullName, m_r.txtEmail};
        for (bool on : m_r.chkFields)
            values.append(on ? 1 : 0);
        QStringList columns;
        for (const char *column : kValueColumns)
            columns.append(QLatin1String(column));
        for (const char *column : kFlagColumns)
            columns.append(QLatin1String(column));

        // Name and connection take $1 and $2, so the twelve values take $3 to $14. An insert adds
        // the password hash as $15.
        QList<Variant> params{name, qint64(m_s.sysID)};
        params += values;
        if (m_newUser) {
            QStringList places;
            for (int i = 1; i <= params.size(); ++i)
                places.append(QStringLiteral("$%1").arg(i));
            params.append(passwordHash(m_r.txtPassword));
            places.append(QStringLiteral("$%1").arg(params.size()));
            c.execute(QStringLiteral("INSERT INTO %1 (UserName, SysID, %2, HashPassword) "
                                     "VALUES (%3)")
                          .arg(table, columns.join(QStringLiteral(", ")),
                               places.join(QStringLiteral(", "))),
                      params);
        } else {
            QStringList sets;
            QStringList unchanged;
            for (int i = 0; i < columns.size(); ++i) {
                // The first column, GroupID, has i = 0 and so takes $3. Every column is set,
                // whether it was edited or not.
                sets.append(QStringLiteral("%1 = $%2").arg(columns[i]).arg(i + 3));
                // Optimistic: only a row that still holds what was read is written.
                params.append(m_original.value(i, Variant::null()));
                // The values as read follow the new ones, from $15 for GroupID to $26 for the last
                // flag. IS NOT DISTINCT FROM treats two Nulls as equal; with a plain = a row
                // holding a Null would never match.
                unchanged.append(QStringLiteral("%1 IS NOT DISTINCT FROM $%2")
                                     .arg(columns[i])
                                     .arg(params.size()));
            }
            if (setPassword) {
                // Added after the loop, so the hash becomes $27 and the earlier numbers stay
                // valid. It is not among the compared columns.
                params.append(passwordHash(m_r.txtPassword));
                sets.append(QStringLiteral("HashPassword = $%1").arg(params.size()));
            }
            const qint64 n = c.execute(QStringLiteral("UPDATE %1 SET %2 WHERE UserName = $1 AND "
                                                      "SysID = $2 AND %3")
                                           .arg(table, sets.join(QStringLiteral(", ")),
                                                unchanged.join(QStringLiteral(" AND "))),
                                       params);
            // No row matches when another user changed or deleted it since it was read. Throwing
            // here skips the commit, and the handler below reloads the list.
            if (n != 1)
                throw DataServerError(err::RowChanged, clsDataServer::kSource, kRowChanged);
        }
        tx.commit();
    } catch (const DataServerError &e) {
        // A name that is taken: the entry stays on screen for another name.
        if (m_newUser && e.kind() == ErrorKind::UniqueViolation) {
            dlg().inform(
                QStringLiteral("The user name %1 is already in use. Enter another one.").arg(name),
                {}, Dialogs::Icon::Warning);
            m_focusUserName = true;
            return false;
        }
        dlg().inform(e.description(), {}, Dialogs::Icon::Information);
        // The entry is given up. cmbUserName still holds the user shown before, since it takes the
        // new name only after a successful write, so LoadUser() returns to that user.
        m_newUser = false;
        // The user as stored now, not as it was read before.
        try {
            OpenUserList();
        } catch (const DataServerError &again) {
            dlg().inform(QStringLiteral("The users could not be read again (%1): the window shows "
                                        "them as they were read before. Close it and open it "
                                        "again to see them as stored.")
                             .arg(again.display()),
                         {}, Dialogs::Icon::Warning);
        }
        LoadUser();
        return false;
    }

    m_newUser = false;
    m_r.cmbUserName = name;
    try {
        OpenUserList();
    } catch (const DataServerError &e) {
        dlg().inform(e.description(), {}, Dialogs::Icon::Information);
    }
    // The saved row is the one shown now, with what was written as its values.
    LoadUser();
    return true;
}

void UserLogic::NewUser()
{
    // The user on screen is saved first, and a refusal keeps it there. The new-user flag has to be
    // set afterwards, because a successful save clears it and reloads the record.
    if (!SaveUser())
        return;
    m_newUser = true;
    m_r.chkFields.fill(false);
    m_r.txtPassword.clear();
    m_r.txtUserName.clear();
    // The group and the warehouse of the user shown before stay, but an administrator is made
    // only by choosing the administrators' group.
    if (m_r.cmbGroupID.trimmed().compare(kAdministratorGroup, Qt::CaseInsensitive) == 0)
        m_r.cmbGroupID.clear();
    m_r.txtFullName.clear();
    m_r.txtEmail.clear();
    m_focusUserName = true;
    // An entry in which nothing has been typed yet lets the window close without a question.
    m_changed = false;
}

void UserLogic::DeleteUser()
{
    const QString name = m_r.cmbUserName;
    if (name.isEmpty())
        return;
    if (name == kAdministrator) {
        dlg().inform(QStringLiteral("You cannot delete the Administrator!"), {},
                     Dialogs::Icon::Critical);
        return;
    }
    if (name.compare(m_s.userName, Qt::CaseInsensitive) == 0) {
        dlg().inform(QStringLiteral("You cannot delete yourself!"), {}, Dialogs::Icon::Critical);
        return;
    }
    const QString lastAdmin = QStringLiteral("You cannot delete the last ADMINISTRATOR!");
    // True when the user is in the administrators' group and nobody else of the same connection
    // is. With administrators A and B the query gives false for A, as B remains; once B is gone it
    // gives true. No row comes back if the user no longer exists.
    const QString isLastAdmin = QStringLiteral(
        "SELECT GroupID = 'ADMINISTRATOR' AND NOT EXISTS (SELECT 1 FROM tblUser o WHERE "
        "o.SysID = u.SysID AND o.GroupID = 'ADMINISTRATOR' AND o.UserName <> u.UserName) "
        "FROM tblUser u WHERE UserName = $1 AND SysID = $2");
    try {
        PgConnection &c = sys().connection();
        // Checked before the question so that a hopeless deletion is not offered, and outside the
        // transaction so that no lock is held while the dialog waits for an answer.
        const Recordset last = c.query(isLastAdmin, {name, qint64(m_s.sysID)});
        if (!last.eof() && last.Fields(0).toBool()) {
            dlg().inform(lastAdmin, {}, Dialogs::Icon::Critical);
            return;
        }
        if (!dlg().askYesNoDefaultNo(QStringLiteral("OK to Delete?")))
            return;

        Transaction tx(c);
        // The connection's administrators are locked, so that two deletions at once cannot
        // leave it without one.
        c.execute(QStringLiteral("SELECT 1 FROM tblUser WHERE SysID = $1 AND GroupID = "
                                 "'ADMINISTRATOR' FOR UPDATE"),
                  {qint64(m_s.sysID)});
        // Repeated under the lock, because another administrator may have been deleted while the
        // question was open.
        const Recordset again = c.query(isLastAdmin, {name, qint64(m_s.sysID)});
        if (!again.eof() && again.Fields(0).toBool()) {
            tx.rollback();
            dlg().inform(lastAdmin, {}, Dialogs::Icon::Critical);
            return;
        }
        // Its failures go with it: a new user of the same name starts afresh.
        c.execute(QStringLiteral("DELETE FROM tblUser WHERE UserName = $1 AND SysID = $2"),
                  {name, qint64(m_s.sysID)});
        c.execute(QStringLiteral("DELETE FROM tblSignInAttempt WHERE UserName = $1 AND SysID = $2"),
                  {name, qint64(m_s.sysID)});
        tx.commit();
    } catch (const DataServerError &e) {
        showError(dlg(), e, Joiner::Blank);
        return;
    }

    // While this is set, cmbUserName_Click() ignores picks and so does not save or load in the
    // middle of the change. The guard clears it on every way out.
    m_deleting = true;
    const auto done = qScopeGuard([this] { m_deleting = false; });
    m_newUser = false;
    // The signed-in user is shown next; the check above has ruled out that it is the one deleted.
    m_r.cmbUserName = m_s.userName;
    try {
        OpenUserList();
    } catch (const DataServerError &e) {
        showError(dlg(), e, Joiner::Blank);
    }
    LoadUser();
}

bool UserLogic::cmdAction_Click(int index)
{
    switch (index) {
    case client::kSaveAndClose:
        // The one command that can return true and so close the window, and only if the save was
        // not refused.
        return SaveUser();
    case client::kDelete:
        DeleteUser();
        return false;
    case client::kNewRecord:
        NewUser();
        return false;
    case client::kUndo:
        // Undo: the user shown as stored; a new user not yet saved is dropped.
        m_newUser = false;
        // NewUser() leaves cmbUserName as it was, so undoing a new entry brings back the user
        // shown before it.
        LoadUser();
        return false;
    default:
        return false;
    }
}

void UserLogic::cmbUserName_Click(const QString &name)
{
    if (name.isEmpty() || m_deleting)
        return;
    // A change of user always saves the user left; a refused save does not stop the move.
    SaveUser();
    // Set after the save, because SaveUser() puts the saved user's name here and reloads that
    // user.
    m_r.cmbUserName = name;
    LoadUser();
}

void UserLogic::txtUserName_Change(const QString &value) { edit(m_r.txtUserName, value); }

void UserLogic::txtPassword_Change(const QString &value) { edit(m_r.txtPassword, value); }

void UserLogic::cmbGroupID_Change(const QString &value) { edit(m_r.cmbGroupID, value); }

void UserLogic::cmbWarehouse_Click(const Variant &warehouseID)
{
    edit(m_r.cmbWarehouse, warehouseID);
}

void UserLogic::txtFullName_Change(const QString &value) { edit(m_r.txtFullName, value); }

void UserLogic::txtEmail_Change(const QString &value) { edit(m_r.txtEmail, value); }

void UserLogic::chkFields_Click(int index, bool checked)
{
    // An index outside 0 to 7 is logged and changes nothing; the array access below does no check
    // of its own.
    if (index < 0 || index >= kFlags) {
        qWarning("UserLogic::chkFields_Click: no check box %d", index);
        return;
    }
    edit(m_r.chkFields[size_t(index)], checked);
}

bool UserLogic::QueryUnload()
{
    if (!m_changed)
        return true;
    return client::mayCloseUnsaved(dlg(), [this] {
        cmdAction_Click(client::kSaveAndClose);
        // The outcome is read from m_changed and not from the return value: a reload after a save
        // clears it, while a failed check leaves it set.
        return client::savedOrTold(dlg(), m_changed);
    });
}

} // namespace quiv::console
