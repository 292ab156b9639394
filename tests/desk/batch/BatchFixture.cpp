/*
 * Seeds the test database with an agency, a product and a stock receipt, and gives batch tests the
 * services and grid helpers they run on. batchServices wraps listServices with a fixed clock and a
 * print recorder, while readyOrder adds orders that draw on the receipt made in SetUp. SetUp
 * therefore has to run first, because the ids it stores go into those later rows.
 */
#include "tests/desk/batch/BatchFixture.h"

#include "database/routines/Creators.h"
#include "desk/batch/Registration.h"
#include "desk/lists/frmSearch.h"
#include "grid/GridView.h"
#include "platform/settings/Settings.h"
#include "tests/desk/common/ListServices.h"
#include "tests/desk/common/ProgramContext.h"

namespace quiv::test {

void BatchDb::SetUp()
{
    ReceivingDb::SetUp();
    // The test program keeps no object for its registrations alone.
    desk::batch::registerBatchActions(test::programContext());
    settings::setConfigRoot(configDir.path());
    routines::RoutineContext ctx;
    routines::CreateInventoryViews(db.data_db(), ctx);
    agency = shipViaAgency(QStringLiteral("A1"));
    product = rows.product(QStringLiteral("P-1"), cat, 2.0);
    stockLog = rows.receipt(wh, QStringLiteral("R-STOCK"), QStringLiteral("Receipt"), donor);
    rows.line({stockLog, product, cat, 100, 100});
}

void BatchDb::TearDown()
{
    // Goes before the base teardown because the lists' services were built on db.
    desk::batch::forgetBatchLists(listWindows);
    ReceivingDb::TearDown();
}

desk::lists::SearchServices BatchDb::listServices(const QString &user, Dialogs *answers)
{
    desk::lists::SearchServices s = listServicesOn(services(user), db, layouts, registry);
    // The list buttons start the routines registered in the test program's context.
    s.batchActions = &test::programContext().batchActions();
    // A null answers keeps the dialogs that services(user) supplied.
    if (answers)
        s.dialogs = answers;
    s.warehouseID = wh;
    return s;
}

desk::batch::BatchServices BatchDb::batchServices(const QString &user, Dialogs *answers)
{
    desk::batch::BatchServices s;
    s.list = listServices(user, answers);
    s.now = [] { return QDateTime(QDate(2024, 6, 30), QTime(10, 0)); };
    // Captures the fixture, so the services must not outlive it. printResult is read at each
    // print, so a test can still change the outcome after building them.
    s.printReport = [this](const QString &file, const QString &formula) {
        printed.append(file + QLatin1Char('|') + formula);
        return printResult;
    };
    return s;
}

long BatchDb::readyOrder(const QString &ref, const QDate &pickup, bool released)
{
    // The CASE has no ELSE, so an order that is not released gets a NULL ReleasedDate.
    const long order = long(
        insert(QStringLiteral("INSERT INTO tblOrder (OrderRef, AgencyID, WarehouseID, OrderType, "
                              "PickUpDate, ReviewedDate, ReleasedDate, PickedUp, EnteredBy) "
                              "VALUES ($1, $2, $3, 'Order', $4, '2024-06-01', "
                              "CASE WHEN $5 = 1 THEN DATE '2024-06-01' END, 0, 'ann') "
                              "RETURNING OrderID"),
               {ref, Variant(agency), Variant(wh), Variant(pickup.startOfDay()),
                Variant(released ? 1 : 0)}));
    // 2 units at 2.0 each make the line's 4.0, and the placement below repeats the same figures.
    const long line = rows.orderLine(order, product, cat, 2, 4.0);
    rows.placement({stockLog, product, cat, wh, dock, 0, 2, 2.0, line});
    return order;
}

QStringList BatchDb::listed(desk::lists::frmSearch &w, const QString &refColumn, bool tickedOnly)
{
    grid::GridView &g = *w.gridSearch;
    g.waitForLoad();
    g.fetchAll();
    const QList<int> ticked = w.checkedRows();
    QStringList out;
    for (int row = 0; row < g.rowCount(); ++row)
        if (!tickedOnly || ticked.contains(row))
            out << g.cellText(row, g.columnIndex(refColumn));
    // Sorted as text, so the result says nothing about the order on screen; expected lists must be
    // in ascending order, such as G-1, H-1.
    out.sort();
    return out;
}

void BatchDb::tick(desk::lists::frmSearch &w, const QString &refColumn, const QStringList &refs)
{
    grid::GridView &g = *w.gridSearch;
    g.waitForLoad();
    g.fetchAll();
    // Writes every row, so earlier ticks outside refs are cleared. A reference that is not listed
    // is passed over silently.
    for (int row = 0; row < g.rowCount(); ++row)
        g.setCellValue(row, g.columnIndex(desk::lists::kExtraColumn),
                       Variant(refs.contains(g.cellText(row, g.columnIndex(refColumn)))));
}

} // namespace quiv::test
