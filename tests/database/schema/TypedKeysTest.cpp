#include "dataserver/DataServerError.h"
#include "tests/database/schema/SchemaTestSupport.h"

#include <QSet>

#include <gtest/gtest.h>

#include <thread>

using namespace quiv;
using namespace quiv::test;

namespace {

// A site whose rows were written before its numbers, codes and active recalls had to be unique:
// the keys are gone from a full schema, and rows that break them are there.
const char *const kSiteRows = R"(
DROP INDEX IX_tblDonor_DonorRef, UX_tblRecallList_ActiveUPCDay, UX_tblUnitMeasure_UnitMeasureRef,
  UX_tblLocation_LocationRef, UX_tblBranch_BranchRef;
INSERT INTO tblDonor (DonorID, DonorRef, DonorName) VALUES (1, 'ABC', 'First'),
  (2, 'abc', 'Second'), (3, 'abc-2', 'Third'), (4, 'Abc', 'Fourth'), (5, 'D100', 'Other'),
  (6, 'DDDDDDDDDDDDDDDDDD', 'Long one'), (7, 'dddddddddddddddddd', 'Long two'),
  (8, NULL, 'No number'), (9, NULL, 'No number either');
INSERT INTO tblRecallList (RecallListID, UPCCode, ManufacturerName, ManufacturerPhone,
  ManufacturerEmail, ProductDescription, ProductionDate, inactive) VALUES
  (1, '012345678905', 'M', '', '', 'Soup', '2026-03-01 08:00', 0),
  (2, '012345678905', 'M', '', '', 'Soup again', '2026-03-01 15:30', 0),
  (3, '012345678905', 'M', '', '', 'Old soup', '2026-03-01 09:00', 1),
  (4, '012345678905', 'M', '', '', 'Next day', '2026-03-02 08:00', 0),
  (5, '099999999990', 'M', '', '', 'Other UPC', '2026-03-01 08:00', 0),
  (6, '012345678905', 'M', '', '', 'No date', NULL, 0),
  (7, '012345678905', 'M', '', '', 'No date either', NULL, 0);
INSERT INTO tblUnitMeasure (UnitMeasureID, UnitMeasureRef, UnitMeasureName) VALUES
  (1, 'CS', 'Case'), (2, 'cs', 'Case again'), (3, '', 'Blank'), (4, '', 'Blank too'),
  (5, 'XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX', 'Long'),
  (6, 'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx', 'Long too');
INSERT INTO tblWarehouse (WarehouseID, WarehouseRef, WarehouseName) VALUES (1, 'W1', 'Main'),
  (2, 'W2', 'North');
INSERT INTO tblLocation (LocationID, WarehouseID, LocationRef, LocationName) VALUES
  (1, 1, 'A1', 'Aisle 1'), (2, 1, 'a1', 'Aisle one'), (3, 2, 'A1', 'North aisle 1');
INSERT INTO tblBranch (BranchID, BranchRef, BranchName) VALUES (1, 'B', 'One'), (2, 'B', 'Two'),
  (3, 'B', 'Three');
SELECT setval(pg_get_serial_sequence(t, k), 100) FROM (VALUES ('tbldonor', 'donorid'),
  ('tblrecalllist', 'recalllistid'), ('tblunitmeasure', 'unitmeasureid'),
  ('tblwarehouse', 'warehouseid'), ('tbllocation', 'locationid'), ('tblbranch', 'branchid')) v(t, k);
)";

class TypedKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        db.useTemplate(templates::Kind::Full);
        conn().execute(QString::fromUtf8(kSiteRows));
    }
    schema::UpgradeReport upgrade(PgConnection &on)
    {
        return schema::UpgradeBusinessDatabase(on, upgradeOptions(db));
    }
    PgConnection &conn() { return db.data_db(); }
    QString text(const QString &sql) { return value(conn(), sql).toString(); }

    TestSchemas db;
};

const char *const kExpected[][2] = {
    // The first row of each value keeps it; a later one takes the first free suffix, cut to
    // fit the number's width; rows without a number stay as they are.
    {"SELECT string_agg(DonorID || '=' || COALESCE(DonorRef, '-'), ',' ORDER BY DonorID) "
     "FROM tblDonor",
     "1=ABC,2=abc-3,3=abc-2,4=Abc-4,5=D100,6=DDDDDDDDDDDDDDDDDD,7=dddddddddddddddd-2,8=-,9=-"},
    // Of two active recalls of a UPC and day the later is made inactive; an inactive one, one
    // of another day or UPC, and ones without a production date stay as they were.
    {"SELECT string_agg(RecallListID || '=' || inactive, ',' ORDER BY RecallListID) "
     "FROM tblRecallList",
     "1=0,2=1,3=1,4=0,5=0,6=0,7=0"},
    // Codes without a value are left out of the key.
    {"SELECT string_agg(UnitMeasureID || '=' || UnitMeasureRef, ',' ORDER BY UnitMeasureID) "
     "FROM tblUnitMeasure",
     "1=CS,2=cs-2,3=,4=,5=XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX,"
     "6=xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx-2"},
    // A location's reference is its warehouse's own.
    {"SELECT string_agg(LocationID || '=' || LocationRef, ',' ORDER BY LocationID) "
     "FROM tblLocation",
     "1=A1,2=a1-2,3=A1"},
    {"SELECT string_agg(BranchID || '=' || BranchRef, ',' ORDER BY BranchID) FROM tblBranch",
     "1=B,2=B-2,3=B-3"},
    // The changed donors keep their earlier number in their audit trail.
    {"SELECT string_agg(DonorID || '=' || DonorRef || '/' || DonorName || '/' || EditMode || '/' "
     "|| UserName, ',' ORDER BY DonorID) FROM tblDonorAudit",
     "2=abc/Second/Update/quivconsole upgrade,4=Abc/Fourth/Update/quivconsole upgrade,"
     "7=dddddddddddddddddd/Long two/Update/quivconsole upgrade"},
    {"SELECT count(*) FROM pg_indexes WHERE schemaname = current_schema() AND indexname IN "
     "('ix_tbldonor_donorref', 'ux_tblrecalllist_activeupcday', "
     "'ux_tblunitmeasure_unitmeasureref', 'ux_tbllocation_locationref', 'ux_tblbranch_branchref')",
     "5"},
};

} // namespace

TEST_F(TypedKeys, RowsThatShareAKeyAreToldApartAndNoneIsLost)
{
    const SchemaSnapshot before = snapshot(conn(), db.data());
    const schema::UpgradeReport report = upgrade(conn());
    expectCompleted(report);
    for (const auto &[query, expected] : kExpected)
        EXPECT_EQ(text(QLatin1String(query)), QLatin1String(expected)) << query;

    // No row is lost; only the donors' audit trail has grown.
    SchemaSnapshot after = snapshot(conn(), db.data());
    EXPECT_EQ(after.rows.value(QStringLiteral("tbldonoraudit")), 3);
    after.rows.insert(QStringLiteral("tbldonoraudit"), 0);
    EXPECT_EQ(after.rows, before.rows);

    // The report names every row it changed, with the row that kept the value.
    EXPECT_EQ(report.changes.size(), 9) << report.describe().toStdString();
    const QSet<QString> lines(report.changes.begin(), report.changes.end());
    for (const char *line :
         {"Donor No \"abc\" of donor 2 became \"abc-3\": donor 1 keeps \"ABC\".",
          "Recall 2 (UPC \"012345678905\", production date 2026-03-01) is now inactive: "
          "recall 1 stays the active recall of that UPC and day.",
          "Unit of measure reference \"cs\" of unit of measure 2 became \"cs-2\": unit of "
          "measure 1 keeps \"CS\".",
          "Location reference \"a1\" of location 2 in warehouse 1 became \"a1-2\": location 1 "
          "keeps \"A1\".",
          "Branch reference \"B\" of branch 3 became \"B-3\": branch 1 keeps \"B\"."})
        EXPECT_TRUE(lines.contains(QLatin1String(line))) << line;
    EXPECT_TRUE(report.describe().contains(report.changes.first()));
    EXPECT_TRUE(report.warnings.isEmpty()) << report.describe().toStdString();

    // From now on the keys refuse what they stand for.
    const struct
    {
        const char *statement;
        bool refused;
    } writes[] = {
        {"INSERT INTO tblDonor (DonorRef) VALUES ('aBc')", true},
        {"INSERT INTO tblUnitMeasure (UnitMeasureRef) VALUES ('Cs')", true},
        {"INSERT INTO tblUnitMeasure (UnitMeasureRef) VALUES ('')", false},
        {"INSERT INTO tblLocation (WarehouseID, LocationRef) VALUES (2, 'a1-2')", false},
        {"INSERT INTO tblLocation (WarehouseID, LocationRef) VALUES (1, 'A1-2')", true},
        {"INSERT INTO tblRecallList (UPCCode, ManufacturerName, ManufacturerPhone, "
         "ManufacturerEmail, ProductDescription, ProductionDate, inactive) VALUES "
         "('012345678905', 'M', '', '', 'Again', '2026-03-02 23:00', 0)",
         true},
    };
    for (const auto &w : writes) {
        bool refused = false;
        try {
            conn().execute(QLatin1String(w.statement));
        } catch (const DataServerError &e) {
            refused = e.kind() == ErrorKind::UniqueViolation;
        }
        EXPECT_EQ(refused, w.refused) << w.statement;
    }

    // A second upgrade finds nothing to change.
    conn().execute(QStringLiteral("DELETE FROM tblUnitMeasure WHERE UnitMeasureRef = ''"));
    const SchemaSnapshot done = snapshot(conn(), db.data());
    const schema::UpgradeReport again = upgrade(conn());
    expectCompleted(again);
    EXPECT_TRUE(again.changes.isEmpty()) << again.describe().toStdString();
    EXPECT_EQ(snapshot(conn(), db.data()), done);
}

// Two administrators' programs upgrade the site at the same moment: one tells the rows apart,
// the other waits and finds the work done; each row is changed once.
TEST_F(TypedKeys, TwoUpgradesAtOnceChangeEachRowOnce)
{
    PgConnection other;
    other.open(db.dataConnect());
    schema::UpgradeReport first, second;
    std::thread a([&] { first = upgrade(conn()); });
    std::thread b([&] { second = upgrade(other); });
    a.join();
    b.join();
    expectCompleted(first);
    expectCompleted(second);
    EXPECT_EQ(first.changes.size() + second.changes.size(), 9)
        << first.describe().toStdString() << '\n'
        << second.describe().toStdString();
    EXPECT_TRUE(first.changes.isEmpty() || second.changes.isEmpty());
    for (const auto &[query, expected] : kExpected)
        EXPECT_EQ(text(QLatin1String(query)), QLatin1String(expected)) << query;
}

// The national network's donor list may name an id twice, in any letter case: the table that
// arrives with it holds the id once, with the name of its last line.
TEST_F(TypedKeys, TheNationalDonorListHoldsEachIdOnce)
{
    conn().execute(QStringLiteral("DROP TABLE tblFADonor CASCADE"));
    const schema::UpgradeReport report = schema::UpgradeBusinessDatabase(
        conn(), upgradeOptions(db, "A100\tFirst\r\nB200\tSecond\r\na100\tFirst renamed\r\n"));
    expectCompleted(report);
    EXPECT_EQ(text(QStringLiteral("SELECT string_agg(FADonorRef || '=' || FADonorName, ',' ORDER "
                                  "BY FADonorID) FROM tblFADonor")),
              QStringLiteral("A100=First renamed,B200=Second"));
}
