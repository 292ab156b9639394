#include "desk/orders/line/frmOrderDet.h"
#include "grid/GridLayout.h"
#include "tests/desk/orders/line/OrderLineFixture.h"

#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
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
