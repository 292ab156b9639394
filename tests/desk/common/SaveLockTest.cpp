#include "desk/common/SaveLock.h"
#include "dataserver/facade/clsDataServer.h"
#include "tests/desk/common/CommonFixture.h"

using namespace quiv;
using namespace quiv::desk::common;
using namespace quiv::test;

namespace {

class SaveLock : public CommonDb
{
protected:
    // The user holding the live lock of tblParty's record 7; empty for none.
    QString holder()
    {
        return data->liveLockHolder(QStringLiteral("tblParty"), QStringLiteral("7"));
    }
    QString keep(const QString &user)
    {
        return keepEditLock(*data, QStringLiteral("tblParty"), 7, user);
    }
};

} // namespace

TEST_F(SaveLock, TheUsersOwnLockLetsTheSaveWrite)
{
    QString me = QStringLiteral("ann");
    ASSERT_TRUE(data->RecordLockAdd(QStringLiteral("tblParty"), me, QStringLiteral("7")).toBool());
    EXPECT_EQ(keep(QStringLiteral("ann")), QString());
    // The holder's name is compared as the sign-in compares it.
    EXPECT_EQ(keep(QStringLiteral("ANN")), QString());
    EXPECT_EQ(holder().toLower(), QStringLiteral("ann"));
}

TEST_F(SaveLock, ALockThatWentMeanwhileIsTakenAgain)
{
    ASSERT_EQ(holder(), QString());
    EXPECT_EQ(keep(QStringLiteral("ann")), QString());
    EXPECT_EQ(holder().toLower(), QStringLiteral("ann"));
}

TEST_F(SaveLock, AnotherWorkstationsLiveLockRefusesTheSave)
{
    lockElsewhere(QStringLiteral("tblParty"), 7, QStringLiteral("bob"), false);
    EXPECT_EQ(keep(QStringLiteral("ann")), QStringLiteral("Record locked by bob."));
    EXPECT_EQ(holder(), QStringLiteral("bob"));
}

TEST_F(SaveLock, TheLockOfAWorkstationThatIsGoneIsNoRefusal)
{
    lockElsewhere(QStringLiteral("tblParty"), 7, QStringLiteral("bob"), true);
    EXPECT_EQ(keep(QStringLiteral("ann")), QString());
    EXPECT_EQ(holder().toLower(), QStringLiteral("ann"));
}
