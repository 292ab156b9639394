#pragma once

#include "dataserver/Variant.h"
#include "desk/common/Services.h"

#include <QString>

namespace quiv::desk::common {

// Pallet numbers have six digits: a number from the "PALLETID" counter below the first of them
// (or "NoRef") means that the site's counter is not set up.
constexpr long kFirstPalletNumber = 100000;
bool palletNumberSetUp(const Variant &ref);
// What the windows say then, and where the counter is set.
QString palletCounterNotSet();

// Registers intCount new pallets (tblPallet rows numbered from the "PALLETID" counter) in a
// warehouse and prints their pallet tags on the warehouse's pallet printer. Three kinds:
// - a receipt line (lngLogID and lngProductID given; product 0: every product of the receipt):
//   prints every tag of the line again, the new ones with them;
// - a product without receipt (lngLogID 0): prints the product's unprinted pallets;
// - generic pallets (lngLogID 0, lngProductID 0, no product or category written): prints a
//   tag without product for every unprinted pallet of the warehouse, receipt pallets included;
//   those stay unprinted, as their receipt's own tag is still to print.
// The new pallets are made all or none; a counter that is not set up (below 100000, or "NoRef")
// makes none and says so. The pallets of the printed job are marked printed, a generic job's
// receipt pallets excepted; never a pallet the job did not print. False when
// the counter is not set up or nothing was printed (Print_Label has said why).
bool Create_PalletTags(const Services &s, int intCount, long lngWarehouseID, long lngLogID,
                       long lngProductID, long lngProductCatID);

} // namespace quiv::desk::common
