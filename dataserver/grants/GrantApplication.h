#pragma once

#include "dataserver/ServersFwd.h"
#include "platform/money/Money.h"

#include <QDateTime>
#include <QString>

namespace quiv::grants {

// Who writes and when: the signed-in user and the moment of writing.
struct Writer
{
    QString userName;
    QDateTime now;
};

inline const QString kPurchaseCost = QStringLiteral("Purchase Cost");
inline const QString kServiceFee = QStringLiteral("Service Fee");

// One application row of a grant on an order line (CostType "Purchase Cost" or "Service Fee")
// or on a misc charge, unposted, dated for the ledger by the settings' GrantPostDate and never
// inside the closed period. An amount of 0 writes nothing. Sums are the caller's to recompute.
// Raises DataServerError when the line or charge is not on file or the insert fails.
void ApplyGrantToOrderDet(PgConnection &c, long OrderDetID, long GrantID, const QString &CostType,
                          Money Amount, const Writer &w);
void ApplyGrantToOrderMisc(PgConnection &c, long OrderMiscID, long GrantID, Money Amount,
                           const Writer &w);

// What a grant has paid: of every agency ("Pooled" or any other mode) or of the orders of one
// agency ("NonPooled").
Money GetGrantApplied(PgConnection &c, const QString &Mode, long GrantID, long AgencyID);

// True when one of the grant's exclusions matches the product. A nutrition exclusion holds the
// nutrition key as text and matches the product's key as a whole number ("07" is 7).
bool IsProductExcluded(PgConnection &c, long GrantID, long ProductID);
// SQL: a text column as the whole number it writes (blanks and leading zeros ignored), Null for
// text that is not a whole number.
QString wholeNumberSql(const QString &column);

// Applies the agency's grants, by priority, to what the order's lines (only OrderDetID when it is
// not 0) still owe, and for the whole order then to its misc charges, pooled grants first.
// Covers only what is open: a second run adds nothing. The order row and then the grant and
// allotment rows it may draw on are locked first, in key order, so that two clerks never spend
// one remainder twice. The agency is the one the order's row holds once it is locked: AgencyID,
// the one the caller read, is not trusted, since another workstation may have moved the order
// since. A step of the caller's transaction when one runs, else one of its own; raises
// DataServerError, and then nothing of it stays.
void allocateOrderGrants(DataServerCore &ds, long OrderID, long AgencyID, long OrderDetID,
                         const Writer &w);

// What a line save with AutoApplyGrants does for the line's grants: takes back what the line
// holds (reverseOrderGrants of the line, its ledger date at the pickup when `glOnPickupDate`),
// applies the agency's grants to it again (allocateOrderGrants of the line) and recomputes the
// order's grant sums (Update_Sum_OrderGrant), in two round trips. A step of the caller's
// transaction, which holds the order's locks (the line save's); the grants are those of the
// agency the order's row holds, as allocateOrderGrants takes them. Raises DataServerError, and
// then nothing of it stays.
void reapplyLineGrants(DataServerCore &ds, long OrderID, long AgencyID, long OrderDetID,
                       bool glOnPickupDate, const Writer &w);

// The command form: allocateOrderGrants as a business operation of its own; a failure shows
// "Unable to complete grant application!" with the reason and gives false. Inside a running
// transaction it raises instead, since nothing may be asked or shown while one is open.
bool AllocateOrderGrants(DataServerCore &ds, long OrderID, long AgencyID, long OrderDetID,
                         const Writer &w);

// A manual application: refused with the user's message (returned; empty when written) when the
// amount is more than what the grant has left for the agency, or more than the line's cost (or
// the charge's amount) not yet covered, or when another workstation voided the order or moved it
// to another agency than `agencyID`; the balance is read again under the grant's lock. Lines
// are also checked against the product's coverage, the grant's exclusions and its categories.
// The order's and the grant's sums are recomputed in the same transaction.
struct ManualApplication
{
    long orderID = 0;
    long agencyID = 0;
    long targetID = 0; // OrderDetID, or OrderMiscID when `misc`
    bool misc = false;
    long grantID = 0;
    QString costType; // lines only
    Money amount;
};
struct ManualRefusal
{
    QString text;
    bool warning = true; // the warning icon, else the information icon
};
ManualRefusal applyManually(DataServerCore &ds, const ManualApplication &a, const Writer &w);

// What a grant has left for an agency: a pooled grant's own remainder, or the allotment's
// remainder bounded by the grant's whole remainder.
Money grantRemainder(PgConnection &c, long GrantID, long AgencyID);

} // namespace quiv::grants
