#pragma once

#include <QList>

namespace quiv {

class DataServerCore;

// DataServerCore::sumOrdersDet for a caller that settles the agencies itself: every line of the
// orders `OrderIDs` recomputed in one round trip with the same figures, the orders' misc, grant
// and payment sums and last payment summed again from their rows as well (an order without
// such rows gets 0, its last payment empty) and written with their totals and balances, one
// row version each; then the balance and last payment of the agencies `AgencyIDs` (and their
// families' heads) only, whatever orders they have among these; no agency's when it is empty.
// The availability of the orders' products is left to the caller, who refreshes each product
// once after many such calls. Gives back the orders whose row or lines it wrote, which are
// those whose figures changed (an order may come more than once). Raises on failure.
QList<qint64> sumOrdersSettling(DataServerCore &ds, const QList<qint64> &OrderIDs,
                                const QList<qint64> &AgencyIDs);

} // namespace quiv
