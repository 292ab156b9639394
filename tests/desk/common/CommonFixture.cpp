#include "tests/desk/common/CommonFixture.h"

#include "tests/fixtures/BusinessSchema.h"
#include "tests/fixtures/CoreTables.h"

namespace quiv::test {

namespace {

// The test cluster lets the test in as its owner only; the session then takes on the role,
// whose rights decide every statement: the registry's connection and the connection record's.
void takeRole(TestSchemas &db, const QString &role)
{
    const QString option =
        role.isEmpty() ? QString() : QStringLiteral(";options='-c role=%1'").arg(role);
    db.sys_db().execute(
        QStringLiteral("UPDATE tblSystem1 SET "
                       "FileDSNPath = regexp_replace(COALESCE(FileDSNPath, ''), ';options=.*$', "
                       "'') || $1, ClientFileDSNPath = regexp_replace(COALESCE("
                       "ClientFileDSNPath, ''), ';options=.*$', '') || $1"),
        {option});
    db.setRegistry(db.sysConnect() + option);
}

ProgramServers openProgramServers(ScriptedDialogs &dialogs, const QString &role)
{
    ProgramServers s;
    s.sys = std::make_unique<clsSYSServer>();
    s.sys->Set_SysID(1);
    s.sys->OpenCon_SYS();
    s.data = std::make_unique<clsDataServer>();
    s.data->setDialogs(&dialogs);
    s.data->Set_SysID(1);
    s.data->OpenCon_Data();
    if (!role.isEmpty())
        for (PgConnection *c : {&s.sys->connection(), &s.data->connection()})
            if (c->query(QStringLiteral("SELECT current_user")).Fields(0).toString() != role)
                throw std::runtime_error("the servers are not on the login asked for");
    return s;
}

} // namespace

void CommonDb::SetUp()
{
    createBusinessSchema(db);
    createConnectionRecord(db);
    openServers();
}

void CommonDb::openServers()
{
    const QString role = staffLogin() ? QStringLiteral("quiv_staff") : QString();
    if (staffLogin())
        takeRole(db, role);
    else
        db.setRegistry(db.sysConnect());
    Servers s = openProgramServers(dialogs, role);
    sys = std::move(s.sys);
    data = std::move(s.data);
}

CommonDb::Servers CommonDb::serversAs(const QString &role)
{
    takeRole(db, role);
    Servers s = openProgramServers(dialogs, role);
    if (staffLogin())
        takeRole(db, QStringLiteral("quiv_staff"));
    else
        takeRole(db, {});
    return s;
}

desk::common::Services CommonDb::services(const QString &user)
{
    desk::common::Services s;
    s.data = data.get();
    s.sys = sys.get();
    s.dialogs = &dialogs;
    s.userName = user;
    s.sysID = 1;
    s.machineName = QStringLiteral("PC-") + user;
    s.pointer = [this](bool busy) { pointer.append(busy); };
    s.windows = &listWindows;
    return s;
}

Variant CommonDb::dataValue(const QString &sql, const QList<Variant> &params)
{
    const Recordset r = db.data_db().query(sql, params);
    return r.eof() ? Variant::null() : r.Fields(0);
}

qint64 CommonDb::insert(const QString &sql, const QList<Variant> &params)
{
    return db.data_db().query(sql, params).Fields(0).toLong();
}

void CommonDb::addUser(const QString &name, const QString &group, const QString &email,
                       const QString &fullName)
{
    db.sys_db().execute(QStringLiteral("INSERT INTO tblUser (UserName, GroupID, SysID, EMail, "
                                       "FullName) VALUES ($1, $2, 1, $3, $4)"),
                        {name, group, email.isEmpty() ? Variant::null() : Variant(email),
                         fullName.isEmpty() ? Variant::null() : Variant(fullName)});
}

void CommonDb::lockElsewhere(const QString &table, qint64 key, const QString &user, bool killed)
{
    auto other = std::make_unique<clsDataServer>();
    other->Set_SysID(1);
    ASSERT_TRUE(other->OpenCon_Data());
    QString holder = user;
    ASSERT_TRUE(other->RecordLockAdd(table, holder, QString::number(key)).toBool())
        << qPrintable(holder);
    if (killed)
        db.data_db().execute(
            QStringLiteral("SELECT pg_terminate_backend($1, 5000)"),
            {other->connection().query(QStringLiteral("SELECT pg_backend_pid()")).Fields(0)});
    else
        elsewhere.push_back(std::move(other));
}

} // namespace quiv::test
