#pragma once

#include "client/KeptWindows.h"

namespace quiv::desk::common {

// The windows of the client kept one of a kind (client::KeptWindows): the list windows a second
// opening brings forward instead of making another ("frmProductList", "Receipts"), and the
// windows a command acts on afterwards. The entry forms' one window for the run is
// SingleWindow's (EntryForm.h); everything else that must stay one lives here.
//
//     bool made = false;
//     frmSearch *w = services.keptWindows().keep<frmSearch>(
//         QStringLiteral("Transfers"), [&] { return new frmSearch(services, parent); }, &made);
class KeptWindows : public client::KeptWindows
{
};

} // namespace quiv::desk::common
