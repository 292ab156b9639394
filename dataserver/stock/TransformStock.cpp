/*
 * Runs two parameterised updates, each as one statement, on the connection it was given: one on
 * tblPallet, one on tblLogDet.
 */
#include "dataserver/stock/TransformStock.h"

#include "dataserver/PgConnection.h"

namespace quiv {

namespace {

Variant key(long value) { return Variant(qint64(value)); }

} // namespace

void TransformStock::markPalletPrinted(long palletID)
{
    m_c.execute(QStringLiteral("UPDATE tblPallet SET Printed = 1 WHERE PalletID = $1 "
                               "AND PalletID <> 0"),
                {key(palletID)});
}

// With productID 7, lines of product 7 get flag 1 and the new count; the receipt's other lines
// drop to 0 but keep their Pallets.
void TransformStock::flagPaperTags(long logID, long productID, long tags)
{
    m_c.execute(QStringLiteral("UPDATE tblLogDet SET PrintPalletTag = CASE WHEN ProductID = $2 "
                               "THEN 1 ELSE 0 END, Pallets = CASE WHEN ProductID = $2 THEN $3 "
                               "ELSE Pallets END WHERE LogID = $1"),
                {key(logID), key(productID), key(tags)});
}

} // namespace quiv
