/*
 * Turns one stored receipt line into a flat, nameless list of audit values. Some come from the
 * form's boxes in `r` and some straight from the stored row `d`. Position is all that tells the
 * values apart, so an entry added, dropped or moved shifts the meaning of those after it.
 */
#include "desk/receiving/line/LogDetAudit.h"

#include "dataserver/Recordset.h"
#include "desk/receiving/line/LogDetFields.h"
#include "desk/receiving/line/LogDetShared.h"

#include <QDateTime>

namespace quiv::desk::receiving {

using namespace logdet;

QList<Variant> auditImage(const LogDetLine &r, const Recordset &d, const QString &user,
                          common::EditMode mode, const Variant &loadedA2H)
{
    // Text that isAmount rejects becomes Null instead of 0, so the audit keeps "no number" apart
    // from a real zero.
    auto num = [](const QString &t) -> Variant {
        return isAmount(t) ? Variant(amount(t)) : Variant::null();
    };
    // A count: the number rounded to a whole one.
    auto whole = [&num](const QString &t) -> Variant {
        return num(t).isNull() ? Variant::null() : Variant(qint64(bankers(amount(t))));
    };
    // Flags are written as 1 or 0. The FA category comes from loadedA2H and not from the combo,
    // because the form may put a default in that combo when the line has none.
    return {user,
            QDateTime::currentDateTime(),
            common::editModeName(mode),
            d.Fields("LogID"),
            d.Fields("ProductID"),
            r.cmbFields[kCategory],
            whole(r.txtFields[kQuantityRequested]),
            whole(r.txtFields[kQuantityReceived]),
            d.Fields("Weight"),
            d.Fields("OriginatedID"),
            r.txtFields[kSpecialCode],
            num(r.txtFields[kDonorValue]),
            r.txtFields[kCondition],
            qint64(truthy(d.Fields("PublishFlag")) ? 1 : 0),
            qint64(r.chkFields[kOnHold] ? 1 : 0),
            qint64(r.chkFields[kAvailableToOrder] ? 1 : 0),
            qint64(r.chkFields[kPalletTagsPrinted] ? 1 : 0),
            num(r.txtFields[kBasePrice]),
            qint64(r.chkFields[kUseOverridePrice] ? 1 : 0),
            num(r.txtFields[kOverridePrice]),
            whole(r.txtFields[kPallets]),
            whole(r.txtFields[kAgencyLimit]),
            r.txtFields[kLogRef],
            loadedA2H,
            r.txtFields[kValueSource],
            dateOrNull(r.dtpFields[kExpireDate]),
            dateOrNull(r.dtpFields[kLastShipped]),
            dateOrNull(r.dtpFields[kReceiptDate])};
}

} // namespace quiv::desk::receiving
