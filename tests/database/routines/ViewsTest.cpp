// Agency and product list procedures, inventory, receipt, order, recurring-order, grant and
// general-ledger views.

#include "database/routines/CreatorSteps.h"
#include "database/routines/Creators.h"
#include "database/routines/OrderViews.h"
#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "tests/fixtures/BusinessSchema.h"

#include <gtest/gtest.h>

#include <QMap>

#include <cmath>
#include <initializer_list>

using namespace quiv;
using quiv::routines::CreatorResult;
using quiv::routines::RoutineContext;
using quiv::test::createBusinessSchema;
using quiv::test::TestSchemas;

namespace {

// Every routine with the statement that reads it and its columns in order.
struct Shape
{
    const char *from;
    const char *columns;
};

// The seven quantities that the per-location and per-pallet views return side by side, in this
// order. weights() derives the matching weight headings from the same list, so a new or moved name
// here changes the quantity and the weight expectations together.
const char *const kPlacementSums =
    "SumOnHand,SumOnPreReceipt,SumCommitted,SumPicked,SumNotPicked,SumOnHold,SumAvailable";
// The 17 columns shared by the qryGL and qry2GL line views. The names are compared as an ordered
// list, so moving a column in a view fails the test just as a missing one does.
const char *const kGLColumns = "MainID,MainRef,MainType,BalType,GLDate,RecType,Original,Posted,"
                               "GLAcct,ARInvAcct,DetailItem,PrintOrder,WarehouseID,Purchased,Ref,"
                               "Name,OkPost";
// The line view columns plus Acct, placed between DetailItem and PrintOrder, which makes 18. Acct
// holds the account text that the combined views add to each line.
const char *const kCombinedColumns =
    "MainID,MainRef,MainType,BalType,GLDate,RecType,Original,Posted,GLAcct,ARInvAcct,DetailItem,"
    "Acct,PrintOrder,WarehouseID,Purchased,Ref,Name,OkPost";
// Columns common to the product lists. The heading "FA Type" is the one for a context without a
// special customer type; with KELM or WLB set in ctx.customerType the same column has another
// name, as ProductTypeHeadingFollowsTheCustomerType checks.
const char *const kProductList =
    "ProductID,ProductRef,ProductName,ProductCatID,ProductCatName,FA Type,StorageID,ClassID,"
    "ReorderPoint,Qty Per Pallet,UnitMeasureName,LastShipped,Packing,UnitWeight,Storage,"
    "MixedProduct,NutritionDescription";
// Six stock figures followed by the same six as weights. The leading comma lets the text be
// appended straight to kProductList for those lists that carry stock.
const char *const kProductTotals =
    ",On Hand,On Hold,Committed,On Alloc,On Order NC,Available,On Hand Weight,On Hold Weight,"
    "Committed Weight,On Alloc Weight,On Order NC Weight,Available Weight";
// The 13 columns with which the agency lists begin. What follows differs per list, so shapes()
// appends each tail itself, with its own leading comma.
const char *const kAgencyList = "AgencyID,AgencyRef,AgencyName,Addr1,Addr2,City,State,Zip,Phone,"
                                "FaxNumber,Contact,EMail,Suspended";

// Turns an expected column list into the form that the check compares: one trimmed, lower-case
// name per column. PostgreSQL folds unquoted names to lower case but keeps quoted ones such as "On
// Hand" as written, so both sides are lowered and letter case plays no part. "AgencyID, AgencyRef"
// becomes agencyid and agencyref.
QStringList split(const QString &commaList)
{
    QStringList out;
    for (const QString &n : commaList.split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << n.trimmed().toLower();
    return out;
}

// Builds the weight headings by adding the suffix to each of the seven names in kPlacementSums:
// "WT" gives SumOnHandWT, SumOnPreReceiptWT and so on. The result has no comma at either end, so a
// caller supplies those around it.
QString weights(const char *suffix)
{
    QStringList out;
    for (const QString &n : QString::fromLatin1(kPlacementSums).split(QLatin1Char(',')))
        out << n + QLatin1String(suffix);
    return out.join(QLatin1Char(','));
}

// Pairs the text that goes after "SELECT * FROM " with the expected columns in order. Functions
// are written with their parentheses and literal arguments, views as bare names. An empty column
// list means that the routine must run but its columns are not compared.
QList<QPair<QString, QString>> shapes()
{
    const QString sums = QString::fromLatin1(kPlacementSums);
    QList<QPair<QString, QString>> s = {
        {"qryTruckLoad", "OBPalletID,EntityType,EntityID,SchedLocatID,Printed,TareWeight,"
                         "PalletHeight,LoadID,ColumnNo,RowNo,TierNo,EntityRef,DeliveryDate,"
                         "DestinationRef,DestinationName"},
        {"procProductProducts()", kProductList},
        {"procProductProduct(1)", QString::fromLatin1(kProductList) + kProductTotals},
        {"procProductProductKELM(1)",
         "ProductID,ProductRef,ProductName,ProductCatID,ProductCatName,Sub-Category,StorageID,"
         "ClassID,ReorderPoint,QtyPerPallet,UnitMeasureName,LastShipped,Packing,UnitWeight"},
        {"procProductsCombined()", QString::fromLatin1(kProductList) + kProductTotals},
        {"procProductProductsKELM()",
         "ProductID,ProductRef,ProductName,ProductCatID,Category Name,StorageID,ClassID,"
         "ReorderPoint,Qty Per Pallet,UnitMeasureName,LastShipped,Packing,UnitWeight,Voltage,"
         "UN Commodity No,UN Commodity"},
        {"procProductInactive()", QString::fromLatin1(kProductList) + kProductTotals},
        {"procProductInventory()",
         "LogRef,ProductRef,UnitWeight,ProductName,ProductCatName,OnHand,OnHandWeight,LogID,"
         "ProductID,ProductCatID,WarehouseID,LocationName,LocationType,MixedProduct,"
         "NutritionDescription,WarehouseName,Packing,Pallet,FA Type,Status"},
        {"procAgencysAgencys('Parent')",
         QString::fromLatin1(kAgencyList)
             + ",DateSuspended,CreditLimit,Balance,LastPickUp,County,Group,ParentAgencyID,"
               "Assigned To"},
        {"procAgencysAgencysKELM()",
         QString::fromLatin1(kAgencyList) + ",CreditLimit,Balance,LastPickUp,Country"},
        {"procAgencysAgencysInactive()",
         QString::fromLatin1(kAgencyList)
             + ",CreditLimit,Balance,LastPickUp,County,ParentAgencyID,Group"},
        {"procAgencyPrograms(1)", "AgencyID,AgencyRef,AgencyName"},
        {"procAgencyContact(1)",
         "AgencyID,ContactID,RecordType,Name,Title,Phone,PhoneExt,Fax,FaxExt,EMail,ID1,ID2,"
         "Authorized,AllowedToPickup,AllowedToOrder,OnlineName,OnlinePassword,HideFinancials,"
         "FoodSafetyCert,FoodSafetyDate,Show Allocations,Show Orders Tab,"
         "Show Agency Pickup Tab,Show Grants Tab,Show Statistics Tab,Show Inventory Tab,"
         "Show OtherAgencyInfo Tab"},
        {"qryGet_WeightProduct", "ProductID,Weight"},
        {"qryGet_WeightProductWHSE", "ProductID,WarehouseID,Weight"},
        {"qryOrdQty_vs_LDDQty",
         "OrderDetID,OrderID,ProductID,ProductCatID,OrdQty,LDDQty,OrderRef,ProductRef"},
        {"qryInvByWHSE2", "WarehouseID,ProductID,ProductCatID,InPick,InBulk,Committed,ProductRef,"
                          "On Hold,On Hand,CommittedInPick,SumAvailable,CurrentPickLocation,"
                          "CurrentPickLocationID,"
                              + weights("Weight") + ",ProductName"},
        {"qryInvByProduct2", "ProductID,ProductCatID,InPick,InBulk,Committed,On Hold,On Hand,"
                             "CommittedInPick,CurrentPickLocation,CurrentPickLocationID,"
                                 + weights("Weight")},
        {"qryOnOrderNCbyProduct", "ProductID,ProductCatID,OnOrderNC,OnOrderNCWeight"},
        {"qryOnOrderNCbyWHSEorder",
         "AgencyID,OrderID,WarehouseID,ProductID,ProductCatID,OrderRef,ReviewedDate,PickupDate,"
         "SelectedDate,PickedCompleteDate,ReleasedDate,AgencyRef,AgencyName,WarehouseName,"
         "OnOrderNC,OnOrderNCWeight"},
        {"qryOnOrderNCbyWHSE", "WarehouseID,ProductID,ProductCatID,OnOrderNC,OnOrderNCWeight,"
                               "OnOrderNCReleased,OnOrderNCSelected"},
        {"qryOnAllocbyWHSE", "ProductID,WarehouseID,OnAlloc"},
        {"qryOnAllocbyProduct", "ProductID,OnAlloc,OnAllocWeight"},
        {"qryInvByWHSE", "WarehouseID,WarehouseName,ProductID,ProductCatID,Requested Qty,"
                         "On PreReceipt,Received Qty,On Hand,Committed,On Hold"},
        {"qryInvByWHSEloc", "WarehouseID,ProductID,ProductCatID,LocationID," + sums + ","
                                + weights("WT") + ",TransDate,LocationName,LocationType"},
        {"qryInvByWHSElocPallet",
         "WarehouseID,ProductID,ProductCatID,LocationID,PalletID," + sums + "," + weights("Weight")
             + ",SumDVOnHand,SumDVAvailable,SumDVCommitted,TransDate,LocationName,LocationType"},
        {"qryInvByWHSElocPalletLog", "LogID,WarehouseID,ProductID,ProductCatID,LocationID,"
                                     "PalletID,"
                                         + sums + "," + weights("Weight")
                                         + ",TransDate,LocationName,LocationType"},
        {"qryProductTotals", "ProductID,On Hand,On Hold,Committed,On Alloc,On Order NC,"
                             "On Hand Weight,On Hold Weight,Committed Weight,On Alloc Weight,"
                             "On Order NC Weight"},
        {"qryLogAdjByLogIDProductID", "ProductID,LogID,AdjQty,AdjWeight"},
        {"qryLogQtyByLogIDProductID", "ProductID,LogID,Qty,Weight"},
        {"qryOrderCaseCount", "OrderID,CaseCount"},
        {"qryOrderDetULog", "OrderID,OrderDetID,ODProductID,ProductID,SumQuantity,SumWeight,"
                            "TotalDonorValue,ServiceFee,PurchaseCost,DonorID,ReceiptTypeID,"
                            "A2HProdCatID,NutritionDescription"},
        {"qryOrderSchedLocat", "BeginDate,EndDate,OrderID,SchedLocatName"},
        {"qryPickLocations", "OrderDetID,LocationName,LocationType,PalletID"},
        {"qryPickLocationsByProductWHSE",
         "ProductID,WarehouseID,LocationName,LocationType,LocationID"},
        {"qryPickLocationsByProductWHSEFB",
         "ProductID,WarehouseID,LocationName,LocationType,LocationID"},
        {"qrySchedule", "OrderID,ScheduleID,BeginDate,Comment,Type,SchedLocatName"},
        {"qryROProductTotals", "ProductID,OrderQuantity,WarehouseID,ROID,SchedLocatID"},
        {"qryROMakeFromTotals", "ProductRef,MakeFromProductRef,MakeFromProductID,"
                                "QuantityRequired,CasesRequired,QtyPerCase,Priority,ProductID,"
                                "WarehouseID,ROID,SchedLocatID"},
        {"qryGrantU", "OrderID,DetID,GrantDetID,GrantID,RecType,Applied,PostedApplied,GLDate,"
                      "GrantAppliedDate"},
        {"qryOrderDetU", "OrderID,DetID,LineID,ProductID,ProductCatID,MiscChargeID,Quantity,"
                         "SumWeight,DetRef,RecType,Amount,Posted"},
        {"qryGLInOrvindale", kCombinedColumns},
        {"qry2GLInOrvindale", kCombinedColumns},
        {"qry2GLByAgency", kCombinedColumns},
        {"qryProductTotalsWH",
         "ProductID,WarehouseID,OnHand,OnHold,OnCommit,OnAlloc,OnOrderNC,Available"},
    };
    // Ten ledger line names, each with a qryGL view for what is still to post and a qry2GL twin
    // for what was posted, which adds 20 entries. Both twins must have the same columns in the
    // same order.
    for (const char *name :
         {"OrderSvcFee", "OrderPurchCost", "OrderMisc", "OrderDetGrant", "OrderMiscGrant",
          "OrderPayment", "OrderPayDiscount", "InvReceived", "InvOrdered", "InvAdjust"}) {
        s.append({QStringLiteral("qryGL") + QLatin1String(name), kGLColumns});
        s.append({QStringLiteral("qry2GL") + QLatin1String(name), kGLColumns});
    }
    // The routines that return every column of their table.
    for (const char *name :
         {"procAgencyStats(1)", "procAgencyStatsDet(1)", "procAgencyAddr(1)", "procAgencyMemo(1)",
          "procAgencyXProdCat(1)", "procAgencyAlt(1)", "procAgencyXUser(1)",
          "procAgencyXProgram(1)", "procAgencysAgencys('x')", "procAgencysAgencysALL()",
          "tblInventoryReports"})
        s.append({QString::fromLatin1(name), QString()});
    return s;
}

// GoogleTest builds a new fixture object for each test, so a test may change ctx, as the customer
// type test does, without affecting the next one. The helpers all go through conn(), so they share
// one connection and its open transaction.
class ViewsTest : public ::testing::Test
{
protected:
    // Order matters here: the user table and the business tables have to exist before the creators
    // run, because the routines refer to them. A fatal failure during this setup makes GoogleTest
    // skip the test body, so no test runs on a half-built schema.
    void SetUp() override
    {
        // The users of the system database that the agency list looks up.
        exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1.tblUser "
                            "(UserName citext, FullName citext, SysID integer)")
                 .arg(sql::identifier(db.sys())));
        createBusinessSchema(db);
        // Has to be set before createAll(), since the creators receive ctx there and the agency
        // list finds its users in the schema named by it.
        ctx.systemSchema = db.sys();
        createAll();
    }

    // The creators of this test in the order the upgrade calls them.
    void createAll()
    {
        // The results of the later creators are merged into this one, so every creator runs even
        // after an earlier one has reported failures, and all failures show up together. Later
        // creators use views of earlier ones: qryPickLocations, for instance, is built on
        // inventory views.
        CreatorResult r = routines::CreateAgencyProcs(conn(), ctx);
        r.merge(routines::CreateProductProcs(conn(), ctx));
        r.merge(routines::CreateUpdateSumProcs(conn(), ctx));
        r.merge(routines::CreateInventoryViews(conn(), ctx));
        r.merge(routines::CreateReceiptViews(conn(), ctx));
        r.merge(routines::CreateOrderViews(conn(), ctx));
        r.merge(routines::CreateROViews(conn(), ctx));
        r.merge(routines::CreateGrantViews(conn(), ctx));
        r.merge(routines::CreateGLViews(conn(), ctx));
        // ASSERT_TRUE leaves just this helper, not its caller. Called from a test body, as in the
        // second run over filled tables, a failure is recorded but the test continues behind the
        // call.
        ASSERT_TRUE(r.ok()) << r.failures.join(QLatin1Char('\n')).toStdString();
    }

    PgConnection &conn() { return db.data_db(); }
    // Takes a whole script as well as a single statement; the fixtures pass many INSERTs,
    // separated by semicolons, in one string.
    void exec(const QString &sql) { conn().execute(sql); }
    Recordset rows(const QString &sql) { return conn().query(sql); }
    // Reads the first column of the first row, so it suits queries that yield one value, such as a
    // count or a lookup narrowed down to one row.
    Variant value(const QString &sql) { return conn().query(sql).Fields(0); }
    // to_regclass() gives null instead of an error for an unknown name, which turns the question
    // into a plain boolean. It finds tables and views but not functions, and it folds unquoted
    // names to lower case, so the mixed-case names used here match.
    bool exists(const char *view)
    {
        return value(QStringLiteral("SELECT to_regclass(%1) IS NOT NULL")
                         .arg(sql::text(QString::fromLatin1(view))))
            .toBool();
    }

    // The rows of `query`, each as its named fields joined by ':' ("-" for a field the row does
    // not have), joined by blanks.
    QString rowsText(const QString &query, std::initializer_list<const char *> fields)
    {
        QStringList out;
        for (Recordset rs = rows(query); !rs.eof(); rs.MoveNext()) {
            // A null field comes out as empty text while a column missing from the result gives
            // "-", so the two can be told apart: "A3:::" is a row whose last three fields are
            // null, "A1:North County:-:-" one from a list without the last two columns.
            QStringList values;
            for (const char *f : fields)
                values << (rs.hasField(QLatin1String(f)) ? rs[QLatin1String(f)].toString()
                                                          : QStringLiteral("-"));
            out << values.join(QLatin1Char(':'));
        }
        // A query without rows gives an empty string, which the tables of cases use as their
        // expected text for "nothing listed".
        return out.join(QLatin1Char(' '));
    }

    void fillStock();
    void fillGLFixture();

    TestSchemas db;
    RoutineContext ctx;
};

// A little of everything the views read.
void ViewsTest::fillStock()
{
    exec(QStringLiteral(R"sql(
INSERT INTO tblWarehouse (WarehouseID, WarehouseRef, WarehouseName, GLARAcct)
VALUES (1, 'W1', 'Main', '1200'), (2, 'W2', 'Branch', '1210');
INSERT INTO tblLocation (LocationID, WarehouseID, LocationName, LocationType, OnHold)
VALUES (1, 1, 'R-01', 'RECV', 0), (2, 1, 'P-01', 'PICK', 0), (3, 1, 'B-01', 'BULK', 0),
       (4, 1, 'R-HOLD', 'RECV', 1), (5, 1, 'P-02', 'Pick', 0);
INSERT INTO tblUnitMeasure (UnitMeasureID, UnitMeasureName, DistributeByPound)
VALUES (1, 'Case', 0), (2, 'Pound', 1);
INSERT INTO tblNutrition (NutritionID, NutritionValue, NutritionDescription)
VALUES (901, 0, 'Canned');
INSERT INTO tblProductCat (ProductCatID, ProductCatName, Purchased, UseDVPerPound, GLSharedMaint,
                           GLPurchCost, GLInventory, GLCOGS, AccruedPayable)
VALUES (1, 'Purchased food', 1, 0, '4100', '4200', '1300', '5100', '2100'),
       (2, 'Food Box', 0, 0, '4100', '4200', '1300', '5100', '2100');
INSERT INTO tblProduct (ProductID, ProductRef, ProductName, ProductCatID, UnitWeight, UnitMeasureID,
                        NutritionID, QtyPerPallet, HIValue, SecHarvType, StorageID)
VALUES (1, 'P1', 'Beans', 1, 12, 1, 901, 10, 4, 'CAN', 'DRY'),
       (2, 'P2', 'Rice', 1, 50, 1, 901, 10, 0, 'ZZZ', NULL),
       (3, 'BOX', 'Family box', 2, 30, 1, 0, 0, 0, NULL, NULL);
INSERT INTO tblProductAlt (ProductAltID, ProductID, Description) VALUES ('UN1', 1, 'Alt');
INSERT INTO tblDonor (DonorID, DonorRef, DonorName) VALUES (1, 'D1', 'Donor');
INSERT INTO tblAgency (AgencyID, AgencyRef, AgencyName, SchedLocatID, WEBPassword)
VALUES (1, 'A1', 'Pantry', 1, 'secret');
INSERT INTO tblAgencyContact (AgencyID, Name) VALUES (1, 'Ann');
INSERT INTO tblAgencyStats (AgencyID, StatDate, People) VALUES (1, '2024-01-01', 10);
INSERT INTO tblLog (LogID, LogRef, LogType, WarehouseID, DonorID, PrintedReceipt)
VALUES (1, 'R1', 'Receipt', 1, 1, 1), (2, 'PR1', 'PreReceipt', 1, 1, 0);
INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, QuantityReceived, SumOnHand, DonorValue,
                       ReceivedDate, ExpireDate, SumPCost, GLPostedInventory)
VALUES (1, 1, 1, 20, 20, 2, '2024-01-01', '2026-01-01', 100, 100),
       (2, 1, 1, 5, 0, 2, '2024-01-02', NULL, 0, 0);
INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, WarehouseID, LocationID, PalletID,
                          Quantity, Weight, OrderDetID, TransDate)
VALUES (1, 1, 1, 1, 2, 11, 12, 12, 0, '2024-01-01'), (1, 1, 1, 1, 3, 12, 8, 12, 1, '2024-01-01'),
       (2, 1, 1, 1, 1, 13, 5, 12, 0, '2024-01-02');
INSERT INTO tblOrder (OrderID, OrderRef, OrderType, WarehouseID, AgencyID, PickedUp)
VALUES (1, 'O1', 'Invoice', 1, 1, 0);
INSERT INTO tblOrderDet (OrderDetID, OrderID, ProductID, ProductCatID, Quantity, SumWeight)
VALUES (1, 1, 1, 1, 8, 96), (2, 1, 2, 1, 3, 150);
INSERT INTO tblSchedLocat (SchedLocatID, SchedLocatName, Type) VALUES (1, 'Dock', 'Dock');
INSERT INTO tblSchedule (OrderID, SchedLocatID, BeginDate, EndDate)
VALUES (1, 1, '2024-02-01 08:00', '2024-02-01 09:00');
INSERT INTO tblAllocBatch (BatchID, WarehouseID) VALUES (1, 1);
INSERT INTO tblAllocBatchDet (BatchID, ProductID, QtyLimit) VALUES (1, 2, 4);
INSERT INTO tblFBO (FBOID, ParentProductID, WarehouseID, OrderQuantity, ShippedQuantity)
VALUES (1, 3, 1, 10, 0);
INSERT INTO tblFoodBoxInv (FBOID, Quantity, LocationID) VALUES (1, 6, 2);
INSERT INTO tblRO (ROID, WarehouseID) VALUES (1, 1);
INSERT INTO tblRODet (ROID, AgencyID, ProductID, OrderQuantity) VALUES (1, 1, 1, 20);
INSERT INTO tblOBPallet (OBPalletID, EntityType, EntityID) VALUES (1, 'P', 1), (2, 'O', 1);
INSERT INTO tblLogAdjust (LogID, ProductID, ProductCatID, WarehouseID, AdjQty, AdjWeight)
VALUES (1, 1, 1, 1, -2, -24);
INSERT INTO tblOrderPayments (OrderID, Amount, CheckNo) VALUES (1, 25, '100');
)sql"));
}

// One invoiced order with a line, a grant applied to it and its shipped inventory, and one
// inventory adjustment whose reason posts to the ledger.
void ViewsTest::fillGLFixture()
{
    // The first statement is an UPDATE, so it relies on a row already being in tblFoodBank. The
    // order line gives 100 purchase cost, 12 service fee and 30 inventory; the grant applies 40
    // with nothing posted; the adjustment is worth -10, also unposted. The receipt of 500 is fully
    // posted and so leaves nothing to post. This fixture and fillStock() use the same ids in the
    // same tables, so a test calls one or the other.
    exec(QStringLiteral(R"sql(
UPDATE tblFoodBank SET UseGLInventory = 1, PostDonated = 1, ZARNGLInUse = 0;
INSERT INTO tblWarehouse (WarehouseID, WarehouseRef, WarehouseName, GLARAcct)
VALUES (1, 'W1', 'Main', '1200');
INSERT INTO tblProductCat (ProductCatID, ProductCatName, Purchased, GLSharedMaint, GLPurchCost,
                           GLInventory, GLCOGS, AccruedPayable)
VALUES (1, 'Purchased food', 1, '4100', '4200', '1300', '5100', '2100');
INSERT INTO tblProduct (ProductID, ProductRef, ProductName, ProductCatID, UnitWeight)
VALUES (1, 'P1', 'Beans', 1, 12);
INSERT INTO tblAgency (AgencyID, AgencyRef, AgencyName) VALUES (1, 'A1', 'Pantry');
INSERT INTO tblDonor (DonorID, DonorRef, DonorName) VALUES (1, 'D1', 'Donor');
INSERT INTO tblGrant (GrantID, GrantRef, GrantName, GLAcctID) VALUES (1, 'G1', 'County', '1250');
INSERT INTO tblOrder (OrderID, OrderRef, OrderType, WarehouseID, AgencyID, PickedUp,
                      ConfirmedDate, PostToGLDate)
VALUES (1, 'O1', 'Invoice', 1, 1, 1, '2024-03-01', '2024-03-01');
INSERT INTO tblOrderDet (OrderDetID, OrderID, ProductID, ProductCatID, Quantity, SumPCost,
                         SumSFee, SumInventory)
VALUES (1, 1, 1, 1, 10, 100, 12, 30);
INSERT INTO tblOrderDetGrant (OrderDetID, OrderID, GrantID, CostType, Applied, PostedApplied,
                              GLDate)
VALUES (1, 1, 1, 'Purchase Cost', 40, 0, '2024-03-02');
INSERT INTO tblLog (LogID, LogRef, LogType, WarehouseID, DonorID, PrintedReceipt)
VALUES (1, 'R1', 'Receipt', 1, 1, 1);
INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, QuantityReceived, SumPCost,
                       GLPostedInventory)
VALUES (1, 1, 1, 50, 500, 500);
INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES ('AdjReason', 'DMG', 'Damaged')
ON CONFLICT DO NOTHING;
INSERT INTO tblCodeXGLAcct (CodeTypeID, CodeID, WarehouseID, PostToGL, GLAcct)
VALUES ('AdjReason', 'DMG', 1, 1, '5300');
INSERT INTO tblLogAdjust (LogID, ProductID, ProductCatID, WarehouseID, AdjReasonID, AdjQty,
                          SumPurchaseCost, PostedPurchaseCost, TransDate)
VALUES (1, 1, 1, 1, 'DMG', -1, -10, 0, '2024-03-03');
)sql"));
}

// Each routine is read twice, first on the tables as the schema leaves them and then with the rows
// of fillStock(). The first pass finds routines that cannot cope with missing rows, the second
// those that fail when real values reach their expressions.
TEST_F(ViewsTest, EveryRoutineHasItsColumnsAndRunsOnEmptyAndFilledData)
{
    const auto all = shapes();
    // Failures in here are non-fatal: a routine that raises an error is recorded and skipped, so
    // one run reports all broken routines instead of stopping at the first. The trace names the
    // pass and the routine.
    const auto check = [&](const char *when) {
        for (const auto &[from, columns] : all) {
            SCOPED_TRACE(std::string(when) + ": " + from.toStdString());
            // Declared outside the try block because the column comparison after it still needs
            // the result.
            Recordset rs;
            try {
                rs = rows(QStringLiteral("SELECT * FROM ") + from);
            } catch (const DataServerError &e) {
                ADD_FAILURE() << e.description().toStdString();
                continue;
            }
            if (columns.isEmpty())
                continue;
            QStringList names;
            // The column names belong to the result itself, not to its rows, so this comparison
            // works in the first pass as well, where many results have no rows.
            for (int i = 0; i < rs.FieldCount(); ++i)
                names << rs.FieldName(i).toLower();
            EXPECT_EQ(names, split(columns));
        }
    };
    check("empty");
    fillStock();
    createAll(); // a second run over existing routines is harmless
    check("filled");
    EXPECT_GT(value(QStringLiteral("SELECT count(*) FROM qryInvByWHSE")).toLong(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM qryOrderDetULog")).toLong(), 1);
}

// Covers two kinds of password. The agency's WEBPassword column must be missing from the lists
// altogether, while the contact's OnlinePassword column stays but shows a mask in place of the
// value.
TEST_F(ViewsTest, NoPortalPasswordInTheAgencyLists)
{
    // No agency has been inserted at this point; the check looks at the columns and needs no rows.
    for (const char *from : {"procAgencysAgencysALL()", "procAgencysAgencys('Child')"}) {
        SCOPED_TRACE(from);
        const Recordset rs = rows(QStringLiteral("SELECT * FROM ") + QLatin1String(from));
        EXPECT_FALSE(rs.hasField(QStringLiteral("WEBPassword")));
    }
    const Recordset all = rows(QStringLiteral("SELECT * FROM procAgencysAgencysALL()"));
    // The first and last columns are pinned because this list has no entry in shapes() that names
    // its columns: the agency key comes first and the county name is added at the end.
    EXPECT_EQ(all.FieldName(0).toLower(), QStringLiteral("agencyid"));
    EXPECT_EQ(all.FieldName(all.FieldCount() - 1).toLower(), QStringLiteral("county"));

    // A contact's portal password is never read back: the column only tells that one is set.
    exec(QStringLiteral("INSERT INTO tblAgency (AgencyID, AgencyRef, AgencyName) VALUES (7, 'A7', "
                        "'Pantry'); INSERT INTO tblAgencyContact (AgencyID, Name, OnlineName, "
                        "OnlinePassword) VALUES (7, 'Ann', 'ann', 'hunter2'), (7, 'Bob', 'bob', "
                        "NULL), (7, 'Cy', 'cy', '')"));
    // The three contacts cover a password that is set, null and empty. Just the set one turns into
    // the mask; null stays null and empty stays empty, so a reader can still tell whether there is
    // one. COALESCE is needed since joining a null would make Bob's whole text null, and
    // string_agg() would then drop him.
    EXPECT_EQ(value(QStringLiteral("SELECT string_agg(Name || '=' || COALESCE(OnlinePassword, "
                                   "'null'), ' ' ORDER BY Name) FROM procAgencyContact(7)"))
                  .toString(),
              QStringLiteral("Ann=******** Bob=null Cy="));
}

// The code and user lookups must not act as filters: an agency whose county or user cannot be
// resolved still has to be listed, with null in that column.
TEST_F(ViewsTest, AgencyListLooksUpCodesAndUsersWithoutHidingAgencies)
{
    exec(QStringLiteral("INSERT INTO %1.tblUser (UserName, FullName, SysID) "
                        "VALUES ('bob', 'Bob Smith', 1), ('carol', 'Carol Jones', 2)")
             .arg(sql::identifier(db.sys())));
    // Agency 2 points to X1, which exists but belongs to the code list PrStr and not to AgCounty,
    // so a lookup by CodeID alone would wrongly show "Dry" as its county. Agency 3 is inactive,
    // has 0 as its parent and an empty user name.
    exec(QStringLiteral(R"sql(
INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES
  ('AgCounty', 'C1', 'North County'), ('AgGrp', 'G1', 'Pantries'), ('PrStr', 'X1', 'Dry')
ON CONFLICT DO NOTHING;
INSERT INTO tblAgency (AgencyID, AgencyRef, AgencyName, CountyID, AgencyGroupID, AssignedTo,
                       ParentAgencyID, Inactive)
VALUES (1, 'A1', 'Pantry', 'C1', 'G1', 'bob', NULL, 0),
       (2, 'A2', 'Program', 'X1', NULL, 'carol', 1, 0),
       (3, 'A3', 'Closed', NULL, NULL, '', 0, 1);
)sql"));
    // The argument is in capitals here and in mixed case in shapes(), so its letter case must not
    // matter. Of the three agencies just A1 qualifies: A2 has a parent, and A3 is closed and has
    // parent 0.
    Recordset parents = rows(QStringLiteral("SELECT * FROM procAgencysAgencys('PARENT')"));
    ASSERT_EQ(parents.RecordCount(), 1);
    EXPECT_EQ(parents[QStringLiteral("AgencyRef")].toString(), QStringLiteral("A1"));
    EXPECT_EQ(parents[QStringLiteral("County")].toString(), QStringLiteral("North County"));
    EXPECT_EQ(parents[QStringLiteral("Group")].toString(), QStringLiteral("Pantries"));
    EXPECT_EQ(parents[QStringLiteral("Assigned To")].toString(), QStringLiteral("Bob Smith"));

    // A county key of another code list and a user of another connection show as nulls.
    Recordset all =
        rows(QStringLiteral("SELECT * FROM procAgencysAgencys('Child') ORDER BY AgencyID"));
    // Asked for 'Child', the same function lists all three agencies, the top-level A1 and the
    // inactive A3 included.
    ASSERT_EQ(all.RecordCount(), 3);
    // Steps from A1 to A2, the agency with the foreign county key and the user whose SysID is 2;
    // the ORDER BY in the query makes this position certain.
    all.MoveNext();
    EXPECT_TRUE(all[QStringLiteral("County")].isNull());
    EXPECT_TRUE(all[QStringLiteral("Assigned To")].isNull());
    // Agency 1 has one program, A2, which names it as its parent. The next count finds the one
    // inactive agency, A3.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM procAgencyPrograms(1)")).toLong(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM procAgencysAgencysInactive()")).toLong(),
              1);
}

// The inactive agencies and the KELM sites' list of the active ones share one text: each holds
// its own agencies, the KELM list the county under its own heading and no parent or group.
TEST_F(ViewsTest, ShortAgencyListsOfOneTextHoldTheirAgencies)
{
    // One active agency and two inactive ones. A2 has a county, group and parent to look up, A3
    // has none of them, so a lookup that drops unmatched rows would lose A3 from the inactive
    // list.
    exec(QStringLiteral(R"sql(
INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES
  ('AgCounty', 'C1', 'North County'), ('AgGrp', 'G1', 'Pantries')
ON CONFLICT DO NOTHING;
INSERT INTO tblAgency (AgencyID, AgencyRef, AgencyName, CountyID, AgencyGroupID,
                       ParentAgencyID, Inactive)
VALUES (1, 'A1', 'Pantry', 'C1', 'G1', NULL, 0),
       (2, 'A2', 'Closed', 'C1', 'G1', 1, 1),
       (3, 'A3', 'Gone', NULL, NULL, NULL, 1);
)sql"));
    const struct
    {
        const char *from;
        const char *county;
        const char *expected; // rows as "ref:county:parent:group"; "-" where the list has none
    } cases[] = {
        {"procAgencysAgencysKELM()", "Country", "A1:North County:-:-"},
        {"procAgencysAgencysInactive()", "County", "A2:North County:1:Pantries A3:::"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from);
        // The county is read under the heading of the list at hand. The KELM list has neither
        // ParentAgencyID nor Group, hence the two "-"; the inactive list has both, so A3's nulls
        // print as empty fields.
        EXPECT_EQ(rowsText(QStringLiteral("SELECT * FROM %1 ORDER BY AgencyID")
                               .arg(QLatin1String(c.from)),
                           {"AgencyRef", c.county, "ParentAgencyID", "Group"}),
                  QLatin1String(c.expected));
    }
}

// The heading is fixed when the function is created, not when it is queried, so the creator has to
// run again after each change of ctx.customerType. An unknown type falls back to the heading used
// for an empty one.
TEST_F(ViewsTest, ProductTypeHeadingFollowsTheCustomerType)
{
    const struct
    {
        const char *customerType;
        const char *heading;
    } cases[] = {
        {"KELM", "Sub-Category"}, {"WLB", "Product Type"}, {"", "FA Type"}, {"OTHER", "FA Type"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.customerType);
        ctx.customerType = QString::fromLatin1(c.customerType);
        // PostgreSQL does not let CREATE OR REPLACE change the result columns of an existing
        // function. Each pass that changes the heading therefore also shows that the creator gets
        // rid of the old function before it makes the new one.
        const CreatorResult r = routines::CreateProductProcs(conn(), ctx);
        ASSERT_TRUE(r.ok()) << r.failures.join(QLatin1Char('\n')).toStdString();
        for (const char *from : {"procProductProducts()", "procProductInventory()"}) {
            const Recordset rs = rows(QStringLiteral("SELECT * FROM ") + QLatin1String(from));
            EXPECT_TRUE(rs.hasField(QLatin1String(c.heading))) << from;
        }
    }
}

TEST_F(ViewsTest, ProductWithoutStockShowsZeros)
{
    fillStock();
    Recordset t = rows(QStringLiteral("SELECT * FROM qryProductTotals WHERE ProductID = 3"));
    ASSERT_EQ(t.RecordCount(), 1);
    // Starts at 1 because field 0 is the ProductID, which is 3 here and not a total. The remaining
    // fields are the quantities and weights, all of which must be zero.
    for (int i = 1; i < t.FieldCount(); ++i)
        EXPECT_EQ(t.Fields(i).toDouble(), 0.0) << t.FieldName(i).toStdString();

    // The list of the product inquiry shows it too, although it has no nutrition row.
    Recordset p = rows(QStringLiteral("SELECT * FROM procProductsCombined() WHERE ProductID = 3"));
    ASSERT_EQ(p.RecordCount(), 1);
    EXPECT_EQ(p[QStringLiteral("Available")].toDouble(), 0.0);

    // Product 1: 12 + 8 on hand (the pre-received 5 do not count), 8 of them committed.
    Recordset one = rows(QStringLiteral("SELECT * FROM procProductProduct(1)"));
    ASSERT_EQ(one.RecordCount(), 1);
    EXPECT_EQ(one[QStringLiteral("On Hand")].toDouble(), 20.0);
    EXPECT_EQ(one[QStringLiteral("Committed")].toDouble(), 8.0);
    EXPECT_EQ(one[QStringLiteral("Available")].toDouble(), 12.0);
    // The product row stores 10 units in QtyPerPallet and 4 in HIValue; the list shows their
    // product, 10 times 4.
    EXPECT_EQ(one[QStringLiteral("Qty Per Pallet")].toDouble(), 40.0);
    // Product 2: 3 on open order lines, 4 held by an allocation batch, no stock.
    Recordset two = rows(QStringLiteral("SELECT * FROM procProductProduct(2)"));
    EXPECT_EQ(two[QStringLiteral("On Order NC")].toDouble(), 3.0);
    EXPECT_EQ(two[QStringLiteral("On Alloc")].toDouble(), 4.0);
    // The figure is not cut off at zero: 0 on hand less 3 on order less 4 allocated gives -7,
    // which tells the reader how much is promised beyond the stock.
    EXPECT_EQ(two[QStringLiteral("Available")].toDouble(), -7.0);
    // The allocated quantity times the unit weight of the product, 4 times 50.
    EXPECT_EQ(two[QStringLiteral("On Alloc Weight")].toDouble(), 200.0);
}

// The inventory list's weight rounds halves away from zero, as the order form does; an upgrade
// replaces a list that still rounds them to even.
TEST_F(ViewsTest, InventoryWeightRoundsHalvesAwayFromZero)
{
    // Each tie here would go the other way under rounding to even: 262.5 would give 262, 52.5
    // would give 52, 0.5 and -0.5 would give 0 and 2.5 would give 2. Pallet 6 with 31.2 is the
    // control that is no tie. The script then puts a two-column function under the same name, so
    // the creator has to replace one whose result columns differ from its own.
    exec(QStringLiteral(R"sql(
INSERT INTO tblWarehouse (WarehouseID, WarehouseName) VALUES (1, 'Main');
INSERT INTO tblProduct (ProductID, ProductRef, ProductName, UnitWeight)
VALUES (1, 'P1', 'Beans', 10.5);
INSERT INTO tblLog (LogID, LogRef, LogType, WarehouseID) VALUES (1, 'R1', 'Receipt', 1);
INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, QuantityReceived) VALUES (1, 1, 1, 30);
INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, WarehouseID, PalletID, Quantity, Weight,
                          OrderDetID)
VALUES (1, 1, 1, 1, 1, 25, 10.5, 0), (1, 1, 1, 1, 2, 5, 10.5, 0), (1, 1, 1, 1, 3, 1, 0.5, 0),
       (1, 1, 1, 1, 4, -1, 0.5, 0), (1, 1, 1, 1, 5, 2, 1.25, 0), (1, 1, 1, 1, 6, 3, 10.4, 0);
DROP FUNCTION procProductInventory();
CREATE FUNCTION procProductInventory()
RETURNS TABLE (Pallet integer, OnHandWeight double precision) LANGUAGE sql
AS $$ SELECT PalletID, ROUND(SUM(Quantity * Weight)) FROM tblLogDetDet GROUP BY PalletID $$;
)sql"));
    // The creator runs again over the function planted above; without a real replacement the query
    // below would still see the rounding to even.
    const CreatorResult r = routines::CreateProductProcs(conn(), ctx);
    ASSERT_TRUE(r.ok()) << r.failures.join(QLatin1Char('\n')).toStdString();
    // Pallet: weight on hand. 262.5, 52.5, 0.5, -0.5, 2.5 and 31.2 lb.
    EXPECT_EQ(rowsText(QStringLiteral("SELECT * FROM procProductInventory() ORDER BY Pallet"),
                       {"Pallet", "OnHandWeight"})
                  .toStdString(),
              "1:263 2:53 3:1 4:-1 5:3 6:31");
    // In PostgreSQL round() on numeric moves ties away from zero, whereas on double precision it
    // commonly goes to even. Whichever way the list gets its rounding, the column must keep the
    // type double precision for its readers.
    EXPECT_EQ(value(QStringLiteral("SELECT pg_typeof(OnHandWeight)::text "
                                   "FROM procProductInventory() LIMIT 1"))
                  .toString(),
              QStringLiteral("double precision"));
}

// The product lists share one text: each holds its own products, and only the lists with stock
// figures carry them.
TEST_F(ViewsTest, ProductListsOfOneTextHoldTheirProducts)
{
    // With product 2 made inactive the three products split up: 1 and 3 belong in the active
    // lists, 2 in the inactive one. Asking for one product by its id finds it whether it is active
    // or not, and an unknown id gives no rows rather than an error.
    fillStock();
    exec(QStringLiteral("UPDATE tblProduct SET Inactive = 1 WHERE ProductID = 2"));
    const struct
    {
        const char *from;
        const char *products;
        bool stock;
    } cases[] = {
        {"procProductProducts()", "1 3", false},
        {"procProductsCombined()", "1 3", true},
        {"procProductInactive()", "2", true},
        {"procProductProduct(2)", "2", true},
        {"procProductProduct(9)", "", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from);
        const QString query =
            QStringLiteral("SELECT * FROM %1 ORDER BY ProductID").arg(QLatin1String(c.from));
        // The column test holds for an empty result too, so the case of the unknown product 9
        // still shows that its list carries stock figures.
        EXPECT_EQ(rows(query).hasField(QStringLiteral("On Hand")), c.stock);
        EXPECT_EQ(rowsText(query, {"ProductID"}), QLatin1String(c.products));
    }
}

// Open orders keep their rows in the open-order views whether their lines have stock committed
// or not; only the uncommitted quantity counts as on order. A fully committed, reviewed order so
// reaches the replenishment list, which joins its orders to both views.
TEST_F(ViewsTest, OpenOrdersWithCommittedStockKeepTheirRows)
{
    exec(QStringLiteral(R"sql(
INSERT INTO tblWarehouse (WarehouseID, WarehouseName) VALUES (1, 'Main');
INSERT INTO tblAgency (AgencyID, AgencyRef, AgencyName) VALUES (1, 'A1', 'Pantry');
INSERT INTO tblProduct (ProductID, ProductRef, ProductCatID, UnitWeight) VALUES (1, 'P1', 1, 2);
INSERT INTO tblLocation (LocationID, WarehouseID, LocationName, LocationType) VALUES
  (1, 1, 'P1', 'PICK'), (2, 1, 'B1', 'BULK');
INSERT INTO tblLog (LogID, LogType, WarehouseID) VALUES (1, 'Receipt', 1);
INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, SumOnHand) VALUES (1, 1, 1, 30);
INSERT INTO tblOrder (OrderID, OrderRef, AgencyID, WarehouseID, OrderType, PickedUp,
  ReviewedDate, SelectedDate) VALUES
  (10, 'ALL', 1, 1, 'Order', 0, '2025-03-01', '2025-03-02'),
  (11, 'PART', 1, 1, 'Order', 0, '2025-03-01', '2025-03-02'),
  (12, 'GONE', 1, 1, 'Order', 1, '2025-03-01', NULL),
  (13, 'CM', 1, 1, 'CreditMemo', 0, NULL, NULL);
INSERT INTO tblOrderDet (OrderDetID, OrderID, ProductID, ProductCatID, Quantity, SumWeight) VALUES
  (100, 10, 1, 1, 6, 12), (101, 11, 1, 1, 4, 8), (102, 11, 1, 1, 5, 10), (103, 12, 1, 1, 7, 14),
  (104, 13, 1, 1, 2, 4), (105, 10, 1, 1, 0, 0);
INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, WarehouseID, LocationID, Quantity,
  Weight, OrderDetID) VALUES
  (1, 1, 1, 1, 2, 4, 2, 100), (1, 1, 1, 1, 2, 2, 2, 100), (1, 1, 1, 1, 1, 4, 2, 101),
  (1, 1, 1, 1, 2, 20, 2, 0);
)sql"));
    // Returns the first column of each row as text, so a query can pack several columns into one
    // comparable string. With || a null in one part makes the whole string null and thereby shows
    // up as a mismatch; concat_ws() would leave the null out.
    const auto list = [&](const QString &sql) {
        QStringList out;
        for (Recordset r = rows(sql); !r.eof(); r.MoveNext())
            out << r.Fields(0).toString();
        return out;
    };
    // ALL is committed whole, PART for its first line; the picked-up order and the credit memo
    // are not open.
    EXPECT_EQ(list(QStringLiteral("SELECT OrderRef || ':' || OnOrderNC || ':' || OnOrderNCWeight "
                                  "FROM qryOnOrderNCbyWHSEorder ORDER BY OrderID")),
              (QStringList{QStringLiteral("ALL:0:0"), QStringLiteral("PART:5:10")}));
    // Totals over both open orders: 5 units not committed, weighing 10 at 2 per unit. None of them
    // counts as released, as no order has a ReleasedDate, and all 5 count as selected, as both
    // orders have a SelectedDate.
    EXPECT_EQ(list(QStringLiteral("SELECT concat_ws(':', OnOrderNC, OnOrderNCWeight, "
                                  "OnOrderNCReleased, OnOrderNCSelected) FROM qryOnOrderNCbyWHSE")),
              QStringList{QStringLiteral("5:10:0:5")});
    // What the order-entry figures take off stays the uncommitted quantity.
    EXPECT_EQ(value(QStringLiteral("SELECT Get_AvailableQty(1, 1)")).toLong(), -5);
    // The replenishment list's chain of views: both reviewed, unpicked orders are listed.
    EXPECT_EQ(list(QStringLiteral(
                  "SELECT DISTINCT o.OrderRef FROM qryInvByWHSEloc l JOIN (qryInvByWHSE2 i JOIN "
                  "qryOnOrderNCbyWHSEorder o ON i.WarehouseID = o.WarehouseID AND i.ProductID = "
                  "o.ProductID AND i.ProductCatID = o.ProductCatID) ON l.ProductID = o.ProductID "
                  "AND l.ProductCatID = o.ProductCatID AND l.WarehouseID = o.WarehouseID JOIN "
                  "qryOnOrderNCbyWHSE w ON i.WarehouseID = w.WarehouseID AND i.ProductID = "
                  "w.ProductID AND i.ProductCatID = w.ProductCatID WHERE o.ReviewedDate IS NOT "
                  "NULL AND o.PickedCompleteDate IS NULL ORDER BY 1")),
              (QStringList{QStringLiteral("ALL"), QStringLiteral("PART")}));
    // With every line committed both views keep the orders.
    exec(QStringLiteral("INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, WarehouseID, "
                        "LocationID, Quantity, Weight, OrderDetID) VALUES (1, 1, 1, 1, 2, 5, 2, "
                        "102)"));
    EXPECT_EQ(list(QStringLiteral("SELECT OrderRef || ':' || OnOrderNC FROM "
                                  "qryOnOrderNCbyWHSEorder ORDER BY OrderID")),
              (QStringList{QStringLiteral("ALL:0"), QStringLiteral("PART:0")}));
    // The same holds for the totals per warehouse: one row of zeros remains, and the replenishment
    // query, which joins to this view as well, still finds a partner for each order.
    EXPECT_EQ(list(QStringLiteral("SELECT OnOrderNC || ':' || OnOrderNCSelected FROM "
                                  "qryOnOrderNCbyWHSE")),
              QStringList{QStringLiteral("0:0")});
}

// Each outbound pallet names what it carries: a product (dated by its load, else today), a
// transfer (to its warehouse) or an order (to its agency); a pallet of no such row is left out.
TEST_F(ViewsTest, TruckLoadPalletsNameTheirProductTransferOrOrder)
{
    // Pallets 1 and 2 carry the same product, but just pallet 1 has a load to take its date from.
    // Pallet 5 refers to order 9, which does not exist, and pallet 6 has an unknown entity type;
    // neither may appear in the result.
    exec(QStringLiteral(R"sql(
INSERT INTO tblWarehouse (WarehouseID, WarehouseRef, WarehouseName) VALUES (2, 'W2', 'North');
INSERT INTO tblProduct (ProductID, ProductRef, ProductName) VALUES (1, 'P1', 'Beans');
INSERT INTO tblAgency (AgencyID, AgencyRef, AgencyName) VALUES (1, 'A1', 'Pantry');
INSERT INTO tblLoad (LoadID, StartTravelDate) VALUES (5, '2024-05-01 07:30');
INSERT INTO tblLogTransfer (TransferID, TransferRef, TransferDate, ToWarehouseID)
VALUES (3, 'T3', '2024-05-02', 2);
INSERT INTO tblOrder (OrderID, OrderRef, PickUpDate, AgencyID) VALUES (4, 'O4', '2024-05-03', 1);
INSERT INTO tblOBPallet (OBPalletID, EntityType, EntityID, LoadID, RowNo) VALUES
  (1, 'P', 1, 5, 2), (2, 'P', 1, 0, 0), (3, 'T', 3, 5, 1), (4, 'O', 4, 5, 3), (5, 'O', 9, 5, 0),
  (6, 'X', 1, 0, 0);
)sql"));
    // Pallet 2 is dated by the current day, so its date cannot be written down as expected text;
    // the query compares it with CURRENT_DATE and prints true instead. The time has a dot between
    // hours and minutes because rowsText() already uses ':' between fields. A product pallet
    // repeats the product as its destination.
    EXPECT_EQ(rowsText(QStringLiteral(
                           "SELECT *, CASE WHEN OBPalletID = 2 THEN "
                           "(DeliveryDate::date = CURRENT_DATE)::text "
                           "ELSE to_char(DeliveryDate, 'YYYY-MM-DD HH24.MI') END AS Delivered "
                           "FROM qryTruckLoad ORDER BY OBPalletID"),
                       {"OBPalletID", "EntityType", "LoadID", "RowNo", "EntityRef", "Delivered",
                        "DestinationRef", "DestinationName"}),
              QLatin1String("1:P:5:2:P1:2024-05-01 07.30:P1:Beans 2:P:0:0:P1:true:P1:Beans "
                            "3:T:5:1:T3:2024-05-02 00.00:W2:North "
                            "4:O:5:3:O4:2024-05-03 00.00:A1:Pantry"));
}

// Follows order lines back to the stock rows that served them. A food box line turns into one row
// per packed product, while a credit memo line takes its figures from the adjustments tied to it,
// with the sign turned round.
TEST_F(ViewsTest, WhatOrderLinesTookFromStock)
{
    // Order 10 ships two food boxes (40 lb, fee 4, cost 10) packed from 3 x 5 lb of product 2
    // and 1 x 25 lb of product 3; credit memo 11 puts 5 units (25 lb) of product 2 back.
    exec(QStringLiteral(R"sql(
INSERT INTO tblProductCat (ProductCatID, ProductCatName, UseDVPerPound) VALUES
  (1, 'Food Box', 0), (2, 'Canned', 0);
INSERT INTO tblLog (LogID, LogType, WarehouseID, DonorID, ReceiptTypeID) VALUES
  (1, 'Receipt', 1, 5, 1);
INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, DonorValue) VALUES
  (1, 2, 2, 1), (1, 3, 2, 2);
INSERT INTO tblOrder (OrderID, OrderType) VALUES (10, 'Order'), (11, 'CreditMemo');
INSERT INTO tblOrderDet (OrderDetID, OrderID, ProductID, ProductCatID, Quantity, SumWeight,
  SumSFee, SumPCost) VALUES (100, 10, 9, 1, 2, 40, 4, 10), (101, 11, 2, 2, 5, 25, 2.5, 10);
INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, WarehouseID, Quantity, Weight,
  OrderDetID) VALUES (1, 2, 2, 1, 3, 5, 100), (1, 3, 2, 1, 1, 25, 100);
INSERT INTO tblLogAdjust (LogID, ProductID, ProductCatID, OrderDetID, AdjQty, AdjWeight)
  VALUES (1, 2, 2, 101, 5, 25);
)sql"));
    // The box line weighs 40: 3 x 5 = 15 for product 2 and 1 x 25 = 25 for product 3. So product 2
    // bears 4 x 15/40 = 1.5 of the fee and 10 x 15/40 = 3.75 of the cost, and product 3 the
    // remaining 2.5 and 6.25. The casts to numeric(9, 4) fix the number of digits, so the rows can
    // be compared as text.
    QStringList got;
    for (Recordset r = rows(QStringLiteral(
             "SELECT concat_ws(' ', OrderDetID, ODProductID, ProductID, SumQuantity, SumWeight, "
             "TotalDonorValue, ServiceFee::numeric(9, 4), PurchaseCost::numeric(9, 4), DonorID, "
             "NutritionDescription) FROM qryOrderDetULog ORDER BY OrderDetID, ProductID"));
         !r.eof(); r.MoveNext())
        got << r.Fields(0).toString();
    // Each component carries its share by weight of the box line's fee and cost.
    EXPECT_EQ(got, (QStringList{
                       QStringLiteral("100 9 2 3 15 3 1.5000 3.7500 5 No Data Entered"),
                       QStringLiteral("100 9 3 1 25 2 2.5000 6.2500 5 No Data Entered"),
                       QStringLiteral("101 2 2 -5 -25 -5 -2.5000 -10.0000 5 No Data Entered"),
                   }));
}

TEST_F(ViewsTest, MakeFromProductsAreCountedInCases)
{
    // The kit has two bill lines: 2 units per kit, filled either with CAN12 made from SACK50 or
    // with BAG, and 1 unit of LOOSE made from DRUM. Two agencies of the same schedule location
    // order 6 and 4 kits. LOOSE weighs 0, which would lead to a division by zero if the view did
    // not cover that case.
    exec(QStringLiteral(R"sql(
INSERT INTO tblWarehouse (WarehouseID, WarehouseName) VALUES (1, 'Main');
INSERT INTO tblAgency (AgencyID, AgencyRef, SchedLocatID) VALUES (1, 'A1', 7), (2, 'A2', 7);
INSERT INTO tblProduct (ProductID, ProductRef, UnitWeight) VALUES
  (1, 'KIT', 60), (2, 'CAN12', 12), (3, 'SACK50', 50), (4, 'LOOSE', 0), (5, 'PLAIN', 10),
  (6, 'BAG', 1), (7, 'DRUM', 40);
INSERT INTO tblBOMDet (BOMDetID, ParentProductID, QuantityPer) VALUES (1, 1, 2), (2, 1, 1);
INSERT INTO tblBOMDetDet (BOMDetID, ProductID, Priority, MakeFromProductID) VALUES
  (1, 2, 1, 3), (1, 6, 2, NULL), (2, 4, 1, 7);
INSERT INTO tblRO (ROID, WarehouseID) VALUES (1, 1);
INSERT INTO tblRODet (ROID, AgencyID, ProductID, OrderQuantity) VALUES
  (1, 1, 1, 6), (1, 2, 1, 4), (1, 1, 5, 3);
)sql"));
    // The orders of both agencies are added up, 6 + 4, because they share schedule location 7; the
    // totals are kept per location and not per agency.
    EXPECT_EQ(value(QStringLiteral("SELECT OrderQuantity FROM qryROProductTotals "
                                   "WHERE ProductID = 1 AND SchedLocatID = 7"))
                  .toLong(),
              10);

    struct Row
    {
        double quantityRequired, casesRequired, qtyPerCase;
    };
    // Keyed by the ordered product and the product to make it from, for example "KIT>SACK50". Each
    // row of the view must give a pair of its own, since a repeated pair would overwrite the
    // earlier entry.
    QMap<QString, Row> got;
    for (Recordset rs = rows(QStringLiteral("SELECT * FROM qryROMakeFromTotals")); !rs.eof();
         rs.MoveNext())
        got[rs[QStringLiteral("ProductRef")].toString() + QLatin1Char('>')
            + rs[QStringLiteral("MakeFromProductRef")].toString()] = {
            rs[QStringLiteral("QuantityRequired")].toDouble(),
            rs[QStringLiteral("CasesRequired")].toDouble(),
            rs[QStringLiteral("QtyPerCase")].toDouble()};
    // Asserted before the lookups because operator[] adds a zeroed entry for a missing key. The
    // four rows are the three fillers of the kit and PLAIN made from itself.
    ASSERT_EQ(got.size(), 4);
    // 10 kits need 20 cans of 12 lb; a 50 lb sack yields 4 of them: 5 sacks.
    EXPECT_EQ(got[QStringLiteral("KIT>SACK50")].quantityRequired, 20.0);
    // 50 divided by 12 is 4.17; just whole units count, so a sack yields 4.
    EXPECT_EQ(got[QStringLiteral("KIT>SACK50")].qtyPerCase, 4.0);
    EXPECT_EQ(got[QStringLiteral("KIT>SACK50")].casesRequired, 5.0);
    // The other filler of the same bill line, without a make-from product.
    EXPECT_EQ(got[QStringLiteral("KIT>BAG")].casesRequired, 20.0);
    // Without a make-from product the filler stands for itself, one unit per case, so 2 per kit
    // times 10 kits gives 20 cases.
    EXPECT_EQ(got[QStringLiteral("KIT>BAG")].qtyPerCase, 1.0);
    // A product without a bill of materials is its own make-from product.
    EXPECT_EQ(got[QStringLiteral("PLAIN>PLAIN")].casesRequired, 3.0);
    EXPECT_EQ(got[QStringLiteral("PLAIN>PLAIN")].qtyPerCase, 1.0);
    // A component of no weight gives no case factor: 0 cases, and the view still answers.
    EXPECT_EQ(got[QStringLiteral("KIT>DRUM")].quantityRequired, 10.0);
    EXPECT_EQ(got[QStringLiteral("KIT>DRUM")].qtyPerCase, 0.0);
    EXPECT_EQ(got[QStringLiteral("KIT>DRUM")].casesRequired, 0.0);
}

TEST_F(ViewsTest, PickLocationsFollowTheRanking)
{
    // The pallets differ in one ranking rule at a time. 101 and 102 share the bulk location and
    // the expiry date but not the receipt date; 103 expires in 2100 and 104 has no expiry; 105 and
    // 106 come from the same receipt as 101 but lie in pick and receiving. The location types are
    // written in mixed case, so the ranking must not depend on it.
    exec(QStringLiteral(R"sql(
INSERT INTO tblWarehouse (WarehouseID, WarehouseName) VALUES (1, 'Main');
INSERT INTO tblLocation (LocationID, WarehouseID, LocationName, LocationType, OnHold) VALUES
  (1, 1, 'R-01', 'Recv', 0), (2, 1, 'P-01', 'PICK', 0), (3, 1, 'B-01', 'BULK', 0),
  (4, 1, 'R-HOLD', 'RECV', 1);
INSERT INTO tblProduct (ProductID, ProductRef) VALUES (1, 'P1');
INSERT INTO tblLog (LogID, LogRef, LogType, WarehouseID) VALUES
  (1, 'A', 'Receipt', 1), (2, 'B', 'Receipt', 1), (3, 'C', 'Receipt', 1), (4, 'D', 'Receipt', 1),
  (5, 'E', 'Receipt', 1), (6, 'F', 'PreReceipt', 1);
INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, SumOnHand, OnHold, ExpireDate, ReceivedDate)
VALUES (1, 1, 1, 10, 0, '2026-01-01', '2024-02-01'), (2, 1, 1, 10, 0, '2026-01-01', '2024-01-01'),
       (3, 1, 1, 10, 0, '2100-01-01', '2024-01-01'), (4, 1, 1, 10, 0, NULL, '2023-01-01'),
       (5, 1, 1, 10, 1, '2030-01-01', '2024-01-01'), (6, 1, 1, 10, 0, NULL, '2024-01-01');
INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, WarehouseID, LocationID, PalletID,
                          Quantity, OnHold) VALUES
  (1, 1, 1, 1, 3, 101, 5, 0), (2, 1, 1, 1, 3, 102, 5, 0), (3, 1, 1, 1, 3, 103, 5, 0),
  (4, 1, 1, 1, 3, 104, 5, 0), (1, 1, 1, 1, 2, 105, 5, 0), (1, 1, 1, 1, 1, 106, 5, 0),
  (5, 1, 1, 1, 1, 107, 5, 0), (1, 1, 1, 1, 4, 108, 5, 0), (1, 1, 1, 1, 1, 100, 5, 1),
  (6, 1, 1, 1, 1, 110, 5, 0), (1, 1, 1, 1, 1, 111, 0, 0);
INSERT INTO tblOrder (OrderID, OrderRef, WarehouseID) VALUES (1, 'O1', 1);
INSERT INTO tblOrderDet (OrderDetID, OrderID, ProductID, Quantity) VALUES (1, 1, 1, 5);
)sql"));
    // Receiving before pick before bulk (its own hold does not keep pallet 100 back, the hold of
    // its receipt line or location keeps 107 and 108 back, pre-receipts and empty rows never
    // count); then the later expiry, undated stock as later than any (before 2100), and the
    // earlier receipt.
    const QList<int> expected = {100, 106, 105, 104, 103, 102, 101};
    // Walks down the ranking by taking away the winner each time, so one view that shows a single
    // best pallet reveals the whole order. Pallets 100 and 106 tie on location type, expiry and
    // receipt date; the lower pallet number is expected first.
    for (int pallet : expected) {
        Recordset rs = rows(QStringLiteral("SELECT * FROM qryPickLocations WHERE OrderDetID = 1"));
        ASSERT_EQ(rs.RecordCount(), 1);
        EXPECT_EQ(rs[QStringLiteral("PalletID")].toLong(), pallet);
        exec(QStringLiteral("UPDATE tblLogDetDet SET OrderDetID = 99 WHERE PalletID = %1")
                 .arg(pallet));
    }
    // Stock rows left, none of them a candidate: a row of nulls.
    Recordset rest = rows(QStringLiteral("SELECT * FROM qryPickLocations WHERE OrderDetID = 1"));
    ASSERT_EQ(rest.RecordCount(), 1);
    EXPECT_TRUE(rest[QStringLiteral("PalletID")].isNull());

    // Frees the pallets again, so the view per product and warehouse can be checked against the
    // same ranking. It must give one row for the pair, showing the receiving location, where
    // pallet 100 lies.
    exec(QStringLiteral("UPDATE tblLogDetDet SET OrderDetID = 0"));
    Recordset byProduct = rows(QStringLiteral("SELECT * FROM qryPickLocationsByProductWHSE"));
    ASSERT_EQ(byProduct.RecordCount(), 1);
    EXPECT_EQ(byProduct[QStringLiteral("LocationName")].toString(), QStringLiteral("R-01"));
}

// PostgreSQL refuses to drop a view on which others are built unless CASCADE is given, and CASCADE
// takes the others along. Running the earlier creators on their own shows that the dependent views
// neither block the rerun nor vanish in it.
TEST_F(ViewsTest, ViewsOfLaterCreatorsSurviveARerunOfEarlierOnes)
{
    // qryPickLocations and qryProductTotalsWH are built on inventory views.
    CreatorResult r = routines::CreateInventoryViews(conn(), ctx);
    r.merge(routines::CreateProductProcs(conn(), ctx));
    ASSERT_TRUE(r.ok()) << r.failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(exists("qryPickLocations"));
    EXPECT_TRUE(exists("qryProductTotalsWH"));
    EXPECT_TRUE(exists("tblInventoryReports"));
}

// Each line view row is a pair of journal lines: Original less Posted credited to GLAcct and
// debited to ARInvAcct.
struct JournalLine
{
    QString balType, recType, account;
    double debit, credit;
    // Used by QList::contains() below. The amounts are sums and differences of doubles, so they
    // are compared with a small tolerance; the texts must match exactly.
    bool operator==(const JournalLine &o) const
    {
        return balType == o.balType && recType == o.recType && account == o.account
               && std::abs(debit - o.debit) < 1e-6 && std::abs(credit - o.credit) < 1e-6;
    }
};

// GoogleTest finds this function through the type's namespace and calls it from PrintToString().
// Without it a missing line would be reported as raw bytes instead of something like "AR/SvcFee
// 4100 Dr 0 Cr 12".
void PrintTo(const JournalLine &l, std::ostream *os)
{
    *os << l.balType.toStdString() << "/" << l.recType.toStdString() << " "
        << l.account.toStdString() << " Dr " << l.debit << " Cr " << l.credit;
}

// Turns the rows of the combined view into journal lines and compares them with the bookings that
// fillGLFixture() should give. The lines are gathered without regard to their order, so the
// sorting of the view does not matter.
TEST_F(ViewsTest, GeneralLedgerLinesOfAnInvoicedOrderAndAnAdjustmentBalance)
{
    fillGLFixture();
    QList<JournalLine> lines;
    QMap<QString, double> balance; // per journal: debits less credits
    for (Recordset rs = rows(QStringLiteral("SELECT * FROM qryGLInOrvindale")); !rs.eof();
         rs.MoveNext()) {
        const QString bal = rs[QStringLiteral("BalType")].toString();
        const QString rec = rs[QStringLiteral("RecType")].toString();
        const double amount =
            rs[QStringLiteral("Original")].toDouble() - rs[QStringLiteral("Posted")].toDouble();
        // The ledger is switched off in the fixture, so there is no account text to look up and
        // Acct repeats the plain account number.
        EXPECT_EQ(rs[QStringLiteral("Acct")].toString(), rs[QStringLiteral("GLAcct")].toString());
        const QString gl = rs[QStringLiteral("GLAcct")].toString();
        const QString ar = rs[QStringLiteral("ARInvAcct")].toString();
        // A negative amount swaps the two sides, so neither debit nor credit is ever below zero.
        // The service fee of 12 credits 4100 and debits 1200; the grant, which the view gives as
        // -40, debits 1250 and credits 1200.
        if (amount >= 0) {
            lines << JournalLine{bal, rec, gl, 0, amount} << JournalLine{bal, rec, ar, amount, 0};
        } else {
            lines << JournalLine{bal, rec, gl, -amount, 0} << JournalLine{bal, rec, ar, 0, -amount};
        }
        // Takes up the two lines that were just added and books them under their journal, AR or
        // Inventory.
        for (const JournalLine &l : lines.mid(lines.size() - 2))
            balance[bal] += l.debit - l.credit;
    }
    // Five view rows make these ten lines. The receipt is absent because its 500 are already
    // posted in full. The comparison of sizes catches surplus lines, the loop after it catches
    // missing ones.
    const QList<JournalLine> expected = {
        {"AR", "SvcFee", "4100", 0, 12},
        {"AR", "SvcFee", "1200", 12, 0},
        {"AR", "PurchCost", "4200", 0, 100},
        {"AR", "PurchCost", "1200", 100, 0},
        {"AR", "GrantOrder", "1250", 40, 0},
        {"AR", "GrantOrder", "1200", 0, 40},
        {"Inventory", "Ordered", "5100", 30, 0},
        {"Inventory", "Ordered", "1300", 0, 30},
        {"Inventory", "Adjustment", "5300", 10, 0},
        {"Inventory", "Adjustment", "1300", 0, 10},
    };
    EXPECT_EQ(lines.size(), expected.size());
    for (const JournalLine &e : expected)
        EXPECT_TRUE(lines.contains(e)) << ::testing::PrintToString(e);
    ASSERT_EQ(balance.size(), 2);
    for (auto it = balance.cbegin(); it != balance.cend(); ++it)
        EXPECT_NEAR(it.value(), 0.0, 1e-6) << it.key().toStdString();

    // Posting the grant moves it from the to-post view to its posted twin.
    exec(QStringLiteral("UPDATE tblOrderDetGrant SET PostedApplied = Applied"));
    // With 40 applied and 40 posted nothing is left to post, so the row leaves this view. The twin
    // then shows the applied amount with its negative sign.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM qryGLOrderDetGrant")).toLong(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT Original FROM qry2GLOrderDetGrant")).toDouble(), -40.0);
    // Nothing of the purchase cost has been posted in this fixture, yet its twin lists the row;
    // the purchase cost is the exception among the twins.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM qry2GLOrderPurchCost")).toLong(), 1);
    // Without the inventory options no inventory line is listed, at the next query.
    exec(QStringLiteral("UPDATE tblFoodBank SET UseGLInventory = 0, PostDonated = 0"));
    // The options are read by the views when they are queried, so no creator has to run again
    // after the change.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM qryGLInOrvindale "
                                   "WHERE BalType = 'Inventory'"))
                  .toLong(),
              0);
}

// With ZARNGLInUse set, the account text comes from tables in a separate ledger schema. The first
// half runs the creator without those tables, the second half with them.
TEST_F(ViewsTest, GeneralLedgerAccountTextComesFromTheLedgerWhenItIsInUse)
{
    fillGLFixture();
    exec(QStringLiteral("UPDATE tblFoodBank SET ZARNGLInUse = 1"));
    // No ledger tables: the combined views are skipped and said so, the rest is made; that
    // is no failure, the upgrade goes on.
    CreatorResult r = routines::CreateGLViews(conn(), ctx);
    EXPECT_TRUE(r.ok()) << r.failures.join(QLatin1Char('\n')).toStdString();
    // One notice says that the ledger is missing, the other names the three combined views that
    // are left out.
    ASSERT_EQ(r.notices.size(), 2);
    EXPECT_EQ(r.notices.first(),
              QStringLiteral("The GL Database is missing.  Update will skip GL query."));
    EXPECT_TRUE(r.notices.last().contains(QStringLiteral("qryGLInOrvindale, qry2GLInOrvindale, "
                                                         "qry2GLByAgency")));
    // SetUp() had already created these views, as the other ledger tests read them without a
    // rerun. Their absence here means that the creator removes the old ones instead of leaving
    // them with outdated account texts.
    EXPECT_FALSE(exists("qryGLInOrvindale"));
    EXPECT_FALSE(exists("qry2GLByAgency"));
    EXPECT_TRUE(exists("qryGLOrderSvcFee"));
    EXPECT_TRUE(exists("qryProductTotalsWH"));

    // The schema name is derived from that of the business schema. The script below creates tables
    // but no schema, so the schema must already exist under exactly this name.
    const QString gl = sql::identifier(routines::glSchemaName(db.data()));
    exec(QStringLiteral("CREATE TABLE %1.tblGLAcct (AcctID integer, CoID integer, AcctNo citext);"
                        "CREATE TABLE %1.tblGLAcctXRef (AcctID integer, Account citext);"
                        "INSERT INTO %1.tblGLAcct VALUES (1, 1, '1200');"
                        "INSERT INTO %1.tblGLAcctXRef VALUES (1, '01-1200 Receivables')")
             .arg(gl));
    // The same creator now finds the ledger tables and makes the views that it skipped before;
    // nothing needs to be reset in between.
    r = routines::CreateGLViews(conn(), ctx);
    ASSERT_TRUE(r.ok()) << r.failures.join(QLatin1Char('\n')).toStdString();
    // The ledger knows one account, 1200, which is the ARInvAcct of the service fee row and not
    // its GLAcct 4100. So the text shown in Acct follows the receivables side here.
    EXPECT_EQ(value(QStringLiteral("SELECT Acct FROM qryGLInOrvindale WHERE RecType = 'SvcFee'"))
                  .toString(),
              QStringLiteral("01-1200 Receivables"));
    // The accounts of this row, 5100 and 1300, are not in the ledger, so its Acct is null.
    EXPECT_TRUE(value(QStringLiteral("SELECT Acct FROM qryGLInOrvindale WHERE RecType = 'Ordered'"))
                    .isNull());
    EXPECT_TRUE(exists("qry2GLByAgency"));
}

// The business name is matched without regard to letter case and replaced, and whatever follows it
// is kept, so "QUIVData2" gives "rivari2". An empty name gives the plain ledger name. No database
// is needed, hence the plain TEST without the fixture.
TEST(GLSchemaName, IsTheBusinessSchemaNameWithTheLedgerName)
{
    EXPECT_EQ(routines::glSchemaName(QStringLiteral("quivdata")), QStringLiteral("rivari"));
    EXPECT_EQ(routines::glSchemaName(QStringLiteral("QUIVData2")), QStringLiteral("rivari2"));
    EXPECT_EQ(routines::glSchemaName(QString()), QStringLiteral("rivari"));
}

// Both views bring rows of different tables into one set of columns, with RecType telling them
// apart. Amounts that lower what the agency owes are negative there.
TEST_F(ViewsTest, GrantAndOrderAmountsInOneShape)
{
    fillGLFixture();
    exec(QStringLiteral("INSERT INTO tblOrderPayments (OrderID, Amount, PostedAmount, CheckNo) "
                        "VALUES (1, 25, 10, '555')"));
    Recordset pay = rows(QStringLiteral("SELECT * FROM qryOrderDetU WHERE RecType = 'Payment'"));
    ASSERT_EQ(pay.RecordCount(), 1);
    // The table stores 25 paid and 10 posted as positive numbers; the view turns the sign of both.
    // The check number serves as the reference of the row.
    EXPECT_EQ(pay[QStringLiteral("Amount")].toDouble(), -25.0);
    EXPECT_EQ(pay[QStringLiteral("Posted")].toDouble(), -10.0);
    EXPECT_EQ(pay[QStringLiteral("DetRef")].toString(), QStringLiteral("555"));
    // The single order line appears twice, once for its purchase cost of 100 and once for its
    // service fee of 12, both with its id as DetID.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM qryOrderDetU WHERE DetID = 1 "
                                   "AND RecType IN ('Purchase Cost', 'Service Fee')"))
                  .toLong(),
              2);
    // The fixture holds one grant row, so reading the first row is enough. Its record type is the
    // CostType stored with the grant.
    EXPECT_EQ(value(QStringLiteral("SELECT RecType FROM qryGrantU")).toString(),
              QStringLiteral("Purchase Cost"));
}

} // namespace

// Line views that share one text each read their own amounts, account, record type and print
// order; the to-post view keeps a row while something is left to post, its twin once something
// was posted (the purchase cost's twin always).
TEST_F(ViewsTest, GeneralLedgerLineViewsOfOneTextReadTheirOwnColumns)
{
    // The amounts cover each state of posting: the service fee is fully posted (12 of 12), the
    // purchase cost partly (30 of 100), the order grant not at all (0 of 40), the miscellaneous
    // grant partly (5 of 15), the payment fully (80 of 80) and its discount not at all (0 of 2).
    fillGLFixture();
    exec(QStringLiteral(R"sql(
UPDATE tblOrderDet SET PostedServiceFee = 12, PostedCost = 30;
INSERT INTO tblOrderMiscGrant (OrderID, GrantID, Applied, PostedApplied, GLDate)
VALUES (1, 1, 15, 5, '2024-03-04');
INSERT INTO tblOrderPayments (OrderID, PayDate, DepositRef, Amount, Discount, PostedAmount,
                              PostedDiscount, GLAcctID, GLARAcct)
VALUES (1, '2024-03-05', 'DEP1', 80, 2, 80, 0, '1000', '1200');
)sql"));
    // A partly posted row appears in both views with the same figures, as with PurchCost 100 and
    // 30: Original stays the full amount and Posted is not taken off. Grants, payments and
    // discounts are negative, so an untouched grant of 40 reads -40 and 0.
    const struct
    {
        const char *view;
        int rows;
        const char *recType;
        int printOrder;
        double original, posted;
        const char *glAcct;
    } cases[] = {
        {"qryGLOrderSvcFee", 0, "", 0, 0, 0, ""},
        {"qry2GLOrderSvcFee", 1, "SvcFee", 1, 12, 12, "4100"},
        {"qryGLOrderPurchCost", 1, "PurchCost", 1, 100, 30, "4200"},
        {"qry2GLOrderPurchCost", 1, "PurchCost", 1, 100, 30, "4200"},
        {"qryGLOrderDetGrant", 1, "GrantOrder", 4, -40, 0, "1250"},
        {"qry2GLOrderDetGrant", 0, "", 0, 0, 0, ""},
        {"qryGLOrderMiscGrant", 1, "GrantMiscCharge", 5, -15, -5, "1250"},
        {"qry2GLOrderMiscGrant", 1, "GrantMiscCharge", 5, -15, -5, "1250"},
        {"qryGLOrderPayment", 0, "", 0, 0, 0, ""},
        {"qry2GLOrderPayment", 1, "Payment", 6, -80, -80, "1000"},
        {"qryGLOrderPayDiscount", 1, "Discount", 7, -2, 0, "1000"},
        {"qry2GLOrderPayDiscount", 0, "", 0, 0, 0, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.view);
        Recordset rs = rows(QStringLiteral("SELECT * FROM ") + QLatin1String(c.view));
        ASSERT_EQ(rs.RecordCount(), c.rows);
        // Where no row is expected there are no fields to read; the remaining columns of such a
        // case are fillers.
        if (!c.rows)
            continue;
        EXPECT_EQ(rs[QStringLiteral("RecType")].toString(), QLatin1String(c.recType));
        EXPECT_EQ(rs[QStringLiteral("PrintOrder")].toLong(), c.printOrder);
        EXPECT_DOUBLE_EQ(rs[QStringLiteral("Original")].toDouble(), c.original);
        EXPECT_DOUBLE_EQ(rs[QStringLiteral("Posted")].toDouble(), c.posted);
        EXPECT_EQ(rs[QStringLiteral("GLAcct")].toString(), QLatin1String(c.glAcct));
        // The same account is expected throughout because 1200 is both the GLARAcct of the
        // warehouse and the one entered on the payment.
        EXPECT_EQ(rs[QStringLiteral("ARInvAcct")].toString(), QStringLiteral("1200"));
    }
}

// The payment views and the payment rows of the ledger's by-agency view share one text: the
// views sum each payment under its deposit, still to post or posted; the by-agency rows list
// every payment and discount of the order, posted or not, as payments.
TEST_F(ViewsTest, PaymentLinesAndByAgencyPaymentRowsOfOneText)
{
    fillGLFixture();
    // DEP1 is a fully posted payment of 80 with an unposted discount of 2, DEP2 an unposted
    // payment of 30 without a discount. So each payment view gets one of the two deposits, and the
    // missing discount of DEP2 tests how an amount of zero is treated.
    exec(QStringLiteral(R"sql(
INSERT INTO tblOrderPayments (OrderID, PayDate, DepositRef, Amount, Discount, PostedAmount,
                              PostedDiscount, GLAcctID, GLARAcct)
VALUES (1, '2024-03-05', 'DEP1', 80, 2, 80, 0, '1000', '1200'),
       (1, '2024-03-06', 'DEP2', 30, 0, 0, 0, '1000', '1200');
)sql"));
    // The casts to int keep the text free of decimals whatever numeric type a view returns.
    // Sorting by amount makes the order of the rows certain, and the alias r gives rowsText() one
    // field to read.
    const QString row = QStringLiteral(
        "SELECT concat_ws(':', MainID, MainRef, RecType, PrintOrder, Original::int, Posted::int) "
        "AS r FROM %1 ORDER BY Original, Posted");
    // The payment views show 0 as MainID and the deposit as MainRef, since one row may stand for
    // several orders; the by-agency rows show the order itself. DEP2's discount of 0 is missing
    // from both discount views but gives the row 0:0 by agency, which therefore has four rows for
    // two payments.
    const struct
    {
        const char *from;
        const char *expected; // "MainID:MainRef:RecType:PrintOrder:Original:Posted"
    } cases[] = {
        {"qryGLOrderPayment", "0:DEP2:Payment:6:-30:0"},
        {"qry2GLOrderPayment", "0:DEP1:Payment:6:-80:-80"},
        {"qryGLOrderPayDiscount", "0:DEP1:Discount:7:-2:0"},
        {"qry2GLOrderPayDiscount", ""},
        {"(SELECT * FROM qry2GLByAgency WHERE PrintOrder = 6) p",
         "1:O1:Payment:6:-80:-80 1:O1:Payment:6:-30:0 1:O1:Payment:6:-2:0 1:O1:Payment:6:0:0"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(rowsText(row.arg(QLatin1String(c.from)), {"r"}), QLatin1String(c.expected));
    }
}

// The pick and bulk stock per warehouse and over all warehouses share one text: per warehouse
// the pick quantity leaves out stock on hold and a food box's stock is not committed.
TEST_F(ViewsTest, PickAndBulkStockPerWarehouseAndOverAllOfOneText)
{
    fillStock(); // product 1 in warehouse 1: 12 free at P-01, 8 committed in bulk
    // Adds three rows of product 1: 3 units of a food box (FBODetID 7) at P-02, 4 units on hold at
    // P-01, and 2 free units in warehouse 2. P-02 has its type written as 'Pick' and must still
    // count as a pick location.
    exec(QStringLiteral(R"sql(
INSERT INTO tblLocation (LocationID, WarehouseID, LocationName, LocationType, OnHold)
VALUES (6, 2, 'P-21', 'PICK', 0);
INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, WarehouseID, LocationID, PalletID,
                          Quantity, Weight, OrderDetID, FBODetID, OnHold, TransDate)
VALUES (1, 1, 1, 1, 5, 15, 3, 12, 0, 7, 0, '2024-01-01'),
       (1, 1, 1, 1, 2, 16, 4, 12, 0, 0, 1, '2024-01-01'),
       (1, 1, 1, 2, 6, 17, 2, 12, 0, 0, 0, '2024-01-01');
)sql"));
    // Warehouse 1 has 12 + 3 = 15 in pick without the 4 on hold, 8 committed, and 12 + 8 + 3 + 4 =
    // 27 on hand. Over all warehouses the 4 on hold do count as in pick, 12 + 3 + 4 + 2 = 21, and
    // the food box's 3 count as committed, 8 + 3 = 11, with 27 + 2 = 29 on hand. The 5
    // pre-received units appear in neither.
    const struct
    {
        const char *query;
        const char *expected; // rows as "InPick:Committed:On Hold:On Hand"
    } cases[] = {
        {"SELECT * FROM qryInvByWHSE2 WHERE ProductID = 1 ORDER BY WarehouseID",
         "15:8:4:27 2:0:0:2"},
        {"SELECT * FROM qryInvByProduct2 WHERE ProductID = 1", "21:11:4:29"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(rowsText(QLatin1String(c.query), {"InPick", "Committed", "On Hold", "On Hand"}),
                  QLatin1String(c.expected));
    }
}

// The stock per location and per pallet share one text: the location view sums every pallet of
// a location; the pallet views list only pallets that still hold something, the first with
// donor values, the second per receipt.
TEST_F(ViewsTest, StockPerLocationAndPerPalletOfOneText)
{
    fillStock();
    // At location 2 beside pallet 11 (12 of receipt 1): pallet 14, picked up, and 4 more on
    // pallet 11 from receipt 3.
    exec(QStringLiteral(R"sql(
INSERT INTO tblLog (LogID, LogRef, LogType, WarehouseID, DonorID) VALUES (3, 'R3', 'Receipt', 1, 1);
INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, QuantityReceived, SumOnHand, DonorValue)
VALUES (3, 1, 1, 4, 4, 5);
INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, WarehouseID, LocationID, PalletID,
                          Quantity, Weight, OrderDetID, TransDate, PickedUp)
VALUES (1, 1, 1, 1, 2, 14, 3, 12, 0, '2024-01-01', '2024-01-05'),
       (3, 1, 1, 1, 2, 11, 4, 10, 0, '2024-01-03', NULL);
)sql"));
    // Pallet 11 holds 12 units at 12 lb and 4 at 10 lb, so 16 units weigh 144 + 40 = 184; the view
    // per receipt splits them into 12:144 and 4:40. The picked-up pallet 14 adds nothing to the
    // location's 16. The donor value is 12 x 2 + 4 x 5 = 44, each receipt at its own value, and
    // all of it is available because no unit is tied to an order.
    const struct
    {
        const char *query;
        const char *expected; // rows as "key:SumOnHand:weight", in key order
    } cases[] = {
        {"SELECT LocationID AS k, SumOnHand AS q, SumOnHandWT AS w FROM qryInvByWHSEloc "
         "WHERE LocationID = 2",
         "2:16:184"},
        {"SELECT PalletID AS k, SumOnHand AS q, SumOnHandWeight AS w FROM qryInvByWHSElocPallet "
         "WHERE LocationID = 2 ORDER BY PalletID",
         "11:16:184"},
        {"SELECT LogID AS k, SumOnHand AS q, SumOnHandWeight AS w FROM qryInvByWHSElocPalletLog "
         "WHERE LocationID = 2 ORDER BY LogID",
         "1:12:144 3:4:40"},
        {"SELECT PalletID AS k, SumDVOnHand AS q, SumDVAvailable AS w FROM qryInvByWHSElocPallet "
         "WHERE LocationID = 2",
         "11:44:44"}, // 12 at 2 and 4 at 5
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.query);
        QStringList got;
        for (Recordset rs = rows(QLatin1String(c.query)); !rs.eof(); rs.MoveNext())
            got << QStringLiteral("%1:%2:%3")
                       .arg(rs[QStringLiteral("k")].toLong())
                       .arg(rs[QStringLiteral("q")].toDouble())
                       .arg(rs[QStringLiteral("w")].toDouble());
        EXPECT_EQ(got.join(QLatin1Char(' ')), QLatin1String(c.expected));
    }
    // A picked-up pallet must be missing altogether, not listed with a quantity of zero.
    EXPECT_EQ(
        value(QStringLiteral("SELECT count(*) FROM qryInvByWHSElocPallet WHERE PalletID = 14"))
            .toLong(),
        0);
}

// The pick location of an order line and of a product in a warehouse share one text: the first
// looks in the order's warehouse and keeps a line whose product has stock there, candidate or
// not; the second lists each product and warehouse with stock available.
TEST_F(ViewsTest, PickLocationOfALineAndOfAProductOfOneText)
{
    fillStock(); // pallet 11 free at P-01 and pallet 12 committed, both of product 1 in warehouse 1
    const struct
    {
        const char *setup;
        const char *lines;    // qryPickLocations of order 1: line and pallet
        const char *products; // qryPickLocationsByProductWHSE: product, warehouse and location
    } cases[] = {
        {"", "1:11", "1:1:P-01"},
        {"UPDATE tblLogDetDet SET OrderDetID = 99 WHERE PalletID = 11", "1:", ""},
        {"UPDATE tblOrder SET WarehouseID = 2", "", "1:1:P-01"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.setup);
        // Nothing commits this transaction, so the setup of a case ends with its pass. The third
        // case depends on that: it expects pallet 11 at P-01 to be free again after the second
        // case has taken it.
        Transaction tx(conn());
        if (*c.setup)
            exec(QLatin1String(c.setup));
        QStringList lines;
        // The view has no order number, so the lines of order 1 are picked through their order
        // line. A null pallet is turned into empty text, which makes "1:" differ from a line that
        // is not listed at all.
        for (Recordset rs =
                 rows(QStringLiteral("SELECT l.OrderDetID, l.PalletID FROM qryPickLocations l JOIN "
                                     "tblOrderDet od USING (OrderDetID) "
                                     "WHERE od.OrderID = 1 ORDER BY OrderDetID"));
             !rs.eof(); rs.MoveNext())
            lines << QStringLiteral("%1:%2")
                         .arg(rs[QStringLiteral("OrderDetID")].toLong())
                         .arg(rs[QStringLiteral("PalletID")].isNull()
                                  ? QString()
                                  : QString::number(rs[QStringLiteral("PalletID")].toLong()));
        EXPECT_EQ(lines.join(QLatin1Char(' ')), QLatin1String(c.lines));
        QStringList products;
        for (Recordset rs = rows(QStringLiteral("SELECT * FROM qryPickLocationsByProductWHSE "
                                                "ORDER BY ProductID, WarehouseID"));
             !rs.eof(); rs.MoveNext())
            products << QStringLiteral("%1:%2:%3")
                            .arg(rs[QStringLiteral("ProductID")].toLong())
                            .arg(rs[QStringLiteral("WarehouseID")].toLong())
                            .arg(rs[QStringLiteral("LocationName")].toString());
        EXPECT_EQ(products.join(QLatin1Char(' ')), QLatin1String(c.products));
    }
}
