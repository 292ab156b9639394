// Shaped lists of three levels and sibling bands in the standard list window: rows under the
// right parents, band labels, the layout of every band kept, Ctrl+F and row opening deep down.
#include "desk/lists/frmSearch.h"
#include "desk/shell/FormRegistry.h"
#include "grid/BandTreeModel.h"
#include "grid/BandTreeView.h"
#include "grid/GridLayout.h"
#include "platform/settings/Settings.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/desk/common/ListServices.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTest>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::lists;

namespace {

// Orders, their lines with the grants applied to each line, and their payments.
const QString kShape = QStringLiteral(
    "SHAPE {SELECT OrderID, OrderRef, AgencyName FROM (VALUES (1, 'A-1', 'North'), "
    "(2, 'B-2', 'South'), (3, 'C-3', 'East')) AS o(OrderID, OrderRef, AgencyName)} AS Order "
    "APPEND ((SHAPE {SELECT OrderDetID, OrderID, Item FROM (VALUES (10, 1, 'Beans'), "
    "(11, 1, 'Rice'), (20, 2, 'Milk')) AS d(OrderDetID, OrderID, Item)} AS OrderDet "
    "APPEND ({SELECT GrantName, OrderDetID, CrateID FROM (VALUES ('Grant X', 10, 'Blue Crate'), "
    "('Grant Y', 11, 'Red Crate'), ('Grant Z', 10, NULL), ('Grant W', 99, NULL)) "
    "AS g(GrantName, OrderDetID, CrateID)} AS OrderDetGrant "
    "RELATE 'OrderDetID' TO 'OrderDetID') AS OrderDetGrant) AS OrderDet "
    "RELATE 'OrderID' TO 'OrderID') AS OrderDet, "
    "({SELECT OrderID, PayDate, Amount FROM (VALUES (1, DATE '2024-03-01', 5.5), "
    "(3, DATE '2024-03-02', 7.25)) AS p(OrderID, PayDate, Amount)} AS OrderPay "
    "RELATE 'OrderID' TO 'OrderID') AS OrderPay");

class BandList : public test::CommonDb
{
protected:
    void SetUp() override
    {
        CommonDb::SetUp();
        settings::setConfigRoot(configDir.path());
    }

    std::unique_ptr<frmSearch> open()
    {
        SearchServices s = test::listServicesOn(services(), db, layouts, registry);
        s.status = [this](const QString &text) { status.append(text); };
        s.showForm = [](QWidget *, bool) {};
        auto w = std::make_unique<frmSearch>(s);
        ListProperties l = w->logic().list();
        l.PassName = QStringLiteral("GrantLines");
        l.PassColID = QStringLiteral("OrderDetID");
        l.PassConnect = db.dataConnect();
        l.PassForm = QStringLiteral("frmOrderLine");
        l.PassCAP = {QStringLiteral("Orders Inquiry for Order : A-1")};
        l.PassSQL = {kShape};
        w->logic().setList(l);
        w->resize(900, 500);
        w->show();
        w->Setup_Grid();
        return w;
    }

    // The lines under a row as "kind:text" (L label, H captions, D first shown value).
    static QStringList lines(const grid::BandTreeModel &m, const QModelIndex &row)
    {
        QStringList out;
        for (int r = 0; r < m.rowCount(row); ++r) {
            const QModelIndex i = m.index(r, 0, row);
            const char *kind[] = {"D", "H", "L"};
            out.append(QString::fromLatin1(kind[m.lineKind(i)]) + u':' + i.data().toString());
        }
        return out;
    }

    QTemporaryDir configDir;
    QTemporaryDir layouts;
    QStringList status;
    FormRegistry registry;
};

TEST_F(BandList, RowsShowUnderTheirParentsWithLabelsFormatsAndHiddenKeys)
{
    auto w = open();
    ASSERT_TRUE(w->showsBands());
    grid::BandTreeModel &m = *w->treeModel();
    ASSERT_EQ(m.bandCount(), 4);
    EXPECT_EQ(status.last(), QStringLiteral("3 Records"));
    w->setBandCaption(1, QStringLiteral("Items"));
    w->setBandCaption(2, QStringLiteral("Grants Applied to Items"));
    w->setBandCaption(3, QStringLiteral("Payments"));

    // Keys hidden in every band; dates and money as the flat list shows them.
    EXPECT_TRUE(m.column(0, QStringLiteral("OrderID"))->hidden);
    EXPECT_TRUE(m.column(2, QStringLiteral("CrateID"))->hidden);
    EXPECT_EQ(m.visibleColumns(1).size(), 1);

    ASSERT_EQ(m.topRowCount(), 3);
    const QModelIndex a = m.topRow(0);
    EXPECT_EQ(lines(m, a), (QStringList{"L:Items", "H:Item", "D:Beans", "D:Rice", "L:Payments",
                                        "H:Pay Date", "D:03/01/2024"}));
    EXPECT_EQ(lines(m, m.topRow(1)), (QStringList{"L:Items", "H:Item", "D:Milk"}));
    EXPECT_EQ(lines(m, m.topRow(2)), (QStringList{"L:Payments", "H:Pay Date", "D:03/02/2024"}));
    const QModelIndex beans = m.childRow(a, 0, 1);
    EXPECT_EQ(lines(m, beans),
              (QStringList{"L:Grants Applied to Items", "H:Grant Name", "D:Grant X", "D:Grant Z"}));
    EXPECT_EQ(lines(m, m.childRow(a, 1, 1)),
              (QStringList{"L:Grants Applied to Items", "H:Grant Name", "D:Grant Y"}));
    // A label spans the view; the grant that relates to no line shows nowhere.
    EXPECT_TRUE(w->treeSearch->isFirstColumnSpanned(0, a));
    EXPECT_EQ(m.allRows().size(), 3 + 3 + 2 + 3);

    // Opening a row widens the columns its bands' captions and values need.
    w->treeSearch->expand(a);
    QCoreApplication::processEvents();
    const QFontMetrics metrics(w->treeSearch->font());
    EXPECT_GE(w->treeSearch->columnWidth(0),
              w->treeSearch->indentation()
                  + metrics.horizontalAdvance(QStringLiteral("03/01/2024")));

    // The arrow keys pass over the caption lines.
    m.setActiveRow(a);
    QTest::keyClick(w->treeSearch, Qt::Key_Down);
    EXPECT_EQ(m.activeRow(), beans);
    QTest::keyClick(w->treeSearch, Qt::Key_Up);
    EXPECT_EQ(m.activeRow(), a);

    // Type-ahead walks the rows shown.
    QTest::keyClick(w->treeSearch, Qt::Key_C);
    EXPECT_EQ(m.value(m.activeRow(), QStringLiteral("OrderRef")).toString(), "C-3");
}

TEST_F(BandList, EveryBandIsReadWithOneStatement)
{
    PgConnection &conn = db.data_db();
    grid::BandTreeModel m;
    m.setConnection(&conn);
    const qint64 before = conn.statementCount();
    m.bind(kShape);
    EXPECT_EQ(conn.statementCount() - before, 4);
    EXPECT_THROW(m.bind(QStringLiteral("SHAPE {SELECT 1 AS a} APPEND ({SELECT 1 AS b} RELATE "
                                       "'a' TO 'nothing')")),
                 std::exception);
    EXPECT_EQ(m.bandCount(), 0);
}

TEST_F(BandList, CtrlFFindsAHiddenValueTwoBandsDownAndTheRowOpensWithItsOwnKey)
{
    QList<OpenRequest> requests;
    registry.add(QStringLiteral("frmOrderLine"), [&](const OpenRequest &r) -> QWidget * {
        requests.append(r);
        return new QWidget;
    });
    auto w = open();
    grid::BandTreeModel &m = *w->treeModel();

    dialogs.queueInput(QStringLiteral("blue CRATE"));
    QTest::keyClick(w->treeSearch, Qt::Key_F, Qt::ControlModifier);
    const QModelIndex found = m.activeRow();
    ASSERT_EQ(m.bandOf(found), 2);
    EXPECT_EQ(m.value(found, QStringLiteral("GrantName")).toString(), QStringLiteral("Grant X"));
    EXPECT_TRUE(w->treeSearch->isExpanded(m.parentRow(found)));
    EXPECT_EQ(m.markedRow(), found);

    QTest::keyClick(w->treeSearch, Qt::Key_Return);
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].selected.toLong(), 10);

    // A top row has no line key: the user is told.
    m.setActiveRow(m.topRow(2));
    QTest::keyClick(w->treeSearch, Qt::Key_Return);
    EXPECT_EQ(requests.size(), 1);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("This row does not activate any forms!"));
}

TEST_F(BandList, SortOrderAndHiddenColumnsOfEveryBandComeBackOnReopening)
{
    const QString file = layouts.filePath(QStringLiteral("OrdersInquiryforOrder0.ugd"));
    {
        auto w = open();
        grid::BandTreeModel &m = *w->treeModel();
        grid::BandTreeView &v = *w->treeSearch;
        EXPECT_FALSE(QFileInfo::exists(file));
        // Two clicks on OrderRef's header: band 0 descending.
        QHeaderView *h = v.header();
        const int ref = int(m.visibleColumns(0).indexOf(m.columnIndex(0, "OrderRef")));
        for (int i = 0; i < 2; ++i)
            QTest::mouseClick(h->viewport(), Qt::LeftButton, {},
                              QPoint(h->sectionViewportPosition(ref) + 5, h->height() / 2));
        EXPECT_TRUE(QFileInfo::exists(file));
        ASSERT_EQ(m.value(m.topRow(0), QStringLiteral("OrderRef")).toString(), "C-3");
        EXPECT_EQ(h->sortIndicatorSection(), ref);
        EXPECT_EQ(h->sortIndicatorOrder(), Qt::DescendingOrder);

        // A click on the lines' header line sorts every order's lines; rows stay put.
        const QModelIndex a = m.topRow(2);
        v.expand(a);
        const QModelIndex header = m.index(0, 0, a);
        ASSERT_EQ(m.lineKind(header), grid::BandTreeModel::HeaderLine);
        for (int i = 0; i < 2; ++i)
            QTest::mouseClick(v.viewport(), Qt::LeftButton, {}, v.visualRect(header).center());
        EXPECT_EQ(m.value(m.childRow(a, 0, 1), QStringLiteral("Item")).toString(), "Rice");
        EXPECT_EQ(m.lineKind(v.currentIndex()), grid::BandTreeModel::DataLine);
        EXPECT_EQ(m.value(m.topRow(2), QStringLiteral("OrderRef")).toString(), "A-1");

        // Dragging AgencyName's header to the front.
        h->moveSection(1, 0);
        EXPECT_EQ(m.columnKey(0, m.visibleColumns(0)[0]), QStringLiteral("AgencyName"));
        EXPECT_EQ(h->sortIndicatorSection(), 1);
    }
    // What the file holds of the payments band: its date hidden.
    grid::GridLayout layout = grid::GridLayout::load(file);
    ASSERT_EQ(layout.bands.size(), 4);
    for (grid::GridLayout::Column &c : layout.bands[3].columns)
        if (c.key == QLatin1String("PayDate"))
            c.hidden = true;
    std::swap(layout.bands[3].columns[1], layout.bands[3].columns[2]);
    ASSERT_TRUE(layout.save(file));

    auto w = open();
    grid::BandTreeModel &m = *w->treeModel();
    EXPECT_EQ(m.value(m.topRow(0), QStringLiteral("OrderRef")).toString(), "C-3");
    EXPECT_EQ(m.sortColumn(1), m.columnIndex(1, "Item"));
    EXPECT_TRUE(m.sortDescending(1));
    EXPECT_EQ(m.value(m.childRow(m.topRow(2), 0, 1), QStringLiteral("Item")).toString(), "Rice");
    EXPECT_EQ(w->treeSearch->header()->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(m.columnKey(0, m.visibleColumns(0)[0]), QStringLiteral("AgencyName"));
    EXPECT_TRUE(m.column(3, QStringLiteral("PayDate"))->hidden);
    EXPECT_EQ(m.visibleColumns(3), QList<int>{m.columnIndex(3, "Amount")});
    EXPECT_EQ(m.columnOrder(3), (QList<int>{0, 2, 1}));
    EXPECT_TRUE(m.column(0, QStringLiteral("OrderID"))->hidden);
}

} // namespace

// A check-box column shows a box in every band it is in, ticked for a true value, and no text;
// a column with a value list shows the item's text for its value, its own text for a value the
// list lacks. Both hold over a new binding; an empty list shows the values again.
TEST_F(BandList, CheckBoxAndValueListColumnsHoldInEveryBandAndBinding)
{
    const QString shape = QStringLiteral(
        "SHAPE {SELECT DepositID, ARClosed FROM (VALUES (1, 1), (2, 0)) AS d(DepositID, ARClosed)}"
        " AS Deposit APPEND ({SELECT DepositID, ARClosed, GrantID AS \"Grant\" FROM (VALUES "
        "(1, 1, 7), (1, 0, 9), (2, NULL, NULL)) AS p(DepositID, ARClosed, GrantID)} AS Apply "
        "RELATE 'DepositID' TO 'DepositID') AS Apply");
    grid::BandTreeModel m;
    m.setConnection(&db.data_db());
    m.setCheckBoxColumn(QStringLiteral("arclosed"));
    m.setColumnValueList(QStringLiteral("Grant"), {{Variant(7), QStringLiteral("Youth : G7")}});
    for (int binding = 0; binding < 2; ++binding) {
        SCOPED_TRACE(binding);
        m.bind(shape);
        ASSERT_EQ(m.topRowCount(), 2);
        const struct
        {
            QModelIndex row;
            Qt::CheckState closed;
            const char *grant; // nullptr: the band has no such column
        } rows[] = {
            {m.topRow(0), Qt::Checked, nullptr},
            {m.topRow(1), Qt::Unchecked, nullptr},
            {m.childRow(m.topRow(0), 0), Qt::Checked, "Youth : G7"},
            {m.childRow(m.topRow(0), 1), Qt::Unchecked, "9"},
            {m.childRow(m.topRow(1), 0), Qt::Unchecked, ""},
        };
        for (const auto &r : rows) {
            const QModelIndex closed = m.cellIndex(r.row, QStringLiteral("ARClosed"));
            ASSERT_TRUE(closed.isValid());
            EXPECT_EQ(closed.data(Qt::CheckStateRole).value<Qt::CheckState>(), r.closed);
            EXPECT_EQ(closed.data().toString(), QString());
            EXPECT_FALSE(m.flags(closed).testFlag(Qt::ItemIsUserCheckable)) << "read-only";
            if (r.grant) {
                EXPECT_EQ(m.cellIndex(r.row, QStringLiteral("Grant")).data().toString(),
                          QLatin1String(r.grant));
            }
        }
    }
    m.setColumnValueList(QStringLiteral("Grant"), {});
    EXPECT_EQ(m.cellIndex(m.childRow(m.topRow(0), 0), QStringLiteral("Grant")).data().toString(),
              QStringLiteral("7"));
}
