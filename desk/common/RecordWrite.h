#pragma once

#include "desk/common/MasterRecord.h"

#include <QString>

#include <functional>
#include <optional>

// How the agency and donor saves end their unit alike: the key of the row written and its
// reference kept, or a refusal or a failure told and a reference another workstation took
// meanwhile given back.
namespace quiv::desk::common {

struct Services;

// The reference of a master record as its save sees it: the box the user types it into and the
// reference as loaded.
struct RecordReference
{
    QString message;  // told when another workstation stored it since the check: "This Agency
                      // No is already in use. Please select another!"
    FocusRequest box; // the reference box, which then takes the focus
    QString &shown;   // the text of the reference box
    QString &loaded;  // the reference as loaded
};

// Runs the save's unit (`write`, giving the key of the row written) with the pointer busy, and
// gives the key written. Written, the reference is kept as the box shows it, trimmed and in
// capitals, in the box and as loaded. Refused (FieldRefusal), the refusal is told and its box, if
// it names one, asked for the focus; a unique violation is the reference taken meanwhile: the
// reference as loaded goes back into its box, which takes the focus; any other failure of the
// database is told by its text, nothing of the save kept. None then, the pointer back to the
// arrow. `focus` is set only where a box is to take it.
std::optional<qint64> writeRecord(const Services &s, const std::function<qint64()> &write,
                                  const RecordReference &reference, FocusRequest &focus);

} // namespace quiv::desk::common
