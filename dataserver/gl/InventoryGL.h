#pragma once

#include "dataserver/gl/GLStaging.h"

namespace quiv::gl {

// True when the settings row's UseGLInventory is set: stock movements post to the ledger too.
bool Use_GLInventory(PgConnection &c);

// Brings the stored inventory values of order lines, adjustments and printed receipt lines into
// line with their receipt lines' donor values, then records every unposted inventory amount
// dated before the day after `cutOff` in tblGLInterfaceSrc and stages its 'IC' lines: order
// lines (cost of goods against inventory), receipt lines (inventory against accrued payables)
// and adjustments (inventory against the reason's account), donated and purchased apart.
// Donated product takes part only with the settings row's PostDonated. Order lines are
// recomputed for orders confirmed after `today` less 730 days.
void Build_InventoryGL(PgConnection &c, const Stager &s, const QDate &cutOff, bool perWarehouse,
                       const QDate &today);

} // namespace quiv::gl
