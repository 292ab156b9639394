// The national network's receipts file: what it holds, how its fields survive the file, and the
// checks that leave no file and no marks.
#include "desk/batch/BlueReceipts.h"
#include "desk/common/Access.h"
#include "tests/desk/batch/BatchFixture.h"
#include "tests/desk/common/RecordingDesktop.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::batch;
using namespace quiv::test;

namespace {

// The file as python's csv module reads it (an ordinary CSV reader, not ours): the number of
// fields of each record, then the fields asked for, one a line.
QStringList readWithPython(const QString &path, const QList<std::pair<int, int>> &cells)
{
    QStringList picks;
    for (auto [row, field] : cells)
        picks << QStringLiteral("print(rows[%1][%2])").arg(row).arg(field);
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, sys\n"
                                 "with open(sys.argv[1], newline='', encoding='latin-1') as f:\n"
                                 "    rows = list(csv.reader(f))\n"
                                 "print(' '.join(str(len(r)) for r in rows))\n")
                      + picks.join(QLatin1Char('\n')),
                  path});
    if (!python.waitForFinished(20000) || python.exitCode() != 0)
        return {QStringLiteral("python3 failed: ")
                + QString::fromUtf8(python.readAllStandardError())};
    return QString::fromLatin1(python.readAllStandardOutput()).split(QLatin1Char('\n'));
}

class BlueFile : public BatchDb
{
protected:
    void SetUp() override
    {
        BatchDb::SetUp();
        db.data_db().execute(QStringLiteral(
            "UPDATE tblFoodBank SET A2HAffiliate = ' AFF ', EmailBlueToA2H = 'fa@example.org'; "
            "INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES ('PrStr', 'DRY', 'Dry'), "
            "('PrStr', 'REF', 'Refrigerated'), ('PrSecHar', 'B', '03 Beverages'), "
            "('PrSecHar', 'BAD', '32 Unknown'); "
            "INSERT INTO tblFADonor (FADonorRef, FADonorName) VALUES ('FA-1', 'Network donor'); "
            "UPDATE tblDonor SET ASHDonorID = 'FA-1', DonorName = E'Big\\tGrocer, Inc', "
            "Addr1 = '1 Main St', City = 'Springfield', State = 'IL', Zip = '62701'"));
        type = insert(QStringLiteral("INSERT INTO tblReceiptType (ReceiptTypeName, "
                                     "GetsBlueReceipt) VALUES ('Donated', 1) "
                                     "RETURNING ReceiptTypeID"));
        s = batchServices();
        // The report folder, stored as the connection record keeps it.
        s.list.reportsPath = home.path() + QStringLiteral("/reports/");
        s.list.desktop = &desktop;
    }

    long receipt(const QString &ref, int lines, const QString &faType = QStringLiteral("B"))
    {
        const long log = rows.receipt(wh, ref, QStringLiteral("Receipt"), donor);
        db.data_db().execute(QStringLiteral("UPDATE tblLog SET ReceiptTypeID = $1, "
                                            "DeliveryStatusID = 'Pickup' WHERE LogID = $2"),
                             {Variant(type), Variant(log)});
        for (int i = 1; i <= lines; ++i) {
            const long p = rows.product(QStringLiteral("%1-P%2").arg(ref).arg(i), cat, 1.0);
            db.data_db().execute(QStringLiteral("UPDATE tblProduct SET StorageID = 'DRY', "
                                                "SecHarvType = $1 WHERE ProductID = $2"),
                                 {faType, Variant(p)});
            db.data_db().execute(
                QStringLiteral("INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, "
                               "QuantityReceived, ReceivedWeight, ReceivedDate) VALUES "
                               "($1, $2, $3, $4, 12.5, '2024-06-10')"),
                {Variant(log), Variant(p), Variant(cat), Variant(i)});
        }
        return log;
    }
    void answers(const QStringList &dates = {"", ""})
    {
        dialogs.queueYes();
        for (const QString &d : dates)
            dialogs.queueInput(d);
        dialogs.queueYes(); // the report is correct
        dialogs.queueYes(); // send it
    }
    QString folder() const { return home.path() + QStringLiteral("/reports"); }
    QStringList files() const { return QDir(folder()).entryList(QDir::Files); }
    long marked()
    {
        return number(QStringLiteral("SELECT COUNT(*) FROM tblLogDet WHERE BlueToA2H <> 0"));
    }

    long type = 0;
    RecordingDesktop desktop;
    BatchServices s;
};

// The exact text of the file for a nine-line receipt: a header line, then two data lines that
// repeat fields 1 to 18, no field quoted, commas of the texts as full stops and the product's
// apostrophe gone. A plain CSV reader finds 70 fields on every line.
TEST_F(BlueFile, ANineLineReceiptGoesOutOnTwoLinesOfSeventyPlainFields)
{
    receipt(QStringLiteral("R-9"), 9);
    db.data_db().execute(QStringLiteral("UPDATE tblProduct SET ProductName = 'Mom''s Soup, Large' "
                                        "WHERE ProductRef = 'R-9-P1'"));
    answers({"6/1/2024", "6/30/2024"});
    Send_BlueReceiptsFile(s);
    EXPECT_EQ(printed, QStringList{"rptSHBlueReceiptDetail.rpt|{tblLogDet.ReceivedDate} >= "
                                   "#6/1/2024# AND {tblLogDet.ReceivedDate} <= #6/30/2024#"});
    ASSERT_EQ(files(), QStringList{"AFF-20240630100000.txt"});
    const QString path = folder() + QStringLiteral("/AFF-20240630100000.txt");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    const QString head =
        QStringLiteral(",AFF,ann,,,FA-1,,,0,BigGrocer. Inc,1 Main St,,Springfield,IL,62701,,R-9,,");
    QString first = head + QStringLiteral("BEV,Moms Soup. Large,1,12.5,Dry,6/10/2024,");
    for (int i = 2; i <= 8; ++i)
        first += QStringLiteral("BEV,R-9-P%1,%1,12.5,Dry,6/10/2024,").arg(i);
    QString second = head + QStringLiteral("BEV,R-9-P9,9,12.5,Dry,6/10/2024,");
    for (int i = 0; i < 7; ++i)
        second += QStringLiteral(",,0,0,,,");
    const QString groups = QStringLiteral("Item,Descr,Units,Pounds,Handling,Date,");
    const QString header =
        QStringLiteral(",A2HAffiliateID,UserName,Title,Email,Donor No.,Parent Donor No,Whse Code,"
                       "OnTruck,Whse Name,Whse Addr,Whse Addr2,Whse city, Whse State, Whse Zip,"
                       "Whse Contact,Shpt. No.,Sent Rcpt,")
        + groups.repeated(8) + QStringLiteral("UTotal,PTotal,FullDate,UniqueID");
    const QString ending = QStringLiteral(",,6/30/2024 ,");
    EXPECT_EQ(QString::fromLatin1(bytes), header + QStringLiteral("\r\n") + first + ending
                                              + QStringLiteral("\r\n") + second + ending
                                              + QStringLiteral("\r\n"));
    EXPECT_FALSE(bytes.contains('"'));
    EXPECT_EQ(marked(), 9);

    // python's csv module: three records of 70 fields; the name, the donor and the header's
    // blank-led names as written.
    EXPECT_EQ(readWithPython(path, {{1, 19}, {1, 9}, {0, 13}, {0, 14}, {2, 68}}),
              (QStringList{"70 70 70", "Moms Soup. Large", "BigGrocer. Inc", " Whse State",
                           " Whse Zip", "6/30/2024 ", ""}));

    // Sent lines are not sent again.
    answers();
    dialogs.clear();
    Send_BlueReceiptsFile(s);
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("There are no receipts to send!")));
}

// A line of the range whose product has no national category is not in the file, but it is
// marked sent with the others, so it never goes out; a line of another range stays unsent.
TEST_F(BlueFile, ALineWithoutACategoryIsMarkedSentThoughNotInTheFile)
{
    receipt(QStringLiteral("R-1"), 2);
    receipt(QStringLiteral("R-2"), 1, QStringLiteral("NONE"));
    receipt(QStringLiteral("R-3"), 1);
    db.data_db().execute(QStringLiteral("UPDATE tblLogDet SET ReceivedDate = '2024-07-02' WHERE "
                                        "LogID = (SELECT LogID FROM tblLog WHERE LogRef = 'R-3')"));
    answers({"", "6/30/2024"});
    Send_BlueReceiptsFile(s);
    ASSERT_EQ(files().size(), 1);
    QFile f(folder() + QLatin1Char('/') + files().first());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = f.readAll().split('\n');
    ASSERT_EQ(lines.size(), 3); // the header, R-1's line and the end of the file
    EXPECT_TRUE(lines[1].contains(",R-1,,BEV,R-1-P1,1,"));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblLogDet d JOIN tblLog l USING (LogID) "
                                    "WHERE d.BlueToA2H <> 0 AND l.LogRef IN ('R-1', 'R-2')")),
              3);
    EXPECT_EQ(marked(), 3);
}

// The file goes into the report folder as the connection record stores it, a server's share
// under the network root; without a report folder, into the user's folder.
TEST_F(BlueFile, TheFileGoesIntoTheReportFolder)
{
    QTemporaryDir net;
    const QByteArray before = qgetenv("QUIV_NET_ROOT");
    qputenv("QUIV_NET_ROOT", net.path().toUtf8());
    struct Case
    {
        QString stored, folder;
    } cases[] = {
        {home.path() + QStringLiteral("/reports/"), home.path() + QStringLiteral("/reports")},
        {QStringLiteral("\\\\srv\\Quiv\\Reports\\"),
         net.path() + QStringLiteral("/srv/Quiv/Reports")},
        {QString(), desk::common::Get_UserFolder(QStringLiteral("ann"))},
    };
    int n = 0;
    for (const Case &k : cases) {
        receipt(QStringLiteral("F-%1").arg(++n), 1);
        s.list.reportsPath = k.stored;
        answers();
        Send_BlueReceiptsFile(s);
        EXPECT_TRUE(QFile::exists(k.folder + QStringLiteral("/AFF-20240630100000.txt")))
            << k.stored.toStdString();
        QFile::remove(k.folder + QStringLiteral("/AFF-20240630100000.txt"));
    }
    qputenv("QUIV_NET_ROOT", before);
}

TEST_F(BlueFile, ACheckThatFailsLeavesNoFileAndNoMarks)
{
    receipt(QStringLiteral("R-1"), 2);
    receipt(QStringLiteral("R-2"), 1, QStringLiteral("BAD"));
    answers();
    Send_BlueReceiptsFile(s);
    EXPECT_TRUE(
        dialogs.wasShown(QStringLiteral("The FAType for Product R-2-P1-R-2-P1 is invalid!")));
    EXPECT_TRUE(files().isEmpty());
    EXPECT_EQ(marked(), 0);

    // A donor the network does not know stops it before the report.
    db.data_db().execute(QStringLiteral("UPDATE tblProduct SET SecHarvType = 'B'; "
                                        "UPDATE tblDonor SET ASHDonorID = 'FA-9'"));
    printed.clear();
    answers();
    dialogs.clear();
    Send_BlueReceiptsFile(s);
    const QString ref =
        text(QStringLiteral("SELECT DonorRef FROM tblDonor WHERE DonorID = $1"), {Variant(donor)});
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Donor ") + ref
                                 + QStringLiteral(" does not have a valid Feeding America Donor "
                                                  "ID!")));
    EXPECT_TRUE(printed.isEmpty());
    EXPECT_TRUE(files().isEmpty());
    EXPECT_EQ(marked(), 0);

    // "X" leaves at once; "x" is asked again.
    dialogs.queueYes();
    dialogs.queueInput(QStringLiteral("x"));
    dialogs.queueInput(QStringLiteral("X"));
    dialogs.clear();
    Send_BlueReceiptsFile(s);
    EXPECT_EQ(dialogs.texts().size(), 3);
    EXPECT_TRUE(files().isEmpty());
}

// How a text becomes a field of the file, and the item code of a national category.
TEST(BlueFileText, TextsLoseTheirCommasAndControlCharactersAndNamesTheirApostrophes)
{
    struct Case
    {
        QString in, description, plain;
    } cases[] = {
        {QStringLiteral("Mom's Soup, Large"), QStringLiteral("Moms Soup. Large"),
         QStringLiteral("Mom's Soup. Large")},
        {QStringLiteral("a,b,,c"), QStringLiteral("a.b..c"), QStringLiteral("a.b..c")},
        {QStringLiteral("say \"hi\""), QStringLiteral("say \"hi\""), QStringLiteral("say \"hi\"")},
        {QStringLiteral("Tab\there\r\n"), QStringLiteral("Tabhere"),
         QStringLiteral("Tab\there\r\n")},
        {QStringLiteral("Crème brûlée"), QStringLiteral("Crème brûlée"),
         QStringLiteral("Crème brûlée")},
    };
    for (const Case &k : cases) {
        EXPECT_EQ(descriptionField(k.in), k.description) << k.in.toStdString();
        EXPECT_EQ(withoutCommas(k.in), k.plain) << k.in.toStdString();
    }
    EXPECT_EQ(Strip_ControlChars(QStringLiteral("a\tb\r\nc\x01"), false), QStringLiteral("abc"));
    EXPECT_EQ(Strip_ControlChars(QStringLiteral("a\tb\r\nc"), true), QStringLiteral("ab\r\nc"));
    const std::pair<const char *, const char *> codes[] = {
        {"01 Non-food", "NF"},
        {"03 Beverages", "BEV"},
        {"31 Pre-perishable", "PREPERISH"},
        {"00 Other", ""},
        {" 3 Beverages", ""},
        {"3", ""},
        {"", ""},
    };
    for (auto [type, code] : codes)
        EXPECT_EQ(itemCode(QLatin1String(type)), QLatin1String(code)) << type;
}

} // namespace
