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
    TemplateValues v = runValues(ctx);
    v.set(QStringLiteral("TYPE_HEADING"), sql::identifier(typeHeading(ctx.customerType)));
    // The three lists of products with their stock figures share one text: they differ only in
    // which products they hold.
    auto withStock = [&v](const char *name, const char *parameters, const char *products) {
        TemplateValues w = v;
        w.set(QStringLiteral("NAME"), QLatin1String(name))
            .set(QStringLiteral("PARAMETERS"), QLatin1String(parameters))
            .set(QStringLiteral("PRODUCTS"), QLatin1String(products));
        Routine r = routineFrom(Routine::Kind::Function, QLatin1String(name), kFolder,
                                QStringLiteral("productsWithStock"), w);
        r.checkBodyLater = true;
        return r;
    };
    // The list functions read qryProductTotals, which the inventory creator makes later in the
    // same upgrade; their bodies are checked when they first run.
    return replaceRoutines(
        conn, {
                  viewFrom(kFolder, QStringLiteral("qryTruckLoad"), v),
                  functionFrom(kFolder, QStringLiteral("procProductProducts"), v),
                  withStock("procProductProduct", "p_ProductID integer", "p.ProductID = $1"),
                  functionFrom(kFolder, QStringLiteral("procProductProductKELM"), v),
                  withStock("procProductsCombined", "", "p.Inactive = 0"),
                  functionFrom(kFolder, QStringLiteral("procProductProductsKELM"), v),
                  withStock("procProductInactive", "", "p.Inactive <> 0"),
                  functionFrom(kFolder, QStringLiteral("procProductInventory"), v),
              });
}

} // namespace quiv::routines
