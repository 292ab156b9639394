#pragma once

#include "desk/common/Services.h"

#include <QString>

namespace quiv::desk::common {

// Opens one new message of the default mail client, addressed to the mail contacts of an agency
// or donor ("OOL Order" or "Receipt EMail" contacts of `partyKey`), or to the contacts a given
// statement selects (columns SelectedRef, SelectedName, EMail), and with `includeMain` also to
// the main addresses of every agency or donor the interop list admits. A list too long for a
// mail address goes to the clipboard instead. Every outcome is shown to the user. True when the
// mail client took the message.
bool Build_EmailList(const Services &s, long partyKey, const QString &kind, const QString &subject,
                     const QString &statement = {}, bool includeMain = false);

// Longest mailto: address handed to the mail client.
constexpr int kMailtoLimit = 2000;

} // namespace quiv::desk::common
