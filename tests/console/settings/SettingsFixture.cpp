/*
 * Builds the settings logic over a prepared test database and gives tests short helpers to seed
 * and read its tables.
 */
#include "tests/console/settings/SettingsFixture.h"

namespace quiv::test {

void SettingsDb::SetUp() { prepare(true); }

console::FoodBankLogic::Services SettingsDb::services()
{
    // The lambda reads today at each call, so a test may change the date after the logic is built.
    // The pointers and this are borrowed: the fixture must outlive the logic.
    return {data.get(), sys.get(), &dialogs, QStringLiteral("O'Hara"), [this] { return today; }};
}

std::unique_ptr<console::FoodBankLogic> SettingsDb::open()
{
    auto logic = std::make_unique<console::FoodBankLogic>(services());
    logic->Form_Load();
    EXPECT_TRUE(logic->Pop_frmForm()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    return logic;
}

void SettingsDb::makeSaveable()
{
    exec(QStringLiteral("UPDATE tblFoodBank SET CreditApplyPrompt = '0', DaysBetweenStats = '0', "
                        "SMTPPort = '25'"));
    // Emptied first, so that just the one row of hours is left however often this runs.
    exec(QStringLiteral("DELETE FROM tblFoodbankPortal"));
    exec(QStringLiteral("INSERT INTO tblFoodbankPortal (FirstAppointment, LastAppointment) "
                        "VALUES ('08:00', '15:30')"));
}

Variant SettingsDb::bank(const QString &column)
{
    return dataValue(QStringLiteral("SELECT %1 FROM tblFoodBank").arg(column));
}

qint64 SettingsDb::count(const QString &table)
{
    return dataValue(QStringLiteral("SELECT count(*) FROM %1").arg(table)).toLong();
}

void SettingsDb::exec(const QString &sql, const QList<Variant> &params)
{
    db.data_db().execute(sql, params);
}

} // namespace quiv::test
