#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace quiv {
class PgConnection;
}

namespace quiv::desk::receiving::receipt {

// The totals of a stored receipt's lines as the header's boxes show them.
struct ReceiptTotals
{
    QString fbCost;
    QString basePrice;
    QString pounds;
    QString quantity;
    QString cases;
    QString pallets; // with " **" while some stock is on no pallet; empty without bar coding
};

// Read from the lines of the receipt (a purchase order sums what it ordered); none while the
// receipt has no sums. `palletCount`: the site uses bar coding, so its pallets are counted.
std::optional<ReceiptTotals> readTotals(PgConnection &c, qint64 logID, bool purchaseOrder,
                                        bool palletCount);

} // namespace quiv::desk::receiving::receipt
