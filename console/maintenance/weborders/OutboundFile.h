#pragma once

#include "console/maintenance/weborders/ExchangeFolder.h"
#include "dataserver/ServersFwd.h"

#include <QString>

namespace quiv::console::weborders {

// The outbound data file for the on-line ordering portal: "OOLFBData" + the food bank
// reference + ".txt" in the exchange folder, one SQL statement of the portal's a line (CR LF),
// closed by "**ENDENDEND**" and an empty line. Each file is the whole current data set: the food
// bank's memo and contact, the agencies that order on line, their category rights, the stock
// offered at each warehouse with its fee and cost for every fee and markup code in use.
//
// Read in one snapshot and written under a temporary name that becomes the file's only when it
// is complete, so the portal never reads half a file and a failed run leaves the last one. Not
// readable by others (0640): it carries the agencies' portal passwords. Returns its path;
// raises what fails (ExchangeError, DataServerError).
QString CreateOutboundFile(clsDataServer &data);
QString CreateOutboundFile(clsDataServer &data, const ExchangeSettings &settings);

// The file's name for a food bank reference; raises ExchangeError for one that would lead it out
// of the folder.
QString outboundFileName(const QString &foodBankRef);

// "&Inventory File": the outbound file written on a worker, the outcome reported.
void RunInventoryFile(clsDataServer &data, Dialogs &dialogs);

} // namespace quiv::console::weborders
