#include "desk/products/frmProduct.h"
#include "grid/EditableTreeView.h"
#include "tests/desk/products/ProductFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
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

} // namespace
