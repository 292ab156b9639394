#pragma once

#include "dataserver/ServersFwd.h"

#include <QString>

namespace quiv::console {

// Load FA Donors: FADonorIDs.txt of the program's folder (reference TAB name per line) into
// tblFADonor, new references inserted, known ones renamed, in one transaction. One load runs at
// a time: a second one, while the first is under way, is refused with the name of `holder`
// of the first ("ann on DESK1").
void LoadFADonors(clsDataServer &dataServer, Dialogs &dialogs, const QString &programDir,
                  const QString &holder);

} // namespace quiv::console
