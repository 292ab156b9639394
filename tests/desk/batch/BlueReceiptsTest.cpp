// The national network's receipts file: what it holds, how its fields survive the file, and the
// checks that leave no file and no marks.
#include "desk/batch/BlueReceipts.h"
#include "tests/desk/batch/BatchFixture.h"
#include "tests/desk/common/RecordingDesktop.h"

#include <QBuffer>
#include <QDir>
#include <QFile>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::batch;
using namespace quiv::test;

namespace {

// Reads comma-separated records with quoted fields, as a spreadsheet program does.
QList<QStringList> parseCsv(const QString &text)
{
    QList<QStringList> records;
    QStringList fields;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar ch = text[i];
        if (quoted) {
            if (ch == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (ch == '"') {
                quoted = false;
            } else {
                field += ch;
            }
        } else if (ch == '"') {
            quoted = true;
        } else if (ch == ',') {
            fields << field;
            field.clear();
        } else if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            fields << field;
            records << fields;
            fields.clear();
            field.clear();
            ++i;
        } else {
            field += ch;
        }
    }
    return records;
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
        s.exportFolder = home.path() + QStringLiteral("/blue");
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
            db.data_db().execute(QStringLiteral(
                                     "INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, "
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
    QStringList files() const { return QDir(s.exportFolder).entryList(QDir::Files); }
    long marked()
    {
        return number(QStringLiteral("SELECT COUNT(*) FROM tblLogDet WHERE BlueToA2H <> 0"));
    }

    long type = 0;
    RecordingDesktop desktop;
    BatchServices s;
};

TEST_F(BlueFile, ANineLineReceiptGoesOutOnTwoLinesOfSeventyFieldsThatSurviveTheQuoting)
{
    receipt(QStringLiteral("R-9"), 9);
    // A name with an apostrophe and a comma comes back whole.
    db.data_db().execute(QStringLiteral("UPDATE tblProduct SET ProductName = 'Mom''s Soup, Large' "
                                        "WHERE ProductRef = 'R-9-P1'"));
    answers({"6/1/2024", "6/30/2024"});
    Send_BlueReceiptsFile(s);
    EXPECT_EQ(printed, QStringList{"rptSHBlueReceiptDetail.rpt|{tblLogDet.ReceivedDate} >= "
                                   "#6/1/2024# AND {tblLogDet.ReceivedDate} <= #6/30/2024#"});
    ASSERT_EQ(files(), QStringList{"AFF-20240630100000.txt"});
    QFile f(s.exportFolder + QStringLiteral("/AFF-20240630100000.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_TRUE(bytes.endsWith("\r\n"));
    const QList<QStringList> records = parseCsv(QString::fromLatin1(bytes));
    ASSERT_EQ(records.size(), 3);
    for (const QStringList &r : records)
        EXPECT_EQ(r.size(), 70);
    EXPECT_EQ(records[0].mid(13, 2), (QStringList{" Whse State", " Whse Zip"}));
    // Fields 1 to 18 repeat on both lines of the receipt.
    EXPECT_EQ(records[1].mid(0, 18), records[2].mid(0, 18));
    EXPECT_EQ(records[1].mid(0, 18),
              (QStringList{"", "AFF", "ann", "", "", "FA-1", "", "", "0", "BigGrocer, Inc",
                           "1 Main St", "", "Springfield", "IL", "62701", "", "R-9", ""}));
    EXPECT_EQ(records[1].mid(18, 6), (QStringList{"BEV", "Mom's Soup, Large", "1", "12.5", "Dry",
                                                  "6/10/2024"}));
    EXPECT_EQ(records[2].mid(18, 6),
              (QStringList{"BEV", "R-9-P9", "9", "12.5", "Dry", "6/10/2024"}));
    EXPECT_EQ(records[2].mid(24, 6), (QStringList{"", "", "0", "0", "", ""}));
    EXPECT_EQ(records[2].mid(66), (QStringList{"", "", "6/30/2024 ", ""}));
    EXPECT_EQ(marked(), 9);

    // Sent lines are not sent again.
    answers();
    dialogs.clear();
    Send_BlueReceiptsFile(s);
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("There are no receipts to send!")));
}

TEST_F(BlueFile, ACheckThatFailsLeavesNoFileAndNoMarks)
{
    receipt(QStringLiteral("R-1"), 2);
    receipt(QStringLiteral("R-2"), 1, QStringLiteral("BAD"));
    answers();
    Send_BlueReceiptsFile(s);
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("The FAType for Product R-2-P1-R-2-P1 is invalid!")));
    EXPECT_TRUE(files().isEmpty());
    EXPECT_EQ(marked(), 0);

    // A donor the network does not know stops it before the report.
    db.data_db().execute(QStringLiteral("UPDATE tblProduct SET SecHarvType = 'B'; "
                                        "UPDATE tblDonor SET ASHDonorID = 'FA-9'"));
    printed.clear();
    answers();
    dialogs.clear();
    Send_BlueReceiptsFile(s);
    const QString ref = text(QStringLiteral("SELECT DonorRef FROM tblDonor WHERE DonorID = $1"),
                             {Variant(donor)});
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

TEST(BlueFileText, FieldsAreQuotedOnlyWhenTheyMustBeAndControlCharactersGo)
{
    EXPECT_EQ(CsvWriter::field(QStringLiteral("plain")), QStringLiteral("plain"));
    EXPECT_EQ(CsvWriter::field(QStringLiteral("a,b")), QStringLiteral("\"a,b\""));
    EXPECT_EQ(CsvWriter::field(QStringLiteral("say \"hi\"")), QStringLiteral("\"say \"\"hi\"\"\""));
    EXPECT_EQ(Strip_ControlChars(QStringLiteral("a\tb\r\nc\x01"), false), QStringLiteral("abc"));
    EXPECT_EQ(Strip_ControlChars(QStringLiteral("a\tb\r\nc"), true), QStringLiteral("ab\r\nc"));
    EXPECT_EQ(itemCode(QStringLiteral("01 Non-food")), QStringLiteral("NF"));
    EXPECT_EQ(itemCode(QStringLiteral("31 Pre-perishable")), QStringLiteral("PREPERISH"));
    EXPECT_EQ(itemCode(QStringLiteral("00 Other")), QString());
    EXPECT_EQ(itemCode(QString()), QString());
}

} // namespace
