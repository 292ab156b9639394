#include "desk/orders/line/frmOrderDet.h"
#include "grid/GridLayout.h"
#include "tests/desk/orders/line/OrderLineFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>

using namespace quiv;

namespace {

class QuickEntry : public quiv::test::OrderLineDb
{
protected:
    void SetUp() override
    {
        OrderLineDb::SetUp();
        stock(product(QStringLiteral("BEANS")), {30});
        stock(product(QStringLiteral("CORN")), {3});
        form = std::make_unique<desk::orders::line::frmOrderDet>(lineServices());
        ASSERT_TRUE(form->open(QStringLiteral("NewOrderDet"), Variant(qint64(order)),
                               Variant(QString::number(warehouse))));
        QFile::remove(form->logic().quickEntryLayoutFile());
        form->show();
        grid = form->quickEntry();
    }
    void openGrid()
    {
        form->productBox()->clear();
        QTest::keyClicks(form->productBox(), QStringLiteral("Q"));
        QTest::keyClick(form->productBox(), Qt::Key_Return);
        ASSERT_TRUE(grid->isVisible());
        ASSERT_EQ(grid->rowCount(), 2);
        grid->setFocus();
    }
    QString lines()
    {
        return dataValue(QStringLiteral("SELECT string_agg(p.ProductRef || ' ' || d.Quantity, ','"
                                        " ORDER BY d.OrderDetID) FROM tblOrderDet d JOIN "
                                        "tblProduct p ON p.ProductID = d.ProductID"))
            .toString();
    }
    QString cell(int row) { return grid->item(row, 5)->text(); }
    // The window active as the clerk's, so that keys and the focus go where they would.
    bool activated()
    {
        form->activateWindow();
        QApplication::setActiveWindow(form.get());
        return QTest::qWaitForWindowActive(form.get());
    }
    // A product sold by weight (its weight boxes shown), of a category the agency may order,
    // typed into the product box of the window made active, then left with Tab.
    bool productByWeightEntered()
    {
        const long deli = rows.category(QStringLiteral("Deli"), true, true);
        db.data_db().execute(
            QStringLiteral("INSERT INTO tblAgencyXProdCat (AgencyID, ProductCatID) "
                           "VALUES ($1, $2)"),
            {qint64(agency), qint64(deli)});
        rows.product(QStringLiteral("HAMS"), deli, 1, true);
        if (!activated())
            return false;
        form->productBox()->setFocus();
        QTest::keyClicks(form->productBox(), QStringLiteral("HAMS"));
        QTest::keyClick(form->productBox(), Qt::Key_Tab);
        dialogs.clear();
        return true;
    }
    // The save asked for as a clerk asks: Save and Close, or New Detail.
    void askSave(bool byButton)
    {
        QTest::mouseClick(form->cmdAction(byButton ? 0 : 2), Qt::LeftButton);
        QApplication::processEvents();
    }

    std::unique_ptr<desk::orders::line::frmOrderDet> form;
    QTableWidget *grid = nullptr;
};

// Clicking a name moves to that row's quantity and loads its product; a refused quantity keeps
// the clerk in its cell with the typed value; Enter saves and moves on; a letter searches rows.
TEST_F(QuickEntry, CellsAndKeys)
{
    openGrid();
    EXPECT_EQ(grid->currentRow(), 0);
    EXPECT_EQ(grid->currentColumn(), 5);
    grid->setCurrentCell(1, 0);
    EXPECT_EQ(grid->currentColumn(), 5);
    EXPECT_EQ(form->productBox()->text(), QStringLiteral("CORN"));

    // More than the 3 in stock: refused, still in CORN's cell.
    QTest::keyClick(grid, Qt::Key_9);
    dialogs.clear();
    grid->setCurrentCell(0, 0);
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("You cannot order more than is available!"));
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->currentColumn(), 5);
    EXPECT_EQ(cell(1), QStringLiteral("9"));
    EXPECT_TRUE(lines().isEmpty());

    // A refused Ctrl+S keeps the grid open.
    QTest::keyClick(grid, Qt::Key_S, Qt::ControlModifier);
    EXPECT_TRUE(grid->isVisible());

    // A letter does not go into the cell: it finds the row, and leaving CORN's corrected
    // quantity saves it.
    grid->item(1, 5)->setText(QStringLiteral("2"));
    QTest::keyClick(grid, Qt::Key_B);
    EXPECT_EQ(grid->currentRow(), 0);
    EXPECT_EQ(grid->currentColumn(), 5);
    EXPECT_TRUE(cell(0).isEmpty());
    EXPECT_EQ(lines(), QStringLiteral("CORN 2"));
    EXPECT_EQ(form->productBox()->text(), QStringLiteral("BEANS"));

    // Text in a quantity saves nothing; Enter moves on, and leaving a number saves it.
    grid->item(0, 5)->setText(QStringLiteral("abc"));
    grid->setCurrentCell(1, 5);
    grid->setCurrentCell(0, 5);
    EXPECT_EQ(lines(), QStringLiteral("CORN 2"));
    grid->item(0, 5)->setText({});
    QTest::keyClick(grid, Qt::Key_4);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentRow(), 1);
    EXPECT_EQ(grid->currentColumn(), 5);
    EXPECT_EQ(lines(), QStringLiteral("CORN 2,BEANS 4"));

    // A double-click on a row closes the grid; the form keeps the product last loaded.
    emit grid->cellDoubleClicked(1, 0);
    EXPECT_FALSE(grid->isVisible());
    EXPECT_EQ(form->productBox()->text(), QStringLiteral("CORN"));
}

// Typed from the keyboard as a clerk does: product, Tab, quantity, Enter moves on, New Detail
// saves the line and the next starts at its product. A product inactive in the warehouse is said
// on the form, so the quantity typed after Tab still goes into its box.
TEST_F(QuickEntry, TheKeyboardEntersALineAndNewDetailSavesIt)
{
    const long corn = long(dataValue(QStringLiteral("SELECT ProductID FROM tblProduct WHERE "
                                                    "ProductRef = 'CORN'"))
                               .toLong());
    db.data_db().execute(QStringLiteral("INSERT INTO tblProductXWH (ProductID, WarehouseID, "
                                        "InActive) VALUES ($1, $2, 1) ON CONFLICT (ProductID, "
                                        "WarehouseID) DO UPDATE SET InActive = 1"),
                         {qint64(corn), qint64(warehouse)});
    ASSERT_TRUE(activated());
    const auto typeLine = [&](const QString &product, const QString &quantity) {
        form->productBox()->setFocus();
        QTest::keyClicks(QApplication::focusWidget(), product);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), quantity);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    };
    dialogs.clear();
    typeLine(QStringLiteral("BEANS"), QStringLiteral("4"));
    EXPECT_TRUE(lines().isEmpty());
    QTest::mouseClick(form->cmdAction(2), Qt::LeftButton);
    EXPECT_EQ(lines(), QStringLiteral("BEANS 4"));
    EXPECT_TRUE(form->productBox()->hasFocus());
    EXPECT_TRUE(form->productBox()->text().isEmpty());
    EXPECT_TRUE(form->noticeLabel()->isHidden());
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();

    form->productBox()->setFocus();
    QTest::keyClicks(form->productBox(), QStringLiteral("CORN"));
    QTest::keyClick(form->productBox(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->quantityBox());
    EXPECT_EQ(form->noticeLabel()->text(),
              QStringLiteral("This product is inactive for this warehouse!"));
    EXPECT_FALSE(form->noticeLabel()->isHidden());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("2"));
    EXPECT_EQ(form->quantityBox()->text(), QStringLiteral("2"));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
}

// A quantity above the free stock is refused and set to what there is, and the clerk is back in
// the quantity box to put it right, whether Save and Close or Enter asked for the save.
TEST_F(QuickEntry, AQuantityAboveTheStockTakesTheClerkBackToItsBox)
{
    ASSERT_TRUE(activated());
    for (const bool byButton : {true, false}) {
        SCOPED_TRACE(byButton);
        form->productBox()->setFocus();
        form->productBox()->selectAll();
        QTest::keyClicks(form->productBox(), QStringLiteral("BEANS"));
        QTest::keyClick(form->productBox(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), form->quantityBox());
        form->quantityBox()->selectAll();
        QTest::keyClicks(form->quantityBox(), QStringLiteral("40"));
        dialogs.clear();
        askSave(byButton);
        EXPECT_EQ(dialogs.texts(),
                  QStringList{QStringLiteral("You cannot order more than is available!")});
        EXPECT_EQ(form->quantityBox()->text(), QStringLiteral("30"));
        EXPECT_EQ(QApplication::focusWidget(), form->quantityBox());
        EXPECT_TRUE(form->isVisible());
    }
    EXPECT_TRUE(lines().isEmpty());
}

// Enter in the product box goes on as Tab does and brings the typed product in; Enter in the
// quantity box asks for a product first, refuses more than is free, and otherwise works out the
// line's totals and moves on to the next box without saving the line.
TEST_F(QuickEntry, EnterInTheProductAndQuantityBoxes)
{
    ASSERT_TRUE(activated());
    enum Box { Product, Quantity };
    const struct
    {
        const char *what;
        const char *product; // typed over the product box first, when not null
        const char *quantity;
        Box box; // where Enter is pressed
        const char *message;
        Box focus;   // where the clerk is after it,
        bool beyond; // or the box the clerk has moved on from
    } cases[] = {
        {"no product yet", nullptr, "5", Quantity, "Please enter a Product first!", Product, false},
        {"an empty product box moves on", nullptr, nullptr, Product, nullptr, Product, true},
        {"a product typed", "BEANS", nullptr, Product, nullptr, Quantity, false},
        {"the product already there", nullptr, nullptr, Product, nullptr, Quantity, false},
        {"more than is free", nullptr, "31", Quantity, "You cannot order more than is available!",
         Quantity, false},
        {"a quantity there is", nullptr, "30", Quantity, nullptr, Quantity, true},
        {"a text no product has, no choice from the list", "NOSUCH", nullptr, Product, nullptr,
         Product, false},
    };
    form->productBox()->setFocus();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        if (c.product) {
            form->productBox()->setFocus();
            form->productBox()->selectAll();
            QTest::keyClicks(form->productBox(), QString::fromLatin1(c.product));
        }
        QLineEdit *box = c.box == Product ? form->productBox() : form->quantityBox();
        if (c.quantity) {
            form->quantityBox()->setFocus();
            form->quantityBox()->selectAll();
            QTest::keyClicks(form->quantityBox(), QString::fromLatin1(c.quantity));
        }
        box->setFocus();
        dialogs.clear();
        QTest::keyClick(box, Qt::Key_Return);
        QApplication::processEvents();
        EXPECT_EQ(dialogs.texts(),
                  c.message ? QStringList{QString::fromLatin1(c.message)} : QStringList{});
        QLineEdit *at = c.focus == Product ? form->productBox() : form->quantityBox();
        if (c.beyond) {
            EXPECT_NE(QApplication::focusWidget(), at);
            EXPECT_NE(QApplication::focusWidget(), nullptr);
        } else {
            EXPECT_EQ(QApplication::focusWidget(), at);
        }
    }
    EXPECT_EQ(form->quantityBox()->text(), QStringLiteral("30"));
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(lines().isEmpty());
}

// No to saving a quantity of zero takes the clerk back to the quantity box, which holds "0" with
// its text selected, so that the quantity typed next replaces it; the same after New Detail.
TEST_F(QuickEntry, AZeroQuantityDeclinedIsTypedOverAtOnce)
{
    ASSERT_TRUE(activated());
    for (const bool byButton : {true, false}) {
        SCOPED_TRACE(byButton);
        form->logic().AddNewOrderDet();
        form->refresh();
        form->productBox()->setFocus();
        QTest::keyClicks(form->productBox(), QStringLiteral("BEANS"));
        QTest::keyClick(form->productBox(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), form->quantityBox());
        form->quantityBox()->clear();
        form->logic().changed();
        dialogs.clear();
        dialogs.queueNo();
        askSave(byButton);
        EXPECT_EQ(dialogs.texts(),
                  QStringList{QStringLiteral("You have entered a quantity of zero! Do you want "
                                             "to save this product with a zero quantity?")});
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(QApplication::focusWidget(), form->quantityBox());
        EXPECT_EQ(form->quantityBox()->text(), QStringLiteral("0"));
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("30"));
        EXPECT_EQ(form->quantityBox()->text(), QStringLiteral("30"));
    }
    EXPECT_TRUE(lines().isEmpty());
}

// The clerk starts a line in the product box: in the window opened for a new line, and after
// New Detail has saved a line opened from the list, whose product box was closed to typing.
TEST_F(QuickEntry, EachNewLineStartsInTheProductBox)
{
    // The list shows the lines of products with a product type.
    db.data_db().execute(QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) "
                                        "VALUES ('PrSecHar', 'GR', 'Grocery')"));
    db.data_db().execute(QStringLiteral("UPDATE tblProduct SET SecHarvType = 'GR'"));
    ASSERT_TRUE(activated());
    EXPECT_EQ(QApplication::focusWidget(), form->productBox());
    QTest::keyClicks(form->productBox(), QStringLiteral("BEANS"));
    QTest::keyClick(form->productBox(), Qt::Key_Tab);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("10"));
    QTest::mouseClick(form->cmdAction(2), Qt::LeftButton);
    ASSERT_EQ(lines(), QStringLiteral("BEANS 10"));
    EXPECT_EQ(QApplication::focusWidget(), form->productBox());

    auto *list = qobject_cast<QTableView *>(form->tabs()->widget(0));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->model()->rowCount(), 1);
    emit list->doubleClicked(list->model()->index(0, 0));
    ASSERT_EQ(form->quantityBox()->text(), QStringLiteral("10"));
    ASSERT_FALSE(form->productBox()->isEnabled());
    form->quantityBox()->setFocus();
    form->quantityBox()->selectAll();
    QTest::keyClicks(form->quantityBox(), QStringLiteral("12"));
    QTest::keyClick(form->quantityBox(), Qt::Key_Tab);
    dialogs.clear();
    QTest::mouseClick(form->cmdAction(2), Qt::LeftButton);
    EXPECT_EQ(lines(), QStringLiteral("BEANS 12"));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    EXPECT_TRUE(form->productBox()->text().isEmpty());
    EXPECT_TRUE(form->productBox()->isEnabled());
    EXPECT_EQ(form->tabs()->currentIndex(), 0);
    EXPECT_EQ(QApplication::focusWidget(), form->productBox());
}

// Enter in the fee, price and weight boxes moves on as Tab does; in the notes it goes to New
// Detail, while Ctrl+Enter there starts a new line of the notes. Nothing is saved by it.
TEST_F(QuickEntry, EnterMovesOnFromTheLineBoxes)
{
    ASSERT_TRUE(productByWeightEntered());
    const struct
    {
        const char *name;
        QLineEdit *box;
    } boxes[] = {{"fee", form->serviceFeeBox()},
                 {"price", form->unitPriceBox()},
                 {"weight", form->weightBox()},
                 {"weight per unit", form->weightPerUnitBox()}};
    for (const auto &b : boxes) {
        SCOPED_TRACE(b.name);
        ASSERT_TRUE(b.box->isVisible());
        ASSERT_TRUE(b.box->isEnabled());
        b.box->setFocus();
        QTest::keyClick(b.box, Qt::Key_Tab);
        QWidget *next = QApplication::focusWidget();
        ASSERT_NE(next, b.box);
        b.box->setFocus();
        QTest::keyClick(b.box, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), next);
    }

    form->tabs()->setCurrentIndex(4);
    ASSERT_EQ(QApplication::focusWidget(), form->notesBox());
    QTest::keyClicks(form->notesBox(), QStringLiteral("Back door"));
    QTest::keyClick(form->notesBox(), Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClicks(form->notesBox(), QStringLiteral("after 3"));
    EXPECT_EQ(form->notesBox()->toPlainText(), QStringLiteral("Back door\nafter 3"));
    QTest::keyClick(form->notesBox(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), form->cmdAction(2));
    EXPECT_EQ(form->notesBox()->toPlainText(), QStringLiteral("Back door\nafter 3"));
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    EXPECT_TRUE(lines().isEmpty());
}

// Tab goes through the line's boxes as the window shows them: along each row, then down to
// the tabs, and Shift+Tab goes back the same way.
TEST_F(QuickEntry, TabFollowsTheBoxesOnScreen)
{
    ASSERT_TRUE(productByWeightEntered());
    ASSERT_EQ(QApplication::focusWidget(), form->quantityBox());
    const auto zero = [&](const QString &caption) -> QWidget * {
        for (QCheckBox *box : form->findChildren<QCheckBox *>())
            if (box->text() == caption)
                return box;
        return nullptr;
    };
    const struct
    {
        const char *name;
        QWidget *widget;
    } walk[] = {{"quantity", form->quantityBox()},
                 {"weight per unit", form->weightPerUnitBox()},
                 {"weight", form->weightBox()},
                 {"unit price", form->unitPriceBox()},
                 {"service fee", form->serviceFeeBox()},
                 {"price zero", zero(QStringLiteral("Price = $0"))},
                 {"service zero", zero(QStringLiteral("Service = $0"))},
                 {"tabs", form->tabs()->tabBar()}};
    // The zero boxes show only at a site that picks by location.
    QList<size_t> shown;
    for (size_t i = 0; i < std::size(walk); ++i) {
        ASSERT_NE(walk[i].widget, nullptr) << walk[i].name;
        if (walk[i].widget->isVisible())
            shown.append(i);
    }
    ASSERT_GE(shown.size(), 6);
    for (qsizetype i = 1; i < shown.size(); ++i) {
        SCOPED_TRACE(walk[shown[i]].name);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), walk[shown[i]].widget);
    }
    for (qsizetype i = shown.size() - 1; i > 0; --i) {
        SCOPED_TRACE(walk[shown[i - 1]].name);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        EXPECT_EQ(QApplication::focusWidget(), walk[shown[i - 1]].widget);
    }
}

// The main window's context commands read the open line's product from its logic: the key
// chosen in the product box with its category, and none once a new line starts.
TEST_F(QuickEntry, TheWindowNamesTheProductChosen)
{
    const qlonglong beans =
        dataValue(QStringLiteral("SELECT ProductID FROM tblProduct WHERE ProductRef = 'BEANS'"))
            .toLong();
    long productID = -1, productCatID = -1, warehouseID = -1;
    const auto shown = [&] {
        return desk::orders::line::frmOrderDet::shownLineProduct(productID, productCatID,
                                                                 warehouseID);
    };
    EXPECT_FALSE(shown());
    EXPECT_EQ(productID, 0);
    QTest::keyClicks(form->productBox(), QStringLiteral("BEANS"));
    emit form->productBox()->editingFinished();
    EXPECT_TRUE(shown());
    EXPECT_EQ(productID, beans);
    EXPECT_EQ(productCatID, category);
    EXPECT_EQ(warehouseID, warehouse);
    EXPECT_EQ(form->logic().draft().productID, beans);
    form->logic().AddNewOrderDet();
    EXPECT_FALSE(shown());
    EXPECT_EQ(productID, 0);
    EXPECT_EQ(productCatID, 0);
    form->hide();
    productID = productCatID = -1;
    EXPECT_FALSE(shown());
    EXPECT_EQ(productID, -1);
}

// A line that cannot be priced is refused, never reported saved: a product of a category the
// agency may not order, and a product whose service fee was cleared. Save and Close, and the
// window's X answered Yes to saving, both say why and keep the window open on the box to mend;
// nothing is written.
TEST_F(QuickEntry, ALineWithoutAServiceFeeIsRefusedNotLost)
{
    rows.product(QStringLiteral("PEAS"), rows.category(QStringLiteral("Frozen")), 1);
    const long deli = rows.category(QStringLiteral("Deli"), false, true);
    db.data_db().execute(QStringLiteral("INSERT INTO tblAgencyXProdCat (AgencyID, ProductCatID) "
                                        "VALUES ($1, $2)"),
                         {qint64(agency), qint64(deli)});
    rows.product(QStringLiteral("HAM"), deli, 1);
    ASSERT_TRUE(activated());
    const struct
    {
        const char *product;
        bool clearFee;
        const char *message;
        QLineEdit *mend;
    } cases[] = {
        {"PEAS", false, "You cannot order this Product Category for this Agency!",
         form->productBox()},
        {"HAM", true, "This line cannot be saved without a service fee!", form->serviceFeeBox()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.product);
        form->logic().AddNewOrderDet();
        form->refresh();
        form->productBox()->setFocus();
        QTest::keyClicks(form->productBox(), QString::fromUtf8(c.product));
        QTest::keyClick(form->productBox(), Qt::Key_Tab);
        if (c.clearFee) {
            ASSERT_TRUE(form->serviceFeeBox()->isEnabled());
            form->serviceFeeBox()->setFocus();
            form->serviceFeeBox()->selectAll();
            QTest::keyClick(form->serviceFeeBox(), Qt::Key_Backspace);
        }
        form->quantityBox()->setFocus();
        QTest::keyClicks(form->quantityBox(), QStringLiteral("3"));
        dialogs.clear();
        dialogs.queueYes(); // to "Do you want to save changes?", when it is asked
        form->cmdAction(0)->click();
        ASSERT_TRUE(form->isVisible());
        EXPECT_EQ(dialogs.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(QApplication::focusWidget(), c.mend);
        EXPECT_TRUE(lines().isEmpty());

        dialogs.clear();
        form->quantityBox()->setFocus();
        EXPECT_FALSE(form->close());
        ASSERT_TRUE(form->isVisible());
        EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Do you want to save changes?"),
                                                QString::fromUtf8(c.message)}));
        EXPECT_EQ(dialogs.pendingAnswers(), 0);
        EXPECT_EQ(QApplication::focusWidget(), c.mend);
        EXPECT_TRUE(lines().isEmpty());
    }
}

// The grid's column layout is written when the user changes it and read when it opens again.
TEST_F(QuickEntry, LayoutFile)
{
    openGrid();
    grid->horizontalHeader()->moveSection(5, 0);
    grid->setColumnWidth(0, 222);
    const grid::GridLayout saved = grid::GridLayout::load(form->logic().quickEntryLayoutFile());
    ASSERT_FALSE(saved.isEmpty());
    EXPECT_EQ(saved.bands.first().columns.first().key, QStringLiteral("ExtraColumn"));

    QTest::keyClick(grid, Qt::Key_S, Qt::ControlModifier);
    ASSERT_FALSE(grid->isVisible());
    openGrid();
    EXPECT_EQ(grid->horizontalHeader()->logicalIndex(0), 5);
    EXPECT_EQ(grid->columnWidth(0), 222);
}

} // namespace

// Leaving the weight per unit box with a number in it makes the weight the quantity times it,
// each read as the number its text starts with; anything else there is emptied, the weight kept.
TEST_F(QuickEntry, LeavingTheWeightPerUnitWorksOutTheWeight)
{
    ASSERT_TRUE(productByWeightEntered());
    const struct
    {
        const char *quantity, *perUnit, *weight, *perUnitAfter;
    } cases[] = {
        {"4", "2.5", "10", "2.5"},
        {"4 cases", "3", "12", "3"},
        {"4", "1,250", "4", "1,250"},
        {"4", "3 lb", "7", ""},
        {"4", "heavy", "7", ""},
        {"4", "", "7", ""},
    };
    QLineEdit *perUnit = form->weightPerUnitBox();
    ASSERT_TRUE(perUnit->isVisible());
    ASSERT_TRUE(perUnit->isEnabled());
    for (const auto &c : cases) {
        SCOPED_TRACE(c.perUnit);
        form->quantityBox()->setText(QString::fromUtf8(c.quantity));
        form->weightBox()->setText(QStringLiteral("7"));
        perUnit->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), perUnit);
        perUnit->selectAll();
        QTest::keyClick(perUnit, Qt::Key_Delete);
        QTest::keyClicks(perUnit, QString::fromUtf8(c.perUnit));
        QTest::keyClick(perUnit, Qt::Key_Tab);
        ASSERT_NE(QApplication::focusWidget(), perUnit);
        EXPECT_EQ(form->weightBox()->text(), QString::fromUtf8(c.weight));
        EXPECT_EQ(perUnit->text(), QString::fromUtf8(c.perUnitAfter));
    }
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
    EXPECT_TRUE(lines().isEmpty());
}

// The order's lines that cannot be read are said, once, instead of an empty grid the clerk would
// take for an order without lines; the window stays open.
TEST_F(QuickEntry, LinesThatCannotBeReadAreSaidNotShownAsNone)
{
    dialogs.clear();
    db.data_db().execute(QStringLiteral("ALTER TABLE tblCode RENAME TO tblCodeAway"));
    form->tabs()->setCurrentIndex(5);
    QApplication::processEvents();
    db.data_db().execute(QStringLiteral("ALTER TABLE tblCodeAway RENAME TO tblCode"));
    ASSERT_EQ(dialogs.texts().size(), 1) << dialogs.texts().join(u'|').toStdString();
    EXPECT_TRUE(form->isVisible());

    dialogs.clear();
    form->tabs()->setCurrentIndex(0);
    form->tabs()->setCurrentIndex(5);
    QApplication::processEvents();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();
}
