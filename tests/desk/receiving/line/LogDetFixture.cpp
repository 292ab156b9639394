/*
 * Fills the database with the rows the receipt line tests start from and hands out the form's
 * logic on top of them. SetUp keeps the keys of its rows in members, and the helpers read those
 * members, so they work only once it has run. A test makes a receipt, usually gives it a received
 * line, and then opens the logic on it. The received line goes straight into the tables with its
 * placements and its order, past the form's own checks, and the sums are recomputed last.
 */
#include "tests/desk/receiving/line/LogDetFixture.h"

namespace quiv::test {

using desk::receiving::LogDetLogic;

void LogDetDb::SetUp()
{
    CommonDb::SetUp();
    addUser(QStringLiteral("ann"), QStringLiteral("CLERKS"));
    addUser(QStringLiteral("bob"), QStringLiteral("CLERKS"));
    // The rights are picked from tblMenu by name, so a name missing there adds no row and raises
    // no error. The group must be the one ann and bob were added to.
    db.sys_db().execute(QStringLiteral(
        "INSERT INTO tblMenuGroup (GroupID, MenuID, SysID) SELECT 'CLERKS', MenuID, 1 FROM "
        "tblMenu WHERE MenuName IN ('mnuMaintReceiptDet', 'tabReceiptDetLocations', "
        "'tabReceiptDetServiceFees', 'tabReceiptDetMarkup')"));
    warehouse = rows.warehouse(QStringLiteral("Main"));
    location = rows.location(warehouse, QStringLiteral("DOCK"));
    rows.defaultLocation(warehouse, location);
    category = rows.category(QStringLiteral("Dry"));
    unit = insert(QStringLiteral("INSERT INTO tblUnitMeasure (UnitMeasureName) VALUES ('Case') "
                                 "RETURNING UnitMeasureID"));
    donor = rows.donor();
    // This row and the FA category below share the QPRGroup 'G1', which pairs them.
    receiptType = insert(QStringLiteral("INSERT INTO tblReceiptType (ReceiptTypeName, QPRGroup) "
                                        "VALUES ('Donated', 'G1') RETURNING ReceiptTypeID"));
    faCategory = insert(QStringLiteral("INSERT INTO tblA2HProdCat (A2HProdCatName, QPRGroup) "
                                       "VALUES ('Grocery', 'G1') RETURNING A2HProdCatID"));
    // Comes last because product() reads category, unit and faCategory, which would still be 0
    // further up.
    p1 = product(QStringLiteral("P1"), 1.5);
}

long LogDetDb::product(const QString &ref, double unitWeight, long categoryID, bool mixed)
{
    // $1 is used twice, so a product's name equals its reference; that is why tests find "P1" in
    // the name box too. A categoryID of 0 stands for the fixture's own category.
    return long(insert(QStringLiteral("INSERT INTO tblProduct (ProductRef, ProductName, "
                                      "ProductCatID, UnitWeight, MixedProduct, UnitMeasureID, "
                                      "A2HProdCatID) VALUES ($1, $1, $2, $3, $4, $5, $6) "
                                      "RETURNING ProductID"),
                       {ref, qint64(categoryID ? categoryID : category), unitWeight,
                        qint64(mixed ? 1 : 0), qint64(unit), qint64(faCategory)}));
}

long LogDetDb::receipt(const QString &ref, const QString &type)
{
    const long id = rows.receipt(warehouse, ref, type, donor);
    db.data_db().execute(QStringLiteral("UPDATE tblLog SET ReceiptTypeID = $1 WHERE LogID = $2"),
                         {qint64(receiptType), qint64(id)});
    return id;
}

void LogDetDb::receivedLine(long logID, long productID, int quantity, int committed)
{
    StockRows::Line line;
    line.logID = logID;
    line.productID = productID;
    line.categoryID = category;
    line.requested = line.received = quantity;
    rows.line(line);
    // Matches on the receipt alone, so it suits receipts with a single line. A quantity of 10
    // gives a ReceivedWeight of 15, whatever unit weight the product has.
    db.data_db().execute(QStringLiteral("UPDATE tblLogDet SET A2HProdCatID = $1, Weight = 1.5, "
                                        "ReceivedWeight = $2 WHERE LogID = $3"),
                         {qint64(faCategory), quantity * 1.5, qint64(logID)});
    long orderLine = 0;
    auto place = [&](int qty, long orderDetID) {
        StockRows::Placement p;
        p.logID = logID;
        p.productID = productID;
        p.categoryID = category;
        p.warehouseID = warehouse;
        p.locationID = location;
        p.quantity = qty;
        p.weight = 1.5;
        p.orderDetID = orderDetID;
        rows.placement(p);
    };
    // The stock is split by who holds it: 100 with 70 committed becomes one placement of 70 on a
    // new order line and one of 30 on none.
    if (committed > 0) {
        const long order = rows.order(rows.agency(), warehouse);
        orderLine = rows.orderLine(order, productID, category, committed);
        rows.placement(
            {logID, productID, category, warehouse, location, 0, committed, 1.5, orderLine});
    }
    // A fully committed line gets no free placement, rather than one of quantity 0.
    if (quantity > committed)
        place(quantity - committed, 0);
    sums(logID);
}

void LogDetDb::sums(long logID)
{
    db.data_db().execute(QStringLiteral("CALL procUpdateSumLogDet($1, 0)"), {qint64(logID)});
}

std::unique_ptr<LogDetLogic> LogDetDb::form(const QString &user)
{
    LogDetLogic::Services s;
    s.common = services(user);
    // No other window exists for this logic; a test that needs one builds its own Services.
    s.hasForm = [](const QString &) { return false; };
    // Captures the fixture, so the logic must not outlive the test that made it.
    s.headerApprovalCleared = [this](long logID) { headerCleared << QString::number(logID); };
    return std::make_unique<LogDetLogic>(s);
}

std::unique_ptr<LogDetLogic> LogDetDb::opened(long logID, long productID, long categoryID,
                                              const QString &user)
{
    auto logic = form(user);
    LogDetLogic::Opening opening;
    opening.PassSelected = Variant(qint64(logID));
    if (productID == 0) {
        opening.PassSelectedProductID = Variant(QStringLiteral("NewLogDet"));
    } else {
        opening.PassSelectedProductID = Variant(qint64(productID));
        opening.PassSelectedProductCatID = Variant(qint64(categoryID ? categoryID : category));
    }
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value.
    // The logic is therefore returned even when the opening failed.
    EXPECT_TRUE(logic->Pop_frmForm(opening))
        << dialogs.texts().join(QLatin1Char('|')).toStdString();
    return logic;
}

void LogDetDb::settings(const QString &assignments)
{
    // The text is pasted in after SET, so it may hold several assignments separated by commas.
    // Without a WHERE they reach every row of the table.
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET ") + assignments);
}

qint64 LogDetDb::count(const QString &sql, const QList<Variant> &params)
{
    // Returns the first value of any query as an integer, so tests use it for stored quantities as
    // well as for counts.
    return dataValue(sql, params).toLong();
}

} // namespace quiv::test
