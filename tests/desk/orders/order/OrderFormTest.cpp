#include "desk/orders/order/frmOrder.h"
#include "grid/EditableTreeModel.h"
#include "grid/GridLayout.h"
#include "grid/EditableTreeView.h"
#include "tests/desk/common/KeyboardPath.h"
#include "tests/desk/common/SeenWidgets.h"
#include "tests/desk/orders/order/OrderFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::test;
using desk::orders::frmOrder;
using desk::orders::OrderLogic;

namespace {

class OrderForm : public OrderDb
{
protected:
    std::unique_ptr<frmOrder> window(bool withWorkflow)
    {
        OrderLogic::Services s = orderServices();
        if (withWorkflow)
            s.runCommand = [this](int index) {
                commands.append(index);
                return false;
            };
        return std::make_unique<frmOrder>(s);
    }
    // The form opened on a new order, the agency's number typed and the agency box left by Tab.
    void newOrderFor(frmOrder &f, const QString &typed)
    {
        desk::OpenRequest request;
        request.selected = Variant(QStringLiteral("NewOrder"));
        ASSERT_TRUE(f.open(request)) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        quiv::test::focusIn(&f, f.cmbFields(1));
        QTest::keyClicks(QApplication::focusWidget(), typed);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
    }
    // The type DRY ("Dry goods"), the storage AMB ("Ambient") and the category "Grocery",
    // whose key it gives.
    long groceries()
    {
        db.data_db().execute(QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) "
                                            "VALUES ('PrSecHar', 'DRY', 'Dry goods'), "
                                            "('PrStr', 'AMB', 'Ambient')"));
        return long(insert(QStringLiteral("INSERT INTO tblProductCat (ProductCatName) "
                                          "VALUES ('Grocery') RETURNING ProductCatID")));
    }
    QList<int> commands;
};

TEST_F(OrderForm, ShowsAnOrderWithItsLinesPaymentsAndTotals)
{
    const long category = groceries();
    const long product = long(insert(
        QStringLiteral("INSERT INTO tblProduct (ProductRef, ProductName, ProductCatID, "
                       "SecHarvType, StorageID, UnitWeight) VALUES ('P100', 'Canned beans', $1, "
                       "'DRY', 'AMB', 2) RETURNING ProductID"),
        {category}));
    const long id = order(QStringLiteral("ReviewedDate = '2025-03-04', SumPCost = 60, "
                                         "SumSFee = 40, SumMiscCost = 10, SumPCostGrant = 20, "
                                         "SumSFeeGrant = 10, SumMiscCostGrant = 5, "
                                         "SumPayments = 50, SumWeight = 480"));
    db.data_db().execute(QStringLiteral("INSERT INTO tblOrderDet (OrderID, LineID, ProductID, "
                                        "ProductCatID, Quantity, SumWeight, SumPCost, SumSFee) "
                                        "VALUES ($1, 1, $2, $3, 24, 480, 60, 40)"),
                         {id, product, category});
    db.data_db().execute(QStringLiteral("INSERT INTO tblOrderPayments (OrderID, PayDate, "
                                        "CheckNo, Amount, DepositRef) VALUES ($1, '2025-03-05', "
                                        "'1042', 50, '*03052025-MAIN')"),
                         {id});

    auto f = window(false);
    desk::OpenRequest request;
    request.selected = Variant(qint64(id));
    ASSERT_TRUE(f->open(request)) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    f->show();
    EXPECT_EQ(f->txtFields(0)->text(), QStringLiteral("5001"));
    EXPECT_EQ(f->cmbFields(1)->currentText(), QStringLiteral("00123"));
    EXPECT_EQ(f->txtFields(4)->text(), QStringLiteral("Pantry 00123"));
    EXPECT_EQ(f->txtFields(22)->text(), QStringLiteral("$25.00"));
    EXPECT_EQ(f->status()->text(), QStringLiteral("Waiting to be Released"));
    // Money lines up on its right edge, in the agency's figures as in the order's totals.
    for (int i : {12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22})
        EXPECT_TRUE(f->txtFields(i)->alignment() & Qt::AlignRight) << i;
    EXPECT_FALSE(f->cmbFields(1)->isEnabled()); // the order has a line

    // The bar: the form's own commands work, the workflow's are greyed until it is there.
    EXPECT_TRUE(f->cmdAction(0)->isEnabled());
    EXPECT_TRUE(f->cmdAction(2)->isEnabled());
    EXPECT_TRUE(f->cmdAction(3)->isEnabled());
    for (int i : {1, 4, 5, 6, 13, 16})
        EXPECT_FALSE(f->cmdAction(i)->isEnabled()) << i;
    EXPECT_EQ(f->cmdAction(8)->text(), QStringLiteral("      S&chedule"));

    f->SSTab1()->setCurrentIndex(2);
    EXPECT_TRUE(f->grid()->isVisible());
    EXPECT_EQ(f->addButton()->text(), QStringLiteral("&Add Product"));
    ASSERT_EQ(f->logic().gridModel().topRowCount(), 1);
    EXPECT_EQ(f->logic().gridModel().text(f->logic().gridModel().topRow(0),
                                          QStringLiteral("ProductName")),
              QStringLiteral("Canned beans"));
    // The line's total is money like its price and fee beside it.
    EXPECT_EQ(f->logic().gridModel().text(f->logic().gridModel().topRow(0),
                                          QStringLiteral("Total")),
              QStringLiteral("$100.00"));
    if (!qEnvironmentVariableIsEmpty("QUIV_ORDER_SCREENSHOT")) {
        f->resize(1000, 640);
        f->grab().save(qEnvironmentVariable("QUIV_ORDER_SCREENSHOT"));
    }
    f->logic().gridOpenRow(f->logic().gridModel().topRow(0));
    ASSERT_FALSE(opened_forms.isEmpty());
    EXPECT_TRUE(opened_forms.last().startsWith(QLatin1String("frmOrderDet:")));

    f->SSTab1()->setCurrentIndex(6);
    EXPECT_EQ(f->addButton()->text(), QStringLiteral("&Add Payment"));
    ASSERT_EQ(f->logic().gridModel().topRowCount(), 1);
    const QModelIndex payment = f->logic().gridModel().topRow(0);
    EXPECT_EQ(f->logic().gridModel().text(payment, QStringLiteral("PayDate")),
              QStringLiteral("03/05/2025"));
    EXPECT_EQ(f->logic().gridModel().text(payment, QStringLiteral("Amount")),
              QStringLiteral("$50.00"));

    // UnDo shows the stored order again; closing gives the lock back.
    f->SSTab1()->setCurrentIndex(0);
    f->txtFields(5)->setFocus();
    QTest::keyClicks(f->txtFields(5), QStringLiteral("x"));
    EXPECT_TRUE(f->logic().isChanged());
    f->cmdAction_Click(3);
    EXPECT_FALSE(f->logic().isChanged());
    EXPECT_EQ(f->txtFields(5)->text(), QString());
    f->close();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRecordLocks")), 0);
}

// Every billed line is on the Product tab, also one whose product lacks its type or storage
// code, or whose codes are of another type: the missing codes show empty.
TEST_F(OrderForm, TheProductTabShowsLinesWhoseProductLacksACode)
{
    const long category = groceries();
    db.data_db().execute(QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) "
                                        "VALUES ('AgTyp', 'ODD', 'Odd')"));
    struct Row
    {
        const char *type, *storage;
        long catID; // 0: a line without a category
        const char *shownType, *shownStorage, *shownCategory;
    };
    const Row rows[] = {
        {"DRY", "AMB", category, "Dry goods", "Ambient", "Grocery"},
        {"", "AMB", category, "", "Ambient", "Grocery"},
        {"DRY", "", category, "Dry goods", "", "Grocery"},
        {"ODD", "ODD", category, "", "", "Grocery"},
        {"DRY", "AMB", 0, "Dry goods", "Ambient", ""},
    };
    const long id = order();
    int line = 0;
    for (const Row &r : rows) {
        ++line;
        const long product = long(insert(
            QStringLiteral("INSERT INTO tblProduct (ProductRef, ProductName, ProductCatID, "
                           "SecHarvType, StorageID, UnitWeight) VALUES ($1, $1, $2, "
                           "NULLIF($3, ''), NULLIF($4, ''), 2) RETURNING ProductID"),
            {QStringLiteral("P%1").arg(line), category, QString::fromLatin1(r.type),
             QString::fromLatin1(r.storage)}));
        db.data_db().execute(QStringLiteral("INSERT INTO tblOrderDet (OrderID, LineID, ProductID, "
                                            "ProductCatID, Quantity, SumWeight, SumPCost) "
                                            "VALUES ($1, $2, $3, $4, 1, 2, 5)"),
                             {id, line, product, r.catID});
    }

    auto f = window(false);
    desk::OpenRequest request;
    request.selected = Variant(qint64(id));
    ASSERT_TRUE(f->open(request)) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    f->show();
    f->SSTab1()->setCurrentIndex(2);
    const grid::EditableTreeModel &g = f->logic().gridModel();
    ASSERT_EQ(g.topRowCount(), int(std::size(rows)));
    for (int i = 0; i < int(std::size(rows)); ++i) {
        SCOPED_TRACE(i);
        const QModelIndex row = g.topRow(i);
        EXPECT_EQ(g.text(row, QStringLiteral("ProductRef")), QStringLiteral("P%1").arg(i + 1));
        EXPECT_EQ(g.text(row, QStringLiteral("FA Type")), QString::fromLatin1(rows[i].shownType));
        EXPECT_EQ(g.text(row, QStringLiteral("Storage")),
                  QString::fromLatin1(rows[i].shownStorage));
        EXPECT_EQ(g.text(row, QStringLiteral("Product Category")),
                  QString::fromLatin1(rows[i].shownCategory));
    }
}

// A tab's grid keeps the widths and hidden columns the user left: its layout file lists every
// column in the grid's order, without a sort, and the next opening of the order shows them.
TEST_F(OrderForm, TheProductTabKeepsItsColumnLayoutForTheNextOpening)
{
    QTemporaryDir home;
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    const long id = order();
    desk::OpenRequest request;
    request.selected = Variant(qint64(id));
    QStringList keys;
    QString file;
    {
        auto f = window(false);
        ASSERT_TRUE(f->open(request)) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        f->SSTab1()->setCurrentIndex(2);
        grid::EditableTreeModel &g = f->logic().gridModel();
        for (int c = 0; c < g.columnCount(0); ++c)
            keys << g.columnKey(0, c);
        g.setColumnWidth(0, QStringLiteral("ProductName"), 217);
        g.setColumnHidden(0, QStringLiteral("Storage"), true);
        f->logic().saveLayout();
        file = f->logic().layoutFile(2);
        f->close();
    }
    const grid::GridLayout saved = grid::GridLayout::load(file);
    ASSERT_EQ(saved.bands.size(), 1);
    QStringList savedKeys;
    for (const grid::GridLayout::Column &c : saved.bands[0].columns)
        savedKeys << c.key;
    EXPECT_EQ(savedKeys, keys);
    EXPECT_TRUE(saved.bands[0].sortColumn.isEmpty());

    auto f = window(false);
    ASSERT_TRUE(f->open(request)) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    f->SSTab1()->setCurrentIndex(2);
    const grid::EditableTreeModel &g = f->logic().gridModel();
    EXPECT_EQ(g.column(0, QStringLiteral("ProductName"))->width, 217);
    EXPECT_TRUE(g.column(0, QStringLiteral("Storage"))->hidden);
    EXPECT_FALSE(g.column(0, QStringLiteral("ProductRef"))->hidden);
    f->close();
    qputenv("XDG_DATA_HOME", before);
}

TEST_F(OrderForm, WorkflowButtonsGoThroughTheHookAndNewOrderStartsEmpty)
{
    const long id = order();
    auto f = window(true);
    desk::OpenRequest request;
    request.selected = Variant(qint64(id));
    ASSERT_TRUE(f->open(request));
    EXPECT_TRUE(f->cmdAction(6)->isEnabled());
    f->cmdAction_Click(6);
    EXPECT_EQ(commands, QList<int>{6});
    f->cmdAction_Click(2);
    EXPECT_EQ(f->status()->text(), QStringLiteral("New Order"));
    EXPECT_EQ(f->txtFields(0)->text(), QString());
    EXPECT_EQ(f->logic().mode(), desk::common::EditMode::AddNew);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRecordLocks")), 0);

    // The clerk types the agency's number and leaves the box: the agency is looked up.
    f->show();
    f->activateWindow();
    QApplication::setActiveWindow(f.get());
    f->cmbFields(1)->setFocus();
    QTest::keyClicks(f->cmbFields(1), QStringLiteral("123"));
    f->txtFields(5)->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(f->cmbFields(1)->currentText(), QStringLiteral("00123"));
    EXPECT_EQ(f->txtFields(4)->text(), QStringLiteral("Pantry 00123"));
    EXPECT_EQ(f->txtFields(5)->text(), QStringLiteral("Pat"));
    f->cmdAction_Click(0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrder")), 2)
        << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(f->isVisible());
}

// A command shows what it changed before it goes on to ask the clerk anything: the new order it
// saved first, with its reference and state, and a state it moved on, with its caption.
TEST_F(OrderForm, ACommandShowsWhatItChangedBeforeItAsks)
{
    std::unique_ptr<frmOrder> f;
    std::function<void()> act;
    QString seen;
    OrderLogic::Services s = orderServices();
    s.runCommand = [&](int) {
        act();
        seen = f->txtFields(0)->text() + QLatin1Char('|') + f->status()->text();
        return false;
    };
    f = std::make_unique<frmOrder>(s);
    newOrderFor(*f, QStringLiteral("123"));
    ASSERT_EQ(f->status()->text(), QStringLiteral("New Order"));
    act = [&] { ASSERT_TRUE(f->logic().SaveOrder()); };
    f->cmdAction_Click(7);
    const QString ref =
        dataValue(QStringLiteral("SELECT OrderRef FROM tblOrder ORDER BY OrderID DESC LIMIT 1"))
            .toString();
    ASSERT_FALSE(ref.isEmpty()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(seen, ref + QStringLiteral("|Waiting to be Released"));

    act = [&] {
        db.data_db().execute(QStringLiteral("UPDATE tblOrder SET ReleasedDate = LOCALTIMESTAMP "
                                            "WHERE OrderRef = $1"),
                             {ref});
        f->logic().ShowOrderStatus();
    };
    f->cmdAction_Click(13);
    EXPECT_EQ(seen, ref + QStringLiteral("|Waiting to be Picked"));
}

// Tab from the agency typed goes on to the next box, not back up to the clerk; an agency that
// is not on file, an empty box and one typed and rubbed out again keep the focus.
TEST_F(OrderForm, TabFromTheAgencyGoesOnToItsName)
{
    agency(QStringLiteral("A1"));
    const struct
    {
        const char *typed;
        bool rubbedOut;
        const char *next;
        const char *message;
    } cases[] = {{"A1", false, "txtFields_4", nullptr},
                 {"", false, "cmbFields_1", nullptr},
                 {"ZZ9", false, "cmbFields_1", "Agency not on file!"},
                 {"X", true, "cmbFields_1", nullptr}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        dialogs.clear();
        auto f = window(false);
        desk::OpenRequest request;
        request.selected = Variant(QStringLiteral("NewOrder"));
        ASSERT_TRUE(f->open(request)) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        quiv::test::focusIn(f.get(), f->cmbFields(1));
        QTest::keyClicks(QApplication::focusWidget(), QLatin1String(c.typed));
        if (c.rubbedOut)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        EXPECT_EQ(quiv::test::controlName(QApplication::focusWidget()), QLatin1String(c.next));
        EXPECT_EQ(dialogs.texts(),
                  c.message ? QStringList{QLatin1String(c.message)} : QStringList());
    }
}

// A new order without a ship via, left for another tab, is refused and shows the General tab
// again with the focus in the ship via box, for the first click and for every further one.
TEST_F(OrderForm, ANewOrderWithoutAShipViaBringsBackItsBox)
{
    db.data_db().execute(QStringLiteral("DELETE FROM tblCode WHERE CodeTypeID = 'OrdShipVia'"));
    auto f = window(false);
    newOrderFor(*f, QStringLiteral("123"));
    ASSERT_EQ(f->txtFields(4)->text(), QStringLiteral("Pantry 00123"));
    QTabBar *tabs = f->SSTab1()->tabBar();
    for (const int tab : {2, 1, 2}) {
        SCOPED_TRACE(tab);
        dialogs.clear();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(tab).center());
        QApplication::processEvents();
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("You must enter a Ship Via!")});
        EXPECT_EQ(f->SSTab1()->currentIndex(), 0);
        EXPECT_TRUE(f->cmbFields(2)->isVisible());
        EXPECT_EQ(quiv::test::controlName(QApplication::focusWidget()),
                  QLatin1String("cmbFields_2"));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrder")), 0);
}

// An order whose agency box is empty, typed in or not, lets the clerk go to another window of
// the program, by the keys or by a click, and close it; the window left stays behind.
TEST_F(OrderForm, AnEmptyAgencyBoxLetsTheClerkLeaveTheWindow)
{
    for (const bool rubbedOut : {false, true}) {
        SCOPED_TRACE(rubbedOut);
        QMainWindow main;
        auto *area = new QMdiArea(&main);
        main.setCentralWidget(area);
        auto *f = new frmOrder(orderServices());
        desk::OpenRequest request;
        request.selected = Variant(QStringLiteral("NewOrder"));
        ASSERT_TRUE(f->open(request)) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        QMdiSubWindow *order = area->addSubWindow(f);
        auto *box = new QLineEdit;
        QMdiSubWindow *other = area->addSubWindow(box);
        main.show();
        QApplication::setActiveWindow(&main);
        area->setActiveSubWindow(order);
        f->cmbFields(1)->setFocus();
        if (rubbedOut) {
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("X"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backspace);
            dialogs.queueNo(); // not saved on leaving
        }
        QApplication::processEvents();
        ASSERT_TRUE(f->cmbFields(1)->hasFocus());

        area->activateNextSubWindow(); // Ctrl+F6, Ctrl+Tab
        QApplication::processEvents();
        EXPECT_EQ(area->activeSubWindow(), other);
        EXPECT_TRUE(box->hasFocus());

        // Back in the order, a click into the other window leaves it too.
        area->setActiveSubWindow(order);
        f->cmbFields(1)->setFocus();
        QApplication::processEvents();
        QTest::mouseClick(box, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(area->activeSubWindow(), other);
        EXPECT_TRUE(box->hasFocus());
        EXPECT_FALSE(dialogs.wasShown(QStringLiteral("Agency not on file!")));
        dialogs.clear();
    }
}

} // namespace

namespace {

TEST_F(OrderForm, TheSiteRelabelsAndHidesTheLabelsOfItsFields)
{
    db.data_db().execute(QStringLiteral(
        "INSERT INTO tblField (FormName, LabelChange, DataVisible, LabelName, LabelNumber, "
        "LabelDescription, DataName, DataNumber) VALUES "
        "('frmOrder', 1, 1, 'Label1', 20, 'Skids', 'txtFields', 11), "
        "('frmOrder', 0, 0, 'Label1', 21, '', 'cmbFields', 3)"));
    const long id = order(QString());
    auto f = window(false);
    desk::OpenRequest request;
    request.selected = Variant(qint64(id));
    ASSERT_TRUE(f->open(request)) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    f->show();
    QStringList shown;
    for (const QLabel *label : f->findChildren<QLabel *>())
        if (label->isVisible())
            shown << label->text();
    EXPECT_TRUE(shown.contains(QStringLiteral("Skids"))) << shown.join(u'|').toStdString();
    EXPECT_FALSE(shown.contains(QStringLiteral("Pallets")));
    EXPECT_FALSE(shown.contains(QStringLiteral("Pick Up By")));
    EXPECT_FALSE(f->cmbFields(3)->isVisible());
}

// Each row of the site's layout changes the widgets it names and no other, against an opening
// of the same order without any.
TEST_F(OrderForm, EachFieldRowChangesOnlyTheWidgetsItNames)
{
    const long id = order(QString());
    const auto seen = [&] {
        auto f = window(false);
        desk::OpenRequest request;
        request.selected = Variant(qint64(id));
        EXPECT_TRUE(f->open(request)) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        f->show();
        const QList<SeenWidget> widgets = seenWidgets(f.get());
        f->logic().Form_Unload();
        return widgets;
    };
    const QList<SeenWidget> before = seen();
    const QStringList expected = addFieldRows(
        db.data_db(), QStringLiteral("frmOrder"),
        {
            // A caption for the label beside the field.
            {"'Label1', 20, 1, 'Skids', 'txtFields', 11, 1",
             {QStringLiteral("label 'Pallets' reads 'Skids'")}},
            // A hidden field with its label.
            {"'Label1', 21, 0, '', 'cmbFields', 3, 0",
             {QStringLiteral("cmbFields_3 hidden"), QStringLiteral("label 'Pick Up By' hidden")}},
            // A row without a label hides its field, whose label goes with it, and captions
            // nothing; "none" in small letters too.
            {"'NONE', 5, 1, 'Never', 'txtFields', 6, 0",
             {QStringLiteral("txtFields_6 hidden"), QStringLiteral("label 'Agency Size' hidden")}},
            {"'none', 6, 1, 'Never', 'txtFields', 7, 1", {}},
            // The array's name in any case.
            {"'Label1', 7, 0, '', 'TXTFIELDS', 8, 0",
             {QStringLiteral("txtFields_8 hidden"), QStringLiteral("label 'Site Size' hidden")}},
            // The order keeps its check boxes, and its tabs, whatever the rows say.
            {"'Label1', 2, 1, 'Kept', 'chkFields', 2, 0", {}},
            {"'Label1', 9, 1, 'Stops', 'ssTab1', 1, 0", {}},
            {"'Label1', 999, 1, 'Far', 'txtFields', 999, 0", {}},
        });
    const QStringList changes = seenChanges(before, seen());
    EXPECT_EQ(changes, expected) << changes.join(u'|').toStdString();
}

} // namespace

namespace {

// An order opened, whether into the window while it is put away or while it is on screen, puts
// the clerk in its Clerk box; a new order in its agency box.
TEST_F(OrderForm, AnOpenedOrderStartsInItsClerkBox)
{
    const long first = order();
    const long second = order(QStringLiteral("OrderRef = '5002'"));
    auto f = window(false);
    const auto open = [&](const Variant &selected) {
        desk::OpenRequest request;
        request.selected = selected;
        EXPECT_TRUE(f->open(request)) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        f->show();
        QApplication::setActiveWindow(f.get());
        EXPECT_TRUE(QTest::qWaitForWindowActive(f.get()));
        QApplication::processEvents();
        return quiv::test::controlName(QApplication::focusWidget());
    };
    EXPECT_EQ(open(Variant(qint64(first))), QStringLiteral("txtFields_1"));
    f->cmdAction(0)->setFocus();
    EXPECT_EQ(open(Variant(qint64(second))), QStringLiteral("txtFields_1"));
    f->hide();
    EXPECT_EQ(open(Variant(qint64(first))), QStringLiteral("txtFields_1"));
    f->hide();
    EXPECT_EQ(open(Variant(QStringLiteral("NewOrder"))), QStringLiteral("cmbFields_1"));
}

TEST_F(OrderForm, AnOpenerNamingTheCreditTabOpensTheOrderThere)
{
    const long id = order(QString());
    auto f = window(false);
    desk::OpenRequest request;
    request.selected = Variant(qint64(id));
    request.pass.insert(QStringLiteral("PassTab"), 7);
    ASSERT_TRUE(f->open(request)) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(f->SSTab1()->currentIndex(), 7);
    EXPECT_EQ(f->logic().currentTab(), 7);
}

// The order form's road past a record lock, as the windows take it: what a refused order leaves
// on screen and in the lock table, then what the next openings show.
TEST_F(OrderForm, ALockedOrderIsRefusedAndTheFormHoldsNothingOfIt)
{
    const long mine = order();
    const long bobs = order(QStringLiteral("OrderRef = '5002'"));
    db.data_db().execute(QStringLiteral("INSERT INTO tblRecordLocks (TableName, UserName, "
                                        "DateLocked, KeyField1) VALUES ('tblOrder', 'bob', "
                                        "'2025-03-05', $1)"),
                         {QString::number(bobs)});
    const auto annsLocks = [this] {
        QStringList keys;
        for (Recordset r = db.data_db().query(
                 QStringLiteral("SELECT KeyField1 FROM tblRecordLocks WHERE UserName = 'ann' "
                                "ORDER BY KeyField1"));
             !r.eof(); r.MoveNext())
            keys.append(r.Fields(0).toString());
        return keys;
    };
    const auto opening = [](const Variant &selected) {
        desk::OpenRequest r;
        r.selected = selected;
        return r;
    };
    auto f = window(false);

    // A first opening refused: a message, nothing shown, nothing held.
    EXPECT_FALSE(f->open(opening(Variant(qint64(bobs)))));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Record locked by bob.")});
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(annsLocks().isEmpty());
    EXPECT_TRUE(f->logic().passSelected().isEmpty());
    // An opening that names no order has none to show again: no blank window.
    dialogs.clear();
    EXPECT_FALSE(f->open(opening(Variant())));
    EXPECT_FALSE(f->isVisible());
    EXPECT_TRUE(annsLocks().isEmpty());
    EXPECT_EQ(f->logic().orderID(), 0);

    // An order opened and shown, then a locked one asked for: the one on screen stays, with its
    // lock and its edits; the refused one leaves nothing.
    ASSERT_TRUE(f->open(opening(Variant(qint64(mine)))));
    f->show();
    EXPECT_EQ(annsLocks(), QStringList{QString::number(mine)});
    QTest::keyClicks(f->txtFields(5), QStringLiteral("Sam"));
    const QString contact = f->txtFields(5)->text();
    dialogs.clear();
    EXPECT_FALSE(f->open(opening(Variant(qint64(bobs)))));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Record locked by bob.")});
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->logic().orderID(), mine);
    // The context commands read the order on screen from it, not the refused one.
    EXPECT_EQ(f->logic().passSelected().toLong(), mine);
    EXPECT_EQ(f->txtFields(0)->text(), QStringLiteral("5001"));
    EXPECT_EQ(f->txtFields(5)->text(), contact);
    EXPECT_EQ(annsLocks(), QStringList{QString::number(mine)});
    // ... and is saved as the order it is.
    ASSERT_TRUE(f->logic().SaveOrder()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrder WHERE OrderID = $1 AND "
                                   "ContactName = $2"),
                    {mine, contact}),
              1);

    // Once bob has let it go, the order opens, in place of the one shown before.
    db.data_db().execute(QStringLiteral("DELETE FROM tblRecordLocks WHERE UserName = 'bob'"));
    ASSERT_TRUE(f->open(opening(Variant(qint64(bobs)))));
    EXPECT_EQ(f->logic().orderID(), bobs);
    EXPECT_EQ(f->txtFields(0)->text(), QStringLiteral("5002"));
    EXPECT_EQ(annsLocks(), QStringList{QString::number(bobs)});
}

} // namespace

namespace {

// A credit memo abandoned at the question for the credited order closes its window, and
// nothing more is asked of it.
TEST_F(OrderForm, ACreditMemoAbandonedAtItsOrderQuestionClosesWithoutAnotherQuestion)
{
    QMainWindow main;
    auto *area = new QMdiArea(&main);
    main.setCentralWidget(area);
    auto *f = new frmOrder(orderServices());
    desk::OpenRequest request;
    request.selected = Variant(QStringLiteral("NewCreditMemo"));
    ASSERT_TRUE(f->open(request)) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    QMdiSubWindow *memo = area->addSubWindow(f);
    main.show();
    QApplication::setActiveWindow(&main);
    area->setActiveSubWindow(memo);
    f->cmbFields(1)->setFocus();
    QApplication::processEvents();
    dialogs.clear();
    dialogs.queueInput(QStringLiteral("ZZZ999"));
    dialogs.queueInput(QString()); // Cancel
    // The agency's reference as its list shows it: the box's own choice follows the look-up.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("00123"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    const QString asked = QStringLiteral("Please enter the order reference that is being credited.");
    EXPECT_EQ(dialogs.texts(),
              (QStringList{asked, QStringLiteral("This order is not for this agency!"), asked}))
        << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(memo->isVisible());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrder")), 0);
}

} // namespace
