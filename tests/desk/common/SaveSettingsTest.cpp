#include "desk/common/SaveSettings.h"

#include "dataserver/SettingsLock.h"
#include "dataserver/facade/clsDataServer.h"
#include "tests/desk/common/CommonFixture.h"

#include <thread>

using namespace quiv;
using namespace quiv::desk::common;
using namespace quiv::test;

namespace {

class SaveSettingsTest : public CommonDb
{
protected:
    void close(const char *day)
    {
        db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET TransCloseDate = $1"),
                             {QString::fromLatin1(day)});
    }
    // What hold() in a transaction of the save's own says: empty when it goes on.
    QString held(SaveSettings &fb)
    {
        try {
            perform(data->connection(), [&] { fb.hold(data->connection()); });
        } catch (const SettingsChanged &changed) {
            return changed.text;
        }
        return {};
    }
};

} // namespace

TEST_F(SaveSettingsTest, AChangeBetweenTheReadAndTheWriteRefusesTheSave)
{
    const QStringList columns{QStringLiteral("TransCloseDate"), QStringLiteral("MaxPrice")};
    struct Case
    {
        SaveSettings::Since since;
        const char *change; // none: nothing changes
        QString refusal;
    };
    const Case cases[] = {
        {SaveSettings::Since::Save, nullptr, {}},
        {SaveSettings::Since::Save, "TransCloseDate = '2025-06-30'", kSettingsChangedWhileSaving},
        {SaveSettings::Since::Save, "MaxPrice = 12", kSettingsChangedWhileSaving},
        {SaveSettings::Since::Opening, "MaxPrice = 12", kSettingsChangedSinceOpening},
        // A column the save does not decide on is no change to it.
        {SaveSettings::Since::Save, "MaxQuantity = 7", {}},
    };
    for (const Case &c : cases) {
        db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET TransCloseDate = "
                                            "'2025-05-31', MaxPrice = 500, MaxQuantity = 500000"));
        SaveSettings fb(columns);
        fb.read(data->connection(), c.since);
        EXPECT_EQ(fb.date(QStringLiteral("TransCloseDate")).date(), QDate(2025, 5, 31));
        if (c.change)
            db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET ")
                                 + QString::fromLatin1(c.change));
        EXPECT_EQ(held(fb), c.refusal) << (c.change ? c.change : "nothing");
    }
    // Not read before: the save goes by what it reads under the lock.
    SaveSettings fresh(columns);
    EXPECT_EQ(held(fresh), QString());
    EXPECT_EQ(fresh.value(QStringLiteral("MaxPrice")).toDouble(), 500);
}

// The period closed by another workstation while a save writes: the close waits for the save,
// and a save that read the settings before the close is refused once the close is in.
TEST_F(SaveSettingsTest, AClosingOfThePeriodAndASaveNeverOverlap)
{
    close("2025-05-31");
    PgConnection &save = data->connection();
    PgConnection &period = db.data_db();
    const auto closeInItsTransaction = [&] {
        perform(period, [&] {
            lockSettingsAlone(period);
            period.execute(QStringLiteral("UPDATE tblFoodBank SET TransCloseDate = '2025-06-30'"));
        });
    };

    // A save holds the settings: the close waits until it is done.
    SaveSettings fb({QStringLiteral("TransCloseDate")});
    fb.read(save);
    auto writing = std::make_unique<Transaction>(save);
    fb.hold(save);
    std::thread closer(closeInItsTransaction);
    db.awaitLockWaiters();
    EXPECT_EQ(save.query(QStringLiteral("SELECT TransCloseDate::date::text FROM tblFoodBank"))
                  .Fields(0)
                  .toString(),
              QStringLiteral("2025-05-31"));
    writing->commit();
    closer.join();
    EXPECT_EQ(save.query(QStringLiteral("SELECT TransCloseDate::date::text FROM tblFoodBank"))
                  .Fields(0)
                  .toString(),
              QStringLiteral("2025-06-30"));

    // The close holds the settings: a save that read them before waits, and is refused.
    close("2025-05-31");
    SaveSettings before({QStringLiteral("TransCloseDate")});
    before.read(save);
    auto closing = std::make_unique<Transaction>(period);
    lockSettingsAlone(period);
    period.execute(QStringLiteral("UPDATE tblFoodBank SET TransCloseDate = '2025-06-30'"));
    QString refusal;
    std::thread saver([&] { refusal = held(before); });
    db.awaitLockWaiters();
    closing->commit();
    saver.join();
    EXPECT_EQ(refusal, kSettingsChangedWhileSaving);
}
