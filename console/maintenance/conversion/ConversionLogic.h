#pragma once

#include "dataserver/ServersFwd.h"

#include <QString>

// The one-time fixes run after business data were converted into the system.
namespace quiv::console::conversion {

struct Services
{
    clsDataServer *data = nullptr;
    Dialogs *dialogs = nullptr;
    QString userName; // the administrator, kept with the after-conversion run
};

// "Update A2H Prod Cats": every receipt line takes its product's network category, in one
// statement; lines of a product without one, or of no product on file, stay as they are.
void UpdateA2HProdCats(const Services &services);

// "After Conversion Process": order and receipt references keep what follows their first
// hyphen, orders are posted on their pickup date, void orders count as picked up and the
// delivery codes "D" and "P" are spelled out, all in one transaction. The references would be
// cut again by a second run, so a run leaves its mark and a later one is refused.
void AfterConversion(const Services &services);

// "Set Bar Codes": nothing to do.
void SetBarCodes();

} // namespace quiv::console::conversion
