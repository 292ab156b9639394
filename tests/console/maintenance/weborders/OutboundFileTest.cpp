/*
 * Fills the web-order tables of a test database, runs CreateOutboundFile and compares the text
 * file it leaves in the fixture's folder with the exact SQL lines expected. The fixture's helpers
 * build on one another: describedStock creates the codes, unit and category, offered adds products
 * that refer to them, and received adds receipt lines with quantities. The tests cover the content
 * of the file, its replacement and permissions, the settings that are refused, and the number of
 * statements a run sends. Steps within a test share the database and the folder, so a second run
 * sees what the first one left.
 */
#include "console/maintenance/weborders/OutboundFile.h"
#include "dataserver/DataServerError.h"
#include "tests/console/maintenance/weborders/WebOrdersFixture.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quiv;
using namespace quiv::console::weborders;
using namespace quiv::test;

namespace {

class Outbound : public WebOrdersDb
{
protected:
    QString file() const { return folder() + QStringLiteral("/OOLFBData001.txt"); }
    // A closing CR LF yields one more, empty entry: "a\r\n" splits into "a" and "". The expected
    // lists and line counts include it.
    QStringList lines() { return QString::fromUtf8(read(file())).split(QStringLiteral("\r\n")); }
    // Gives the nine permission bits, or -1 when the file cannot be examined, which no real mode
    // can equal.
    int mode()
    {
        // The word struct is needed because stat is also the name of the function called below.
        struct stat st
        {};
        return ::stat(QFile::encodeName(file()).constData(), &st) == 0 ? int(st.st_mode & 0777)
                                                                       : -1;
    }

    // The codes, unit and category that stock offered on line needs; returns the category.
    long describedStock()
    {
        // Inside the SQL literals an apostrophe is written twice, so 'Not 2nd''s' is stored as Not
        // 2nd's. The stored apostrophes show how each column is escaped in the file.
        exec(QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES "
                            "('PrStr', 'TDRY', 'Dry Storage'), ('PrSecHar', 'TNO', 'Not 2nd''s')"));
        um = long(value(QStringLiteral("INSERT INTO tblUnitMeasure (UnitMeasureRef, "
                                       "UnitMeasureName) VALUES ('CS', 'Case''s') "
                                       "RETURNING UnitMeasureID"))
                      .toLong());
        const long cat = rows.category(QStringLiteral("Dry's"), true, true);
        // Without a WHERE this reaches every category present now; one added after this call is
        // not touched.
        exec(QStringLiteral("UPDATE tblProductCat SET ChargeMarkup = 1"));
        return cat;
    }
    // A product on the shopping list, described by the codes above.
    void offered(long productID, const QString &ref, const QString &name, long cat)
    {
        // Packing and UnitWeight are left unset, so a test that needs them updates the row
        // afterwards.
        exec(QStringLiteral("INSERT INTO tblProduct (ProductID, ProductRef, ProductName, "
                            "ProductCatID, StorageID, SecHarvType, UnitMeasureID, ShoppingList) "
                            "VALUES ($1, $2, $3, $4, 'TDRY', 'TNO', $5, 1)"),
             {qint64(productID), ref, name, qint64(cat), qint64(um)});
    }
    // A receipt line with its available quantity, placed at `location` when there is one.
    void received(long logID, long productID, long cat, int quantity, double unitCost,
                  long warehouse = 0, long location = 0)
    {
        rows.line({logID,
                   productID,
                   cat,
                   quantity,
                   quantity,
                   {},
                   QStringLiteral("2024-01-01"),
                   unitCost});
        exec(QStringLiteral("UPDATE tblLogDet SET SumAvailable = QuantityReceived "
                            "WHERE LogID = $1 AND ProductID = $2"),
             {qint64(logID), qint64(productID)});
        // A location of 0 means no placement row is written, and warehouse is then unused.
        if (location)
            rows.placement({logID, productID, cat, warehouse, location, 0, quantity});
    }

    // Set by describedStock and read by offered, so describedStock has to run before the first
    // product is added.
    long um = 0;
};

TEST_F(Outbound, WritesTheFoodBankAgenciesRightsAndStockOneStatementALine)
{
    // The blanks around 001 stay in the statements as ' 001 ' but are trimmed for the file name.
    // The CR LF in the memo must become one blank, or the statement would run over two lines.
    exec(QStringLiteral("UPDATE tblFoodBank SET FoodBankRef = ' 001 ', AgencyMemo = $1, "
                        "OOLContact = $2, Phone = '555-0100'"),
         {QStringLiteral("Closed Monday's\r\nOpen Tuesday"), QStringLiteral("Pat O'Neil")});
    const long w1 = rows.warehouse(QStringLiteral("Main"));
    const long w2 = rows.warehouse(QStringLiteral("North"));
    const long l1 = rows.location(w1, QStringLiteral("A1"));
    const long cat = describedStock();
    // Amounts are written with three decimals, 1234.5 as 1234.500. Fee 13, whose amount is 0, and
    // fee 14, held by an agency that never ordered, must not appear.
    exec(QStringLiteral("INSERT INTO tblServiceFee (ServiceFeeID, ServiceFeeRef, DefaultAmount) "
                        "VALUES (11, 'F1', 1234.5), (12, 'F2', -1.25), (13, 'F3', 0), "
                        "(14, 'F4', 9)"));
    // The percentage is added to the unit cost: at 25, a cost of 2.0 becomes 2.500 and 4.0 becomes
    // 5.000. At 0 the cost is unchanged but still gets its line, unlike a fee of 0.
    exec(QStringLiteral("INSERT INTO tblMarkup (MarkupID, MarkupName, Percent) "
                        "VALUES (21, 'M1', 25), (22, 'M2', 0), (23, 'M3', 50)"));

    offered(101, QStringLiteral("O'Bean"), QStringLiteral("Beans 'n Rice"), cat);
    exec(QStringLiteral("UPDATE tblProduct SET Packing = '12/1 lb''s', UnitWeight = 12.5 "
                        "WHERE ProductID = 101"));
    offered(102, QStringLiteral("RICE"), QStringLiteral("Rice"), cat);
    exec(QStringLiteral("UPDATE tblProduct SET Packing = '' WHERE ProductID = 102"));
    // Not on the shopping list at the second warehouse, whatever the product says.
    exec(QStringLiteral("INSERT INTO tblProductXWH (ProductID, WarehouseID, ShoppingList) "
                        "VALUES (102, $1, 0)"),
         {qint64(w2)});
    offered(103, QStringLiteral("NOUM"), QStringLiteral("No unit"), cat);
    // Without a unit the product must stay out of the file, although it is on the shopping list
    // and has 3 placed at the first warehouse.
    exec(QStringLiteral("UPDATE tblProduct SET UnitMeasureID = NULL WHERE ProductID = 103"));

    const long r1 = rows.receipt(w1, QStringLiteral("R1"));
    const long r2 = rows.receipt(w2, QStringLiteral("R2"));
    received(r1, 101, cat, 40, 2.0, w1, l1);
    received(r1, 102, cat, 10, 4.0, w1, l1);
    received(r1, 103, cat, 3, 1.0, w1, l1);
    // These two lines get no location, and no stock of the second warehouse is expected in the
    // file.
    received(r2, 102, cat, 7, 4.0);
    received(r2, 101, cat, 5, 2.0);
    exec(QStringLiteral("UPDATE tblLogDet SET SumOnHold = 3 WHERE LogID = $1 AND ProductID = 101"),
         {qint64(r2)});
    // The receipt's own fee for one product and code.
    exec(QStringLiteral("INSERT INTO tblLogSFee (LogID, WarehouseID, ProductID, ServiceFeeID, "
                        "Amount) VALUES ($1, $2, 102, 11, 0.5)"),
         {qint64(r1), qint64(w1)});

    const long a1 = agency(QStringLiteral("A1"), QStringLiteral("a'b"), 11, 21);
    exec(QStringLiteral("UPDATE tblAgency SET AgencyName = 'O''Brien''s', Suspended = 1, "
                        "OrderComments = 'Call first' || chr(10) || 'then load' "
                        "WHERE AgencyID = $1"),
         {qint64(a1)});
    // The warehouse of the agency line is that of the latest dated order, here w1 from 2011.
    // PostgreSQL puts nulls first in a descending sort unless told otherwise, which would pick the
    // undated order at w2.
    order(a1, qint64(w2), QStringLiteral("2010-01-01"));
    order(a1, qint64(w1), QStringLiteral("2011-01-01"));
    order(a1, qint64(w2), Variant::null()); // undated: after every dated one
    const long a2 = agency(QStringLiteral("A2"), QStringLiteral("pw2"), 14, 23); // never ordered
    // This agency gets no line of its own, and its earlier order at w2 must not stand in for the
    // latest one. Its category right, fee 12 and markup 22 are still written.
    const long a3 = agency(QStringLiteral("A3"), QStringLiteral("pw3"), 12, 22);
    order(a3, qint64(w2), QStringLiteral("2010-01-01"));
    order(a3, Variant::null(), QStringLiteral("2012-01-01")); // its latest has no warehouse
    // No markup is passed, so the agency line must show NULL for it.
    const long a4 = agency(QStringLiteral("A4"), QStringLiteral("pw4"), 13);
    order(a4, qint64(w2), QStringLiteral("2011-05-05"));
    // An empty password here and a null one for a6 have the same effect: neither agency gets a
    // line or a category right.
    const long a5 = agency(QStringLiteral("A5"), QStringLiteral(""), 11, 21);
    order(a5, qint64(w1), QStringLiteral("2011-01-01"));
    const long a6 = agency(QStringLiteral("A6"), Variant::null(), 11, 21);
    order(a6, qint64(w1), QStringLiteral("2011-01-01"));
    for (long a : {a2, a3, a5, a6})
        exec(QStringLiteral("INSERT INTO tblAgencyXProdCat (AgencyID, ProductCatID) "
                            "VALUES ($1, $2)"),
             {qint64(a), qint64(cat)});

    EXPECT_EQ(CreateOutboundFile(*data), file());

    // The builders below fill in the table name first and then append their own text. Their later
    // arg calls apply to the appended literal alone, because a member call binds tighter than +.
    const QString bank = QStringLiteral("INSERT INTO %1 (FoodbankRef, ");
    const auto agencyLine = [&](long id, const QString &rest) {
        return bank.arg(QStringLiteral("tblAgency"))
               + QStringLiteral("AgencyID, AgencyRef, AgencyName, WEBPassword, WarehouseID, "
                                "ServiceFeeID, MarkupID, Suspended, OrderComments) VALUES "
                                "(' 001 ', %1, ")
                     .arg(id)
               + rest;
    };
    const auto right = [&](long id) {
        return bank.arg(QStringLiteral("tblAgencyXProdCat"))
               + QStringLiteral("AgencyID, ProductCatID) VALUES (' 001 ', %1, %2)")
                     .arg(id)
                     .arg(cat);
    };
    const auto stock = [&](const QString &values) {
        return bank.arg(QStringLiteral("tblInventory"))
               + QStringLiteral("WarehouseID, ProductID, ProductRef, ProductName, ProductCatID, "
                                "ProductCatName, Quantity, Storage, SecHarvType, UM, Packing, "
                                "UnitWeight) VALUES (' 001 ', %1, ")
                     .arg(w1)
               + values;
    };
    // The value is passed as text so that the decimals are compared too: 2.500 does not match 2.5.
    const auto amount = [&](const char *table, const char *columns, long product, int code,
                            const char *value) {
        return bank.arg(QLatin1String(table))
               + QStringLiteral("WarehouseID, ProductID, ProductCatID, %1) VALUES (' 001 ', %2, "
                                "%3, %4, %5, %6)")
                     .arg(QLatin1String(columns))
                     .arg(w1)
                     .arg(product)
                     .arg(cat)
                     .arg(code)
                     .arg(QLatin1String(value));
    };
    const auto fee = [&](long product, int code, const char *value) {
        return amount("tblInventoryXSFee", "ServiceFeeID, ServiceFee", product, code, value);
    };
    const auto cost = [&](long product, int code, const char *value) {
        return amount("tblInventoryXPCost", "MarkupID, PurchaseCost", product, code, value);
    };
    // Category, storage and SecHarvType names keep their apostrophe doubled, while the unit name
    // gets a backquote instead. Elsewhere the contact and password are doubled, and the memo,
    // agency name, product texts and packing take the backquote.
    const QString described = QStringLiteral("%1,'Dry''s', %2, 'Dry Storage', 'Not 2nd''s', "
                                             "'Case`s', ");
    // The order matters: food bank, agencies, rights, then each product's stock line followed by
    // its own fees and costs. For product 102, code 11 takes the receipt's 0.5 over the default
    // 1234.5, while code 12 falls back on its default.
    const QStringList expected = {
        QStringLiteral("UPDATE tblFoodbanks SET AgencyMemo = 'Closed Monday`s Open Tuesday', "
                       "OOLContact = 'Pat O''Neil', Phone = '555-0100' WHERE FoodbankRef = "
                       "' 001 '"),
        agencyLine(a1, QStringLiteral("'A1', 'O`Brien`s', 'a''b', %1, 11, 21, 1, "
                                      "'Call first then load')")
                           .arg(w1)),
        agencyLine(a4, QStringLiteral("'A4', 'A4', 'pw4', %1, 13, NULL, 0, '')").arg(w2)),
        right(a2),
        right(a3),
        stock(QStringLiteral("101, 'O`Bean','Beans `n Rice', ") + described.arg(cat).arg(40)
              + QStringLiteral("'12/1 lb`s', 12.5)")),
        fee(101, 11, "1234.500"),
        fee(101, 12, "-1.250"),
        cost(101, 21, "2.500"),
        cost(101, 22, "2.000"),
        stock(QStringLiteral("102, 'RICE','Rice', ") + described.arg(cat).arg(10)
              + QStringLiteral("'', NULL)")),
        fee(102, 11, "0.500"),
        fee(102, 12, "-1.250"),
        cost(102, 21, "5.000"),
        cost(102, 22, "4.000"),
        QStringLiteral("**ENDENDEND**"),
        QString(),
        QString(), // after the CR LF of the empty line
    };
    const QStringList got = lines();
    // The loop runs to the longer list, and value(i) gives an empty string past the end, so a
    // surplus statement is reported by line number without an index out of range.
    for (qsizetype i = 0; i < qMax(expected.size(), got.size()); ++i)
        EXPECT_EQ(got.value(i).toStdString(), expected.value(i).toStdString()) << "line " << i + 1;
    EXPECT_FALSE(read(file()).replace("\r\n", "").contains('\n')) << "CR LF throughout";
}

TEST_F(Outbound, ReplacesTheFileOnlyWhenCompleteAndKeepsItFromOthers)
{
    CreateOutboundFile(*data);
    EXPECT_EQ(mode(), 0640) << "it carries the agencies' portal passwords";
    const QByteArray first = read(file());
    ASSERT_TRUE(first.startsWith("UPDATE tblFoodbanks SET AgencyMemo = '"));
    ASSERT_TRUE(first.endsWith("\r\n**ENDENDEND**\r\n\r\n"));

    QFile old(file());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
    old.write("left from an earlier run\r\n");
    // This is mode 0604, readable by others. Finding 0640 after the next run shows that the new
    // file does not inherit the permissions of the one it replaces.
    old.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
    old.close();
    CreateOutboundFile(*data);
    EXPECT_EQ(read(file()), first);
    EXPECT_EQ(mode(), 0640);

    // A run that fails half-way leaves the last complete file and nothing else.
    exec(QStringLiteral("UPDATE tblFoodBank SET AgencyMemo = 'changed'"));
    // The memo has changed by now, so a run that wrote directly into the final file would leave
    // text that differs from first, even if it stopped early.
    exec(QStringLiteral("ALTER TABLE tblUnitMeasure RENAME TO tblUnitMeasureGone"));
    EXPECT_THROW(CreateOutboundFile(*data), DataServerError);
    EXPECT_EQ(read(file()), first);
    // Hidden files are listed as well, so a temporary file with a dotted name would be noticed.
    EXPECT_EQ(QDir(folder()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("OOLFBData001.txt")});
}

TEST_F(Outbound, RefusesASettingThatLeadsTheFileElsewhere)
{
    // This table hides the fixture's rows helper within the test. The first three cases pair a bad
    // folder with a usable number, the last a good folder with a bad number, so each message has
    // one cause.
    const struct
    {
        const char *folder; // nullptr: the test's folder
        const char *ref;
        const char *message;
    } rows[] = {
        {"", "001",
         "The folder of the on-line ordering portal is not set. Enter it as \"OOL: Files Path\" "
         "in Setup, Foodbank."},
        {"ool/files/", "001",
         "The folder of the on-line ordering portal, ool/files/, must be a full path. Correct "
         "\"OOL: Files Path\" in Setup, Foodbank."},
        {"\\\\bad host\\ool\\", "001",
         "The folder of the on-line ordering portal, \\\\bad host\\ool\\, names no server this "
         "machine can reach."},
        {nullptr, "../x",
         "The food bank number \"../x\" cannot be part of a file name. Correct it in Setup, "
         "Foodbank."},
    };
    for (const auto &r : rows) {
        exec(QStringLiteral("UPDATE tblFoodBank SET OOLFilesPath = $1, FoodBankRef = $2"),
             {r.folder ? QString::fromUtf8(r.folder) : folder() + QLatin1Char('/'),
              QString::fromUtf8(r.ref)});
        try {
            CreateOutboundFile(*data);
            ADD_FAILURE() << "written for " << r.message;
        } catch (const ExchangeError &e) {
            EXPECT_STREQ(e.what(), r.message);
        }
    }
    EXPECT_TRUE(QDir(folder()).isEmpty());

    // A folder on a server is read under the network root.
    qputenv("QUIV_NET_ROOT", "/srv/net");
    // The outer blanks and the closing separator go, backslashes become slashes, and the server
    // name turns into the first folder under the root.
    EXPECT_EQ(exchangeFolder(QStringLiteral(" \\\\fb1\\ool\\in\\ ")),
              QStringLiteral("/srv/net/fb1/ool/in"));
    // The environment belongs to the whole process, so the variable must not outlast this test. A
    // failed EXPECT_EQ does not return, so this line is still reached.
    qunsetenv("QUIV_NET_ROOT");
    EXPECT_EQ(exchangeFolder(QStringLiteral("/srv/ool/")), QStringLiteral("/srv/ool"));
}

TEST_F(Outbound, PricesAllTheStockWithAFixedNumberOfStatements)
{
    const long w1 = rows.warehouse(QStringLiteral("Main"));
    const long l1 = rows.location(w1, QStringLiteral("A1"));
    const long cat = describedStock();
    exec(QStringLiteral("INSERT INTO tblServiceFee (ServiceFeeID, DefaultAmount) "
                        "VALUES (11, 1), (12, 2)"));
    exec(QStringLiteral("INSERT INTO tblMarkup (MarkupID, Percent) VALUES (21, 10), (22, 20)"));
    // Two agencies with different fees and markups give each product two fee lines and two cost
    // lines.
    for (int i = 0; i < 2; ++i) {
        const long a = agency(QStringLiteral("A%1").arg(i), QStringLiteral("pw"), 11 + i, 21 + i);
        order(a, qint64(w1), QStringLiteral("2011-01-01"));
    }
    const long r1 = rows.receipt(w1, QStringLiteral("R1"));
    const auto statements = [&](int products) {
        for (int p = 0; p < products; ++p) {
            // Each pass adds one product, so the row count gives an unused id on every pass, in
            // the second call of the lambda too.
            const long id = 500 + value(QStringLiteral("SELECT count(*) FROM tblProduct")).toLong();
            offered(id, QStringLiteral("P%1").arg(id), QStringLiteral("Product"), cat);
            received(r1, id, cat, 5, 1.0, w1, l1);
        }
        // Read after the products are inserted, so that only the statements of the run itself are
        // counted.
        const qint64 before = data->connection().statementCount();
        CreateOutboundFile(*data);
        return data->connection().statementCount() - before;
    };
    const qint64 one = statements(1);
    // The second run prices 25 products, the 24 new ones and the earlier one. A query per product
    // would raise its count above that of the first run.
    EXPECT_EQ(statements(24), one);
    // 25 groups, each with two fees and two costs, between the food bank, agency and end lines.
    EXPECT_EQ(lines().size(), 1 + 2 + 25 * 5 + 3);
}

} // namespace
