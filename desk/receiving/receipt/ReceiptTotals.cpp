/*
 * Reads a receipt's summed lines and turns them into display text, adding a pallet count on
 * request.
 */
#include "desk/receiving/receipt/ReceiptTotals.h"

#include "desk/receiving/receipt/ReceiptQueries.h"
#include "desk/receiving/receipt/ReceiptShared.h"
#include "grid/ColumnLook.h"
#include "platform/text/TextFormats.h"

namespace quiv::desk::receiving::receipt {

std::optional<ReceiptTotals> readTotals(PgConnection &c, qint64 logID, bool purchaseOrder,
                                        bool palletCount)
{
    const Recordset t = queries::totals(c, logID, purchaseOrder);
    if (fieldOf(t, "FBCost").isNull())
        return std::nullopt;
    ReceiptTotals r;
    r.fbCost = text::dollars(fieldOf(t, "FBCost").toDouble());
    r.basePrice = text::dollars(fieldOf(t, "BasePrice").toDouble());
    r.pounds = grid::weightText(fieldOf(t, "TotalWeight"));
    r.quantity = grid::countText(fieldOf(t, "Quantity"));
    r.cases = grid::countText(fieldOf(t, "Cases"));
    if (palletCount) {
        const Recordset p = queries::palletCounts(c, logID);
        qint64 pallets = fieldOf(p, "Pallets").toLong();
        const Variant unassigned = fieldOf(p, "UNAssigned");
        bool some = !unassigned.isNull() && unassigned.toLong() != 0;
        // A null count means there is no pallet record to go by, so the lines supply the number
        // and the mark is set. Pallets 3 with 0 unassigned shows "3", with 2 unassigned "3 **"; a
        // null with 4 line pallets shows "4 **".
        if (unassigned.isNull()) {
            pallets = queries::linePallets(c, logID);
            some = true;
        }
        r.pallets = QString::number(pallets) + (some ? QStringLiteral(" **") : QString());
    }
    return r;
}

} // namespace quiv::desk::receiving::receipt
