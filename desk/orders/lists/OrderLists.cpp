/*
 * Builds the SQL and captions for the order lists and the inquiry of a single order, and puts them
 * into list windows. A request from the form registry or the menu arrives with the client context,
 * from which services and options are made anew for each opening. The heading record is read
 * first, and without it no window is made or changed. After that the window gets its captions and
 * statements, then its buttons and its grid. The inquiry makes a new window each time, while the
 * order lists share one kept window whose contents are set again on every opening.
 */
#include "desk/orders/lists/OrderLists.h"

#include "client/ActionStrip.h"
#include "dataserver/Recordset.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/ClientContext.h"
#include "desk/common/FrontFrame.h"
#include "desk/common/KeptWindows.h"
#include "desk/common/SqlText.h"
#include "desk/lists/frmSearch.h"
#include "desk/lists/frmSearchIrop.h"
#include "desk/orders/lists/Registration.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/MenuCommands.h"
#include "platform/dialogs/Dialogs.h"

#include <QCoreApplication>
#include <QPointer>

#include <functional>
#include <optional>

namespace quiv::desk::orders {
namespace {

// Reads the current row of the recordset, so callers test eof() before they use it for a caption.
QString text(const Recordset &r, const char *column)
{
    return r.Fields(QLatin1String(column)).toString();
}

// Joins two SELECTs into one parent and child statement. With det, OrderDet, logs, OrderLogs and
// OrderDetID it gives SHAPE {det} AS OrderDet APPEND ({logs} AS OrderLogs RELATE 'OrderDetID' TO
// 'OrderDetID') AS OrderLogs. Both SELECTs must return the relation column under the same name,
// since it stands on both sides of TO. It handles one level only; the deeper statements are put
// together by hand in orderInquiryQueries.
QString shape(const QString &parent, const QString &parentName, const QString &child,
              const QString &childName, const QString &relation)
{
    return QStringLiteral("SHAPE {") + parent + QStringLiteral("} AS ") + parentName
           + QStringLiteral(" APPEND ({") + child + QStringLiteral("} AS ") + childName
           + QStringLiteral(" RELATE '") + relation + QStringLiteral("' TO '") + relation
           + QStringLiteral("') AS ") + childName;
}

// The inquiry and the order lists both take these values from here, so a change to the key column
// or the form name reaches both windows.
void setOrderProtocol(lists::ListProperties &l, const QString &connectData)
{
    l.PassName = QStringLiteral("Order");
    l.PassColID = QStringLiteral("OrderID");
    l.PassConnect = connectData;
    l.PassForm = QStringLiteral("frmOrder");
}

// The hourglass while a command runs, the default pointer on every way out.
struct Hourglass
{
    explicit Hourglass(const common::Services &s) : services(s) { services.setPointer(true); }
    ~Hourglass() { services.setPointer(false); }
    // Held by reference, so the services must outlive the guard. A copy of the guard would restore
    // the pointer a second time when it is destroyed.
    const common::Services &services;
};

// Runs for every opening, so a changed setting shows the next time a list is opened, without a
// restart.
OrderListOptions programOptions(const lists::SearchServices &s)
{
    return OrderListOptions::fromSettings(s.settings);
}

QWidget *openInquiry(common::ClientContext &context, const OpenRequest &request)
{
    const lists::SearchServices s = lists::searchServices(context);
    OrderInquiry(s, programOptions(s), request.selected.toLong());
    return nullptr; // already hosted
}

// Mode carries the key that keyedOrderList understands, and an empty one gives the open orders. As
// with the inquiry, the window is hosted before this returns, so the null result does not mean
// that the opening failed.
QWidget *openLists(common::ClientContext &context, const OpenRequest &request)
{
    const QString key = request.pass.value(QStringLiteral("Mode")).toString();
    const lists::SearchServices s = lists::searchServices(context);
    OrderLists(s, programOptions(s), key, lists::requestedKey(request));
    return nullptr;
}

} // namespace

// The three pickup windows meet without overlapping, because each lower bound is inclusive and
// each upper bound exclusive. An order picked up exactly 90 days ago is in the first list only,
// one from 91 days ago in the second, and one from 366 days ago in none. The first list has no
// upper bound, so a confirmed order with a later pickup date appears there too.
OrderListQueries orderListQueries(const OrderListOptions &options, const QDate &today)
{
    // The three zeros ask for no particular agency, order or product. The text must come back
    // without a WHERE of its own, because every statement below appends one.
    const QString base = OrderListSQL(QStringLiteral("OrderHdrSum"), 0, 0, 0, options);
    // Turns a number of days back into a date literal. All the bounds come from the one date
    // passed in, so the lists agree with each other even when they are built around midnight.
    auto d = [&](int days) { return common::SQLDate(today.addDays(-days)); };
    const QString picked = QStringLiteral(" WHERE ConfirmedDate IS NOT NULL AND ")
                           + kShipViaCondition + QLatin1Char(' ');
    OrderListQueries q;
    q.captions = {QStringLiteral("Orders - Open"), QStringLiteral("Orders Picked Up Last 90 Days"),
                  QStringLiteral("Orders Picked Up 91 - 180 Days"),
                  QStringLiteral("Orders Picked Up 181 - 365 Days")};
    // The positions match the captions above and the four query buttons that OrderLists sets, so
    // the two arrays must change together.
    q.statements = {base + QStringLiteral(" WHERE ConfirmedDate IS NULL AND Void = 0 AND ")
                        + kShipViaCondition + QLatin1Char(' '),
                    base + picked + QStringLiteral("AND PickUpDate >= ") + d(90)
                        + QStringLiteral(" ORDER BY tblOrder.EnteredDate DESC "),
                    base + picked + QStringLiteral("AND PickUpDate >= ") + d(180)
                        + QStringLiteral(" AND PickUpDate < ") + d(90)
                        + QStringLiteral(" ORDER BY tblOrder.EnteredDate DESC"),
                    base + picked + QStringLiteral("AND PickUpDate >= ") + d(365)
                        + QStringLiteral(" AND PickUpDate < ") + d(180)
                        + QStringLiteral(" ORDER BY tblOrder.EnteredDate DESC")};
    return q;
}

// Each of the three statements has its own parent and children. The first nests two levels deep:
// the order, then its lines with their grants, its misc charges with theirs, and its payments. The
// order of these parts fixes the band numbers that OrderInquiry labels.
OrderInquiryQueries orderInquiryQueries(const OrderListOptions &o, long orderID)
{
    const QString k = QString::number(orderID);
    const QString hdr = OrderListSQL(QStringLiteral("OrderHdrSum"), 0, orderID, 0, o);
    const QString det = OrderListSQL(QStringLiteral("OrderDetSum"), 0, orderID, 0, o);
    const QString logs = OrderListSQL(QStringLiteral("OrderDetLogs"), 0, orderID, 0, o);
    const QString audit = OrderListSQL(QStringLiteral("OrderHdrAudit"), 0, orderID, 0, o);
    // The grant applications are read whole: the relation keeps those of the shown lines.
    const QString lines =
        QStringLiteral("(SHAPE {") + det
        + QStringLiteral("} AS OrderDet "
                         "APPEND ({SELECT tblGrant.GrantName, tblOrderDetGrant.OrderDetID, "
                         "tblOrderDetGrant.CostType, tblOrderDetGrant.Applied "
                         "FROM tblGrant, tblOrderDetGrant "
                         "WHERE tblGrant.GrantID = tblOrderDetGrant.GrantID} AS OrderDetGrant "
                         "RELATE 'OrderDetID' TO 'OrderDetID') as OrderDetGrant) as OrderDet "
                         "RELATE 'OrderID' TO 'OrderID') as OrderDet ");
    // Starts with a comma because it follows the lines as another child of the same APPEND. Unlike
    // the text of the lines, which closes the parenthesis opened in the first statement below,
    // this part and the payments open and close their own. The rate is cast to text in both
    // branches, because one column cannot hold a number in some rows and a text with a percent
    // sign in others.
    const QString misc =
        QStringLiteral(",  ((SHAPE {SELECT tblOrderMisc.OrderMiscID, tblOrderMisc.OrderID, "
                       "tblOrderMisc.LineID AS Line, tblOrderMisc.MiscChargeID, "
                       "tblMiscCharge.MiscChargeName, tblOrderMisc.Quantity, ")
        + common::Case_When(QStringLiteral("tblMiscCharge.CalcMethod = 'Percent'"),
                            QStringLiteral("CAST(tblOrderMisc.MiscRate AS varchar) || '%'"),
                            QStringLiteral("CAST(tblOrderMisc.MiscRate AS varchar)"))
        + QStringLiteral(" AS MiscRate, tblOrderMisc.MiscCost, tblOrderMisc.PostedMiscCost "
                         "FROM tblOrderMisc, tblMiscCharge "
                         "WHERE tblOrderMisc.MiscChargeID = tblMiscCharge.MiscChargeID "
                         "AND tblOrderMisc.OrderID = ")
        + k
        + QStringLiteral("} AS OrderMisc "
                         "APPEND ({SELECT tblGrant.GrantName, tblOrderMiscGrant.OrderMiscID, "
                         "tblOrderMiscGrant.Applied, tblOrderMiscGrant.PostedApplied "
                         "FROM tblGrant, tblOrderMiscGrant "
                         "WHERE tblOrderMiscGrant.GrantID = tblGrant.GrantID} AS OrderMiscGrant "
                         "RELATE 'OrderMiscID' TO 'OrderMiscID') as OrderMiscGrant) as OrderMisc "
                         "RELATE 'OrderID' TO 'OrderID') as OrderMisc ");
    // The order's id is selected along with the payment columns because the relation to the parent
    // needs it. The inner join gives no rows for an order without payments, and the parent row
    // still stands by itself.
    const QString payments =
        QStringLiteral(", ({SELECT tblOrder.OrderID, tblOrder.OrderRef AS Invoice, "
                       "tblOrderPayments.PaymentID, tblOrderPayments.PayDate, "
                       "tblOrderPayments.CheckNo, tblOrderPayments.Discount, "
                       "tblOrderPayments.Amount, tblOrderPayments.PostedAmount, "
                       "tblOrderPayments.GLAcctID AS \"GL Account\" "
                       "FROM tblOrder INNER JOIN tblOrderPayments "
                       "ON tblOrder.OrderID = tblOrderPayments.OrderID "
                       "WHERE tblOrder.OrderID = ")
        + k + QStringLiteral("} AS OrderPay RELATE 'OrderID' TO 'OrderID') as OrderPay ");
    OrderInquiryQueries q;
    // The views are the order with everything under it, the lines with their logs, and the audit
    // of the header with the audit of its lines. In the last one tblOrderDetAudit is read in full,
    // and the relation on OrderDetID picks out the rows of this order's lines.
    q.statements = {
        QStringLiteral("SHAPE {") + hdr + QStringLiteral("} AS Order APPEND (") + lines + misc
            + payments,
        shape(det, QStringLiteral("OrderDet"), logs, QStringLiteral("OrderLogs"),
              QStringLiteral("OrderDetID")),
        QStringLiteral("SHAPE {") + audit + QStringLiteral("} AS Order APPEND ((SHAPE {") + det
            + QStringLiteral("} AS OrderDet "
                             "APPEND ({SELECT * FROM tblOrderDetAudit} AS OrderDetAudit "
                             "RELATE 'OrderDetID' TO 'OrderDetID') as OrderDetAudit) as OrderDet "
                             "RELATE 'OrderID' TO 'OrderID') as OrderDet ")};
    return q;
}

// Gives one row for each order line, not for each order: an order with two lines of the product
// shows twice, each with its own quantity. The joins are all inner, so a line whose order has no
// matching agency or warehouse does not appear.
QString foodBoxLinesSQL(long productID)
{
    return QStringLiteral(
               "SELECT tblAgency.AgencyID, tblAgency.AgencyRef, tblWarehouse.WarehouseID, "
               "tblWarehouse.WarehouseName, tblProduct.ProductID, tblProduct.ProductRef, "
               "tblProduct.ProductName, tblOrderDet.Quantity, tblOrder.OrderID, tblOrder.OrderRef "
               "FROM tblAgency INNER JOIN ((tblProduct INNER JOIN (tblOrder INNER JOIN tblOrderDet "
               "ON tblOrder.OrderID = tblOrderDet.OrderID) ON tblProduct.ProductID = "
               "tblOrderDet.ProductID) INNER JOIN tblWarehouse ON tblOrder.WarehouseID = "
               "tblWarehouse.WarehouseID) ON tblAgency.AgencyID = tblOrder.AgencyID "
               "WHERE tblOrderDet.ProductID = ")
           + QString::number(productID);
}

// Adds up what the grant paid within one order and product category. Two lines of the same
// category with 10 and 15 applied give one row with 25 in Used, while lines of two categories give
// two rows. GrantID is among the grouped columns, which is what lets HAVING filter on it.
QString grantUsageSQL(long grantID)
{
    return QStringLiteral(
               "SELECT tblOrderDet.OrderID, tblOrderDetGrant.GrantID, tblOrder.OrderRef, "
               "tblOrder.PickUpDate AS \"Date\", tblProductCat.ProductCatName, "
               "Sum(tblOrderDetGrant.Applied) AS Used "
               "FROM tblProductCat INNER JOIN (tblOrder INNER JOIN (tblOrderDet INNER JOIN "
               "tblOrderDetGrant ON tblOrderDet.OrderDetID = tblOrderDetGrant.OrderDetID) ON "
               "tblOrder.OrderID = tblOrderDet.OrderID) ON tblProductCat.ProductCatID = "
               "tblOrderDet.ProductCatID "
               "GROUP BY tblOrderDet.OrderID, tblOrderDetGrant.GrantID, tblOrder.OrderRef, "
               "tblOrder.PickUpDate, tblProductCat.ProductCatName "
               "HAVING tblOrderDetGrant.GrantID = ")
           + QString::number(grantID);
}

// Picks the heading query and the list statement by key. An unknown key matches no branch and
// comes back with found still false, the same as a missing record. The heading recordset is shared
// with the branches, so a statement can depend on the row just read.
KeyedOrderList keyedOrderList(clsDataServer &data, const OrderListOptions &options,
                              const QString &key, long recordID, const QDate &today)
{
    KeyedOrderList out;
    const QString k = QString::number(recordID);
    Recordset head;
    // The record's row as `lookup` reads it; the caption names it by its reference and name.
    const auto keyed = [&](const QString &lookup, const char *of, const char *ref, const char *name,
                           const std::function<QString()> &statement) {
        // The statement is passed as a function and called only once a row is there. Two of the
        // branches read columns of that row to build their SQL, so building it earlier would read
        // an empty recordset.
        data.GetRst_Static(lookup + k, head);
        if (!head.eof())
            out = {true,
                   QLatin1String(of) + text(head, ref) + QStringLiteral(" - ") + text(head, name),
                   statement()};
    };
    // Without a key no heading record is read, so this branch cannot end as not found. The record
    // id is ignored here.
    if (key.isEmpty()) {
        const OrderListQueries q = orderListQueries(options, today);
        out = {true, q.captions[0], q.statements[0]};
    } else if (key == QLatin1String("AgencyOrders")) {
        keyed(QStringLiteral("SELECT AgencyName, AgencyRef FROM tblAgency WHERE AgencyID = "),
              "Orders for Agency : ", "AgencyRef", "AgencyName",
              [&] { return OrderListSQL(QStringLiteral("OrderHdrSum"), recordID, 0, 0, options); });
    } else if (key == QLatin1String("ProductOrders")) {
        keyed(QStringLiteral("SELECT ProductName, ProductRef, ProductCatName "
                             "FROM tblProduct, tblProductCat "
                             "WHERE tblProduct.ProductCatID = "
                             "tblProductCat.ProductCatID AND ProductID = "),
              "Orders for Product : ", "ProductRef", "ProductName", [&] {
                  // A product in the Food Box category gets the plain line list, and any other
                  // product the regular product list. This is why the heading query also joins the
                  // category name.
                  return text(head, "ProductCatName") == QLatin1String("Food Box")
                             ? foodBoxLinesSQL(recordID)
                             : OrderListSQL(QStringLiteral("ProductOrders"), 0, 0, recordID,
                                            options);
              });
    } else if (key == QLatin1String("GrantOrders")) {
        keyed(QStringLiteral("SELECT GrantName, GrantRef FROM tblGrant WHERE GrantID = "),
              "Orders and Usage for Grant : ", "GrantRef", "GrantName",
              [&] { return grantUsageSQL(recordID); });
    } else if (key == QLatin1String("FBOnOrders")) {
        // Here the record id is that of the food box order, not of a product. The product comes
        // from the heading row through ParentProductID, and its id goes into the line list.
        keyed(QStringLiteral("SELECT tblProduct.ProductID, ProductName, ProductRef "
                             "FROM tblFBO, tblProduct WHERE tblProduct.ProductID = "
                             "tblFBO.ParentProductID AND tblFBO.FBOID = "),
              "Orders for Food Box Product : ", "ProductRef", "ProductName",
              [&] { return foodBoxLinesSQL(head.Fields(QStringLiteral("ProductID")).toLong()); });
    }
    return out;
}

lists::frmSearch *OrderInquiry(const lists::SearchServices &services,
                               const OrderListOptions &options, long orderID)
{
    // Built in place because a temporary guard would restore the pointer as soon as it was
    // destroyed. The optional lets the code end the hourglass early, before a message waits for
    // the user.
    std::optional<Hourglass> busy(std::in_place, services);
    Recordset head;
    // The inner join means an order whose agency row is missing is also reported as not on file.
    services.dataServer().GetRst_Static(
        QStringLiteral("SELECT tblOrder.OrderRef, tblAgency.AgencyID, tblAgency.AgencyName "
                       "FROM tblOrder, tblAgency WHERE tblOrder.AgencyID = tblAgency.AgencyID "
                       "AND tblOrder.OrderID = ")
            + QString::number(orderID),
        head);
    if (head.eof()) {
        busy.reset();
        services.dlg().inform(QStringLiteral("Order not on file!"));
        return nullptr;
    }
    const QString of = QStringLiteral(" : ") + text(head, "OrderRef") + QStringLiteral(" - ")
                       + text(head, "AgencyName");
    auto *w = new lists::frmSearch(services);
    lists::ListProperties l = w->logic().list();
    setOrderProtocol(l, services.connectData);
    const OrderInquiryQueries q = orderInquiryQueries(options, orderID);
    // The fourth caption and statement stay empty, in line with the fourth button, which is
    // switched off below.
    l.PassCAP = {QStringLiteral("Orders Inquiry for Order") + of,
                 QStringLiteral("Orders With Logs for Order") + of,
                 QStringLiteral("Orders Changes for Order") + of, QString()};
    l.PassSQL = {q.statements[0], q.statements[1], q.statements[2], QString()};
    w->logic().setList(std::move(l));
    w->setAction(client::ActionStrip::kQuery1, true, QStringLiteral("   &1 Order Inquiry"));
    w->setAction(client::ActionStrip::kQuery2, true, QStringLiteral("   &2   With Logs"));
    w->setAction(client::ActionStrip::kQuery3, true, QStringLiteral("   &3 Audit Inquiry"));
    w->setAction(client::ActionStrip::kQuery4, false);
    w->setAction(client::ActionStrip::kNewRecord, true, QStringLiteral("   &New Order"));
    services.registry().host(w);
    w->Setup_Grid();
    // Band 0 keeps its plain headers; the labels stay with this statement only.
    const QStringList labels = {QStringLiteral("Items"), QStringLiteral("Grants Applied to Items"),
                                QStringLiteral("Misc Charges"),
                                QStringLiteral("Grants Applied to Misc Charges"),
                                QStringLiteral("Payments")};
    // Bands are numbered from the parent down, each child before its next sibling, so band 3 takes
    // labels[2], Misc Charges. The labels must follow the order of the parts in the first inquiry
    // statement.
    for (int band = 1; band <= labels.size(); ++band)
        w->setBandCaption(band, labels[band - 1]);
    common::showInFront(w);
    return w;
}

lists::frmSearchIrop *OrderLists(const lists::SearchServices &services,
                                 const OrderListOptions &options, const QString &key, long recordID)
{
    std::optional<Hourglass> busy(std::in_place, services);
    // Handles events already queued, repaints among them, before the reads below occupy the
    // thread.
    QCoreApplication::processEvents();
    // Taken once and used for both the keyed list and the button lists, so a change of day between
    // them cannot give them different windows.
    const QDate today = QDate::currentDate();
    // Read before the window is touched, so a missing record leaves an order list that is already
    // open just as it was.
    const KeyedOrderList list =
        keyedOrderList(services.dataServer(), options, key, recordID, today);
    if (!list.found) {
        busy.reset();
        // A food-box order without its box product ends quietly, as the users know it.
        if (key != QLatin1String("FBOnOrders"))
            services.dlg().inform(QStringLiteral("The record for these orders is not on file."));
        return nullptr;
    }
    bool created = false;
    // The window is kept under its name and used again on later openings. Only what stays the same
    // for its whole life is set in the factory; whatever depends on the options, the day or the
    // key is set after this call, or a reused window would show old values.
    lists::frmSearchIrop *w = services.keptWindows().keep<lists::frmSearchIrop>(
        QStringLiteral("frmOrderList"),
        [&] {
            lists::InteropServices s = lists::interopServices(services);
            auto *made = new lists::frmSearchIrop(std::move(s));
            lists::ListProperties l = made->logic().list();
            setOrderProtocol(l, services.connectData);
            made->logic().setList(std::move(l));
            return made;
        },
        &created);
    lists::ListProperties l = w->logic().list();
    // The date windows count back from the day the lists are shown, not from the day the window
    // was first made.
    const OrderListQueries q = orderListQueries(options, today);
    l.PassCAP = {q.captions[0], q.captions[1], q.captions[2], q.captions[3]};
    l.PassSQL = {q.statements[0], q.statements[1], q.statements[2], q.statements[3]};
    w->logic().setList(std::move(l));
    // Puts the window back on its first query, since a reused one may have been left on another
    // button.
    w->logic().setQueryIndex(0);
    w->setAction(client::ActionStrip::kQuery1, true, QStringLiteral("     &1 Open Orders"));
    w->setAction(client::ActionStrip::kQuery2, true, QStringLiteral("   &2   90 Days"));
    w->setAction(client::ActionStrip::kQuery3, true, QStringLiteral("   &3   91-180"));
    w->setAction(client::ActionStrip::kQuery4, true, QStringLiteral("   &4   181-365"));
    w->setAction(client::ActionStrip::kNewRecord, true, QStringLiteral("   &New Order"));
    // A reused window is hosted already, so only a new one is handed to the registry.
    if (created)
        services.registry().host(w);
    w->setWindowTitle(list.caption);
    w->Setup_Grid();
    common::showInFront(w);
    // The keyed list is loaded on top of the four button queries and is not one of them unless the
    // key is empty. The title above belongs to this list, and pressing a button leaves it for the
    // general ones.
    w->LoadQuery(list.statement);
    return w;
}

// The handlers hold the context by reference, so it must live as long as the registry and the menu
// can call them. The services are made inside each call, not at registration. The menu entry
// passes no key and so opens the open orders.
void registerOrderLists(common::ClientContext &context)
{
    FormRegistry &forms = context.forms();
    forms.add(QStringLiteral("OrderInquiry"),
              [&context](const OpenRequest &r) { return openInquiry(context, r); });
    forms.add(QStringLiteral("OrderLists"),
              [&context](const OpenRequest &r) { return openLists(context, r); });
    context.menu().add(QStringLiteral("mnuMaintOrders"), [&context] {
        const lists::SearchServices s = lists::searchServices(context);
        OrderLists(s, programOptions(s));
    });
}

} // namespace quiv::desk::orders
