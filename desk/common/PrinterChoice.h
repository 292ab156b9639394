#pragma once

#include "desk/common/Services.h"

#include <QString>

namespace quiv::desk::common {

// When the signed-in user has no label printer chosen in the current warehouse, asks for a
// default printer of each tag type that two or more printers there can print.
void Get_BCPrinter(const Services &s);

// Asks for the default printer of one tag type among the warehouse's printers whose flag column
// (the data server's Get_FieldName of the tag type) is set, and stores the answer. Fewer than two
// printers: nothing is asked.
void Set_BCPrinters(const Services &s, const QString &tagType, const QString &printerColumn);

// Lets the user switch the current warehouse among the active ones (two or more); the choice is
// kept in the services, the registry ("WarehouseID") and the main window's caption.
void Set_DefaultWarehouse(Services &s);

} // namespace quiv::desk::common
