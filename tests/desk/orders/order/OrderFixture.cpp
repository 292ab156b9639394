/*
 * Builds the database state and the order form logic that the order tests start from. SetUp goes
 * from users and menu rights to the warehouse, codes, agency and site settings, and keeps the
 * warehouse and agency keys in members that later calls read. Tests then add rows with agency()
 * and order(), and get a form through orderServices(), form() and opened(), each building on the
 * one before. The form's clock and its record of opened windows live in the fixture, so the
 * fixture must outlive each form.
 */
#include "tests/desk/orders/order/OrderFixture.h"

namespace quiv::test {

using desk::orders::OrderLogic;

void OrderDb::SetUp()
{
    CommonDb::SetUp();
    addUser(QStringLiteral("ann"), QStringLiteral("CLERKS"));
    addUser(QStringLiteral("bob"), QStringLiteral("CLERKS"));
    // Menu keys are looked up by name, so a name absent from tblMenu adds no row and raises no
    // error.
    db.sys_db().execute(QStringLiteral(
        "INSERT INTO tblMenuGroup (GroupID, MenuID, SysID) "
        "SELECT 'CLERKS', MenuID, 1 FROM tblMenu WHERE MenuName IN ('mnuMaintOrders', "
        "'mnuActionsOPConfirm', 'mnuActionsOPReviewINet', 'mnuActionsOPRelease', "
        "'mnuActionsOPPick', 'tabOrderProduct', 'tabOrderMiscCharge', 'tabOrderPayment', "
        "'tabOrderCredit')"));
    warehouse = insert(QStringLiteral("INSERT INTO tblWarehouse (WarehouseRef, WarehouseName, "
                                      "GLCashAcct, GLARAcct) VALUES ('MAIN', 'Main', '1000', "
                                      "'1200') RETURNING WarehouseID"));
    // The doubled quote is SQL escaping: the stored key is agency's VEHICLE. S, P1 and O1 are the
    // size codes agency() writes into its rows.
    db.data_db().execute(QStringLiteral(
        "INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES "
        "('OrdShipVia', 'TRUCK', 'Delivery truck'), ('OrdShipVia', 'agency''s VEHICLE', "
        "'Own vehicle'), ('AgSiz', 'S', 'Small'), ('AgPsz', 'P1', 'Up to 50'), "
        "('AgSsz', 'O1', 'On site small')"));
    // Must come before any order(), which stores this key and the warehouse's in its row.
    agencyID = agency(QStringLiteral("00123"));
    settings(QStringLiteral("OrderRef = 1000, OrderRefBegin = 0, UseReleaseOrders = 1, "
                            "UsePickingOrders = 1, UsePickLocations = 0, UseEntryComplete = 0, "
                            "TransCloseDate = '2024-12-31', TransEndDate = '2026-01-01', "
                            "CreditApplyPrompt = '0', PickupTimeDefault = '3'"));
}

long OrderDb::agency(const QString &ref, const QString &assignments)
{
    const long id = long(insert(
        QStringLiteral("INSERT INTO tblAgency (AgencyRef, AgencyName, AgencySizeID, PantrySizeID, "
                       "OnSiteSizeID, Contact) VALUES ($1, $2, 'S', 'P1', 'O1', 'Pat') "
                       "RETURNING AgencyID"),
        {ref, QStringLiteral("Pantry ") + ref}));
    // The assignments are spliced in as SQL, so text values carry their own quotes; $1 is already
    // taken by the key.
    if (!assignments.isEmpty())
        db.data_db().execute(QStringLiteral("UPDATE tblAgency SET ") + assignments
                                 + QStringLiteral(" WHERE AgencyID = $1"),
                             {id});
    return id;
}

// The reference is 5001 for each call, so a test wanting a second, distinct order passes "OrderRef
// = '5002'".
long OrderDb::order(const QString &assignments)
{
    const long id = long(
        insert(QStringLiteral("INSERT INTO tblOrder (OrderRef, OrderType, AgencyID, WarehouseID, "
                              "EnteredBy, EnteredDate, PickUpDate, ShipViaID, EntryOrigin) VALUES "
                              "('5001', 'Order', $1, $2, 'ann', '2025-03-04 10:00', '2025-03-06', "
                              "'TRUCK', 'Orvindale') RETURNING OrderID"),
               {agencyID, warehouse}));
    if (!assignments.isEmpty())
        db.data_db().execute(QStringLiteral("UPDATE tblOrder SET ") + assignments
                                 + QStringLiteral(" WHERE OrderID = $1"),
                             {id});
    return id;
}

OrderLogic::Services OrderDb::orderServices(const QString &user)
{
    OrderLogic::Services s;
    s.common = services(user);
    s.common.warehouseID = warehouse;
    // Reads the member at each call, so changing clock also moves the time for a form already
    // built.
    s.now = [this] { return clock; };
    // Records the request and reports success without opening a window.
    s.openModal = [this](const QString &name, const desk::OpenRequest &request) {
        opened_forms.append(name + QLatin1Char(':') + request.selected.toString());
        return true;
    };
    s.hasForm = [](const QString &) { return true; };
    return s;
}

std::unique_ptr<OrderLogic> OrderDb::form(const QString &user)
{
    auto logic = std::make_unique<OrderLogic>(orderServices(user));
    logic->Form_Load();
    return logic;
}

std::unique_ptr<OrderLogic> OrderDb::opened(const Variant &selected, const QString &user)
{
    auto logic = form(user);
    // EXPECT rather than ASSERT, which cannot be used in a function returning a value; after a
    // refusal the caller still gets the logic.
    EXPECT_TRUE(logic->open(selected)) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    return logic;
}

void OrderDb::settings(const QString &assignments)
{
    // Without a WHERE this changes every row, and an empty table stays empty.
    db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET ") + assignments);
}

qint64 OrderDb::count(const QString &sql, const QList<Variant> &params)
{
    return dataValue(sql, params).toLong();
}

} // namespace quiv::test
