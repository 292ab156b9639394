#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

namespace quiv {
class PgConnection;
}

namespace quiv::routines {

// Values joined into routine texts when they are created.
struct RoutineContext
{
    QString customerType; // settings row's CustomerType
    bool useBarCode = false;
    long sysID = 1;    // connection key of the record being upgraded
    QDate upgradeDate; // date of the upgrade
    QString systemSchema = QStringLiteral("quivsystem");
    QString programDir; // the administration program's folder (site script)
};

// What a creator could not create: one entry per failed routine, with its statement's error;
// and what it left out on purpose, as the notice the administrator is shown.
struct CreatorResult
{
    QStringList failures;
    QStringList notices;
    // The site script's message when it did not run to its end (kSiteScriptMessage and the
    // first 100 characters of the batch it stopped at); empty when it ran or was not looked for.
    QString siteScriptFailure;
    bool ok() const { return failures.isEmpty(); }
    void merge(const CreatorResult &o)
    {
        failures += o.failures;
        notices += o.notices;
        if (siteScriptFailure.isEmpty())
            siteScriptFailure = o.siteScriptFailure;
    }
};

// Schema of the general-ledger database beside a business schema, named as its side
// connection is: the business schema's name with "quivdata" replaced by "rivari".
QString glSchemaName(const QString &businessSchema);

// The creators, in the order the business upgrade calls them. Each drops and re-creates its
// routines on the business connection and collects what failed; none raises.
CreatorResult CreateAgencyProcs(PgConnection &conn, const RoutineContext &ctx);
CreatorResult CreateProductProcs(PgConnection &conn, const RoutineContext &ctx);
CreatorResult CreateUpdateSumProcs(PgConnection &conn, const RoutineContext &ctx);
// (the upgrade refreshes the availability summary here, then runs the query metadata refresh)
CreatorResult CreateInventoryViews(PgConnection &conn, const RoutineContext &ctx);
CreatorResult CreateReceiptViews(PgConnection &conn, const RoutineContext &ctx);
CreatorResult CreateOrderProcs(PgConnection &conn, const RoutineContext &ctx);
CreatorResult CreateROViews(PgConnection &conn, const RoutineContext &ctx);
CreatorResult CreateUserQueryViews(PgConnection &conn, const RoutineContext &ctx);
CreatorResult CreateUserDefViews(PgConnection &conn, const RoutineContext &ctx);
CreatorResult CreateGrantViews(PgConnection &conn, const RoutineContext &ctx);
CreatorResult CreateGLViews(PgConnection &conn, const RoutineContext &ctx);

} // namespace quiv::routines
