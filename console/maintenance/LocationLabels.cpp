/*
 * Prints bar code tags for the locations of one warehouse. PrintLocationLabels asks for the kind
 * of tag, the warehouse, the sorting and an optional range, has locationLabelQuery turn the
 * answers into one SELECT, and hands that text to the printLabel callback. Nothing is read from
 * the database here.
 */
#include "console/maintenance/LocationLabels.h"

#include "dataserver/SqlLiteral.h"
#include "platform/dialogs/Dialogs.h"

namespace quiv::console {

// Both bounds are inclusive and apply to the column that also sorts. Kind "2", warehouse "W1",
// byName false, from "A1" and an empty to select the active locations of W1 with LocationRef from
// A1 upwards, ordered by LocationRef.
QString locationLabelQuery(const QString &kind, const QString &warehouseRef, bool byName,
                           const QString &from, const QString &to)
{
    // Anything but "1" is taken as a warehouse location; the caller lets only "1" and "2" through.
    const bool schedule = kind == QLatin1String("1");
    QString select;
    QString column;
    QString activeTest;
    if (schedule) {
        select = QStringLiteral("SELECT tblSchedLocat.SchedLocatRef, tblSchedLocat.SchedLocatName, "
                                "tblWarehouse.WarehouseID FROM tblSchedLocat INNER JOIN "
                                "tblWarehouse ON tblSchedLocat.WarehouseID = "
                                "tblWarehouse.WarehouseID");
        column = byName ? QStringLiteral("tblSchedLocat.SchedLocatName")
                        : QStringLiteral("tblSchedLocat.SchedLocatRef");
        activeTest = QStringLiteral("tblWarehouse.Inactive = 0");
    } else {
        select = QStringLiteral("SELECT tblLocation.LocationName, tblWarehouse.WarehouseID "
                                "FROM tblLocation INNER JOIN tblWarehouse ON "
                                "tblLocation.WarehouseID = tblWarehouse.WarehouseID");
        column = byName ? QStringLiteral("tblLocation.LocationName")
                        : QStringLiteral("tblLocation.LocationRef");
        activeTest = QStringLiteral("tblLocation.Inactive = 0");
    }
    // The query leaves as plain text without parameters, so each typed value has to go through
    // sql::text to become a literal.
    QString q = select + QStringLiteral(" WHERE tblWarehouse.WarehouseRef = ")
                + sql::text(warehouseRef) + QStringLiteral(" AND ") + activeTest;
    if (!from.isEmpty())
        q += QStringLiteral(" AND ") + column + QStringLiteral(" >= ") + sql::text(from);
    if (!to.isEmpty())
        q += QStringLiteral(" AND ") + column + QStringLiteral(" <= ") + sql::text(to);
    return q + QStringLiteral(" ORDER BY ") + column;
}

void PrintLocationLabels(Dialogs &dialogs, const QString &userName, const PrintLabelFn &printLabel)
{
    QString kind;
    // Asks again for an answer such as "3"; only an empty one leaves.
    for (;;) {
        kind = dialogs.input(QStringLiteral("Select Location Tag\n1 - Scheduling Locations\n"
                                            "2 - Warehouse Locations"),
                             QStringLiteral("Print Location Tags"));
        if (kind.isEmpty())
            return;
        if (kind == QLatin1String("1") || kind == QLatin1String("2"))
            break;
    }
    const QString labelKind = kind == QLatin1String("1") ? QStringLiteral("OutBoundTruckTag")
                                                         : QStringLiteral("LocationTag");
    const QString warehouse = dialogs.input(QStringLiteral("Enter the Warehouse Ref."),
                                            QStringLiteral("Print Bar Code Locations"));
    // Unlike an empty bound, an empty warehouse stops without a question, since the query cannot
    // do without it.
    if (warehouse.isEmpty())
        return;
    const bool byName =
        dialogs.askYesNo(QStringLiteral("Click Yes for Location Name or No for Location Ref"),
                         QStringLiteral("Select Sorting"));

    // An input box gives the same empty answer for Cancel and for nothing typed: both ask
    // whether to stop, and No means no bound.
    QString bounds[2];
    const QString prompts[2] = {QStringLiteral("Enter the beginning location to print."),
                                QStringLiteral("Enter the ending location to print.")};
    for (int i = 0; i < 2; ++i) {
        bounds[i] = dialogs.input(prompts[i], QStringLiteral("Print Bar Code Locations"));
        // The question comes up only for an empty answer. Answering No to it at both prompts
        // prints the whole warehouse.
        if (bounds[i].isEmpty()
            && dialogs.askYesNo(QStringLiteral("Cancel Label Printing?"),
                                QStringLiteral("Cancel Printing")))
            return;
    }

    const QString query = locationLabelQuery(kind, warehouse, byName, bounds[0], bounds[1]);
    // An empty callback counts as a failed print; calling it would throw.
    const bool printed = printLabel && printLabel(userName, labelKind, query);
    if (printed)
        dialogs.inform(QStringLiteral("Labels Printed!"), {}, Dialogs::Icon::None);
    else
        dialogs.inform(QStringLiteral("Label(s) failed to print!"), {}, Dialogs::Icon::Critical);
}

} // namespace quiv::console
