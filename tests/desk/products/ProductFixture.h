#pragma once

#include "desk/products/ProductLogic.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/fixtures/StockRows.h"

#include <functional>
#include <memory>

namespace quiv::test {

// A business schema with the codes a product needs, product 1520 ("P1520", weight 2), users ann
// and bob who may maintain products, and the product form's logic for a user.
class ProductDb : public CommonDb
{
protected:
    void SetUp() override;

    std::unique_ptr<desk::products::ProductLogic> form(const QString &user = QStringLiteral("ann"));
    // The form opened on a product (or "NewProduct").
    std::unique_ptr<desk::products::ProductLogic>
    opened(const Variant &selected, const QString &user = QStringLiteral("ann"));
    void settings(const QString &assignments);
    qint64 count(const QString &sql, const QList<Variant> &params = {});

    StockRows rows{db};
    long unit = 0;
    long category = 0;
    long faCategory = 0;
    long warehouse = 0;
    static constexpr long kProduct = 1520;
    QStringList opened_forms;          // names the form asked to open
    QList<desk::OpenRequest> modal;    // requests of the windows shown modally
    std::function<void()> modalAction; // what the modal window does before it closes
};

} // namespace quiv::test
