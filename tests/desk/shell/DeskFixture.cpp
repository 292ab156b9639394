/*
 * Prepares databases, users and sign-in services for tests that go through the desk's login. The
 * constructor creates the schema and a first warehouse; a test then adds users, opens the servers
 * if it needs them, and passes services() to the login logic. The services write into counters and
 * read the clock and permissions of the test object, so they must not outlive it.
 */
#include "tests/desk/shell/DeskFixture.h"

#include "dataserver/PasswordHash.h"
#include "platform/startup/ProgramEnd.h"
#include "tests/fixtures/BusinessSchema.h"
#include "tests/fixtures/CoreTables.h"

namespace quiv::test {

using namespace quiv::desk;

DeskTest::DeskTest() : now(naiveDateTime(QDate(2024, 3, 4), QTime(9, 30))) // a Monday
{
    // Reset here and again in the destructor, so no program end carries over between tests.
    resetProgramEnd();
    createBusinessSchema(db);
    createConnectionRecord(db);
    db.setRegistry(db.sysConnect());
    addWarehouse(QStringLiteral("Main"));
}

DeskTest::~DeskTest() { resetProgramEnd(); }

void DeskTest::openServers()
{
    g.gConnectSys = db.sysConnect();
    g.gSysServer = std::make_unique<clsSYSServer>();
    g.gSysServer->OpenCon_SYS();
    g.gDataServer = std::make_unique<clsDataServer>();
    // Set before the connection opens, so that messages raised while opening already go to the
    // test's dialogs.
    g.gDataServer->setDialogs(&dialogs);
    g.gDataServer->OpenCon_Data();
    g.gConnectData = g.gDataServer->Connect_String();
}

void DeskTest::addUser(const QString &name, const QString &password, bool disabled,
                       bool changeRequired)
{
    // An empty password is stored as an empty string, not as the hash of one.
    db.sys_db().execute(QStringLiteral("INSERT INTO tblUser (UserName, SysID, GroupID, "
                                       "HashPassword, UserDisabled, PasswordChangeRequired, "
                                       "WarehouseID) VALUES ($1, 1, 'CLERKS', $2, $3, $4, 1)"),
                        {name, password.isEmpty() ? QString() : passwordHash(password),
                         disabled ? 1 : 0, changeRequired ? 1 : 0});
}

long DeskTest::addWarehouse(const QString &name, bool inactive)
{
    // The name serves as reference too, hence $1 twice.
    return long(db.data_db()
                    .query(QStringLiteral("INSERT INTO tblWarehouse (WarehouseRef, "
                                          "WarehouseName, Inactive) VALUES ($1, $1, $2) "
                                          "RETURNING WarehouseID"),
                           {name, inactive ? 1 : 0})
                    .Fields(0)
                    .toLong());
}

LoginLogic::Services DeskTest::services()
{
    LoginLogic::Services s;
    s.values = desk::signInValues(g);
    s.dialogs = &dialogs;
    s.revision = QStringLiteral("1.00.0000");
    s.userFolder = [this](const QString &) {
        return db.configDir() + QStringLiteral("/userfolder");
    };
    s.machineName = [] { return QStringLiteral("ws-front"); };
    s.hasPermission = [this](const QString &key) { return permissions.contains(key); };
    // Read at each call, so a test can move the clock after building the services.
    s.now = [this] { return now; };
    s.showMainWindow = [this] { ++mainWindows; };
    s.showReminders = [this] { ++reminderLists; };
    return s;
}

} // namespace quiv::test
