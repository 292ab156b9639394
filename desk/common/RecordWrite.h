#pragma once

#include "desk/common/MasterRecord.h"

#include <QString>

#include <functional>
#include <optional>

// How the agency and donor saves end their unit alike: a refusal or a failure told, a reference
// another workstation took meanwhile given back, the key of the row written.
namespace quiv::desk::common {

struct Services;

// The reference box of a master record, for a save whose reference another workstation stored
// since the check.
struct ReferenceInUse
{
    QString message;               // "This Agency No is already in use. Please select another!"
    FocusRequest box;              // the reference box, which then takes the focus
    std::function<void()> restore; // puts the reference as loaded back into its box
};

// Runs the save's unit (`write`, giving the key of the row written) with the pointer busy. A
// refusal (FieldRefusal) is told and its box, if it names one, asked for the focus; a unique
// violation is the reference taken meanwhile (`inUse`); any other failure of the database is
// told by its text, nothing of the save kept. The key written; none after a refusal or failure,
// the pointer then back to the arrow. `focus` is set only where a box is to take it.
std::optional<qint64> writeRecord(const Services &s, const std::function<qint64()> &write,
                                  const ReferenceInUse &inUse, FocusRequest &focus);

} // namespace quiv::desk::common
