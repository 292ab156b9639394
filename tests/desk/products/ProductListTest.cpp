// The product list: its four lists over the product functions, the kept window, and opening a
// product or a new one in the product form.
#include "desk/products/ProductList.h"
#include "database/routines/Creators.h"
#include "desk/lists/frmSearch.h"
#include "desk/products/Registration.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/MenuCommands.h"
#include "grid/BandTreeModel.h"
#include "grid/GridView.h"
#include "platform/settings/Settings.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/desk/common/ListServices.h"
#include "tests/desk/common/ProgramContext.h"
#include "tests/fixtures/StockRows.h"

#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::lists;

namespace {

// The fixture seeds one active and one inactive product, so a list can be recognised by the single
// reference it shows. Tests reach the window through show() and read its rows through refs(),
// which both wait for the grid's load before anything is compared.
class ProductList : public test::CommonDb
{
protected:
    void SetUp() override
    {
        CommonDb::SetUp();
        // Settings go to a temporary directory before a window is made, so a test does not depend
        // on the settings of the account that runs it.
        settings::setConfigRoot(configDir.path());
        routines::RoutineContext ctx;
        routines::CreateInventoryViews(db.data_db(), ctx);
        const routines::CreatorResult r = routines::CreateProductProcs(db.data_db(), ctx);
        // A fatal failure in SetUp makes gtest skip the test body. A product function that cannot
        // be created is therefore reported by its own error text instead of as an empty list
        // later.
        ASSERT_TRUE(r.ok()) << r.failures.join(QLatin1Char('\n')).toStdString();
        // The doubled quote stores the reference as O'B. The apostrophe then has to survive the
        // grid and the inquiry's window title, both of which are compared with it.
        active = insert(QStringLiteral("INSERT INTO tblProduct (ProductRef, ProductName, Inactive) "
                                       "VALUES ('O''B', 'Beans', 0) RETURNING ProductID"));
        inactive =
            insert(QStringLiteral("INSERT INTO tblProduct (ProductRef, ProductName, "
                                  "Inactive) VALUES ('OLD', 'Peas', 1) RETURNING ProductID"));
    }

    void TearDown() override
    {
        // The kept window holds this test's services; the next test makes its own.
        delete window;
        // The base is torn down after the window is deleted, because the window's services were
        // built on the base's database and services.
        CommonDb::TearDown();
    }

    // With no arguments this is the opening from the menu; the inquiry passes a mode and a product
    // id. The kept window is reused, so a second call in one test gives back the same pointer with
    // its title and rows reset.
    frmSearch *show(const QString &mode = {}, long productID = 0)
    {
        SearchServices s = test::listServicesOn(services(), db, layouts, registry);
        s.status = [this](const QString &text) { status.append(text); };
        // A form handed over for showing is deleted at once. Tests therefore look at the recorded
        // OpenRequest and keep no pointer to the form.
        s.showForm = [](QWidget *form, bool) { delete form; };
        window = products::Show_ProductList(s, nullptr, mode, productID);
        window->gridSearch->waitForLoad();
        return window;
    }

    // Waits first, since a button click just before may have started a new load, then gives the
    // displayed text in grid row order, which lets a test compare the whole list at once.
    QStringList refs(frmSearch &w)
    {
        grid::GridView &g = *w.gridSearch;
        g.waitForLoad();
        QStringList out;
        for (int r = 0; r < g.rowCount(); ++r)
            out << g.cellText(r, g.columnIndex(QStringLiteral("ProductRef")));
        return out;
    }

    QTemporaryDir configDir;
    QTemporaryDir layouts;
    QStringList status;
    FormRegistry registry;
    // A QPointer becomes null when its window is destroyed, so the delete in TearDown is harmless
    // when no window was opened or it has already gone.
    QPointer<frmSearch> window;
    qint64 active = 0, inactive = 0;
};

TEST_F(ProductList, OpensAsProductsOnTheActiveProductsAndComesBackTheSame)
{
    products::registerProductList(test::programContext());
    EXPECT_TRUE(test::programContext().menu().has(QStringLiteral("mnuMaintProduct")));
    EXPECT_TRUE(test::programContext().forms().has(QStringLiteral("frmProductList")));

    frmSearch *w = show();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Products"));
    EXPECT_EQ(refs(*w), QStringList{QStringLiteral("O'B")});
    const QStringList captions{
        QStringLiteral("     &1 Products"), QStringLiteral("     &2 Inactive"),
        QStringLiteral("    &3 Inventory"), QStringLiteral("    &4 Combine Inv"),
        QStringLiteral("   &New Product")};
    // isVisibleTo asks whether the button would show if the window did. Plain isVisible would fail
    // here, because nothing puts the window on screen.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(w->cmdAction[size_t(i)]->text(), captions[i]);
        EXPECT_TRUE(w->cmdAction[size_t(i)]->isVisibleTo(w));
    }

    w->cmdAction[1]->click();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("InActive Products"));
    EXPECT_EQ(refs(*w), QStringList{QStringLiteral("OLD")});
    // The combined list shows the active product although it has no stock, while the Inventory
    // list clicked next is empty for the same data.
    w->cmdAction[3]->click();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Products with Combined Inventory"));
    EXPECT_EQ(refs(*w), QStringList{QStringLiteral("O'B")});
    w->cmdAction[2]->click();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Inventory"));
    EXPECT_EQ(w->gridSearch->rowCount(), 0); // nothing in stock
    // An empty list must still carry its columns: the ProductID column is found even with no rows.
    EXPECT_GE(w->gridSearch->columnIndex(QStringLiteral("ProductID")), 0);

    // The menu again: the same window, back on the active products under their caption.
    EXPECT_EQ(show(), w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Products"));
    EXPECT_EQ(refs(*w), QStringList{QStringLiteral("O'B")});
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(ProductList, ARowOpensItsProductAndNewProductANewOne)
{
    QList<OpenRequest> requests;
    // This factory takes the place of the product form and records what the list asks for, so the
    // test covers the request and not the form.
    registry.add(QStringLiteral("frmProduct"), [&](const OpenRequest &r) -> QWidget * {
        requests.append(r);
        return new QWidget;
    });
    frmSearch *w = show();
    grid::GridView &g = *w->gridSearch;
    ASSERT_EQ(g.rowCount(), 1);
    // Return acts on the active row, so a row is made active before the key is sent.
    g.setActiveRow(0);
    QTest::keyClick(&g, Qt::Key_Return);
    ASSERT_EQ(requests.size(), 1);
    // The request carries the ProductID, not the displayed reference O'B.
    EXPECT_EQ(requests[0].selected.toLong(), active);
    EXPECT_EQ(requests[0].parent, w);

    w->cmdAction[4]->click();
    ASSERT_EQ(requests.size(), 2);
    // For a new product the selection is a text in place of an id, the same value that
    // ProductLogic is given through setSelected.
    EXPECT_EQ(requests[1].selected.toString(), QStringLiteral("NewProduct"));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(ProductList, TheInquiryShowsOneProductWithItsStockAndLeavesTheListsAlone)
{
    // Without the receipt statements the inquiry is not offered.
    EXPECT_FALSE(products::productInquiryAvailable());
    EXPECT_FALSE(test::programContext().forms().has(QStringLiteral("Show_ProductList")));
    // An empty callback is enough for this type: the statement is a plain function call with the
    // id put in.
    const QString kelm = products::productInquirySQL(long(active), QStringLiteral("KELM"), {});
    EXPECT_EQ(kelm, QStringLiteral("SELECT * FROM procProductProductKELM(%1)").arg(active));

    // Stock in one warehouse, whose placement the fake statement below lists.
    test::StockRows stock(db);
    const long wh = stock.warehouse(QStringLiteral("North"));
    const long loc = stock.location(wh, QStringLiteral("B-01"));
    const long log = stock.receipt(wh, QStringLiteral("R-1"));
    stock.line({log, long(active), 0, 4, 4});
    stock.placement({log, long(active), 0, wh, loc, 0, 4});
    // The on-hand sum is set by hand to match the placement of 4. RETURNING gives insert() a value
    // to read back, which is why it can run an UPDATE.
    insert(QStringLiteral("UPDATE tblLogDet SET SumOnHand = 4 WHERE LogID = $1 RETURNING LogID"),
           {Variant(qint64(log))});
    QStringList asked;
    products::setReceiptSQL(
        test::programContext(), [&](const QString &key, long donor, long logID, long product) {
            asked << QStringLiteral("%1 %2 %3 %4").arg(key).arg(donor).arg(logID).arg(product);
            // Besides the B-01 row the statement returns one "Elsewhere" row in warehouse 0 for
            // both products, three rows in total. Finding a single placement under North later
            // proves that rows are matched by warehouse too. The first arg fills %1 and the second
            // %2, whatever their order in the text.
            return QStringLiteral("SELECT ProductID, %2 AS WarehouseID, 'B-01' AS LocationName, "
                                  "4 AS Quantity FROM tblProduct WHERE ProductID = %1 "
                                  "UNION ALL SELECT ProductID, 0, 'Elsewhere', 1 FROM tblProduct")
                .arg(product)
                .arg(wh);
        });
    EXPECT_TRUE(test::programContext().forms().has(QStringLiteral("Show_ProductList")));
    // These statements are inspected as text and not run, so SELECT 1 is enough for the receipt
    // part. The type decides which column caption appears.
    for (const auto &[type, column] : {std::pair{"WLB", "Product Type"}, std::pair{"", "FA Type"}})
        EXPECT_TRUE(products::productInquirySQL(long(active), QString::fromLatin1(type),
                                                [](const QString &, long, long, long) {
                                                    return QStringLiteral("SELECT 1");
                                                })
                        .contains(QStringLiteral("\"%1\"").arg(QString::fromLatin1(column))))
            << type;

    // The inquiry opens the list window when it is not open yet, and again over the lists.
    frmSearch *w = show(QStringLiteral("ProductInquiry"), long(active));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Products - O'B - Beans"));
    EXPECT_EQ(show(), w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Products"));
    show(QStringLiteral("ProductInquiry"), long(active));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Products - O'B - Beans"));
    // Two entries for two inquiry openings: the plain show() between them asked for no receipt
    // statement, and the text checks above used a callback of their own.
    EXPECT_EQ(asked, QStringList(2, QStringLiteral("LogLocations 0 0 %1").arg(active)));
    ASSERT_TRUE(w->showsBands());
    grid::BandTreeModel &t = *w->treeModel();
    ASSERT_EQ(t.topRowCount(), 1);
    EXPECT_EQ(t.value(t.topRow(0), QStringLiteral("ProductRef")).toString(), QStringLiteral("O'B"));
    // Under the product its warehouse, under that the placements there.
    ASSERT_EQ(t.bandCount(), 3);
    ASSERT_EQ(t.childRowCount(t.topRow(0)), 1);
    const QModelIndex warehouse = t.childRow(t.topRow(0), 0);
    EXPECT_EQ(t.value(warehouse, QStringLiteral("WarehouseName")).toString(),
              QStringLiteral("North"));
    ASSERT_EQ(t.childRowCount(warehouse), 1);
    EXPECT_EQ(t.value(t.childRow(warehouse, 0), QStringLiteral("LocationName")).toString(),
              QStringLiteral("B-01"));
    // The four lists are still the window's own.
    w->cmdAction[0]->click();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Products"));
    EXPECT_EQ(refs(*w), QStringList{QStringLiteral("O'B")});
    EXPECT_TRUE(dialogs.shown().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    // The program context outlives this test, while the callback refers to the locals asked and
    // wh. It is withdrawn before they go out of scope, which also leaves the inquiry unavailable
    // for later tests.
    products::setReceiptSQL(test::programContext(), {});
}

} // namespace
