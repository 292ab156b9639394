#pragma once

#include "desk/receiving/receipt/ReceiptHeader.h"

#include <QString>

namespace quiv::desk::receiving::receipt {

// What the window shows of a header of the kind `type` (a receipt, pre-receipt, purchase order or
// debit memo): its commands and their captions, its check boxes, dates and approval.
// `glInventory`: the site keeps its inventory in the general ledger, so a receipt is not
// deleted; `blueShown`: the site shows the blue e-mail box.
void layOutByType(ReceiptLook &look, const QString &type, bool glInventory, bool blueShown);

} // namespace quiv::desk::receiving::receipt
