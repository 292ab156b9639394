#pragma once

#include "desk/receiving/common/ReceiptServices.h"

namespace quiv::desk::receiving {

// Makes `count` new pallets (tblPallet rows numbered from the "PALLETID" counter) for a product of
// a receipt, or of no receipt (logID 0), and prints the pallet tags of that product's unprinted
// pallets on the warehouse's pallet printer. Only the pallets of the printed job are marked
// printed. A count of 0 or less makes no pallets and still prints. False, after a message, when
// the counter is not set up or the print failed.
bool Create_PalletTags(const ReceiptServices &s, int count, long warehouseID, long logID,
                       long productID, long productCatID);

} // namespace quiv::desk::receiving
