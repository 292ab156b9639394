#pragma once

#include "desk/receiving/line/LogDetLogic.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/fixtures/StockRows.h"

#include <memory>

namespace quiv::test {

// A warehouse "Main" with its default location, a donor, a receipt type with one FA category,
// product "P1" (unit weight 1.5) of a donated category, users ann and bob who may maintain
// receipt lines, and the receipt line form's logic for a user.
class LogDetDb : public CommonDb
{
protected:
    void SetUp() override;

    std::unique_ptr<desk::receiving::LogDetLogic> form(const QString &user = QStringLiteral("ann"));
    // The form opened on a line of a receipt, or on a new line (productID 0).
    std::unique_ptr<desk::receiving::LogDetLogic>
    opened(long logID, long productID = 0, long categoryID = 0,
           const QString &user = QStringLiteral("ann"));
    long receipt(const QString &ref, const QString &type = QStringLiteral("Receipt"));
    long product(const QString &ref, double unitWeight, long categoryID = 0, bool mixed = false);
    // A line received with a placement row holding all of it; the sums recomputed.
    void receivedLine(long logID, long productID, int quantity, int committed = 0);
    void sums(long logID);
    void settings(const QString &assignments);
    qint64 count(const QString &sql, const QList<Variant> &params = {});

    StockRows rows{db};
    long warehouse = 0;
    long location = 0;
    long category = 0;
    long unit = 0;
    long donor = 0;
    long receiptType = 0;
    long faCategory = 0;
    long p1 = 0;
    QStringList headerCleared;
};

} // namespace quiv::test
