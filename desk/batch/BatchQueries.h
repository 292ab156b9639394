#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/ServersFwd.h"
#include "dataserver/Variant.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace quiv::desk::orders {
struct OrderListOptions;
}

// The SQL of the receipt and order batches: values as parameters or through the literal helpers.
namespace quiv::desk::batch::queries {

// The settings row (the first of tblFoodBank), read afresh.
Recordset settings(PgConnection &c);
// Whether an option of the settings row is on (an empty value is off).
bool isOn(const Recordset &settings, const char *column);

// ---- Lists
// Printed, unconfirmed receipts and debit memos of every warehouse.
QString confirmReceiptsList(clsDataServer &data);
// The pre-receipts of a warehouse that have placement rows (on a pallet, with bar codes).
QString receivePreReceiptsList(qint64 warehouseID, bool useBarcode);
// The agency pickups of the web portal not confirmed yet.
QString agencyPickupsList(clsDataServer &data);
// The orders waiting for confirmation, due by the end of `dueBy`.
QString confirmOrdersList(const orders::OrderListOptions &options, const QDate &dueBy);

// ---- Receipts
// Confirms the unconfirmed headers that share the reference of `logID`, when that one is
// still an unconfirmed receipt or debit memo; the headers confirmed (0: it was not).
qint64 confirmReceipt(PgConnection &c, qint64 logID, const QDateTime &when);

struct LockedReceipt
{
    QString logRef;
    QString userName;
};
// A live lock on a pre-receipt of the warehouse, whoever holds it; locks of sessions that are gone
// are cleared on the way.
std::optional<LockedReceipt> lockedPreReceipt(clsDataServer &data, qint64 warehouseID);

struct Unpalleted
{
    QString productRef;
    QString logRef;
};
// The first product of the receipt with quantities on no pallet.
std::optional<Unpalleted> unpalleted(PgConnection &c, qint64 logID);
// Marks the receipts printed.
void markPrinted(PgConnection &c, const QList<qint64> &logIDs);

// The receipt date of an agency pickup that is still an unconfirmed pre-receipt; none when
// it was turned into an order (or changed) meanwhile.
std::optional<QDateTime> openAgencyPickup(PgConnection &c, qint64 logID);

// ---- Orders
struct OrderState
{
    qint64 agencyID = 0;
    QDateTime pickupDate;
    bool confirmed = false;
};
std::optional<OrderState> orderState(PgConnection &c, qint64 orderID);
// Moves the confirmed order's pickup and confirmation date to `day`; an override of the closed
// period leaves its audit row. False when the order is not confirmed (any more).
bool movePickupDate(PgConnection &c, qint64 orderID, const QDate &day, bool overridden,
                    const QString &userName, const QDateTime &now);

} // namespace quiv::desk::batch::queries
