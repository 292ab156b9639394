/*
 * Writes grants and their per-agency allotments: saving, adjusting, copying, moving expiry dates
 * and deleting. Every public function hands its statements to one perform call on the connection
 * of `ds`, and all but CopyGrant ask for the grant's row lock there, so that work on one grant
 * takes turns. A refusal the user should read comes back as text, with empty text for success,
 * while a failed balance or an adjustment to a missing grant is raised as DataServerError. The two
 * saves and CopyGrant finish by having the grant's sums recomputed; AddGrantAdjustment moves the
 * balances itself by the adjusted amount.
 */
#include "dataserver/grants/GrantRecords.h"

#include "dataserver/DataServerCore.h"
#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"

namespace quiv::grants {
namespace {

DataServerError failed(const QString &what)
{
    return DataServerError(err::InvalidProcedureCall, DataServerCore::kSource, what);
}

// Raises instead of returning false, so that no caller can go on to report success with sums that
// do not balance. Callers run it after their last write.
void sums(DataServerCore &ds, long GrantID, long AgencyID = 0)
{
    if (!ds.Update_Sum_Grant(GrantID, AgencyID))
        throw failed(QStringLiteral("Grants did not Balance correctly!"));
}

// False when the grant is not on file. Otherwise the row stays locked until the transaction ends,
// so what a caller reads of the grant afterwards cannot be changed by another session before the
// caller writes.
bool lockGrant(PgConnection &c, long GrantID)
{
    return !c.queryPrepared(QStringLiteral("SELECT 1 FROM tblGrant WHERE GrantID = $1 FOR UPDATE"),
                            {qint64(GrantID)})
                .eof();
}

// A field left blank must reach the statement as Null: an empty text would fail the ::integer and
// ::timestamp casts.
Variant orNull(const Variant &v) { return v.isEmpty() ? Variant::null() : v; }

// SQL: what the grant `grant` applied on the orders of the agency `agency` so far, through their
// lines and misc charges: the total a new allotment of theirs starts from.
QString appliedOnAgencySql(const QString &grant, const QString &agency)
{
    // Each sum has its own COALESCE, because SUM over no rows is Null and Null plus a number is
    // Null: 40.00 on lines and no misc charge must give 40.00. `grant` and `agency` are put in as
    // SQL text, and callers pass placeholders such as "$1", never values.
    return sql::compose(
        QStringLiteral(
            "(COALESCE((SELECT SUM(a.Applied) FROM tblOrderDetGrant a JOIN tblOrderDet d ON "
            "d.OrderDetID = a.OrderDetID JOIN tblOrder o ON o.OrderID = d.OrderID WHERE "
            "a.GrantID = %1::integer AND o.AgencyID = %2::integer), 0) + COALESCE((SELECT "
            "SUM(a.Applied) FROM tblOrderMiscGrant a JOIN tblOrderMisc m ON m.OrderMiscID = "
            "a.OrderMiscID JOIN tblOrder o ON o.OrderID = m.OrderID WHERE a.GrantID = "
            "%1::integer AND o.AgencyID = %2::integer), 0))::numeric(19,4)"),
        {grant, agency});
}

} // namespace

// GrantID 0 inserts a new grant, any other updates that one. Both refusals return before anything
// is written. In the update branch the order is fixed: lock, audit row, then UPDATE, because the
// audit copies the old values out of tblGrant itself.
SaveResult saveGrant(DataServerCore &ds, long GrantID, const GrantHeader &h, bool carryInitial,
                     const QString &userName, const QDateTime &now)
{
    PgConnection &c = ds.connection();
    return perform(c, [&]() -> SaveResult {
        // Grant saves take their turn, so that two new grants never share a reference.
        c.queryPrepared(
            QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('tblGrant.GrantRef'))"));
        // Relies on the advisory lock above: without it two sessions could both find the reference
        // free. Leaving out the grant's own ID lets it keep its reference on an update; for a new
        // grant the ID is 0 and the check covers the whole table. The reference is compared in
        // upper case, the form in which it is stored.
        if (!c.queryPrepared(QStringLiteral("SELECT 1 FROM tblGrant WHERE GrantRef = $1 AND "
                                            "GrantID <> $2"),
                             {h.GrantRef.toUpper(), qint64(GrantID)})
                 .eof())
            return {QStringLiteral("This Grant No is already in use. Please select another!")};
        // The order of this list is bound to three statements. The INSERT reads it as $1 to $13;
        // the audit and the UPDATE put GrantID in front, so there every value moves up by one,
        // Priority from $3 to $4 for instance. A new field has to be added here and renumbered in
        // all three.
        const QList<Variant> values{h.GrantRef.toUpper(),
                                    h.GrantName,
                                    orNull(h.Priority),
                                    h.GLAcctID,
                                    h.InitialGrant.decimalText(),
                                    h.AgencyPooled ? 1 : 0,
                                    h.Active ? 1 : 0,
                                    h.CoversServiceFees ? 1 : 0,
                                    h.CoversCosts ? 1 : 0,
                                    orNull(h.Effective),
                                    orNull(h.Expires),
                                    h.CoversMiscCharges ? 1 : 0,
                                    h.FirstPriority};
        SaveResult r;
        if (GrantID == 0) {
            r.GrantID = long(
                c.queryPrepared(
                     QStringLiteral("INSERT INTO tblGrant (GrantRef, GrantName, Priority, "
                                    "GLAcctID, InitialGrant, AgencyPooled, Active, "
                                    "CoversServiceFees, CoversCosts, Effective, Expires, "
                                    "CoversMiscCharges, FirstPriority, AccumInterest, Balance) "
                                    "VALUES ($1, $2, $3::integer, $4, $5::numeric(19,4), $6, $7, "
                                    "$8, $9, $10::timestamp, $11::timestamp, $12, $13, 0, 0) "
                                    "RETURNING GrantID"),
                     values)
                    .Fields(0)
                    .toLong());
            r.inserted = true;
            // Gives a new grant the user-defined groups marked AutoAdd. The join returns a group
            // once for each of its matching fields, so DISTINCT is needed: a group with three
            // fields would otherwise be inserted three times.
            c.executePrepared(
                QStringLiteral("INSERT INTO tblEntityXUserDefinedGroup (EntityID, "
                               "UserDefinedGroupID, UserDefinedType) SELECT DISTINCT $1::integer, "
                               "g.UserDefinedGroupID, 'UserDefGrant' FROM tblUserDefinedGroup g "
                               "JOIN tblUserDefined u ON u.UserDefinedGroupID = "
                               "g.UserDefinedGroupID WHERE u.UserDefinedType = 'UserDefGrant' "
                               "AND g.AutoAdd <> 0"),
                {qint64(r.GrantID)});
        } else {
            r.GrantID = GrantID;
            // An UPDATE of a deleted grant would match no row and pass without an error; the
            // lock's result turns that into a message.
            if (!lockGrant(c, GrantID))
                return {QStringLiteral("This grant is no longer on file: another workstation "
                                       "deleted it.")};
            // The before-image, as the row stands under its lock, when this save changes it.
            QList<Variant> audit = values;
            // After this, $1 is the grant, $2 to $14 are the new values, $15 the user and $16 the
            // time of the change, with the local time standing in when `now` is not valid.
            audit.prepend(qint64(GrantID));
            audit << userName << (now.isValid() ? now : nowLocal());
            // The row comparison makes the INSERT select nothing when no listed field changes, so
            // saving an untouched grant leaves no audit row. IS DISTINCT FROM is needed for fields
            // that may be Null: a Priority going from Null to 5 counts as a change, and Null
            // against Null does not, where <> would give Null for both.
            c.executePrepared(
                QStringLiteral(
                    "INSERT INTO tblGrantAudit (UserName, AuditDate, EditMode, GrantID, "
                    "GrantRef, GrantName, AgencyPooled, Active, Priority, GLAssetAcctID, "
                    "InitialGrant, AccumInterest, Balance, CoversServiceFees, CoversCosts, "
                    "CoversMiscCharges, GLAcctID, Effective, Expires, FirstPriority) "
                    "SELECT $15, $16::timestamp, 'Update', GrantID, GrantRef, GrantName, "
                    "AgencyPooled, Active, Priority, GLAssetAcctID, InitialGrant, AccumInterest, "
                    "Balance, CoversServiceFees, CoversCosts, CoversMiscCharges, GLAcctID, "
                    "Effective, Expires, FirstPriority FROM tblGrant WHERE GrantID = $1 AND "
                    "(GrantRef, GrantName, Priority, GLAcctID, InitialGrant, AgencyPooled, "
                    "Active, CoversServiceFees, CoversCosts, Effective, Expires, "
                    "CoversMiscCharges, FirstPriority) IS DISTINCT FROM ($2::citext, "
                    "$3::citext, $4::integer, $5::citext, $6::numeric(19,4), $7::smallint, "
                    "$8::smallint, $9::smallint, $10::smallint, $11::timestamp, "
                    "$12::timestamp, $13::smallint, $14::integer)"),
                audit);
            QList<Variant> update = values;
            update.prepend(qint64(GrantID));
            c.executePrepared(
                QStringLiteral("UPDATE tblGrant SET GrantRef = $2, GrantName = $3, Priority = "
                               "$4::integer, GLAcctID = $5, InitialGrant = $6::numeric(19,4), "
                               "AgencyPooled = $7, Active = $8, CoversServiceFees = $9, "
                               "CoversCosts = $10, Effective = $11::timestamp, Expires = "
                               "$12::timestamp, CoversMiscCharges = $13, FirstPriority = $14 "
                               "WHERE GrantID = $1"),
                update);
        }
        // Overwrites the initial amount of every allotment of the grant, which fits only a pooled
        // grant, where each agency's row repeats the grant's own amount. With separate allotments
        // the amounts differ by agency and stay as they are, even when `carryInitial` is set.
        if (carryInitial && h.AgencyPooled)
            c.executePrepared(QStringLiteral("UPDATE tblGrantXAgency SET InitialGrant = "
                                             "$2::numeric(19,4) WHERE GrantID = $1"),
                              {qint64(r.GrantID), h.InitialGrant.decimalText()});
        sums(ds, r.GrantID);
        return r;
    });
}

// Moves only the allotments that expire with the grant. When the grant goes from June 30 to
// December 31, an allotment ending on June 30 follows and one ending on March 31 keeps its own
// date.
void moveAllotmentExpiry(DataServerCore &ds, long GrantID, const Variant &oldExpires,
                         const Variant &newExpires)
{
    PgConnection &c = ds.connection();
    perform(c, [&] {
        lockGrant(c, GrantID);
        // The time of day is dropped, so moved allotments get midnight of the new day; a blank new
        // date removes their expiry.
        const Variant to = newExpires.isNull() || newExpires.isEmpty()
                               ? Variant::null()
                               : Variant(newExpires.toDate().date());
        // A grant without an expiry needs its own statement, since a comparison with Null never
        // matches a row. In the other one the range from the old day up to, but not including, the
        // next finds that day's allotments whatever time they hold.
        if (oldExpires.isNull() || oldExpires.isEmpty())
            c.executePrepared(QStringLiteral("UPDATE tblGrantXAgency SET Expires = $2::timestamp "
                                             "WHERE GrantID = $1 AND Expires IS NULL"),
                              {qint64(GrantID), to});
        else
            c.executePrepared(QStringLiteral("UPDATE tblGrantXAgency SET Expires = $2::timestamp "
                                             "WHERE GrantID = $1 AND Expires >= $3::date AND "
                                             "Expires < $3::date + 1"),
                              {qint64(GrantID), to, oldExpires.toDate().date()});
    });
}

// `GrantAgency` decides which balances move: the grant's, the agency's allotment or both. The
// amount is signed and added to adjustments and balance alike: with 100.00 adjusted and a balance
// of 250.00, an amount of -30.00 leaves 70.00 and 220.00. `Effective` and `Expires` matter only
// when the agency has no allotment yet and one is created.
void AddGrantAdjustment(DataServerCore &ds, long GrantID, long AgencyID, Money Amount,
                        const QString &GrantAgency, const QDateTime &AdjustDate,
                        const QString &UserName, const QString &ReasonID, const QString &Comments,
                        const Variant &Effective, const Variant &Expires)
{
    PgConnection &c = ds.connection();
    const bool grant =
        GrantAgency == QLatin1String("GrantOnly") || GrantAgency == QLatin1String("GrantAndAgency");
    const bool agency = GrantAgency == QLatin1String("AgencyOnly")
                        || GrantAgency == QLatin1String("GrantAndAgency");
    perform(c, [&] {
        // Raised, not skipped: otherwise the UPDATE would match nothing while the adjustment was
        // still recorded below.
        if (!lockGrant(c, GrantID))
            throw failed(QStringLiteral("The grant is no longer on file."));
        const QString amount = Amount.decimalText();
        if (grant)
            c.executePrepared(QStringLiteral("UPDATE tblGrant SET AccumInterest = "
                                             "COALESCE(AccumInterest, 0) + $2::numeric(19,4), "
                                             "Balance = COALESCE(Balance, 0) + $2::numeric(19,4) "
                                             "WHERE GrantID = $1"),
                              {qint64(GrantID), amount});
        // Creates the allotment or adds to the one on file. A new row starts with what the grant
        // already applied on the agency's orders: an adjustment of 500.00 with 120.00 applied
        // gives a balance of 380.00. On a conflict EXCLUDED.AccumInterest is the adjusted amount,
        // and only that is added; SumApplied, eligibility and dates stay as they were.
        if (agency)
            c.executePrepared(
                QStringLiteral(
                    "INSERT INTO tblGrantXAgency (GrantID, AgencyID, Eligible, "
                    "Effective, Expires, InitialGrant, AccumInterest, SumApplied, Balance) "
                    "SELECT $1, $2, 1, $4::timestamp, $5::timestamp, 0, $3::numeric(19,4), "
                    "a.Applied, $3::numeric(19,4) - a.Applied FROM (SELECT ")
                    + appliedOnAgencySql(QStringLiteral("$1"), QStringLiteral("$2"))
                    + QStringLiteral(
                        " AS Applied) a ON CONFLICT (GrantID, "
                        "AgencyID) DO UPDATE SET AccumInterest = "
                        "COALESCE(tblGrantXAgency.AccumInterest, 0) + EXCLUDED.AccumInterest, "
                        "Balance = COALESCE(tblGrantXAgency.Balance, 0) + "
                        "EXCLUDED.AccumInterest"),
                {qint64(GrantID), qint64(AgencyID), amount, orNull(Effective), orNull(Expires)});
        // The record of the adjustment, written for each choice of `GrantAgency` and kept with
        // that word, so it can be told later which balances it moved. An empty reason is stored as
        // Null.
        c.executePrepared(QStringLiteral("INSERT INTO tblGrantAdjust (GrantID, AgencyID, Amount, "
                                         "ReasonID, GrantAgency, AdjustDate, UserName, Comments) "
                                         "VALUES ($1, $2, $3::numeric(19,4), NULLIF($4, ''), $5, "
                                         "$6::timestamp, $7, $8)"),
                          {qint64(GrantID), qint64(AgencyID), amount, ReasonID, GrantAgency,
                           AdjustDate, UserName, Comments});
    });
}

// Copies the setup under a grant, not the grant's own row: categories, allotments, exclusions and
// users. The target must already exist and should have no allotments yet, since these are plain
// INSERTs and a second row for the same grant and agency breaks the key.
void CopyGrant(DataServerCore &ds, long SourceID, long TargetID, const Variant &Effective,
               const Variant &Expires)
{
    PgConnection &c = ds.connection();
    perform(c, [&] {
        const QList<Variant> keys{qint64(SourceID), qint64(TargetID)};
        c.executePrepared(QStringLiteral("INSERT INTO tblGrantXProdCat (GrantID, ProductCatID, "
                                         "CoversServiceFees, CoversCosts) SELECT $2, "
                                         "ProductCatID, CoversServiceFees, CoversCosts FROM "
                                         "tblGrantXProdCat WHERE GrantID = $1"),
                          keys);
        // Eligibility, priority and initial amounts come from the source, the dates from the
        // parameters. Adjustments start at 0 because those of the source stay with the source; the
        // balance of 0 is a starting value ahead of the sums below.
        c.executePrepared(QStringLiteral("INSERT INTO tblGrantXAgency (GrantID, AgencyID, "
                                         "Eligible, Priority, Effective, Expires, InitialGrant, "
                                         "AccumInterest, Balance) SELECT $2, AgencyID, Eligible, "
                                         "Priority, $3::timestamp, $4::timestamp, InitialGrant, "
                                         "0, 0 FROM tblGrantXAgency WHERE GrantID = $1"),
                          {qint64(SourceID), qint64(TargetID), orNull(Effective), orNull(Expires)});
        c.executePrepared(QStringLiteral("INSERT INTO tblGrantExclude (GrantID, CodeTypeID, "
                                         "CodeID, Comment) SELECT $2, CodeTypeID, CodeID, "
                                         "Comment FROM tblGrantExclude WHERE GrantID = $1"),
                          keys);
        c.executePrepared(QStringLiteral("INSERT INTO tblGrantXUser (GrantID, CodeID, Comment) "
                                         "SELECT $2, CodeID, Comment FROM tblGrantXUser WHERE "
                                         "GrantID = $1"),
                          keys);
        sums(ds, TargetID);
    });
}

// A grant that is already gone counts as deleted and gives empty text, the same as a successful
// delete.
QString deleteGrant(DataServerCore &ds, long GrantID)
{
    PgConnection &c = ds.connection();
    return perform(c, [&]() -> QString {
        if (!lockGrant(c, GrantID))
            return {};
        // Checked under the grant's lock, so that an application which takes that lock first, as
        // allocateOrderGrants does, cannot slip in between this check and the deletes.
        if (!c.queryPrepared(QStringLiteral("SELECT 1 WHERE EXISTS (SELECT 1 FROM "
                                            "tblOrderDetGrant WHERE GrantID = $1) OR EXISTS "
                                            "(SELECT 1 FROM tblOrderMiscGrant WHERE GrantID = $1)"),
                             {qint64(GrantID)})
                 .eof())
            return QStringLiteral("There are Orders using this Grant! Cannot Delete!");
        // The grant's own row goes last, so that no dependent row points to a missing grant at any
        // step. A table name cannot be a statement parameter, so it is composed in from this fixed
        // list, while the ID stays a parameter.
        for (const char *table :
             {"tblGrantAdjust", "tblGrantXUser", "tblGrantXProdCat", "tblGrantXAgencyXProdCat",
              "tblGrantXAgency", "tblGrantMemo", "tblGrantExclude", "tblGrant"})
            c.executePrepared(sql::compose(QStringLiteral("DELETE FROM %1 WHERE GrantID = $1"),
                                           {QLatin1String(table)}),
                              {qint64(GrantID)});
        return {};
    });
}

// Refuses when the allotment has adjustments or usage. For a separate allotment with no
// adjustments but 75.00 applied, the second half of the condition is true and the row stays. An
// allotment that is not on file gives empty text, as a successful delete does.
QString deleteAllotment(DataServerCore &ds, long GrantID, long AgencyID)
{
    PgConnection &c = ds.connection();
    return perform(c, [&]() -> QString {
        lockGrant(c, GrantID);
        // A pooled grant's adjustments stand for all its agencies.
        const Recordset r = c.queryPrepared(
            QStringLiteral(
                "SELECT CASE WHEN g.AgencyPooled <> 0 THEN COALESCE(g.AccumInterest, 0) ELSE "
                "COALESCE(x.AccumInterest, 0) END <> 0 OR x.SumApplied <> 0 "
                "FROM tblGrantXAgency x JOIN tblGrant g ON g.GrantID = x.GrantID WHERE "
                "x.GrantID = $1 AND x.AgencyID = $2 FOR UPDATE OF x"),
            {qint64(GrantID), qint64(AgencyID)});
        if (r.eof())
            return {};
        if (r.Fields(0).toBool())
            return QStringLiteral("There are adjustments and/or usage. Cannot delete!");
        c.executePrepared(QStringLiteral("DELETE FROM tblGrantXAgency WHERE GrantID = $1 AND "
                                         "AgencyID = $2"),
                          {qint64(GrantID), qint64(AgencyID)});
        return {};
    });
}

// Adds or edits one agency's share of a grant. `InitialGrant` is used only for a new row; an edit
// changes eligibility, priority and dates and leaves the amount on file.
QString saveAllotment(DataServerCore &ds, const Allotment &a, bool isNew, const QString &userName)
{
    PgConnection &c = ds.connection();
    return perform(c, [&]() -> QString {
        if (!lockGrant(c, a.GrantID))
            return QStringLiteral("This grant is no longer on file.");
        const QList<Variant> v{qint64(a.GrantID),           qint64(a.AgencyID),  a.Eligible ? 1 : 0,
                               orNull(a.Priority),          orNull(a.Effective), orNull(a.Expires),
                               a.InitialGrant.decimalText()};
        // On a pooled grant the typed amount is ignored and the row takes the grant's own initial
        // amount and adjustments: with 10,000.00 on the grant and 500.00 typed, the row gets
        // 10,000.00. SumApplied starts from what the agency's orders already used, and the balance
        // of 0 holds until the sums at the end.
        if (isNew) {
            // The key (GrantID, AgencyID) keeps a second row of one agency out, whoever is first.
            const Recordset added = c.queryPrepared(
                QStringLiteral("INSERT INTO tblGrantXAgency (GrantID, AgencyID, Eligible, "
                               "Priority, Effective, Expires, InitialGrant, AccumInterest, "
                               "Balance, SumApplied) SELECT $1, $2, $3, $4::integer, "
                               "$5::timestamp, $6::timestamp, CASE WHEN g.AgencyPooled <> 0 THEN "
                               "g.InitialGrant ELSE $7::numeric(19,4) END, CASE WHEN "
                               "g.AgencyPooled <> 0 THEN g.AccumInterest ELSE 0 END, 0, ")
                    + appliedOnAgencySql(QStringLiteral("$1"), QStringLiteral("$2"))
                    + QStringLiteral(" FROM tblGrant g WHERE g.GrantID = $1 ON CONFLICT "
                                     "(GrantID, AgencyID) DO NOTHING RETURNING 1"),
                v);
            // DO NOTHING returns no row on a conflict. The lock above has shown that the grant
            // exists, so an empty result can only mean that the agency already has an allotment.
            if (added.eof())
                return QStringLiteral("This Agency is already on this Grant!");
        } else {
            QList<Variant> audit = v;
            audit << userName;
            // Has to run before the UPDATE, as it copies the row's old values, and writes nothing
            // when the four editable fields are unchanged. The test on $7 is there for the
            // parameter alone: the list carries the amount, and PostgreSQL rejects a statement
            // that leaves a parameter in the middle unused. The UPDATE below repeats it, because
            // seven values are bound there too.
            c.executePrepared(
                QStringLiteral("INSERT INTO tblGrantXAgencyAudit (UserName, AuditDate, EditMode, "
                               "GrantID, AgencyID, Eligible, Priority, InitialGrant, "
                               "AccumInterest, Balance, Effective, Expires) SELECT $8, "
                               "LOCALTIMESTAMP, 'Update', GrantID, AgencyID, Eligible, Priority, "
                               "InitialGrant, AccumInterest, Balance, Effective, Expires FROM "
                               "tblGrantXAgency WHERE GrantID = $1 AND AgencyID = $2 AND "
                               "(Eligible, Priority, Effective, Expires) IS DISTINCT FROM "
                               "($3::smallint, $4::integer, $5::timestamp, $6::timestamp) AND "
                               "$7::text IS NOT NULL"),
                audit);
            c.executePrepared(QStringLiteral("UPDATE tblGrantXAgency SET Eligible = $3, Priority "
                                             "= $4::integer, Effective = $5::timestamp, Expires = "
                                             "$6::timestamp WHERE GrantID = $1 AND AgencyID = $2 "
                                             "AND $7::text IS NOT NULL"),
                              v);
        }
        // Names the agency as well, where saveGrant and CopyGrant leave it at 0.
        sums(ds, a.GrantID, a.AgencyID);
        return {};
    });
}

} // namespace quiv::grants
