#pragma once

#include "dataserver/gl/PostGL.h"

namespace quiv {
class DataServerCore;
class Dialogs;
} // namespace quiv

namespace quiv::gl {

// One bank deposit: its date, reference and cash account (an empty reference or account
// leaves that condition out).
struct Deposit
{
    QDate date;
    QString ref;
    QString cashAccount;
};

// Posting of a deposit's cash receipts in two calls. With `slip` true: takes the posting flag
// and stages the deposit's unposted amounts and discounts, misc cash included, with a detail
// row each, for the deposit slip. With `slip` false: posts what was staged into the ledger (when
// it is in use) and marks exactly the staged amounts posted, all in one transaction, then
// recomputes the orders' payment sums and gives the flag back. False after its message.
bool Post_CashReceiptsToGL(DataServerCore &ds, Dialogs &dlg, const Poster &poster,
                           const Deposit &deposit, bool slip);

} // namespace quiv::gl
