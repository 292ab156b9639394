/*
 * Prints the case labels of orders, one row of tblOrderDetShip standing for one case. Both entry
 * points first rebuild those rows from the order lines, then look for unprinted ones, print, and
 * mark the rows as printed once printing has succeeded. A single order may ask before a reprint
 * and prints either case tags or a report, while the batch takes a condition over many orders and
 * prints tags without dialogs of its own. The SQL builders share one convention: the condition
 * refers to tblOrder by the alias o.
 */
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/orders/workflow/OrderWorkflow.h"
#include "desk/orders/workflow/WorkflowSql.h"
#include "platform/dialogs/Dialogs.h"

namespace quiv::desk::orders {

namespace {

// Case count of a line: 1 for a product handed out by the pound, else its quantity.
const QString kCases =
    QStringLiteral("CASE WHEN COALESCE(um.DistributeByPound, 0) <> 0 THEN 1 ELSE od.Quantity END");

// The case rows of the orders matching a condition over tblOrder (o), made again from their lines;
// `numbers` gives the case numbers of a line (its upper bound is the case count).
QString rebuildSql(const QString &condition, const QString &numbers)
{
    // The old rows go first, and their printed marks with them, so a rebuild makes every label due
    // again. The inner arg puts the case count into `numbers`; the outer one fills both uses of
    // the condition in a single pass. A line of 12 gets SeqID 1 to 12, a line of 40 handed out by
    // the pound gets just 1. A product without a unit of measure counts by quantity, through the
    // LEFT JOIN and COALESCE.
    return QStringLiteral(
               "DELETE FROM tblOrderDetShip s USING tblOrderDet od, tblOrder o "
               "WHERE s.OrderDetID = od.OrderDetID AND o.OrderID = od.OrderID AND (%1); "
               "INSERT INTO tblOrderDetShip (OrderDetID, OrderDetShipID, LogDetDetID, LocationID) "
               "SELECT od.OrderDetID, n.SeqID, 0, 0 FROM tblOrder o "
               "JOIN tblOrderDet od ON od.OrderID = o.OrderID "
               "JOIN tblProduct p ON p.ProductID = od.ProductID "
               "LEFT JOIN tblUnitMeasure um ON um.UnitMeasureID = p.UnitMeasureID "
               "CROSS JOIN LATERAL (%2) n "
               "WHERE (%1)")
        .arg(condition, numbers.arg(kCases));
}

QString labelSql(const QString &condition, bool withLine, const QString &order)
{
    // The query is a SELECT DISTINCT, and PostgreSQL then accepts in ORDER BY only expressions
    // that are also selected. An `order` that names od.LineID therefore needs `withLine`. The
    // bracketed LEFT JOIN keeps products that have no default pick location, whereas the inner
    // join to tblCode leaves out products without a 'PrStr' storage code.
    return QStringLiteral(
               "SELECT DISTINCT a.AgencyRef, a.AgencyName, w.WarehouseRef, o.OrderRef, "
               "o.PickUpDate, cd.CodeName AS Storage, s.OrderDetShipID, od.Quantity, "
               "p.ProductRef, p.Packing, LEFT(p.ProductName, 26) AS ProductName, w.WarehouseID, "
               "p.ProductID, loc.LocationName%1 "
               "FROM tblAgency a JOIN tblOrder o ON o.AgencyID = a.AgencyID "
               "JOIN tblOrderDet od ON od.OrderID = o.OrderID "
               "JOIN tblOrderDetShip s ON s.OrderDetID = od.OrderDetID "
               "JOIN tblWarehouse w ON w.WarehouseID = o.WarehouseID "
               "JOIN tblProduct p ON p.ProductID = od.ProductID "
               "JOIN tblCode cd ON p.StorageID = cd.CodeID "
               "LEFT JOIN (tblLocation loc JOIN tblProductXWH px "
               "ON loc.LocationID = px.DefaultPickLocID) "
               "ON px.WarehouseID = o.WarehouseID AND px.ProductID = od.ProductID "
               "WHERE (cd.CodeTypeID = 'PrStr') AND (%2) ORDER BY %3")
        .arg(withLine ? QStringLiteral(", od.LineID") : QString(), condition, order);
}

// Yields a row as soon as one case is unprinted; callers only test for eof.
const QString kUnprinted =
    QStringLiteral("SELECT 1 FROM tblOrder o JOIN tblOrderDet od ON od.OrderID = o.OrderID "
                   "JOIN tblOrderDetShip s ON s.OrderDetID = od.OrderDetID "
                   "WHERE (%1) AND s.LabelPrinted = 0 LIMIT 1");

// Marks every case row of the condition, not just those that were unprinted, so it must run after
// the printing that reads the mark.
const QString kMarkPrinted =
    QStringLiteral("UPDATE tblOrderDetShip s SET LabelPrinted = 1 FROM tblOrderDet od, tblOrder o "
                   "WHERE s.OrderDetID = od.OrderDetID AND o.OrderID = od.OrderID AND (%1)");

// The case tags of the rows `condition` selects to the label job, `withLine` and in `order`;
// they are marked printed only when the job took them.
bool printCaseTags(const common::Services &s, PgConnection &c, const QString &condition,
                   bool withLine, const QString &order)
{
    // Marking comes after Print_Label reports success; after a refused job the rows stay
    // unprinted.
    QString type = QStringLiteral("CaseTag");
    if (!s.dataServer().Print_Label(s.userName, type, labelSql(condition, withLine, order)))
        return false;
    c.execute(kMarkPrinted.arg(condition));
    return true;
}

} // namespace

bool OrderWorkflow::PrintShippingLabels(long orderID, bool askReprint)
{
    const QString condition = QStringLiteral("o.OrderID = %1").arg(orderID);
    // Existing case rows are taken as the sign of an earlier print, whatever their LabelPrinted
    // says, so this test must come before the rebuild, which creates such rows itself. No and
    // Cancel both end the call with nothing changed.
    if (askReprint
        && !c().query(QStringLiteral("SELECT 1 FROM tblOrderDet od JOIN tblOrderDetShip s ON "
                                     "s.OrderDetID = od.OrderDetID WHERE od.OrderID = $1 LIMIT 1"),
                      {Variant(orderID)})
                .eof()
        && dlg().askYesNoCancel(QStringLiteral("Labels have already been printed! Do you want to "
                                               "reprint labels? "))
               != Dialogs::Answer::Yes)
        return false;
    perform(c(), [&] {
        // Case numbers come from tblSeq999 here, so a line can get no more labels than that table
        // has numbers for.
        c().execute(rebuildSql(condition, QStringLiteral("SELECT SeqID FROM tblSeq999 "
                                                         "WHERE SeqID <= %1")));
    });
    // After the rebuild this is empty when the order produced no case rows, for instance because
    // it has no lines.
    if (c().query(kUnprinted.arg(condition)).eof()) {
        dlg().inform(QStringLiteral("There are no labels to print!"), {}, Dialogs::Icon::None);
        return false;
    }
    if (flagOf(settings(), "UseBarcode"))
        return printCaseTags(m_s.common, c(), condition, true,
                             QStringLiteral("a.AgencyRef, o.OrderRef, cd.CodeName, "
                                            "loc.LocationName, p.ProductRef, od.LineID, "
                                            "s.OrderDetShipID"));
    // The report filters on LabelPrinted itself, so the update below has to wait until it has run;
    // marked earlier, the rows would drop out of it.
    if (!runReport(QStringLiteral("rptShippingBoxLabel1.rpt"),
                   QStringLiteral("{tblOrder.OrderID} = %1 AND {tblOrderDetShip.LabelPrinted} "
                                  "= False")
                       .arg(orderID)))
        return false;
    c().execute(kMarkPrinted.arg(condition));
    return true;
}

// Neither asks nor informs: false means that there was nothing to print or that the label job was
// not taken.
bool OrderWorkflow::PrintShippingLabelsBatch(const QString &condition)
{
    // The condition is the program's own text over tblOrder; it names the table in full.
    const QString where =
        QString(condition).replace(QStringLiteral("tblOrder."), QStringLiteral("o."));
    perform(c(), [&] {
        // generate_series supplies the case numbers up to the quantity itself, without a number
        // table; a quantity of 0 yields no rows.
        c().execute(rebuildSql(where, QStringLiteral("SELECT generate_series(1, %1) AS SeqID")));
    });
    if (c().query(kUnprinted.arg(where)).eof())
        return false;
    return printCaseTags(m_s.common, c(), where, false,
                         QStringLiteral("cd.CodeName, o.PickUpDate, a.AgencyRef, o.OrderRef, "
                                        "loc.LocationName, p.ProductRef, s.OrderDetShipID"));
}

} // namespace quiv::desk::orders
