/*
 * Checks the lookups that turn a typed reference into the key of a donor, product or agency,
 * against rows inserted in a test database. The fixture's helpers insert one row and return its
 * new id, which the tests compare with the key found. Each lookup returns whether it accepts the
 * entry. Find_Donor hands its refusal back as text, while the other two show theirs through the
 * scripted dialogs, whose answers must be queued before the call that asks.
 */
#include "desk/common/Lookups.h"
#include "tests/desk/common/CommonFixture.h"

using namespace quiv;
using namespace quiv::desk::common;
using namespace quiv::test;

namespace {

class Lookups : public CommonDb
{
protected:
    qint64 donor(const QString &ref, int suspended = 0)
    {
        return insert(QStringLiteral("INSERT INTO tblDonor (DonorRef, DonorName, Suspended) "
                                     "VALUES ($1, $1, $2) RETURNING DonorID"),
                      {ref, suspended});
    }
    // The casts give $1 one type in both its uses, as the reference and inside the name: P1 is
    // named "Name P1", the text the choice list shows later. An empty UPC is stored as null.
    qint64 product(const QString &ref, const QString &upc = {}, int inactive = 0)
    {
        return insert(QStringLiteral("INSERT INTO tblProduct (ProductRef, ProductName, UPC, "
                                     "Inactive) VALUES ($1::text, 'Name ' || $1::text, $2, $3) "
                                     "RETURNING ProductID"),
                      {ref, upc.isEmpty() ? Variant::null() : Variant(upc), inactive});
    }
    qint64 agency(const QString &ref, int inactive = 0, int warehouse = 0)
    {
        return insert(QStringLiteral("INSERT INTO tblAgency (AgencyRef, AgencyName, Inactive, "
                                     "IsWarehouse) VALUES ($1, $1, $2, $3) RETURNING AgencyID"),
                      {ref, inactive, warehouse});
    }
};

TEST_F(Lookups, Donors)
{
    const Services s = services();
    const qint64 padded = donor(QStringLiteral("000012"));
    const qint64 suspended = donor(QStringLiteral("SUSP"), 1);
    const qint64 alt = donor(QStringLiteral("D-ALT"));
    // The code may already be in the table, hence DO NOTHING; the alternate references below are
    // filed under it.
    db.data_db().execute(QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) "
                                        "VALUES ('UserDefDonor', 'AltRef', 'Alternate') "
                                        "ON CONFLICT DO NOTHING"));
    db.data_db().execute(QStringLiteral("INSERT INTO tblDonorXUser (DonorID, CodeID, Comment) "
                                        "VALUES ($1, 'AltRef', 'ALT-77'), ($2, 'AltRef', $3)"),
                         {alt, padded, QString(31, QLatin1Char('L'))});

    Variant key;
    QString message = QStringLiteral("old");
    // The stored reference is 000012, so the leading zeros need not be typed. Success also clears
    // the message, which held "old".
    EXPECT_TRUE(Find_Donor(s, QStringLiteral("12"), key, message));
    EXPECT_EQ(key.toLong(), padded);
    EXPECT_EQ(message, QString());

    // The alternate reference is stored as ALT-77 and is found in small letters too.
    EXPECT_TRUE(Find_Donor(s, QStringLiteral("alt-77"), key, message));
    EXPECT_EQ(key.toLong(), alt);

    // The 99 shows that a donor not on file leaves the key alone. The text of 31 letters is stored
    // for a donor above and still is not found; the one with quotes is looked up as plain text.
    key = Variant(qint64(99));
    EXPECT_FALSE(Find_Donor(s, QString(31, QLatin1Char('L')), key, message));
    EXPECT_EQ(message, QStringLiteral("Donor Not On File!"));
    EXPECT_FALSE(Find_Donor(s, QStringLiteral("x' OR 'a'='a"), key, message));
    EXPECT_EQ(key.toLong(), 99);

    // A suspended donor is refused as well, but here the key is set to that donor.
    EXPECT_FALSE(Find_Donor(s, QStringLiteral("SUSP"), key, message));
    EXPECT_EQ(message, QStringLiteral("Donor is Suspended!"));
    EXPECT_EQ(key.toLong(), suspended);

    // An empty entry is accepted without a lookup result: the key stays 5 and the message of the
    // last refusal is cleared.
    key = Variant(qint64(5));
    EXPECT_TRUE(Find_Donor(s, QString(), key, message));
    EXPECT_EQ(key.toLong(), 5);
    EXPECT_EQ(message, QString());
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(Lookups, Products)
{
    const Services s = services();
    const qint64 inactiveByRef = product(QStringLiteral("P-OLD"), {}, 1);
    const qint64 first = product(QStringLiteral("P1"), QStringLiteral("0001"));
    const qint64 second = product(QStringLiteral("P2"), QStringLiteral("0001"));
    const qint64 inactiveByUpc = product(QStringLiteral("P3"), QStringLiteral("0003"), 1);
    db.data_db().execute(QStringLiteral("INSERT INTO tblProductAlt (ProductAltID, ProductID) "
                                        "VALUES ('ALT-1', $1)"),
                         {first});

    long key = 0;
    QString mode;
    // An empty mode refuses an inactive product, while "ProductFind" accepts it when it is typed
    // by its reference.
    EXPECT_FALSE(Find_Product(s, QStringLiteral("P-OLD"), key, mode));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Product is inactive!")});
    mode = QStringLiteral("ProductFind");
    EXPECT_TRUE(Find_Product(s, QStringLiteral("P-OLD"), key, mode));
    EXPECT_EQ(key, inactiveByRef);
    EXPECT_FALSE(
        Find_Product(s, QStringLiteral("0003"), key, mode)); // by UPC: refused all the same
    EXPECT_EQ(key, inactiveByRef);

    dialogs.clear();
    dialogs.queueInput(QStringLiteral("7")); // no such line: asked again
    dialogs.queueInput(QStringLiteral("1) x"));
    mode.clear();
    EXPECT_TRUE(Find_Product(s, QStringLiteral("0001"), key, mode));
    EXPECT_EQ(key, second);
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown().at(0).text, QStringLiteral("0) P1 - Name P1\n1) P2 - Name P2\n"));
    EXPECT_EQ(dialogs.shown().at(0).title,
              QStringLiteral("Select the correct Product for UPC 0001:"));

    dialogs.clear();
    dialogs.queueInput(QString()); // Cancel takes line 0
    EXPECT_TRUE(Find_Product(s, QStringLiteral("0001"), key, mode));
    EXPECT_EQ(key, first);

    EXPECT_TRUE(Find_Product(s, QStringLiteral("ALT-1"), key, mode));
    EXPECT_EQ(key, first);

    dialogs.clear();
    EXPECT_FALSE(Find_Product(s, QStringLiteral("nothing"), key, mode));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Product is not on file!")});
    dialogs.clear();
    // The mode works both ways: "NoMsgs" keeps the dialog away, and the call writes "NOF" into it
    // to tell that nothing was found.
    mode = QStringLiteral("NoMsgs");
    EXPECT_FALSE(Find_Product(s, QStringLiteral("nothing"), key, mode));
    EXPECT_EQ(mode, QStringLiteral("NOF"));
    EXPECT_TRUE(dialogs.shown().isEmpty());
    // P3 really was inserted, so 0003 was not refused above for want of a row.
    EXPECT_NE(inactiveByUpc, 0);
}

TEST_F(Lookups, Agencies)
{
    const Services s = services();
    const qint64 padded = agency(QStringLiteral("00007"));
    agency(QStringLiteral("7"));
    const qint64 byAlt = agency(QStringLiteral("A-9"));
    agency(QStringLiteral("BOTH"), 1, 1);
    agency(QStringLiteral("WH"), 0, 1);
    db.data_db().execute(QStringLiteral("INSERT INTO tblAgencyAlt (AgencyID, AgencyAltID) "
                                        "VALUES ($1, 'OLD-9')"),
                         {byAlt});
    long key = 0;
    // Typing 7 gives the agency stored as 00007, although another one has exactly 7 as its
    // reference.
    EXPECT_TRUE(Find_Agency(s, QStringLiteral("7"), key));
    EXPECT_EQ(key, padded);
    EXPECT_TRUE(Find_Agency(s, QStringLiteral("old-9"), key));
    EXPECT_EQ(key, byAlt);
    // BOTH is inactive and a warehouse, and only the first of these is told. None of the three
    // refusals touches the key, which still holds the agency found by its alternate reference.
    EXPECT_FALSE(Find_Agency(s, QStringLiteral("BOTH"), key));
    EXPECT_FALSE(Find_Agency(s, QStringLiteral("WH"), key));
    EXPECT_FALSE(Find_Agency(s, QStringLiteral("none"), key));
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Agency is inactive!"),
                                            QStringLiteral("Agency is set as a warehouse!"),
                                            QStringLiteral("Agency not on file!")}));
    EXPECT_EQ(key, byAlt);
}

} // namespace
