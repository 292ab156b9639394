#pragma once

#include "console/settings/FoodBankLogic.h"
#include "tests/console/AdminFixture.h"

#include <QDate>

#include <memory>

namespace quiv::test {

// The business and system schemas as the upgrades leave them (one settings row), both servers
// open on them, scripted dialogs, and a fixed "today" for the closed days.
class SettingsDb : public AdminDb
{
protected:
    void SetUp() override;

    console::FoodBankLogic::Services services();
    // The window's logic after its load and opening; fails the test when it does not open.
    std::unique_ptr<console::FoodBankLogic> open();
    // Settings that pass every check of a save: a credit prompt, survey days, an SMTP port and
    // the appointment hours.
    void makeSaveable();

    Variant bank(const QString &column);
    qint64 count(const QString &table);
    void exec(const QString &sql, const QList<Variant> &params = {});

    QDate today = QDate(2030, 6, 14);
};

} // namespace quiv::test
