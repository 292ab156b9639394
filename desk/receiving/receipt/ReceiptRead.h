#pragma once

#include "desk/receiving/receipt/ReceiptHeader.h"

namespace quiv {
class Recordset;
}

namespace quiv::desk::receiving::receipt {

// The boxes of a stored header that show its row's columns as they are: the texts, the check
// boxes, the dates and the amounts. A date, the city, the freight or the donation amount the row
// has none of leaves its box as it was. The lists' boxes, the donor and the totals are not read
// here.
void readStoredBoxes(const Recordset &row, ReceiptHeader &h);

} // namespace quiv::desk::receiving::receipt
