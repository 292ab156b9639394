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
    // The four product lists share one text: the list without stock figures holds the active
    // products; the three with them differ only in which products they hold.
    auto list = [&v](const char *name, const char *parameters, const char *products, bool stock) {
        TemplateValues w = v;
        w.set(QStringLiteral("NAME"), QLatin1String(name))
            .set(QStringLiteral("PARAMETERS"), QLatin1String(parameters))
            .set(QStringLiteral("PRODUCTS"), QLatin1String(products))
            .flag(QStringLiteral("stock"), stock);
        Routine r = routineFrom(Routine::Kind::Function, QLatin1String(name), kFolder,
                                QStringLiteral("productLists"), w);
        r.checkBodyLater = true;
        return r;
    };
    // The lists with stock figures read qryProductTotals, which the inventory creator makes
    // later in the same upgrade; their bodies are checked when they first run.
    return replaceRoutines(
        conn, {
                  viewFrom(kFolder, QStringLiteral("qryTruckLoad"), v),
                  list("procProductProducts", "", "p.Inactive = 0", false),
                  list("procProductProduct", "p_ProductID integer", "p.ProductID = $1", true),
                  functionFrom(kFolder, QStringLiteral("procProductProductKELM"), v),
                  list("procProductsCombined", "", "p.Inactive = 0", true),
                  functionFrom(kFolder, QStringLiteral("procProductProductsKELM"), v),
                  list("procProductInactive", "", "p.Inactive <> 0", true),
                  functionFrom(kFolder, QStringLiteral("procProductInventory"), v),
              });
}

} // namespace quiv::routines
