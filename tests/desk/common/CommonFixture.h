#pragma once

#include "dataserver/clsSYSServer.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/KeptWindows.h"
#include "desk/common/Services.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/fixtures/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace quiv::test {

// A signed-in client's view of a test's own schemas: the business and system schemas as the
// upgrades make them, connection record 1 on them, both servers open, scripted dialogs and a
// recorded mouse pointer; the services keep their list windows in the test's own owner.
// A system and a business server of one program.
struct ProgramServers
{
    std::unique_ptr<clsSYSServer> sys;
    std::unique_ptr<clsDataServer> data;
};

class CommonDb : public ::testing::Test
{
protected:
    void SetUp() override;
    // The servers of a signed-in client opened on connection record 1, as SetUp leaves them.
    void openServers();

    desk::common::Services services(const QString &user = QStringLiteral("ann"));

    Variant dataValue(const QString &sql, const QList<Variant> &params = {});
    // Runs an INSERT … RETURNING and gives the first column.
    qint64 insert(const QString &sql, const QList<Variant> &params = {});
    void addUser(const QString &name, const QString &group, const QString &email = {},
                 const QString &fullName = {});
    // True: the programs' servers work as a workstation of a site does, under the staff login
    // (the connection record's connections too); the fixture's own connections (db) stay the
    // owner's, for setting up and checking rows.
    virtual bool staffLogin() const { return false; }
    // Servers of their own under `role` (the administrators' login for the administration
    // program's windows); the programs' servers below stay as they are.
    using Servers = ProgramServers;
    Servers serversAs(const QString &role);
    // A record lock of `user` taken from another workstation's connection; `killed` then ends
    // that session as a client killed mid-work leaves its lock, else the holder stays connected.
    void lockElsewhere(const QString &table, qint64 key, const QString &user, bool killed);

    TestSchemas db;
    ScriptedDialogs dialogs;
    std::unique_ptr<clsSYSServer> sys;
    std::unique_ptr<clsDataServer> data;
    QList<bool> pointer; // every pointer change, true for the hourglass
    std::vector<std::unique_ptr<clsDataServer>> elsewhere; // other workstations' servers
    desk::common::KeptWindows listWindows;
};

} // namespace quiv::test
