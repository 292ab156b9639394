#pragma once

#include "dataserver/ServersFwd.h"
#include "dataserver/gl/PostGL.h"

#include <functional>

namespace quiv::gl {

// One bank deposit: its date, reference and cash account (an empty reference or account
// leaves that condition out).
struct Deposit
{
    QDate date;
    QString ref;
    QString cashAccount;
};

// The lock over the payments of a deposit day: the staging and the posting of a deposit hold it
// alone, a write of a check takes it shared, so that no check changes while its deposit is
// staged or posted. Inside a running transaction; held until it ends.
void lockDepositDay(PgConnection &c, const QDate &date, bool exclusive);

// Posting of a deposit's cash receipts in two calls. With `slip` true: takes the posting flag
// (a flag whose run's session is gone is cleared first, saying whose it was) and stages the deposit's unposted amounts and discounts, misc cash included, with a detail
// row each, for the deposit slip. With `slip` false: stages the slip's payments again as they
// now hold (under their row locks), posts that into the ledger (when it is in use) and marks it
// posted, all in one transaction, then recomputes the orders' payment sums and gives the flag
// back. False after its message. When the ledger refuses the lines, the clerk may print the
// report of what should have posted through `printUnposted` (given the report file) while the
// lines are still staged.
bool Post_CashReceiptsToGL(DataServerCore &ds, Dialogs &dlg, const Poster &poster,
                           const Deposit &deposit, bool slip,
                           const std::function<bool(const QString &)> &printUnposted = {});

} // namespace quiv::gl
