#pragma once

#include <QString>

namespace quiv {

class PgConnection;

// The writes of pallets (tblPallet) and receipt-line tag flags (tblLogDet) that the transform
// window makes beside its stock move (TransformReturnID), on the connection of its run.
class TransformStock
{
public:
    explicit TransformStock(PgConnection &c) : m_c(c) {}

    // The pallet's tag counts as printed (never pallet 0).
    void markPalletPrinted(long palletID);
    // Of the receipt's lines only the product's ticks its tag box, with its tag count.
    void flagPaperTags(long logID, long productID, long tags);

private:
    PgConnection &m_c;
};

} // namespace quiv
