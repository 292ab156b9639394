/*
 * Builds one ordered list of views and hands it to replaceRoutines, which replaces them in that
 * order and collects the failures. Five views have a text of their own; the two pick-location
 * views share one, rendered with different values.
 */
#include "database/routines/OrderViews.h"

#include "database/routines/CreatorSteps.h"

namespace quiv::routines {

CreatorResult CreateOrderViews(PgConnection &conn, const RoutineContext &ctx)
{
    const QString folder = QStringLiteral("orderviews");
    const TemplateValues v = runValues(ctx);
    QList<Routine> routines =
        viewsFrom(folder, {"qryOrderCaseCount", "qryOrderDetULog", "qryOrderSchedLocat"}, v);
    // The pick location of an order line and of a product in a warehouse: one text.
    for (const bool perLine : {true, false}) {
        const QString name = perLine ? QStringLiteral("qryPickLocations")
                                     : QStringLiteral("qryPickLocationsByProductWHSE");
        // Each pass changes a copy, so `v` still holds just the values of the run for the views
        // added after the loop. With perLine true, qryPickLocations gets o.WarehouseID and
        // od.ProductID.
        routines << routineFrom(
            Routine::Kind::View, name, folder, QStringLiteral("pickLocation"),
            TemplateValues(v)
                .set(QStringLiteral("VIEW"), name)
                .set(QStringLiteral("WAREHOUSE"),
                     perLine ? QStringLiteral("o.WarehouseID") : QStringLiteral("q.WarehouseID"))
                .set(QStringLiteral("PRODUCT"),
                     perLine ? QStringLiteral("od.ProductID") : QStringLiteral("q.ProductID"))
                .flag(QStringLiteral("perLine"), perLine));
    }
    routines << viewsFrom(folder, {"qryPickLocationsByProductWHSEFB", "qrySchedule"}, v);
    return replaceRoutines(conn, routines);
}

} // namespace quiv::routines
