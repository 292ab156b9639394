// A new site's first day from its first product to what is left on the shelf, driven through the
// logic classes of the windows a clerk uses, in the order docs/first-day shows them.
#include "console/settings/FoodBankLogic.h"
#include "console/startup/FirstRun.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/agencies/AgencyFields.h"
#include "desk/agencies/AgencyLogic.h"
#include "desk/agencies/frmAgency.h"
#include "desk/agencies/limits/LimitLogic.h"
#include "desk/agencies/lists/AgencyLists.h"
#include "desk/agencies/schedule/ScheduleLogic.h"
#include "desk/agencies/tabs/AgencyTabs.h"
#include "desk/common/RecordChanges.h"
#include "desk/donors/DonorFields.h"
#include "desk/donors/DonorList.h"
#include "desk/donors/DonorLogic.h"
#include "desk/donors/frmDonor.h"
#include "desk/lists/frmSearch.h"
#include "desk/lists/frmSearchIrop.h"
#include "desk/orders/foodbox/BOMLogic.h"
#include "desk/orders/foodbox/FBOFields.h"
#include "desk/orders/foodbox/FBOLogic.h"
#include "desk/orders/foodbox/Registration.h"
#include "desk/orders/line/OrderDetLogic.h"
#include "desk/orders/line/frmOrderDet.h"
#include "desk/orders/lists/OrderLists.h"
#include "desk/orders/order/OrderFields.h"
#include "desk/orders/order/OrderLogic.h"
#include "desk/orders/order/frmOrder.h"
#include "desk/orders/recurring/ROFields.h"
#include "desk/orders/recurring/ROLogic.h"
#include "desk/orders/workflow/OrderCommands.h"
#include "desk/orders/workflow/OrderWorkflow.h"
#include "desk/products/ProductFields.h"
#include "desk/products/ProductList.h"
#include "desk/products/ProductLogic.h"
#include "desk/products/frmProduct.h"
#include "desk/receiving/common/Receipts.h"
#include "desk/receiving/line/LogDetFields.h"
#include "desk/receiving/line/LogDetLogic.h"
#include "desk/receiving/line/frmLogDet.h"
#include "desk/receiving/lists/ReceiptLists.h"
#include "desk/receiving/lists/ReceiptViews.h"
#include "desk/receiving/placement/PlacementFields.h"
#include "desk/receiving/placement/PlacementLogic.h"
#include "desk/receiving/placement/frmLogDetDet.h"
#include "desk/receiving/placement/frmProductMove.h"
#include "desk/receiving/receipt/ReceiptLogic.h"
#include "desk/receiving/receipt/frmReceipt.h"
#include "grid/EditableTreeModel.h"
#include "grid/GridView.h"
#include "grid/ShapeCommand.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/desk/common/ListServices.h"
#include "tests/desk/common/ProgramContext.h"
#include "tests/desk/common/SetupRows.h"
#include "tests/fixtures/BusinessSchema.h"
#include "tests/fixtures/FakePrintCommand.h"
#include "tests/fixtures/PlainMessages.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::desk;

namespace {

class FirstDay : public test::CommonDb
{
protected:
    bool staffLogin() const override { return true; }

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
            "INSERT INTO tblProductCat (ProductCatRef, ProductCatName) VALUES ('DRY', 'Dry "
            "Goods'); "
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
        common::Services s = services(clerkName);
        s.warehouseID = warehouse;
        return s;
    }

    // A window's services as the running client gives them, no other window open.
    template<typename Logic>
    typename Logic::Services formServices()
    {
        typename Logic::Services s;
        s.common = clerk();
        s.hasForm = [](const QString &) { return false; };
        return s;
    }

    // The receipt window's, with the confirmation the client runs.
    receiving::ReceiptLogic::Services receipts()
    {
        auto s = formServices<receiving::ReceiptLogic>();
        s.confirmReceipt = [this](qint64 logID, const QDateTime &when) {
            receiving::ReceiptServices r;
            r.common = clerk();
            receiving::Confirm_Receipt(r, long(logID), when);
        };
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
        products::ProductLogic f(formServices<products::ProductLogic>());
        f.Form_Load();
        f.setSelected(Variant(QStringLiteral("NewProduct")));
        EXPECT_TRUE(f.Pop_frmForm()) << shown();
        f.txtFields_Change(products::kProductName, name);
        f.txtFields_Change(products::kUnitWeight, weight);
        f.txtFields_Change(products::kQtyPerPallet, perPallet);
        dialogs.queueYes(); // "Are the Unit Weight and Product Category correct?"
        EXPECT_TRUE(f.Save_Product()) << shown();
        return f.selected().toLong();
    }

    // A receipt line typed in the line window.
    void typeLine(qint64 log, const QString &productRef, const QString &quantity,
                  const QString &pallets)
    {
        receiving::LogDetLogic line(formServices<receiving::LogDetLogic>());
        ASSERT_TRUE(line.Pop_frmForm({Variant(log), Variant(QStringLiteral("NewLogDet"))}))
            << shown();
        line.cmbFields0_LostFocus(productRef);
        line.txtFields_Change(receiving::logdet::kQuantityReceived, quantity);
        line.txtFields_LostFocus(receiving::logdet::kQuantityReceived);
        line.txtFields_Change(receiving::logdet::kPallets, pallets);
        line.cmbFields_Click(receiving::logdet::kFaProductCat,
                             dataValue(QStringLiteral("SELECT A2HProdCatID FROM tblA2HProdCat")));
        ASSERT_TRUE(line.Save_frmLogDet()) << shown();
        ASSERT_TRUE(line.Form_Unload());
    }

    // The placement windows' services, every function permitted.
    receiving::placement::PlacementLogic::Services placements()
    {
        receiving::placement::PlacementLogic::Services ps;
        ps.common = clerk();
        ps.permitted = [](const QString &) { return true; };
        return ps;
    }

    // A placement of a receipt line opened in its window.
    std::unique_ptr<receiving::placement::PlacementLogic> placementOf(const Variant &row,
                                                                      qint64 log, qint64 productID)
    {
        auto f = std::make_unique<receiving::placement::PlacementLogic>(placements());
        EXPECT_TRUE(f->Pop_frmForm({row, Variant(log), Variant(productID), Variant(category())}))
            << shown();
        return f;
    }

    // A receipt line typed in the line window, then its dock placement moved to an aisle.
    void receive(qint64 log, const QString &productRef, const QString &quantity, qint64 aisle)
    {
        typeLine(log, productRef, quantity, QStringLiteral("1"));

        const qint64 productID = dataValue(QStringLiteral("SELECT ProductID FROM tblProduct "
                                                          "WHERE ProductRef = $1"),
                                           {productRef})
                                     .toLong();
        const Variant placed = dataValue(QStringLiteral("SELECT LogDetDetID FROM tblLogDetDet "
                                                        "WHERE LogID = $1 AND ProductID = $2 "
                                                        "AND LocationID = $3"),
                                         {log, productID, dock});
        ASSERT_FALSE(placed.isNull()) << "the line is received at the warehouse's dock";
        const auto placement = placementOf(placed, log, productID);
        placement->setLocation(Variant(aisle));
        placement->edited();
        ASSERT_TRUE(placement->Save_frmLogDetDet()) << shown();
        ASSERT_TRUE(placement->Form_Unload());
    }

    // Maintenance › Orders, "New Order" for the agency typed; the order's key.
    qint64 newOrder(const QString &agencyTyped)
    {
        orders::OrderLogic order(formServices<orders::OrderLogic>());
        order.Form_Load();
        EXPECT_TRUE(order.open(Variant(QStringLiteral("NewOrder")))) << shown();
        order.cmbFields_Change(1, agencyTyped);
        order.cmbFields_LostFocus(1);
        EXPECT_TRUE(order.SaveOrder()) << shown();
        const qint64 id = order.passSelected().toLong();
        order.Form_Unload();
        return id;
    }

    // "Add Product" on the order: the product and quantity typed and saved. False when the save
    // was refused; `left` gets what the quantity box then holds.
    bool orderLine(qint64 orderID, const QString &productRef, const QString &quantity,
                   QString *left = nullptr)
    {
        orders::line::OrderDetLogic::Services ls;
        ls.common = clerk();
        orders::line::OrderDetLogic line(ls);
        line.setPass(Variant(QStringLiteral("NewOrderDet")), Variant(orderID),
                     Variant(QString::number(warehouse)));
        EXPECT_TRUE(line.Pop_frmForm()) << shown();
        EXPECT_TRUE(line.enterProduct(productRef)) << shown();
        line.setText(desk::orders::line::kQuantity, quantity);
        line.changed();
        const bool saved = line.SaveOrderDet();
        if (left != nullptr)
            *left = line.draft().box.quantity.shown();
        return saved;
    }

    // The order window's workflow, its reports recorded in `reports`.
    orders::OrderWorkflow::Services workflow(QStringList &reports)
    {
        orders::OrderWorkflow::Services ws;
        ws.common = clerk();
        ws.runReport = [&reports](const QString &file, const QString &formula, int) {
            reports.append(file + QLatin1Char('|') + formula);
            return true;
        };
        return ws;
    }

    // The order window's command bar over a saved order.
    static orders::OrderCommands::Services commandsOf(qint64 orderID,
                                                      const orders::OrderWorkflow::Services &ws)
    {
        orders::OrderCommands::Services cs;
        cs.workflow = ws;
        cs.orderID = [orderID] { return long(orderID); };
        cs.isNew = [] { return false; };
        cs.saveOrder = [] { return true; };
        return cs;
    }

    qint64 category()
    {
        return dataValue(QStringLiteral("SELECT ProductCatID FROM tblProductCat")).toLong();
    }

    std::string shown() const { return dialogs.texts().join(QLatin1Char('|')).toStdString(); }

    qint64 number(const QString &sql, const QList<Variant> &params = {})
    {
        return dataValue(sql, params).toLong();
    }

    QString clerkName = QStringLiteral("ann");
    qint64 warehouse = 0, dock = 0, aisle1 = 0, aisle2 = 0;
    test::FakePrintCommand printer;
};

// A site still without an agency's size and county codes: the first save names both in one
// message, with where they are set up, and stores nothing.
TEST_F(FirstDay, AnAgencyRefusedForMissingCodesNamesThemAllAtOnce)
{
    db.data_db().execute(
        QStringLiteral("DELETE FROM tblCode WHERE CodeTypeID IN ('AgSiz', 'AgCounty')"));
    agencies::AgencyLogic f(formServices<agencies::AgencyLogic>());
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
    const qint64 beans =
        product(QStringLiteral("Green Beans, canned"), QStringLiteral("25"), QStringLiteral("40"));
    product(QStringLiteral("Rice, 10 lb bag"), QStringLiteral("10"), QStringLiteral("60"));
    ASSERT_EQ(number(QStringLiteral("SELECT count(*) FROM tblProduct")), 2);
    EXPECT_EQ(
        dataValue(QStringLiteral("SELECT ProductRef FROM tblProduct WHERE ProductID = $1"), {beans})
            .toString(),
        QStringLiteral("1"));

    // Maintenance › Donor / Vendor: the first donor.
    {
        donors::DonorLogic f(formServices<donors::DonorLogic>());
        f.Form_Load();
        ASSERT_TRUE(f.Pop_frmForm(request(Variant(QStringLiteral("NewDonor"))))) << shown();
        f.txtFields_Change(donors::kDonorName, QStringLiteral("Valley Grocers"));
        ASSERT_TRUE(f.SaveDonor()) << shown();
    }

    // Maintenance › Agency: the first agency with its ship-via, and "all" on Product Category
    // links the one category.
    qint64 agency = 0;
    {
        agencies::AgencyLogic f(formServices<agencies::AgencyLogic>());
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
    const receiving::ReceiptLogic::Services rs = receipts();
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
    const qint64 orderID = newOrder(QStringLiteral("1"));
    ASSERT_GT(orderID, 0);
    ASSERT_TRUE(orderLine(orderID, QStringLiteral("1"), QStringLiteral("12")));
    EXPECT_EQ(number(QStringLiteral("SELECT SUM(d.Quantity) FROM tblLogDetDet d JOIN tblOrderDet "
                                    "o ON o.OrderDetID = d.OrderDetID WHERE o.OrderID = $1 AND "
                                    "d.LocationID = $2"),
                     {orderID, aisle1}),
              12);

    QStringList reports;
    const orders::OrderWorkflow::Services ws = workflow(reports);
    ASSERT_TRUE(orders::OrderWorkflow(ws).ConfirmAnOrder(agency, orderID, QDate::currentDate()))
        << shown();
    EXPECT_EQ(number(QStringLiteral("SELECT PickedUp FROM tblOrder WHERE OrderID = $1"), {orderID}),
              1);
    orders::OrderCommands commands(commandsOf(orderID, ws));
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
        lists::SearchServices s = test::listServicesOn(clerk(), db, layouts, registry);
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

    // The lists a clerk keeps open beside the forms.
    struct OpenLists
    {
        grid::GridView *donors, *agencies, *products, *preReceipts, *orders;
    };
    OpenLists openLists()
    {
        lists::frmSearch *donorList = keep(donors::ShowDonorList(listServices()));
        lists::frmSearchIrop *agencyList = keep(agencies::lists::ShowAgencyList(listServices()));
        lists::frmSearch *productList = keep(products::Show_ProductList(listServices()));
        lists::frmSearch *preReceipts = keep(receiving::Show_PreReceipts(listServices()));
        lists::frmSearchIrop *orderList = keep(orders::OrderLists(
            listServices(), orders::OrderListOptions::fromSettings(
                                db.data_db().query(QStringLiteral("SELECT * FROM tblFoodBank")))));
        return {donorList->gridSearch, agencyList->gridInterop, productList->gridSearch,
                preReceipts->gridSearch, orderList->gridInterop};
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
    const OpenLists open = openLists();
    grid::GridView &donorsGrid = *open.donors;
    grid::GridView &agenciesGrid = *open.agencies;
    grid::GridView &productsGrid = *open.products;
    grid::GridView &preGrid = *open.preReceipts;
    grid::GridView &ordersGrid = *open.orders;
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
        donors::frmDonor f(formServices<donors::DonorLogic>());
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
        agencies::frmAgency f(formServices<agencies::AgencyLogic>());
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
        receiving::ReceiptLogic f(formServices<receiving::ReceiptLogic>());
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
    ASSERT_GT(newOrder(QStringLiteral("Ark Pantry")), 0);
    deliver();
    EXPECT_EQ(column(ordersGrid, QStringLiteral("OrderID")).size(), ordersBefore + 1);
}

// A new site's first week through its windows, as a clerk types it: every message the road
// shows is one a clerk can read, every open list follows its forms, and the stored figures are
// the ones typed. With QUIV_SCREENSHOTS naming a folder, each window is saved there as a
// picture at its step (docs/first-day is made so, under Xvfb).
class FirstWeek : public ListsBesideForms
{
protected:
    // A new site as the first run makes it, set up in quivconsole as the README's list of codes
    // tells, and its first administrator at the staff client.
    void SetUp() override
    {
        firstRun();
        if (HasFatalFailure())
            return;
        clerkName = console::FirstRun::kDefaultAdministrator;
        warehouse = number(QStringLiteral("SELECT min(WarehouseID) FROM tblWarehouse"));
        dock = number(QStringLiteral("SELECT DefaultLocationID FROM tblWarehouse WHERE "
                                     "WarehouseID = $1"),
                      {warehouse});
        ASSERT_GT(dock, 0);
        setUpCodes();
        aisle1 = number(QStringLiteral("SELECT LocationID FROM tblLocation WHERE LocationRef = "
                                       "'A-01'"));
        aisle2 = number(QStringLiteral("SELECT LocationID FROM tblLocation WHERE LocationRef = "
                                       "'A-02'"));
    }

    // `./quiv run`'s first run on the empty databases with nobody at the terminal: the schemas
    // through the upgrades, the connection record, the first warehouse with its dock, the
    // administrator "admin" and the pallet counter.
    void firstRun()
    {
        test::writeFirstRunFolder(programDir.path(), db.sysConnect());
        if (HasFatalFailure())
            return;
        console::FirstRun::Options options;
        options.programDir = programDir.path();
        options.businessSchema = db.data();
        options.masterDir = QStringLiteral(QUIV_SOURCE_DIR "/database/querytool");
        options.dataDir = programDir.path();
        QString out, err;
        {
            QTextStream o(&out), e(&err);
            ASSERT_EQ(console::FirstRun(options).run(o, e), 0) << err.toStdString();
        }
        openServers();
    }

    // The set-up windows are the administration program's, under the administrators' login.
    void addInSetup(const QString &key, const QList<std::pair<QString, Variant>> &cells,
                    const QString &parentColumn = {}, const QString &parent = {})
    {
        const Servers admin = serversAs(QStringLiteral("quiv_admin"));
        test::addInSetup(*admin.data, dialogs, key, cells, parentColumn, parent);
    }

    // Setup › Foodbank opened, changed by `edit`, saved.
    void saveFoodBank(const std::function<void(console::FoodBankLogic &)> &edit)
    {
        const Servers admin = serversAs(QStringLiteral("quiv_admin"));
        console::FoodBankLogic setup({admin.data.get(), admin.sys.get(), &dialogs,
                                      console::FirstRun::kDefaultAdministrator, {}});
        setup.Form_Load();
        ASSERT_TRUE(setup.Pop_frmForm()) << shown();
        edit(setup);
        setup.setChanged();
        EXPECT_TRUE(setup.cmdAction_Click(0)) << shown();
    }

    // The README's codes to set up before the first product, receipt and order, each in its
    // Setup window from the top of the menu.
    void setUpCodes()
    {
        saveFoodBank([](console::FoodBankLogic &f) {
            f.txtFields_Change(1, QStringLiteral("Valley Food Bank"));
        });
        const QString code = QStringLiteral("CodeID"), name = QStringLiteral("CodeName");
        const struct
        {
            const char *type, *id, *name;
        } general[] = {
            {"AGSiz", "S1", "Small"},        {"AgPsz", "P1", "Pantry"},
            {"AgSsz", "O1", "On site"},      {"AgTyp", "CH", "Church"},
            {"AgCounty", "KEN", "Kent"},     {"OrdShipVia", "PU", "Pick up"},
            {"PrStr", "DRY", "Dry storage"},
        };
        for (const auto &c : general)
            addInSetup(QStringLiteral("General"),
                       {{code, QString::fromUtf8(c.id)}, {name, QString::fromUtf8(c.name)}},
                       QStringLiteral("CodeTypeID"), QString::fromUtf8(c.type));
        const auto text = [](const char *t) { return Variant(QString::fromUtf8(t)); };
        const QString warehouseKey = QString::number(warehouse);
        const struct
        {
            const char *window;
            QList<std::pair<QString, Variant>> cells;
            const char *under = nullptr; // New Code under the warehouse
        } rows[] = {
            {"FATypes", {{"Code", text("GR")}, {"Description", text("Grocery")}}},
            {"AdjReason", {{"Code", text("DMG")}, {"Description", text("Damaged")}}},
            {"ProdCat",
             {{"ProductCatRef", text("DRY")},
              {"ProductCatName", text("Dry Goods")},
              {"ChargeServiceFee", Variant(1)}}},
            {"Warehouse",
             {{"LocationRef", text("A-01")}, {"LocationName", text("A-01")}},
             "WarehouseID"},
            {"Warehouse",
             {{"LocationRef", text("A-02")}, {"LocationName", text("A-02")}},
             "WarehouseID"},
            {"UM", {{"UnitMeasureRef", text("CS")}, {"UnitMeasureName", text("Case")}}},
            {"ServiceFee",
             {{"ServiceFeeRef", text("STD")},
              {"ServiceFeeName", text("Standard")},
              {"DefaultAmount", Variant(0.04)}}},
            {"Markup", {{"MarkupName", text("NONE")}}},
            {"ReceiptType",
             {{"ReceiptTypeName", text("Donated")}, {"QPRGroup", text("1 Donated")}}},
            {"A2HPCs",
             {{"A2HProdCatRef", text("GRO")},
              {"A2HProdCatName", text("Grocery")},
              {"QPRGroup", text("1 Donated")}}},
            {"ServerPrinters",
             {{"QueueName", text("dock")},
              {"WarehouseID", Variant(warehouse)},
              {"PrinterLingo", Variant(2)}, // ZPL
              {"PalletLabels", Variant(1)}}},
        };
        for (const auto &r : rows)
            addInSetup(QString::fromUtf8(r.window), r.cells,
                       r.under == nullptr ? QString() : QString::fromUtf8(r.under),
                       r.under == nullptr ? QString() : warehouseKey);
        test::expectPlainMessages(dialogs, "set-up");
        dialogs.clear();
    }

    QTemporaryDir programDir;

    // Writes the window as it stands to the pictures' folder, when one is named.
    static void picture(QWidget *w, const QString &name)
    {
        const QString folder = qEnvironmentVariable("QUIV_SCREENSHOTS");
        if (folder.isEmpty() || w == nullptr)
            return;
        QCoreApplication::processEvents();
        QDir().mkpath(folder);
        EXPECT_TRUE(w->grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png")))
            << name.toStdString();
    }

    // Typed into a box reached by Tab, which selects what the box holds.
    static void enter(QWidget *box, const QString &text)
    {
        QApplication::setActiveWindow(box->window());
        box->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QTest::keyClicks(box, text);
    }

    // An entry of a drop-down list chosen by typing its first letters, as from the keyboard.
    static void choose(QComboBox *list, const QString &entry)
    {
        QApplication::setActiveWindow(list->window());
        list->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        QTest::keyClicks(list, entry);
        EXPECT_EQ(list->currentText(), entry);
    }

    // A receipt line typed in Receipt Detail Maintenance, Tab after each box, Save and Close.
    void lineInWindow(qint64 log, const QString &productRef, const QString &quantity,
                      const QString &pallets, const QString &pictureName = {})
    {
        receiving::frmLogDet f(formServices<receiving::LogDetLogic>());
        OpenRequest r = request(Variant(log));
        r.pass.insert(QStringLiteral("PassSelectedProductID"), QStringLiteral("NewLogDet"));
        ASSERT_TRUE(f.open(r)) << shown();
        f.show();
        const auto typeAndTab = [](QWidget *box, QWidget *leaving, const QString &text) {
            enter(box, text);
            QTest::keyClick(leaving, Qt::Key_Tab);
        };
        QComboBox *product = f.cmbFields(receiving::logdet::kProduct);
        typeAndTab(product->lineEdit(), product, productRef);
        QLineEdit *received = f.txtFields(receiving::logdet::kQuantityReceived);
        typeAndTab(received, received, quantity);
        typeAndTab(f.txtFields(receiving::logdet::kPallets),
                   f.txtFields(receiving::logdet::kPallets), pallets);
        if (!pictureName.isEmpty())
            picture(&f, pictureName);
        f.cmdAction(0)->click(); // Save and Close
        EXPECT_FALSE(f.isVisible()) << shown();
    }

    // The line's placement at the dock opened in Location Maintenance and put away at `aisle`.
    void putAway(qint64 log, qint64 productID, const QString &aisle,
                 const QString &pictureName = {})
    {
        const Variant row = dataValue(QStringLiteral("SELECT LogDetDetID FROM tblLogDetDet "
                                                     "WHERE LogID = $1 AND ProductID = $2 AND "
                                                     "LocationID = $3"),
                                      {log, productID, dock});
        ASSERT_FALSE(row.isNull()) << "the line is received at the warehouse's dock";
        receiving::placement::frmLogDetDet f(placements());
        ASSERT_TRUE(f.Pop_frmForm(request(row))) << shown();
        f.show();
        choose(f.cmbFields[receiving::placement::kLocation], aisle);
        if (!pictureName.isEmpty())
            picture(&f, pictureName);
        f.cmdAction(0)->click(); // Save and Close
        EXPECT_FALSE(f.isVisible()) << shown();
    }

    qint64 productID(const QString &name)
    {
        return number(QStringLiteral("SELECT ProductID FROM tblProduct WHERE ProductName = $1"),
                      {name});
    }
};

// Texts a clerk must never see, and texts a clerk sees every day: the check that the road's
// messages pass.
TEST(ClerkMessages, InternalsAreToldApartFromPlainWords)
{
    const struct
    {
        const char *text;
        bool internal;
    } cases[] = {
        {"invalid input syntax for type double precision: \"abc\"", true},
        {"ERROR:  duplicate key value violates unique constraint \"tblcode_pkey\"", true},
        {"13 ' Type mismatch", true},
        {"agencyid, productcatid = 1, 2", true},
        {"SELECT * FROM tblAgency WHERE AgencyID = 1", true},
        {"PalletID needs to be set in tblFoodbank to a number over 100000", true},
        {"column \"onhandweight\" does not exist", true},
        {"null value in column \"donorid\" violates not-null constraint", true},
        {"CoversServiceFees cannot be blank", true},
        {"Do you want to confirm this receipt?", false},
        {"You cannot order more than is available!", false},
        {"Pallet ID: 100001", false},
        {"Are the Unit Weight and Product Category correct?", false},
        {"Agency Size Cannot be blank! (none set up yet: quivconsole, Setup > General, code "
         "type AGSiz)",
         false},
        {"For Category: \r\nPantry Size: P1 =  20\r\nOver Limit Not Allowed!", false},
        {"You are using the Bar Code Option. Please enter a Pre-Receipt!", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(test::showsInternals(QString::fromUtf8(c.text)), c.internal) << c.text;
}

TEST_F(FirstWeek, ASetUpSiteGoesFromItsFirstProductToAnInvoiceAndAnAdjustment)
{
    // The lists a clerk keeps open, empty on a new site.
    const OpenLists open = openLists();
    grid::GridView &receiptList = *keep(receiving::Show_ReceiptSearch(listServices()))->gridSearch;
    EXPECT_TRUE(column(receiptList, QStringLiteral("LogRef")).isEmpty());
    EXPECT_TRUE(column(*open.products, QStringLiteral("ProductName")).isEmpty());

    // Maintenance › Product, "New Product": two products typed and saved.
    const struct
    {
        const char *name, *weight, *perPallet;
    } typedProducts[] = {{"Green Beans, canned", "25", "40"}, {"Rice, 10 lb bag", "10", "60"}};
    for (const auto &p : typedProducts) {
        products::frmProduct f(formServices<products::ProductLogic>());
        OpenRequest r;
        r.selected = Variant(QStringLiteral("NewProduct"));
        ASSERT_TRUE(f.open(r)) << shown();
        f.show();
        enter(f.txtFields(products::kProductName), QString::fromUtf8(p.name));
        enter(f.txtFields(products::kUnitWeight), QString::fromUtf8(p.weight));
        enter(f.txtFields(products::kQtyPerPallet), QString::fromUtf8(p.perPallet));
        if (QString::fromUtf8(p.weight) == QStringLiteral("25"))
            picture(&f, QStringLiteral("01-product"));
        dialogs.queueYes();      // "Are the Unit Weight and Product Category correct?"
        f.cmdAction(0)->click(); // Save and Close
        deliver();
        EXPECT_FALSE(f.isVisible()) << shown();
    }
    const qint64 beans = productID(QStringLiteral("Green Beans, canned"));
    const qint64 rice = productID(QStringLiteral("Rice, 10 lb bag"));
    ASSERT_GT(beans, 0) << shown();
    ASSERT_GT(rice, 0) << shown();
    EXPECT_EQ(dataValue(QStringLiteral("SELECT concat_ws(',', ProductRef, UnitWeight, "
                                       "QtyPerPallet) FROM tblProduct WHERE ProductID = $1"),
                        {beans})
                  .toString(),
              QStringLiteral("1,25,40"));
    EXPECT_EQ(
        column(*open.products, QStringLiteral("ProductName")),
        (QStringList{QStringLiteral("Green Beans, canned"), QStringLiteral("Rice, 10 lb bag")}));
    picture(open.products->window(), QStringLiteral("02-product-list"));
    test::expectPlainMessages(dialogs, "products");

    // Maintenance › Donor / Vendor, "New Donor".
    {
        donors::frmDonor f(formServices<donors::DonorLogic>());
        f.Form_Load();
        ASSERT_TRUE(f.open(request(Variant(QStringLiteral("NewDonor"))))) << shown();
        f.show();
        enter(f.txtFields[donors::kDonorName], QStringLiteral("Valley Grocers"));
        picture(&f, QStringLiteral("03-donor"));
        f.cmdAction(0)->click(); // Save and Close
        deliver();
    }
    EXPECT_EQ(column(*open.donors, QStringLiteral("DonorName")),
              QStringList{QStringLiteral("Valley Grocers")})
        << shown();

    // Maintenance › Agency, "New Agency": Hope Pantry picking up its orders, "all" product
    // categories.
    qint64 agency = 0;
    {
        agencies::frmAgency f(formServices<agencies::AgencyLogic>());
        f.Form_Load();
        ASSERT_TRUE(f.Pop_frmForm(request(Variant(QStringLiteral("NewAgency"))))) << shown();
        f.show();
        enter(f.txtFields[agencies::kAgencyName], QStringLiteral("Hope Pantry"));
        f.logic().cmbFields_Click(agencies::kDefaultShipVia, QStringLiteral("PU"));
        f.logic().SSTab1_Click(agencies::tabs::AgencyTabs::kCategories); // saves the header
        agency = f.logic().agencyID();
        ASSERT_GT(agency, 0) << shown();
        dialogs.queueYes(); // "Do you want to ADD ALL Categories to this Agency?"
        f.logic().tabs().addRow();
        grid::EditableTreeModel &g = f.logic().tabs().grid();
        g.editValue(g.activeRow(), QStringLiteral("ProductCatID"), Variant(QStringLiteral("all")));
        picture(&f, QStringLiteral("04-agency"));
        f.cmdAction(0)->click(); // Save and Close
        deliver();
    }
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblAgencyXProdCat WHERE AgencyID = $1"),
                     {agency}),
              1);
    EXPECT_EQ(column(*open.agencies, QStringLiteral("AgencyName")),
              QStringList{QStringLiteral("Hope Pantry")})
        << shown();
    picture(open.agencies->window(), QStringLiteral("05-agency-list"));
    test::expectPlainMessages(dialogs, "donor and agency");

    // Maintenance › Receipts › Receipt without bar codes: "New Receipt" from donor 1, two
    // lines placed at the aisles, confirmed.
    // The client has the line window the Details tab opens.
    receiving::ReceiptLogic::Services rs = receipts();
    rs.hasLineForm = [] { return true; };
    qint64 log = 0;
    {
        receiving::frmReceipt f(rs);
        f.Form_Load();
        ASSERT_TRUE(f.Pop_frmForm(request(Variant(QStringLiteral("NewLog"))))) << shown();
        f.show();
        enter(f.cmbFields[1]->lineEdit(), QStringLiteral("1"));
        f.logic().cmbFields_LostFocus(1);
        ASSERT_TRUE(f.logic().Save_frmLog()) << shown();
        log = f.logic().logID();
        ASSERT_GT(log, 0);
        deliver();
        EXPECT_EQ(column(receiptList, QStringLiteral("LogRef")), QStringList{QStringLiteral("1")});
        lineInWindow(log, QStringLiteral("1"), QStringLiteral("40"), QStringLiteral("1"));
        lineInWindow(log, QStringLiteral("2"), QStringLiteral("30"), QStringLiteral("1"));
        putAway(log, beans, QStringLiteral("A-01"), QStringLiteral("06-placement"));
        putAway(log, rice, QStringLiteral("A-02"));
        // The receipt opened again from its list shows the lines on its Details tab.
        f.logic().Form_Unload();
        ASSERT_TRUE(f.Pop_frmForm(request(Variant(log)))) << shown();
        f.SSTab1->setCurrentIndex(2);
        picture(&f, QStringLiteral("07-receipt"));
        f.SSTab1->setCurrentIndex(0);
        dialogs.queueYes(); // "Do you want to confirm this receipt?"
        f.cmdAction(12)->click();
        EXPECT_EQ(number(QStringLiteral("SELECT LogConfirmed FROM tblLog WHERE LogID = $1"), {log}),
                  1)
            << shown();
        f.logic().Form_Unload();
    }
    deliver(); // the open receipts' list lets a confirmed receipt go
    EXPECT_TRUE(column(receiptList, QStringLiteral("LogRef")).isEmpty());
    EXPECT_EQ(number(QStringLiteral("SELECT SUM(Quantity) FROM tblLogDetDet WHERE LogID = $1 AND "
                                    "LocationID = $2 AND ProductID = $3"),
                     {log, aisle1, beans}),
              40);
    test::expectPlainMessages(dialogs, "receipt");

    // Setup › Foodbank turns bar coding on: "New Receipt" sends the clerk to a pre-receipt,
    // whose pallet tags put its stock on pallets numbered on from the counter, and "Receive"
    // makes it a receipt.
    saveFoodBank([](console::FoodBankLogic &f) { f.chkFields_Click(35, true); }); // Use Bar Coding
    qint64 pre = 0;
    {
        receiving::frmReceipt f(rs);
        f.Form_Load();
        dialogs.clear();
        EXPECT_FALSE(receiving::ReceiptLogic::newReceiptAllowed(clerk())); // Actions › Receipt
        EXPECT_TRUE(dialogs.wasShown(
            QStringLiteral("You are using the Bar Code Option. Please enter a Pre-Receipt!")))
            << shown();
        ASSERT_TRUE(f.Pop_frmForm(request(Variant(QStringLiteral("NewPreLog"))))) << shown();
        f.show();
        enter(f.cmbFields[1]->lineEdit(), QStringLiteral("1"));
        f.logic().cmbFields_LostFocus(1);
        ASSERT_TRUE(f.logic().Save_frmLog()) << shown();
        pre = f.logic().logID();
        f.logic().Form_Unload();
    }
    ASSERT_GT(pre, 0);
    deliver();
    EXPECT_EQ(column(*open.preReceipts, QStringLiteral("LogID")),
              QStringList{QString::number(pre)});
    // Its line typed in Receipt Detail Maintenance: 80 cases of product 1 on 2 pallets.
    lineInWindow(pre, QStringLiteral("1"), QStringLiteral("80"), QStringLiteral("2"),
                 QStringLiteral("08-pre-receipt-line"));
    EXPECT_EQ(dataValue(QStringLiteral("SELECT concat_ws(',', ProductID, QuantityReceived) FROM "
                                       "tblLogDet WHERE LogID = $1"),
                        {pre})
                  .toString(),
              QStringLiteral("%1,80").arg(beans))
        << shown();
    {
        receiving::frmReceipt f(rs);
        f.Form_Load();
        ASSERT_TRUE(f.Pop_frmForm(request(Variant(pre)))) << shown();
        f.show();
        // The label printer is off: the pallets are numbered, the clerk told once why nothing
        // printed, and the line's tags stay to be printed.
        printer.setWorks(false);
        dialogs.clear();
        dialogs.queueYes();      // put the stock on no pallet on the new pallets
        f.cmdAction(8)->click(); // Print Pallet Tags
        ASSERT_EQ(dialogs.texts().size(), 2) << shown(); // the question, one failure
        EXPECT_TRUE(dialogs.texts().value(1).contains(QStringLiteral("print command")))
            << shown();
        EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblPallet WHERE LogID = $1 AND "
                                        "Printed = 0"),
                         {pre}),
                  2);
        EXPECT_EQ(number(QStringLiteral("SELECT SUM(PrintPalletTag) FROM tblLogDet WHERE LogID = "
                                        "$1"),
                         {pre}),
                  0);
        // Printed again once it is on: the same two pallets, nothing asked.
        printer.setWorks(true);
        printer.clear();
        dialogs.clear();
        f.cmdAction(8)->click(); // Print Pallet Tags
        EXPECT_TRUE(dialogs.texts().isEmpty()) << shown();
        picture(&f, QStringLiteral("09-pallet-tags"));
        dialogs.queueYes(); // receive
        dialogs.queueInput(QDate::currentDate().toString(QStringLiteral("M/d/yyyy")));
        dialogs.queueNo();       // print
        f.cmdAction(6)->click(); // Receive
        f.logic().Form_Unload();
    }
    EXPECT_EQ(
        dataValue(QStringLiteral("SELECT LogType FROM tblLog WHERE LogID = $1"), {pre}).toString(),
        QStringLiteral("Receipt"))
        << shown();
    EXPECT_EQ(dataValue(QStringLiteral("SELECT string_agg(PalletID::text || ':' || Quantity, ',' "
                                       "ORDER BY PalletID) FROM tblLogDetDet WHERE LogID = $1"),
                        {pre})
                  .toString(),
              QStringLiteral("100001:40,100002:40"))
        << shown();
    EXPECT_EQ(printer.queues(), QStringList{QStringLiteral("dock")});
    EXPECT_EQ(printer.printout().count(QStringLiteral("^XA")), 2);
    deliver();
    EXPECT_TRUE(column(*open.preReceipts, QStringLiteral("LogID")).isEmpty());
    EXPECT_EQ(column(receiptList, QStringLiteral("LogRef")), QStringList{QStringLiteral("2")});
    test::expectPlainMessages(dialogs, "pre-receipt");

    // Actions › Inventory › Move Product: pallet 100002 by its number onto aisle A-02.
    {
        receiving::placement::MoveProductLogic::Services s;
        s.common = clerk();
        s.permitted = [](const QString &) { return true; };
        receiving::placement::frmProductMove f(s);
        f.show();
        QTest::mouseClick(f.optFields[1], Qt::LeftButton); // from a pallet
        enter(f.txtFields[0], QStringLiteral("100002"));
        choose(f.cmbFields[2], QStringLiteral("A-02")); // to a location
        picture(&f, QStringLiteral("10-move-pallet"));
        dialogs.queueYes(); // "There is already product in this location. ..."
        dialogs.queueYes(); // "Do you want to move all of the product on Pallet ID ..."
        f.cmdMove->click();
    }
    EXPECT_EQ(number(QStringLiteral("SELECT SUM(Quantity) FROM tblLogDetDet WHERE PalletID = "
                                    "100002 AND LocationID = $1"),
                     {aisle2}),
              40)
        << shown();
    test::expectPlainMessages(dialogs, "pallet move");

    // Maintenance › Agency Limits: 20 a pantry size and 10 an on-site size, 30 in all for the
    // category. The site reviews, releases and picks its orders.
    {
        agencies::limits::LimitLogic::Services ls;
        ls.common = clerk();
        agencies::limits::LimitLogic f(ls);
        f.Form_Load();
        ASSERT_TRUE(f.Pop_frmForm(request(Variant(QStringLiteral("NewLimit"))))) << shown();
        f.categoryChosen(category());
        f.cmdAction_Click(6); // Add Codes: one amount per size code
        const struct
        {
            const char *type, *code, *amount;
        } amounts[] = {{"AgPsz", "P1", "20"}, {"AgSsz", "O1", "10"}};
        for (const auto &c : amounts) {
            int row = -1;
            for (int i = 0; i < f.draft().amounts.size(); ++i)
                if (f.draft().amounts[i].typeID.compare(QLatin1String(c.type), Qt::CaseInsensitive)
                        == 0
                    && f.draft().amounts[i].codeID == QLatin1String(c.code))
                    row = i;
            ASSERT_GE(row, 0) << c.code << shown();
            EXPECT_TRUE(f.setAmount(row, QString::fromUtf8(c.amount))) << shown();
        }
        f.cmdAction_Click(0); // Save and Close
        f.Form_Unload();
    }
    EXPECT_EQ(number(QStringLiteral("SELECT SUM(Amount) FROM tblLimitDet")), 30) << shown();
    saveFoodBank([](console::FoodBankLogic &f) {
        f.chkFields_Click(28, true); // Use Release Orders Process
        f.chkFields_Click(29, true); // Use Pick Orders Process
    });

    // Maintenance › Orders, "New Order" for agency 1: more beans than there are, then more
    // than the limit, then 12; then rice over what the limit leaves, then 10. Its command bar
    // reviews, releases, picks, confirms and invoices it.
    QStringList reports;
    const orders::OrderWorkflow::Services ws = workflow(reports);
    auto os = formServices<orders::OrderLogic>();
    os.hasForm = [](const QString &name) { return name == QLatin1String("frmOrderDet"); };
    orders::frmOrder *window = nullptr;
    os.runCommand = [&window, &ws](int index) {
        orders::OrderCommands(commandsOf(window->passSelected(), ws)).run(index);
        return true;
    };
    orders::frmOrder order(os);
    window = &order;
    ASSERT_TRUE(order.open(request(Variant(QStringLiteral("NewOrder"))))) << shown();
    order.show();
    enter(order.cmbFields(orders::kAgency)->lineEdit(), QStringLiteral("1"));
    QTest::keyClick(order.cmbFields(orders::kAgency), Qt::Key_Tab);
    ASSERT_TRUE(order.logic().SaveOrder()) << shown();
    const qint64 orderID = order.passSelected();
    ASSERT_GT(orderID, 0);
    const struct
    {
        const char *product, *quantity;
        bool saved;
        const char *told, *left;
    } typedLines[] = {
        {"1", "500", false, "You cannot order more than is available!", "120"},
        {"1", "40", false, "Over Limit Not Allowed!", "30"},
        {"1", "12", true, nullptr, "12"},
        {"2", "25", false, "Over Limit Not Allowed!", "30"},
        {"2", "10", true, nullptr, "10"},
    };
    for (const auto &c : typedLines) {
        const qsizetype before = dialogs.texts().size();
        const qint64 lines = number(
            QStringLiteral("SELECT count(*) FROM tblOrderDet WHERE OrderID = $1"), {orderID});
        orders::line::OrderDetLogic::Services ls;
        ls.common = clerk();
        orders::line::frmOrderDet f(ls);
        ASSERT_TRUE(f.open(Variant(QStringLiteral("NewOrderDet")), Variant(orderID),
                           Variant(QString::number(warehouse))))
            << shown();
        f.show();
        enter(f.productBox(), QString::fromUtf8(c.product));
        QTest::keyClick(f.productBox(), Qt::Key_Return);
        enter(f.quantityBox(), QString::fromUtf8(c.quantity));
        if (QByteArray(c.product) == "2" && !c.saved)
            picture(&f, QStringLiteral("11-order-line"));
        f.cmdAction(0)->click(); // Save and Close
        EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblOrderDet WHERE OrderID = $1"),
                         {orderID}),
                  lines + (c.saved ? 1 : 0))
            << c.quantity << " " << shown();
        EXPECT_EQ(f.isVisible(), !c.saved) << c.quantity;
        if (c.told != nullptr) {
            ASSERT_GT(dialogs.texts().size(), before) << c.quantity;
            EXPECT_TRUE(dialogs.texts().last().endsWith(QString::fromUtf8(c.told))) << shown();
            EXPECT_EQ(f.quantityBox()->text(), QString::fromUtf8(c.left)) << c.quantity;
        }
        f.logic().Form_Unload();
    }
    test::expectPlainMessages(dialogs, "order lines");
    EXPECT_EQ(dataValue(QStringLiteral("SELECT string_agg(ProductID::text || ':' || Quantity, ',' "
                                       "ORDER BY ProductID) FROM tblOrderDet WHERE OrderID = $1"),
                        {orderID})
                  .toString(),
              QStringLiteral("%1:12,%2:10").arg(beans).arg(rice));
    deliver();
    EXPECT_TRUE(column(*open.orders, QStringLiteral("OrderID")).contains(QString::number(orderID)));
    ASSERT_TRUE(order.open(request(Variant(orderID)))) << shown();
    order.SSTab1()->setCurrentIndex(2);
    picture(&order, QStringLiteral("12-order-lines"));
    order.SSTab1()->setCurrentIndex(0);
    dialogs.queueYes(); // "Do you want to release the order?"
    order.cmdAction(orders::OrderCommands::Release)->click();
    order.cmdAction(orders::OrderCommands::Pick)->click();
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Order Picked!"))) << shown();
    dialogs.queueYes(); // "Do you want to confirm the order?"
    order.cmdAction(orders::OrderCommands::Confirm)->click();
    EXPECT_EQ(number(QStringLiteral("SELECT PickedUp FROM tblOrder WHERE OrderID = $1"), {orderID}),
              1)
        << shown();
    picture(&order, QStringLiteral("13-order-confirmed"));
    // The totals the invoice bills: 400 lb at the service fee's 4 cents.
    EXPECT_EQ(order.txtFields(17)->text(), QStringLiteral("$16.00")); // items
    EXPECT_EQ(order.txtFields(22)->text(), QStringLiteral("$16.00")); // balance
    EXPECT_EQ(order.txtFields(23)->text(), QStringLiteral("400"));    // weight
    EXPECT_EQ(order.txtFields(25)->text(), QStringLiteral("22"));     // cases
    EXPECT_EQ(dataValue(QStringLiteral("SELECT SUM(SumSFee)::text FROM tblOrderDet WHERE "
                                       "OrderID = $1"),
                        {orderID})
                  .toString(),
              QStringLiteral("16.0000"));
    order.cmdAction(orders::OrderCommands::Invoice)->click();
    ASSERT_FALSE(reports.isEmpty()) << shown();
    EXPECT_TRUE(reports.last().startsWith(QStringLiteral("rptAgencyInvoice.rpt|")));
    order.logic().Form_Unload();
    deliver(); // the open orders' list lets a confirmed order go
    EXPECT_FALSE(
        column(*open.orders, QStringLiteral("OrderID")).contains(QString::number(orderID)));
    test::expectPlainMessages(dialogs, "release to invoice");

    // A stock adjustment: two cases of rice at aisle A-02 found damaged.
    {
        const Variant row = dataValue(QStringLiteral("SELECT LogDetDetID FROM tblLogDetDet "
                                                     "WHERE LogID = $1 AND ProductID = $2 AND "
                                                     "COALESCE(OrderDetID, 0) = 0"),
                                      {log, rice});
        ASSERT_FALSE(row.isNull());
        receiving::placement::frmLogDetDet f(placements());
        ASSERT_TRUE(f.Pop_frmForm(request(row))) << shown();
        f.show();
        enter(f.txtFields[receiving::placement::kQuantity], QStringLiteral("-2"));
        choose(f.cmbFields[receiving::placement::kReason], QStringLiteral("Damaged"));
        picture(&f, QStringLiteral("14-adjustment"));
        f.cmdAction(0)->click(); // Save and Close
        EXPECT_FALSE(f.isVisible()) << shown();
    }
    EXPECT_EQ(number(QStringLiteral("SELECT SUM(AdjQty) FROM tblLogAdjust WHERE AdjReasonID = "
                                    "'DMG'")),
              -2);
    test::expectPlainMessages(dialogs, "adjustment");

    // What is left: 120 cases of beans received, 12 gone; 30 of rice, 10 gone, 2 damaged.
    const struct
    {
        qint64 product;
        const char *left;
    } shelves[] = {{beans, "108,0"}, {rice, "18,0"}};
    for (const auto &c : shelves) {
        EXPECT_EQ(dataValue(QStringLiteral("SELECT concat_ws(',', OnHand, Committed) FROM "
                                           "tblProductXWH2 WHERE ProductID = $1 AND WarehouseID "
                                           "= $2"),
                            {c.product, warehouse})
                      .toString(),
                  QString::fromUtf8(c.left));
        EXPECT_EQ(number(QStringLiteral("SELECT SUM(Quantity) FROM tblLogDetDet WHERE ProductID "
                                        "= $1 AND COALESCE(OrderDetID, 0) = 0"),
                         {c.product}),
                  QString::fromUtf8(c.left).section(QLatin1Char(','), 0, 0).toLongLong());
    }

    // The schedule: without schedule locations the agency's Schedule says where they are set up
    // and opens no empty day.
    using agencies::schedule::ScheduleLogic;
    EXPECT_TRUE(ScheduleLogic::notReady(db.data_db(), warehouse)
                    .startsWith(QStringLiteral("There are no Locations to Schedule to!")));
    // The first save of Setup › Foodbank stored the appointment hours it shows (08:00 to
    // 15:30); Setup › Schedule Locations gives the warehouse its pickup door.
    addInSetup(QStringLiteral("SchedLocat"),
               {{QStringLiteral("SchedLocatRef"), QStringLiteral("DOOR")},
                {QStringLiteral("SchedLocatName"), QStringLiteral("Dock door")},
                {QStringLiteral("WarehouseID"), Variant(warehouse)},
                {QStringLiteral("Type"), QStringLiteral("Pickup")}});
    const qint64 door = number(QStringLiteral("SELECT SchedLocatID FROM tblSchedLocat WHERE "
                                              "SchedLocatRef = 'DOOR' AND Duration = 15"));
    EXPECT_EQ(ScheduleLogic::notReady(db.data_db(), warehouse), QString());
    // Hope Pantry's pickup booked next Monday at 8:15 on a click of the block.
    {
        const QDate monday = QDate::currentDate().addDays(8 - QDate::currentDate().dayOfWeek());
        ScheduleLogic::Services ss;
        ss.common = clerk();
        ss.common.warehouseID = warehouse;
        ScheduleLogic l(ss);
        l.setOpening(long(agency), 0, QDateTime(monday, QTime(0, 0)));
        dialogs.clear();
        l.Form_Load();
        EXPECT_TRUE(dialogs.texts().isEmpty()) << shown();
        int block = -1;
        for (int i = 0; i < l.view().blocks.size(); ++i)
            if (const auto &tag = l.view().blocks[i].tag;
                tag && tag->location == door && tag->start == 8 * 60 + 15)
                block = i;
        ASSERT_GE(block, 0);
        dialogs.queueYes();
        l.Click(block);
        EXPECT_EQ(dataValue(QStringLiteral("SELECT to_char(BeginDate, 'HH24:MI') FROM tblSchedule "
                                           "WHERE AgencyID = $1 AND SchedLocatID = $2"),
                            {agency, door})
                      .toString(),
                  QStringLiteral("08:15"))
            << shown();
    }
    test::expectPlainMessages(dialogs, "schedule");

    // Food boxes by recurring order. Setup › Product Categories adds "Food Box"; the box is made
    // in the product window in that category, 10 a layer and 2 layers, flagged for recurring
    // orders; its bill (Maintenance › Food Box BOM) holds 2 cases of beans.
    addInSetup(QStringLiteral("ProdCat"),
               {{QStringLiteral("ProductCatRef"), QStringLiteral("FB")},
                {QStringLiteral("ProductCatName"), QStringLiteral("Food Box")}});
    const qint64 boxCategory = number(QStringLiteral("SELECT ProductCatID FROM tblProductCat "
                                                     "WHERE ProductCatRef = 'FB'"));
    qint64 box = 0;
    {
        products::ProductLogic f(formServices<products::ProductLogic>());
        f.Form_Load();
        f.setSelected(Variant(QStringLiteral("NewProduct")));
        ASSERT_TRUE(f.Pop_frmForm()) << shown();
        f.txtFields_Change(products::kProductName, QStringLiteral("Family box"));
        f.txtFields_Change(products::kUnitWeight, QStringLiteral("50"));
        f.txtFields_Change(products::kQtyPerPallet, QStringLiteral("10"));
        f.txtFields_Change(products::kHi, QStringLiteral("2"));
        f.cmbFields_Click(products::kCategory, Variant(boxCategory));
        f.chkFields_Click(products::kRecurringOrders, true);
        dialogs.queueYes(); // "Are the Unit Weight and Product Category correct?"
        ASSERT_TRUE(f.Save_Product()) << shown();
        box = f.selected().toLong();
    }
    ASSERT_EQ(
        number(QStringLiteral("SELECT ProductCatID FROM tblProduct WHERE ProductID = $1"), {box}),
        boxCategory);
    {
        orders::foodbox::BOMLogic::Services bs;
        bs.common = clerk();
        // "BOM Parent": the clerk picks the box from the products it offers.
        bs.pickList = [this, box](const QString &, const QString &sql) {
            for (Recordset r = db.data_db().query(sql); !r.eof(); r.MoveNext())
                if (r.Fields(QStringLiteral("ReturnID")).toLong() == box)
                    return long(box);
            return 0L;
        };
        bs.printReport = [](const QString &, const QString &) {};
        orders::foodbox::BOMLogic f(bs);
        ASSERT_TRUE(f.open(Variant(orders::foodbox::BOMLogic::kNewVerb))) << shown();
        ASSERT_EQ(f.productID(), box) << shown();
        grid::EditableTreeModel &g = f.grid();
        const QModelIndex line = f.addLine();
        EXPECT_TRUE(g.editValue(line, QStringLiteral("Description"), QStringLiteral("Beans")));
        EXPECT_TRUE(g.editValue(line, QStringLiteral("QuantityPer"), QStringLiteral("2")));
        ASSERT_TRUE(f.leaveRow()) << shown();
        const QModelIndex choice = f.addChoice();
        EXPECT_TRUE(g.editValue(choice, QStringLiteral("Product"), Variant(beans)));
        ASSERT_TRUE(f.leaveRow()) << shown();
        EXPECT_TRUE(f.cmdAction_Click(0)) << shown(); // Save and Close
    }
    EXPECT_EQ(dataValue(QStringLiteral("SELECT concat_ws(',', b.QuantityPer, d.ProductID) FROM "
                                       "tblBOMDet b JOIN tblBOMDetDet d USING (BOMDetID) WHERE "
                                       "b.ParentProductID = $1"),
                        {box})
                  .toString(),
              QStringLiteral("2,%1").arg(beans));
    // Hope Pantry takes part: its box "Recurring Order" ticked in the agency window.
    {
        agencies::AgencyLogic f(formServices<agencies::AgencyLogic>());
        f.Form_Load();
        ASSERT_TRUE(f.Pop_frmForm(request(Variant(agency)))) << shown();
        f.chkFields_Click(agencies::kRecurringOrder, true);
        ASSERT_TRUE(f.SaveAgency()) << shown();
        f.Form_Unload();
    }
    // Actions › Recurring Orders, a new batch: its lines, 3 boxes for Hope, its food-box order.
    qint64 boxOrder = 0;
    {
        orders::recurring::ROLogic::Services batch;
        batch.common = clerk();
        batch.printReport = [](const QString &, const QString &) {};
        orders::recurring::ROLogic f(batch);
        f.Form_Load();
        ASSERT_TRUE(f.open(Variant(orders::recurring::ROLogic::kNewVerb))) << shown();
        f.chkFields_Click(orders::recurring::kLinesBox, true);
        ASSERT_TRUE(f.setQuantity(f.crossTab().rowOfAgency(long(agency)),
                                  f.crossTab().columnOfProduct(long(box)), QStringLiteral("3")))
            << shown();
        dialogs.clear();
        dialogs.queueYes(); // "Do you want to create the necessary food box orders?"
        f.chkFields_Click(orders::recurring::kFBOsBox, true);
        EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Food Box Orders created!"))) << shown();
        EXPECT_TRUE(f.Form_Unload());
        boxOrder = number(QStringLiteral("SELECT FBOID FROM tblFBO WHERE ParentProductID = $1"),
                          {box});
    }
    ASSERT_GT(boxOrder, 0) << shown();
    test::expectPlainMessages(dialogs, "recurring batch");
    // Maintenance › Food Box Orders takes it from built to completed: 6 cases of beans
    // committed, its pick list, no transform needed, 3 boxes in stock on a tagged pallet.
    orders::foodbox::registerFoodBoxStock(test::programContext());
    {
        orders::foodbox::FBOLogic::Services fs;
        fs.common = clerk();
        fs.runReport = [](const QString &, const QString &) { return true; };
        orders::foodbox::FBOLogic f(fs);
        f.Form_Load();
        ASSERT_TRUE(f.open(Variant(boxOrder))) << shown();
        printer.clear();
        for (const auto &[step, status] :
             {std::pair{orders::foodbox::kCommit, "3-Committed"},
              std::pair{orders::foodbox::kPickList, "4-Printed"},
              std::pair{orders::foodbox::kTransform, "5-Transformed"},
              std::pair{orders::foodbox::kComplete, "6-Completed"}}) {
            SCOPED_TRACE(status);
            f.cmdAction_Click(step);
            EXPECT_EQ(dataValue(QStringLiteral("SELECT Status FROM tblFBO WHERE FBOID = $1"),
                                {boxOrder})
                          .toString(),
                      QLatin1String(status))
                << shown();
        }
    }
    EXPECT_EQ(number(QStringLiteral("SELECT SUM(Quantity) FROM tblFoodBoxInv WHERE FBOID = $1"),
                     {boxOrder}),
              3)
        << shown();
    EXPECT_EQ(number(QStringLiteral("SELECT SUM(Quantity) FROM tblLogDetDet WHERE ProductID = $1 "
                                    "AND FBODetID > 0"),
                     {beans}),
              6);
    test::expectPlainMessages(dialogs, "food box");
}

} // namespace
