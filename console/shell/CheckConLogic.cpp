/*
 * Loads one row of tblSystem1 into arrays of texts and checks, takes the user's edits, tests the
 * connection and writes the row back. Pop_frmForm chooses between an existing key and a new record
 * and sets the statement, key and edit mode that LoadConnection, SaveConnection and checkClicked
 * then rely on. Texts are held with their real passwords; displayText masks them on the way out
 * and textEdited restores them on the way in. The changed mark ties it together: edits set it, a
 * load or a successful save clears it, and queryUnload decides by it whether closing needs a
 * question.
 */
#include "console/shell/CheckConLogic.h"

#include "client/GivenServers.h"
#include "client/SaveQuestion.h"
#include "console/upgrade/SystemDatabase.h"
#include "dataserver/ConnectionString.h"
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/FieldList.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/clsSYSServer.h"
#include "platform/dialogs/Dialogs.h"

#include <QLocale>

namespace quiv::console {

using namespace checkcon;

// Indexed by CheckConText, so the order must follow that enum: entry 11 is PasswordMinChars
// because kPasswordMinChars is 11.
const std::array<const char *, CheckConLogic::kTexts> CheckConLogic::kTextColumns = {
    "FileDSNPath",
    "DBPath",
    "Provider",
    "ReportsPath",
    "ReportsDSN",
    "CurrentVersion",
    "EXEPath",
    "ClientDBPath",
    "ClientFileDSNPath",
    "CustomReportsPath",
    "WebDSNPath",
    "PasswordMinChars",
    "PasswordChangeDays",
    "PasswordCaps",
    "PasswordSpecialChars",
    "PasswordNumbers"};

// Same rule as the text columns, in the order of CheckConCheck.
const std::array<const char *, CheckConLogic::kChecks> CheckConLogic::kCheckColumns = {
    "Inactive", "RequirePasswordChange"};

// Same indexes again. "Database Path" and "FileDSNPath" stand twice because the server and the
// client each have such a box; validate also names a refused password rule by its label here.
const std::array<const char *, CheckConLogic::kTexts> CheckConLogic::kTextLabels = {
    "FileDSNPath",
    "Database Path",
    "Provider",
    "Reports Path",
    "Reports DSN",
    "Current Version",
    "EXE Path",
    "Database Path",
    "FileDSNPath",
    "Custom Reports Path",
    "WebDSNPath",
    "Password Min Characters",
    "Password Change Days",
    "No of Capitals",
    "No of Special Characters",
    "No of Numbers"};

namespace {

// unmask takes a password as untouched only when its whole value is exactly this text; "****5"
// counts as typed and is kept.
const QLatin1String kMask("****");
// The password rules are the last five boxes, 11 to 15, and validate stores box i in rules[i -
// kFirstRule], so they must stay together at the end.
constexpr int kFirstRule = kPasswordMinChars;

bool isPasswordKey(const QString &key)
{
    const QString k = key.trimmed();
    return k.compare(QLatin1String("password"), Qt::CaseInsensitive) == 0
           || k.compare(QLatin1String("pwd"), Qt::CaseInsensitive) == 0;
}

// The typed text with every masked password put back from the stored value.
QString unmask(const QString &shown, const QString &stored)
{
    // Without a mask there is nothing to restore, and the text is taken exactly as typed.
    if (!shown.contains(kMask))
        return shown;
    // Worked through: stored "host=a;pwd=x1" and shown "host=b;pwd=****" give "host=b;pwd=x1". The
    // host edit is kept and only the masked part is filled in.
    QStringList parts = shown.split(QLatin1Char(';'));
    const QStringList old = stored.split(QLatin1Char(';'));
    for (QString &part : parts) {
        const int eq = int(part.indexOf(QLatin1Char('=')));
        // A part with no "=" or with nothing before it has no key to look up and passes through
        // unchanged.
        if (eq <= 0 || !isPasswordKey(part.left(eq)) || part.mid(eq + 1) != kMask)
            continue;
        // The stored part is found by its key, not its position, so parts may be added or moved
        // while a password stays masked. The key must be spelled the same way: "pwd" does not find
        // a stored "password". The first match wins.
        for (const QString &o : old) {
            const int oeq = int(o.indexOf(QLatin1Char('=')));
            if (oeq > 0
                && o.left(oeq).trimmed().compare(part.left(eq).trimmed(), Qt::CaseInsensitive)
                       == 0) {
                part = part.left(eq + 1) + o.mid(oeq + 1);
                break;
            }
        }
    }
    return parts.join(QLatin1Char(';'));
}

} // namespace

bool CheckConLogic::holdsConnectString(int index)
{
    // In names: FileDSNPath, DBPath, Provider, ReportsDSN, ClientDBPath, ClientFileDSNPath and
    // WebDSNPath. displayText and textEdited must agree on this set, or a mask shown in a box
    // would be stored as the password.
    return index == 0 || index == 1 || index == 2 || index == 4 || index == 7 || index == 8
           || index == 10;
}

QString CheckConLogic::displayText(int index, const QString &value)
{
    return holdsConnectString(index) ? ConnectionString::masked(value) : value;
}

CheckConLogic::CheckConLogic(Services services) : m_s(std::move(services)) {}

Dialogs &CheckConLogic::dlg() const { return client::dialogsOf(m_s.dialogs); }

QString CheckConLogic::keyText() const { return sql::number(m_key); }

void CheckConLogic::report(const std::exception &e) const
{
    dlg().inform(numberedText(e), {}, Dialogs::Icon::Critical);
}

bool CheckConLogic::Pop_frmForm()
{
    // The verb is tested first because it would also pass the next test and be read as a number. A
    // selection that is Null or empty loads nothing and leaves the editor as it was.
    if (m_passSelected.type() == Variant::Type::String && m_passSelected.toString() == kNewVerb) {
        AddNewConnection();
    } else if (!m_passSelected.isEmpty() && !m_passSelected.isNull()
               && !m_passSelected.toString().isEmpty()) {
        m_key = m_passSelected.toLong();
        m_statement = QStringLiteral("SELECT * FROM tblSystem1 WHERE SysID = ") + keyText();
        // Read into a local first, so m_record is replaced only once the read has come back
        // without raising.
        Recordset record;
        client::systemServer(m_s.sys).GetRst_SYS(m_statement, record);
        m_record = record;
        m_editMode = QStringLiteral("Update");
        LoadConnection();
    }
    return true;
}

void CheckConLogic::AddNewConnection()
{
    // PutRst is later given this statement together with the "AddNew" mode. Key 0 stands until
    // SaveConnection has the key of the stored row.
    m_statement = QStringLiteral("Select * from tblSystem1 Where SysID = 0");
    m_editMode = QStringLiteral("AddNew");
    m_key = 0;
    LoadConnection();
}

void CheckConLogic::LoadConnection()
{
    // While this is set, checkClicked sends no update to the users' rows.
    m_loading = true;
    m_focus = -1;
    for (QString &t : m_text)
        t.clear();
    // A new record is filled from defaults: paths from the connection with the lowest SysID,
    // server texts from the system connection string. ReportsDSN stays blank.
    if (m_editMode != QLatin1String("Update")) {
        QString exePath, reportsPath, customReportsPath;
        try {
            Recordset first;
            if (m_s.sys
                && m_s.sys->GetRst_SYS(QStringLiteral("Select * from tblSystem1 order by SysID"),
                                       first)
                && !first.eof()) {
                exePath = first.Fields(QStringLiteral("EXEPath")).toString();
                reportsPath = first.Fields(QStringLiteral("ReportsPath")).toString();
                customReportsPath = first.Fields(QStringLiteral("CustomReportsPath")).toString();
            }
        } catch (const std::exception &e) {
            // The first connection only supplies suggestions, so a failed read leaves those three
            // paths blank and the new record can still be filled in.
            qWarning("connection editor: first connection not read: %s", e.what());
        }
        // With no string handed in, the one of the open system connection serves instead.
        QString connectSys = m_s.connectSys;
        if (connectSys.isEmpty() && m_s.sys && m_s.sys->connection().isOpen())
            connectSys = m_s.sys->connection().connectionString();
        const NewConnectionTexts texts = newConnectionTexts(connectSys);
        m_text[kFileDSNPath] = texts.fileDSNPath;
        m_text[kDBPath] = texts.dbPath;
        m_text[kProvider] = texts.provider;
        // The client starts with the server's texts, so these copies must follow the assignments
        // above.
        m_text[kClientFileDSNPath] = m_text[kFileDSNPath];
        m_text[kClientDBPath] = m_text[kDBPath];
        m_text[kReportsPath] = reportsPath;
        m_text[kCustomReportsPath] = customReportsPath;
        m_text[kWebDSNPath] = texts.webDSNPath;
        m_text[kCurrentVersion] = texts.currentVersion;
        m_text[kEXEPath] = exePath;
        m_text[kPasswordMinChars] = QStringLiteral("8"); // as a new connection record's default
        m_text[kPasswordCaps] = QStringLiteral("0");
        m_text[kPasswordSpecialChars] = QStringLiteral("0");
        m_text[kPasswordNumbers] = QStringLiteral("0");
        m_text[kPasswordChangeDays] = QStringLiteral("999");
        m_caption = QStringLiteral("Create New Connection");
        m_check[kRequirePasswordChange] = false;
    } else {
        // A missing row or column reads as Null instead of raising, so a table that lacks one of
        // the columns can still be loaded.
        const bool row = m_record.isOpen() && !m_record.eof();
        auto column = [&](const char *name) -> Variant {
            const QString n = QString::fromLatin1(name);
            return row && m_record.hasField(n) ? m_record.Fields(n) : Variant::null();
        };
        for (int i = 0; i < kTexts; ++i)
            m_text[i] = column(kTextColumns[i]).toString();
        m_caption = QStringLiteral("Edit Connection for '") + column("ConnectionName").toString()
                    + QLatin1Char('\'');
        for (int i = 0; i < kChecks; ++i)
            m_check[i] = column(kCheckColumns[i]).toBool();
    }
    // Filling the boxes is no edit; only textEdited and checkClicked set the mark.
    m_changed = false;
    m_loading = false;
}

bool CheckConLogic::CheckConnection(bool quiet)
{
    // Only the server boxes are tested, joined with semicolons: "host=db1" and "dbname=fb" become
    // "host=db1;dbname=fb". A blank Provider adds no trailing separator.
    QString connect = m_text[kFileDSNPath] + QLatin1Char(';') + m_text[kDBPath];
    if (!m_text[kProvider].isEmpty())
        connect += QLatin1Char(';') + m_text[kProvider];
    // The attempt itself is the test and gets five seconds. Only DataServerError counts as a
    // failed connection; other exceptions go to the caller.
    try {
        if (m_s.openConnection)
            m_s.openConnection(connect, 5);
        else
            PgConnection::connect(connect, 5);
    } catch (const DataServerError &e) {
        // Shown even when quiet is true, which suppresses only the message of success.
        dlg().inform(QStringLiteral("CheckCon: %1 '%2'\rOpen DATA Database")
                         .arg(QString::number(e.number()), e.description()),
                     {}, Dialogs::Icon::None);
        return false;
    }
    if (!quiet)
        dlg().inform(QStringLiteral("Connection to Database is GOOD!"));
    return true;
}

bool CheckConLogic::validate(std::array<int, 5> &rules)
{
    // Blanks are looked for in all boxes before any number is checked. ReportsDSN (4) is exempt
    // because the form hides its row, so the user could not fill it.
    for (int i = 0; i < kTexts; ++i) {
        if (i == 4)
            continue;
        if (m_text[i].trimmed().isEmpty()) {
            // The index is kept for the form to use after the save, and the callback moves the
            // focus at once, before the message appears.
            m_focus = i;
            if (m_focusBox)
                m_focusBox(i);
            dlg().inform(QStringLiteral("This field should not be blank!"));
            return false;
        }
    }
    for (int i = kFirstRule; i < kTexts; ++i) {
        bool ok = false;
        const int v = m_text[i].trimmed().toInt(&ok);
        // The limits are those of a 16-bit integer: "8" passes, while "40000" and "8.5" are
        // refused.
        if (!ok || v < -32768 || v > 32767) {
            m_focus = i;
            if (m_focusBox)
                m_focusBox(i);
            dlg().inform(QStringLiteral("%1 must be a whole number from -32768 to 32767.")
                             .arg(QString::fromLatin1(kTextLabels[i])));
            return false;
        }
        rules[i - kFirstRule] = v;
    }
    return true;
}

bool CheckConLogic::SaveConnection()
{
    // Forgets the box of an earlier refusal, so the form does not move the focus there after this
    // attempt.
    m_focus = -1;
    if (!m_changed)
        return false;
    std::array<int, 5> rules{};
    if (!validate(rules))
        return false;
    if (!m_s.sys) {
        dlg().inform(QStringLiteral("The system database is not open."), {},
                     Dialogs::Icon::Critical);
        return false;
    }
    const bool addNew = m_editMode == QLatin1String("AddNew");
    // No box edits the name: a new record gets one made of time and user, an existing one keeps
    // what it has.
    QString name;
    if (addNew)
        name = QStringLiteral("Created at ") + QLocale().toString(nowLocal(), QLocale::ShortFormat)
               + QStringLiteral(" by ") + m_s.userName;
    else if (m_record.isOpen() && !m_record.eof())
        name = m_record.Fields(QStringLiteral("ConnectionName")).toString();

    // An unreachable database does not stop the save; the record is stored as inactive instead.
    // This must run before the fields are built, since they take the check from here.
    if (!CheckConnection(true))
        m_check[kInactive] = true;
    if (!addNew && m_key == 1)
        m_check[kInactive] = false; // the first connection is never stored inactive

    // Checks are written as the numbers 1 and 0.
    auto flag = [](bool b) { return Variant(b ? 1 : 0); };
    // PutRst is told 19 below, the number of fields added here, so a field added or dropped must
    // change both calls. The rules follow validate's order: rules[1] is the change days and
    // rules[2] the capitals.
    FieldList f;
    f.add(QStringLiteral("FileDSNPath"), m_text[kFileDSNPath])
        .add(QStringLiteral("DBPath"), m_text[kDBPath])
        .add(QStringLiteral("Provider"), m_text[kProvider])
        .add(QStringLiteral("ReportsPath"), m_text[kReportsPath])
        .add(QStringLiteral("ReportsDSN"), m_text[kReportsDSN])
        .add(QStringLiteral("CurrentVersion"), m_text[kCurrentVersion])
        .add(QStringLiteral("EXEPath"), m_text[kEXEPath])
        .add(QStringLiteral("ClientDBPath"), m_text[kClientDBPath])
        .add(QStringLiteral("ClientFileDSNPath"), m_text[kClientFileDSNPath])
        .add(QStringLiteral("CustomReportsPath"), m_text[kCustomReportsPath])
        .add(QStringLiteral("ConnectionName"), name)
        .add(QStringLiteral("Inactive"), flag(m_check[kInactive]))
        .add(QStringLiteral("WebDSNPath"), m_text[kWebDSNPath])
        .add(QStringLiteral("PasswordMinChars"), rules[0])
        .add(QStringLiteral("PasswordChangeDays"), rules[1])
        .add(QStringLiteral("RequirePasswordChange"), flag(m_check[kRequirePasswordChange]))
        .add(QStringLiteral("PasswordCaps"), rules[2])
        .add(QStringLiteral("PasswordSpecialChars"), rules[3])
        .add(QStringLiteral("PasswordNumbers"), rules[4]);

    try {
        QList<Variant> keys;
        if (!addNew) {
            m_s.sys->PutRst(m_statement, f, 19, m_editMode, {QStringLiteral("SysID")}, 1, &keys);
        } else {
            // The record and its administrators go in together or not at all, so that a
            // failed save can simply be repeated.
            PgConnection &sys = m_s.sys->connection();
            // Leaving the block by an exception before commit undoes the new record and its user
            // rows.
            Transaction t(sys);
            m_s.sys->PutRst(m_statement, f, 19, m_editMode, {QStringLiteral("SysID")}, 1, &keys);
            // The key PutRst hands back ties the user rows to the new connection and is used to
            // read the stored row again.
            const Variant newKey = keys.value(0);
            Recordset record;
            m_s.sys->GetRst_SYS(QStringLiteral("Select * from tblSystem1 Where SysID = ")
                                    + sql::number(newKey.toLong()),
                                record);

            const Recordset admin = sys.query(
                QStringLiteral("SELECT * FROM tblUser WHERE UserName = $1 AND SysID = $2"),
                {m_s.userName, qint64(m_s.sysID)});
            // Asked of the columns, so the answer holds even when the administrator has no row. A
            // user table with only one of the two password columns is served too.
            const bool hasHash = admin.hasField(QStringLiteral("HashPassword"));
            const bool hasPassword = admin.hasField(QStringLiteral("Password"));
            const Variant hash = hasHash && !admin.eof()
                                     ? admin.Fields(QStringLiteral("HashPassword"))
                                     : Variant::null();
            // The administrator signs in to the new connection with the password he has; the
            // password itself is copied nowhere.
            auto insertUser = [&](const QString &user, const Variant &userHash) {
                // The Password column takes no parameter, so the hash is $3 whether or not that
                // column is there.
                QString columns = QStringLiteral("UserName, GroupID, SysID");
                QString values = QStringLiteral("$1, 'ADMINISTRATOR', $2");
                QList<Variant> params{user, newKey};
                if (hasPassword) {
                    columns += QStringLiteral(", Password");
                    values += QStringLiteral(", ''");
                }
                if (hasHash && !userHash.isNull()) {
                    columns += QStringLiteral(", HashPassword");
                    values += QStringLiteral(", $3");
                    params.append(userHash);
                }
                sys.execute(
                    QStringLiteral("INSERT INTO tblUser (%1) VALUES (%2)").arg(columns, values),
                    params);
            };
            insertUser(m_s.userName, hash);
            // Compared without case, so someone signed in as "ADMINISTRATOR" does not get a second
            // row.
            if (m_s.userName.compare(QLatin1String("Administrator"), Qt::CaseInsensitive) != 0)
                insertUser(QStringLiteral("Administrator"), Variant::null());
            t.commit();

            // The editor turns to the stored record only after the commit. A failure before it
            // leaves the mode at "AddNew", and the next save starts afresh.
            m_record = record;
            m_passSelected = newKey;
            m_key = newKey.toLong();
            m_statement = QStringLiteral("SELECT * FROM tblSystem1 WHERE SysID = ") + keyText();
            m_editMode = QStringLiteral("Update");
            if (m_s.checkSystemDatabase) {
                // The record is already committed, so a failure here is only logged and does not
                // turn the save into a failed one.
                try {
                    m_s.checkSystemDatabase();
                } catch (const std::exception &e) {
                    qWarning("system-database check after a new connection: %s", e.what());
                }
            }
        }
    } catch (const std::exception &e) {
        // m_changed is left set, so closing the window still asks about the edits.
        report(e);
        return false;
    }
    m_changed = false;
    m_editMode = QStringLiteral("Update");
    return true;
}

void CheckConLogic::textEdited(int index, const QString &shown)
{
    if (index < 0 || index >= kTexts)
        return;
    // The previous text of the box is what a mask is restored from, so it must be read before it
    // is overwritten.
    m_text[index] = holdsConnectString(index) ? unmask(shown, m_text[index]) : shown;
    m_changed = true;
}

void CheckConLogic::checkClicked(int index, bool checked)
{
    if (index < 0 || index >= kChecks)
        return;
    m_check[index] = checked;
    m_changed = true;
    // Only the password-change box reaches the users' rows. A record not yet added has no key to
    // select users by.
    if (index != 1 || m_editMode == QLatin1String("AddNew") || m_loading || !m_s.sys)
        return;
    // Uses the key the record was opened with, and leaves the ADMINISTRATOR row out of the change.
    const QString where =
        QStringLiteral(" WHERE UserName <> 'ADMINISTRATOR' AND SysID = ") + keyText();
    try {
        // The users' rows change at the click, not with the save. Ticking asks first, and any
        // answer but Yes leaves the rows alone while the box stays ticked; clearing does not ask.
        if (checked) {
            if (dlg().askYesNoCancel(
                    QStringLiteral("Do you want require all users to change their passwords "
                                   "every n number of days?\n\n(Don't forget to enter the "
                                   "number of days.)"))
                == Dialogs::Answer::Yes)
                m_s.sys->Execute_SQL(QStringLiteral("UPDATE tblUser SET PasswordChangeRequired = 1")
                                     + where);
        } else {
            m_s.sys->Execute_SQL(QStringLiteral("UPDATE tblUser SET PasswordChangeRequired = 0")
                                 + where);
        }
    } catch (const std::exception &e) {
        report(e);
    }
}

bool CheckConLogic::queryUnload()
{
    if (!m_changed)
        return true;
    // Success is judged by m_changed, which SaveConnection clears only after the write, so every
    // kind of refusal counts as not saved.
    return client::mayCloseUnsaved(dlg(), [this] {
        SaveConnection();
        return client::savedOrTold(dlg(), m_changed);
    });
}

} // namespace quiv::console
