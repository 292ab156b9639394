/*
 * Builds the data for the recurring-order tests and reads the results back. Batches and lines are
 * written with plain SQL instead of through the form, so a test can start from any stored state
 * and check the form's work independently of its code. SetUp must run first, since the other
 * helpers use the warehouse and product keys it fills in. Forms are built in stages: roServices
 * gathers what a form needs, roForm loads it and opened shows a batch in it.
 */
#include "tests/desk/orders/recurring/RecurringFixture.h"

#include "dataserver/PgConnection.h"

namespace quiv::test {

using desk::orders::recurring::ROLogic;

void RecurringDb::SetUp()
{
    CommonDb::SetUp();
    // Must be set before the first form is made, so that grid layouts left in the real user's
    // folder can't influence a test.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    addUser(QStringLiteral("ann"), QStringLiteral("CLERKS"));
    addUser(QStringLiteral("bob"), QStringLiteral("CLERKS"));
    addUser(QStringLiteral("cal"), QStringLiteral("DRIVERS"));
    // Gives the right to the CLERKS group, so ann and bob have it and cal, a driver, does not. The
    // menu is looked up by name; were it absent, this would insert nothing and the forms would
    // refuse everybody.
    db.sys_db().execute(QStringLiteral("INSERT INTO tblMenuGroup (GroupID, MenuID, SysID) "
                                       "SELECT 'CLERKS', MenuID, 1 FROM tblMenu "
                                       "WHERE MenuName = 'mnuActionsRecur'"));
    warehouse = rows.warehouse(QStringLiteral("Main"));
    foodBoxCat = rows.category(QStringLiteral("Food Box"));
    dryCat = rows.category(QStringLiteral("Dry"));
    a1 = rows.agency(QStringLiteral("A1"));
    a2 = rows.agency(QStringLiteral("A2"));
    a3 = rows.agency(QStringLiteral("A3"));
    p1 = rows.product(QStringLiteral("P1"), dryCat, 1);
    p2 = rows.product(QStringLiteral("P2"), dryCat, 1);
    box = rows.product(QStringLiteral("BOX"), foodBoxCat, 1);
    // Names follow from the references, such as "p1 name" for P1, so tests can tell a product's
    // name from its reference.
    exec(QStringLiteral("UPDATE tblProduct SET ProductName = lower(ProductRef) || ' name'"));
}

long RecurringDb::batch(const QString &ref, const QString &assignments)
{
    const long id = long(insert(QStringLiteral("INSERT INTO tblRO (RORef, WarehouseID, "
                                               "EnteredDate, CreatedBy, BatchDate) VALUES ($1, "
                                               "$2, '2025-03-05', 'zed', '2025-03-05') "
                                               "RETURNING ROID"),
                                {ref, warehouse}));
    // The assignments are SQL text placed after SET, for example "FBOsDone = 1, OrdersDone = 1".
    // They come in a second statement, so they can also replace the values inserted above.
    if (!assignments.isEmpty())
        exec(QStringLiteral("UPDATE tblRO SET ") + assignments + QStringLiteral(" WHERE ROID = $1"),
             {id});
    return id;
}

void RecurringDb::line(long roID, long agencyID, long productID, int quantity)
{
    exec(QStringLiteral("INSERT INTO tblRODet (ROID, AgencyID, ProductID, OrderQuantity) "
                        "VALUES ($1, $2, $3, $4)"),
         {roID, agencyID, productID, quantity});
}

void RecurringDb::lines(long roID, const QList<long> &agencies, const QList<long> &products,
                        int first)
{
    // Agencies form the outer loop: for A1, A2 and P1, P2 starting at 1, the quantities are
    // A1/P1=1, A1/P2=2, A2/P1=3 and A2/P2=4.
    for (long agency : agencies)
        for (long product : products)
            line(roID, agency, product, first++);
}

qint64 RecurringDb::count(const QString &sql, const QList<Variant> &params)
{
    return dataValue(sql, params).toLong();
}

void RecurringDb::exec(const QString &sql, const QList<Variant> &params)
{
    db.data_db().execute(sql, params);
}

void RecurringDb::stock(long productID, int units, double unitWeight)
{
    // Receipt and location are named after the product's key, so different products don't share
    // either.
    const long log = rows.receipt(warehouse, QStringLiteral("R%1").arg(productID));
    rows.line({log, productID, dryCat, units, units});
    // Sets the totals directly, with nothing on hold or committed, so all the units are free.
    exec(QStringLiteral("UPDATE tblLogDet SET SumOnHand = $2, SumOnHold = 0, SumCommitted = "
                        "0 WHERE LogID = $1"),
         {log, units});
    rows.placement({log, productID, dryCat, warehouse,
                    rows.location(warehouse, QStringLiteral("L%1").arg(productID)), 0, units,
                    unitWeight});
}

QStringList RecurringDb::quantities(long roID)
{
    QStringList out;
    for (Recordset r = db.data_db().query(
             QStringLiteral("SELECT a.AgencyRef || '/' || p.ProductRef || '=' || d.OrderQuantity "
                            "FROM tblRODet d JOIN tblAgency a ON a.AgencyID = d.AgencyID JOIN "
                            "tblProduct p ON p.ProductID = d.ProductID WHERE d.ROID = $1 "
                            "ORDER BY a.AgencyRef, p.ProductRef"),
             {roID});
         !r.eof(); r.MoveNext())
        out.append(r.Fields(0).toString());
    return out;
}

QString RecurringDb::lockHolder(long roID)
{
    // Several locks on one batch would come back joined, as in "ann,bob", so comparing with one
    // name also rules out a second holder. Without a lock the result is NULL, which the tests
    // compare with an empty string.
    return dataValue(QStringLiteral("SELECT string_agg(UserName, ',') FROM tblRecordLocks "
                                    "WHERE TableName = 'tblRO' AND KeyField1 = $1"),
                     {QString::number(roID)})
        .toString();
}

ROLogic::Services RecurringDb::roServices(const QString &user)
{
    ROLogic::Services s;
    s.common = services(user);
    s.common.warehouseID = warehouse;
    // Records the request instead of printing. The lambda keeps a pointer to the fixture, so a
    // form must not outlive it.
    s.printReport = [this](const QString &file, const QString &formula) {
        printed.append(file + QLatin1Char('|') + formula);
    };
    return s;
}

std::unique_ptr<ROLogic> RecurringDb::roForm(const QString &user)
{
    auto logic = std::make_unique<ROLogic>(roServices(user));
    logic->Form_Load();
    return logic;
}

std::unique_ptr<ROLogic> RecurringDb::opened(const Variant &selected, const QString &user)
{
    auto logic = roForm(user);
    // This is EXPECT because the ASSERT macros work only in functions that return void. After a
    // refusal the test is marked as failed, with the dialog texts as the reason, but it still gets
    // the form and runs on.
    EXPECT_TRUE(logic->open(selected)) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    return logic;
}

} // namespace quiv::test
