/*
 * Makes five views of user-defined field values out of a single text, entityValues.
 * CreateUserDefViews reads the run's values once, each view fills in its own view name, type,
 * table and column names on a copy of them, and the finished list goes to replaceRoutines in one
 * call. The two agency views differ in name alone. Query template 9 reads qryUserDefAgency1, so
 * renaming that view means changing the template's row as well.
 */
#include "database/routines/CreatorSteps.h"
#include "database/routines/Creators.h"

#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"

#include <string_view>

namespace quiv::routines {

namespace {

const QString kFolder = QStringLiteral("userdef");

// The values of one entity's fields: agencies, donors, products and grants share one text, an
// agency's rows with its address and codes.
Routine entityValues(const TemplateValues &v, const char *view, const char *type, const char *table,
                     const char *key, const char *ref, const char *name)
{
    // The values are copied before they are set, so one view's names can't reach the next. The
    // table name is compared through string_view because == on two char pointers would compare
    // addresses, not letters.
    return routineFrom(Routine::Kind::View, QLatin1String(view), kFolder,
                       QStringLiteral("entityValues"),
                       TemplateValues(v)
                           .set(QStringLiteral("VIEW"), QLatin1String(view))
                           .set(QStringLiteral("TYPE"), sql::text(QLatin1String(type)))
                           .set(QStringLiteral("TABLE"), QLatin1String(table))
                           .set(QStringLiteral("KEY"), QLatin1String(key))
                           .set(QStringLiteral("REF"), QLatin1String(ref))
                           .set(QStringLiteral("NAME"), QLatin1String(name))
                           .flag(QStringLiteral("agency"), std::string_view(table) == "tblAgency"));
}

Routine agencyValues(const TemplateValues &v, const char *view)
{
    return entityValues(v, view, "UserDefAgency", "tblAgency", "AgencyID", "AgencyRef",
                        "AgencyName");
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
