// Search, user-query and user-defined field views, and the query templates.

#include "database/routines/Creators.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "tests/fixtures/BusinessSchema.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace quiv;
using quiv::routines::CreatorResult;
using quiv::routines::RoutineContext;

namespace {

// Every view of the two creators with its number of columns (standard customer type, no bar
// codes); the password columns of the agency views are left out.
struct ViewShape
{
    // The names go unquoted into SQL, where PostgreSQL folds them to lower case, so the capitals
    // are for the reader and need not match the catalogue.
    const char *name;
    // Counts for an empty customer type. A KELM or WLB context takes uqryDonors_Basic from 36 to
    // 33 columns, and bar codes take uqryInventory from 21 to 20. When a view gains or loses a
    // column, change the number here and, for the donor, product, receipt and inventory views,
    // also in the cases of CustomerTypeAndBarCodeChooseColumns.
    int columns;
};
const ViewShape kViews[] = {{"uqryAllocations", 15},
                            {"uqryReceipt_To_Order", 17},
                            {"uqryAgency_Stats", 16},
                            {"uqryOrderDetailswoDates", 25},
                            {"uqryOrder_DetailsWCosts", 26},
                            {"uqryAgency_Contacts", 20},
                            {"uqryGrants_Agencies", 14},
                            {"uqryInventory", 21},
                            {"uqryInventory_AdjustmentsWODates", 17},
                            {"uqryInventory_Adjustments", 17},
                            {"uqryOrder_Details", 26},
                            {"uqryPhysInvHist", 23},
                            {"uqryAgency_ProdCats", 11},
                            {"uqryReceiptDetailwoDates", 35},
                            {"uqryReceipts_ReceiptDet", 35},
                            {"uqryOrders_Basic", 44},
                            {"uqryProducts_Basic", 46},
                            {"qrySAgency", 100},
                            {"qrySDonor", 31},
                            {"uqryReceipts_Receipts", 54},
                            {"uqryGrants_Basic", 14},
                            {"uqryDonors_Basic", 36},
                            {"uqryAgency_Basic", 118},
                            {"uqryAgency_MembershipFee", 30},
                            {"qryUserDefAgency1", 22},
                            {"uqryAgency_UserDefinedGroup", 22},
                            {"qryUserDefDonor1", 7},
                            {"qryUserDefProduct1", 7},
                            {"qryUserDefGrant1", 7}};

// Serves the loops that need no column count. A view added to kViews is thereby also covered by
// the filled-database and password checks, and so needs matching rows in kFilled.
QStringList allViews()
{
    QStringList names;
    for (const ViewShape &v : kViews)
        names << QString::fromLatin1(v.name);
    return names;
}

// Puts two column lists on the same footing. PostgreSQL returns unquoted column names in lower
// case and keeps the capitals of quoted ones such as "FA Type", while the expected lists are in
// mixed case. Order and duplicates are kept, so comparing two results still checks positions.
QStringList lower(const QStringList &names)
{
    QStringList out;
    for (const QString &n : names)
        out << n.toLower();
    return out;
}

// Cuts one long literal into names. The lists are written with a blank after each comma, so
// "Addr1, Addr2" splits into "Addr1" and " Addr2"; without the trim the second would match no
// column. An empty string gives one empty name, not an empty list.
QStringList split(const char *commaList)
{
    QStringList out;
    for (const QString &n : QString::fromLatin1(commaList).split(QLatin1Char(',')))
        out << n.trimmed();
    return out;
}

// Rows in which every view finds something; dated rows fall inside the window of an upgrade
// on 1 March 2017.
const char kFilled[] = R"sql(
INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES
    ('AgCounty', 'C1', 'North County'), ('AgTyp', 'C1', 'Pantry by mistake'),
    ('DCat', 'ZZ', 'Donor category'),
    ('AgTyp', 'T1', 'Shelter'), ('AgGrp', 'G1', 'Group one'), ('AgActivity', 'A1', 'Active'),
    ('AgStatCat', 'S1', 'Meals served'), ('PrStr', 'DRY', 'Dry'), ('PrSecHar', 'FA1', 'Type one'),
    ('AdjReason', 'DMG', 'Damaged'), ('OrdShipVia', 'TRK', 'Truck'),
    ('DonorCOT_Code', 'RET', 'Retail'), ('AgCityRep', 'R1', 'Rep one');
INSERT INTO tblWarehouse (WarehouseID, WarehouseRef, WarehouseName) VALUES (1, 'W1', 'Main');
INSERT INTO tblLocation (LocationID, WarehouseID, LocationName, LocationType, OnHold) VALUES
    (1, 1, 'A-01', 'PICK', 0), (2, 1, 'H-01', 'BULK', 1);
INSERT INTO tblReceiptType (ReceiptTypeID, ReceiptTypeName, QPRGroup, QPRColumn) VALUES
    (1, 'Donated', 'G', 'C'), (2, '*System', '', '');
INSERT INTO tblDonor (DonorID, DonorRef, DonorName, ReceiptTypeID, DonorCOT_Code, ASHDonorID,
                      ParentDonorRef) VALUES
    (1, 'D1', 'Donor One', 1, 'RET', 'FA-9', ''), (2, 'D2', 'Donor Two', 1, NULL, '', '1');
INSERT INTO tblFADonor (FADonorRef, FADonorName) VALUES ('FA-9', 'Network donor');
INSERT INTO tblProductCat (ProductCatID, ProductCatName, UseDVPerPound) VALUES
    (1, 'Canned', 0), (2, 'Food Box', 0), (3, '**System', 0);
INSERT INTO tblNutrition (NutritionID, NutritionDescription) VALUES (7, 'Healthy');
INSERT INTO tblA2HProdCat (A2HProdCatID, A2HProdCatName) VALUES (1, 'Network category');
INSERT INTO tblUnitMeasure (UnitMeasureID, UnitMeasureName) VALUES (1, 'Case');
INSERT INTO tblProduct (ProductID, ProductRef, ProductName, ProductCatID, StorageID,
                        SecHarvType, NutritionID, A2HProdCatID, UnitMeasureID) VALUES
    (1, 'P1', 'Beans', 1, 'DRY', 'FA1', 7, 1, 1), (2, 'P2', 'Box', 2, NULL, NULL, 0, NULL, NULL);
INSERT INTO tblLog (LogID, LogRef, LogType, WarehouseID, DonorID, LogDate, ReceiptTypeID) VALUES
    (1, 'R1', 'Receipt', 1, 1, '2017-02-01', 1), (2, 'R2', 'PreReceipt', 1, 2, '2017-02-02', 1);
INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, QuantityReceived, ReceivedWeight,
                       DonorValue, ReceivedDate, SumOnHand, A2HProdCatID, NutritionID) VALUES
    (1, 1, 1, 10, 100, 2, '2017-02-01', 10, 1, 7), (2, 1, 1, 5, 50, 2, '2017-02-02', 5, NULL, 0);
INSERT INTO tblAgency (AgencyID, AgencyRef, AgencyName, CountyID, AgencyTypeID, AgencyGroupID,
                       Activity_Code, WEBPassword, AssignedTo, PickUpDay, PickupTime,
                       StatGroup) VALUES
    (1, 'A1', 'Agency One', 'C1', 'T1', 'G1', 'A1', 'Portal-Secret-1', 'bob', 1,
     '2000-01-01 14:05', 'Original');
INSERT INTO tblOrder (OrderID, OrderRef, AgencyID, WarehouseID, EnteredDate, ShipViaID,
                      PickedUp, Void, SumPCostGrant, SumSFeeGrant, SumMiscCostGrant) VALUES
    (1, 'O1', 1, 1, '2017-02-10 16:45', 'TRK', 1, 0, 1, 2, 3);
INSERT INTO tblOrderDet (OrderDetID, OrderID, ProductID, ProductCatID, Quantity) VALUES
    (1, 1, 1, 1, 2);
-- Pallet 100 at a pick location: 6 free, 2 committed to the order line, 5 of a pre-receipt;
-- pallet 101 at a location on hold.
INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, WarehouseID, LocationID, PalletID,
                          Quantity, Weight, OrderDetID) VALUES
    (1, 1, 1, 1, 1, 100, 6, 10, 0), (1, 1, 1, 1, 1, 100, 2, 10, 1),
    (1, 1, 1, 1, 2, 101, 2, 10, 0), (2, 1, 1, 1, 1, 100, 5, 10, 0);
INSERT INTO tblLogAdjust (LogID, ProductID, ProductCatID, WarehouseID, TransDate, AdjQty,
                          AdjWeight, AdjReasonID) VALUES
    (1, 1, 1, 1, '2017-02-03', -1, -10, 'DMG');
INSERT INTO tblLogPhyInvHist (LogID, ProductID, ProductCatID, WarehouseID, LocationID,
                              PalletID, PhysicalCount, QuantityOnHand, QuantityCommitted) VALUES
    (1, 1, 1, 1, 1, 100, 7, 8, 2);
INSERT INTO tblAllocBatch (BatchID, BatchRef, WarehouseID) VALUES (1, 'B1', 1);
INSERT INTO tblAllocBatchDet (BatchID, AgencyID, ProductID, GeneratedDate, QtyLimit, OrderID)
    VALUES (1, 1, 1, '2017-02-01', 5, 1);
INSERT INTO tblGrant (GrantID, GrantRef, GrantName, AgencyPooled, InitialGrant, AccumInterest,
                      Balance) VALUES (1, 'GR1', 'Pool', 1, 100, 10, 30);
INSERT INTO tblGrantXAgency (GrantID, AgencyID, InitialGrant, AccumInterest, Balance)
    VALUES (1, 1, 0, 0, 0);
INSERT INTO tblAgencyContact (AgencyID, Name, OnlineName, OnlinePassword) VALUES
    (1, 'Ann', 'ann', 'Portal-Secret-2');
INSERT INTO tblAgencyXProdCat (AgencyID, ProductCatID) VALUES (1, 1);
INSERT INTO tblAgencyStats (AgencyID, StatDate, People) VALUES (1, '2017-01-01', 10);
INSERT INTO tblAgencyStatsDetl (AgencyID, StatDate, StatCatID, Quantity) VALUES
    (1, '2017-01-01', 'S1', 3);
INSERT INTO tblUserDefinedGroup (UserDefinedGroupID, GroupName) VALUES (1, 'Needs'), (2, 'Other');
INSERT INTO tblUserDefined (UserDefinedID, UserDefinedType, UDDataType, CodeID, CodeName,
                            UserDefinedGroupID) VALUES
    (1, 'UserDefAgency', 'TEXT', 'F1', 'Notes', 1),
    (2, 'UserDefAgency', 'TRUE FALSE', 'F2', 'Has cooler', 1),
    (3, 'UserDefAgency', 'TEXT', 'F3', 'Elsewhere', 2),
    (4, 'UserDefDonor', 'TEXT', 'F4', 'Donor note', 1),
    (5, 'UserDefProduct', 'TEXT', 'F5', 'Product note', 1),
    (6, 'UserDefGrant', 'TEXT', 'F6', 'Grant note', 1);
INSERT INTO tblEntityXUserDefinedGroup (EntityID, UserDefinedGroupID, UserDefinedType) VALUES
    (1, 1, 'UserDefAgency'), (1, 1, 'UserDefDonor'), (1, 1, 'UserDefProduct'),
    (1, 1, 'UserDefGrant');
INSERT INTO tblUserDefinedHdr (UserDefinedHdrID, EntityID, HDRDate) VALUES (1, 1, '2017-07-01');
INSERT INTO tblUserDefinedDet (UserDefinedHDRID, UserDefinedID, DataValue) VALUES
    (1, 1, '1'), (1, 2, '1'), (1, 3, 'not linked'), (1, 4, 'd'), (1, 5, 'p'), (1, 6, 'g');
)sql";

// Shared ground for the tests of both creators. GoogleTest makes a new fixture object for each
// test, so a change to ctx does not reach the next one. The usual order is to adjust ctx, call
// create(), load kFilled and then query. The views are built from ctx, so a later change to it
// counts from the next create().
class UserQueryViews : public ::testing::Test
{
protected:
    // tblUser is keyed by name and SysID together, so one user name can occur under several
    // systems. The agency list has to pick the right one, which is why the table is made here with
    // that key.
    void SetUp() override
    {
        // The agency list looks up assigned users in the system schema's user table.
        db.sys_db().execute(
            QStringLiteral("CREATE TABLE IF NOT EXISTS tblUser (UserName citext NOT NULL, "
                           "SysID integer NOT NULL DEFAULT 0, FullName citext, "
                           "PRIMARY KEY (UserName, SysID))"));
        // The tables must exist before the creators run, because PostgreSQL resolves the relations
        // a view names at the moment the view is created.
        quiv::test::createBusinessSchema(db);
        ctx.systemSchema = db.sys();
        // Selects whose users the agency list shows. The look-up test stores 'bob' under SysID 1
        // and 2 and expects the name stored under 1.
        ctx.sysID = 1;
        // Fixed, so that the results do not depend on the day the tests run. The dated views reach
        // back 547 days from here, to 1 September 2015. Moving this date moves that border, and
        // the tests that place rows on either side of it must move with it.
        ctx.upgradeDate = QDate(2017, 3, 1);
    }

    PgConnection &conn() { return db.data_db(); }
    void exec(const QString &sql) { conn().execute(sql); }
    // Reads the first column of the first row, so the query should yield a single value or be one
    // where any row will do.
    Variant value(const QString &sql) { return conn().query(sql).Fields(0); }
    // Also used to read a single numeric key such as UserQueryID, not just the result of count(*).
    qint64 count(const QString &sql) { return value(sql).toLong(); }
    // Order 2 ('OLD') of agency 1, entered the day before the date window of an upgrade on
    // 1 March 2017, with line `line` of one unit of product 1.
    void orderBeforeTheWindow(int line)
    {
        // Load kFilled first: agency 1, warehouse 1 and product 1 come from there. The line number
        // must differ from 1, which kFilled uses, and order number 2 must still be free. The two
        // statements go to the server in one call.
        exec(QStringLiteral(
                 "INSERT INTO tblOrder (OrderID, OrderRef, AgencyID, WarehouseID, EnteredDate) "
                 "VALUES (2, 'OLD', 1, 1, '2015-08-31 12:00');"
                 "INSERT INTO tblOrderDet (OrderDetID, OrderID, ProductID, ProductCatID, Quantity) "
                 "VALUES (%1, 2, 1, 1, 1)")
                 .arg(line));
    }

    // The creators as the upgrade calls them: the order views first (two of these views read
    // qryOrderDetULog; that creator's own tests judge it), then the user-query and the
    // user-defined field views.
    void create()
    {
        // Has to stay ahead of the other two calls: PostgreSQL refuses to create a view over
        // qryOrderDetULog while that relation does not exist.
        routines::CreateOrderProcs(conn(), ctx);
        CreatorResult r = routines::CreateUserQueryViews(conn(), ctx);
        // Merging the second result into the first lets one assertion report the failures of both
        // creators, one to a line. ASSERT_TRUE returns from the enclosing function without a
        // value, so create() must stay void.
        r.merge(routines::CreateUserDefViews(conn(), ctx));
        ASSERT_TRUE(r.ok()) << r.failures.join(QLatin1Char('\n')).toStdString();
    }

    QStringList columnsOf(const QString &view)
    {
        // LIMIT 0 makes the server plan the view and describe its columns without returning a row,
        // so this works on empty tables too. A view that cannot be planned fails here.
        Recordset r = conn().query(QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(view));
        QStringList names;
        for (int i = 0; i < r.FieldCount(); ++i)
            names << r.FieldName(i);
        return names;
    }

    quiv::test::TestSchemas db;
    RoutineContext ctx;
};

} // namespace

// Goes from an empty to a filled database on purpose. Empty tables show that the views run and
// have the right width, filled ones that their joins really meet. The last check relies on
// to_regclass giving NULL for a relation that does not exist, where a plain cast to regclass would
// raise an error.
TEST_F(UserQueryViews, EveryViewRunsOnEmptyAndFilledDatabaseAndARerunIsHarmless)
{
    create();
    // The second call meets the views and templates left by the first, as a repeated upgrade
    // would, and must succeed without leaving anything doubled or changed.
    create();
    for (const ViewShape &v : kViews) {
        const QString name = QString::fromLatin1(v.name);
        EXPECT_EQ(columnsOf(name).size(), v.columns) << v.name;
        // Zero rows is a real check: an aggregate without GROUP BY, for instance, would return one
        // row even from empty tables.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1").arg(name)), 0) << v.name;
    }
    exec(QString::fromLatin1(kFilled));
    // Asks for at least one row per view; the tests below judge the contents. If a view gains an
    // inner join, kFilled needs a partner row for it or this loop fails.
    for (const QString &v : allViews())
        EXPECT_GT(count(QStringLiteral("SELECT count(*) FROM %1").arg(v)), 0) << v.toStdString();
    // The retired agency address view is gone.
    EXPECT_FALSE(
        value(QStringLiteral("SELECT to_regclass('uqryagency_address') IS NOT NULL")).toBool());
}

// The expected names are written out in full because the comparison is by position. A column that
// is moved, renamed, added or dropped fails the test, even where the number of columns stays the
// same.
TEST_F(UserQueryViews, SearchViewsKeepTheMergeColumnsLessThePassword)
{
    create();
    const QStringList agency = split(
        "AgencyID, AgencyRef, AgencyName, Addr1, Addr2, City, State, Zip, Phone, FaxNumber, "
        "CarrierRoute, Contact, EMail, Suspended, AgencyGroupID, AgencyTypeID, LocaleServiced, "
        "Inactive, OnSite, OffSite, PantrySizeID, AgencySizeID, OnSiteSizeID, ServiceFeeID, "
        "MarkupID, MonthlyWeightLimit, MonthlyCreditLimit, StateSenator, MaxWt, MinWt, MaxQty, "
        "MinQty, ExpireDaysCalcMethod, DaysPastExpire, OOLViewOnly, SchedLocatID, ROOffsetDays, "
        "RecurringOrders, PickupTime, PickUpDay, StatisticsRequired, DefShipViaID, DefProjectID, "
        "DefPUWarehouseID, DefaultWarehouseID, CashAndCarry, ParentAgencyID, OFR, AltState, "
        "HoursComments, FreeFoodOnly, LateCharge, Open24, Balance, Activity_Code, "
        "StateDistrict_Code, FedDistrict_Code, BillToRef, CreditLimit, GetStatements, LastPaid, "
        "LastSold, BranchID, Opened, SatTo, SatFrom, OpenSatPM, OpenSatAM, FriTo, FriFrom, "
        "OpenFriPM, OpenFriAM, ThrTo, ThrFrom, OpenThrPM, OpenThrAM, WedTo, WedFrom, OpenWedPM, "
        "OpenWedAM, TueTo, TueFrom, OpenTuePM, OpenTueAM, MonTo, MonFrom, CountyID, CityID, "
        "SchedPickup, LastPickup, NextMonitored, LastMonitored, LastSiteVisit, OrderComments, "
        "OpenSunAM, OpenSunPM, SunFrom, SunTo, OpenMonAM, OpenMonPM");
    ASSERT_EQ(agency.size(), 100); // the 101 merge columns without WEBPassword
    // Both sides are lowered because these view columns come back folded, for example "agencyid"
    // for AgencyID.
    EXPECT_EQ(lower(columnsOf(QStringLiteral("qrySAgency"))), lower(agency));

    const QStringList donor =
        split("DonorID, DonorRef, ParentDonorRef, ASHDonorID, LastDonation, NextDonation, Addr1, "
              "DonorName, CountyID, LastVisit, OFR, ReceiptTypeID, DonorCOT_Code, SendtoSecHarv, "
              "SendParentThankYous, SendThankYous, SolicitorsNote, Comments, AnonymousDonations, "
              "Suspended, EMail, Contact, CarrierRoute, FaxNumber, Phone, Zip, State, City, Addr2, "
              "OFRRoute, StopNumber");
    // Guards the literal above: a lost comma would join two names and give 30, which is easier to
    // read here than in the comparison of whole lists.
    ASSERT_EQ(donor.size(), 31);
    EXPECT_EQ(lower(columnsOf(QStringLiteral("qrySDonor"))), lower(donor));
}

// Checks in two ways. The column names catch a password shown under its own name, and the row
// contents catch one shown under another name. kFilled stores Portal-Secret-1 with the agency and
// Portal-Secret-2 with its contact, so a leak from either table is found.
TEST_F(UserQueryViews, NoViewShowsAPortalPassword)
{
    create();
    exec(QString::fromLatin1(kFilled));
    for (const QString &v : allViews()) {
        for (const QString &c : columnsOf(v))
            EXPECT_FALSE(c.contains(QLatin1String("password"), Qt::CaseInsensitive))
                << v.toStdString() << "." << c.toStdString();
        // Casting the row alias to text turns the whole row into one string, so a single LIKE
        // searches all its columns. The percent signs of the pattern are not followed by a digit,
        // so arg() replaces %1 alone.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 v "
                                       "WHERE v::text LIKE '%Portal-Secret%'")
                            .arg(v)),
                  0)
            << v.toStdString();
    }
}

TEST_F(UserQueryViews, TemplatesAreTheTwentyOfTheCatalogue)
{
    create();
    // Twenty templates keyed 1 to 20, each over a view of the schema by a key column of it,
    // under a query-menu group, with a display name of its own and one public query of the
    // standard user.
    const QSet<QString> groups{QStringLiteral("Agency"),  QStringLiteral("Donor"),
                               QStringLiteral("Grant"),   QStringLiteral("Orders"),
                               QStringLiteral("Product"), QStringLiteral("Receipt")};
    Recordset t = conn().query(
        QStringLiteral("SELECT QueryTemplateID, QueryName::text, IDField::text, "
                       "QueryDisplayName::text, QueryDescription::text, QueryGroup::text "
                       "FROM tblQueryTemplate ORDER BY QueryTemplateID"));
    // Fatal, because the loop below would otherwise pass without checking anything on an empty
    // table.
    ASSERT_EQ(t.RecordCount(), 20);
    QSet<QString> shownNames;
    // The rows are sorted by key, so a counter starting at 1 matches each key exactly when the
    // keys run from 1 to 20 without a gap.
    for (long id = 1; !t.eof(); t.MoveNext(), ++id) {
        const QString view = t.Fields(1).toString();
        SCOPED_TRACE(view.toStdString());
        EXPECT_EQ(t.Fields(0).toLong(), id);
        // The key column is looked up in the real view, so renaming a view column without its
        // template shows up here. Both sides are lowered, since a template may spell the name with
        // capitals.
        EXPECT_TRUE(lower(columnsOf(view)).contains(t.Fields(2).toString().toLower()))
            << t.Fields(2).toString().toStdString();
        const QString shown = t.Fields(3).toString();
        EXPECT_FALSE(shown.isEmpty());
        // Collects the names seen so far, so the second template of a pair with the same name is
        // the one reported.
        EXPECT_FALSE(shownNames.contains(shown)) << shown.toStdString();
        shownNames.insert(shown);
        EXPECT_FALSE(t.Fields(4).toString().isEmpty());
        EXPECT_TRUE(groups.contains(t.Fields(5).toString()))
            << t.Fields(5).toString().toStdString();
        Recordset s =
            conn().query(QStringLiteral("SELECT UsersQueryName, Private FROM tblUserQuery "
                                        "WHERE UserName = 'Standard' AND QueryTemplateID = %1")
                             .arg(id));
        // Exactly one: none would leave the template without its standard query, and two would
        // mean that a run added a query without removing the earlier one. Fatal because the fields
        // of the row are read next.
        ASSERT_EQ(s.RecordCount(), 1);
        EXPECT_FALSE(s.Fields(0).toString().isEmpty());
        // Zero marks the query as public; a user's private query carries 1, as in the rerun test
        // below.
        EXPECT_EQ(s.Fields(1).toLong(), 0);
    }
    // Pick lists: a code list, a fixed list and a filtered table list.
    EXPECT_EQ(value(QStringLiteral("SELECT ComboValue FROM tblQueryTemplateDet "
                                   "WHERE QueryTemplateID = 8 AND QueryFieldName = 'Delivered By'"))
                  .toString(),
              QStringLiteral("SELECT CodeName AS ListField, CodeID AS BoundColumn FROM tblCode "
                             "WHERE CodeTypeID = 'RecDel' ORDER BY CodeName"));
    EXPECT_EQ(value(QStringLiteral("SELECT ComboValue FROM tblQueryTemplateDet "
                                   "WHERE QueryTemplateID = 4 AND QueryFieldName = "
                                   "'Delivery/ Pickup'"))
                  .toString(),
              QStringLiteral("LIST Delivery|Pickup"));
    // Loaded here because the category list is run, not just compared as text, and needs
    // categories to choose from.
    exec(QString::fromLatin1(kFilled));
    Recordset cats = conn().query(
        value(
            QStringLiteral("SELECT ComboValue FROM tblQueryTemplateDet WHERE QueryTemplateID = 11 "
                           "AND QueryFieldName = 'Category'"))
            .toString());
    QStringList shown;
    for (; !cats.eof(); cats.MoveNext())
        shown << cats.Fields(QStringLiteral("ListField")).toString();
    // kFilled holds three categories, and '**System' must not be offered. The order counts as
    // well: Canned comes before Food Box.
    EXPECT_EQ(shown, (QStringList{QStringLiteral("Canned"), QStringLiteral("Food Box")}));
}

// Draws the line between what a rerun owns and what belongs to users. It spoils a template, adds a
// stray pick-list row and stores queries of other users, then runs the creators again and checks
// that the first two are undone and the users' queries remain.
TEST_F(UserQueryViews, RerunReplacesTemplatesAndKeepsUsersOwnQueries)
{
    create();
    exec(QStringLiteral(
        "UPDATE tblQueryTemplate SET QueryDisplayName = 'Mine' WHERE QueryTemplateID = 5;"
        "INSERT INTO tblQueryTemplateDet VALUES (5, 'Extra', 'LIST a|b');"
        "INSERT INTO tblUserQuery (UserName, QueryTemplateID, UsersQueryName, Private) "
        "VALUES ('bob', 4, 'My receipts', 1), ('standard', 4, 'Lower-case owner', 0);"
        "INSERT INTO tblUserQueryFields (UserQueryID, QueryFieldName) "
        "SELECT UserQueryID, 'LogRef' FROM tblUserQuery WHERE UserName::text = 'bob';"
        "INSERT INTO tblUserQueryDet (UserQueryID, QueryFieldName, QueryOperator, "
        "DataSelectedText) SELECT UserQueryID, 'LogRef', '=', 'R1' FROM tblUserQuery "
        "WHERE UserName::text = 'bob'"));
    // The key is kept, not just the fact that a row exists: the field and condition rows hang on
    // UserQueryID, so a query stored again under a new key would lose them.
    const qint64 bob =
        count(QStringLiteral("SELECT UserQueryID FROM tblUserQuery WHERE UserName::text = 'bob'"));
    // The cast to text makes the comparison exact in case. 'Standard' owns the delivered queries,
    // while 'standard' was inserted above as an ordinary user, and a comparison that ignores case
    // would find both.
    const qint64 standard4 = count(
        QStringLiteral("SELECT UserQueryID FROM tblUserQuery WHERE UserName::text = 'Standard' "
                       "AND QueryTemplateID = 4"));
    create();
    EXPECT_EQ(value(QStringLiteral(
                        "SELECT QueryDisplayName FROM tblQueryTemplate WHERE QueryTemplateID = 5"))
                  .toString(),
              QStringLiteral("Products Basic"));
    // Template 5 has nine pick-list rows of its own. The added 'Extra' row makes ten, so nine
    // shows that the old rows were removed before the new ones went in.
    EXPECT_EQ(
        count(QStringLiteral("SELECT count(*) FROM tblQueryTemplateDet WHERE QueryTemplateID = 5")),
        9);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblQueryTemplate")), 20);
    // Still one per template: without removal of the old ones, the second run would bring this to
    // forty.
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT count(*) FROM tblUserQuery WHERE UserName::text = 'Standard'")),
              20);
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT UserQueryID FROM tblUserQuery WHERE UserName::text = 'bob' "
                  "AND QueryTemplateID = 4 AND UsersQueryName = 'My receipts' AND Private = 1")),
              bob);
    // The user spelled in lower case keeps his query, so the creator must compare the owner's name
    // exactly when it clears the standard queries.
    EXPECT_EQ(count(QStringLiteral(
                  "SELECT count(*) FROM tblUserQuery WHERE UserName::text = 'standard'")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblUserQueryFields WHERE UserQueryID = ")
                    + QString::number(bob)),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblUserQueryDet WHERE UserQueryID = ")
                    + QString::number(bob)),
              1);
    // A new key shows that the standard query was deleted and inserted again, not left standing,
    // so a changed definition would reach an upgraded database.
    EXPECT_NE(count(QStringLiteral(
                  "SELECT UserQueryID FROM tblUserQuery WHERE UserName::text = 'Standard' "
                  "AND QueryTemplateID = 4")),
              standard4);
}

// Every pick-list row names a column of its template's view and its list runs, in every
// customer-type variant.
class TemplateVariants : public UserQueryViews, public ::testing::WithParamInterface<const char *>
{};

// Ties three things together that are written separately: the template's view, the field named in
// the pick-list row and the text of the list. A customer type renames or drops some view columns,
// so each variant needs its own run.
TEST_P(TemplateVariants, PickListRowsNameColumnsOfTheirViewsAndTheirListsRun)
{
    // Must come before create(), which builds the views and the templates for this type.
    ctx.customerType = QString::fromLatin1(GetParam());
    create();
    exec(QString::fromLatin1(kFilled));
    Recordset d = conn().query(QStringLiteral(
        "SELECT t.QueryName, d.QueryFieldName, d.ComboValue FROM tblQueryTemplateDet d "
        "JOIN tblQueryTemplate t ON t.QueryTemplateID = d.QueryTemplateID"));
    // Keeps the loop from passing on few or no rows. It is a lower bound, so rows may be added
    // without a change here.
    ASSERT_GT(d.RecordCount(), 80);
    for (; !d.eof(); d.MoveNext()) {
        const QString view = d.Fields(0).toString();
        const QString field = d.Fields(1).toString();
        const QString combo = d.Fields(2).toString();
        EXPECT_TRUE(lower(columnsOf(view)).contains(field.toLower()))
            << view.toStdString() << ": " << field.toStdString();
        // A list comes in one of two forms: a query that starts with SELECT, or fixed values after
        // "LIST ", as in "LIST Delivery|Pickup".
        if (combo.startsWith(QLatin1String("SELECT"))) {
            Recordset list = conn().query(combo);
            // A list query must name its result columns exactly so: ListField holds the text
            // shown, BoundColumn the value that goes with it, as CodeName and CodeID do in the
            // list of template 8.
            EXPECT_TRUE(list.hasField(QStringLiteral("ListField")));
            EXPECT_TRUE(list.hasField(QStringLiteral("BoundColumn")));
        } else {
            EXPECT_TRUE(combo.startsWith(QLatin1String("LIST "))) << combo.toStdString();
        }
    }
}

// The three types cover the three column sets; the empty string is the standard one.
INSTANTIATE_TEST_SUITE_P(CustomerTypes, TemplateVariants, ::testing::Values("", "KELM", "WLB"));

// Shows that the two settings act apart. The customer type decides the donor, product and receipt
// columns, bar codes decide the inventory columns. KELM is therefore tried with bar codes and WLB
// without, both giving 33 donor columns but 20 and 21 inventory columns.
TEST_F(UserQueryViews, CustomerTypeAndBarCodeChooseColumns)
{
    struct Case
    {
        const char *customerType;
        bool barCode;
        // Expected numbers of columns. The standard figures 36, 46 and 54 also serve below as the
        // sign that the extra columns of the standard type must be present.
        int donors, products, receipts, inventory;
        const char *productType;
    };
    const Case cases[] = {
        {"", false, 36, 46, 54, 21, "FA Type"},
        {"KELM", true, 33, 45, 53, 20, "Sub-Category"},
        {"WLB", false, 33, 45, 53, 21, "Product Type"},
        {"kelm", true, 36, 46, 54, 20, "FA Type"}, // the types compare exactly
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.customerType);
        ctx.customerType = QString::fromLatin1(c.customerType);
        ctx.useBarCode = c.barCode;
        // Rebuilds the views in the same database with another set of columns, from 36 down to 33
        // and back up. PostgreSQL cannot drop or rename columns with CREATE OR REPLACE VIEW, so
        // this works only if the creator drops the old view first.
        create();
        // Left in their own case, unlike the receipt and inventory names below, because "FA Donor"
        // and "FA Product Cat" are quoted columns that keep their capitals.
        const QStringList donors = columnsOf(QStringLiteral("uqryDonors_Basic"));
        const QStringList products = columnsOf(QStringLiteral("uqryProducts_Basic"));
        const QStringList receipts = lower(columnsOf(QStringLiteral("uqryReceipts_Receipts")));
        const QStringList inventory = lower(columnsOf(QStringLiteral("uqryInventory")));
        EXPECT_EQ(donors.size(), c.donors);
        EXPECT_EQ(products.size(), c.products);
        EXPECT_EQ(receipts.size(), c.receipts);
        EXPECT_EQ(inventory.size(), c.inventory);
        EXPECT_EQ(donors.contains(QStringLiteral("FA Donor")), c.donors == 36);
        // The fifth column stays in its place and changes its name with the customer type: "FA
        // Type", "Sub-Category" or "Product Type".
        EXPECT_EQ(products.at(4), QLatin1String(c.productType));
        EXPECT_EQ(products.contains(QStringLiteral("FA Product Cat")), c.products == 46);
        EXPECT_EQ(receipts.contains(QStringLiteral("printedshblue")), c.receipts == 54);
        // This is the column that bar codes take away, which accounts for 21 against 20.
        EXPECT_EQ(inventory.contains(QStringLiteral("logref")), !c.barCode);
    }
}

// From 1 March 2017 back to 1 March 2016 is 365 days, and a further 182 lead to 1 September 2015,
// 547 in all. Each dated table gets a row on that day and one from the day before, so a border off
// by a day, or an exclusive comparison, fails.
TEST_F(UserQueryViews, DateWindowStarts547DaysBeforeTheUpgrade)
{
    create(); // 1 March 2017: rows from 1 September 2015 on
    exec(QString::fromLatin1(kFilled));
    // The limits 547 and 548 are labels by which the two allocation rows are found again; they
    // limit nothing here. The late times on 31 August show that a time of day does not lift a row
    // into the window.
    exec(QStringLiteral(
        "INSERT INTO tblAgencyStats (AgencyID, StatDate) VALUES (1, '2015-09-01'), "
        "(1, '2015-08-31 23:59');"
        "INSERT INTO tblAgencyStatsDetl (AgencyID, StatDate, StatCatID) VALUES "
        "(1, '2015-09-01', 'S1'), (1, '2015-08-31 23:59', 'S1');"
        "INSERT INTO tblAllocBatchDet (BatchID, AgencyID, ProductID, GeneratedDate, QtyLimit) "
        "VALUES (1, 1, 1, '2015-09-01 00:00', 547), (1, 1, 1, '2015-08-31 18:00', 548);"));
    orderBeforeTheWindow(2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM uqryAgency_Stats "
                                   "WHERE StatDate = '2015-09-01'")),
              1);
    // The row of 31 August 23:59, one minute too early, must be missing.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM uqryAgency_Stats "
                                   "WHERE StatDate < '2015-09-01'")),
              0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM uqryAllocations WHERE QtyLimit = 547")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM uqryAllocations WHERE QtyLimit = 548")),
              0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM uqryOrder_Details WHERE OrderID = 2")), 0);
    // The order from before the window is absent from the line list above but present in the list
    // of orders, so the window must not be carried over to uqryOrders_Basic.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM uqryOrders_Basic WHERE OrderID = 2")), 1);
}

// A look-up that finds nothing must leave its column NULL and keep the agency, and one that could
// match twice must not double it. The codes and users are chosen to match in the wrong type or the
// wrong system.
TEST_F(UserQueryViews, AgencyListLooksUpCodesAndUsersWithoutHidingAgencies)
{
    // 'bob' exists in both systems and 'eve' only in system 2, while the context is system 1.
    // Joining by name alone would list agency 1 twice and give agency 2 a user of another system.
    db.sys_db().execute(QStringLiteral(
        "INSERT INTO tblUser (UserName, SysID, FullName) VALUES ('bob', 1, 'Bob Smith'), "
        "('bob', 2, 'Bob elsewhere'), ('eve', 2, 'Eve elsewhere')"));
    create();
    exec(QString::fromLatin1(kFilled));
    // C1 is a county and also an agency type; ZZ is only a donor category.
    exec(QStringLiteral(
        "INSERT INTO tblAgency (AgencyID, AgencyRef, AgencyName, CountyID, AssignedTo, "
        "PickUpDay, PickupTime) VALUES "
        "(2, 'A2', 'Other county', 'ZZ', 'eve', 0, '2000-01-01 09:30'), "
        "(3, 'A3', 'Nobody', NULL, 'nobody', 7, NULL)"));
    Recordset r = conn().query(QStringLiteral(
        "SELECT \"County Code\", \"Assigned To\", PickUpDay, PickupTime FROM uqryAgency_Basic "
        "ORDER BY AgencyID"));
    // Three agencies, three rows: fewer would mean that a failed look-up hid an agency, more that
    // an ambiguous one repeated it.
    ASSERT_EQ(r.RecordCount(), 3);
    // The code C1 also names an agency type, 'Pantry by mistake', so the right text shows that the
    // look-up is limited to county codes.
    EXPECT_EQ(r.Fields(0).toString(), QStringLiteral("North County"));
    EXPECT_EQ(r.Fields(1).toString(), QStringLiteral("Bob Smith"));
    // Pick-up days count from 1 for Sunday to 7 for Saturday, and 0 reads NONE; the three agencies
    // hold 1, 0 and 7.
    EXPECT_EQ(r.Fields(2).toString(), QStringLiteral("Sunday"));
    // 14:05 is shown on the twelve-hour clock, with a blank where a two-digit hour has its first
    // digit. The date part, 2000-01-01, is not shown.
    EXPECT_EQ(r.Fields(3).toString(), QStringLiteral(" 2:05 PM"));
    r.MoveNext();
    // ZZ exists, but as a donor category, so it is not a county.
    EXPECT_TRUE(r.Fields(0).isNull());
    EXPECT_TRUE(r.Fields(1).isNull());
    EXPECT_EQ(r.Fields(2).toString(), QStringLiteral("NONE"));
    EXPECT_EQ(r.Fields(3).toString(), QStringLiteral(" 9:30 AM"));
    r.MoveNext();
    EXPECT_TRUE(r.Fields(1).isNull());
    EXPECT_EQ(r.Fields(2).toString(), QStringLiteral("Saturday"));
    // No pick-up time stays NULL and does not become midnight or an empty text.
    EXPECT_TRUE(r.Fields(3).isNull());
}

// Pallet 100 holds stock of two receipts and pallet 101 stock on hold. The view gives one row per
// pallet and receipt, so the free and the committed quantity of R1 are added up while R2 stays
// apart.
TEST_F(UserQueryViews, InventoryCountsEachStockState)
{
    create();
    exec(QString::fromLatin1(kFilled));
    Recordset r = conn().query(
        QStringLiteral("SELECT Pallet, LogRef, OnHand, OnPreReceipt, Committed, OnHold, Available, "
                       "OnHandWeight FROM uqryInventory ORDER BY Pallet, LogRef"));
    // The four stock rows of kFilled become three, since the 6 and the 2 of receipt R1 on pallet
    // 100 fall together.
    ASSERT_EQ(r.RecordCount(), 3);
    // Pallet 100 of the receipt: 8 present, 2 of them committed.
    EXPECT_EQ(r.Fields(0).toLong(), 100);
    EXPECT_EQ(r.Fields(1).toString(), QStringLiteral("R1"));
    // 6 free and 2 committed: committed stock still counts as on hand until it leaves.
    EXPECT_EQ(r.Fields(2).toLong(), 8);
    EXPECT_EQ(r.Fields(3).toLong(), 0);
    EXPECT_EQ(r.Fields(4).toLong(), 2);
    EXPECT_EQ(r.Fields(5).toLong(), 0);
    // On hand less committed and on hold: 8 - 2 - 0 = 6.
    EXPECT_EQ(r.Fields(6).toLong(), 6);
    // The stored weight is per unit, so 8 units of 10 make 80; adding up the weights of the two
    // rows would give 20.
    EXPECT_DOUBLE_EQ(r.Fields(7).toDouble(), 80.0);
    r.MoveNext(); // the same pallet's pre-receipt stock
    EXPECT_EQ(r.Fields(1).toString(), QStringLiteral("R2"));
    // Stock of a pre-receipt counts under OnPreReceipt alone and not yet as on hand.
    EXPECT_EQ(r.Fields(2).toLong(), 0);
    EXPECT_EQ(r.Fields(3).toLong(), 5);
    r.MoveNext(); // pallet 101 at a location on hold
    EXPECT_EQ(r.Fields(2).toLong(), 2);
    EXPECT_EQ(r.Fields(5).toLong(), 2);
    // 2 on hand less 2 on hold leaves nothing available, although nothing is committed.
    EXPECT_EQ(r.Fields(6).toLong(), 0);
}

// The product, stock and adjustment views leave out a product whose product type, nutrition
// row or storage code they do not find; an adjustment without a reason is still listed.
TEST_F(UserQueryViews, InnerLookUpsLeaveOutWhatTheyDoNotFind)
{
    // Products 3 to 5 each lack one thing, so a product missing from a view's list points to the
    // one look-up that dropped it.
    create();
    exec(QString::fromLatin1(kFilled));
    // P3 lacks only a nutrition row, P4 only a product type, P5 only a storage code.
    exec(QStringLiteral(
        "INSERT INTO tblProduct (ProductID, ProductRef, ProductName, ProductCatID, StorageID, "
        "SecHarvType, NutritionID) VALUES (3, 'P3', 'No nutrition', 1, 'DRY', 'FA1', 99), "
        "(4, 'P4', 'No type', 1, 'DRY', 'XX', 7), (5, 'P5', 'No storage', 1, NULL, 'FA1', 7);"
        "INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, QuantityReceived, SumOnHand) "
        "SELECT 1, ProductID, 1, 4, 4 FROM tblProduct WHERE ProductID >= 3;"
        "INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, WarehouseID, LocationID, "
        "PalletID, Quantity, Weight) SELECT 1, ProductID, 1, 1, 1, 200 + ProductID, 4, 1 "
        "FROM tblProduct WHERE ProductID >= 3;"
        "INSERT INTO tblLogAdjust (LogID, ProductID, ProductCatID, WarehouseID, TransDate, "
        "AdjQty, AdjWeight, AdjReasonID) SELECT 1, ProductID, 1, 1, DATE '2017-02-04', 1, 1, NULL "
        "FROM tblProduct WHERE ProductID >= 3 UNION ALL "
        "SELECT 1, 1, 1, 1, DATE '2017-02-04', 2, 2, NULL"));
    // P2 of kFilled has neither type, nutrition row nor storage code. The product list needs type
    // and nutrition, so P1 and P5 remain. The inventory needs type and storage: P1 comes three
    // times, once per pallet and receipt, and P3 once. The adjustments need storage alone, so P3
    // and P4 join the two rows of P1.
    const struct
    {
        const char *view;
        const char *listed; // the product references listed, in order
    } cases[] = {
        {"uqryProducts_Basic", "P1,P5"},
        {"uqryInventory", "P1,P1,P1,P3"},
        {"uqryInventory_Adjustments", "P1,P1,P3,P4"},
        {"uqryInventory_AdjustmentsWODates", "P1,P1,P3,P4"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.view);
        // One sorted string per view compares the products and their number of rows together,
        // whatever order the view returns them in.
        EXPECT_EQ(value(QStringLiteral("SELECT string_agg(ProductRef::text, ',' ORDER BY "
                                       "ProductRef) FROM %1")
                            .arg(QLatin1String(c.view)))
                      .toString(),
                  QLatin1String(c.listed));
    }
    // The adjustments without a reason that remain are those of P1, P3 and P4. P5 has one too but
    // drops out for its storage code, and the first adjustment of P1 has the reason DMG.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM uqryInventory_Adjustments "
                                   "WHERE \"Reason Code\" IS NULL")),
              3);
}

// In kFilled one header carries values for agency, donor, product and grant fields, all for entity
// 1. Each view therefore has to pick its own type, and within it only the fields of groups linked
// to the entity.
TEST_F(UserQueryViews, UserDefinedValuesListOneRowPerFieldOfLinkedGroups)
{
    create();
    exec(QString::fromLatin1(kFilled));
    // Sorted by field name, so 'Has cooler' comes before 'Notes'.
    Recordset r = conn().query(
        QStringLiteral("SELECT \"Field Name\", DataValue, \"Header Date\", \"County Code\" "
                       "FROM qryUserDefAgency1 ORDER BY \"Field Name\""));
    ASSERT_EQ(r.RecordCount(), 2); // the field of the unlinked group is left out
    EXPECT_EQ(r.Fields(0).toString(), QStringLiteral("Has cooler"));
    // Both fields store '1'. The data type TRUE FALSE turns it into a word here, while the TEXT
    // field below keeps it.
    EXPECT_EQ(r.Fields(1).toString(), QStringLiteral("True"));
    EXPECT_EQ(r.Fields(2).toDate().date(), QDate(2017, 7, 1));
    EXPECT_EQ(r.Fields(3).toString(), QStringLiteral("North County"));
    r.MoveNext();
    EXPECT_EQ(r.Fields(1).toString(), QStringLiteral("1")); // a text field shows as stored
    // EXCEPT compares columns by position and needs the same number on both sides, here 22. Zero
    // rows left over means that each row of qryUserDefAgency1 is also in
    // uqryAgency_UserDefinedGroup; the reverse is not asked.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM (SELECT * FROM qryUserDefAgency1 "
                                   "EXCEPT SELECT * FROM uqryAgency_UserDefinedGroup) x")),
              0);
    EXPECT_EQ(value(QStringLiteral("SELECT DonorName FROM qryUserDefDonor1")).toString(),
              QStringLiteral("Donor One"));
    // The value 'g' belongs to the grant field; any other letter would mean that a field of
    // another type came through.
    EXPECT_EQ(value(QStringLiteral("SELECT DataValue FROM qryUserDefGrant1")).toString(),
              QStringLiteral("g"));
}

// A pooled grant keeps its money on the grant itself, so each agency linked to it shows the same
// totals. A grant that is not pooled takes them from the agency's own link row.
TEST_F(UserQueryViews, GrantAgenciesTakePooledAmountsFromTheGrant)
{
    create();
    exec(QString::fromLatin1(kFilled));
    // Agency 2 joins the pooled grant with no amounts of its own, and grant 2, not pooled, gets
    // its amounts on the link to agency 1. That gives one case for each source.
    exec(QStringLiteral(
        "INSERT INTO tblAgency (AgencyID, AgencyRef, AgencyName) VALUES (2, 'A2', 'Two');"
        "INSERT INTO tblGrantXAgency (GrantID, AgencyID) VALUES (1, 2);"
        "INSERT INTO tblGrant (GrantID, GrantRef, AgencyPooled) VALUES (2, 'GR2', 0);"
        "INSERT INTO tblGrantXAgency (GrantID, AgencyID, InitialGrant, AccumInterest, Balance) "
        "VALUES (2, 1, 50, 5, 40)"));
    Recordset r = conn().query(
        QStringLiteral("SELECT GrantID, TotalGrant, Used, Balance FROM uqryGrants_Agencies "
                       "ORDER BY GrantID, AgencyID"));
    ASSERT_EQ(r.RecordCount(), 3);
    // Both agencies of the pooled grant: total 100 + 10 = 110, balance 30, so used is 110 - 30 =
    // 80. The link rows hold no such amounts, so reading them would not give these figures.
    for (int i = 0; i < 2; ++i, r.MoveNext()) {
        EXPECT_EQ(r.Fields(1).toDouble(), 110.0);
        EXPECT_EQ(r.Fields(2).toDouble(), 80.0);
        EXPECT_EQ(r.Fields(3).toDouble(), 30.0);
    }
    // The loop has moved on to grant 2: total 50 + 5 = 55, balance 40, so used is 15.
    EXPECT_EQ(r.Fields(1).toDouble(), 55.0);
    EXPECT_EQ(r.Fields(2).toDouble(), 15.0);
    EXPECT_EQ(r.Fields(3).toDouble(), 40.0);
}

// Two orders with opposite flags, so that a Y/N column fixed to one letter, or turned round, fails
// on one of them.
TEST_F(UserQueryViews, OrdersShowDayAndYesNoColumns)
{
    create();
    exec(QString::fromLatin1(kFilled));
    // Voided, and without PickedUp, the reverse of order 1 in kFilled.
    exec(QStringLiteral("INSERT INTO tblOrder (OrderID, OrderRef, AgencyID, WarehouseID, "
                        "EnteredDate, Void) VALUES (2, 'O2', 1, 1, '2017-02-11 08:00', 1)"));
    Recordset r = conn().query(QStringLiteral(
        "SELECT EnteredDate, Confirmed, DELETED, \"Total Grants\", \"Ship Via\", Reviewed "
        "FROM uqryOrders_Basic ORDER BY OrderID"));
    ASSERT_EQ(r.RecordCount(), 2);
    // Entered at 16:45 but shown as midnight of that day, so the view cuts the time off and orders
    // can be searched by day.
    EXPECT_EQ(r.Fields(0).toDate(), naiveDateTime(QDate(2017, 2, 10), QTime(0, 0)));
    // Order 1 has PickedUp set and reads Y; order 2 was stored without it and reads N.
    EXPECT_EQ(r.Fields(1).toString(), QStringLiteral("Y"));
    EXPECT_EQ(r.Fields(2).toString(), QStringLiteral("N"));
    // The three grant amounts of the order added up: 1 + 2 + 3.
    EXPECT_EQ(r.Fields(3).toDouble(), 6.0);
    EXPECT_EQ(r.Fields(4).toString(), QStringLiteral("Truck"));
    EXPECT_EQ(r.Fields(5).toString(), QStringLiteral("N"));
    r.MoveNext();
    EXPECT_EQ(r.Fields(1).toString(), QStringLiteral("N"));
    EXPECT_EQ(r.Fields(2).toString(), QStringLiteral("Y"));
}

// For stock used to fill a food box, the row shows the component as the product and names the box
// beside it. An ordinary line has no box to name.
TEST_F(UserQueryViews, OrderCostsNameTheFoodBoxOfAComponent)
{
    create();
    exec(QString::fromLatin1(kFilled));
    // A food-box line (product P2) filled with a component taken from receipt R1.
    exec(QStringLiteral(
        "INSERT INTO tblOrderDet (OrderDetID, OrderID, ProductID, ProductCatID, Quantity) "
        "VALUES (3, 1, 2, 2, 1);"
        "INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, WarehouseID, LocationID, "
        "PalletID, Quantity, Weight, OrderDetID) VALUES (1, 1, 1, 1, 1, 100, 3, 10, 3)"));
    // The ordinary line sorts first because its box is an empty text. PostgreSQL puts NULL last in
    // an ascending order, so a NULL there would swap the two rows.
    Recordset r = conn().query(
        QStringLiteral("SELECT ProductRef, FoodBoxProduct, FoodBoxProductName, Quantity "
                       "FROM uqryOrder_DetailsWCosts ORDER BY FoodBoxProduct"));
    ASSERT_EQ(r.RecordCount(), 2);
    EXPECT_EQ(r.Fields(1).toString(), QString());
    EXPECT_EQ(r.Fields(3).toDouble(), 2.0);
    r.MoveNext();
    EXPECT_EQ(r.Fields(0).toString(), QStringLiteral("P1"));
    EXPECT_EQ(r.Fields(1).toString(), QStringLiteral("P2"));
    EXPECT_EQ(r.Fields(2).toString(), QStringLiteral("Box"));
    // The 3 units of the component taken from stock, not the 1 box ordered on the line.
    EXPECT_EQ(r.Fields(3).toDouble(), 3.0);
}

// The order costs of the dated window and of every date share one text: they differ in the
// window and in where the order, product and agency keys stand among the columns.
TEST_F(UserQueryViews, OrderCostsOfTheWindowAndOfEveryDate)
{
    // Both views are tried with the same old order, so the difference in rows comes from the
    // window alone.
    create(); // 1 March 2017: rows from 1 September 2015 on
    exec(QString::fromLatin1(kFilled));
    // An order entered the day before the window, its line filled from receipt R1.
    orderBeforeTheWindow(4);
    exec(QStringLiteral(
        "INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, WarehouseID, LocationID, "
        "PalletID, Quantity, Weight, OrderDetID) VALUES (1, 1, 1, 1, 1, 101, 1, 10, 4)"));
    const struct
    {
        const char *view;
        // Rows expected for the order of 31 August 2015: none in the view with the window, one in
        // the view without it.
        long oldOrderRows;
        const char *columns; // the first seven and those around the warehouse
    } cases[] = {
        {"uqryOrder_DetailsWCosts", 0,
         "productid,orderid,agencyid,agencyref,agencyname,foodboxproduct,foodboxproductname "
         "FA Type,warehousename,County Code"},
        {"uqryOrderDetailswoDates", 1,
         "agencyref,agencyname,foodboxproduct,foodboxproductname,productref,productname,category "
         "FA Type,orderid,warehousename,agencyid,County Code"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.view);
        const QString view = QLatin1String(c.view);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE OrderRef = 'OLD'").arg(view)),
                  c.oldOrderRows);
        // Reads the column names in their order from the catalogue. System columns have negative
        // numbers, so attnum > 0 leaves them out.
        const QString columns =
            QStringLiteral("SELECT string_agg(attname, ',' ORDER BY attnum) FROM pg_attribute "
                           "WHERE attrelid = '%1'::regclass AND attnum > 0");
        const QString all = conn().query(columns.arg(view.toLower())).Fields(0).toString();
        const QStringList names = all.split(QLatin1Char(','));
        const qsizetype fa = names.indexOf(QStringLiteral("FA Type"));
        const qsizetype county = names.indexOf(QStringLiteral("County Code"));
        // indexOf gives -1 for a missing name. Stopping here keeps the slice below from being cut
        // at a wrong place.
        ASSERT_GT(fa, 0);
        ASSERT_GT(county, fa);
        // Joins two slices with a blank between them: the first seven names, and those from "FA
        // Type" up to and including "County Code", hence the + 1. Quoted names keep their capitals
        // and the others are in lower case, as in the expected text.
        EXPECT_EQ(names.mid(0, 7).join(QLatin1Char(',')) + QLatin1Char(' ')
                      + names.mid(fa, county - fa + 1).join(QLatin1Char(',')),
                  QLatin1String(c.columns));
    }
}
