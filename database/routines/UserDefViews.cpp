#include "database/routines/CreatorSteps.h"
#include "database/routines/Creators.h"

#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"

namespace quiv::routines {

namespace {

const QString kFolder = QStringLiteral("userdef");

// The values of one entity's fields: donors, products and grants share one text.
Routine entityValues(const TemplateValues &v, const char *view, const char *type, const char *table,
                     const char *key, const char *ref, const char *name)
{
    return routineFrom(Routine::Kind::View, QLatin1String(view), kFolder,
                       QStringLiteral("entityValues"),
                       TemplateValues(v)
                           .set(QStringLiteral("VIEW"), QLatin1String(view))
                           .set(QStringLiteral("TYPE"), sql::text(QLatin1String(type)))
                           .set(QStringLiteral("TABLE"), QLatin1String(table))
                           .set(QStringLiteral("KEY"), QLatin1String(key))
                           .set(QStringLiteral("REF"), QLatin1String(ref))
                           .set(QStringLiteral("NAME"), QLatin1String(name)));
}

Routine agencyValues(const TemplateValues &v, const char *view)
{
    return routineFrom(Routine::Kind::View, QLatin1String(view), kFolder,
                       QStringLiteral("agencyValues"),
                       TemplateValues(v).set(QStringLiteral("VIEW"), QLatin1String(view)));
}

} // namespace

CreatorResult CreateUserDefViews(PgConnection &conn, const RoutineContext &ctx)
{
    const TemplateValues v = runValues(ctx);
    return replaceRoutines(
        conn, {agencyValues(v, "qryUserDefAgency1"), agencyValues(v, "uqryAgency_UserDefinedGroup"),
               entityValues(v, "qryUserDefDonor1", "UserDefDonor", "tblDonor", "DonorID",
                            "DonorRef", "DonorName"),
               entityValues(v, "qryUserDefProduct1", "UserDefProduct", "tblProduct", "ProductID",
                            "ProductRef", "ProductName"),
               entityValues(v, "qryUserDefGrant1", "UserDefGrant", "tblGrant", "GrantID",
                            "GrantRef", "GrantName")});
}

} // namespace quiv::routines
