// The warehouse transfer list: which transfers each query holds, the transfer lines beneath them
// and the kept window, over the test's business schema.
#include "desk/lists/TransferLists.h"
#include "desk/lists/frmSearch.h"
#include "desk/shell/FormRegistry.h"
#include "grid/BandTreeModel.h"
#include "grid/BandTreeView.h"
#include "platform/settings/Settings.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/desk/common/ListServices.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <set>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::lists;

namespace {

// Seeds a business schema with two warehouses, a product, a category and two logs, then checks
// what the transfer list shows for transfers of chosen ages. One test configures a frmSearch by
// hand through setTransferQueries(); the others call Show_WarehouseTransfers(), which hands back
// the same window for as long as that window exists. Results are read from the window's
// BandTreeModel, where the top rows are transfers and the child rows are their lines. Ages count
// back from the fixed day below, and the same day is passed to the code under test, so both sides
// agree on where a period ends.
const QDate kToday(2026, 6, 15);

class TransferList : public test::CommonDb
{
protected:
    // The base SetUp() comes first because the inserts need its database. The settings root points
    // into a temporary directory, which is removed together with the fixture, so a run leaves no
    // settings behind.
    void SetUp() override
    {
        CommonDb::SetUp();
        settings::setConfigRoot(configDir.path());
        from = insert(QStringLiteral("INSERT INTO tblWarehouse (WarehouseName) VALUES ('Main') "
                                     "RETURNING WarehouseID"));
        to = insert(QStringLiteral("INSERT INTO tblWarehouse (WarehouseName) VALUES ('North') "
                                   "RETURNING WarehouseID"));
        product = insert(QStringLiteral("INSERT INTO tblProduct (ProductRef, ProductName) VALUES "
                                        "('P1', 'Beans') RETURNING ProductID"));
        category = insert(QStringLiteral("INSERT INTO tblProductCat (ProductCatName) VALUES "
                                         "('Canned') RETURNING ProductCatID"));
        source = insert(QStringLiteral("INSERT INTO tblLog (LogRef, LogType) VALUES ('R-1', "
                                       "'Receipt') RETURNING LogID"));
        target = insert(QStringLiteral("INSERT INTO tblLog (LogRef, LogType) VALUES ('R-2', "
                                       "'Transfer') RETURNING LogID"));
    }

    // A transfer dated `daysAgo` days before the test's day, at midnight.
    qint64 transfer(const QString &label, int daysAgo, const QString &ref = QStringLiteral("1"),
                    int closed = 1)
    {
        // The label goes into EnteredBy, and the tests use it to find a transfer again, so labels
        // within one test have to differ. The reference is passed as text, which lets a test store
        // one that is not a number. As an example, transfer("d8", 8) is dated 2026-06-07 00:00.
        return insert(QStringLiteral("INSERT INTO tblLogTransfer (TransferRef, TransferDate, "
                                     "FromWarehouseID, ToWarehouseID, EnteredBy, Closed) VALUES "
                                     "($1, $2, $3, $4, $5, $6) RETURNING TransferID"),
                      {ref, Variant(QDateTime(kToday.addDays(-daysAgo), QTime(0, 0))),
                       Variant(from), Variant(to), label, Variant(closed)});
    }

    // The pallet ties a line to its hold state in tblLogDetDet, and newLog names the destination
    // receipt. The receipt's id may be one that tblLog does not hold.
    void line(qint64 transferId, int pallet, qint64 newLog)
    {
        insert(QStringLiteral("INSERT INTO tblLogTransferDet (TransferID, LogID, ProductID, "
                              "ProductCatID, PalletID, Quantity, NewLogID) VALUES ($1, $2, $3, "
                              "$4, $5, 1, $6) RETURNING TransferID"),
               {Variant(transferId), Variant(source), Variant(product), Variant(category),
                Variant(pallet), Variant(newLog)});
    }

    // The callbacks capture the fixture, so a window built on these services must not use them
    // once the test has ended. showForm takes ownership of the form it is given and deletes it at
    // once; nothing may touch a form after it has been shown.
    SearchServices listServices(bool useBarcode)
    {
        SearchServices s = test::listServicesOn(services(), db, layouts, registry);
        s.status = [this](const QString &text) { status.append(text); };
        s.showForm = [this](QWidget *form, bool modal) {
            shownModal.append(modal);
            delete form;
        };
        s.useBarcode = useBarcode;
        return s;
    }

    // The transfers (by who entered them) that each of the three queries lists.
    QList<std::set<QString>> listed(frmSearch &w)
    {
        // Position q in the result belongs to button q. Sets make the comparison independent of
        // row order. The window is left on the third query, so a caller that wants another one has
        // to click its button afterwards.
        QList<std::set<QString>> out;
        for (int q = 0; q < 3; ++q) {
            w.cmdAction[size_t(q)]->click();
            std::set<QString> labels;
            grid::BandTreeModel &m = *w.treeModel();
            for (int r = 0; r < m.topRowCount(); ++r)
                labels.insert(m.value(m.topRow(r), QStringLiteral("EnteredBy")).toString());
            out.append(labels);
            // Transfers and lines show their columns by name, the key columns hidden.
            for (int b = 0; b < m.bandCount(); ++b)
                for (int c : m.visibleColumns(b)) {
                    // A raw field name such as "transferref" fails the first check and a key
                    // column such as "TransferID" fails the second. An empty caption also fails
                    // the first, because it equals its own lower-case form.
                    const QString caption = m.column(b, m.columnKey(b, c))->caption;
                    EXPECT_FALSE(caption == caption.toLower()) << qPrintable(caption);
                    EXPECT_FALSE(caption.endsWith(QLatin1String("id"), Qt::CaseInsensitive))
                        << qPrintable(caption);
                }
        }
        return out;
    }

    QTemporaryDir configDir;
    QTemporaryDir layouts;
    QStringList status;
    FormRegistry registry;
    QList<bool> shownModal;
    qint64 from = 0, to = 0, product = 0, category = 0, source = 0, target = 0;
};

TEST_F(TransferList, EachQueryHoldsItsDaysAndBarcodesAddOpenTransfers)
{
    // The ages sit on both sides of each limit: 7 and 8 days, 30 and 31, 365 and 366. For the
    // fixed day, d7 is 2026-06-08 and still in the first query, while d8 is one day earlier and
    // falls to the second. d366 is expected in none of the three.
    for (const auto &[label, days] :
         {std::pair{"d0", 0}, std::pair{"d7", 7}, std::pair{"d8", 8}, std::pair{"d30", 30},
          std::pair{"d31", 31}, std::pair{"d365", 365}, std::pair{"d366", 366}})
        transfer(QString::fromLatin1(label), days);
    // At 100 days this open transfer belongs to the third query by age, so with bar codes it is
    // expected in the first and the third query at once.
    transfer(QStringLiteral("open100"), 100, QStringLiteral("5"), 0);

    const std::set<QString> recent{"d0", "d7"}, month{"d8", "d30"}, year{"d31", "d365", "open100"};
    for (const bool barcode : {false, true}) {
        SCOPED_TRACE(barcode ? "bar codes" : "no bar codes");
        frmSearch w(listServices(barcode));
        ListProperties l;
        // The queries, the connection and the key column are all filled in before setList()
        // receives the list, and Setup_Grid() runs after that.
        setTransferQueries(l, barcode, kToday);
        l.PassConnect = db.dataConnect();
        l.PassColID = QStringLiteral("TransferID");
        w.logic().setList(l);
        w.Setup_Grid();
        std::set<QString> first = recent;
        if (barcode)
            first.insert(QStringLiteral("open100")); // not closed: listed until it is
        EXPECT_EQ(listed(w), (QList<std::set<QString>>{first, month, year}));
        // Without bar codes the older queries show the whole transfer row.
        w.cmdAction[1]->click();
        // columnIndex() is negative for a column the query does not return. The first query lacks
        // NumPalletTags in both passes, whereas the second has it when bar codes are off.
        EXPECT_EQ(w.treeModel()->columnIndex(0, QStringLiteral("NumPalletTags")) >= 0, !barcode);
        w.cmdAction[0]->click();
        EXPECT_LT(w.treeModel()->columnIndex(0, QStringLiteral("NumPalletTags")), 0);
    }
}

TEST_F(TransferList, ReferencesSortAsNumbersAndATextReferenceKeepsTheListWorking)
{
    // Compared as text, "10" would sort before "9"; as Double values 9 comes before 10. "T-55" has
    // no numeric value, so its cell is null while its row is still listed and counted.
    transfer(QStringLiteral("ten"), 1, QStringLiteral("10"));
    transfer(QStringLiteral("nine"), 2, QStringLiteral("9"));
    transfer(QStringLiteral("typed"), 3, QStringLiteral("T-55"));
    for (const bool barcode : {false, true}) {
        SCOPED_TRACE(barcode ? "bar codes" : "no bar codes");
        frmSearch *w = Show_WarehouseTransfers(listServices(barcode), kToday);
        grid::BandTreeModel &m = *w->treeModel();
        ASSERT_EQ(m.topRowCount(), 3);
        EXPECT_EQ(status.last(), QStringLiteral("3 Records"));
        QMap<QString, Variant> refs;
        for (int r = 0; r < 3; ++r)
            refs.insert(m.value(m.topRow(r), QStringLiteral("EnteredBy")).toString(),
                        m.value(m.topRow(r), QStringLiteral("TransferRef")));
        EXPECT_EQ(m.column(0, QStringLiteral("TransferRef"))->kind, Recordset::FieldKind::Double);
        EXPECT_DOUBLE_EQ(refs.value(QStringLiteral("nine")).toDouble(), 9.0);
        EXPECT_LT(refs.value(QStringLiteral("nine")).toDouble(),
                  refs.value(QStringLiteral("ten")).toDouble());
        EXPECT_TRUE(refs.value(QStringLiteral("typed")).isNull());
        w->close();
    }
}

TEST_F(TransferList, LinesHoldStateAndTheKeptWindowOpensTransfers)
{
    const qint64 held = transfer(QStringLiteral("held"), 1);
    const qint64 free = transfer(QStringLiteral("free"), 1);
    transfer(QStringLiteral("empty"), 1);
    const int heldPallet = 501, freePallet = 502;
    // Both pallets share log, product and category, so the hold flag differs by pallet alone: 501
    // is on hold and 502 is not.
    insert(QStringLiteral("INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, PalletID, "
                          "OnHold) VALUES ($1, $2, $3, $4, 1), ($1, $2, $3, $5, 0) RETURNING "
                          "LogDetDetID"),
           {Variant(source), Variant(product), Variant(category), Variant(heldPallet),
            Variant(freePallet)});
    line(held, heldPallet, target);
    line(free, freePallet, target);
    line(free, freePallet, 999999); // its destination receipt is not on file

    QList<std::pair<QString, OpenRequest>> requests;
    registry.add(QStringLiteral("frmLogTransfer"), [&](const OpenRequest &r) -> QWidget * {
        requests.append({QStringLiteral("frmLogTransfer"), r});
        return new QWidget;
    });
    frmSearch *w = Show_WarehouseTransfers(listServices(true), kToday);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Warehouse Transfers (< 7 days)"));
    // isVisibleTo() tells whether the button would appear if the window were shown, so the check
    // does not depend on the window being on screen.
    EXPECT_FALSE(w->cmdAction[3]->isVisibleTo(w));
    EXPECT_EQ(w->cmdAction[4]->text(), QStringLiteral("   &New Transfer"));
    grid::BandTreeModel &m = *w->treeModel();
    QMap<QString, QModelIndex> rows;
    for (int r = 0; r < m.topRowCount(); ++r)
        rows.insert(m.value(m.topRow(r), QStringLiteral("EnteredBy")).toString(), m.topRow(r));
    ASSERT_EQ(rows.size(), 3);
    const auto hold = [&](const char *label) {
        return m.value(rows.value(QString::fromLatin1(label)), QStringLiteral("On Hold"))
            .toString();
    };
    // One held pallet among its lines is enough to mark the transfer "Y". A transfer without lines
    // gets "N" rather than an empty cell.
    EXPECT_EQ(hold("held"), QStringLiteral("Y"));
    EXPECT_EQ(hold("free"), QStringLiteral("N"));
    EXPECT_EQ(hold("empty"), QStringLiteral("N"));
    const QModelIndex freeRow = rows.value(QStringLiteral("free"));
    // Two lines were stored for this transfer, but the one whose receipt 999999 does not exist is
    // left out, so one child row remains.
    ASSERT_EQ(m.childRowCount(freeRow), 1);
    const QModelIndex freeLine = m.childRow(freeRow, 0);
    EXPECT_EQ(m.value(freeLine, QStringLiteral("Pallet")).toLong(), freePallet);
    EXPECT_EQ(m.value(freeLine, QStringLiteral("FROM LOG")).toString(), QStringLiteral("R-1"));
    EXPECT_EQ(m.value(freeLine, QStringLiteral("ProductName")).toString(), QStringLiteral("Beans"));

    // A transfer row opens the transfer; so does one of its lines, with the transfer's key.
    for (const QModelIndex &row : {freeRow, freeLine}) {
        // Return in the search box acts on the model's active row, so the row has to be set before
        // the key is sent.
        m.setActiveRow(row);
        QTest::keyClick(w->treeSearch, Qt::Key_Return);
    }
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[0].second.selected.toLong(), free);
    EXPECT_EQ(requests[1].second.selected.toLong(), free);
    w->cmdAction[4]->click();
    ASSERT_EQ(requests.size(), 3);
    // A new transfer has no key yet, so the request carries this text in the field that holds the
    // id when an existing transfer is opened.
    EXPECT_EQ(requests[2].second.selected.toString(), QStringLiteral("NewWarehouse Transfers"));

    // Called again: the same window, showing the first query again.
    w->cmdAction[2]->click();
    EXPECT_EQ(Show_WarehouseTransfers(listServices(true), kToday), w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Warehouse Transfers (< 7 days)"));
    EXPECT_EQ(w->treeModel()->topRowCount(), 3);
    EXPECT_TRUE(dialogs.shown().isEmpty());
    delete w;
}

TEST_F(TransferList, TheKeptWindowLivesInTheMainWindowsArea)
{
    QMdiArea area;
    area.show();
    // The host wraps each form in a sub-window that deletes itself, and the form with it, when
    // closed. The lambda refers to the local area, so it must not be called after this test
    // returns.
    registry.setHost([&area](QWidget *form) {
        QMdiSubWindow *sub = area.addSubWindow(form);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->show();
    });
    frmSearch *w = Show_WarehouseTransfers(listServices(false), kToday);
    EXPECT_NE(qobject_cast<QMdiSubWindow *>(w->parentWidget()), nullptr);
    EXPECT_EQ(Show_WarehouseTransfers(listServices(false), kToday), w);
    EXPECT_EQ(area.subWindowList().size(), 1);
    // Closed by the user: the next call builds it again, in the main window's area.
    delete w->parentWidget();
    // Deleting the sub-window destroyed the form inside it, so the old pointer is dangling and has
    // to be replaced here. The call must notice that the window is gone and build another one.
    w = Show_WarehouseTransfers(listServices(false), kToday);
    EXPECT_TRUE(w->isVisible());
    EXPECT_NE(qobject_cast<QMdiSubWindow *>(w->parentWidget()), nullptr);
    EXPECT_EQ(area.subWindowList().size(), 1);
}

} // namespace
