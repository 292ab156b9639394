/*
 * Builds the database state that the administration window tests start from. AdminDb::prepare
 * creates the schemas, inserts the first connection record and then opens the system server, plus
 * the data server when the business schema was asked for. The other helpers work on the same db
 * member: two add rows to the system schema, and two read a single value back from the system or
 * the business schema.
 */
#include "tests/console/AdminFixture.h"

#include "database/schema/Upgrade.h"
#include "dataserver/PasswordHash.h"
#include "tests/fixtures/BusinessSchema.h"

#include <QDir>

namespace quiv::test {

void AdminDb::prepare(bool business)
{
    if (business) {
        createBusinessSchema(db);
    } else {
        schema::UpgradeOptions options;
        options.programDir = db.configDir() + QStringLiteral("/program");
        QDir().mkpath(options.programDir);
        options.routines.systemSchema = db.sys();
        const schema::UpgradeReport report = schema::UpgradeSystemDatabase(db.sys_db(), options);
        ASSERT_TRUE(report.ok) << report.describe().toStdString();
    }
    // The record must exist before the servers open, because Set_SysID(1) names the key this first
    // insert gets in a fresh tblSystem1.
    addConnection();
    db.setRegistry(db.sysConnect());
    sys = std::make_unique<clsSYSServer>();
    sys->Set_SysID(1);
    sys->OpenCon_SYS();
    // Without the business schema, data stays a null pointer, so a test that uses it must call
    // prepare(true).
    if (business) {
        data = std::make_unique<clsDataServer>();
        data->setDialogs(&dialogs);
        data->Set_SysID(1);
        data->OpenCon_Data();
    }
}

long AdminDb::addConnection()
{
    const QString host = qEnvironmentVariable("PGHOST");
    // With PGHOST unset the source stays empty; with PGHOST=db1 it becomes "Data Source=db1".
    const QString fileDsn = host.isEmpty() ? QString() : QStringLiteral("Data Source=") + host;
    return long(db.sys_db()
                    .query(QStringLiteral("INSERT INTO tblSystem1 (ConnectionName, FileDSNPath, "
                                          "DBPath, Provider, ClientFileDSNPath, ClientDBPath, "
                                          "ReportsDSN, ReportsPath, EXEPath, CurrentVersion) "
                                          "VALUES ('Main', $1, $2, 'Provider=SQLOLEDB.1', $1, $2, "
                                          "'', '/srv/reports', '/srv/quiv', '1.00.0000') "
                                          "RETURNING SysID"),
                           {fileDsn, db.businessDBPath()})
                    .Fields(0)
                    .toLong());
}

void AdminDb::addUser(const QString &name, const QString &group, long sysID,
                      const QString &password, const Variant &warehouseID)
{
    // An empty password is stored as empty text and not as the hash of an empty string.
    db.sys_db().execute(QStringLiteral("INSERT INTO tblUser (UserName, GroupID, SysID, "
                                       "HashPassword, WarehouseID) VALUES ($1, $2, $3, $4, $5)"),
                        {name, group, qint64(sysID),
                         password.isEmpty() ? QString() : passwordHash(password), warehouseID});
}

Variant AdminDb::sysValue(const QString &sql, const QList<Variant> &params)
{
    const Recordset r = db.sys_db().query(sql, params);
    // No row gives the null Variant, so a test cannot tell a missing row from a NULL column here.
    return r.eof() ? Variant::null() : r.Fields(0);
}

Variant AdminDb::dataValue(const QString &sql, const QList<Variant> &params)
{
    const Recordset r = db.data_db().query(sql, params);
    return r.eof() ? Variant::null() : r.Fields(0);
}

} // namespace quiv::test
