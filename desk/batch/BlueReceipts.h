#pragma once

#include "desk/batch/BatchFrame.h"

#include <QString>
#include <QStringList>

// The receipts file of the national food-bank network ("blue receipts"): the unsent receipt
// lines of a date range, checked, reported, written one receipt per line (eight receipt lines
// to a line) into the report folder, marked sent and e-mailed. The network's system reads the
// file as plain comma-separated text: no field is quoted, so the texts lose their commas.
namespace quiv::desk::batch {

// A field of the file: the network splits its lines at every comma and quotes nothing, so a
// comma in a text becomes a full stop.
QString withoutCommas(const QString &text);
// The Descr field of a product: its name without characters below 32, apostrophes and commas
// ("Mom's Soup, Large" is "Moms Soup. Large").
QString descriptionField(const QString &productName);

// The text without characters below 32; carriage return and line feed stay when asked.
QString Strip_ControlChars(const QString &text, bool keepLineBreaks);

// The network's item code of a national category name ("03 Beverages" -> "BEV"); empty for a
// name not in the table.
QString itemCode(const QString &faType);

// The whole action of the Actions menu.
void Send_BlueReceiptsFile(const BatchServices &s);

} // namespace quiv::desk::batch
