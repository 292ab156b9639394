/*
 * Drives the upkeep of grants and allotments (saving, adjusting, copying, deleting) against a real
 * database and reads the tables back with SQL. Each test builds on its own earlier steps, so the
 * expected sums and audit counts hold only in the order written. Money goes in as ten-thousandths
 * and comes back from the tables as whole currency, so 10000000 in a header is 1000 in a query.
 * Refusals are compared by their full text, and an empty string means the call went through.
 */
#include "dataserver/grants/GrantRecords.h"
#include "tests/dataserver/grants/GrantFixture.h"

using namespace quiv;
using namespace quiv::grants;

namespace {

class GrantRecords : public test::GrantFixture
{
protected:
    // Priority and both dates are set to an explicit null, so a test that saves the same header
    // twice changes nothing between the two saves.
    GrantHeader header(const QString &ref, qint64 initial, bool pooled) // ten-thousandths
    {
        GrantHeader h;
        h.GrantRef = ref;
        h.GrantName = QStringLiteral("Name");
        h.InitialGrant = Money::fromUnits(initial);
        h.AgencyPooled = pooled;
        h.Active = true;
        h.Priority = Variant::null();
        h.Effective = Variant::null();
        h.Expires = Variant::null();
        return h;
    }
    long secondAgency()
    {
        return key("INSERT INTO tblAgency (AgencyRef) VALUES ('B') RETURNING AgencyID");
    }
};

TEST_F(GrantRecords, SaveAuditsOncePerChangeAndCarriesAPooledAmount)
{
    // Id 0 asks for a new grant. The reference goes in as "g1" and is stored in capitals, which is
    // why the later saves use "G1".
    const SaveResult first =
        saveGrant(ds, 0, header(QStringLiteral("g1"), 10000000, true), true, "ann", {});
    ASSERT_TRUE(first.refusal.isEmpty());
    EXPECT_EQ(value("SELECT GrantRef FROM tblGrant").toString(), QStringLiteral("G1"));
    const long b = secondAgency();
    // The allotments are passed an amount of zero; the pooled 1000 of the grant is what ends up on
    // each of them.
    for (long a : {agency, b})
        EXPECT_EQ(saveAllotment(ds, {first.GrantID, a, true, {}, {}, {}, Money()}, true),
                  QString());
    EXPECT_EQ(saveAllotment(ds, {first.GrantID, b, true, {}, {}, {}, Money()}, true),
              QStringLiteral("This Agency is already on this Grant!"));
    // Two allotments of 1000 each, which also shows that the refused duplicate left no row.
    EXPECT_EQ(number("SELECT SUM(InitialGrant) FROM tblGrantXAgency"), 2000);
    // A changed allotment keeps its before-image; saving it unchanged adds none.
    const Allotment notEligible{first.GrantID, b, false, {}, {}, {}, Money()};
    // The first pass turns Eligible off and the second finds nothing to change, so only one audit
    // row may appear.
    for (int run = 0; run < 2; ++run)
        EXPECT_EQ(saveAllotment(ds, notEligible, false, "ann"), QString());
    // The audit row holds the values before the change, hence Eligible = 1 although the allotment
    // was saved with false.
    EXPECT_EQ(number("SELECT COUNT(*) FROM tblGrantXAgencyAudit WHERE Eligible = 1 AND "
                     "UserName = 'ann' AND EditMode = 'Update'"),
              1);

    // 1000 -> 1200: every allotment follows, with its balance; one before-image per save.
    saveGrant(ds, first.GrantID, header(QStringLiteral("G1"), 12000000, true), true, "bob", {});
    // Two allotments, each with 1200 as initial amount and 1200 as balance: 2 x (1200 + 1200) =
    // 4800.
    EXPECT_EQ(number("SELECT SUM(InitialGrant) + SUM(Balance) FROM tblGrantXAgency"), 4800);
    EXPECT_EQ(number("SELECT COUNT(*) FROM tblGrantAudit WHERE InitialGrant = 1000 AND "
                     "UserName = 'bob'"),
              1);
    // The header is identical to the one just saved, so the number of before-images stays at 1.
    saveGrant(ds, first.GrantID, header(QStringLiteral("G1"), 12000000, true), true, "bob", {});
    EXPECT_EQ(number("SELECT COUNT(*) FROM tblGrantAudit"), 1);
    EXPECT_EQ(saveGrant(ds, 0, header(QStringLiteral("G1"), 0, false), true, "ann", {}).refusal,
              QStringLiteral("This Grant No is already in use. Please select another!"));
}

TEST_F(GrantRecords, AdjustmentsAreRelativeAndMakeAMissingAllotment)
{
    const long g = grant(QStringLiteral("G"), 100, false);
    const long b = secondAgency();
    const QDateTime day(QDate(2026, 3, 1), QTime(0, 0));
    // The type text decides which rows move: this call adds 25 to the grant and to the agency's
    // allotment, the next takes 3 from an allotment alone, and the third adds 1 to the grant
    // alone.
    AddGrantAdjustment(ds, g, agency, Money::fromUnits(250000), QStringLiteral("GrantAndAgency"),
                       day, "ann", {}, {}, Variant::null(), Variant::null());
    // Agency B has no allotment yet, so this call has to create one; its comment holds a quote
    // that must reach the table intact.
    AddGrantAdjustment(ds, g, b, Money::fromUnits(-30000), QStringLiteral("AgencyOnly"), day, "ann",
                       QStringLiteral("INT"), QStringLiteral("it's"), Variant(day),
                       Variant::null());
    AddGrantAdjustment(ds, g, 0, Money::fromUnits(10000), QStringLiteral("GrantOnly"), day, "ann",
                       {}, {}, Variant::null(), Variant::null());
    // 25 + 1 = 26; the -3 of the agency-only adjustment does not touch the grant.
    EXPECT_EQ(number("SELECT AccumInterest FROM tblGrant"), 26);
    EXPECT_EQ(number(QStringLiteral("SELECT AccumInterest FROM tblGrantXAgency WHERE AgencyID = "
                                    "%1")
                         .arg(agency)),
              25);
    // The new allotment is eligible and starts from nothing: -3 interest, -3 balance and 1 for
    // Eligible add up to -5.
    EXPECT_EQ(number(QStringLiteral("SELECT AccumInterest + Balance + Eligible FROM "
                                    "tblGrantXAgency WHERE AgencyID = %1 AND Effective = "
                                    "'2026-03-01'")
                         .arg(b)),
              -5);
    // The first and third calls gave an empty reason, which has to be stored as null to be counted
    // here; the second is found by its comment.
    EXPECT_EQ(number("SELECT COUNT(*) FROM tblGrantAdjust WHERE Comments = 'it''s' OR "
                     "ReasonID IS NULL"),
              3);

    // An allotment with adjustments or use stays; one without goes.
    EXPECT_EQ(deleteAllotment(ds, g, b),
              QStringLiteral("There are adjustments and/or usage. Cannot delete!"));
    // Clearing the interest is enough to allow the deletion, although the row in tblGrantAdjust is
    // still there: the allotment's own figures decide.
    exec(QStringLiteral("UPDATE tblGrantXAgency SET AccumInterest = 0 WHERE AgencyID = %1").arg(b));
    EXPECT_EQ(deleteAllotment(ds, g, b), QString());
    EXPECT_EQ(number("SELECT COUNT(*) FROM tblGrantXAgency"), 1);
}

TEST_F(GrantRecords, CopyThenDeleteOverEverySideTable)
{
    const long g = grant(QStringLiteral("G"), 75, false);
    // Together with the category row made by grant(), the source now has one row in each of the
    // four tables summed further down.
    exec(QStringLiteral("INSERT INTO tblGrantExclude VALUES (%1, 'PrCls', 'CAN', 'x'); "
                        "INSERT INTO tblGrantXUser VALUES (%1, 'U1', 'c'); "
                        "INSERT INTO tblGrantMemo (GrantID, Comment) VALUES (%1, 'm'); "
                        "UPDATE tblGrantXAgency SET AccumInterest = 5")
             .arg(g));
    const long copy =
        saveGrant(ds, 0, header(QStringLiteral("C"), 0, false), false, "ann", {}).GrantID;
    const QDateTime from(QDate(2027, 1, 1), QTime(0, 0));
    CopyGrant(ds, g, copy, Variant(from), Variant::null());
    // With an initial amount of 75 the sum is 150 exactly when the copy's balance equals its
    // initial amount plus its interest. The date in the condition also proves that the new start
    // date was used.
    EXPECT_EQ(number(QStringLiteral("SELECT InitialGrant + Balance - AccumInterest FROM "
                                    "tblGrantXAgency WHERE GrantID = %1 AND Effective = "
                                    "'2027-01-01'")
                         .arg(copy)),
              150);
    // The source has four such rows and the copy ends up with three, so not all of the side tables
    // are carried over.
    EXPECT_EQ(number(QStringLiteral("SELECT (SELECT COUNT(*) FROM tblGrantExclude WHERE GrantID = "
                                    "%1) + (SELECT COUNT(*) FROM tblGrantXUser WHERE GrantID = %1) "
                                    "+ (SELECT COUNT(*) FROM tblGrantXProdCat WHERE GrantID = %1) "
                                    "+ (SELECT COUNT(*) FROM tblGrantMemo WHERE GrantID = %1)")
                         .arg(copy)),
              3);

    const long l = line(order(), 5, 0);
    // The two applications cancel out to zero, yet the grant still counts as used and cannot be
    // deleted.
    ApplyGrantToOrderDet(db.data_db(), l, copy, kPurchaseCost, Money::fromUnits(10000), writer());
    ApplyGrantToOrderDet(db.data_db(), l, copy, kPurchaseCost, Money::fromUnits(-10000), writer());
    EXPECT_EQ(deleteGrant(ds, copy),
              QStringLiteral("There are Orders using this Grant! Cannot Delete!"));
    EXPECT_EQ(deleteGrant(ds, g), QString());
    // Counts cannot be negative, so a sum of 0 proves that all five tables are empty for this
    // grant.
    EXPECT_EQ(number(QStringLiteral("SELECT (SELECT COUNT(*) FROM tblGrantExclude WHERE GrantID = "
                                    "%1) + (SELECT COUNT(*) FROM tblGrantXUser WHERE GrantID = %1) "
                                    "+ (SELECT COUNT(*) FROM tblGrantXAgency WHERE GrantID = %1) "
                                    "+ (SELECT COUNT(*) FROM tblGrantMemo WHERE GrantID = %1) "
                                    "+ (SELECT COUNT(*) FROM tblGrant WHERE GrantID = %1)")
                         .arg(g)),
              0);
}

} // namespace
