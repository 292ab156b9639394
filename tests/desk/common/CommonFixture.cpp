#include "tests/desk/common/CommonFixture.h"

#include "tests/fixtures/BusinessSchema.h"
#include "tests/fixtures/CoreTables.h"

namespace quiv::test {

void CommonDb::SetUp()
{
    createBusinessSchema(db);
    createConnectionRecord(db);
    db.setRegistry(db.sysConnect());
    sys = std::make_unique<clsSYSServer>();
    sys->Set_SysID(1);
    sys->OpenCon_SYS();
    data = std::make_unique<clsDataServer>();
    data->setDialogs(&dialogs);
    data->Set_SysID(1);
    data->OpenCon_Data();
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
