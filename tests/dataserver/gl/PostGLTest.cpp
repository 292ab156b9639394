/*
 * Checks the step that turns staged lines into ledger entries, from building a line to writing
 * headers and details. Most tests build lines by hand with line() and pass them to Post_GL, or to
 * postEntries for several entries, then compare the returned error and the stored rows. One test
 * stages lines in tblGLInterface and compares two ways of looking up their company, codes,
 * accounts, grants and projects. The rest cover the texts made while staging and the value lists
 * of accounts and projects.
 */
#include "dataserver/gl/ARToGLStaging.h"
#include "dataserver/gl/GLLookups.h"
#include "dataserver/gl/PostGL.h"
#include "tests/dataserver/gl/LedgerFixture.h"

using namespace quiv;
using namespace quiv::gl;

namespace {

class PostGL : public test::LedgerFixture
{
protected:
    // Debit and credit in ten-thousandths.
    StagedLine line(const QString &acct, qint64 debit, qint64 credit,
                    const QString &ref = QStringLiteral("ORD1"))
    {
        // The stager's company '001' is the one the base fixture sets up, so a line from here is
        // accepted unless a test spoils a field.
        const Stager s{QStringLiteral("ann"), QDate(2026, 3, 20), QStringLiteral("001")};
        // The reference is passed twice: as the entry's reference and as the text that follows the
        // user's name in the remark, as in "ann:ORD1".
        return stagedLine(s, QStringLiteral("AR"), QDate(2026, 3, 10), QDate(2026, 3, 10),
                          QStringLiteral("Post AR To GL - Misc Charges"), acct,
                          Money::fromUnits(debit), Money::fromUnits(credit), ref, 0, 0, ref);
    }
    // User and machine end up together in the header's EnterBy as "ann;ws-1".
    Poster poster() const
    {
        return {QStringLiteral("ann"), QStringLiteral("ws-1"),
                QDateTime(QDate(2026, 3, 20), QTime(9, 0))};
    }
    int rows(const char *table)
    {
        return int(value(QStringLiteral("SELECT count(*) FROM %1.%2")
                             .arg(g, QLatin1String(table)))
                       .toLong());
    }
};

TEST_F(PostGL, ChecksEverythingBeforeWritingAnything)
{
    const struct
    {
        const char *why;
        QList<StagedLine> lines;
        // Result and text are separate: with no lines the posting succeeds and still leaves a
        // message in error.
        bool ok;
        QString error;
        int headers, details;
    } cases[] = {
        {"one balanced entry", {line("4100", 0, 1000000), line("1100", 1000000, 0)}, true, "", 1,
         2},
        {"no lines", {}, true, "No Data to post.", 0, 0},
        {"an unknown account on the second line",
         {line("4100", 0, 1000000), line("9999", 1000000, 0)}, false, "Account not found 9999", 0,
         0},
        // Exact money: what a double sums to 0.30000000000000004 balances here.
        {"tenths that balance to the cent",
         {line("4100", 0, 1000), line("4000", 0, 2000), line("1100", 3000, 0)}, true, "", 1, 3},
        {"out of balance", {line("4100", 0, 1000), line("1100", 2000, 0)}, false,
         "Entries out of balance CR=0.1 DB=0.2", 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // Each case starts from an empty ledger, so the counts below are its own. The details go
        // first because they refer to the headers by EntryID.
        exec(QStringLiteral("DELETE FROM %1.tblGLDailyDet; DELETE FROM %1.tblGLDaily").arg(g));
        QString error;
        EXPECT_EQ(Post_GL(db.data_db(), c.lines, error, poster()), c.ok);
        EXPECT_EQ(error, c.error);
        // In the case of the unknown account the first line is good, yet no header may be left:
        // all lines are checked before the first is written.
        EXPECT_EQ(rows("tblGLDaily"), c.headers);
        EXPECT_EQ(rows("tblGLDailyDet"), c.details);
    }
}

TEST_F(PostGL, RefusalsNameWhatIsMissing)
{
    // The lines of this test carry zero amounts, so they balance and the refusal can only come
    // from the field that was spoiled.
    StagedLine badCode = line("4100", 0, 0);
    badCode.tranCode = QStringLiteral("ZZ");
    StagedLine otherCompany = line("4100", 0, 0);
    // A company the ledger does not have gives the same "No GL" as a ledger that is switched off,
    // which is checked further down.
    otherCompany.compRef = QStringLiteral("777");
    StagedLine grant = line("4100", 0, 0);
    grant.grantID = 42;
    StagedLine project = line("4100", 0, 0);
    project.projectID = 7;
    const struct
    {
        StagedLine l;
        const char *error;
    } cases[] = {{badCode, "Transaction Code not found ZZ"},
                 {otherCompany, "No GL"},
                 {grant, "Grant Not Found 42"},
                 {project, "Project Not Found 7"}};
    for (const auto &c : cases) {
        QString error;
        EXPECT_FALSE(Post_GL(db.data_db(), {c.l}, error, poster())) << c.error;
        EXPECT_EQ(error, QString::fromLatin1(c.error));
    }
    // The line posted next is a good one, so the switch alone causes the refusal.
    exec("UPDATE tblFoodbank SET ZARNGLInUse = 0");
    QString error;
    EXPECT_FALSE(Post_GL(db.data_db(), {line("4100", 0, 0)}, error, poster()));
    EXPECT_EQ(error, QStringLiteral("No GL"));
    EXPECT_EQ(rows("tblGLDaily"), 0);
}

TEST_F(PostGL, ASecondPostingOfAnEntryJoinsItsHeaderWithoutApostrophes)
{
    QString error;
    // The two lines have different references and balance only together: the balance is taken over
    // the whole call, while headers are made per reference. The second pass must find the headers
    // of the first.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(Post_GL(db.data_db(),
                            {line("4100", 0, 500), line("1100", 500, 0, QStringLiteral("O'1"))},
                            error, poster()))
            << error.toStdString();
    EXPECT_EQ(rows("tblGLDaily"), 2); // ORD1 and O1
    // "O'1" is stored as "O1", and the header is looked up in that form too, or the second posting
    // would have added another one.
    EXPECT_EQ(value(QStringLiteral("SELECT string_agg(RefNo || '/' || EnterBy, ',' ORDER BY "
                                   "RefNo) FROM %1.tblGLDaily")
                        .arg(g))
                  .toString(),
              QStringLiteral("O1/ann;ws-1,ORD1/ann;ws-1"));
    // One detail from each of the two postings, both under the same header; the apostrophe is gone
    // from the remark as well.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM %1.tblGLDailyDet d JOIN %1.tblGLDaily h "
                                   "USING (EntryID) WHERE h.RefNo = 'O1' AND d.Remark = 'ann:O1'")
                        .arg(g))
                  .toLong(),
              2);
}

// Entries of a batch written together store what one by one they would: each header once,
// an entry's runs of lines under it in their order, and nothing from the first refusal on.
TEST_F(PostGL, ABatchWritesTheEntriesBeforeTheFirstRefusedOneAsOneByOneTheyWould)
{
    const QString b = QStringLiteral("ORD2");
    const QString quoted = QStringLiteral("OR'D2");
    const struct
    {
        const char *why;
        QList<QList<StagedLine>> entries;
        // The number of entries written, which is also the index of the refused one when there is
        // an error.
        qsizetype written;
        QString error;
        const char *stored; // ref:account:debit:credit of the lines, in their order
        int headers;
    } cases[] = {
        {"two entries and a third refused",
         {{line("4100", 0, 1000), line("1100", 1000, 0)},
          {line("4000", 0, 2000, b), line("1100", 2000, 0, b)},
          {line("4100", 0, 1000), line("9999", 1000, 0)}},
         2,
         QStringLiteral("Account not found 9999"),
         "ORD1:4100:0.00:0.10,ORD1:1100:0.10:0.00,ORD2:4000:0.00:0.20,ORD2:1100:0.20:0.00",
         2},
        {"a refused entry between two: only the first",
         {{line("4100", 0, 1000), line("1100", 1000, 0)},
          {line("4100", 0, 1000), line("1100", 2000, 0)},
          {line("4000", 0, 2000, b), line("1100", 2000, 0, b)}},
         1,
         QStringLiteral("Entries out of balance CR=0.1 DB=0.2"),
         "ORD1:4100:0.00:0.10,ORD1:1100:0.10:0.00",
         1},
        {"one header for a reference met again, with or without its apostrophe",
         {{line("4100", 0, 1000, b), line("1100", 1000, 0, b)},
          {line("4000", 0, 3000), line("1100", 3000, 0)},
          {line("4100", 0, 500, quoted), line("1100", 500, 0, quoted)}},
         3,
         QString(),
         "ORD2:4100:0.00:0.10,ORD2:1100:0.10:0.00,ORD2:4100:0.00:0.05,ORD2:1100:0.05:0.00,"
         "ORD1:4000:0.00:0.30,ORD1:1100:0.30:0.00",
         2},
        {"the first refused: nothing",
         {{line("9999", 0, 0)}, {line("4100", 0, 0)}},
         0,
         QStringLiteral("Account not found 9999"),
         "",
         0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        exec(QStringLiteral("DELETE FROM %1.tblGLDailyDet; DELETE FROM %1.tblGLDaily").arg(g));
        QString error;
        // Fresh for each case, so nothing looked up in one case can help the next.
        LedgerLookups known;
        // The return value counts whole entries. With the second of three out of balance it is 1,
        // and the good third entry is not written.
        EXPECT_EQ(postEntries(db.data_db(), c.entries, error, poster(), known), c.written);
        EXPECT_EQ(error, c.error);
        // Sorting by header first groups the lines by reference and not by entry. In the third
        // case entries one and three share the header ORD2, so their four lines come before those
        // of ORD1, although ORD1 was the second entry. COALESCE gives an empty text when nothing
        // was stored.
        EXPECT_EQ(value(QStringLiteral("SELECT COALESCE(string_agg(h.RefNo || ':' || a.AcctNo || "
                                       "':' || d.Debit::numeric(19,2) || ':' || "
                                       "d.Credit::numeric(19,2), ',' ORDER BY h.EntryID, "
                                       "d.ItemID), '') FROM %1.tblGLDailyDet d JOIN "
                                       "%1.tblGLDaily h USING (EntryID) JOIN %1.tblGLAcct a ON "
                                       "a.AcctID = d.AcctID")
                            .arg(g))
                      .toString(),
                  QString::fromLatin1(c.stored));
        EXPECT_EQ(rows("tblGLDaily"), c.headers);
    }
}

// What the run reads of the ledger with its staged lines is what the lines looked up one by one
// find: the company when all have the same one, each code, account, grant and project; a line
// that belongs to no entry (a part of its key missing) counts for neither.
TEST_F(PostGL, TheLedgerReadWithTheStagedLinesIsWhatTheLinesFindOneByOne)
{
    // Grant 7 and project 3 exist; the cases also ask for grant 8 and project 4, which do not.
    exec(QStringLiteral("INSERT INTO %1.tblGrant (GrantID, GrantRef) VALUES (7, 'G7');"
                        "INSERT INTO %1.tblProject (ProjectID, ProjectRef) VALUES (3, 'P3')")
             .arg(g));
    // Takes the line by value and returns the changed copy, so a case can be written as one
    // expression.
    auto with = [](StagedLine l, const char *company, const char *code, long grant,
                       long project) {
        l.compRef = QString::fromLatin1(company);
        l.tranCode = QString::fromLatin1(code);
        l.grantID = grant;
        l.projectID = project;
        return l;
    };
    const struct
    {
        const char *why;
        QList<StagedLine> lines;
        bool found;  // the ledger has the lines' one company
        int accounts; // accounts known, of those asked for
    } cases[] = {
        {"one company, codes in two cases, an account the ledger lacks",
         {with(line("4100", 0, 10), "001", "AR", 0, 0), with(line("1100", 10, 0), "001", "ar", 0, 0),
          with(line("9999", 0, 0), "001", "GA", 0, 0), with(line("4000", 0, 0), "001", "ZZ", 0, 0)},
         true,
         3},
        {"grants and projects, known and not",
         {with(line("4000", 0, 10), "001", "GA", 7, 3), with(line("1100", 10, 0), "001", "GA", 8, 4)},
         true,
         2},
        {"the company in another case", {with(line("4100", 0, 10), "001", "AR", 0, 0)}, true, 1},
        {"two companies", {with(line("4100", 0, 1), "001", "AR", 0, 0),
                           with(line("1100", 1, 0), "002", "AR", 0, 0)}, false, 0},
        {"a company the ledger lacks", {with(line("4100", 0, 1), "003", "AR", 0, 0)}, false, 0},
        {"a line of another company without its reference",
         {with(line("4100", 0, 1), "001", "AR", 0, 0), with(line("5555", 1, 0), "002", "AR", 0, 0)},
         true,
         1},
        {"no lines", {}, false, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        // The read below takes in what is staged, so the lines of the case before must be gone.
        exec("DELETE FROM tblGLInterface");
        for (const StagedLine &l : c.lines)
            insertStagedLine(db.data_db(), l);
        // Account 5555 marks the line that is to lose its reference. It then belongs to no entry,
        // so its company '002' does not turn the case into one with two companies, and its account
        // is not counted.
        exec("UPDATE tblGLInterface SET RefNo = NULL WHERE AcctNo = '5555'");
        // "001" has no letters, so this case needs another company reference to differ in upper
        // and lower case: CO1 in the ledger against co1 on the lines.
        if (QLatin1String(c.why) == QLatin1String("the company in another case"))
            exec(QStringLiteral("UPDATE %1.tblGLComp SET CoRef = 'CO1' WHERE CoID = 1; UPDATE "
                                "tblGLInterface SET CompRef = 'co1'")
                     .arg(g));
        // Kept in a variable because its address is passed to stagedEntryReads below.
        const PgConnection::Statement read = stagedLedgerLookups(db.data_db());
        Recordset rows;
        QList<QList<StagedLine>> entries;
        // The entries and the ledger's rows come from one set of reads: the loop collects the
        // entries, and rows receives the result that knowLedgerFrom works on afterwards.
        for (const StagedEntry &e :
             entriesOf(db.data_db().queryPreparedEach(stagedEntryReads(false, &read)), nullptr,
                       &rows))
            entries << e.lines;
        LedgerLookups oneByOne, withLines;
        // This way starts from the collected entries and queries the ledger itself; the next line
        // uses only the rows already read.
        knowLedger(db.data_db(), entries, oneByOne);
        knowLedgerFrom(rows, withLines);
        // Put back after both lookups and before the checks, so that the following cases find
        // company '001' again.
        exec(QStringLiteral("UPDATE %1.tblGLComp SET CoRef = '001' WHERE CoID = 1").arg(g));

        // Checked against the expected value first; equality alone would also hold if both ways
        // failed to find the company.
        EXPECT_EQ(withLines.companyRead, c.found);
        EXPECT_EQ(withLines.companyRead, oneByOne.companyRead);
        // Compared without regard to case, since one side may hold the ledger's spelling and the
        // other that of the lines.
        EXPECT_EQ(withLines.coRef.toUpper(), oneByOne.coRef.toUpper());
        EXPECT_EQ(withLines.coID, oneByOne.coID);
        EXPECT_EQ(withLines.codes, oneByOne.codes);
        EXPECT_EQ(withLines.accounts, oneByOne.accounts);
        EXPECT_EQ(withLines.grants, oneByOne.grants);
        EXPECT_EQ(withLines.projects, oneByOne.projects);
        int known = 0;
        // An id of 0 does not count as known. Of 4100, 1100, 9999 and 4000 in the first case, the
        // ledger lacks 9999, which makes 3.
        for (const long id : std::as_const(withLines.accounts))
            known += id != 0;
        EXPECT_EQ(known, c.accounts);
    }
}

TEST(GLStaging, ReferencesRemarksAndAmountsAsStaged)
{
    // Year, month and day are joined without leading zeros: 2017, 12 and 1 give the same digits as
    // 2017, 1 and 21 in the next check.
    EXPECT_EQ(defaultReference(QDate(2017, 12, 1), QStringLiteral("AR")),
              QStringLiteral("2017121AR"));
    EXPECT_EQ(defaultReference(QDate(2017, 1, 21), QStringLiteral("AR")),
              QStringLiteral("2017121AR"));
    EXPECT_EQ(defaultReference(QDate(2017, 11, 12), QStringLiteral("CR")),
              QStringLiteral("20171112CR"));
    // The stager has no company and the line below no reference and no remark text, so the checks
    // show what is filled in for each.
    const Stager s{QStringLiteral("ann"), QDate(2017, 3, 5), QString()};
    const StagedLine l = stagedLine(s, QStringLiteral("AR"), QDate(2017, 3, 1), QDate(2017, 3, 1),
                                    QStringLiteral("c"), QStringLiteral("1"), Money(),
                                    Money::fromUnits(125000), QString(), 0, 0, QString());
    // The missing reference is built from the stager's date, 5 March, and not from the line's own
    // dates of 1 March.
    EXPECT_EQ(l.refNo, QStringLiteral("201735AR"));
    EXPECT_EQ(l.remark, QStringLiteral("ann"));
    EXPECT_EQ(l.compRef, QStringLiteral("001"));
    // 125000 ten-thousandths are 12.5; zeros at the end are dropped, and so is the decimal point
    // when nothing follows it.
    EXPECT_EQ(amountText(Money::fromUnits(125000)), QStringLiteral("12.5"));
    EXPECT_EQ(amountText(Money()), QStringLiteral("0"));
    EXPECT_EQ(amountText(Money::fromUnits(-32500)), QStringLiteral("-3.25"));
}

} // namespace

namespace {

class GLLookups : public test::LedgerFixture
{
};

TEST_F(GLLookups, AccountsOfTheSitesCompanyAndProjectsOnlyWhenThereAreSeveral)
{
    // This account must not show up in the list, which keeps the four accounts of company 1.
    account(QStringLiteral("7777"), 2); // another company's
    QString name;
    // Called with an empty name, it lists the accounts and writes the name of that list back.
    const gl::ValueList accounts = gl::ledgerValueList(db.data_db(), name);
    EXPECT_EQ(name, QStringLiteral("GLAccts"));
    ASSERT_EQ(accounts.size(), 4);
    // 1100 was inserted before 1000, so the list is sorted and not in order of entry.
    EXPECT_EQ(accounts.first().first.toString(), QStringLiteral("1000"));
    EXPECT_EQ(accounts.first().second, QStringLiteral("01-1000 : Account 1000"));

    EXPECT_FALSE(gl::Use_GLGrantsProjects(db.data_db()));
    exec(QStringLiteral("INSERT INTO %1.tblProject (ProjectRef, ProjectName) VALUES ('P2', "
                        "'Youth'), ('P1', 'Seniors')")
             .arg(g));
    EXPECT_TRUE(gl::Use_GLGrantsProjects(db.data_db()));
    // Now the name is an input and selects the list of projects.
    name = QStringLiteral("GLProjects");
    const gl::ValueList projects = gl::ledgerValueList(db.data_db(), name);
    ASSERT_EQ(projects.size(), 2);
    EXPECT_EQ(projects.first().second, QStringLiteral("Seniors : P1"));

    // The projects are still in the ledger; switching it off is enough to empty the list and to
    // turn grants and projects off.
    exec("UPDATE tblFoodbank SET ZARNGLInUse = 0");
    name.clear();
    EXPECT_TRUE(gl::ledgerValueList(db.data_db(), name).isEmpty());
    EXPECT_FALSE(gl::Use_GLGrantsProjects(db.data_db()));
}

} // namespace
