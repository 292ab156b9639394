/*
 * Runs the business schema upgrade on a PostgreSQL test database and checks the outcome through
 * SQL queries and catalog reads. A test usually upgrades once to get the full schema, changes rows
 * or drops and adds objects by hand to imitate an earlier site, then upgrades again and compares.
 * Each upgrade hands back a report that goes through expectCompleted, and its list of conversions
 * tells which data changes that run made. Later steps rely on the state that earlier ones left in
 * the same database, so the order of statements within a test matters.
 */
#include "database/schema/Definitions.h"
#include "dataserver/DataServerError.h"
#include "tests/database/schema/SchemaTestSupport.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::test;

namespace {

class BusinessUpgrade : public BusinessUpgradeTest
{};

// Membership in the resulting set is case-sensitive, so both lists that are compared must spell
// the table names in the same case.
QSet<QString> asSet(const QStringList &l) { return QSet<QString>(l.begin(), l.end()); }

} // namespace

TEST_F(BusinessUpgrade, FirstRunCreatesEveryTableOfTheDefinitions)
{
    expectCompleted(upgrade());
    const QStringList defined = schema::definedTables(QStringLiteral("business"));
    // The loop below would pass on an empty or cut-off list, so the size is checked first and ends
    // the test if it is too small.
    ASSERT_GT(defined.size(), 100);
    const QSet<QString> made = asSet(tablesOf(conn(), db.data()));
    for (const QString &t : defined)
        EXPECT_TRUE(made.contains(t)) << t.toStdString();

    // Every column, key and index of the definitions, with its type, nullability and default
    // (the product's allocation group defaults to the "**NONE" group instead).
    const schema::Catalog ref = schema::referenceCatalog(conn(), QStringLiteral("business"));
    // The comparison runs one way, from the reference to the upgraded schema: a table, column or
    // index that exists only in the target does not fail the test.
    const schema::Catalog target = schema::Catalog::read(conn(), db.data());
    for (const QString &name : ref.tableNames()) {
        const schema::TableDef &r = *ref.table(name);
        const schema::TableDef *t = target.table(name);
        // ASSERT rather than EXPECT, because the pointer is dereferenced in the loops that follow.
        // The first missing table therefore ends the whole test.
        ASSERT_TRUE(t) << name.toStdString();
        for (const schema::ColumnDef &c : r.columns) {
            SCOPED_TRACE((name + QLatin1Char('.') + c.name).toStdString());
            const schema::ColumnDef *tc = t->column(c.name);
            ASSERT_TRUE(tc);
            EXPECT_EQ(tc->type, c.type);
            EXPECT_EQ(tc->notNull, c.notNull);
            EXPECT_EQ(tc->identity, c.identity);
            if (!(name == QLatin1String("tblproduct") && c.name == QLatin1String("allocgroupid"))) {
                EXPECT_EQ(tc->defaultExpr, c.defaultExpr);
            }
        }
        // Constraints are matched by name and then by their full definition text, while the
        // indexes below are matched by name only.
        for (const schema::ConstraintDef &c : r.constraints) {
            ASSERT_TRUE(t->constraint(c.name)) << c.name.toStdString();
            EXPECT_EQ(t->constraint(c.name)->definition, c.definition);
        }
        for (const schema::IndexDef &i : r.indexes)
            EXPECT_TRUE(t->index(i.name)) << i.name.toStdString();
    }
}

TEST_F(BusinessUpgrade, SecondRunChangesNothingAndConvertsNothing)
{
    const schema::UpgradeReport first = upgrade();
    expectCompleted(first);
    // The first run has to report conversions. Otherwise the empty list expected of the second run
    // would prove nothing.
    EXPECT_FALSE(first.conversions.isEmpty());
    // Taken after the first run and holding rows as well as the catalog, so a second run that adds
    // seed rows again or rewrites a value shows up even if the structure stays the same.
    const SchemaSnapshot before = snapshot(conn(), db.data());

    const schema::UpgradeReport second = upgrade();
    expectCompleted(second);
    EXPECT_TRUE(second.conversions.isEmpty())
        << second.conversions.join(QStringLiteral(", ")).toStdString();
    const SchemaSnapshot after = snapshot(conn(), db.data());
    EXPECT_EQ(after.catalog, before.catalog);
    EXPECT_EQ(after.rows, before.rows);
}

TEST_F(BusinessUpgrade, SettingsRowStartsWithItsDefaults)
{
    expectCompleted(upgrade());
    const struct
    {
        // A whole SQL expression, pasted into the SELECT as it stands. The casts fix the text that
        // is compared: a timestamp loses its time of day, and CurrentValue has to read exactly
        // "0", not "0.00".
        const char *column;
        const char *expected;
    } cases[] = {
        {"TransCloseDate::date::text", "2000-01-01"},
        {"TransEndDate::date::text", "2039-01-01"},
        {"OBPalletID", "200000"},
        {"LoadID", "100"},
        {"FoodDriveRef", "200"},
        {"MaxQuantity", "500000"},
        {"CurrentValue::text", "0"},
    };
    // Checked before the values, since the queries below have no WHERE clause and count on there
    // being one row to read.
    EXPECT_EQ(get(QStringLiteral("SELECT count(*) FROM tblFoodBank")).toLong(), 1);
    for (const auto &c : cases)
        EXPECT_EQ(get(QStringLiteral("SELECT %1 FROM tblFoodBank").arg(QLatin1String(c.column)))
                      .toString(),
                  QLatin1String(c.expected))
            << c.column;
}

TEST_F(BusinessUpgrade, ASecondSettingsRowIsRefused)
{
    expectCompleted(upgrade());
    // FAIL() returns from the test instead of throwing, so it cannot end up in the catch block.
    // Any exception other than DataServerError also fails the test.
    try {
        conn().execute(QStringLiteral("INSERT INTO tblFoodBank (Name) VALUES ('second')"));
        FAIL() << "a second settings row was stored";
    } catch (const DataServerError &e) {
        EXPECT_EQ(e.kind(), ErrorKind::UniqueViolation);
    }
    // Besides the count, this shows that the connection still takes statements after the refused
    // insert.
    EXPECT_EQ(get(QStringLiteral("SELECT count(*) FROM tblFoodBank")).toLong(), 1);
}

TEST_F(BusinessUpgrade, EveryBitColumnOfBothDatabasesIsAFlag)
{
    // The system definitions are checked only through their reference catalog; the upgrade further
    // down runs on the business database alone.
    for (const char *folder : {"business", "system"}) {
        const schema::Catalog ref = schema::referenceCatalog(conn(), QLatin1String(folder));
        int flags = 0;
        for (const QString &name : ref.tableNames())
            for (const schema::ColumnDef &c : ref.table(name)->columns) {
                // No smallint is allowed at all, so a new yes/no column declared that way in
                // either set of definitions fails here and is named in the message.
                EXPECT_NE(c.type, QStringLiteral("smallint"))
                    << name.toStdString() << "." << c.name.toStdString();
                flags += c.type == QLatin1String("flag");
            }
        // The comparison above adds 0 or 1 per column. The lower bounds, more than 300 for
        // business and more than 5 for system, keep an empty or partly read catalog from passing.
        EXPECT_GT(flags, QLatin1String(folder) == QLatin1String("business") ? 300 : 5) << folder;
    }
    expectCompleted(upgrade());
    try {
        // A flag refuses -1 and does not turn it into 1. Only the conversion of an older column
        // does that, as the next test shows, so statements that still write -1 for true fail.
        conn().execute(QStringLiteral("UPDATE tblFoodBank SET UseBarCode = -1"));
        FAIL() << "a flag took -1";
    } catch (const DataServerError &e) {
        EXPECT_EQ(e.kind(), ErrorKind::CheckViolation);
    }
}

TEST_F(BusinessUpgrade, AnOlderSchemasBitColumnsBecomeFlagsUnderTheirViews)
{
    // The old table is there before the first upgrade, so the upgrade has to convert it in place.
    // PostgreSQL will not change the type of a column that a view uses, so both views have to give
    // way and come back, and the second one reads from the first, which fixes the order. The rows
    // cover -1, 0, 1, 2 and NULL.
    conn().execute(QStringLiteral(
        "CREATE TABLE tblAgency (AgencyID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
        "  AgencyRef citext, Inactive smallint NOT NULL DEFAULT 0, OnSite smallint);"
        "INSERT INTO tblAgency (AgencyRef, Inactive, OnSite) VALUES "
        "  ('A', -1, NULL), ('B', 0, 2), ('C', 1, 0);"
        "CREATE VIEW qryOldAgencies AS SELECT AgencyRef, Inactive FROM tblAgency;"
        "CREATE VIEW qryOldInactive AS SELECT AgencyRef FROM qryOldAgencies WHERE Inactive <> 0;"
        "GRANT SELECT ON qryOldInactive TO PUBLIC"));
    const schema::UpgradeReport report = upgrade();
    expectCompleted(report);
    // filter() keeps the entries that contain the text, so exactly one entry about flag columns is
    // expected, whatever else that entry says.
    EXPECT_TRUE(report.conversions.filter(QStringLiteral("flag columns")).size() == 1)
        << report.conversions.join(QStringLiteral(", ")).toStdString();
    // The catalog stores unquoted names in lower case, hence 'onsite'. The cast to regclass folds
    // the table name by itself.
    EXPECT_EQ(get(QStringLiteral("SELECT format_type(atttypid, atttypmod) FROM pg_attribute "
                                 "WHERE attrelid = 'tblAgency'::regclass AND attname = 'onsite'"))
                  .toString(),
              QStringLiteral("flag"));
    // Any value other than zero becomes 1 and NULL stays NULL, shown as '-'. A had -1 and NULL and
    // gives "A1-", B had 0 and 2 and gives "B01", C had 1 and 0 and gives "C10".
    EXPECT_EQ(
        get(QStringLiteral("SELECT string_agg(AgencyRef || Inactive || COALESCE(OnSite::text, "
                           "'-'), ',' ORDER BY AgencyRef) FROM tblAgency"))
            .toString(),
        QStringLiteral("A1-,B01,C10"));
    // The view still filters on Inactive <> 0 after the change of type: A (was -1) and C (1)
    // match, B (0) does not.
    EXPECT_EQ(get(QStringLiteral("SELECT string_agg(AgencyRef, ',' ORDER BY AgencyRef) "
                                 "FROM qryOldInactive"))
                  .toString(),
              QStringLiteral("A,C"));
    // Dropping a view also drops its grants, so a re-created view has this right only if the
    // upgrade gives it back.
    EXPECT_TRUE(
        get(QStringLiteral("SELECT has_table_privilege('public', 'qryOldInactive', 'SELECT')"))
            .toBool());
}

TEST_F(BusinessUpgrade, SystemCodesExistAndACodeCannotBeDoubled)
{
    expectCompleted(upgrade());
    for (const char *code : {"**AOC**", "**TIn**"})
        EXPECT_EQ(get(QStringLiteral("SELECT CodeName FROM tblCode WHERE CodeTypeID = 'AdjReason' "
                                     "AND CodeID = $1"),
                      {QString::fromLatin1(code)})
                      .isNull(),
                  false)
            << code;
    // The key compares without regard to letter case, as the codes are looked up.
    for (const char *code : {"**AOC**", "**aoc**"}) {
        SCOPED_TRACE(code);
        // The new row has another CodeName, so it can clash only on its type and code. ADD_FAILURE
        // lets the loop go on to the second spelling, where FAIL would leave the test.
        try {
            conn().execute(QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) "
                                          "VALUES ('AdjReason', $1, 'again')"),
                           {QString::fromLatin1(code)});
            ADD_FAILURE() << "a second copy of the code was stored";
        } catch (const DataServerError &e) {
            EXPECT_EQ(e.kind(), ErrorKind::UniqueViolation);
        }
    }
}

// An earlier site's key on the closed day goes, so a changed row may begin on another's day.
TEST_F(BusinessUpgrade, ClosedDaysMayShareTheirFirstDay)
{
    expectCompleted(upgrade());
    // Puts the old constraint back on a finished schema, because a database made by the current
    // definitions does not have it. The next upgrade has to drop it.
    conn().execute(QStringLiteral("ALTER TABLE tblClosedDate ADD CONSTRAINT "
                                  "UQ_tblClosedDate_ClosedDate UNIQUE (ClosedDate)"));
    expectCompleted(upgrade());
    // Both rows begin on the same day in one statement, so a key left in place would make the
    // insert throw and fail the test.
    conn().execute(QStringLiteral("INSERT INTO tblClosedDate (ClosedDate, ClosedReason) VALUES "
                                  "('2030-06-20', 'One'), ('2030-06-20', 'Two')"));
    EXPECT_EQ(get(QStringLiteral("SELECT count(*) FROM tblClosedDate")).toLong(), 2);
}

TEST_F(BusinessUpgrade, NewProductsStartInTheNoneGroup)
{
    expectCompleted(upgrade());
    // The id is looked up by the group's reference, so the test does not depend on which number
    // the row was given.
    const qint64 none =
        get(QStringLiteral("SELECT AllocGroupID FROM tblAllocGroup WHERE GroupRef = '**NONE'"))
            .toLong();
    ASSERT_GT(none, 0);
    // Names only ProductRef, so the group read back below can come only from what the database
    // fills in for a new product.
    conn().execute(QStringLiteral("INSERT INTO tblProduct (ProductRef) VALUES ('P1')"));
    EXPECT_EQ(
        get(QStringLiteral("SELECT AllocGroupID FROM tblProduct WHERE ProductRef = 'P1'")).toLong(),
        none);
    EXPECT_EQ(get(QStringLiteral("SELECT NutritionDescription FROM tblNutrition")).toString(),
              QStringLiteral("Non Food - No Value"));
}

TEST_F(BusinessUpgrade, WorkOfUsersSurvivesARerun)
{
    expectCompleted(upgrade());
    // Each statement leaves a value that a careless rerun would undo: a tag not yet printed, a
    // colour of the site's own, and a closing date other than the starting 2000-01-01.
    conn().execute(QStringLiteral(
        "INSERT INTO tblPallet (PalletID, Printed, UserName) VALUES (77, 0, 'ann'), (78, 1, 'ann');"
        "UPDATE tblCSSDetail SET Value = '#123456' WHERE Sector = 'body' AND Property = 'color';"
        "UPDATE tblFoodBank SET TransCloseDate = '2024-03-31'"));
    expectCompleted(upgrade());
    // Pallet 77 has to stay unprinted. The conversion that marks earlier tags as printed belongs
    // to the run in which the UserName column arrives, and here the column was already there.
    EXPECT_EQ(get(QStringLiteral("SELECT Printed FROM tblPallet WHERE PalletID = 77")).toLong(), 0);
    // A count of one shows that the rerun did not add the default colour beside the changed one;
    // the next check shows that it did not overwrite it either.
    EXPECT_EQ(get(QStringLiteral("SELECT count(*) FROM tblCSSDetail WHERE Sector = 'body' "
                                 "AND Property = 'color'"))
                  .toLong(),
              1);
    EXPECT_EQ(get(QStringLiteral("SELECT Value FROM tblCSSDetail WHERE Sector = 'body' "
                                 "AND Property = 'color'"))
                  .toString(),
              QStringLiteral("#123456"));
    EXPECT_EQ(get(QStringLiteral("SELECT TransCloseDate::date::text FROM tblFoodBank")).toString(),
              QStringLiteral("2024-03-31"));
}

TEST_F(BusinessUpgrade, NewProductAndWarehousePairsGetTheirAvailabilityRow)
{
    expectCompleted(upgrade());
    // Looks in the current schema only, since the same routine may exist in another schema of the
    // database. Without the routine the test is skipped after the first upgrade has been checked.
    if (get(QStringLiteral("SELECT count(*) FROM pg_proc WHERE proname = 'procupdateavailable' "
                           "AND pronamespace = current_schema()::regnamespace"))
            .toLong()
        == 0)
        GTEST_SKIP() << "procUpdateAvailable is not created yet";
    conn().execute(QStringLiteral("INSERT INTO tblWarehouse (WarehouseRef) VALUES ('W1'), ('W2');"
                                  "INSERT INTO tblProduct (ProductRef) VALUES ('P1')"));
    expectCompleted(upgrade());
    // One product and two warehouses make two pairs, and each needs its own row.
    EXPECT_EQ(get(QStringLiteral("SELECT count(*) FROM tblProductXWH2 x JOIN tblProduct p "
                                 "ON p.ProductID = x.ProductID WHERE p.ProductRef = 'P1'"))
                  .toLong(),
              2);
}

TEST_F(BusinessUpgrade, TheWebUpdatePasswordStaysOutOfTheTables)
{
    // Calls the upgrade directly, because upgrade() takes no options and the password has to be
    // passed in.
    schema::UpgradeOptions options = upgradeOptions(db);
    options.webUpdatePassword = QStringLiteral("s3cret-Pw");
    expectCompleted(schema::UpgradeBusinessDatabase(conn(), options));
    // Searches the default expressions of the columns in this schema for a part of the password.
    // MATERIALIZED makes PostgreSQL collect this schema's defaults first, so pg_get_expr is not
    // run on tables of other schemas, which another session may be dropping at that moment.
    EXPECT_EQ(
        get(QStringLiteral(
                "WITH d AS MATERIALIZED (SELECT d.adbin, d.adrelid FROM pg_attrdef d "
                "JOIN pg_class c ON c.oid = d.adrelid "
                "WHERE c.relnamespace = current_schema()::regnamespace) "
                "SELECT count(*) FROM d WHERE pg_get_expr(d.adbin, d.adrelid) LIKE '%s3cret%'"))
            .toLong(),
        0);
    // Where the upgrade may make roles, the login exists with a verifier, not the password.
    if (get(QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = current_user"))
            .toBool()) {
        // pg_authid can be read by superusers only, which is why this part depends on rolsuper.
        // The prefix names the SCRAM method and its 4096 iterations; what follows is salted and
        // differs from run to run, so only the prefix is compared.
        const QString stored = get(QStringLiteral("SELECT rolpassword FROM pg_authid "
                                                  "WHERE rolname = 'owwupdate'"))
                                   .toString();
        EXPECT_TRUE(stored.startsWith(QLatin1String("SCRAM-SHA-256$4096:")))
            << stored.toStdString();
    }
}

TEST_F(BusinessUpgrade, WithoutAGivenPasswordTheWebUpdateLoginGetsOneMadeForTheSite)
{
    if (!get(QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = current_user"))
             .toBool())
        GTEST_SKIP() << "the upgrade's user may not give roles a password";
    schema::UpgradeOptions options = upgradeOptions(db);
    // An empty password is the case in which the upgrade has to find one in the portal row or make
    // one itself.
    options.webUpdatePassword.clear();
    expectCompleted(schema::UpgradeBusinessDatabase(conn(), options));
    // The settings row written later, by the settings editor, without the login: a site whose
    // login was made before its password was kept anywhere.
    conn().execute(QStringLiteral("DELETE FROM tblFoodbankPortal; "
                                  "INSERT INTO tblFoodbankPortal (AllowSubmitOrder) VALUES (0)"));
    // This is the text of the query, not its result. It runs after the next upgrade, so it reads
    // the role as that upgrade left it.
    const QString verifier =
        QStringLiteral("SELECT rolpassword FROM pg_authid WHERE rolname = 'owwupdate'");
    expectCompleted(schema::UpgradeBusinessDatabase(conn(), options));
    const QString made = get(QStringLiteral("SELECT OWWUser FROM tblFoodbankPortal")).toString();
    ASSERT_TRUE(made.startsWith(QLatin1String("User ID=owwupdate;Password="))) << made.toStdString();
    // The password is not known here, only its length: whatever follows the fixed beginning must
    // be 24 characters.
    EXPECT_EQ(made.size(), QStringLiteral("User ID=owwupdate;Password=").size() + 24);
    EXPECT_TRUE(get(verifier).toString().startsWith(QLatin1String("SCRAM-SHA-256$")));
    // Kept by the next upgrade, which has it from the row. (The role is the cluster's: other
    // tests' upgrades give it their own meanwhile, so only the row is compared.)
    expectCompleted(schema::UpgradeBusinessDatabase(conn(), options));
    EXPECT_EQ(get(QStringLiteral("SELECT OWWUser FROM tblFoodbankPortal")).toString(), made);
    // Another site (an emptied row) gets another.
    conn().execute(QStringLiteral("UPDATE tblFoodbankPortal SET OWWUser = ''"));
    expectCompleted(schema::UpgradeBusinessDatabase(conn(), options));
    // With the row emptied there is nothing to take over, so a new password is made. Had it been
    // derived from something fixed, the same text would come back and this would fail.
    EXPECT_NE(get(QStringLiteral("SELECT OWWUser FROM tblFoodbankPortal")).toString(), made);
}

TEST_F(BusinessUpgrade, FinishedFoodBoxesBecomeBoxStockWhenItsTableArrives)
{
    expectCompleted(upgrade());
    // Dropping the box stock table at the end makes the next upgrade create it anew, which is what
    // sets off the conversion. CASCADE takes along whatever depends on the table, and the upgrade
    // has to bring that back as well.
    conn().execute(QStringLiteral(R"(
UPDATE tblFoodBank SET UseBarCode = 1, PalletID = 40;
INSERT INTO tblLogDetDet (LogID, ProductID, PalletID, Quantity) VALUES (1, 1, 41, 1);
INSERT INTO tblWarehouse (WarehouseID, WarehouseRef, DefaultLocationID) VALUES (3, 'W', 9);
INSERT INTO tblProductCat (ProductCatID, ProductCatName) VALUES (5, 'Food Box');
INSERT INTO tblProduct (ProductID, ProductRef, ProductCatID) VALUES (70, 'BOX', 5);
-- Boxes still to make, for no order.
INSERT INTO tblFBO (FBOID, ParentProductID, WarehouseID, OrderQuantity, ShippedQuantity, Status)
  VALUES (1, 70, 3, 10, 4, 'Open');
-- Completed boxes whose components are committed to an order not picked up yet: 2 per box.
INSERT INTO tblFBO (FBOID, ParentProductID, WarehouseID, OrderQuantity, ShippedQuantity, Status)
  VALUES (2, 70, 3, 10, 10, '6-Completed');
INSERT INTO tblFBODet (FBODetID, FBOID, RequiredQuantity) VALUES (21, 2, 20);
INSERT INTO tblOrder (OrderID, PickedUp, PickedCompleteDate) VALUES (8, 0, '2024-05-01');
INSERT INTO tblOrderDet (OrderDetID, OrderID, ProductID) VALUES (81, 8, 70);
INSERT INTO tblLogDetDet (LogID, ProductID, PalletID, Quantity, FBODetID, OrderDetID)
  VALUES (2, 2, 0, 8, 21, 81);
DROP TABLE tblFoodBoxInv CASCADE;
)"));
    const schema::UpgradeReport report = upgrade();
    expectCompleted(report);
    EXPECT_TRUE(
        report.conversions.contains(QStringLiteral("finished food boxes entered as box stock")));
    EXPECT_EQ(get(QStringLiteral(
                      "SELECT string_agg(concat_ws(':', FBOID, PalletID, Quantity, LocationID, "
                      "OrderDetID), ' ' ORDER BY FBOID) FROM tblFoodBoxInv"))
                  .toString(),
              QStringLiteral("1:42:6:9:0 2:43:4:9:81"));
    // The counter has to end on the last number handed out, or the next pallet would get a number
    // that a box already has.
    EXPECT_EQ(get(QStringLiteral("SELECT PalletID FROM tblFoodBank")).toLong(), 43);
}

TEST_F(BusinessUpgrade, SitesOfTypeWLBLoseTheirUnusedReports)
{
    expectCompleted(upgrade());
    const struct
    {
        const char *customerType;
        // Used for both tables: the detail rows must go together with their report. The type is
        // compared with regard to case, so "wlb" keeps both reports and only "WLB" loses one.
        qint64 reportsLeft;
    } cases[] = {{"KELM", 2}, {"wlb", 2}, {"WLB", 1}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.customerType);
        // All cases share one database, so each begins by putting back the same two reports with
        // one detail row each.
        conn().execute(QStringLiteral("DELETE FROM tblReportDet; DELETE FROM tblReport;"
                                      "INSERT INTO tblReport (ReportID, FileName) VALUES "
                                      "(1, 'rptQPR.rpt'), (2, 'rptOther.rpt');"
                                      "INSERT INTO tblReportDet (ReportID, FieldName) VALUES "
                                      "(1, 'a'), (2, 'b')"));
        conn().execute(QStringLiteral("UPDATE tblFoodBank SET CustomerType = $1"),
                       {QString::fromLatin1(c.customerType)});
        expectCompleted(upgrade());
        EXPECT_EQ(get(QStringLiteral("SELECT count(*) FROM tblReport")).toLong(), c.reportsLeft);
        EXPECT_EQ(get(QStringLiteral("SELECT count(*) FROM tblReportDet")).toLong(), c.reportsLeft);
    }
}

// The keys the totals, routines and look-ups find rows by lead an index, so that a site's history
// is not scanned to find one order's lines, one agency's orders or one line's stock.
TEST_F(BusinessUpgrade, KeysTheTotalsFindRowsByLeadAnIndex)
{
    expectCompleted(upgrade());
    // Table and column as written in the definitions; the query lowers both, because the catalog
    // holds them folded.
    const char *const keys[][2] = {
        {"tblOrderDet", "OrderID"},
        {"tblLogDetDet", "OrderDetID"},
        {"tblLogDetDet", "FBODetID"},
        {"tblLogDetDet", "LogID"},
        {"tblOrderMisc", "OrderID"},
        {"tblOrderPayments", "OrderID"},
        {"tblOrder", "AgencyID"},
        {"tblFBODet", "FBOID"},
        {"tblAgency", "ParentAgencyID"},
        {"tblFoodBoxInv", "FBOID"},
        {"tblFoodBoxInv", "OrderDetID"},
        {"tblAllocBatchDet", "OrderDetID"},
        {"tblOrderMiscGrant", "OrderMiscID"},
        {"tblLogSFee", "LogID"},
        {"tblLogMarkup", "LogID"},
        {"tblFBO", "ParentProductID"},
    };
    for (const auto &k : keys) {
        SCOPED_TRACE(std::string(k[0]) + "." + k[1]);
        // indkey[0] is the first column of an index, so a primary key or a wider index counts too
        // if it begins with the key. An index that merely contains the column further back does
        // not. Partial indexes (indpred not null) are left out, since they cover only some of the
        // rows.
        EXPECT_GE(get(QStringLiteral(
                          "SELECT count(*) FROM pg_index i "
                          "JOIN pg_class t ON t.oid = i.indrelid "
                          "JOIN pg_namespace n ON n.oid = t.relnamespace "
                          "JOIN pg_attribute a ON a.attrelid = t.oid AND a.attnum = i.indkey[0] "
                          "WHERE n.nspname = current_schema() AND t.relname = lower($1) "
                          "AND a.attname = lower($2) AND i.indpred IS NULL"),
                      {QString::fromLatin1(k[0]), QString::fromLatin1(k[1])})
                      .toLong(),
                  1);
    }
}

// A receipt line's adjustments (receipt, product, warehouse) are found by an index.
TEST_F(BusinessUpgrade, AReceiptLinesAdjustmentsAreIndexed)
{
    expectCompleted(upgrade());
    // The pattern fixes the order of the three columns as well: the same columns in another order
    // do not match. Exactly one is expected, so a second index on the same list also fails.
    EXPECT_EQ(get(QStringLiteral("SELECT count(*) FROM pg_indexes WHERE schemaname = "
                                 "current_schema() AND tablename = 'tbllogadjust' AND indexdef "
                                 "LIKE '%(logid, productid, warehouseid)%'"))
                  .toLong(),
              1);
}

TEST_F(BusinessUpgrade, UserQueriesReadAsTheirRoleAndConditionsGetOneNumberEach)
{
    expectCompleted(upgrade());
    // The role reads the template views and what the pick lists show, nothing else.
    const struct
    {
        // A complete SQL expression that yields a boolean; granted is the answer expected. The two
        // rows on tblagency show that rights there go by column: the name can be read, the web
        // password cannot. The last row checks that nobody can log in as the role.
        const char *check;
        bool granted;
    } rights[] = {
        {"has_table_privilege('quiv_query', 'uqrydonors_basic', 'SELECT')", true},
        {"has_table_privilege('quiv_query', 'qryuserdefagency1', 'SELECT')", true},
        {"has_table_privilege('quiv_query', 'tbldonor', 'SELECT')", false},
        {"has_table_privilege('quiv_query', 'uqrydonors_basic', 'INSERT')", false},
        {"has_column_privilege('quiv_query', 'tblcode', 'codename', 'SELECT')", true},
        {"has_column_privilege('quiv_query', 'tblagency', 'agencyname', 'SELECT')", true},
        {"has_column_privilege('quiv_query', 'tblagency', 'webpassword', 'SELECT')", false},
        {"(SELECT NOT rolcanlogin FROM pg_roles WHERE rolname = 'quiv_query')", true},
    };
    for (const auto &r : rights)
        EXPECT_EQ(get(QStringLiteral("SELECT ") + QLatin1String(r.check)).toBool(), r.granted)
            << r.check;

    // Conditions that share a number (before the unique index) are numbered apart.
    conn().execute(QStringLiteral(
        "DROP INDEX ix_tbluserquerydet_section;"
        "INSERT INTO tblUserQueryDet (UserQueryID, SectionID, RecordType, QueryFieldName) VALUES "
        "(7, 1, 1, 'a'), (7, 1, 1, 'b'), (7, 3, 1, 'c'), (7, 3, 1, 'd'), (7, 5, 1, 'e'), "
        "(8, 2, 1, 'f'), (7, NULL, 2, 'r1'), (7, NULL, 2, 'r2')"));
    // The upgrade has to renumber before it creates the unique index again, as PostgreSQL refuses
    // to build one over duplicates.
    expectCompleted(upgrade());
    // The first row with a number keeps it and the others go on from the query's highest, 5: b
    // becomes 6 and d becomes 7, while the gaps at 2 and 4 stay open. Query 8 is numbered on its
    // own, so f keeps 2.
    EXPECT_EQ(get(QStringLiteral("SELECT string_agg(QueryFieldName || SectionID, ' ' ORDER BY "
                                 "QueryFieldName) FROM tblUserQueryDet WHERE RecordType = 1"))
                  .toString(),
              QStringLiteral("a1 b6 c3 d7 e5 f2"));
    // Rows of the other record type share a NULL and must not be given numbers.
    EXPECT_EQ(get(QStringLiteral("SELECT count(*) FROM tblUserQueryDet WHERE RecordType = 2 "
                                 "AND SectionID IS NULL"))
                  .toLong(),
              2);
    // Number 5 of query 7 belongs to e, so the refusal shows that the unique index is back.
    EXPECT_THROW(conn().execute(QStringLiteral("INSERT INTO tblUserQueryDet (UserQueryID, "
                                               "SectionID, RecordType) VALUES (7, 5, 1)")),
                 DataServerError);
}

TEST_F(BusinessUpgrade, AColumnThatArrivesIsFilledOnceFromTheRowsThere)
{
    expectCompleted(upgrade());
    // The rows carry the edge cases of the fills: a product with a weight of 0, a receipt without
    // a value, a donor without receipts, a receipt without a date, and one pallet already printed
    // beside one that is not.
    conn().execute(QStringLiteral(R"(
INSERT INTO tblProduct (ProductID, ProductRef, UnitWeight) VALUES (61, 'P61', 2), (62, 'P62', 0);
INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, DonorValue)
  VALUES (5, 61, 1, 10), (6, 61, 1, 0), (7, 62, 1, 10);
INSERT INTO tblDonor (DonorID, DonorRef) VALUES (31, 'D31'), (32, 'D32');
INSERT INTO tblLog (LogID, DonorID, LogDate) VALUES (5, 31, '2024-04-01 09:00'),
  (6, 31, '2024-03-05 14:30'), (7, 31, NULL);
INSERT INTO tblPallet (PalletID, Printed) VALUES (1, 0), (2, 1);
INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES ('PrSecHar', 'SH1', 'Bakery');
DELETE FROM tblFoodbankPortal;
INSERT INTO tblFoodbankPortal (AllowSubmitOrder) VALUES (0);
)"));
    const struct
    {
        const char *table;
        const char *column;
        const char *rows; // the rows the fill writes
        // Value per pound is 10 / 2 = 5, and 0 where value or weight is 0. Donor 31 gets the day
        // of its earliest dated receipt, at midnight; donor 32 has none and keeps 2000-01-01. Both
        // pallets end up printed, and the closing colon shows an empty user name, as concat_ws
        // would skip a NULL.
        const char *filled;
        // Compared with whole entries of the report, so a change to its wording in the upgrade has
        // to be made here too.
        const char *conversion;
        const char *clear; // the rows back as before the fill, to see a later run leave them
        const char *cleared;
    } cases[] = {
        {"tblLogDet", "DVPerPound",
         "SELECT string_agg(concat_ws(':', LogID, DVPerPound), ' ' ORDER BY LogID) FROM tblLogDet "
         "WHERE LogID IN (5, 6, 7)",
         "5:5 6:0 7:0", "receipt values per pound", "UPDATE tblLogDet SET DVPerPound = 0",
         "5:0 6:0 7:0"},
        {"tblDonor", "CreatedDate",
         "SELECT string_agg(concat_ws(':', DonorID, to_char(CreatedDate, 'YYYY-MM-DD HH24.MI')), "
         "' ' ORDER BY DonorID) FROM tblDonor WHERE DonorID IN (31, 32)",
         "31:2024-03-05 00.00 32:2000-01-01 00.00", "donor creation dates",
         "UPDATE tblDonor SET CreatedDate = '2000-01-01'",
         "31:2000-01-01 00.00 32:2000-01-01 00.00"},
        {"tblPallet", "UserName",
         "SELECT string_agg(concat_ws(':', PalletID, Printed, UserName), ' ' ORDER BY PalletID) "
         "FROM tblPallet",
         "1:1: 2:1:", "earlier pallet tags printed", "UPDATE tblPallet SET Printed = 0",
         "1:0: 2:0:"},
        {"tblCodeXGLAcct", "Amount",
         "SELECT COALESCE(string_agg(concat_ws(':', CodeID, WarehouseID, PostToGL), ' '), '') "
         "FROM tblCodeXGLAcct WHERE CodeTypeID = 'PrSecHar'",
         "SH1:0:1", "secondary-harvest accounts and receipt weights",
         "DELETE FROM tblCodeXGLAcct WHERE CodeTypeID = 'PrSecHar'", ""},
        {"tblFoodbankPortal", "CSSThemeID",
         "SELECT string_agg(COALESCE(t.CSSName, '-'), ' ') FROM tblFoodbankPortal f "
         "LEFT JOIN tblCSSTheme t ON t.CSSThemeID = f.CSSThemeID",
         "DEFAULT", "portal theme", "UPDATE tblFoodbankPortal SET CSSThemeID = 0", "-"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.column);
        // An upgraded database already has the column, so it is dropped to make it arrive again.
        // CASCADE also removes the views and other objects built on it, which the upgrade has to
        // re-create.
        conn().execute(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2 CASCADE")
                           .arg(QLatin1String(c.table), QLatin1String(c.column)));
        const schema::UpgradeReport arriving = upgrade();
        expectCompleted(arriving);
        EXPECT_TRUE(arriving.conversions.contains(QLatin1String(c.conversion)))
            << arriving.conversions.join(QStringLiteral(", ")).toStdString();
        EXPECT_EQ(get(QLatin1String(c.rows)).toString(), QLatin1String(c.filled));

        // The rows now look as if the fill had never run, but the column stays. A fill that went
        // by the values would run again and overwrite what a user may have set to zero on purpose;
        // it has to go by the column's arrival.
        conn().execute(QLatin1String(c.clear));
        const schema::UpgradeReport again = upgrade();
        expectCompleted(again);
        // Only this case's conversion must be absent; the rest of the list is not checked.
        EXPECT_FALSE(again.conversions.contains(QLatin1String(c.conversion)));
        EXPECT_EQ(get(QLatin1String(c.rows)).toString(), QLatin1String(c.cleared));
    }
}
