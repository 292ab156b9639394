#pragma once

#include "desk/receiving/line/LogDetLine.h"

#include <QString>
#include <QStringList>

namespace quiv {
class Recordset;
}

namespace quiv::desk::receiving {

// What the window shows of a line of a header of the kind `type` (a receipt, pre-receipt,
// purchase order or debit memo): the requested quantity, the received quantity's caption and
// whether the line may be deleted. A kind the form does not know keeps the design state.
void layOutByType(LogDetLook &look, const QString &type);

// The fee lists beside the fee grid: the site's service fee levels (name, amount), and a
// product's own fees (level, amount, whether it is used).
QStringList systemFeeList(const Recordset &fees);
QStringList productFeeList(const Recordset &fees);

} // namespace quiv::desk::receiving
