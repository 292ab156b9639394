#pragma once

#include "desk/receiving/common/ReceiptServices.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace quiv::desk::receiving {

// One agency pickup of an import: the receipt of the donor's food and the agency's order.
struct AgencyPickup
{
    struct Item
    {
        long product = 0;
        long category = 0;   // the product's category when the file was read
        long faCategory = 0; // the product's national category (A2HProdCatID)
        qint64 quantity = 0;
    };
    int recordId = 0;
    long agency = 0;
    long donor = 0;
    QDateTime receiptDate;
    QString note; // added to the receipt's comment and the order's notes; may be empty
    QList<Item> items; // one per product, in product order
};

// Writes the agency-pickup receipts of these pickups, received and confirmed, each with its
// confirmed order: what Data_tblLog, Data_tblLogDet and receipt-to-order with its confirmation
// store for each pickup one after the other, the same figures, with a fixed number of
// statements for all of them; the receipt-line and order sums, availability and agency
// balances are refreshed once. Locks are taken up front in the written order (agencies, then
// the stock of every product), numbers are taken in short transactions of their own. Inside
// the caller's running transaction, which it leaves to the caller to commit or roll back.
//
// False, with nothing written and no number taken, when a pickup needs what only the one by
// one path does (pallet numbers, mixed products or food boxes, an empty quantity, a donor
// without its receipt defaults, orders that cannot be confirmed now, numbers given by hand);
// the caller then makes those pickups one by one. A failure raises.
bool writePickupsAtOnce(const ReceiptServices &rs, const QList<AgencyPickup> &pickups);

} // namespace quiv::desk::receiving
