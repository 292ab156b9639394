#pragma once

namespace quiv::desk::lists {

// The indexes of the inquiry window's group e-mail boxes (chkFields): which addresses of the
// checked groups the e-mail goes to.
enum InquiryEmailBox : int {
    kAllAvailableEmails = 0,
    kMainContactEmail = 1,
};

// The window's one command (cmdAction).
enum InquiryCommand : int { kSendEmail = 0 };

} // namespace quiv::desk::lists
