#pragma once

#include "desk/orders/recurring/ROLogic.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/fixtures/StockRows.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace quiv::test {

// Warehouse "Main" (the clerks' warehouse), the categories "Food Box" and "Dry", the agencies
// A1 to A3, the products P1 and P2 (dry) and BOX (a food box), users ann and bob with the
// recurring-order right, cal without it.
class RecurringDb : public CommonDb
{
protected:
    void SetUp() override;

    // A stored batch made by "zed" on 5 March 2025; its key.
    long batch(const QString &ref, const QString &assignments = {});
    void line(long roID, long agencyID, long productID, int quantity);
    // Every pair of agencies and products, the quantity counting up from `first`.
    void lines(long roID, const QList<long> &agencies, const QList<long> &products,
               int first = 1);
    qint64 count(const QString &sql, const QList<Variant> &params = {});
    void exec(const QString &sql, const QList<Variant> &params = {});
    // The batch's quantities "agency ref/product ref=quantity", by agency and product.
    QStringList quantities(long roID);
    // Free stock of a product in the batch warehouse: `units` on a receipt of its own, at a
    // location of its own, each weighing `unitWeight`.
    void stock(long productID, int units, double unitWeight);
    QString lockHolder(long roID);

    desk::orders::recurring::ROLogic::Services roServices(const QString &user = "ann");
    std::unique_ptr<desk::orders::recurring::ROLogic> roForm(const QString &user = "ann");
    // The form opened on a batch or "NewRO"; fails the test when refused.
    std::unique_ptr<desk::orders::recurring::ROLogic> opened(const Variant &selected,
                                                             const QString &user = "ann");

    QTemporaryDir home; // the user's data folder: grid layouts go there
    StockRows rows{db};
    long warehouse = 0, foodBoxCat = 0, dryCat = 0;
    long a1 = 0, a2 = 0, a3 = 0;
    long p1 = 0, p2 = 0, box = 0;
    QStringList printed; // "file|formula" of each report run
};

} // namespace quiv::test
