#include "desk/common/SaveLock.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/EntryLogic.h"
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

// An entry form's logic that opens tblParty's record 7 through the shared step, the record on
// file or not as the test says.
class PartyLogic : public EntryLogic
{
public:
    explicit PartyLogic(Services services) : m_s(std::move(services)) {}
    bool open(bool onFile)
    {
        const auto read = [&] {
            ++reads;
            return onFile;
        };
        return openUnderLock({QStringLiteral("tblParty"), QStringLiteral("7")}, read,
                             QStringLiteral("This party is no longer on file."),
                             Dialogs::Icon::Information);
    }
    // The read fails as a lost connection or a refused statement makes it fail.
    bool openFailing()
    {
        return openUnderLock(
            {QStringLiteral("tblParty"), QStringLiteral("7")},
            []() -> bool {
                throw DataServerError(0, QStringLiteral("tblParty"), QStringLiteral("read failed"));
            },
            QStringLiteral("This party is no longer on file."));
    }
    bool saveEntry() override { return true; }
    const Services &entryServices() const override { return m_s; }
    int reads = 0;

private:
    Services m_s;
};

} // namespace

// Opening a record takes its lock first, then reads it: another workstation's live lock refuses
// without a read, a lock whose session is gone is no refusal, and a record gone meanwhile gives
// its lock back and says so.
TEST_F(SaveLock, AnEntryFormOpensItsRecordUnderItsLock)
{
    enum Elsewhere { Nobody, Live, Killed };
    const struct
    {
        Elsewhere bob;
        bool onFile;
        bool opened;
        int reads;
        const char *message; // empty: none
        Dialogs::Icon icon;
        const char *holderAfter;
    } cases[] = {
        {Nobody, true, true, 1, "", Dialogs::Icon::None, "ann"},
        {Live, true, false, 0, "Record locked by bob.", Dialogs::Icon::None, "bob"},
        {Killed, true, true, 1,
         "The lock of bob on this record was cleared: that workstation is no longer connected.",
         Dialogs::Icon::Information, "ann"},
        {Nobody, false, false, 1, "This party is no longer on file.", Dialogs::Icon::Information,
         ""},
        {Live, false, false, 0, "Record locked by bob.", Dialogs::Icon::None, "bob"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.message) + (c.onFile ? " on file" : " gone"));
        db.data_db().execute(QStringLiteral("DELETE FROM tblRecordLocks"));
        elsewhere.clear();
        if (c.bob != Nobody)
            lockElsewhere(QStringLiteral("tblParty"), 7, QStringLiteral("bob"), c.bob == Killed);
        dialogs.clear();
        pointer.clear();
        PartyLogic form(services());
        EXPECT_EQ(form.open(c.onFile), c.opened);
        EXPECT_EQ(form.reads, c.reads);
        if (*c.message) {
            ASSERT_EQ(dialogs.shown().size(), 1);
            EXPECT_EQ(dialogs.shown().first().text.toStdString(), c.message);
            EXPECT_EQ(dialogs.shown().first().icon, c.icon);
            // A refusal waits with the ordinary pointer.
            if (!c.opened) {
                ASSERT_FALSE(pointer.isEmpty());
                EXPECT_FALSE(pointer.last());
            }
        } else {
            EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
        }
        EXPECT_EQ(holder().toLower().toStdString(), c.holderAfter);
    }
}

// A read that fails under the lock reaches the caller as it failed, and leaves no lock behind
// for the other workstations to be refused by.
TEST_F(SaveLock, AFailedReadGivesTheLockBack)
{
    PartyLogic form(services());
    EXPECT_THROW(form.openFailing(), DataServerError);
    EXPECT_EQ(holder(), QString());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
}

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
