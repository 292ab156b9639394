#pragma once

#include "dataserver/ServersFwd.h"
#include "dataserver/StockLineKey.h"

#include <QString>

namespace quiv::labels {

// One mixed-product case: its receipt line, warehouse, pallet (0: none) and weight.
struct MixedProductCase : StockLineKey
{
    QString userName;
    long palletID = 0;
    double caseWeight = 0;
    long qty = 0;   // copies of the case tag
    QString source; // "RECEIPT", "TRANSFORM" or empty
};

// Counts the case on its pallet's tblPallet row (made on first use) in one transaction, then
// prints `qty` case tags for the pallet, or for the receipt line when there is no pallet. True
// when the tags went to the printer.
bool setupMPTagPrint(DataServerCore &ds, const MixedProductCase &mpCase, QString &twoDSetting);

// The label query of the case's tags.
QString mixedProductQuery(const MixedProductCase &mpCase);

} // namespace quiv::labels
