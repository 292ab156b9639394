/*
 * Builds the database state that order line tests start from and gives them short calls to drive
 * the line form. SetUp writes the rows and keeps their keys in members, which the other helpers
 * then use as defaults, so it has to run first. Single-user tests go through stock, opened and
 * addLine, then read the result back with count and committed. Concurrent tests prepare each Clerk
 * with openClerk and hand them all to atOnce.
 */
#include "tests/desk/orders/line/OrderLineFixture.h"

#include <atomic>
#include <thread>

namespace quiv::test {

using desk::orders::line::OrderDetLogic;

void OrderLineDb::SetUp()
{
    CommonDb::SetUp();
    addUser(QStringLiteral("ann"), QStringLiteral("CLERKS"));
    addUser(QStringLiteral("cal"), QStringLiteral("GUESTS"));
    // Only CLERKS get the two menus here, so ann has rows for them while cal, in GUESTS, gets
    // none. A menu name absent from tblMenu inserts nothing and raises no error.
    db.sys_db().execute(QStringLiteral(
        "INSERT INTO tblMenuGroup (GroupID, MenuID, SysID) SELECT 'CLERKS', MenuID, 1 FROM tblMenu "
        "WHERE MenuName IN ('mnuMaintOrdersDet', 'mnuMaintLimits')"));
    warehouse = rows.warehouse();
    location = rows.location(warehouse, QStringLiteral("B1"));
    rows.defaultLocation(warehouse, location);
    category = rows.category(QStringLiteral("Dry"));
    agency = rows.agency();
    db.data_db().execute(QStringLiteral("UPDATE tblAgency SET PantrySizeID = 'L', OnSiteSizeID = "
                                        "'S' WHERE AgencyID = $1"),
                         {qint64(agency)});
    db.data_db().execute(QStringLiteral("INSERT INTO tblAgencyXProdCat (AgencyID, ProductCatID) "
                                        "VALUES ($1, $2)"),
                         {qint64(agency), qint64(category)});
    receipt =
        rows.receipt(warehouse, QStringLiteral("R1"), QStringLiteral("Receipt"), rows.donor());
    order = rows.order(agency, warehouse, false, today.addDays(7).toString(Qt::ISODate));
    // Lines of confirmed orders may be changed, as the order form then lets them be.
    settings(
        QStringLiteral("UsePickLocations = 0, UsePickingOrders = 1, MaxServiceFee = 10, "
                       "MaxPrice = 500, AutoApplyGrants = 0, AllowPostConfirmOrderChange = 1"));
}

OrderDetLogic::Services OrderLineDb::lineServices(const QString &user)
{
    OrderDetLogic::Services s;
    s.common = services(user);
    // Reads the member at each call, so a test that changes today also affects forms already open.
    // The fixture must outlive the form.
    s.today = [this] { return today; };
    return s;
}

std::unique_ptr<OrderDetLogic> OrderLineDb::opened(const Variant &selected, long orderID,
                                                   const QString &user)
{
    auto form = std::make_unique<OrderDetLogic>(lineServices(user));
    // An orderID of 0 stands for the order made in SetUp.
    form->setPass(selected, Variant(qint64(orderID ? orderID : order)),
                  Variant(QString::number(warehouse)));
    // A failed open is recorded without stopping the test, and the form is still returned.
    EXPECT_TRUE(form->Pop_frmForm()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    return form;
}

bool OrderLineDb::addLine(OrderDetLogic &form, const QString &productRef, const QString &quantity)
{
    if (form.mode() != desk::common::EditMode::AddNew)
        form.AddNewOrderDet();
    // False can therefore mean a refused product, with no quantity entered, as well as a refused
    // save.
    if (!form.enterProduct(productRef))
        return false;
    form.setText(desk::orders::line::kQuantity, quantity);
    form.changed();
    return form.SaveOrderDet();
}

void OrderLineDb::stock(long productID, const QList<int> &quantities, const QString &expires,
                        double unitWeight)
{
    // Quantities {30, 20} give one receipt line of 50 and two placements. The first call uses the
    // receipt from SetUp; the second finds stocked at 1, raises it to 2 and so creates R2.
    int total = 0;
    for (int q : quantities)
        total += q;
    // Each batch of stock is a receipt of its own: R1, R2, ...
    const long log = stocked++ == 0 ? receipt
                                    : rows.receipt(warehouse, QStringLiteral("R%1").arg(stocked),
                                                   QStringLiteral("Receipt"));
    StockRows::Line l;
    l.logID = log;
    l.productID = productID;
    l.categoryID = category;
    l.requested = l.received = total;
    l.expires = expires;
    rows.line(l);
    for (int q : quantities) {
        StockRows::Placement p;
        p.logID = log;
        p.productID = productID;
        p.categoryID = category;
        p.warehouseID = warehouse;
        p.locationID = location;
        p.quantity = q;
        p.weight = unitWeight;
        rows.placement(p);
    }
    data->Update_Sum_LogDet(log, productID, category);
}

long OrderLineDb::product(const QString &ref, double unitWeight, bool mixed)
{
    return rows.product(ref, category, unitWeight, mixed);
}

// The services hold raw pointers into c, and the pointer callback holds its address, so c must not
// move afterwards: size the vector before opening its clerks. A failed ASSERT leaves only this
// function, possibly with c.form still null.
void OrderLineDb::openClerk(Clerk &c)
{
    c.ds = std::make_unique<clsDataServer>();
    c.shown = std::make_unique<ScriptedDialogs>();
    c.ds->setDialogs(c.shown.get());
    c.ds->Set_SysID(1);
    ASSERT_TRUE(c.ds->OpenCon_Data());
    c.order = rows.order(agency, warehouse, false, today.toString(Qt::ISODate));
    auto s = lineServices();
    s.common.data = c.ds.get();
    s.common.dialogs = c.shown.get();
    // Each clerk has a workstation of their own: the fixture's one pointer list would be
    // appended to by every thread at once.
    s.common.pointer = [cl = &c](bool busy) { cl->pointer.append(busy); };
    c.form = std::make_unique<OrderDetLogic>(s);
    c.form->setPass(Variant(QStringLiteral("NewOrderDet")), Variant(qint64(c.order)),
                    Variant(QString::number(warehouse)));
    ASSERT_TRUE(c.form->Pop_frmForm());
}

void OrderLineDb::atOnce(std::vector<Clerk> &clerks, const std::function<void(Clerk &)> &work)
{
    std::atomic<size_t> ready{0};
    std::vector<std::thread> threads;
    for (auto &c : clerks)
        threads.emplace_back([&, cl = &c] {
            ++ready;
            // Holds each thread until all have started, so that the work overlaps.
            while (ready < clerks.size())
                std::this_thread::yield();
            try {
                work(*cl);
            } catch (const std::exception &e) {
                // An exception leaving a thread function would end the whole test program.
                cl->failure = e.what();
            }
        });
    // The threads use this function's locals by reference, so all must finish before it returns.
    for (auto &t : threads)
        t.join();
}

void OrderLineDb::settings(const QString &assignments)
{
    // There is no WHERE, so every row is updated; columns not named keep their earlier values.
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET ") + assignments);
}

qint64 OrderLineDb::count(const QString &sql, const QList<Variant> &params)
{
    return dataValue(sql, params).toLong();
}

long OrderLineDb::committed(long orderDetID)
{
    return rows.units(QStringLiteral("OrderDetID = %1").arg(orderDetID));
}

} // namespace quiv::test
