#pragma once

#include "console/core/Globals.h"
#include "console/core/StartEnv.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "tests/fixtures/TestDatabase.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quiv::test {

// A system schema with connection record 1 on the test's business schema, one settings row
// there, a program folder whose quivconsole.ini names the system schema, and a fresh set of the
// program's values.
class ConsoleTest : public ::testing::Test
{
protected:
    ConsoleTest();
    ~ConsoleTest() override;

    // tblUser of the several-connection layout; a user with a password gets its hash.
    void addUser(const QString &name, const QString &group, const QString &password, long sysID = 1,
                 bool disabled = false, bool changeRequired = false);
    // A second connection record on the same business schema; returns its key.
    long addConnection(const QString &name, const QString &stamp = QStringLiteral("1.00.0000"));
    void writeIni(const QString &firstLine);
    QString programDir() const { return m_programDir.path(); }
    // Opens the system and data servers as start-up leaves them.
    void openServers();

    TestSchemas db;
    console::Globals g;
    ScriptedDialogs dialogs;
    console::StartEnv env;

private:
    QTemporaryDir m_programDir;
};

// The system tables as the system upgrade leaves them (the columns the console reads).
void createSystemTables(TestSchemas &db);

} // namespace quiv::test
