/*
 * Holds the workflow's access to its services, the two stock guards, the staging-tag statement and
 * the prompt that changes a pickup date. Permission, reports, the clock and the settings row go
 * through optional hooks in m_s, with the shared client routines, the workstation clock or the
 * database as the fallback. The guards only read and leave it to the caller to stop. The pickup
 * date prompt decides on one settings row, then has that row held inside its transaction, so the
 * date is not written under rules that changed meanwhile.
 */
#include "desk/orders/workflow/OrderWorkflow.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/common/Reports.h"
#include "desk/common/SaveSettings.h"
#include "desk/orders/workflow/WorkflowSql.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/TextFormats.h"

namespace quiv::desk::orders {

using Icon = Dialogs::Icon;

OrderWorkflow::OrderWorkflow(Services services) : m_s(std::move(services)) {}

QDateTime OrderWorkflow::now() const { return m_s.now ? m_s.now() : QDateTime::currentDateTime(); }

// Fetched from the data server on each call and not owned here; the routines share this
// connection, so statements issued inside perform() belong to its transaction.
PgConnection &OrderWorkflow::c() const { return m_s.common.dataServer().connection(); }

bool OrderWorkflow::permitted(const QString &key) const
{
    // A hook that is set decides alone; the permission catalogue is then not asked as well.
    if (m_s.checkPermission)
        return m_s.checkPermission(key);
    return common::Check_Permission(m_s.common, key, true);
}

bool OrderWorkflow::runReport(const QString &reportFile, const QString &formula, int copies) const
{
    if (m_s.runReport)
        return m_s.runReport(reportFile, formula, copies);
    return common::Run_Report(m_s.common, QStringLiteral("Print with Dialog"), reportFile, formula,
                              copies);
}

Recordset OrderWorkflow::settings()
{
    // Hands out the run's row, so a setting changed during a long run is not noticed here. Without
    // it each call is a query of its own, and a routine that needs one consistent view must keep
    // the row it got.
    if (m_s.settingsRow)
        return *m_s.settingsRow;
    return c().query(QStringLiteral("SELECT * FROM tblFoodBank LIMIT 1"));
}

// ---- Stock guards

bool OrderWorkflow::CheckPhysicalInventory(long orderID)
{
    // False means that nothing blocks the order, the opposite sense to Check_For_Bulk. The order
    // is not read in this case, so an unknown ID raises only when the setting is off.
    if (flagOf(settings(), "AllowPickConfirmDuringPhysical"))
        return false;
    const Recordset order = c().query(
        QStringLiteral("SELECT WarehouseID FROM tblOrder WHERE OrderID = $1"), {Variant(orderID)});
    if (order.eof())
        throw DataServerError(err::NoCurrentRecord, QStringLiteral("CheckPhysicalInventory"),
                              QStringLiteral("Either BOF or EOF is True, or the current record "
                                             "has been deleted."));
    // The presence of a row for the warehouse is the whole test, whatever the row holds. An order
    // with a null WarehouseID matches none and is not blocked.
    return !c().query(QStringLiteral("SELECT LogID FROM tblLogPhyInv WHERE WarehouseID = $1 "
                                     "LIMIT 1"),
                      {order.Fields(QStringLiteral("WarehouseID"))})
                .eof();
}

bool OrderWorkflow::Check_For_Bulk(long orderID, const QString &action, const QString &storage)
{
    // A failed query must not pass for sufficient stock, so the handler shows the error and
    // answers false just like a shortage.
    try {
        // Lines with a positive quantity and no committed stock, food boxes left out, with the
        // pick locations' free stock of their product and the order's uncommitted quantity.
        const Recordset r = c().query(
            QStringLiteral(
                "SELECT p.ProductRef, p.ProductName, o.OrderRef, od.ProductID, "
                "  (SELECT SUM(nc.OnOrderNC) FROM qryOnOrderNCbyWHSEorder nc "
                "    WHERE nc.OrderID = o.OrderID AND nc.ProductID = od.ProductID) AS OnOrderNC, "
                "  (SELECT SUM(i.SumAvailable) FROM qryInvByWHSEloc i "
                "     JOIN tblLocation l ON l.LocationID = i.LocationID "
                "    WHERE i.WarehouseID = o.WarehouseID AND i.ProductID = od.ProductID "
                "      AND l.LocationType = 'PICK' AND i.SumAvailable > 0) AS Available "
                "FROM tblOrderDet od "
                "JOIN tblProduct p ON p.ProductID = od.ProductID "
                "JOIN tblProductCat pc ON pc.ProductCatID = od.ProductCatID "
                "JOIN tblOrder o ON o.OrderID = od.OrderID "
                "JOIN tblCode cd ON cd.CodeID = p.StorageID AND cd.CodeTypeID = 'PrStr' "
                "WHERE od.Quantity > 0 AND od.OrderID = $1 "
                "  AND upper(pc.ProductCatName) <> 'FOOD BOX' "
                "  AND NOT EXISTS (SELECT 1 FROM tblLogDetDet d WHERE d.OrderDetID = "
                "od.OrderDetID) "
                "  AND ($2 = '' OR cd.CodeName = $2) "
                "ORDER BY od.OrderDetID"),
            {Variant(orderID), storage});
        // Walks a copy because r is const. The first short line ends the check, so the clerk sees
        // one shortage at a time; an order with no lines to check passes.
        for (Recordset row = r; !row.eof(); row.MoveNext()) {
            const Variant available = row.Fields(QStringLiteral("Available"));
            // Available is null when no pick location has positive stock of the product, which
            // counts as a shortage. The need is the order's total for the product, not the line's:
            // uncommitted lines of 6 and 8 are both compared as 14, so 13 available refuses and 14
            // passes.
            if (available.isNull()
                || row.Fields(QStringLiteral("OnOrderNC")).toDouble() > available.toDouble()) {
                dlg().inform(QStringLiteral("Cannot ") + action
                                 + QStringLiteral(" order! There is not enough of ")
                                 + row.Fields(QStringLiteral("ProductRef")).toString()
                                 + QStringLiteral(" - ")
                                 + row.Fields(QStringLiteral("ProductName")).toString()
                                 + QStringLiteral(" in the pick location for order ")
                                 + row.Fields(QStringLiteral("OrderRef")).toString()
                                 + QStringLiteral("."),
                             QStringLiteral("Pick Orders"), Icon::Information);
                return false;
            }
        }
        return true;
    } catch (const DataServerError &e) {
        showError(dlg(), e, Icon::None, QStringLiteral("Check_For_Bulk"));
        return false;
    }
}

// Builds the statement without running it. DISTINCT folds the lines together by storage type: with
// one schedule row, three dry lines and two frozen ones give two tags. An unscheduled order keeps
// its rows through the left joins, while an order without lines gives none.
QString OrderWorkflow::stagingTagSql(long orderID)
{
    return QStringLiteral("SELECT DISTINCT o.OrderRef, o.WarehouseID, o.PickUpDate, o.ShipViaID, "
                          "a.AgencyRef, a.AgencyName, cd.CodeName AS StorageType, "
                          "COALESCE(sl.SchedLocatName, 'No Schedule Location') AS SchedLocatName "
                          "FROM tblOrder o "
                          "JOIN tblAgency a ON a.AgencyID = o.AgencyID "
                          "JOIN tblOrderDet od ON od.OrderID = o.OrderID "
                          "JOIN tblProduct p ON p.ProductID = od.ProductID "
                          "JOIN tblCode cd ON cd.CodeID = p.StorageID AND cd.CodeTypeID = 'PrStr' "
                          "LEFT JOIN tblSchedule s ON s.OrderID = o.OrderID "
                          "LEFT JOIN tblSchedLocat sl ON sl.SchedLocatID = s.SchedLocatID "
                          "WHERE o.OrderID = %1")
        .arg(orderID);
}

QDate OrderWorkflow::PromptPickupDate(long orderID)
{
    // Read once, before the question; the checks, the choice of dates and the hold in the
    // transaction all rest on this same row.
    const Recordset fb = settings();
    QDate day;
    bool overridden = false;
    for (;;) {
        const QString answer =
            dlg().input(QStringLiteral("Enter the new Pickup Date "),
                        QStringLiteral("Change Pickup Date"), text::paddedDate(now().date()));
        // Only a date ends the box: an empty answer or Cancel brings it back.
        if (answer.trimmed().isEmpty())
            continue;
        // A time typed after the date is dropped; only the day counts from here on.
        day = parseDate(answer).date();
        if (!day.isValid()) {
            // Asked again, and the clerk is told why.
            dlg().inform(QStringLiteral("This is not a valid date!"),
                         QStringLiteral("Change Pickup Date"), Icon::Warning);
            continue;
        }
        const QDate close = fb.Fields(QStringLiteral("TransCloseDate")).toDate().date();
        // The close date itself belongs to the closed period: with a close on 31 March, 31 March
        // is refused and 1 April is accepted. No valid close date means no period is closed. This
        // refusal ends the prompt instead of asking again.
        if (close.isValid() && day <= close && !m_s.transDatesOverride) {
            dlg().inform(QStringLiteral("Pickup Date is before transaction close date. Someone "
                                        "with override ability will have to change it!"),
                         QStringLiteral("Change Pickup Date"), Icon::Critical);
            return {};
        }
        // A closed day gets this far only with the override right, so true here means the right
        // was used and the change has to be audited.
        overridden = close.isValid() && day <= close;
        break;
    }
    const bool glOnPickup =
        fb.Fields(QStringLiteral("GrantPostDate")).toString() == QLatin1String("PickupDate");
    const bool postDateToo = !flagOf(fb, "UseARConfirmedDate");
    const QDateTime when = day.startOfDay();
    // The write holds what the date was allowed by: the period closed or the dating switched
    // while the date was asked refuses it.
    common::SaveSettings held({QStringLiteral("TransCloseDate"), QStringLiteral("GrantPostDate"),
                               QStringLiteral("UseARConfirmedDate")});
    held.adopt(fb);
    try {
        perform(c(), [&] {
            // Has to come before the update: the settings the date was judged by are held first,
            // and a change found in them ends the transaction with nothing written.
            held.hold(c());
            c().execute(QStringLiteral("UPDATE tblOrder SET PickUpDate = $2, PostToGLDate = CASE "
                                       "WHEN $3 = 1 THEN $2 ELSE PostToGLDate END WHERE OrderID = "
                                       "$1"),
                        {Variant(orderID), Variant(when), Variant(postDateToo ? 1 : 0)});
            // Only where grants post by pickup date does their ledger date follow the new day, and
            // grantDate leaves rows whose applied amount is already posted as they are.
            if (glOnPickup)
                grantDate(c(), orderID, when);
            // Written in the same transaction, so an overridden date and its audit row stand or
            // fall together. The row is stamped with the time of the change; the chosen day goes
            // into its comment.
            if (overridden)
                orderAudit(c(), m_s.common.userName, now(), QStringLiteral("Pickup Date Override"),
                           orderID,
                           QStringLiteral("Pickup date ") + text::paddedDate(day)
                               + QStringLiteral(" in a closed period"));
        });
    } catch (const common::SettingsChanged &changed) {
        // The null date tells the caller that the old pickup date still stands. Only changed
        // settings are handled here; a database error goes on to the caller.
        dlg().inform(changed.text, QStringLiteral("Change Pickup Date"), Icon::Warning);
        return {};
    }
    return day;
}

} // namespace quiv::desk::orders
