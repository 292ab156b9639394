#pragma once

#include "dataserver/ServersFwd.h"
#include "dataserver/Variant.h"
#include "platform/money/Money.h"

#include <QDateTime>
#include <QString>

namespace quiv::grants {

// The header of a grant as its form writes it.
struct GrantHeader
{
    QString GrantRef;
    QString GrantName;
    Variant Priority; // Null when empty
    QString GLAcctID;
    Money InitialGrant;
    bool AgencyPooled = false, Active = false, CoversServiceFees = false, CoversCosts = false,
         CoversMiscCharges = false;
    Variant Effective, Expires; // Null when empty
    int FirstPriority = 9;
};

// What a save did, or the message that refused it (nothing written then).
struct SaveResult
{
    QString refusal;
    long GrantID = 0;
    bool inserted = false;
};

// Writes the header of a grant (GrantID 0: a new one) in one transaction: the reference is
// checked unused under a lock that serialises grant saves, the row is re-read under its lock and
// its before-image goes to tblGrantAudit when something changed; a new grant gets the user-defined
// groups added to every new grant; a pooled grant whose initial amount may still change carries
// it to its allotments (`carryInitial`); the balances are recomputed.
SaveResult saveGrant(DataServerCore &ds, long GrantID, const GrantHeader &h, bool carryInitial,
                     const QString &userName, const QDateTime &now);

// Moves the allotments that shared the grant's old expiry (`oldExpires`, Null: none) to the
// grant's new one.
void moveAllotmentExpiry(DataServerCore &ds, long GrantID, const Variant &oldExpires,
                         const Variant &newExpires);

// Adds an adjustment: "GrantOnly" to the grant, "AgencyOnly" to the agency's allotment (made when
// missing, with the dates given), "GrantAndAgency" to both, as relative updates, and records it
// in tblGrantAdjust; one transaction, the grant row locked before the allotment.
void AddGrantAdjustment(DataServerCore &ds, long GrantID, long AgencyID, Money Amount,
                        const QString &GrantAgency, const QDateTime &AdjustDate,
                        const QString &UserName, const QString &ReasonID, const QString &Comments,
                        const Variant &Effective, const Variant &Expires);

// Copies the categories, allotments (with the new dates, no adjustments), exclusions and user
// codes of one grant to another and recomputes the new grant's sums; one transaction.
void CopyGrant(DataServerCore &ds, long SourceID, long TargetID, const Variant &Effective,
               const Variant &Expires);

// Deletes a grant with every row of its side tables in one transaction; refused with the user's
// message when application rows refer to it (read under the grant's lock).
QString deleteGrant(DataServerCore &ds, long GrantID);

// Removes one agency's allotment; refused while it has adjustments or use (net of reversals).
QString deleteAllotment(DataServerCore &ds, long GrantID, long AgencyID);

// Writes one allotment (new when `isNew`): refused with "This Agency is already on this Grant!"
// for a second row of the same agency. A pooled grant's allotment takes the grant's amounts. A
// change of a stored row leaves its before-image in tblGrantXAgencyAudit, in the same
// transaction.
struct Allotment
{
    long GrantID = 0, AgencyID = 0;
    bool Eligible = true;
    Variant Priority, Effective, Expires;
    Money InitialGrant;
};
QString saveAllotment(DataServerCore &ds, const Allotment &a, bool isNew,
                      const QString &userName = {});

} // namespace quiv::grants
