#pragma once

#include <QString>

namespace quiv::desk::common {

// What a pallet tag prints of the placements that `condition` (on tblLogDetDet) picks: the
// warehouse, the pallet, the product and its pallet size, the donor, the receipt and its dates.
QString placementPalletTags(const QString &condition);

} // namespace quiv::desk::common
