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

} // namespace quiv::test
