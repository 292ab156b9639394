/*
 * Imports order files from the web portal into a test database and checks the orders, their lines,
 * the record of imported files and where each file ends up. A file's bytes are decoded to text,
 * parsed into an agency, a pickup date and lines, then written as one order; processing a folder
 * also moves each finished file to the processed folder. The tests go through whole-folder runs,
 * single-file imports, and the parsing and decoding functions alone. Shared fixture rows supply
 * agencies, products and earlier orders, and a fixed current date keeps the defaults predictable.
 * The last test starts several importers at once and holds them at a database lock so that they
 * really compete.
 */
#include "console/maintenance/weborders/OrderFileImport.h"
#include "dataserver/PgConnection.h"
#include "platform/dialogs/UnattendedDialogs.h"
#include "tests/console/maintenance/weborders/WebOrdersFixture.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

using namespace quiv;
using namespace quiv::console::weborders;
using namespace quiv::test;

namespace {

// The second line spells "quantity" in lower case, so each test using this file also relies on the
// keyword being matched without regard to case.
const QByteArray kExample =
    "1234 PickupDate 12/15/2010 10:30\r\nProductID=101 Quantity=5\r\nProductID=202 quantity=12\r\n";

class OrderImport : public WebOrdersDb
{
protected:
    void SetUp() override
    {
        WebOrdersDb::SetUp();
        w1 = rows.warehouse(QStringLiteral("Main"));
        w2 = rows.warehouse(QStringLiteral("North"));
        dry = rows.category(QStringLiteral("Dry"));
        frozen = rows.category(QStringLiteral("Frozen"));
        product(101, QStringLiteral("P101"), qint64(dry));
        product(202, QStringLiteral("P202"), qint64(frozen));
        // This product exists but has no category, which an order line needs; it serves the
        // refusal tests.
        product(303, QStringLiteral("P303"), Variant::null());
        a1234 = agency(QStringLiteral("1234"));
        // The apostrophe shows that the contact name reaches the new order unchanged and does not
        // break a statement on the way.
        exec(QStringLiteral("UPDATE tblAgency SET Contact = 'Ann O''Hara' WHERE AgencyID = $1"),
             {qint64(a1234)});
        // The latest by pickup date gives warehouse and ship-via; an undated one comes last.
        order(a1234, qint64(w2), QStringLiteral("2010-01-01"), QStringLiteral("FEDEX"));
        // This is the row a new order for agency 1234 should copy from: June 2011 is later than
        // January 2010, and the undated order does not count as newest. Its ship-via holds an
        // apostrophe, which the import is expected to turn into a backquote.
        order(a1234, qint64(w1), QStringLiteral("2011-06-01"), QStringLiteral("UP'S"));
        order(a1234, qint64(w2), Variant::null(), QStringLiteral("TRUCK"));
        a125 = agency(QStringLiteral("A125"));
        order(a125, qint64(w2), QStringLiteral("2011-01-01"));
        agency(QStringLiteral("5555")); // never ordered
        // Taken after the last fixture order, so that later counts can be stated as this number
        // plus the orders imported.
        fixtureOrders = count(QStringLiteral("tblOrder"));
    }

    OrderRun process() { return ProcessOrderFiles(*data, today); }
    // The lines of an order as "line:product:category:quantity", in line order.
    QString linesOf(long orderID)
    {
        // The aggregate sorts by LineID itself, since rows from a table have no order of their
        // own. For the example file the result starts with 1:101 and ends with :12.
        return value(QStringLiteral("SELECT string_agg(LineID || ':' || ProductID || ':' || "
                                    "ProductCatID || ':' || Quantity, ',' ORDER BY LineID) "
                                    "FROM tblOrderDet WHERE OrderID = $1"),
                     {qint64(orderID)})
            .toString();
    }
    QString pickUpOf(long orderID)
    {
        return value(QStringLiteral("SELECT to_char(PickUpDate, 'YYYY-MM-DD HH24:MI:SS') "
                                    "FROM tblOrder WHERE OrderID = $1"),
                     {qint64(orderID)})
            .toString();
    }
    // Sorted by name, so the result can be compared with a literal list whatever order the file
    // system uses.
    QStringList files(const QString &dir) { return QDir(dir).entryList(QDir::Files, QDir::Name); }

    // Passed to the import in place of the system date. It lies far from the dates in the files,
    // so a default taken from it cannot be mistaken for a parsed one.
    QDate today{2030, 6, 14};
    long w1 = 0, w2 = 0, dry = 0, frozen = 0, a1234 = 0, a125 = 0;
    qint64 fixtureOrders = 0;
};

TEST_F(OrderImport, AFileBecomesOneOrderAndMovesToProcessed)
{
    const QString path = writeOrderFile(QStringLiteral("OOLO1.txt"), kExample);
    const OrderRun run = process();
    EXPECT_TRUE(run.done);
    EXPECT_EQ(run.imported, 1);

    // The EnteredBy value picks out the imported order from those the fixture made. Dates are
    // turned into text by the server, so the comparison does not depend on client date formats.
    const Recordset r = db.data_db().query(QStringLiteral(
        "SELECT OrderID, OrderRef, AgencyID, WarehouseID, ShipViaID, ContactName, PickedUp, "
        "to_char(PickUpDate, 'YYYY-MM-DD HH24:MI:SS') AS PickUp, EnteredDate::date::text AS "
        "Entered, PostToGLDate::date::text AS ToGL, ReviewedDate FROM tblOrder "
        "WHERE EnteredBy = 'OOL ORDER'"));
    ASSERT_EQ(r.RecordCount(), 1);
    const long id = long(r["OrderID"].toLong());
    // The food bank's reference counter starts at 0 here, so the first imported order gets 1.
    EXPECT_EQ(r["OrderRef"].toString(), QStringLiteral("1"));
    EXPECT_EQ(r["AgencyID"].toLong(), a1234);
    // Warehouse and ship-via come from the agency's latest dated order, since the file itself
    // names neither.
    EXPECT_EQ(r["WarehouseID"].toLong(), w1);
    EXPECT_EQ(r["ShipViaID"].toString(), QStringLiteral("UP`S"));
    EXPECT_EQ(r["ContactName"].toString(), QStringLiteral("Ann O'Hara"));
    EXPECT_EQ(r["PickedUp"].toLong(), 0);
    EXPECT_EQ(r["PickUp"].toString(), QStringLiteral("2010-12-15 10:30:00"));
    EXPECT_EQ(r["Entered"].toString(), QStringLiteral("2030-06-14"));
    EXPECT_EQ(r["ToGL"].toString(), QStringLiteral("2030-06-14"));
    EXPECT_TRUE(r["ReviewedDate"].isNull()) << "left for the review of on-line orders";
    // The lines are numbered from 1 in file order, and each category comes from the product's row
    // because the file does not give one.
    EXPECT_EQ(linesOf(id), QStringLiteral("1:101:%1:5,2:202:%2:12").arg(dry).arg(frozen));

    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(read(processed() + QStringLiteral("/OOLO1.txt")), kExample);
    // The stored hash is taken over the raw bytes of the file, before any decoding, and is written
    // in lower-case hex.
    EXPECT_EQ(value(QStringLiteral("SELECT FileName || ' ' || FileSHA256 || ' ' || OrderID "
                                   "FROM tblOOLOrderFile"))
                  .toString(),
              QStringLiteral("OOLO1.txt %1 %2")
                  .arg(QString::fromLatin1(
                      QCryptographicHash::hash(kExample, QCryptographicHash::Sha256).toHex()))
                  .arg(id));
}

TEST_F(OrderImport, ReadsTheHeaderAndLinesInThePortalsForms)
{
    const QString today0 = QStringLiteral("2030-06-14 00:00:00");
    // Without a pickup date the order gets today at midnight. Punctuation in the agency is
    // dropped, so "A-12.5," finds A125. The product key is what stands between an equals sign, if
    // there is one, and the word Quantity: "101Quantity=5" and "Item = 202 quantity= 12" both
    // work. A lone CR also ends a line, and a header followed by an empty line gives an order
    // without lines.
    const struct
    {
        const char *content;
        const char *agency;
        QString pickUp;
        QString lines; // products and quantities
    } cases[] = {
        {"A-12.5,\r\nProductID=101 Quantity=1\r\n", "A125", today0, "101:1"},
        {"1234 pickupdate 12/15/2010\r\nProductID=101 Quantity=1", "1234", "2010-12-15 00:00:00",
         "101:1"},
        {"1234 PickupDate 2010-12-15 10:30\r\n101Quantity=5\r\n", "1234", "2010-12-15 10:30:00",
         "101:5"},
        {"1234 PickupDate 2010-12-15T10:30:15\r\nProductID=101Quantity=5\r\n", "1234",
         "2010-12-15 10:30:15", "101:5"},
        {"\t1234 PICKUPDATE 1/5/2011 9:05 PM\r\nItem = 202 quantity= 12 \r\n", "1234",
         "2011-01-05 21:05:00", "202:12"},
        // LF alone ends a line too; after the first empty line nothing is read.
        {"  A125  \nProductID=101 Quantity=2\nProductID=202 Quantity=3\n\nProductID=999 "
         "Quantity=1\n",
         "A125", today0, "101:2,202:3"},
        {"1234\rProductID=202 Quantity=3", "1234", today0, "202:3"},
        {"1234\r\n\r\nProductID=101 Quantity=5\r\n", "1234", today0, ""},
    };
    int n = 0;
    for (const auto &r : cases) {
        // Each case gets a file name of its own, so none can be taken for a file that was imported
        // earlier.
        const QString path = writeOrderFile(QStringLiteral("OOLO%1.txt").arg(++n), r.content);
        const ImportOutcome outcome = ImportOrderFile(*data, path, today);
        // ASSERT ends the test at the first refused file, since the queries below need a valid
        // order key.
        ASSERT_EQ(outcome.kind, ImportOutcome::Kind::Imported)
            << r.content << " " << outcome.refusal.text.toStdString();
        EXPECT_EQ(value(QStringLiteral("SELECT a.AgencyRef FROM tblOrder o JOIN tblAgency a "
                                       "ON a.AgencyID = o.AgencyID WHERE o.OrderID = $1"),
                        {qint64(outcome.orderID)})
                      .toString(),
                  QString::fromLatin1(r.agency))
            << r.content;
        EXPECT_EQ(pickUpOf(outcome.orderID), r.pickUp) << r.content;
        // For an order without lines the aggregate is NULL, which has to read as an empty string
        // to match the last case.
        EXPECT_EQ(value(QStringLiteral("SELECT string_agg(ProductID || ':' || Quantity, ',' "
                                       "ORDER BY LineID) FROM tblOrderDet WHERE OrderID = $1"),
                        {qint64(outcome.orderID)})
                      .toString(),
                  r.lines)
            << r.content;
    }
    // Letters, digits, spaces, slashes, colons and equals signs survive. Hyphen, dot, comma,
    // quotes, tab, braces, tilde and the accented letter are removed, not replaced by a space.
    EXPECT_EQ(CleanOrderText(QStringLiteral("A-12.5, \"x/y\":z=\t{~}\u00e9")),
              QStringLiteral("A125 x/y:z="));
    EXPECT_EQ(CleanOrderText(QStringLiteral(",.-")), QString());
}

// Needs no database, so it runs without the fixture. The choice is made for the file as a whole:
// bytes that are valid UTF-8 throughout are read as such, without a leading byte-order mark, and
// otherwise each byte becomes one Windows-1252 character. The last bytes of the mixed case, C3 A9
// and E9, therefore give three letters or signs and not two.
TEST(OrderFileText, ValidUtf8AsItIsAnythingElseAsWindows1252)
{
    const struct
    {
        const char *what;
        // Some literals are split in two because a hex escape takes in each hex digit that follows
        // it: the C, a and f of "Caf" would otherwise become part of the byte before them.
        QByteArray bytes;
        QString text;
    } cases[] = {
        {"plain ASCII", "1234\r\nProductID=101 Quantity=5",
         QString::fromUtf16(u"1234\r\nProductID=101 Quantity=5")},
        {"UTF-8", "Caf\xC3\xA9 Cr\xC3\xA8me \xE2\x82\xAC",
         QString::fromUtf16(u"Caf\u00e9 Cr\u00e8me \u20ac")},
        {"UTF-8 with a byte-order mark",
         "\xEF\xBB\xBF"
         "Caf\xC3\xA9",
         QString::fromUtf16(u"Caf\u00e9")},
        {"Windows-1252 letters", "Caf\xE9 Cr\xE8me P\xE2t\xE9",
         QString::fromUtf16(u"Caf\u00e9 Cr\u00e8me P\u00e2t\u00e9")},
        // The block where Windows-1252 is not Latin-1, its five free codes as themselves.
        {"Windows-1252 signs", "\x80\x84\x93\x94\x96\x9C\x8A\x9F",
         QString::fromUtf16(u"\u20ac\u201e\u201c\u201d\u2013\u0153\u0160\u0178")},
        {"Windows-1252 free codes", "\x81\x8D\x8F\x90\x9D",
         QString::fromUtf16(u"\u0081\u008d\u008f\u0090\u009d")},
        // One byte that is not UTF-8 makes the whole file Windows-1252.
        {"mostly UTF-8", "Caf\xC3\xA9 \xE9", QString::fromUtf16(u"Caf\u00c3\u00a9 \u00e9")},
        {"cut off in a character", "Caf\xC3", QString::fromUtf16(u"Caf\u00c3")},
    };
    for (const auto &c : cases)
        EXPECT_EQ(orderFileText(c.bytes), c.text) << c.what;
}

TEST_F(OrderImport, FilesInWindows1252AndInUtf8WithAccentedNamesBothComeInRight)
{
    // The same order in two encodings, with accented product names before the equals sign. The
    // names play no part in finding the product; what matters is that decoding and cleaning leave
    // the keys 101 and 202 intact.
    const struct
    {
        const char *what;
        QByteArray content;
    } files[] = {
        {"Windows-1252",
         "\t1234 PickupDate 12/15/2010 10:30\r\nP\xE2t\xE9 de campagne=101 Quantity=5\r\n"
         "Cr\xE8me fra\xEE"
         "che \x80=202 quantity=12\r\n"},
        {"UTF-8",
         "\xEF\xBB\xBF\t1234 PickupDate 12/15/2010 10:30\r\nP\xC3\xA2t\xC3\xA9 de campagne=101 "
         "Quantity=5\r\nCr\xC3\xA8me fra\xC3\xAE"
         "che \xE2\x82\xAC=202 quantity=12\r\n"},
    };
    int n = 0;
    for (const auto &f : files) {
        const QString path = writeOrderFile(QStringLiteral("OOLO%1.txt").arg(++n), f.content);
        OrderFile parsed;
        Refusal refusal;
        ASSERT_TRUE(parseOrderFile(f.content, path, parsed, refusal))
            << f.what << " " << refusal.text.toStdString();
        // The parser drops the leading tab but keeps the space before the pickup keyword. The
        // import below still finds agency 1234 with it.
        EXPECT_EQ(parsed.agencyRef, QStringLiteral("1234 ")) << f.what;

        const ImportOutcome outcome = ImportOrderFile(*data, path, today);
        ASSERT_EQ(outcome.kind, ImportOutcome::Kind::Imported)
            << f.what << " " << outcome.refusal.text.toStdString();
        EXPECT_EQ(value(QStringLiteral("SELECT AgencyID FROM tblOrder WHERE OrderID = $1"),
                        {qint64(outcome.orderID)})
                      .toLong(),
                  a1234)
            << f.what;
        EXPECT_EQ(pickUpOf(outcome.orderID), QStringLiteral("2010-12-15 10:30:00")) << f.what;
        EXPECT_EQ(linesOf(outcome.orderID),
                  QStringLiteral("1:101:%1:5,2:202:%2:12").arg(dry).arg(frozen))
            << f.what;
    }
}

TEST_F(OrderImport, ARefusedFileWritesNothingAndStaysWithTheFilesAfterIt)
{
    const struct
    {
        const char *content;
        const char *detail; // before the file's name; nullptr: the message is the text
        Dialogs::Icon icon;
        // SQL run before the case, or nullptr. Its effect lasts for the rest of the loop, so a
        // case that changes the settings has to come last.
        const char *setup;
    } cases[] = {
        {"", "This file is empty!", Dialogs::Icon::None, nullptr},
        {"\r\nProductID=101 Quantity=5\r\n", "This file is empty!", Dialogs::Icon::None, nullptr},
        {"9999\r\nProductID=101 Quantity=5\r\n", "Agency 9999 does not have an order on file!",
         Dialogs::Icon::Warning, nullptr},
        {"5555\r\nProductID=101 Quantity=5\r\n", "Agency 5555 does not have an order on file!",
         Dialogs::Icon::Warning, nullptr},
        {"1234\r\nProductID=999 Quantity=5\r\n", "Product 999 on line 2 does not exist!",
         Dialogs::Icon::Warning, nullptr},
        {"1234\r\nProductID=101 Quantity=5\r\nProductID=303 Quantity=5\r\n",
         "Product 303 on line 3 has no product category!", Dialogs::Icon::Warning, nullptr},
        {"1234\r\nProductID=101 Quantity=x\r\n", "The quantity on line 2 is not a whole number!",
         Dialogs::Icon::Warning, nullptr},
        {"1234\r\nProductID=101 Quantity=99999999999\r\n",
         "The quantity on line 2 is not a whole number!", Dialogs::Icon::Warning, nullptr},
        {"1234\r\nProductID=1.5 Quantity=5\r\n", "The product key on line 2 is not a whole number!",
         Dialogs::Icon::Warning, nullptr},
        {"1234\r\nProductID=101 Qty=5\r\n", "Line 2 has no \"Quantity=\"!", Dialogs::Icon::Warning,
         nullptr},
        {"1234 PickupDate 13/45/2010\r\nProductID=101 Quantity=5\r\n",
         "The pickup date on line 1 is not a date (month/day/year or year-month-day, with an "
         "optional time)!",
         Dialogs::Icon::Warning, nullptr},
        {"1234\r\nProductID=101 Quantity=5\r\n",
         "Order references are typed by hand at this food bank (Setup, Foodbank), so an order "
         "from the portal gets none!",
         Dialogs::Icon::Warning, "UPDATE tblFoodBank SET OrderRefBegin = -1"},
    };
    // Sorts after OOLO1.txt and would import without trouble. If it is still in the folder at the
    // end, the run stopped at the refused file.
    const QString later = writeOrderFile(QStringLiteral("OOLO9.txt"), kExample);
    for (const auto &r : cases) {
        if (r.setup)
            exec(QString::fromLatin1(r.setup));
        // A refused file stays where it is, so each case overwrites the one before it under the
        // same name.
        const QString path = writeOrderFile(QStringLiteral("OOLO1.txt"), r.content);
        const OrderRun run = process();
        EXPECT_FALSE(run.done) << r.content;
        // Messages without an icon stand alone. Those with one are followed by a line that names
        // the file with its full path.
        const QString expected = r.icon == Dialogs::Icon::None
                                     ? QString::fromUtf8(r.detail)
                                     : QString::fromUtf8(r.detail)
                                           + QStringLiteral(" \r\nCould not process the file=")
                                           + path;
        EXPECT_EQ(run.refusal.text.toStdString(), expected.toStdString());
        EXPECT_EQ(run.refusal.icon, r.icon) << r.content;
        EXPECT_EQ(count(QStringLiteral("tblOrder")), fixtureOrders) << r.content;
        EXPECT_EQ(count(QStringLiteral("tblOrderDet")), 0) << r.content;
        EXPECT_EQ(count(QStringLiteral("tblOOLOrderFile")), 0) << r.content;
        // The reference counter must stand where it was, or a refused file would leave a gap in
        // the numbering.
        EXPECT_EQ(value(QStringLiteral("SELECT OrderRef FROM tblFoodBank")).toLong(), 0)
            << "no reference taken: " << r.content;
        EXPECT_EQ(files(folder()),
                  (QStringList{QStringLiteral("OOLO1.txt"), QStringLiteral("OOLO9.txt")}))
            << r.content;
        EXPECT_TRUE(files(processed()).isEmpty()) << r.content;
    }
    EXPECT_EQ(read(later), kExample);
}

TEST_F(OrderImport, AFileMetAgainIsOnlyMovedAndEachFileMakesOneOrder)
{
    // Written out of name order on purpose, with each quantity equal to the number in the name.
    // The joined result below then shows both the order of processing and that each file went to
    // its own order.
    writeOrderFile(QStringLiteral("OOLO3.txt"), "1234\r\nProductID=101 Quantity=3\r\n");
    writeOrderFile(QStringLiteral("OOLO1.txt"), "1234\r\nProductID=101 Quantity=1\r\n");
    writeOrderFile(QStringLiteral("OOLO2.txt"), "1234\r\nProductID=101 Quantity=2\r\n");
    // Lies in the same folder under a different name pattern. It must be neither read nor moved.
    writeOrderFile(QStringLiteral("OOLFBData001.txt"), "not an order file");
    QDir().mkpath(processed());
    // A file of this name already waits in the processed folder, and the move has to replace it;
    // the bytes are compared after the run.
    QFile stale(processed() + QStringLiteral("/OOLO2.txt"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("an older file of the same name");
    stale.close();

    OrderRun run = process();
    EXPECT_TRUE(run.done);
    EXPECT_EQ(run.imported, 3);
    // Taken in name order: the references follow the names.
    EXPECT_EQ(value(QStringLiteral("SELECT string_agg(f.FileName || '=' || o.OrderRef || '/' || "
                                   "d.Quantity, ',' ORDER BY f.FileName) FROM tblOOLOrderFile f "
                                   "JOIN tblOrder o ON o.OrderID = f.OrderID "
                                   "JOIN tblOrderDet d ON d.OrderID = o.OrderID"))
                  .toString(),
              QStringLiteral("OOLO1.txt=1/1,OOLO2.txt=2/2,OOLO3.txt=3/3"));
    EXPECT_EQ(files(folder()), QStringList{QStringLiteral("OOLFBData001.txt")});
    EXPECT_EQ(read(processed() + QStringLiteral("/OOLO2.txt")),
              QByteArray("1234\r\nProductID=101 Quantity=2\r\n"));

    // The program stopped after the commit and before the move: the file is still there.
    QFile::copy(processed() + QStringLiteral("/OOLO2.txt"),
                folder() + QStringLiteral("/OOLO2.txt"));
    run = process();
    EXPECT_TRUE(run.done);
    EXPECT_EQ(run.imported, 0);
    EXPECT_EQ(run.moved, 1);
    EXPECT_EQ(count(QStringLiteral("tblOrder")), fixtureOrders + 3);
    EXPECT_EQ(files(folder()), QStringList{QStringLiteral("OOLFBData001.txt")});

    // A new order under a name used before is a new file.
    writeOrderFile(QStringLiteral("OOLO1.txt"), "1234\r\nProductID=202 Quantity=4\r\n");
    run = process();
    EXPECT_EQ(run.imported, 1);
    EXPECT_EQ(count(QStringLiteral("tblOrder")), fixtureOrders + 4);
}

TEST_F(OrderImport, ProgramsImportingAtOnceMakeOneOrderPerFile)
{
    const QString same = writeOrderFile(QStringLiteral("OOLO1.txt"), kExample);
    const QString other =
        writeOrderFile(QStringLiteral("OOLO2.txt"), "1234\r\nProductID=202 Quantity=7\r\n");
    UnattendedDialogs unattended;
    // Each thread gets a data server of its own, because one database connection cannot run
    // statements for two threads at the same time.
    std::vector<std::unique_ptr<clsDataServer>> workers;
    for (int i = 0; i < 3; ++i)
        workers.push_back(data->openWorker(unattended));

    // Every importer waits for the settings row, where order references are taken.
    PgConnection &holder = db.data_db();
    // The row lock lasts as long as this transaction. Until the commit below no importer can take
    // a reference, so they pile up at the same point and do not run one after another by chance.
    auto hold = std::make_unique<Transaction>(holder);
    holder.query(QStringLiteral("SELECT 1 FROM tblFoodBank FOR UPDATE"));

    // Sized before the threads start. Each thread writes to its own element, so no mutex is needed
    // and no reallocation can move the elements.
    std::vector<ImportOutcome> outcomes(3);
    std::vector<std::string> failures(3);
    std::vector<std::thread> threads;
    // Two importers get the same file and the third another one, so both a duplicate and an
    // independent import are in play.
    const QString paths[3] = {same, same, other};
    // The index is captured by value, as the loop goes on changing it while the threads run.
    for (int i = 0; i < 3; ++i)
        threads.emplace_back([&, i] {
            // An exception that leaves a thread function ends the whole program, so its text is
            // kept and checked after the join.
            try {
                outcomes[i] = ImportOrderFile(*workers[i], paths[i], today);
            } catch (const std::exception &e) {
                failures[i] = e.what();
            }
        });
    // A second connection does the watching, because the first is inside the transaction that
    // holds the lock.
    PgConnection &watch = db.admin_db();
    QElapsedTimer clock;
    clock.start();
    // Polls until three sessions of this database wait for a lock. After 20 seconds it goes on
    // regardless, so an importer that never blocks leads to the checks below and not to an endless
    // loop.
    while (watch.query(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = $1 "
                                      "AND wait_event_type = 'Lock'"),
                       {db.database()})
                   .Fields(0)
                   .toLong()
               < 3
           && clock.elapsed() < 20000)
        QThread::msleep(20);
    // Releases the settings row. The threads can finish only after this, so it has to come before
    // the joins.
    hold->commit();
    for (std::thread &t : threads)
        t.join();

    for (const std::string &f : failures)
        EXPECT_EQ(f, std::string());
    std::vector<ImportOutcome::Kind> kinds;
    for (const ImportOutcome &o : outcomes)
        kinds.push_back(o.kind);
    // Which of the two importers of the same file comes first is open, so the outcomes are sorted
    // before they are compared. The expected list relies on Imported having the lower enum value.
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (std::vector<ImportOutcome::Kind>{ImportOutcome::Kind::Imported,
                                                       ImportOutcome::Kind::Imported,
                                                       ImportOutcome::Kind::AlreadyImported}));
    // The importer that lost the race reports the key of the order the other one made.
    EXPECT_EQ(outcomes[0].orderID, outcomes[1].orderID) << "the same file, the same order";
    EXPECT_EQ(count(QStringLiteral("tblOrder")), fixtureOrders + 2);
    EXPECT_EQ(value(QStringLiteral("SELECT count(DISTINCT OrderRef) FROM tblOrder "
                                   "WHERE EnteredBy = 'OOL ORDER'"))
                  .toLong(),
              2);
    // Two lines from the example file and one from the other; a second import of the example would
    // have made five.
    EXPECT_EQ(count(QStringLiteral("tblOrderDet")), 3);
}

} // namespace
