#pragma once

#include "desk/orders/order/OrderLogic.h"
#include "tests/desk/common/CommonFixture.h"

#include <QStringList>

#include <memory>

namespace quiv::test {

// A business schema with warehouse MAIN, ship-via codes, agency "00123" with its three size codes,
// users ann (every order right) and bob, and the order form's logic for a user. The clock stands
// at Wednesday 5 March 2025, 09:15.
class OrderDb : public CommonDb
{
protected:
    void SetUp() override;

    desk::orders::OrderLogic::Services orderServices(const QString &user = QStringLiteral("ann"));
    std::unique_ptr<desk::orders::OrderLogic> form(const QString &user = QStringLiteral("ann"));
    // The form opened on an order (or "NewOrder", "NewCreditMemo"); fails the test when refused.
    std::unique_ptr<desk::orders::OrderLogic> opened(const Variant &selected,
                                                     const QString &user = QStringLiteral("ann"));
    void settings(const QString &assignments);
    qint64 count(const QString &sql, const QList<Variant> &params = {});
    long order(const QString &assignments = {});
    long agency(const QString &ref, const QString &assignments = {});

    QDateTime clock = QDateTime(QDate(2025, 3, 5), QTime(9, 15), Qt::UTC);
    long warehouse = 0;
    long agencyID = 0;
    QStringList opened_forms; // "name:selected" of every entry window the form opened
};

} // namespace quiv::test
