#include "dataserver/PostingLock.h"

#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"

namespace quiv {

QString postingLockKeySql()
{
    return QStringLiteral("hashtextextended('quiv AR to GL posting ' || current_schema(), 0)");
}

bool tryPostingLockForTransaction(PgConnection &business)
{
    return business
        .query(sql::compose(QStringLiteral("SELECT pg_try_advisory_xact_lock(%1)"),
                            {postingLockKeySql()}))
        .Fields(0)
        .toBool();
}

namespace {

// True while this session holds the posting lock (a run's, taken for its session).
QString heldHereSql()
{
    return sql::compose(QStringLiteral("EXISTS (SELECT 1 FROM pg_locks WHERE locktype = "
                                       "'advisory' AND pid = pg_backend_pid() AND mode = "
                                       "'ExclusiveLock' AND granted AND objsubid = 1 AND classid "
                                       "= (((%1) >> 32) & 4294967295)::oid AND objid = ((%1) & "
                                       "4294967295)::oid)"),
                        {postingLockKeySql()});
}

// Clears the flag and the staging of a run whose session is gone, in a transaction of its own:
// that run's holder, empty when nothing was cleared; `held` tells a run that still holds the
// posting lock.
QString clearIfAbandoned(PgConnection &business, bool &held)
{
    Transaction tx(business);
    // A run holds the lock for as long as its session lives, this session's own run too; a
    // confirmation holds it shared for a moment and is tried again by the next one.
    held =
        !business
             .query(sql::compose(QStringLiteral("SELECT NOT %1 AND pg_try_advisory_xact_lock(%2)"),
                                 {heldHereSql(), postingLockKeySql()}))
             .Fields(0)
             .toBool();
    if (held)
        return {};
    const Recordset cleared = business.query(QStringLiteral(
        "WITH gone AS (SELECT FoodBankID, ARToGLHolder, ARToGLTaken FROM tblFoodBank "
        "WHERE COALESCE(ARToGLInProcess, 0) <> 0 FOR UPDATE) "
        "UPDATE tblFoodBank f SET ARToGLInProcess = 0, ARToGLHolder = NULL, ARToGLTaken = NULL "
        "FROM gone WHERE f.FoodBankID = gone.FoodBankID "
        "RETURNING gone.ARToGLHolder, to_char(gone.ARToGLTaken, 'YYYY-MM-DD HH24:MI')"));
    if (cleared.eof())
        return {};
    business.execute(QStringLiteral("DELETE FROM tblGLInterface; DELETE FROM tblGLInterfaceDet; "
                                    "DELETE FROM tblGLInterfaceSrc"));
    tx.commit();
    const QString holder = cleared.Fields(0).toString();
    if (holder.isEmpty())
        return QStringLiteral("another workstation");
    return cleared.Fields(1).isNull()
               ? holder
               : holder + QStringLiteral(" since ") + cleared.Fields(1).toString();
}

} // namespace

QString postingFlagSetSql()
{
    return QStringLiteral(
        "SELECT EXISTS (SELECT 1 FROM tblFoodBank WHERE COALESCE(ARToGLInProcess, 0) <> 0)");
}

bool postingFlagSet(PgConnection &business)
{
    return business.queryPrepared(postingFlagSetSql()).Fields(0).toBool();
}

QString PostingGate::clearedText() const
{
    return cleared.isEmpty() ? QString()
                             : QStringLiteral("The AR to GL run of %1 was cleared: that "
                                              "workstation is no longer connected.")
                                   .arg(cleared);
}

PostingGate postingGate(PgConnection &business)
{
    PostingGate gate;
    if (postingFlagSet(business))
        gate.cleared = clearIfAbandoned(business, gate.busy);
    return gate;
}

bool postingStillHeld(PgConnection &business, const QString &holder)
{
    const Recordset r = business.query(
        sql::compose(QStringLiteral("SELECT %1, EXISTS (SELECT 1 FROM tblFoodBank WHERE "
                                    "COALESCE(ARToGLInProcess, 0) <> 0 AND ARToGLHolder = $1)"),
                     {heldHereSql()}),
        {holder});
    if (!r.Fields(1).toBool())
        return false;
    if (r.Fields(0).toBool())
        return true;
    // The session is new: the lock went with the old one.
    if (!business
             .query(sql::compose(QStringLiteral("SELECT pg_try_advisory_lock(%1)"),
                                 {postingLockKeySql()}))
             .Fields(0)
             .toBool())
        return false;
    if (business
            .query(QStringLiteral("SELECT 1 FROM tblFoodBank WHERE COALESCE(ARToGLInProcess, 0) "
                                  "<> 0 AND ARToGLHolder = $1"),
                   {holder})
            .eof()) {
        business.query(
            sql::compose(QStringLiteral("SELECT pg_advisory_unlock(%1)"), {postingLockKeySql()}));
        return false;
    }
    return true;
}

} // namespace quiv
