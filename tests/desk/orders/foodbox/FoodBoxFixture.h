#pragma once

#include "desk/orders/foodbox/BOMLogic.h"
#include "desk/orders/foodbox/FBOLogic.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/fixtures/StockRows.h"

#include <QStringList>
#include <QTemporaryDir>

#include <memory>

namespace quiv::test {

// Warehouse "Main" (the clerks' warehouse), the categories "Food Box" and "Dry", the box product
// BOX1 whose bill has the line "Beans" (2 per box) with the choice BEANS (priority 1, made from
// BULK), users ann and bob with the food-box order right, cal without it.
class FoodBoxDb : public CommonDb
{
protected:
    void SetUp() override;

    long product(const QString &ref, long category, const QString &assignments = {});
    long line(long parent, const QString &description, const Variant &quantityPer);
    void choice(long line, long product, long makeFrom = 0, const Variant &priority = Variant());
    long fbo(const QString &ref, long product, int ordered, int shipped = 0,
             const QString &status = QStringLiteral("1-Entered"));
    // A placement row of BEANS on the receipt, tied to a food-box order line (and, with an order
    // line key, on an agency order too).
    long tied(long logID, long fboLine, int quantity, long orderDetID = 0);
    qint64 count(const QString &sql, const QList<Variant> &params = {});
    void exec(const QString &sql, const QList<Variant> &params = {});

    desk::orders::foodbox::BOMLogic::Services bomServices();
    std::unique_ptr<desk::orders::foodbox::BOMLogic> bom(const Variant &selected);
    desk::orders::foodbox::FBOLogic::Services fboServices(const QString &user = "ann");
    std::unique_ptr<desk::orders::foodbox::FBOLogic> fboForm(const QString &user = "ann");
    // The form opened on an order or "NewFBO"; fails the test when refused.
    std::unique_ptr<desk::orders::foodbox::FBOLogic> opened(const Variant &selected,
                                                            const QString &user = "ann");

    QTemporaryDir home; // the user's data folder: grid layouts go there
    StockRows rows{db};
    long warehouse = 0, foodBoxCat = 0, dryCat = 0;
    long box = 0, beans = 0, bulk = 0, beansLine = 0;
    long pickedParent = 0; // what the "BOM Parent" pick list answers
    QList<qint64> offered; // the keys it offered
    QStringList printed;   // "file|formula" of each report run
};

} // namespace quiv::test
