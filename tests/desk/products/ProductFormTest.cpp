#include "desk/products/frmProduct.h"
#include "grid/EditableTreeView.h"
#include "tests/desk/products/ProductFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::test;
using desk::products::frmProduct;
using desk::products::ProductLogic;

namespace {

class ProductForm : public ProductDb
{
protected:
    std::unique_ptr<frmProduct> window()
    {
        ProductLogic::Services s;
        s.common = services(QStringLiteral("ann"));
        s.hasForm = [](const QString &) { return false; };
        return std::make_unique<frmProduct>(s);
    }
};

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
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("Lentils"));
    EXPECT_TRUE(f->logic().booChanged);
    f->SSTab1()->setCurrentIndex(5);
    EXPECT_FALSE(f->logic().booChanged);
    EXPECT_EQ(dataValue(QStringLiteral("SELECT ProductName FROM tblProduct WHERE ProductID = "
                                       "1520"))
                  .toString(),
              QStringLiteral("Lentils"));
    EXPECT_TRUE(f->gridOpen()->isVisible());
    EXPECT_EQ(f->addButton()->text(), QStringLiteral("&Add Memo"));
    f->addButton()->click();
    f->gridOpen()->commitEdit();
    f->SSTab1()->setCurrentIndex(0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblProductMemo WHERE ProductID = 1520 "
                                   "AND UserID = 'ann'")),
              1);
    EXPECT_FALSE(f->gridOpen()->isVisible());

    f->close();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRecordLocks")), 0);
}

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
    const auto labelOf = [&](QWidget *control) -> QLabel * {
        for (QLabel *l : f->findChildren<QLabel *>())
            if (l->buddy() == control)
                return l;
        return nullptr;
    };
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
    EXPECT_TRUE(f->chkFields(13)->isVisible());
    EXPECT_EQ(labelOf(f->txtFields(1))->text(), QStringLiteral("Name"));
}

TEST_F(ProductForm, OnlyAnotherWindowOfTheProgramAsksOnLeavingAndACloseAlwaysAsks)
{
    QMainWindow main;
    auto *area = new QMdiArea(&main);
    main.setCentralWidget(area);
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
    ASSERT_TRUE(f->logic().booChanged);
    dialogs.clear();

    // Another program takes the focus and gives it back: nothing is asked.
    QEvent away(QEvent::ApplicationDeactivate);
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
                                               .arg(f->logic().txtFields[0])));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblProduct WHERE ProductName = "
                                   "'Lentils'")),
              0);

    // The close asks all the same; Yes (and the new product's check) stores it.
    dialogs.clear();
    dialogs.queueYes();
    dialogs.queueYes();
    product->close();
    EXPECT_EQ(dialogs.texts().value(0), QStringLiteral("Do you want to save changes?"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblProduct WHERE ProductName = "
                                   "'Lentils'")),
              1);
    EXPECT_FALSE(product->isVisible());
}

} // namespace
