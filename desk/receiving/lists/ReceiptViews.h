#pragma once

#include <QString>

namespace quiv {
class clsDataServer;
}

namespace quiv::desk::receiving {

// The statement text of a named receipt view, for callers that append conditions (beginning
// with AND), nest it in a SHAPE command or open it:
//   "LogDetDet"  every placement row with its names; ends after its joins (no WHERE).
//   "LogLocations"  the unpicked stock of product `productID` by receipt, location, pallet and
//       commitment, with the product's finished food boxes.
//   "LogHdrSum"  receipt headers; of receipt `logID`, else of donor `donorID`, else all. Ends
//       inside its WHERE clause.
//   "LogDetSum"  receipt lines, filtered the same way; with the settings row's ShowVAP a
//       "VAP Value" column.
//   "ProductReceipts"  the receipt lines of product `productID`.
//   "AgencyPickupLogHdrSum"  the receipts that orders of agency `agencyID` were made from
//       (gSelectedID of the context menu); ends inside its WHERE clause.
// The key is matched exactly; any other key gives an empty text. The settings row is read at
// every call (CustomerType captions the product-type column). Outer joins throughout: a line
// without a product type and a receipt without a delivery method are listed all the same.
QString Get_ReceiptSQL(clsDataServer &data, const QString &key, long donorID = 0, long logID = 0,
                       long productID = 0, long agencyID = 0);

} // namespace quiv::desk::receiving
