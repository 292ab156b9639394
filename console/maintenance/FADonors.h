#pragma once

#include <QString>

namespace quiv {
class clsDataServer;
class Dialogs;
} // namespace quiv

namespace quiv::console {

// Load FA Donors: FADonorIDs.txt of the program's folder (reference TAB name per line) into
// tblFADonor, new references inserted, known ones renamed, in one transaction.
void LoadFADonors(clsDataServer &dataServer, Dialogs &dialogs, const QString &programDir);

} // namespace quiv::console
