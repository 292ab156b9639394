// The review list of the web orders and its batch over the ticked rows.
#include "desk/orders/review/OnlineOrderList.h"
#include "dataserver/review/OrderReview.h"
#include "desk/lists/frmSearch.h"
#include "desk/orders/review/Registration.h"
#include "desk/shell/FormRegistry.h"
#include "grid/GridView.h"
#include "platform/settings/Settings.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/desk/common/ListServices.h"
#include "tests/desk/common/ProgramContext.h"
#include "tests/fixtures/StockRows.h"

#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>

#include <algorithm>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::orders;
using namespace quiv::review;

namespace {

// Drives the review window from opening, through ticking, to the batch run, and reads the outcome
// back from tblOrder. SetUp stocks one product, order() writes web orders for it, and shown() and
// tick() read and set the check column through the grid. The batch gets a callback that notes the
// orders it is asked for and passes them on to the real review hook. One window serves the whole
// test, because asking for the list again returns the one already open.
class OnlineOrderListTest : public test::CommonDb
{
protected:
    void SetUp() override
    {
        CommonDb::SetUp();
        // Must come before a list is opened, as searchServices() hands the window the batch
        // actions of this same context.
        registerOnlineOrderList(test::programContext());
        // Points the settings at a temporary folder, so the test neither reads nor changes those
        // of the machine it runs on.
        settings::setConfigRoot(configDir.path());
        wh = rows.warehouse();
        cat = rows.category(QStringLiteral("Dry"));
        agency = rows.agency(QStringLiteral("AG-1"));
        exec(QStringLiteral("INSERT INTO tblAgencyXProdCat (AgencyID, ProductCatID) VALUES (%1, "
                            "%2)")
                 .arg(agency)
                 .arg(cat));
        // With pick locations in use the batch asks for a review without committing stock, which
        // the callback in the test checks.
        exec("UPDATE tblFoodBank SET UsePickLocations = 1, AutoApplyGrants = 0");
        beans = rows.product(QStringLiteral("BEANS"), cat, 1);
        exec("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES ('Storage', 'DRY', "
             "'Dry')");
        exec(QStringLiteral("UPDATE tblProduct SET StorageID = 'DRY' WHERE ProductID = %1")
                 .arg(beans));
        const long log = rows.receipt(wh, QStringLiteral("R-1"));
        test::StockRows::Line line;
        // One receipt of 100 units, all free. The test's five orders take 2 each, 10 in all, so no
        // review can fail for want of stock.
        line.logID = log;
        line.productID = beans;
        line.categoryID = cat;
        line.requested = line.received = 100;
        rows.line(line);
        exec(QStringLiteral("UPDATE tblLogDet SET SumOnHand = 100, SumOnHold = 0, SumCommitted = "
                            "0 WHERE LogID = %1")
                 .arg(log));
    }

    void TearDown() override
    {
        // The window goes before the base closes down. Left to its parent, host, it would outlive
        // CommonDb::TearDown, since members are destroyed after that. Deleting is harmless if no
        // list was opened, as the pointer is then null.
        delete list.data();
        CommonDb::TearDown();
    }

    void exec(const QString &sql) { db.data_db().execute(sql); }
    void exec(const char *sql) { exec(QString::fromUtf8(sql)); }

    // An order with one line; complete and unreviewed is what the portal leaves.
    long order(const QString &ref, bool complete, bool reviewed)
    {
        const long id = rows.order(agency, wh, false, QStringLiteral("2026-12-20"));
        // The CASE has no ELSE, so an order that is not reviewed gets a NULL date, which is what
        // reviewed() tests for.
        db.data_db().execute(
            QStringLiteral("UPDATE tblOrder SET OrderRef = $2, EnteredBy = 'OOL ORDER', "
                           "EntryComplete = $3, ReviewedDate = CASE WHEN $4 THEN "
                           "TIMESTAMP '2026-12-01 10:00' END WHERE OrderID = $1"),
            {qint64(id), ref, Variant(complete ? 1 : 0), Variant(reviewed)});
        rows.orderLine(id, beans, cat, 2);
        return id;
    }

    lists::SearchServices searchServices()
    {
        lists::SearchServices s = test::listServicesOn(services(), db, layouts, registry);
        // The review button starts the routine registered in the test program's context.
        s.batchActions = &test::programContext().batchActions();
        return s;
    }

    // Order refs of the list, with "+" for a ticked box and "-" for an empty one.
    QStringList shown()
    {
        grid::GridView &g = *list->gridSearch;
        // Both calls are needed before rowCount(): the first waits for the query, the second
        // brings in rows not yet fetched. Without them the list could look shorter than it is.
        g.waitForLoad();
        g.fetchAll();
        const int ref = g.columnIndex(QStringLiteral("Order Ref"));
        const int box = g.columnIndex(lists::kExtraColumn);
        QStringList out;
        for (int row = 0; row < g.rowCount(); ++row)
            out << (g.cellValue(row, box).toBool() ? QStringLiteral("+") : QStringLiteral("-"))
                       + g.cellText(row, ref);
        // Sorting makes the result independent of the grid's order. "+" sorts before "-", so
        // ticked rows come first: with W-2 ticked the result is +W-2, -W-1, -W-3.
        out.sort();
        return out;
    }

    // Does not wait for loading, so call shown() first. A reference that is not in the grid ticks
    // nothing and gives no sign of it.
    void tick(const QString &ref)
    {
        grid::GridView &g = *list->gridSearch;
        for (int row = 0; row < g.rowCount(); ++row)
            if (g.cellText(row, g.columnIndex(QStringLiteral("Order Ref"))) == ref)
                g.setCellValue(row, g.columnIndex(lists::kExtraColumn), Variant(true));
    }

    bool reviewed(long id)
    {
        return !dataValue(
                    QStringLiteral("SELECT ReviewedDate FROM tblOrder WHERE OrderID = %1").arg(id))
                    .isNull();
    }

    // Can be built from db here because base class members are constructed before those of this
    // class.
    test::StockRows rows{db};
    QTemporaryDir configDir, layouts, folder;
    FormRegistry registry;
    QWidget host;
    QPointer<lists::frmSearch> list;
    long wh = 0, cat = 0, agency = 0, beans = 0;
};

TEST_F(OnlineOrderListTest, ListsCompleteUnreviewedOrdersAndReviewsExactlyTheTickedOnes)
{
    const long w1 = order(QStringLiteral("W-1"), true, false);
    const long w2 = order(QStringLiteral("W-2"), true, false);
    const long w3 = order(QStringLiteral("W-3"), true, false);
    order(QStringLiteral("W-4"), false, false); // still being entered on the portal
    order(QStringLiteral("W-5"), true, true);   // reviewed already

    list = ListOOLOrdersForReview(searchServices(), OrderListOptions{}, &host);
    ASSERT_TRUE(list);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Review Orders "));
    EXPECT_EQ(list->logic().list().PassName, QStringLiteral("OOLOrders"));
    // Every row has its box, none ticked; the review button alone, tied to the batch routine.
    EXPECT_EQ(shown(), (QStringList{"-W-1", "-W-2", "-W-3"}));
    // Stays valid through the second call below, since that returns the same window.
    grid::GridView &g = *list->gridSearch;
    EXPECT_EQ(g.caption(g.columnIndex(lists::kExtraColumn)), QStringLiteral("  Review?  "));
    EXPECT_TRUE(g.isColumnHidden(g.columnIndex(QStringLiteral("Confirmed"))));
    EXPECT_EQ(list->cmdAction[0]->text(), QStringLiteral("&1 Review"));
    EXPECT_TRUE(list->cmdAction[0]->isEnabled());
    for (int i = 1; i < 5; ++i)
        EXPECT_TRUE(list->cmdAction[size_t(i)]->isHidden()) << i;

    // The command again: the same window, filled afresh, one check column.
    tick(QStringLiteral("W-2"));
    EXPECT_EQ(ListOOLOrdersForReview(searchServices(), OrderListOptions{}, &host), list.data());
    // Counted before shown() waits for the load, so a check column added by the refill itself
    // would show as a difference.
    const int columns = g.columnCount();
    EXPECT_EQ(shown(), (QStringList{"-W-1", "-W-2", "-W-3"}));
    EXPECT_EQ(g.columnCount(), columns);
    // The visual index is the place on screen, which may differ from the column's index in the
    // grid.
    EXPECT_EQ(g.horizontalHeader()->visualIndex(g.columnIndex(lists::kExtraColumn)), 0);

    tick(QStringLiteral("W-1"));
    tick(QStringLiteral("W-3"));
    const QList<OnlineOrderBatch::Row> walked = reviewRows(*list);
    // All three rows come back, ticked or not; leaving out the unticked ones is up to the batch.
    ASSERT_EQ(walked.size(), 3);
    for (const OnlineOrderBatch::Row &r : walked) {
        EXPECT_EQ(r.ticked, r.orderID != w2) << r.orderID;
        EXPECT_EQ(r.agencyID, agency);
    }

    OrderReview::Services rs;
    rs.data = data.get();
    rs.dialogs = &dialogs;
    const auto hook = OrderReview::reviewHook(rs, QStringLiteral("ann"), folder.path());
    QList<long> asked;
    OnlineOrderBatch::Services s;
    s.common = services();
    s.reviewOrder = [&](long id, bool commit) {
        asked << id;
        EXPECT_FALSE(commit); // pick locations in use: stock is checked, not committed
        return hook(id, commit, false, {});
    };
    dialogs.clear();
    EXPECT_TRUE(ReviewSelectedOOLOrders(s, *list))
        << dialogs.texts().join(QLatin1Char('|')).toStdString();
    // The batch may take the rows in any grid order, so the numbers are sorted before they are
    // compared.
    std::sort(asked.begin(), asked.end());
    // W-2 is missing here, so the batch dropped it before the review and did not merely have it
    // refused.
    EXPECT_EQ(asked, (QList<long>{w1, w3}));
    EXPECT_TRUE(reviewed(w1));
    EXPECT_FALSE(reviewed(w2));
    EXPECT_TRUE(reviewed(w3));
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Done Reviewing Orders!")));
    // The review replaces the portal's 'OOL ORDER' with the reviewer's name and a suffix.
    EXPECT_EQ(dataValue(QStringLiteral("SELECT EnteredBy FROM tblOrder WHERE OrderID = %1").arg(w1))
                  .toString(),
              QStringLiteral("ann-OOLO"));

    // Refilled, the list no longer holds the reviewed orders.
    ListOOLOrdersForReview(searchServices(), OrderListOptions{}, &host);
    EXPECT_EQ(shown(), QStringList{"-W-2"});
}

} // namespace
