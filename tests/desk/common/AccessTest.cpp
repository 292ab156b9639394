#include "desk/common/Access.h"
#include "platform/startup/ProgramEnd.h"
#include "tests/desk/common/CommonFixture.h"

#include <QDir>
#include <QTemporaryDir>

using namespace quiv;
using namespace quiv::desk::common;
using namespace quiv::test;

namespace {

class Access : public CommonDb
{
protected:
    void SetUp() override
    {
        CommonDb::SetUp();
        addUser(QStringLiteral("ann"), QStringLiteral("CLERKS"));
        addUser(QStringLiteral("bob"), QStringLiteral("BOSS"));
        db.sys_db().execute(QStringLiteral(
            "INSERT INTO tblMenuGroup (GroupID, MenuID, SysID) "
            "SELECT 'CLERKS', MenuID, 1 FROM tblMenu WHERE MenuName = 'mnuMaintReceipt'"));
    }

    qint64 locks(const QString &user)
    {
        return dataValue(QStringLiteral("SELECT count(*) FROM tblRecordLocks WHERE UserName = $1"),
                         {user})
            .toLong();
    }
};

TEST_F(Access, PermissionComesFromTheUsersGroup)
{
    ASSERT_EQ(db.sys_db()
                  .query(QStringLiteral("SELECT count(*) FROM tblMenu WHERE MenuName = "
                                        "'mnuMaintReceipt'"))
                  .Fields(0)
                  .toLong(),
              1);
    Services s = services(QStringLiteral("ann"));
    EXPECT_TRUE(Check_Permission(s, QStringLiteral("mnuMaintReceipt"), true));
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_TRUE(pointer.isEmpty()); // an hourglass the caller set stays

    // Another user, another connection, or a key with SQL in it: no row, no message asked.
    EXPECT_FALSE(Check_Permission(services(QStringLiteral("bob")),
                                  QStringLiteral("mnuMaintReceipt"), false));
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_EQ(pointer, QList<bool>{false});
    s.sysID = 2;
    EXPECT_FALSE(Check_Permission(s, QStringLiteral("mnuMaintReceipt"), false));
    s.sysID = 1;
    EXPECT_FALSE(Check_Permission(s, QStringLiteral("x' OR '1'='1"), true));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("You do not have permission to access this function!")});
}

TEST_F(Access, AUserDisabledSinceTheSignInIsStoppedAtTheNextCommand)
{
    Services s = services(QStringLiteral("ann"));
    ASSERT_TRUE(Check_Permission(s, QStringLiteral("mnuMaintReceipt"), true));
    db.sys_db().execute(
        QStringLiteral("UPDATE tblUser SET UserDisabled = 1 WHERE UserName = 'ann'"));
    EXPECT_FALSE(Check_Permission(s, QStringLiteral("mnuMaintReceipt"), false));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Your account is disabled. Please see "
                                                          "your system Administrator")});
    EXPECT_TRUE(programEnding());
    resetProgramEnd();
}

TEST_F(Access, RecordLocks)
{
    const Services ann = services(QStringLiteral("ann"));
    const Services bob = services(QStringLiteral("bob"));
    db.data_db().execute(QStringLiteral("INSERT INTO tblUsage (MachineName, UserName, LoginDate) "
                                        "VALUES ('OLD-PC', 'bob', '2024-01-01'), "
                                        "('DESK-7', 'bob', '2024-06-01')"));

    EXPECT_TRUE(Lock_Record(ann, QStringLiteral("tblFollowUp"), QStringLiteral(" 12 ")));
    EXPECT_EQ(dataValue(QStringLiteral("SELECT KeyField1 FROM tblRecordLocks")).toString(),
              QStringLiteral("12"));
    // A second window of the same user on the same record.
    EXPECT_TRUE(Lock_Record(ann, QStringLiteral("tblFollowUp"), QStringLiteral("12")));
    EXPECT_TRUE(Lock_Record(ann, QStringLiteral("tblFollowUp"), QStringLiteral(" 12")));
    EXPECT_EQ(locks(QStringLiteral("ann")), 1);

    EXPECT_FALSE(Lock_Record(bob, QStringLiteral("tblFollowUp"), QStringLiteral("12")));
    EXPECT_EQ(dialogs.texts(),
              QStringList{
                  QStringLiteral("This record was locked by the user 'ann' on the PC 'unknown'.")});
    EXPECT_EQ(pointer, QList<bool>{false});

    dialogs.clear();
    EXPECT_TRUE(Lock_Record(bob, QStringLiteral("tblCorrespondence"), QStringLiteral("5")));
    EXPECT_FALSE(Lock_Record(ann, QStringLiteral("tblCorrespondence"), QStringLiteral("5")));
    EXPECT_EQ(dialogs.texts(),
              QStringList{
                  QStringLiteral("This record was locked by the user 'bob' on the PC 'DESK-7'.")});

    Unlock_Record(ann, QStringLiteral("tblFollowUp"), QStringLiteral(" 12 "));
    EXPECT_EQ(locks(QStringLiteral("ann")), 0);
    Unlock_Record(ann, QStringLiteral("tblFollowUp"), QStringLiteral("12")); // none: no failure
    EXPECT_EQ(locks(QStringLiteral("bob")), 1);
}

TEST(UserFolder, MadeUnderTheDataFolder)
{
    QTemporaryDir dir;
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", dir.path().toUtf8() + "/data");
    const QString folder = Get_UserFolder(QStringLiteral("ann"));
    EXPECT_EQ(folder, dir.path() + QStringLiteral("/data/quiv"));
    EXPECT_TRUE(QDir(folder).exists());

    // A data folder that cannot be made: the user's folder under the temporary folder.
    QFile blocker(dir.path() + QStringLiteral("/file"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("XDG_DATA_HOME", dir.path().toUtf8() + "/file");
    EXPECT_EQ(Get_UserFolder(QStringLiteral("a/b")),
              QDir::tempPath() + QStringLiteral("/quiv-a_b"));
    qputenv("XDG_DATA_HOME", saved);
}

} // namespace
