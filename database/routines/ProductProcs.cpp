#include "database/routines/CreatorSteps.h"
#include "database/routines/Creators.h"

#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"

namespace quiv::routines {

namespace {
const QString kFolder = QStringLiteral("product");

// The product-type column is named after the site's customer type, fixed until the next upgrade.
QString typeHeading(const QString &customerType)
{
    const QString t = customerType.trimmed();
    if (t.compare(QLatin1String("KELM"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Sub-Category");
    if (t.compare(QLatin1String("WLB"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Product Type");
    return QStringLiteral("FA Type");
}
} // namespace

CreatorResult CreateProductProcs(PgConnection &conn, const RoutineContext &ctx)
{
    const QMap<QString, QString> values{
        {QStringLiteral("TYPE_HEADING"), sql::identifier(typeHeading(ctx.customerType))}};
    // The list functions read qryProductTotals, which the inventory creator makes later in the
    // same upgrade; their bodies are checked when they first run.
    return replaceRoutines(conn, {
        viewFrom(kFolder, QStringLiteral("qryTruckLoad")),
        functionFrom(kFolder, QStringLiteral("procProductProducts"), values),
        functionFrom(kFolder, QStringLiteral("procProductProduct"), values),
        functionFrom(kFolder, QStringLiteral("procProductProductKELM")),
        functionFrom(kFolder, QStringLiteral("procProductsCombined"), values),
        functionFrom(kFolder, QStringLiteral("procProductProductsKELM")),
        functionFrom(kFolder, QStringLiteral("procProductInactive"), values),
        functionFrom(kFolder, QStringLiteral("procProductInventory"), values),
    });
}

} // namespace quiv::routines
