#pragma once

#include "desk/receiving/common/ReceiptServices.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/fixtures/StockRows.h"

#include <QList>
#include <QTemporaryDir>

namespace quiv::test {

// A business schema with one warehouse ("Main", default location "DOCK"), a category, a donor
// and the user's folder in a temporary directory; the receipt services with a fixed clock
// (2024-06-30 10:00) and recording hooks.
class ReceivingDb : public CommonDb
{
protected:
    void SetUp() override;

    desk::receiving::ReceiptServices receiptServices(const QString &user = QStringLiteral("ann"));
    // An agency whose default ship-via is a named 'OrdShipVia' code.
    long shipViaAgency(const QString &ref);
    // A receipt line with its one free placement row at DOCK.
    void stock(long logID, long productID, long categoryID, int quantity, double weight = 2.0);
    QString text(const QString &sql, const QList<Variant> &params = {});
    long number(const QString &sql, const QList<Variant> &params = {});

    StockRows rows{db};
    QTemporaryDir home;
    long wh = 0;
    long dock = 0;
    long cat = 0;
    long donor = 0;
    QList<long> confirmedOrders; // the orders the order workflow was asked to confirm
    QList<long> openedOrders;
    bool refuseConfirm = false;
};

} // namespace quiv::test
