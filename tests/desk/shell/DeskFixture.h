#pragma once

#include "desk/shell/Globals.h"
#include "desk/shell/LoginLogic.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/fixtures/TestDatabase.h"

#include <QDateTime>

#include <gtest/gtest.h>

namespace quiv::test {

// Both schemas as the upgrades make them, connection record 1 on the business schema (EXEPath
// "/srv/quiv", revision 1.00.0000) stored where start-up looks, one active warehouse "Main"
// (key 1), and a fresh set of the client's values.
class DeskTest : public ::testing::Test
{
protected:
    DeskTest();
    ~DeskTest() override;

    // The system and data servers as start-up leaves them.
    void openServers();
    // A user of connection 1 with a password (none: an empty stored one).
    void addUser(const QString &name, const QString &password, bool disabled = false,
                 bool changeRequired = false);
    long addWarehouse(const QString &name, bool inactive = false);
    // The sign-in's services over this test's values; the clock stands at `now`.
    desk::LoginLogic::Services services();

    TestSchemas db;
    desk::Globals g;
    ScriptedDialogs dialogs;
    QDateTime now;
    int mainWindows = 0;
    int reminderLists = 0;
    QStringList permissions; // rights the signed-in user holds
};

} // namespace quiv::test
