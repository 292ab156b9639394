#pragma once

#include "desk/orders/line/OrderDetLogic.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/fixtures/StockRows.h"

#include <memory>

namespace quiv::test {

// A warehouse with a receipt R1, a category "Dry" the agency A1 may order, an order of A1 picked
// up next week, user ann who may maintain order lines and limits, and the line form's logic.
class OrderLineDb : public CommonDb
{
protected:
    void SetUp() override;

    desk::orders::line::OrderDetLogic::Services
    lineServices(const QString &user = QStringLiteral("ann"));
    // The form opened on a line key or "NewOrderDet" of an order.
    std::unique_ptr<desk::orders::line::OrderDetLogic>
    opened(const Variant &selected, long orderID = 0, const QString &user = QStringLiteral("ann"));
    // A new line of a product entered by reference with a quantity, saved; the save's result.
    bool addLine(desk::orders::line::OrderDetLogic &form, const QString &productRef,
                 const QString &quantity);
    // Free stock of a product: a receipt line of R1 and one placement row per quantity, with the
    // receipt line's sums kept.
    void stock(long productID, const QList<int> &quantities, const QString &expires = {},
               double unitWeight = 1);
    long product(const QString &ref, double unitWeight = 1, bool mixed = false);
    void settings(const QString &assignments);
    qint64 count(const QString &sql, const QList<Variant> &params = {});
    long committed(long orderDetID);

    StockRows rows{db};
    long warehouse = 0, location = 0, category = 0, agency = 0, receipt = 0, order = 0;
    QDate today = QDate(2026, 12, 17);
    int stocked = 0;
};

} // namespace quiv::test
