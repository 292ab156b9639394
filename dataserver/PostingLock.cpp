#include "dataserver/PostingLock.h"

#include "dataserver/PgConnection.h"

namespace quiv {

QString postingLockKeySql()
{
    return QStringLiteral("hashtextextended('quiv AR to GL posting ' || current_schema(), 0)");
}

bool tryPostingLockForTransaction(PgConnection &business)
{
    return business
        .query(QStringLiteral("SELECT pg_try_advisory_xact_lock(%1)").arg(postingLockKeySql()))
        .Fields(0)
        .toBool();
}

QString clearAbandonedPosting(PgConnection &business)
{
    const Recordset flag = business.query(QStringLiteral(
        "SELECT ARToGLHolder, to_char(ARToGLTaken, 'YYYY-MM-DD HH24:MI') FROM tblFoodBank "
        "WHERE COALESCE(ARToGLInProcess, 0) <> 0 ORDER BY FoodBankID LIMIT 1"));
    if (flag.eof())
        return {};
    Transaction tx(business);
    // A run holds the lock for as long as its session lives; a confirmation holds it shared
    // for a moment and is tried again by the next one.
    if (!tryPostingLockForTransaction(business))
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

bool postingStillHeld(PgConnection &business, const QString &holder)
{
    const Recordset r = business.query(
        QStringLiteral("SELECT EXISTS (SELECT 1 FROM pg_locks WHERE locktype = 'advisory' AND "
                       "pid = pg_backend_pid() AND mode = 'ExclusiveLock' AND granted AND "
                       "objsubid = 1 AND classid = (((%1) >> 32) & 4294967295)::oid AND "
                       "objid = ((%1) & 4294967295)::oid), "
                       "EXISTS (SELECT 1 FROM tblFoodBank WHERE COALESCE(ARToGLInProcess, 0) <> 0 "
                       "AND ARToGLHolder = $1)")
            .arg(postingLockKeySql()),
        {holder});
    if (!r.Fields(1).toBool())
        return false;
    if (r.Fields(0).toBool())
        return true;
    // The session is new: the lock went with the old one.
    if (!business
             .query(QStringLiteral("SELECT pg_try_advisory_lock(%1)").arg(postingLockKeySql()))
             .Fields(0)
             .toBool())
        return false;
    if (business
            .query(QStringLiteral("SELECT 1 FROM tblFoodBank WHERE COALESCE(ARToGLInProcess, 0) "
                                  "<> 0 AND ARToGLHolder = $1"),
                   {holder})
            .eof()) {
        business.query(QStringLiteral("SELECT pg_advisory_unlock(%1)").arg(postingLockKeySql()));
        return false;
    }
    return true;
}

} // namespace quiv
