/*
 * Drives the real product window with key presses, clicks and tab changes, then compares the
 * widgets, the recorded dialogs and the stored rows. The tests start from the product and settings
 * that ProductDb inserts and change the data they need before the window opens. Answers to
 * questions are queued before the step that asks them. Focus and visibility are part of what is
 * checked, so windows are shown and, where it matters, activated first.
 */
#include "desk/lists/frmInquiry2.h"
#include "desk/products/frmProduct.h"
#include "grid/EditableTreeView.h"
#include "grid/GridView.h"
#include "tests/desk/products/ProductFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::test;
using desk::products::frmProduct;
using desk::products::ProductLogic;

namespace {

// Puts a real frmProduct on top of the ProductDb data, where ProductDb itself offers only the
// logic.
class ProductForm : public ProductDb
{
protected:
    std::unique_ptr<frmProduct> window()
    {
        ProductLogic::Services s;
        s.common = services(QStringLiteral("ann"));
        // Every other form is reported as absent, and no callbacks for opening windows are set,
        // unlike in ProductDb::form().
        s.hasForm = [](const QString &) { return false; };
        return std::make_unique<frmProduct>(s);
    }

    // The form on the fixture's product, shown.
    std::unique_ptr<frmProduct> shownOnProduct()
    {
        auto f = window();
        desk::OpenRequest request;
        request.selected = Variant(qint64(kProduct));
        EXPECT_TRUE(f->open(request));
        f->show();
        // Clicks and geometry need a window that is really on screen, so the helper waits until
        // the platform has exposed it.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(f.get()));
        return f;
    }
};

// Follows one product through a whole visit: open, edit the name, add a memo, close. Changing the
// tab is itself a save, which the test shows twice, once for the product's fields on the way to
// the memos and once for the memo row on the way back.
TEST_F(ProductForm, OpensShowsTheProductAndItsMemosAndHidesOnClose)
{
    auto f = window();
    desk::OpenRequest request;
    request.selected = Variant(qint64(kProduct));
    ASSERT_TRUE(f->open(request));
    f->show();
    EXPECT_EQ(static_cast<QLineEdit *>(f->txtFields(0))->text(), QStringLiteral("P1520"));
    EXPECT_EQ(f->cmbFields(0)->currentText(), QStringLiteral("Case"));
    EXPECT_FALSE(f->txtFields(20)->isVisible()); // HI needs bar codes
    EXPECT_EQ(f->SSTab1()->tabText(5), QStringLiteral("&Memo"));

    // An edit typed into the name box, then the memo tab: saved first, then the grid.
    auto *name = static_cast<QLineEdit *>(f->txtFields(1));
    name->setFocus();
    // With the old text selected, the typed keys replace 'Beans'. Otherwise they would be added to
    // it and the stored name would not be 'Lentils'.
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Lentils"));
    EXPECT_TRUE(f->logic().isChanged());
    f->SSTab1()->setCurrentIndex(5);
    EXPECT_FALSE(f->logic().isChanged());
    EXPECT_EQ(dataValue(QStringLiteral("SELECT ProductName FROM tblProduct WHERE ProductID = "
                                       "1520"))
                  .toString(),
              QStringLiteral("Lentils"));
    EXPECT_TRUE(f->gridOpen()->isVisible());
    EXPECT_EQ(f->addButton()->text(), QStringLiteral("&Add Memo"));
    f->addButton()->click();
    // Ends the cell edit that is still open, so the new row is complete before the tab changes.
    f->gridOpen()->commitEdit();
    f->SSTab1()->setCurrentIndex(0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblProductMemo WHERE ProductID = 1520 "
                                   "AND UserID = 'ann'")),
              1);
    EXPECT_FALSE(f->gridOpen()->isVisible());

    f->close();
    EXPECT_FALSE(f->isVisible());
    // The count has no filter, so closing must leave no record lock behind on any table.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRecordLocks")), 0);
}

// The warehouse tab's Inactive box unticked with the mouse and Save and Close at once: the row
// is stored, without an Enter first.
TEST_F(ProductForm, AWarehouseRowUntickedIsStoredBySaveAndClose)
{
    // The row starts with Inactive = 1, so a stored 0 at the end can only come from the click.
    db.data_db().execute(QStringLiteral("INSERT INTO tblProductXWH (ProductID, WarehouseID, "
                                        "Inactive, ShoppingList, OOLList) VALUES ($1, $2, 1, 0, "
                                        "0)"),
                         {Variant(qint64(kProduct)), Variant(qint64(warehouse))});
    auto f = shownOnProduct();
    f->SSTab1()->setCurrentIndex(3);
    grid::EditableTreeView *grid = f->gridOpen();
    ASSERT_TRUE(grid->isVisible());
    QAbstractItemModel *m = grid->model();
    int inactive = -1;
    // The column is looked up by its caption, ignoring case, so the test does not depend on the
    // column order. If it is not found, the index stays -1 and the ASSERT below stops the test
    // before a cell is addressed.
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal)
                .toString()
                .compare(QStringLiteral("Inactive"), Qt::CaseInsensitive)
            == 0)
            inactive = c;
    ASSERT_GE(inactive, 0);
    ASSERT_EQ(m->rowCount(), 1);
    const QModelIndex cell = m->index(0, inactive);
    ASSERT_EQ(m->data(cell, Qt::CheckStateRole).toInt(), Qt::Checked);
    // A click on the box, as a user unticks it.
    const QRect box = grid->visualRect(cell);
    grid->scrollTo(cell);
    QStyleOptionViewItem option;
    option.rect = box;
    // The style works out a place for the check box only if the option says that there is one.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect indicator =
        grid->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, grid);
    // If the style gives no usable rectangle for the indicator, the click goes to the middle of
    // the cell instead.
    const QPoint at = indicator.isValid() ? indicator.center() : box.center();
    // Item views take mouse events on their viewport, and visualRect() is given in the viewport's
    // coordinates, so the click is sent there and not to the grid itself.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    ASSERT_EQ(m->data(cell, Qt::CheckStateRole).toInt(), Qt::Unchecked);
    // Pressed straight after the click, with no key or focus change in between, so the button has
    // to store the pending row by itself.
    f->cmdAction(0)->click();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT Inactive FROM tblProductXWH WHERE ProductID = 1520")),
              0);
    EXPECT_FALSE(f->isVisible());
}

// "ALL" typed into a new warehouse row and Yes: the rows are added and the form shows its first
// tab, as the logic does, not a warehouse tab with an empty grid.
TEST_F(ProductForm, AddingAllWarehousesShowsTheFirstTabThenTheNewRows)
{
    db.data_db().execute(
        QStringLiteral("UPDATE tblWarehouse SET DefaultPickLocID = $1 WHERE WarehouseID = $2"),
        {Variant(qint64(rows.location(warehouse, QStringLiteral("P-1")))),
         Variant(qint64(warehouse))});
    auto f = shownOnProduct();
    f->SSTab1()->setCurrentIndex(3);
    ASSERT_TRUE(f->gridOpen()->isVisible());
    f->activateWindow();
    // QApplication::focusWidget() is null while no window is active, so the focus check further
    // down needs this wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.get()));
    f->addButton()->click();
    f->gridOpen()->setFocus();
    QAbstractItemModel *m = f->gridOpen()->model();
    ASSERT_EQ(m->rowCount(), 1);
    int column = -1;
    for (int c = 0; c < m->columnCount(); ++c)
        if (m->headerData(c, Qt::Horizontal).toString() == QLatin1String("Warehouse"))
            column = c;
    ASSERT_GE(column, 0);
    // The answer has to be waiting before "ALL" is set, because the question is asked as a result
    // of that.
    dialogs.queueYes();
    m->setData(m->index(0, column), QStringLiteral("ALL"));
    // Lets work that was posted to the event loop finish before the tab and the focus are looked
    // at.
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Do you want to ADD ALL Warehouses to this Product?")});
    EXPECT_EQ(f->SSTab1()->currentIndex(), 0);
    EXPECT_FALSE(f->gridOpen()->isVisible());
    EXPECT_EQ(QApplication::focusWidget(), f->SSTab1()->tabBar());
    f->SSTab1()->setCurrentIndex(3);
    // One warehouse is on offer, so "ALL" comes to one row. The grid shows it once the tab is
    // opened again, and the query confirms that it was stored with Inactive = 1.
    EXPECT_EQ(f->gridOpen()->model()->rowCount(), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblProductXWH WHERE ProductID = 1520 "
                                   "AND Inactive = 1")),
              1);
}

// Checks how rows of tblField change the form. A row with LabelChange = 1 gives the control's
// label a new text, so the label of txtFields 4 becomes 'Cases per Layer', and DataVisible = 0
// hides. The row for 'frmOther' names txtFields 1 as well, and the unchanged caption 'Name' at the
// end shows that rows of other forms are passed over.
TEST_F(ProductForm, TheSiteRelabelsAndHidesFields)
{
    settings(QStringLiteral("UseBarCode = 1"));
    db.data_db().execute(QStringLiteral(
        "INSERT INTO tblField (FormName, LabelName, LabelNumber, LabelChange, LabelDescription, "
        "DataName, DataNumber, DataVisible) VALUES "
        "('frmProduct', 'Label1', 9, 1, 'Cases per Layer', 'txtFields', 4, 1), "
        "('frmProduct', 'Label1', 30, 1, 'Gross Weight', 'txtFields', 7, 1), "
        "('frmProduct', 'Label1', 31, 0, '', 'txtFields', 6, 0), "
        "('frmProduct', 'NONE', 0, 0, '', 'cmbFields', 3, 0), "
        "('frmProduct', 'NONE', 0, 0, '', 'chkFields', 12, 0), "
        "('frmOther', 'Label1', 1, 1, 'Not ours', 'txtFields', 1, 1)"));
    auto f = window();
    desk::OpenRequest request;
    request.selected = Variant(qint64(kProduct));
    ASSERT_TRUE(f->open(request));
    f->show();
    // Finds a caption through its buddy, the control it belongs to, so the test needs no label
    // numbers. Returns null when no label points to the control.
    const auto labelOf = [&](QWidget *control) -> QLabel * {
        for (QLabel *l : f->findChildren<QLabel *>())
            if (l->buddy() == control)
                return l;
        return nullptr;
    };
    // Controls on a tab that is not current count as not visible, so the right tab has to be in
    // front before visibility means anything.
    f->SSTab1()->setCurrentIndex(0);
    ASSERT_NE(labelOf(f->txtFields(4)), nullptr);
    EXPECT_EQ(labelOf(f->txtFields(4))->text(), QStringLiteral("Cases per Layer"));
    EXPECT_EQ(labelOf(f->txtFields(7))->text(), QStringLiteral("Gross Weight"));
    // A hidden text box keeps its box; only its caption goes.
    EXPECT_FALSE(labelOf(f->txtFields(6))->isVisible());
    EXPECT_TRUE(f->txtFields(6)->isVisible());
    EXPECT_FALSE(f->cmbFields(3)->isVisible());
    f->SSTab1()->setCurrentIndex(1);
    EXPECT_FALSE(f->chkFields(12)->isVisible());
    // The neighbouring box is visible, which proves that the tab is showing and that box 12 is
    // missing because of its row in tblField.
    EXPECT_TRUE(f->chkFields(13)->isVisible());
    EXPECT_EQ(labelOf(f->txtFields(1))->text(), QStringLiteral("Name"));
}

// Uses a real MDI area with two windows, since the question on leaving depends on which window
// takes over. The same unsaved entry goes through three steps: a switch to another program, a
// switch to another window answered with No, and a close answered with Yes.
TEST_F(ProductForm, OnlyAnotherWindowOfTheProgramAsksOnLeavingAndACloseAlwaysAsks)
{
    QMainWindow main;
    auto *area = new QMdiArea(&main);
    main.setCentralWidget(area);
    // The MDI subwindow becomes the owner of the form, so the unique_ptr has to let go of it.
    // Otherwise it would be deleted twice.
    frmProduct *f = window().release();
    desk::OpenRequest request;
    request.selected = Variant(QStringLiteral("NewProduct"));
    ASSERT_TRUE(f->open(request));
    QMdiSubWindow *product = area->addSubWindow(f);
    QMdiSubWindow *other = area->addSubWindow(new QWidget);
    main.show();
    area->setActiveSubWindow(product);
    auto *name = static_cast<QLineEdit *>(f->txtFields(1));
    name->setFocus();
    QTest::keyClicks(name, QStringLiteral("Lentils"));
    ASSERT_TRUE(f->logic().isChanged());
    // Forgets whatever was said while opening and typing, so that the next check sees only what
    // the switch causes.
    dialogs.clear();

    // Another program takes the focus and gives it back: nothing is asked.
    QEvent away(QEvent::ApplicationDeactivate);
    // sendEvent() delivers at once, so any question would already be recorded when the texts are
    // checked.
    QCoreApplication::sendEvent(qApp, &away);
    QEvent back(QEvent::ApplicationActivate);
    QCoreApplication::sendEvent(qApp, &back);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join(u'|').toStdString();

    // Another window of the program: the question, and No leaves the entry on screen unsaved.
    area->setActiveSubWindow(product);
    dialogs.queueNo();
    area->setActiveSubWindow(other);
    EXPECT_EQ(dialogs.texts(), QStringList(QStringLiteral("Do you want to save changes to Product "
                                                          "No= %1?")
                                               .arg(f->logic().draft().txtFields[0])));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblProduct WHERE ProductName = "
                                   "'Lentils'")),
              0);

    // The close asks all the same; Yes (and the new product's check) stores it.
    dialogs.clear();
    dialogs.queueYes();
    dialogs.queueYes();
    // The other window is still the active one here, so the question comes from the close itself
    // and not from a change of window.
    product->close();
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Do you want to save changes?"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblProduct WHERE ProductName = "
                                   "'Lentils'")),
              1);
    EXPECT_FALSE(product->isVisible());
}

// "?" in the nutrition combo opens the real interop pick list; the row chosen there selects that
// code in the combo and marks the product changed.
TEST_F(ProductForm, APickListChoiceSetsItsCombo)
{
    const qint64 nutrition = insert(QStringLiteral(
        "INSERT INTO tblNutrition (NutritionValue, NutritionDescription) VALUES (7, 'Fibre') "
        "RETURNING NutritionID"));
    QTemporaryDir layouts;
    QString listed;
    // The forms open now that take a choice, as the client context keeps them.
    desk::common::PickTargets targets;
    ProductLogic::Services s;
    s.common = services(QStringLiteral("ann"));
    s.common.pickTargets = &targets;
    s.hasForm = [](const QString &) { return false; };
    // Stands in for the client's pick list by running the real list window without showing it. The
    // lambda captures by reference, so the locals it uses, s among them, must live as long as the
    // form can call it.
    s.pickList = [&](const QString &name, const QString &sql) -> Variant {
        desk::lists::PickListServices ps;
        // Assigns only the shared base part of the services. The members that belong to the list
        // itself are filled in by the next lines.
        static_cast<desk::common::Services &>(ps) = s.common;
        ps.connectData = db.dataConnect();
        ps.layoutFolder = layouts.path();
        desk::lists::PickListLogic logic(ps);
        logic.setPassName(name);
        logic.setPassSQL0(sql);
        desk::lists::frmInquiry2 list(logic);
        list.Form_Load();
        // The grid loads in the background, so its rows can be counted and read only after this
        // wait.
        list.Grid1->waitForLoad();
        listed = list.windowTitle();
        // The row is found by its ReturnID and not by position, so other nutrition rows or another
        // sort order would not matter.
        for (int r = 0; r < list.Grid1->rowCount(); ++r)
            if (list.Grid1->cellText(r, list.Grid1->columnIndex(QStringLiteral("ReturnID")))
                == QString::number(nutrition))
                list.Grid1->setActiveRow(r);
        list.choose();
        // The result is empty on purpose: the choice has to reach the combo through choose() and
        // the shared pick targets, not through the return value.
        return {};
    };
    frmProduct f(s);
    desk::OpenRequest request;
    request.selected = Variant(qint64(kProduct));
    ASSERT_TRUE(f.open(request));
    f.show();
    // The form must start out unchanged, or the last check would not show that the choice marked
    // it.
    ASSERT_FALSE(f.logic().isChanged());
    QTest::keyClick(f.cmbFields(8), Qt::Key_Question, Qt::ShiftModifier);
    EXPECT_EQ(listed, QStringLiteral("Nutrition Code"));
    EXPECT_EQ(f.cmbFields(8)->currentText(), QStringLiteral("Fibre"));
    EXPECT_EQ(f.logic().draft().cmbFields[8].toLong(), nutrition);
    EXPECT_TRUE(f.logic().isChanged());
}

// A click into the empty reference box of a new product keeps the focus there, so a reference
// typed there is the product's; tabbing into it moves on, the save numbering the product.
TEST_F(ProductForm, TheReferenceBoxTakesWhatIsTypedAfterAClick)
{
    auto f = window();
    desk::OpenRequest request;
    request.selected = Variant(QStringLiteral("NewProduct"));
    ASSERT_TRUE(f->open(request));
    f->show();
    // A widget has the focus only inside the active window, so without this line hasFocus() would
    // be false whatever the form did.
    QApplication::setActiveWindow(f.get());
    auto *ref = static_cast<QLineEdit *>(f->txtFields(0));
    auto *name = static_cast<QLineEdit *>(f->txtFields(1));
    // Makes sure that the form is in the state where the box is skipped, as the Tab step below
    // would prove nothing otherwise.
    ASSERT_TRUE(f->logic().skipReferenceBox());
    // The form tells the two ways in apart by the focus reason: with Tab the focus has already
    // moved on when setFocus() returns, with the mouse it stays.
    ref->setFocus(Qt::TabFocusReason);
    EXPECT_FALSE(ref->hasFocus());
    ref->setFocus(Qt::MouseFocusReason);
    EXPECT_TRUE(ref->hasFocus());
    QTest::keyClicks(ref, QStringLiteral("P-77"));
    EXPECT_EQ(ref->text(), QStringLiteral("P-77"));
    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_EQ(f->logic().draft().txtFields[0], QStringLiteral("P-77"));
}

} // namespace
