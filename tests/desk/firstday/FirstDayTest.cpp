// A new site's first day from its first product to what is left on the shelf, driven through the
// logic classes of the windows a clerk uses, in the order docs/first-day shows them.
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/agencies/AgencyFields.h"
#include "desk/agencies/AgencyLogic.h"
#include "desk/agencies/frmAgency.h"
#include "desk/agencies/lists/AgencyLists.h"
#include "desk/agencies/tabs/AgencyTabs.h"
#include "desk/common/RecordChanges.h"
#include "desk/donors/DonorFields.h"
#include "desk/donors/DonorList.h"
#include "desk/donors/DonorLogic.h"
#include "desk/donors/frmDonor.h"
#include "desk/lists/frmSearch.h"
#include "desk/lists/frmSearchIrop.h"
#include "desk/orders/line/OrderDetLogic.h"
#include "desk/orders/lists/OrderLists.h"
#include "desk/orders/order/OrderLogic.h"
#include "desk/orders/workflow/OrderCommands.h"
#include "desk/orders/workflow/OrderWorkflow.h"
#include "desk/products/ProductFields.h"
#include "desk/products/ProductList.h"
#include "desk/products/ProductLogic.h"
#include "desk/receiving/common/Receipts.h"
#include "desk/receiving/line/LogDetFields.h"
#include "desk/receiving/line/LogDetLogic.h"
#include "desk/receiving/lists/ReceiptLists.h"
#include "desk/receiving/lists/ReceiptViews.h"
#include "desk/receiving/placement/PlacementLogic.h"
#include "desk/receiving/receipt/ReceiptLogic.h"
#include "grid/EditableTreeModel.h"
#include "grid/GridView.h"
#include "grid/ShapeCommand.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/fixtures/FakePrintCommand.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::desk;

namespace {

class FirstDay : public test::CommonDb
{
protected:
    void SetUp() override
    {
        CommonDb::SetUp();
        addUser(QStringLiteral("ann"), QStringLiteral("CLERKS"));
        db.sys_db().execute(QStringLiteral("INSERT INTO tblMenuGroup (GroupID, MenuID, SysID) "
                                           "SELECT 'CLERKS', MenuID, 1 FROM tblMenu"));
        // What the administration program's setup windows leave on a new site: one code of
        // each kind the windows below choose from, the first warehouse with its dock and two
        // aisle locations, and a label printer for the dock.
        auto &d = db.data_db();
        d.execute(QStringLiteral(
            "DELETE FROM tblCode WHERE CodeTypeID IN ('AgSiz', 'AgPsz', 'AgSsz', 'AgTyp', "
            "'AgCounty', 'OrdShipVia', 'PrStr', 'PrSecHar', 'RecDonationType', 'RecDel'); "
            "DELETE FROM tblReceiptType; DELETE FROM tblServiceFee; DELETE FROM tblMarkup"));
        d.execute(QStringLiteral(
            "INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES "
            "('AgSiz', 'S1', 'Small'), ('AgPsz', 'P1', 'Pantry'), ('AgSsz', 'O1', 'On site'), "
            "('AgTyp', 'CH', 'Church'), ('AgCounty', 'KEN', 'Kent'), "
            "('OrdShipVia', 'PU', 'Pick up'), ('PrStr', 'DRY', 'Dry storage'), "
            "('PrSecHar', 'GR', 'Grocery'), ('RecDel', 'TRK', 'Truck')"));
        d.execute(QStringLiteral(
            "INSERT INTO tblServiceFee (ServiceFeeRef, ServiceFeeName) VALUES ('STD', 'Standard'); "
            "INSERT INTO tblMarkup (MarkupName) VALUES ('NONE'); "
            "INSERT INTO tblUnitMeasure (UnitMeasureRef, UnitMeasureName) VALUES ('CS', 'Case'); "
            "INSERT INTO tblProductCat (ProductCatRef, ProductCatName) VALUES ('DRY', 'Dry Goods'); "
            "INSERT INTO tblA2HProdCat (A2HProdCatRef, A2HProdCatName, QPRGroup) VALUES "
            "('GRO', 'Grocery', '1 Donated'); "
            "INSERT INTO tblReceiptType (ReceiptTypeName, QPRGroup) VALUES "
            "('Donated', '1 Donated')"));
        warehouse = insert(QStringLiteral("INSERT INTO tblWarehouse (WarehouseRef, WarehouseName) "
                                          "VALUES ('WH1', 'Main Warehouse') "
                                          "RETURNING WarehouseID"));
        dock = location(QStringLiteral("DOCK1"));
        aisle1 = location(QStringLiteral("A-01"));
        aisle2 = location(QStringLiteral("A-02"));
        d.execute(QStringLiteral("UPDATE tblWarehouse SET DefaultLocationID = $1"), {dock});
        d.execute(QStringLiteral("INSERT INTO tblServerPrinter (QueueName, WarehouseID, "
                                 "PrinterLingo, PalletLabels) VALUES ('dock', $1, 2, 1)"),
                  {warehouse});
        d.execute(QStringLiteral(
            "INSERT INTO tblFoodBank (FoodBankRef) SELECT '001' WHERE NOT EXISTS "
            "(SELECT 1 FROM tblFoodBank); "
            "UPDATE tblFoodBank SET ProductRef = 0, ProductRefBegin = 0, DonorRef = 0, "
            "DonorRefBegin = 0, AgencyRef = 0, AgencyRefBegin = 0, ReceiptRef = 0, "
            "ReceiptRefBegin = 0, OrderRef = 0, OrderRefBegin = 0, PalletID = 100000, "
            "LockReferences = 0, UseProductPrefix = 0, UseBarCode = 0, UsePickLocations = 0, "
            "UseReleaseOrders = 0, UsePickingOrders = 0, UseEntryComplete = 0, "
            "CustomerType = 'STD', MaxUnitWeight = 2000, TransCloseDate = CURRENT_DATE - 30, "
            "TransEndDate = CURRENT_DATE + 30"));
    }

    qint64 location(const QString &ref)
    {
        return insert(QStringLiteral("INSERT INTO tblLocation (WarehouseID, LocationRef, "
                                     "LocationName) VALUES ($1, $2, $2) RETURNING LocationID"),
                      {warehouse, ref});
    }

    common::Services clerk()
    {
        common::Services s = services(QStringLiteral("ann"));
        s.warehouseID = warehouse;
        return s;
    }

    static OpenRequest request(const Variant &selected)
    {
        OpenRequest r;
        r.selected = selected;
        return r;
    }

    qint64 product(const QString &name, const QString &weight, const QString &perPallet)
    {
        products::ProductLogic::Services s;
        s.common = clerk();
        s.hasForm = [](const QString &) { return false; };
        products::ProductLogic f(s);
        f.Form_Load();
        f.PassSelected = Variant(QStringLiteral("NewProduct"));
        EXPECT_TRUE(f.Pop_frmForm()) << shown();
        f.txtFields_Change(products::kProductName, name);
        f.txtFields_Change(products::kUnitWeight, weight);
        f.txtFields_Change(products::kQtyPerPallet, perPallet);
        dialogs.queueYes(); // "Are the Unit Weight and Product Category correct?"
        EXPECT_TRUE(f.Save_Product()) << shown();
        return f.PassSelected.toLong();
    }

    // A receipt line typed in the line window, then its dock placement moved to an aisle.
    void receive(qint64 log, const QString &productRef, const QString &quantity, qint64 aisle)
    {
        receiving::LogDetLogic::Services s;
        s.common = clerk();
        s.hasForm = [](const QString &) { return false; };
        receiving::LogDetLogic line(s);
        line.PassSelected = Variant(log);
        line.PassSelectedProductID = Variant(QStringLiteral("NewLogDet"));
        ASSERT_TRUE(line.Pop_frmForm()) << shown();
        line.cmbFields0_LostFocus(productRef);
        line.txtFields_Change(receiving::kQuantityReceived, quantity);
        line.txtFields_LostFocus(receiving::kQuantityReceived);
        line.txtFields_Change(receiving::kPallets, QStringLiteral("1"));
        line.cmbFields_Click(receiving::kFaProductCat,
                             dataValue(QStringLiteral("SELECT A2HProdCatID FROM tblA2HProdCat")));
        ASSERT_TRUE(line.Save_frmLogDet()) << shown();
        ASSERT_TRUE(line.Form_Unload());

        const qint64 productID = dataValue(QStringLiteral("SELECT ProductID FROM tblProduct "
                                                          "WHERE ProductRef = $1"),
                                           {productRef})
                                     .toLong();
        const Variant placed = dataValue(QStringLiteral("SELECT LogDetDetID FROM tblLogDetDet "
                                                        "WHERE LogID = $1 AND ProductID = $2 "
                                                        "AND LocationID = $3"),
                                         {log, productID, dock});
        ASSERT_FALSE(placed.isNull()) << "the line is received at the warehouse's dock";
        receiving::placement::PlacementLogic::Services ps;
        ps.common = clerk();
        ps.permitted = [](const QString &) { return true; };
        receiving::placement::PlacementLogic placement(ps);
        placement.PassSelected = placed;
        placement.PassSelectedLog = Variant(log);
        placement.PassSelectedProductID = Variant(productID);
        placement.PassSelectedProductCatID = Variant(category());
        ASSERT_TRUE(placement.Pop_frmForm()) << shown();
        placement.location = Variant(aisle);
        placement.edited();
        ASSERT_TRUE(placement.Save_frmLogDetDet()) << shown();
    }

    qint64 category() { return dataValue(QStringLiteral("SELECT ProductCatID FROM tblProductCat")).toLong(); }

    std::string shown() const { return dialogs.texts().join(QLatin1Char('|')).toStdString(); }

    qint64 number(const QString &sql, const QList<Variant> &params = {})
    {
        return dataValue(sql, params).toLong();
    }

    qint64 warehouse = 0, dock = 0, aisle1 = 0, aisle2 = 0;
    test::FakePrintCommand printer;
};

// A site still without an agency's size and county codes: the first save names both in one
// message, with where they are set up, and stores nothing.
TEST_F(FirstDay, AnAgencyRefusedForMissingCodesNamesThemAllAtOnce)
{
    db.data_db().execute(
        QStringLiteral("DELETE FROM tblCode WHERE CodeTypeID IN ('AgSiz', 'AgCounty')"));
    agencies::AgencyLogic::Services s;
    s.common = clerk();
    s.hasForm = [](const QString &) { return false; };
    agencies::AgencyLogic f(s);
    f.Form_Load();
    ASSERT_TRUE(f.Pop_frmForm(request(Variant(QStringLiteral("NewAgency"))))) << shown();
    f.txtFields_Change(agencies::kAgencyName, QStringLiteral("Hope Pantry"));
    dialogs.clear();
    EXPECT_FALSE(f.SaveAgency());
    ASSERT_EQ(dialogs.texts().size(), 1) << shown();
    const QString text = dialogs.texts()[0];
    EXPECT_TRUE(text.contains(QStringLiteral("Agency Size Cannot be blank! (none set up yet: "
                                             "quivconsole, Setup > General, code type AGSiz)")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("County ID cannot be blank! Needed for QPR (none set "
                                             "up yet: quivconsole, Setup > General, code type "
                                             "AgCounty)")))
        << text.toStdString();
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblAgency")), 0);
}

TEST_F(FirstDay, AProductReceivedOrderedConfirmedAndInvoicedLeavesTheRestOnHand)
{
    // Maintenance › Product: two products.
    const qint64 beans = product(QStringLiteral("Green Beans, canned"), QStringLiteral("25"),
                                 QStringLiteral("40"));
    product(QStringLiteral("Rice, 10 lb bag"), QStringLiteral("10"), QStringLiteral("60"));
    ASSERT_EQ(number(QStringLiteral("SELECT count(*) FROM tblProduct")), 2);
    EXPECT_EQ(dataValue(QStringLiteral("SELECT ProductRef FROM tblProduct WHERE ProductID = $1"),
                        {beans})
                  .toString(),
              QStringLiteral("1"));

    // Maintenance › Donor / Vendor: the first donor.
    {
        donors::DonorLogic::Services s;
        s.common = clerk();
        s.hasForm = [](const QString &) { return false; };
        donors::DonorLogic f(s);
        f.Form_Load();
        ASSERT_TRUE(f.Pop_frmForm(request(Variant(QStringLiteral("NewDonor"))))) << shown();
        f.txtFields_Change(donors::kDonorName, QStringLiteral("Valley Grocers"));
        ASSERT_TRUE(f.SaveDonor()) << shown();
    }

    // Maintenance › Agency: the first agency with its ship-via, and "all" on Product Category
    // links the one category.
    qint64 agency = 0;
    {
        agencies::AgencyLogic::Services s;
        s.common = clerk();
        s.hasForm = [](const QString &) { return false; };
        agencies::AgencyLogic f(s);
        f.Form_Load();
        ASSERT_TRUE(f.Pop_frmForm(request(Variant(QStringLiteral("NewAgency"))))) << shown();
        f.txtFields_Change(agencies::kAgencyName, QStringLiteral("Hope Pantry"));
        f.cmbFields_Click(agencies::kDefaultShipVia, QStringLiteral("PU"));
        f.SSTab1_Click(agencies::tabs::AgencyTabs::kCategories); // saves the header first
        agency = f.agencyID();
        ASSERT_GT(agency, 0) << shown();
        dialogs.queueYes(); // "Do you want to ADD ALL Categories to this Agency?"
        f.tabs().addRow();
        grid::EditableTreeModel &g = f.tabs().grid();
        EXPECT_FALSE(g.editValue(g.activeRow(), QStringLiteral("ProductCatID"),
                                 Variant(QStringLiteral("all"))));
        EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblAgencyXProdCat WHERE AgencyID "
                                        "= $1"),
                         {agency}),
                  1);
    }

    // Maintenance › Receipts › Receipt: a receipt from donor 1 with two lines, each placed at
    // an aisle, then confirmed.
    receiving::ReceiptLogic::Services rs;
    rs.common = clerk();
    rs.hasForm = [](const QString &) { return false; };
    rs.confirmReceipt = [this](qint64 logID, const QDateTime &when) {
        receiving::ReceiptServices s;
        s.common = clerk();
        receiving::Confirm_Receipt(s, long(logID), when);
    };
    qint64 log = 0;
    {
        receiving::ReceiptLogic f(rs);
        f.Form_Load();
        ASSERT_TRUE(f.Pop_frmForm(request(Variant(QStringLiteral("NewLog"))))) << shown();
        f.cmbFields_Change(1, QStringLiteral("1"));
        f.cmbFields_LostFocus(1);
        ASSERT_TRUE(f.Save_frmLog()) << shown();
        log = f.logID();
        f.Form_Unload();
    }
    ASSERT_GT(log, 0);
    receive(log, QStringLiteral("1"), QStringLiteral("40"), aisle1);
    receive(log, QStringLiteral("2"), QStringLiteral("30"), aisle2);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblLogDetDet WHERE LogID = $1 AND "
                                    "LocationID IN ($2, $3)"),
                     {log, aisle1, aisle2}),
              2);
    {
        receiving::ReceiptLogic f(rs);
        f.Form_Load();
        ASSERT_TRUE(f.Pop_frmForm(request(Variant(log)))) << shown();
        dialogs.queueYes(); // "Do you want to confirm this receipt?"
        f.cmdAction_Click(12);
        EXPECT_EQ(number(QStringLiteral("SELECT LogConfirmed FROM tblLog WHERE LogID = $1"), {log}),
                  1)
            << shown();

        // Print Pallet Tags, once bar coding is switched on (Setup › Foodbank, General 1): one
        // pallet a line, the stock on no pallet put on it, both tags in one job to the dock's
        // queue, numbered on from the counter as the first run set it.
        f.Form_Unload();
    }
    {
        db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET UseBarCode = 1"));
        receiving::ReceiptLogic f(rs);
        f.Form_Load();
        ASSERT_TRUE(f.Pop_frmForm(request(Variant(log)))) << shown();
        dialogs.queueYes(); // put the stock on no pallet on the new pallets
        f.cmdAction_Click(8);
        EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblPallet WHERE LogID = $1 AND "
                                        "Printed = 1 AND PalletID > 100000"),
                         {log}),
                  2)
            << shown();
        EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblLogDetDet WHERE LogID = $1 AND "
                                        "PalletID = 0"),
                         {log}),
                  0);
        EXPECT_EQ(printer.queues(), QStringList{QStringLiteral("dock")});
        EXPECT_TRUE(printer.printout().contains(QStringLiteral("Green Beans, canned")));
        EXPECT_EQ(printer.printout().count(QStringLiteral("^XA")), 2);
        f.Form_Unload();
    }

    // Maintenance › Orders: 12 cases of product 1 for agency 1, picked as it is stored (a
    // site without the pick process), confirmed and invoiced.
    orders::OrderLogic::Services os;
    os.common = clerk();
    os.hasForm = [](const QString &) { return false; };
    orders::OrderLogic order(os);
    order.Form_Load();
    order.PassSelected = Variant(QStringLiteral("NewOrder"));
    ASSERT_TRUE(order.Pop_frmForm()) << shown();
    order.cmbFields[1].text = QStringLiteral("1");
    order.cmbFields_LostFocus(1);
    ASSERT_TRUE(order.SaveOrder()) << shown();
    const qint64 orderID = order.PassSelected.toLong();
    ASSERT_GT(orderID, 0);
    {
        orders::line::OrderDetLogic::Services ls;
        ls.common = clerk();
        orders::line::OrderDetLogic line(ls);
        line.PassSelected = Variant(QStringLiteral("NewOrderDet"));
        line.PassSelectedOrder = Variant(orderID);
        line.PassSelectedWarehouse = Variant(QString::number(warehouse));
        ASSERT_TRUE(line.Pop_frmForm()) << shown();
        ASSERT_TRUE(line.enterProduct(QStringLiteral("1"))) << shown();
        line.box.quantity = QStringLiteral("12");
        line.changed();
        ASSERT_TRUE(line.SaveOrderDet()) << shown();
    }
    EXPECT_EQ(number(QStringLiteral("SELECT SUM(d.Quantity) FROM tblLogDetDet d JOIN tblOrderDet "
                                    "o ON o.OrderDetID = d.OrderDetID WHERE o.OrderID = $1 AND "
                                    "d.LocationID = $2"),
                     {orderID, aisle1}),
              12);

    QStringList reports;
    orders::OrderWorkflow::Services ws;
    ws.common = clerk();
    ws.runReport = [&reports](const QString &file, const QString &formula, int) {
        reports.append(file + QLatin1Char('|') + formula);
        return true;
    };
    ASSERT_TRUE(orders::OrderWorkflow(ws).ConfirmAnOrder(agency, orderID, QDate::currentDate()))
        << shown();
    EXPECT_EQ(number(QStringLiteral("SELECT PickedUp FROM tblOrder WHERE OrderID = $1"),
                     {orderID}),
              1);
    orders::OrderCommands::Services cs;
    cs.workflow = ws;
    cs.orderID = [orderID] { return long(orderID); };
    cs.isNew = [] { return false; };
    cs.saveOrder = [] { return true; };
    orders::OrderCommands commands(cs);
    commands.run(orders::OrderCommands::Invoice);
    ASSERT_FALSE(reports.isEmpty()) << shown();
    EXPECT_TRUE(reports.last().startsWith(QStringLiteral("rptAgencyInvoice.rpt|")))
        << reports.last().toStdString();

    // The product inquiry: 28 cases left, all at aisle A-01 on the receipt.
    const grid::ShapeCommand inquiry = grid::ShapeCommand::parse(products::productInquirySQL(
        long(beans), QStringLiteral("STD"),
        [this](const QString &key, long donorID, long logID, long productID) {
            return receiving::Get_ReceiptSQL(*data, key, donorID, logID, productID);
        }));
    ASSERT_EQ(inquiry.bands.size(), 3);
    PgConnection &c = db.data_db();
    Recordset top = c.query(inquiry.bands[0].sql);
    ASSERT_FALSE(top.eof());
    EXPECT_EQ(top.Fields(QStringLiteral("On Hand")).toLong(), 28);
    EXPECT_EQ(top.Fields(QStringLiteral("Committed")).toLong(), 0);
    Recordset shelf = c.query(QStringLiteral("SELECT * FROM (") + inquiry.bands[2].sql
                              + QStringLiteral(") p WHERE p.ProductID = $1"),
                              {beans});
    qint64 left = 0;
    for (; !shelf.eof(); shelf.MoveNext()) {
        EXPECT_EQ(shelf.Fields(QStringLiteral("LocationName")).toString(), QStringLiteral("A-01"));
        left += shelf.Fields(QStringLiteral("Quantity")).toLong();
    }
    EXPECT_EQ(left, 28);
}

// The lists a clerk keeps open beside the forms, each on a row of its own: what the forms save,
// delete and receive shows in every list that shows it, and the clerk stays on their row.
class ListsBesideForms : public FirstDay
{
protected:
    void TearDown() override
    {
        // The kept windows hold this test's services.
        for (QWidget *w : kept)
            delete w;
        FirstDay::TearDown();
    }

    lists::SearchServices listServices()
    {
        lists::SearchServices s;
        static_cast<common::Services &>(s) = clerk();
        s.connectData = db.dataConnect();
        s.layoutFolder = layouts.path();
        s.forms = &registry;
        return s;
    }

    template<typename List>
    List *keep(List *w)
    {
        EXPECT_NE(w, nullptr);
        kept.append(w);
        return w;
    }

    // What the forms published reaches the lists at the next turn of the event loop.
    static void deliver()
    {
        QCoreApplication::processEvents();
        common::RecordChanges::instance().flush();
    }

    // Typed into a box of a window, as the clerk does.
    static void type(QWidget *box, const QString &text)
    {
        box->setFocus();
        QTest::keyClicks(box, text);
    }

    static QStringList column(grid::GridView &g, const QString &key)
    {
        g.waitForLoad();
        QStringList out;
        for (int r = 0; r < g.rowCount(); ++r)
            out << g.cellText(r, g.columnIndex(key));
        return out;
    }
    static void stand(grid::GridView &g, const QString &key, const QString &value)
    {
        const QStringList values = column(g, key);
        ASSERT_TRUE(values.contains(value)) << value.toStdString();
        g.setActiveRow(int(values.indexOf(value)));
    }
    static QString standing(grid::GridView &g, const QString &key)
    {
        const int row = g.activeRow();
        return row < 0 ? QString() : g.cellText(row, g.columnIndex(key));
    }

    qint64 agencyRow(const QString &name)
    {
        return insert(QStringLiteral("INSERT INTO tblAgency (AgencyRef, AgencyName, AgencySizeID, "
                                     "PantrySizeID, OnSiteSizeID, AgencyTypeID, CountyID, "
                                     "DefShipViaID) VALUES ($1, $1, 'S1', 'P1', 'O1', 'CH', 'KEN', "
                                     "'PU') RETURNING AgencyID"),
                      {name});
    }

    QTemporaryDir layouts;
    FormRegistry registry;
    QList<QWidget *> kept;
};

TEST_F(ListsBesideForms, EveryOpenListShowsWhatItsFormsSavedDeletedAndReceived)
{
    const auto donorRow = [this](const QString &ref, const QString &name) {
        return insert(QStringLiteral("INSERT INTO tblDonor (DonorRef, DonorName) VALUES ($1, $2) "
                                     "RETURNING DonorID"),
                      {ref, name});
    };
    const qint64 acme = donorRow(QStringLiteral("000001"), QStringLiteral("Acme Foods"));
    const qint64 basil = donorRow(QStringLiteral("000002"), QStringLiteral("Basil Farms"));
    donorRow(QStringLiteral("000003"), QStringLiteral("Corner Bakery"));
    agencyRow(QStringLiteral("Ark Pantry"));
    agencyRow(QStringLiteral("Bethel Kitchen"));
    const qint64 beans =
        product(QStringLiteral("Green Beans, canned"), QStringLiteral("25"), QStringLiteral("40"));
    const qint64 pre = insert(
        QStringLiteral(
            "INSERT INTO tblLog (LogRef, LogType, WarehouseID, DonorID, LogDate, ReceiptTypeID, "
            "LogConfirmed) SELECT 'PR7', 'PreReceipt', $1, $2, LOCALTIMESTAMP, ReceiptTypeID, 0 "
            "FROM tblReceiptType RETURNING LogID"),
        {warehouse, acme});
    db.data_db().execute(QStringLiteral("INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, "
                                        "QuantityRequested, QuantityReceived, Weight) VALUES "
                                        "($1, $2, $3, 5, 5, 25)"),
                         {pre, beans, category()});

    // The lists, each with the clerk on a row of it.
    lists::frmSearch *donorList = keep(donors::ShowDonorList(listServices()));
    lists::frmSearchIrop *agencyList = keep(agencies::lists::ShowAgencyList(listServices()));
    lists::frmSearch *productList = keep(products::Show_ProductList(listServices()));
    lists::frmSearch *preReceipts = keep(receiving::Show_PreReceipts(listServices()));
    lists::frmSearchIrop *orderList = keep(orders::OrderLists(
        listServices(), orders::OrderListOptions::fromSettings(
                            db.data_db().query(QStringLiteral("SELECT * FROM tblFoodBank")))));
    grid::GridView &donorsGrid = *donorList->gridSearch;
    grid::GridView &agenciesGrid = *agencyList->gridInterop;
    grid::GridView &productsGrid = *productList->gridSearch;
    grid::GridView &preGrid = *preReceipts->gridSearch;
    grid::GridView &ordersGrid = *orderList->gridInterop;
    const QString donorName = QStringLiteral("DonorName");
    const QString agencyName = QStringLiteral("AgencyName");
    stand(donorsGrid, donorName, QStringLiteral("Corner Bakery"));
    stand(agenciesGrid, agencyName, QStringLiteral("Bethel Kitchen"));
    const QString productName = QStringLiteral("ProductName");
    stand(productsGrid, productName, QStringLiteral("Green Beans, canned"));
    ASSERT_EQ(column(preGrid, QStringLiteral("LogRef")), QStringList{QStringLiteral("PR7")});
    preGrid.setActiveRow(0);
    const int ordersBefore = int(column(ordersGrid, QStringLiteral("OrderID")).size());

    // Maintenance › Donor: a new donor saved and closed in the window.
    {
        donors::DonorLogic::Services s;
        s.common = clerk();
        s.hasForm = [](const QString &) { return false; };
        donors::frmDonor f(s);
        f.Form_Load();
        ASSERT_TRUE(f.open(request(Variant(QStringLiteral("NewDonor"))))) << shown();
        f.show();
        type(f.txtFields[donors::kDonorName], QStringLiteral("Daily Dairy"));
        f.cmdAction(0)->click(); // Save and Close
        deliver();
        EXPECT_TRUE(column(donorsGrid, donorName).contains(QStringLiteral("Daily Dairy")))
            << shown();
        EXPECT_EQ(standing(donorsGrid, donorName), QStringLiteral("Corner Bakery"));

        // ... and a donor deleted in it.
        ASSERT_TRUE(f.open(request(Variant(basil)))) << shown();
        dialogs.queueYes(); // "Do you want to delete this Donor?"
        f.cmdAction(1)->click();
        deliver();
        EXPECT_FALSE(column(donorsGrid, donorName).contains(QStringLiteral("Basil Farms")))
            << shown();
        EXPECT_EQ(standing(donorsGrid, donorName), QStringLiteral("Corner Bakery"));
    }

    // Maintenance › Agency: a new agency saved and closed in the window.
    {
        agencies::AgencyLogic::Services s;
        s.common = clerk();
        s.hasForm = [](const QString &) { return false; };
        agencies::frmAgency f(s);
        f.Form_Load();
        ASSERT_TRUE(f.Pop_frmForm(request(Variant(QStringLiteral("NewAgency"))))) << shown();
        f.show();
        type(f.txtFields[agencies::kAgencyName], QStringLiteral("Calvary Table"));
        f.logic().cmbFields_Click(agencies::kDefaultShipVia, QStringLiteral("PU"));
        f.cmdAction(0)->click(); // Save and Close
        deliver();
        EXPECT_TRUE(column(agenciesGrid, agencyName).contains(QStringLiteral("Calvary Table")))
            << shown();
        EXPECT_EQ(standing(agenciesGrid, agencyName), QStringLiteral("Bethel Kitchen"));
    }

    // Maintenance › Product: a second product.
    product(QStringLiteral("Apple Sauce"), QStringLiteral("20"), QStringLiteral("50"));
    deliver();
    EXPECT_TRUE(column(productsGrid, productName).contains(QStringLiteral("Apple Sauce")));
    EXPECT_EQ(standing(productsGrid, productName), QStringLiteral("Green Beans, canned"));

    // The pre-receipt received in the receipt window leaves the pre-receipt list.
    {
        receiving::ReceiptLogic::Services rs;
        rs.common = clerk();
        rs.hasForm = [](const QString &) { return false; };
        receiving::ReceiptLogic f(rs);
        f.Form_Load();
        ASSERT_TRUE(f.Pop_frmForm(request(Variant(pre)))) << shown();
        dialogs.queueYes(); // receive
        dialogs.queueInput(QDate::currentDate().toString(QStringLiteral("M/d/yyyy")));
        dialogs.queueNo(); // print
        f.cmdAction_Click(6);
        ASSERT_EQ(dataValue(QStringLiteral("SELECT LogType FROM tblLog WHERE LogID = $1"), {pre})
                      .toString(),
                  QStringLiteral("Receipt"))
            << shown();
        f.Form_Unload();
    }
    deliver();
    EXPECT_TRUE(column(preGrid, QStringLiteral("LogRef")).isEmpty());

    // Maintenance › Orders: a new order for the agency.
    {
        orders::OrderLogic::Services os;
        os.common = clerk();
        os.hasForm = [](const QString &) { return false; };
        orders::OrderLogic order(os);
        order.Form_Load();
        order.PassSelected = Variant(QStringLiteral("NewOrder"));
        ASSERT_TRUE(order.Pop_frmForm()) << shown();
        order.cmbFields[1].text = QStringLiteral("Ark Pantry");
        order.cmbFields_LostFocus(1);
        ASSERT_TRUE(order.SaveOrder()) << shown();
        order.Form_Unload();
    }
    deliver();
    EXPECT_EQ(column(ordersGrid, QStringLiteral("OrderID")).size(), ordersBefore + 1);
}

} // namespace
