#pragma once

#include "desk/common/EntryForm.h"

namespace quiv::desk::common {

// What the window does once its logic has run a command that answers with an outcome of
// Stay, Close (through the closing questions) or Closed (the logic has been through its closing).
template<class Outcome>
EntryForm::After afterCommand(Outcome outcome)
{
    return outcome == Outcome::Close    ? EntryForm::After::Close
           : outcome == Outcome::Closed ? EntryForm::After::Closed
                                        : EntryForm::After::Stay;
}

} // namespace quiv::desk::common
