#pragma once

#include "dataserver/Recordset.h"
#include "desk/common/SaveSettings.h"

#include <QString>

namespace quiv::desk::orders::line {

// Why a write of one of an order's lines may not go on, the order read again under its lock
// (`order`, at its end when the order is gone): voided, moved to another agency than
// `agencyID`, or confirmed since the form opened on it (`pickedUpWhenOpened`; a delete: confirmed
// at all). `what` names the line in the texts ("line", "misc charge"), `notDone` what was then
// not done to it ("saved", "deleted"). Empty when the write may go on.
QString orderChangedRefusal(const Recordset &order, long orderID, long agencyID,
                            bool pickedUpWhenOpened, bool deleting, const QString &what,
                            const QString &notDone);

// Why the order form would not let a line of `order` (read under its lock) be changed by the
// settings as `settings` hold them (AllowPostConfirmOrderChange, TransCloseDate): confirmed while
// changes to confirmed orders are not allowed, or picked up on or before the close date for a
// user without the override right. `adding` chooses the order form's text for a new line. Empty
// when the change may go on.
QString closedOrderRefusal(const Recordset &order, const common::SaveSettings &settings,
                           bool transDatesOverride, bool adding);

} // namespace quiv::desk::orders::line
