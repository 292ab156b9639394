#pragma once

#include "dataserver/clsSYSServer.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/fixtures/TestDatabase.h"

#include <gtest/gtest.h>

#include <memory>

namespace quiv::test {

// A signed-in administrator's view of a test's own schemas for the users, menu and
// maintenance windows: the system schema as its upgrade makes it (optionally the business
// schema too), connection record 1 on the business schema, both servers open on them and
// scripted dialogs.
class AdminDb : public ::testing::Test
{
protected:
    // `business`: the whole business schema as well (slower); otherwise the system schema only.
    void prepare(bool business);

    // A user of a connection; a password gets its hash.
    void addUser(const QString &name, const QString &group, long sysID = 1,
                 const QString &password = {}, const Variant &warehouseID = Variant::null());
    // A further connection record on the same business schema; returns its key.
    long addConnection();

    Variant sysValue(const QString &sql, const QList<Variant> &params = {});
    Variant dataValue(const QString &sql, const QList<Variant> &params = {});

    TestSchemas db;
    ScriptedDialogs dialogs;
    std::unique_ptr<clsSYSServer> sys;
    std::unique_ptr<clsDataServer> data;
};

} // namespace quiv::test
