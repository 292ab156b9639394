#pragma once

#include "desk/orders/line/OrderDetLogic.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/fixtures/StockRows.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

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

    // A clerk at a workstation of their own: a connection, dialogs and a new order of A1 with
    // the line form open on a new line of it.
    struct Clerk
    {
        std::unique_ptr<clsDataServer> ds;
        std::unique_ptr<ScriptedDialogs> shown;
        std::unique_ptr<desk::orders::line::OrderDetLogic> form;
        long order = 0;
        bool saved = false;
        std::string failure;
        QList<bool> pointer; // the clerk's own main window pointer
    };
    void openClerk(Clerk &c);
    // Runs `work` for every clerk at once, each on a thread of their own started together; what
    // a clerk's work throws is their failure.
    static void atOnce(std::vector<Clerk> &clerks, const std::function<void(Clerk &)> &work);

    StockRows rows{db};
    long warehouse = 0, location = 0, category = 0, agency = 0, receipt = 0, order = 0;
    QDate today = QDate(2026, 12, 17);
    int stocked = 0;
};

} // namespace quiv::test
