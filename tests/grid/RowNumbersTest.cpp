// The numbers down the left of a grid count its rows from the top as the user sees them, and
// their column keeps its place when no row is shown, so the headers and filter boxes stay over
// their columns.
#include "grid/GridView.h"

#include <QHeaderView>
#include <QList>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

using namespace quiv;
using namespace quiv::grid;

namespace {

Recordset agencies()
{
    return Recordset::fromRows({QStringLiteral("AgencyID"), QStringLiteral("AgencyName")},
                               {{3, "Hope Pantry"}, {1, "Bethel Kitchen"}, {2, "Grace Shelter"}});
}

QStringList rowNumbers(const GridView &view)
{
    QStringList numbers;
    for (int r = 0; r < view.model()->rowCount(); ++r)
        numbers << view.model()->headerData(r, Qt::Vertical).toString();
    return numbers;
}

TEST(RowNumbers, CountTheRowsFromTheTopAfterASortAndAFilter)
{
    GridView view;
    view.setRecordset(agencies());
    view.show();
    const QStringList oneToThree{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    ASSERT_EQ(rowNumbers(view), oneToThree);

    view.sortByColumn(1, Qt::AscendingOrder);
    ASSERT_TRUE(view.waitForLoad());
    ASSERT_EQ(view.cellText(0, 1), QStringLiteral("Bethel Kitchen"));
    EXPECT_EQ(rowNumbers(view), oneToThree);
    view.sortByColumn(0, Qt::DescendingOrder);
    ASSERT_TRUE(view.waitForLoad());
    ASSERT_EQ(view.cellText(0, 0), QStringLiteral("3"));
    EXPECT_EQ(rowNumbers(view), oneToThree);

    view.setColumnFilter(1, QStringLiteral("el"));
    ASSERT_TRUE(view.waitForLoad());
    ASSERT_EQ(view.rowCount(), 2); // Bethel Kitchen, Grace Shelter
    EXPECT_EQ(rowNumbers(view), (QStringList{QStringLiteral("1"), QStringLiteral("2")}));
}

TEST(RowNumbers, TheirColumnKeepsItsWidthWhenNoRowIsShown)
{
    QWidget window;
    auto *layout = new QVBoxLayout(&window);
    auto *view = new GridView;
    layout->addWidget(view);
    auto *filters = new GridFilterRow(view, &window);
    layout->insertWidget(0, filters);
    view->setRecordset(agencies());
    window.resize(500, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QCoreApplication::processEvents();
    filters->relayout();
    const int width = view->verticalHeader()->width();
    ASSERT_GT(width, 0);
    const int header = view->horizontalHeader()->mapTo(&window, QPoint()).x();
    ASSERT_NE(filters->box(1), nullptr);
    const int box = filters->box(1)->mapTo(&window, QPoint()).x();

    const struct
    {
        const char *what;
        std::function<void()> empty;
    } cases[] = {
        {"a filter that matches nothing",
         [&] { view->setColumnFilter(1, QStringLiteral("zz")); }},
        {"a statement without rows",
         [&] {
             view->setColumnFilter(1, QString());
             view->setRecordset(
                 Recordset::fromRows({QStringLiteral("AgencyID"), QStringLiteral("AgencyName")},
                                     QList<QList<Variant>>{}));
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        c.empty();
        ASSERT_TRUE(view->waitForLoad());
        ASSERT_EQ(view->rowCount(), 0);
        QCoreApplication::processEvents();
        filters->relayout();
        EXPECT_EQ(view->verticalHeader()->width(), width);
        EXPECT_EQ(view->horizontalHeader()->mapTo(&window, QPoint()).x(), header);
        ASSERT_NE(filters->box(1), nullptr);
        EXPECT_EQ(filters->box(1)->mapTo(&window, QPoint()).x(), box);
    }
}

} // namespace
