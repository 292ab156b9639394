/*
 * Seeds the database that the food-box tests start from and builds the logic objects they drive.
 * SetUp inserts in dependency order, because each later row uses keys kept from earlier ones:
 * categories before products, products before the bill line and its choice. The row helpers write
 * straight to the tables, and the form builders wire callbacks that record into the fixture's own
 * fields. Those callbacks hold the fixture's pointer, so a logic object must not outlive it.
 */
#include "tests/desk/orders/foodbox/FoodBoxFixture.h"

#include "dataserver/PgConnection.h"

namespace quiv::test {

using desk::orders::foodbox::BOMLogic;
using desk::orders::foodbox::FBOLogic;

void FoodBoxDb::SetUp()
{
    CommonDb::SetUp();
    // Must be set before a form looks up its data folder, so that grid layouts land in the
    // temporary directory and not in the real user's.
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    addUser(QStringLiteral("ann"), QStringLiteral("CLERKS"));
    addUser(QStringLiteral("bob"), QStringLiteral("CLERKS"));
    addUser(QStringLiteral("cal"), QStringLiteral("DRIVERS"));
    // The right goes to the group, not to a person, so ann and bob get it through CLERKS while cal
    // in DRIVERS does not. If the menu name were missing from tblMenu, the SELECT would insert
    // nothing and raise no error.
    db.sys_db().execute(QStringLiteral("INSERT INTO tblMenuGroup (GroupID, MenuID, SysID) "
                                       "SELECT 'CLERKS', MenuID, 1 FROM tblMenu "
                                       "WHERE MenuName = 'mnuMaintFBOrders'"));
    warehouse = rows.warehouse(QStringLiteral("Main"));
    foodBoxCat = rows.category(QStringLiteral("Food Box"));
    dryCat = rows.category(QStringLiteral("Dry"));
    box = product(QStringLiteral("BOX1"), foodBoxCat);
    beans = product(QStringLiteral("BEANS"), dryCat, QStringLiteral("UnitWeight = 2"));
    bulk = product(QStringLiteral("BULK"), dryCat, QStringLiteral("UnitWeight = 10"));
    beansLine = line(box, QStringLiteral("Beans"), 2);
    choice(beansLine, beans, bulk, 1);
}

long FoodBoxDb::product(const QString &ref, long category, const QString &assignments)
{
    const long id = long(insert(QStringLiteral("INSERT INTO tblProduct (ProductRef, ProductName, "
                                               "ProductCatID, UnitWeight, Packing) VALUES ($1, "
                                               "$2, $3, 1, '12 x 1') RETURNING ProductID"),
                                {ref, ref.toLower() + QStringLiteral(" product"), category}));
    // The text is spliced in as the SET list, so it must be valid SQL; only the key is bound.
    // "UnitWeight = 2" replaces the 1 inserted above.
    if (!assignments.isEmpty())
        exec(QStringLiteral("UPDATE tblProduct SET ") + assignments
                 + QStringLiteral(" WHERE ProductID = $1"),
             {id});
    return id;
}

long FoodBoxDb::line(long parent, const QString &description, const Variant &quantityPer)
{
    return long(
        insert(QStringLiteral("INSERT INTO tblBOMDet (ParentProductID, Description, "
                              "QuantityPer, Comment) VALUES ($1, $2, $3, 'c') "
                              "RETURNING BOMDetID"),
               {parent, description, quantityPer.isEmpty() ? Variant::null() : quantityPer}));
}

void FoodBoxDb::choice(long line, long product, long makeFrom, const Variant &priority)
{
    // Both categories are read from tblProduct in the same statement, so they cannot disagree with
    // the products. With makeFrom 0, $4 is null, the LEFT JOIN matches nothing and the make-from
    // columns stay null. An unknown product inserts no row.
    exec(QStringLiteral("INSERT INTO tblBOMDetDet (BOMDetID, ProductID, ProductCatID, Priority, "
                        "Comment, MakeFromProductID, MakeFromProductCatID) SELECT $1, p.ProductID, "
                        "p.ProductCatID, $3, 'pick first', m.ProductID, m.ProductCatID FROM "
                        "tblProduct p LEFT JOIN tblProduct m ON m.ProductID = $4 "
                        "WHERE p.ProductID = $2"),
         {line, product, priority.isEmpty() ? Variant::null() : priority,
          makeFrom ? Variant(makeFrom) : Variant::null()});
}

long FoodBoxDb::fbo(const QString &ref, long product, int ordered, int shipped,
                    const QString &status)
{
    // The status is stored as given and is not derived from the quantities, so a test can have a
    // completed order with boxes still to ship.
    return long(insert(QStringLiteral("INSERT INTO tblFBO (FBOrderRef, ParentProductID, "
                                      "WarehouseID, FBOrderDate, OrderQuantity, ShippedQuantity, "
                                      "SumWeight, Status) VALUES ($1, $2, $3, '2025-03-05', $4, "
                                      "$5, 12.5, $6) RETURNING FBOID"),
                       {ref, product, warehouse, ordered, shipped, status}));
}

long FoodBoxDb::tied(long logID, long fboLine, int quantity, long orderDetID)
{
    StockRows::Placement p;
    p.logID = logID;
    p.productID = beans;
    p.categoryID = dryCat;
    p.warehouseID = warehouse;
    p.quantity = quantity;
    p.fboDetID = fboLine;
    p.orderDetID = orderDetID;
    return rows.placement(p);
}

qint64 FoodBoxDb::count(const QString &sql, const QList<Variant> &params)
{
    return dataValue(sql, params).toLong();
}

void FoodBoxDb::exec(const QString &sql, const QList<Variant> &params)
{
    db.data_db().execute(sql, params);
}

BOMLogic::Services FoodBoxDb::bomServices()
{
    BOMLogic::Services s;
    s.common = services();
    // Keeps the offered keys in the query's order, cleared first so that they are those of the
    // latest list. The answer is pickedParent as it stands at the call, so a test sets it
    // beforehand.
    s.pickList = [this](const QString &name, const QString &sql) {
        EXPECT_EQ(name, QStringLiteral("BOM Parent"));
        offered.clear();
        for (Recordset r = db.data_db().query(sql); !r.eof(); r.MoveNext())
            offered.append(r.Fields(QStringLiteral("ReturnID")).toLong());
        return pickedParent;
    };
    s.printReport = [this](const QString &file, const QString &formula) {
        printed.append(file + QLatin1Char('|') + formula);
    };
    return s;
}

std::unique_ptr<BOMLogic> FoodBoxDb::bom(const Variant &selected)
{
    auto logic = std::make_unique<BOMLogic>(bomServices());
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value; a
    // refused open fails the test but still hands back the object.
    EXPECT_TRUE(logic->open(selected));
    return logic;
}

FBOLogic::Services FoodBoxDb::fboServices(const QString &user)
{
    FBOLogic::Services s;
    s.common = services(user);
    s.common.warehouseID = warehouse;
    return s;
}

std::unique_ptr<FBOLogic> FoodBoxDb::fboForm(const QString &user)
{
    auto logic = std::make_unique<FBOLogic>(fboServices(user));
    logic->Form_Load();
    return logic;
}

std::unique_ptr<FBOLogic> FoodBoxDb::opened(const Variant &selected, const QString &user)
{
    // Form_Load has already run when the order is opened. On a refusal the dialogs shown so far
    // are added to the failure message.
    auto logic = fboForm(user);
    EXPECT_TRUE(logic->open(selected)) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    return logic;
}

} // namespace quiv::test
