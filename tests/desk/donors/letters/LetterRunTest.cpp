/*
 * Drives the reminder letter run against a test database and checks what each way of ending it
 * leaves behind. A selecting statement fills tblTransSelect, the selected reminders are exported
 * to a quoted data file, and the confirmation at the end logs the letters in tblCorrespondence.
 * The LetterRun_ tests enter at the start of that path, while the Confirmation tests prepare the
 * selection and the file by hand and call Update_Merge directly. Selection rows belong to a
 * MachineName: PC-ann is the workstation under test, and PC-bob shows that others are left alone.
 * Answers to dialogs are queued before the call, in the order the questions come.
 */
#include "dataserver/PgConnection.h"
#include "desk/common/Numbers.h"
#include "desk/donors/letters/LetterQueries.h"
#include "desk/donors/letters/MergeFile.h"
#include "tests/desk/donors/letters/LettersFixture.h"

#include <QFile>

#include <thread>

namespace quiv::test {
namespace {

using namespace desk::donors::letters;

// Helpers for watching the two tables a run changes, the selection and the letter log, on top of
// the fixture's database and recorded calls.
class LetterRun_ : public LettersDb
{
protected:
    // A statement that selects reminders, as the reminder letter command builds it.
    static QString selecting(qint64 id)
    {
        // The alias TransID matters: the follow-up key is stored in tblTransSelect under that
        // name. An id without a reminder, such as 999, gives a valid statement with no rows.
        return QStringLiteral("Select FollowUpID as TransID, AgencyID, DonorID from tblFollowUp "
                              "where FollowUpID=%1")
            .arg(id);
    }
    void selectOther(qint64 id)
    {
        // Written straight into the table under another machine name, so a run that cleared or
        // counted the selection without regard to the host would be noticed.
        db.data_db().execute(QStringLiteral("INSERT INTO tblTransSelect (DonorID, TransID, "
                                            "MachineName, TransTypeID) VALUES ($1, $2, 'PC-bob', "
                                            "'FollowUp')"),
                             {acme, id});
    }
    qint64 selected(const QString &host = QStringLiteral("PC-ann"))
    {
        return queries::selectionCount(db.data_db(), host);
    }
    // Counts the whole log without a filter, so 0 means that nothing at all was logged.
    qint64 letters() { return count(QStringLiteral("SELECT count(*) FROM tblCorrespondence")); }
};

TEST_F(LetterRun_, DonorReminderWritesItsDataFile)
{
    const qint64 id = reminder(QStringLiteral("Donor"), acme);
    // The text holds the two things that could break a line of the data file: a line break inside
    // a field and a quotation mark.
    db.data_db().execute(QStringLiteral("UPDATE tblFollowUp SET Synopsis = 'Ring them' || chr(13) "
                                        "|| chr(10) || 'twice', Comment = 'a\"b' WHERE "
                                        "FollowUpID = $1"),
                         {id});
    db.data_db().execute(QStringLiteral("UPDATE tblDonor SET Suspended = 1"));
    selectOther(id);
    LetterRun::Services s = runServices();
    s.common.machineName = QStringLiteral("PC-ann");
    // The merge step is replaced by one that reads the data file while the run is still going on.
    // Each line is appended to calls after the template choice, which gives three entries: the
    // choice, the header and one record.
    s.runMerge = [this](const QString &, const QString &file) {
        calls.append(readLines(file));
        return false; // the run ends here, the file and the selection stay
    };
    LetterRun(s).FollowUp_Correspondence(QStringLiteral("Reminder Letter"), selecting(id));

    ASSERT_EQ(calls.size(), 3) << shown();
    EXPECT_EQ(calls[0], QStringLiteral("choose:Reminder Letter"));
    // Dropping the first and last quote and splitting at quote, comma, quote takes the line apart:
    // "A","B" becomes A","B and then A and B. A comma inside a field does not split it.
    const QStringList header = calls[1].mid(1, calls[1].size() - 2).split(QStringLiteral("\",\""));
    EXPECT_EQ(header.size(), 27);
    EXPECT_EQ(header.first(), QStringLiteral("Reminder Date"));
    EXPECT_EQ(header.mid(1, 5),
              (QStringList{"Synopsis", "Action", "Comment", "DonorRef", "ParentDonorRef"}));
    EXPECT_EQ(header.mid(25), (QStringList{"DonorID", "FollowUpID"}));
    const QStringList record = calls[2].mid(1, calls[2].size() - 2).split(QStringLiteral("\",\""));
    // Must hold before the fields are read by position, as the last one used is record[26].
    ASSERT_EQ(record.size(), 27) << calls[2].toStdString();
    // The workstation's short date, with all four digits of the year.
    EXPECT_EQ(record[0], desk::donors::letters::mergeText(Variant(QDate(2026, 12, 18)),
                                                          Recordset::FieldKind::Date));
    EXPECT_TRUE(record[0].contains(QStringLiteral("2026"))) << record[0].toStdString();
    // Carriage return and line feed each become one space, hence the two spaces between the words.
    // The record so stays on one line.
    EXPECT_EQ(record[1], QStringLiteral("Ring them  twice"));
    EXPECT_EQ(record[2], QStringLiteral("Phone them"));
    // A quotation mark inside a field is doubled, so a"b is written as a""b.
    EXPECT_EQ(record[3], QStringLiteral("a\"\"b"));
    EXPECT_EQ(record[7], QString()); // LastDonation NULL
    EXPECT_EQ(record[8], QStringLiteral("Acme Foods"));
    // The 1 stored in Suspended is written as the word True, not as a number.
    EXPECT_EQ(record[20], QStringLiteral("True"));
    EXPECT_EQ(record[26], QString::number(id));
    EXPECT_TRUE(QFile::exists(dataFile()));
    // A merge that returns false leaves the selection of both workstations as it was and logs
    // nothing, so the same letters can be run again.
    EXPECT_EQ(selected(), 1);
    EXPECT_EQ(selected(QStringLiteral("PC-bob")), 1);
    EXPECT_EQ(letters(), 0);
}

TEST_F(LetterRun_, AgencyLettersLeaveThePasswordOut)
{
    const qint64 id = reminder(QStringLiteral("Agency"), pantry);
    LetterRun::Services s = runServices();
    LetterRun run(s);
    run.FollowUp_Correspondence(QStringLiteral("Reminder Letter"), selecting(id));
    QStringList lines = readLines(dataFile());
    ASSERT_EQ(lines.size(), 2) << shown();
    // Splitting at the bare comma is enough here because the column names contain none. The quotes
    // stay on each name.
    EXPECT_EQ(lines[0].split(QLatin1Char(',')).size(), 18);
    EXPECT_TRUE(lines[0].startsWith(
        QLatin1String("\"Reminder Date\",\"Synopsis\",\"Action\",\"Comment\","
                      "\"FollowUpID\",\"AgencyID\",\"AgencyRef\",\"AgencyName\"")));

    // The letter to the agency of a list row: every column of the agency's merge view.
    run.Send_Correspondence(QStringLiteral("Reminder Letter"), QStringLiteral("Agency"),
                            QStringLiteral("tblAgency.AgencyID = %1").arg(pantry), {}, {},
                            QStringLiteral("Agency"));
    lines = readLines(dataFile());
    // Still two lines after a second run into the same path: the data file is replaced, not
    // appended to.
    ASSERT_EQ(lines.size(), 2);
    const QStringList header = lines[0].split(QLatin1Char(','));
    EXPECT_TRUE(header.contains(QStringLiteral("\"AgencyName\"")));
    EXPECT_TRUE(header.contains(QStringLiteral("\"Balance\"")));
    // Both the column name and its value are looked for, since leaving out only the heading would
    // still write the password into the record.
    EXPECT_FALSE(lines[0].contains(QLatin1String("WEBPassword"), Qt::CaseInsensitive));
    EXPECT_FALSE(lines[1].contains(QLatin1String("secret")));
    const QStringList record = lines[1].mid(1, lines[1].size() - 2).split(QStringLiteral("\",\""));
    // Equal sizes let a position found in the header be used in the record. The header names still
    // carry their quotes, which is why the lookups below include them, while the record's fields
    // have lost theirs.
    ASSERT_EQ(record.size(), header.size());
    // Money is written as the user sees it, in the currency format of the interface locale, and
    // not as the plain number 1234.5.
    EXPECT_EQ(record[header.indexOf(QStringLiteral("\"Balance\""))],
              desk::common::uiLocale().toCurrencyString(1234.5));
    EXPECT_EQ(record[header.indexOf(QStringLiteral("\"CreditLimit\""))], QString());

    // A donor letter: the donor's merge view, one record.
    run.Send_Correspondence(QStringLiteral("Reminder Letter"), QStringLiteral("Donor"),
                            QStringLiteral("tblDonor.DonorID = %1").arg(acme), {}, {},
                            QStringLiteral("Donor"));
    lines = readLines(dataFile());
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QLatin1String("\"DonorID\",\"DonorRef\"")));
    EXPECT_TRUE(dialogs.shown().isEmpty()) << shown();
}

TEST_F(LetterRun_, NothingToWriteStopsTheRun)
{
    // An action that is no follow-up action code is not exported.
    db.data_db().execute(QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) "
                                        "VALUES ('OrdShipVia', 'Fax', 'Fax')"));
    // The code Fax exists, but under the type OrdShipVia, so the reminder can be selected and
    // still drops out of the export.
    const qint64 odd = reminder(QStringLiteral("Donor"), acme, QStringLiteral("Fax"));
    LetterRun run(runServices());
    run.FollowUp_Correspondence(QStringLiteral("Reminder Letter"), selecting(odd));
    EXPECT_EQ(shown(), "Nothing to export!");
    EXPECT_EQ(selected(), 1); // kept for a rerun
    EXPECT_FALSE(QFile::exists(dataFile()));

    // A selection statement without rows empties this workstation's selection only.
    dialogs.clear();
    // Gives PC-bob a row of its own, so that emptying PC-ann's selection can be told from emptying
    // the table.
    selectOther(odd);
    run.FollowUp_Correspondence(QStringLiteral("Reminder Letter"), selecting(999));
    EXPECT_EQ(shown(), "No Reminders meet these criteria!");
    EXPECT_EQ(selected(), 0);
    EXPECT_EQ(selected(QStringLiteral("PC-bob")), 1);
    // One template choice for two runs: the first needed it before it could export, the second
    // ended at its empty selection without asking.
    EXPECT_EQ(calls, QStringList{QStringLiteral("choose:Reminder Letter")});

    // Without a chosen template nothing is exported.
    calls.clear();
    LetterRun::Services s = runServices();
    // A default DocumentChoice stands for a window closed without a choice.
    s.chooseDocument = [](const QString &) { return DocumentChoice{}; };
    LetterRun(s).FollowUp_Correspondence(QStringLiteral("Reminder Letter"),
                                         selecting(reminder(QStringLiteral("Donor"), acme)));
    EXPECT_FALSE(QFile::exists(dataFile()));
    EXPECT_FALSE(pointer.isEmpty());
    // The last recorded pointer state is false, so stopping early does not leave it switched on.
    EXPECT_FALSE(pointer.last());
}

TEST_F(LetterRun_, ExportFailureIsShown)
{
    LetterRun::Services s = runServices();
    // The export folder cannot be made where a file stands.
    QDir().mkpath(lettersDir());
    // Opening for writing creates an empty file named Export, and a directory of the same name can
    // then not be created beside it.
    QFile blocker(lettersDir() + QStringLiteral("Export"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    LetterRun(s).FollowUp_Correspondence(QStringLiteral("Reminder Letter"),
                                         selecting(reminder(QStringLiteral("Donor"), acme)));
    EXPECT_EQ(shown(), "Export to file for merge failed!");
    // The template is chosen before the export is tried, so that call is recorded even though the
    // export fails.
    EXPECT_EQ(calls, QStringList{QStringLiteral("choose:Reminder Letter")});
}

TEST_F(LetterRun_, RunsUnderOneHostNameReplaceTheSelectionInTurn)
{
    const qint64 a = reminder(QStringLiteral("Donor"), acme);
    const qint64 b = reminder(QStringLiteral("Agency"), pantry);
    // A second connection is needed because a transaction belongs to its connection; on the same
    // one the two runs could not overlap.
    auto other = PgConnection::connect(db.dataConnect());
    // One run's selection is written but not yet committed when the other run starts.
    auto tx = std::make_unique<Transaction>(db.data_db());
    // A row gives the reminder, the donor and the agency in that order, with null for the party
    // that does not apply.
    queries::replaceSelection(db.data_db(), QStringLiteral("PC-ann"),
                              {{a, Variant(acme), Variant::null()}});
    std::thread second([&] {
        queries::replaceSelection(*other, QStringLiteral("PC-ann"),
                                  {{b, Variant::null(), Variant(pantry)}});
    });
    // Gives the second thread time to reach its replacement while the first is still uncommitted.
    // The commit has to come before the join: if the second run waits for the first transaction,
    // joining first would never end.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    tx->commit();
    second.join();
    // A plain delete in the second run would not see the first run's uncommitted row, and both a
    // and b would remain. One row, and that one b, shows that the later run replaced the earlier
    // selection.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblTransSelect")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT TransID FROM tblTransSelect")), b);
}

// Starts where the letters have been merged: two reminders of one donor are selected for PC-ann,
// one is also selected for PC-bob, and the data file exists.
class Confirmation : public LetterRun_
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, since the reminders and the selection below need its
        // database.
        LetterRun_::SetUp();
        first = reminder(QStringLiteral("Donor"), acme);
        second = reminder(QStringLiteral("Donor"), acme);
        selectOther(first);
        queries::replaceSelection(
            db.data_db(), QStringLiteral("PC-ann"),
            {{first, Variant(acme), Variant::null()}, {second, Variant(acme), Variant::null()}});
        QDir().mkpath(lettersDir() + QStringLiteral("Export"));
        QFile f(dataFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Only a header line, deliberately different from the rows passed to Update_Merge, so a
        // test can tell the file's own bytes from a new export. The file is closed when f goes out
        // of scope.
        f.write("\"DonorID\"\r\n");
    }
    // The first record is always complete; the caller decides whether the second one has a donor
    // or null.
    Recordset exported(const Variant &secondDonor)
    {
        return Recordset::fromRows(
            {QStringLiteral("DonorID"), QStringLiteral("FollowUpID")},
            {{Variant(acme), Variant(first)}, {secondDonor, Variant(second)}});
    }
    // Passes the rows and the path of the data file separately. With the default empty comment the
    // run has to ask for one.
    bool confirm(LetterRun::Services s, Recordset rows, QString comment = {})
    {
        return LetterRun(std::move(s))
            .Update_Merge(QStringLiteral("FollowUp"), QStringLiteral("Thanks.odt"), rows,
                          dataFile(), comment, QStringLiteral("Reminder Letter"), lettersDir(),
                          false, queries::kDonorSort);
    }
    qint64 first = 0;
    qint64 second = 0;
};

TEST_F(Confirmation, NoDeletesTheFileAndLogsNothing)
{
    dialogs.queueNo();
    EXPECT_FALSE(confirm(runServices(), exported(Variant(acme))));
    EXPECT_EQ(shown(), "Did this print okay?");
    // Answering No discards the data file but keeps both selected reminders, so the letters can be
    // produced again.
    EXPECT_FALSE(QFile::exists(dataFile()));
    EXPECT_EQ(letters(), 0);
    EXPECT_EQ(selected(), 2);
}

TEST_F(Confirmation, YesLogsEveryLetterAndClearsThisSelection)
{
    // An empty comment asks whether it printed again.
    dialogs.queueYes();
    // The empty input leads back to the printed question, so the queue holds Yes, empty, Yes, the
    // comment, and last No to the copy.
    dialogs.queueInput({});
    dialogs.queueYes();
    dialogs.queueInput(QStringLiteral("Winter appeal"));
    dialogs.queueNo(); // no copy
    EXPECT_TRUE(confirm(runServices(), exported(Variant(acme))));
    EXPECT_EQ(shown(), "Did this print okay?|Comment for Reminder Letter|Did this print okay?|"
                       "Comment for Reminder Letter|Save the exported data file?");
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCorrespondence WHERE DonorID = $1 AND "
                                   "AgencyID IS NULL AND FunctionID = 'Reminder Letter' AND "
                                   "Document = 'Thanks.odt' AND DocumentPath = $2 AND Comment = "
                                   "'Winter appeal' AND TransactionTypeID = 'FollowUp' AND "
                                   "TransactionID IN ($3, $4) AND UserID = 'ann'"),
                    {acme, lettersDir(), first, second}),
              2);
    // The count above would also be 2 if one reminder had been logged twice; the distinct count
    // rules that out.
    EXPECT_EQ(count(QStringLiteral("SELECT count(DISTINCT TransactionID) FROM tblCorrespondence")),
              2);
    // After the log is written only PC-ann's two rows go. PC-bob's row stays, although it names
    // one of the reminders just logged.
    EXPECT_EQ(selected(), 0);
    EXPECT_EQ(selected(QStringLiteral("PC-bob")), 1);
    EXPECT_FALSE(QFile::exists(dataFile()));
    EXPECT_EQ(calls, QStringList());
}

TEST_F(Confirmation, ACopyOfTheDataFileIsKeptWhereChosen)
{
    const QString copy = lettersDir() + QStringLiteral("kept.CSV");
    LetterRun::Services s = runServices();
    s.saveFile = [&](const QString &extension, const QString &kind) {
        calls.append(extension + QLatin1Char(':') + kind);
        return copy;
    };
    // Two answers are enough, because the comment is given to confirm and is not asked for.
    dialogs.queueYes();
    dialogs.queueYes(); // save a copy
    EXPECT_TRUE(confirm(s, exported(Variant(acme)), QStringLiteral("given")));
    EXPECT_EQ(calls, QStringList{QStringLiteral("CSV:FollowUp")});
    // The copy holds the header written in SetUp and not the two rows, so it is the data file
    // itself that was kept, before the original was removed.
    EXPECT_EQ(readLines(copy), QStringList{QStringLiteral("\"DonorID\"")});
    EXPECT_FALSE(QFile::exists(dataFile()));
    EXPECT_EQ(letters(), 2);
}

TEST_F(Confirmation, ARecordWithoutItsPartyLogsNone)
{
    dialogs.queueYes();
    dialogs.queueInput(QStringLiteral("Winter appeal"));
    // The first record could be logged and only the second lacks its donor. No letter in the log
    // therefore means that all are logged or none.
    EXPECT_FALSE(confirm(runServices(), exported(Variant::null())));
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Unable to update merge!"));
    EXPECT_EQ(letters(), 0);
    // Unlike the answer No, a failed update keeps the data file as well as the selection.
    EXPECT_EQ(selected(), 2);
    EXPECT_TRUE(QFile::exists(dataFile()));
}

} // namespace
} // namespace quiv::test
