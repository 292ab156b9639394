// Running a stored user query: the statement from its checked parts, the result window, the
// read-only frame and its time limit, refusals and row open.
#include "desk/queries/RunUserQuery.h"
#include "dataserver/DataServerError.h"
#include "desk/lists/frmSearchIrop.h"
#include "desk/queries/UserQueryStatement.h"
#include "grid/GridView.h"
#include "tests/desk/queries/QueryFixture.h"

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::queries;
using lists::frmSearchIrop;

namespace {

class RunQuery : public test::QueryDb
{
protected:
    // Runs the query's run key; the window when one opened, its rows all read.
    std::unique_ptr<frmSearchIrop> run(long query, const QString &user = QStringLiteral("ann"))
    {
        std::unique_ptr<frmSearchIrop> w(
            RunUserQuery(queryServices(user), QStringLiteral("mnuQuery%1").arg(query)));
        if (w) {
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            w->gridInterop->waitForLoad();
        }
        return w;
    }

    static QStringList column(const frmSearchIrop &w, const char *key)
    {
        QStringList values;
        const int c = w.gridInterop->columnIndex(QLatin1String(key));
        for (int r = 0; c >= 0 && r < w.gridInterop->rowCount(); ++r)
            values << w.gridInterop->cellText(r, c);
        values.sort();
        return values;
    }

    // A template of the test's own over a view, in the Donor group unless said.
    void addTemplate(long id, const QString &view, const QString &group = QStringLiteral("Donor"))
    {
        db.data_db().execute(QStringLiteral("INSERT INTO tblQueryTemplate (QueryTemplateID, "
                                            "QueryName, IDField, QueryDisplayName, QueryGroup) "
                                            "VALUES ($1, $2, 'DonorID', $2, $3)"),
                             {qint64(id), view, group});
    }
};

TEST_F(RunQuery, ConditionsAndRangesListTheMatchingDonorsKeyFirst)
{
    addDonor(QStringLiteral("Alpha Foods"), QStringLiteral("Columbus"), QStringLiteral("OH"));
    addDonor(QStringLiteral("Buckeye Farms"), QStringLiteral("Dayton"), QStringLiteral("OH"), true);
    addDonor(QStringLiteral("Colfax Grocers"), QStringLiteral("Colorado Springs"),
             QStringLiteral("CO"));
    addDonor(QStringLiteral("Mango Market"), QStringLiteral("Columbus"), QStringLiteral("OH"));
    addDonor(QStringLiteral("Denver Depot"), QStringLiteral("Denver"), QStringLiteral("CO"));

    const long q = addQuery(QStringLiteral("ann"), test::kDonorsTemplate, QStringLiteral("Ohio"));
    addField(q, QStringLiteral("DonorName"));
    addField(q, QStringLiteral("City"));
    addCondition(q, 1, QStringLiteral("State"), QStringLiteral("TEXT"), QStringLiteral("="),
                 QStringLiteral("OH"), QStringLiteral("OR"), QStringLiteral("("));
    addCondition(q, 2, QStringLiteral("City"), QStringLiteral("TEXT"), QStringLiteral("Like"),
                 QStringLiteral("Col%"), QStringLiteral("AND"), {}, QStringLiteral(")"));
    addCondition(q, 3, QStringLiteral("Suspended"), QStringLiteral("BOOL"), QStringLiteral("="),
                 QStringLiteral("0"));
    addRange(q, QStringLiteral("DonorName"), QStringLiteral("TEXT"), QStringLiteral(">="),
             QStringLiteral("A"));
    addRange(q, QStringLiteral("DonorName"), QStringLiteral("TEXT"), QStringLiteral("<="),
             QStringLiteral("M"));

    const auto w = run(q);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->logic().list().PassSQL[0],
              QStringLiteral("SELECT  \"donorid\", \"donorname\", \"city\" FROM "
                             "\"uqrydonors_basic\" WHERE (( \"state\" = 'OH' OR  CAST(\"city\" AS "
                             "text) ILIKE 'Col%') AND  \"suspended\" = 0) AND  \"donorname\" >= "
                             "'A' AND  \"donorname\" <= 'M'"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Query: Ohio"));
    EXPECT_EQ(w->gridInterop->columnKey(0), QStringLiteral("donorid"));
    EXPECT_EQ(w->gridInterop->columnCount(), 3);
    EXPECT_EQ(column(*w, "DonorName"),
              (QStringList{QStringLiteral("Alpha Foods"), QStringLiteral("Colfax Grocers")}));
    // Neither other queries nor a new record.
    EXPECT_TRUE(w->Picture1->isHidden());
    EXPECT_EQ(w->logic().list().PassForm, QStringLiteral("frmDonor"));

    // Without display columns, conditions and ranges: every column of the view, no WHERE.
    db.data_db().execute(QStringLiteral("DELETE FROM tblUserQueryDet; DELETE FROM "
                                        "tblUserQueryFields"));
    const auto all = run(q);
    ASSERT_TRUE(all);
    const long viewColumns = count(QStringLiteral(
        "SELECT count(*) FROM information_schema.columns WHERE table_schema = current_schema() "
        "AND table_name = 'uqrydonors_basic'"));
    EXPECT_EQ(all->gridInterop->columnCount(), viewColumns);
    EXPECT_TRUE(all->logic().list().PassSQL[0].startsWith(QStringLiteral("SELECT \"donorid\", ")));
    EXPECT_FALSE(all->logic().list().PassSQL[0].contains(QStringLiteral("WHERE")));
    EXPECT_EQ(all->gridInterop->rowCount(), 5);

    // Ranges alone: no brackets.
    addRange(q, QStringLiteral("DonorName"), QStringLiteral("TEXT"), QStringLiteral(">="),
             QStringLiteral("B"));
    addRange(q, QStringLiteral("DonorName"), QStringLiteral("TEXT"), QStringLiteral("<="),
             QStringLiteral("D"));
    const auto ranged = run(q);
    ASSERT_TRUE(ranged);
    EXPECT_TRUE(ranged->logic().list().PassSQL[0].endsWith(
        QStringLiteral(" FROM \"uqrydonors_basic\" WHERE  \"donorname\" >= 'B' AND  "
                       "\"donorname\" <= 'D'")));
    EXPECT_EQ(column(*ranged, "DonorName"),
              (QStringList{QStringLiteral("Buckeye Farms"), QStringLiteral("Colfax Grocers")}));
}

TEST_F(RunQuery, ValuesEnterAsLiteralsOfTheirKind)
{
    addDonor(QStringLiteral("O'Brien Bakery"), QStringLiteral("Akron"), QStringLiteral("OH"));
    addDonor(QStringLiteral("Lakeside Co-op"), QStringLiteral("Erie"), QStringLiteral("PA"), true);
    db.data_db().execute(QStringLiteral("UPDATE tblDonor SET LastDonation = '2024-03-02' "
                                        "WHERE DonorName = 'Lakeside Co-op'"));
    const struct
    {
        const char *field, *type, *op, *value, *expected, *why;
    } cases[] = {
        {"State", "TEXT", "Not =", "OH", "Lakeside Co-op", "Not = compares as <>"},
        {"DonorName", "TEXT", "=", "O'Brien Bakery", "O'Brien Bakery", "an apostrophe"},
        {"DonorName", "TEXT", "Like", "o'brien%", "O'Brien Bakery", "Like ignores letter case"},
        {"Suspended", "BOOL", "=", "x", "O'Brien Bakery", "a BOOL other than 1 is 0"},
        {"Suspended", "BOOL", "=", "1", "Lakeside Co-op", "a BOOL 1"},
        {"LastDonation", "DATE", ">=", "2024-03-01 1:30:00 PM", "Lakeside Co-op",
         "the older date form"},
        {"LastDonation", "DATE", "<=", "2024-03-01", "", "an ISO date"},
    };
    for (const auto &c : cases) {
        const long q =
            addQuery(QStringLiteral("ann"), test::kDonorsTemplate, QString::fromLatin1(c.why));
        addCondition(q, 1, QLatin1String(c.field), QLatin1String(c.type), QLatin1String(c.op),
                     QString::fromUtf8(c.value));
        const auto w = run(q);
        ASSERT_TRUE(w) << c.why << ": " << qPrintable(dialogs.texts().join(" | "));
        const QString expected = QString::fromUtf8(c.expected);
        EXPECT_EQ(column(*w, "DonorName"),
                  expected.isEmpty() ? QStringList() : QStringList{expected})
            << c.why << ": " << qPrintable(w->logic().list().PassSQL[0]);
    }
    EXPECT_TRUE(dialogs.texts().isEmpty()) << qPrintable(dialogs.texts().join(" | "));
}

TEST_F(RunQuery, TamperedRowsRefuseTheRunAndNothingIsPasted)
{
    addDonor(QStringLiteral("Alpha Foods"), QStringLiteral("Columbus"), QStringLiteral("OH"));
    addTemplate(900, QStringLiteral("tblDonor"));
    const struct
    {
        const char *field, *type, *op, *value, *andOr, *open, *close;
        const char *message;
    } cases[] = {
        {"DonorName\"; DELETE FROM tblDonor; --", "TEXT", "=", "x", "AND", "", "",
         "condition 1: the column \"DonorName\"; DELETE FROM tblDonor; --\" is not a column of "
         "the view uqryDonors_Basic"},
        {"DonorName", "TEXT", "; DROP", "x", "AND", "", "",
         "condition 1: the operator \"; DROP\" is not one of =, >=, <=, Not =, Like"},
        {"DonorName", "TEXT", "=", "x", "AND", "((x", "",
         "condition 1: the brackets \"((x\" and \"\" are not up to four opening and closing "
         "brackets"},
        {"DonorName", "SQL", "=", "x", "AND", "", "",
         "condition 1: the kind \"SQL\" is not one of TEXT, DATE, BOOL, LIST"},
        {"DonorName", "TEXT", "=", "x", "; DELETE FROM tblDonor", "", "",
         "condition 1: the join word \"; DELETE FROM tblDonor\" is neither AND nor OR"},
        {"LastDonation", "DATE", ">=", "yesterday", "AND", "", "",
         "condition 1: the date \"yesterday\" cannot be read"},
    };
    for (const auto &c : cases) {
        dialogs.clear();
        db.data_db().execute(QStringLiteral("DELETE FROM tblUserQuery WHERE UserName = 'ann'"));
        const long q =
            addQuery(QStringLiteral("ann"), test::kDonorsTemplate, QStringLiteral("Tampered"));
        addCondition(q, 1, QString::fromUtf8(c.field), QLatin1String(c.type),
                     QString::fromUtf8(c.op), QLatin1String(c.value), QString::fromUtf8(c.andOr),
                     QString::fromUtf8(c.open), QString::fromUtf8(c.close));
        // A second condition, so that the first one's join word is used.
        addCondition(q, 2, QStringLiteral("City"), QStringLiteral("TEXT"), QStringLiteral("="),
                     QStringLiteral("x"));
        EXPECT_FALSE(run(q)) << c.message;
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("The query \"Tampered\" cannot run: ")
                                               + QString::fromUtf8(c.message) + QLatin1Char('.')});
    }

    // A display column of its own, and a template naming a table, are refused alike.
    dialogs.clear();
    const long shown = addQuery(QStringLiteral("ann"), test::kDonorsTemplate, QStringLiteral("F"));
    addField(shown, QStringLiteral("DonorName], [DonorRef"));
    EXPECT_FALSE(run(shown));
    const long table = addQuery(QStringLiteral("ann"), 900, QStringLiteral("T"));
    EXPECT_FALSE(run(table));
    EXPECT_EQ(dialogs.texts(),
              (QStringList{QStringLiteral("The query \"F\" cannot run: the display column "
                                          "\"DonorName], [DonorRef\" is not a column of the view "
                                          "uqryDonors_Basic."),
                           QStringLiteral("The query \"T\" cannot run: its template's view "
                                          "\"tblDonor\" is not a view of this database.")}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblDonor")), 1);
}

TEST_F(RunQuery, AGoneOrSomeoneElsesPrivateQueryIsBad)
{
    const long mine = addQuery(QStringLiteral("ann"), test::kDonorsTemplate, QStringLiteral("M"));
    const long secret = addQuery(QStringLiteral("bob"), test::kDonorsTemplate, QStringLiteral("S"));
    const long shared =
        addQuery(QStringLiteral("bob"), test::kDonorsTemplate, QStringLiteral("Shared"), false);
    db.data_db().execute(QStringLiteral("DELETE FROM tblUserQuery WHERE UserQueryID = $1"),
                         {qint64(mine)});
    for (const QString &key :
         {QStringLiteral("mnuQuery%1").arg(mine), QStringLiteral("mnuQuery%1").arg(secret),
          QStringLiteral("mnuQueryx1")}) {
        dialogs.clear();
        EXPECT_EQ(RunUserQuery(queryServices(), key), nullptr) << qPrintable(key);
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("Bad"));
        EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("quivdesk"));
    }
    // The owner's name in other letter case is the owner.
    EXPECT_TRUE(run(secret, QStringLiteral("BOB")));
    EXPECT_TRUE(run(shared));
}

TEST_F(RunQuery, ARowOpensItsGroupsFormWithTheKeyOrSaysThereIsNone)
{
    const long donor =
        addDonor(QStringLiteral("Alpha Foods"), QStringLiteral("Columbus"), QStringLiteral("OH"));
    const long q = addQuery(QStringLiteral("ann"), test::kDonorsTemplate, QStringLiteral("All"));
    const auto w = run(q);
    ASSERT_TRUE(w);
    w->rowDoubleClick(0);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].selected.toLong(), donor);

    addTemplate(901, QStringLiteral("uqryDonors_Basic"), QStringLiteral("Misc"));
    const auto none = run(addQuery(QStringLiteral("ann"), 901, QStringLiteral("No form")));
    ASSERT_TRUE(none);
    none->rowDoubleClick(0);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("This row does not activate any forms!")});
    EXPECT_EQ(opened.size(), 1);

    const struct
    {
        const char *group, *form;
    } groups[] = {{"Limit", "frmLimit"}, {"Limits", "frmLimit"}, {"Orders", "frmOrder"},
                  {"FBBom", "frmBOM"},   {"FBOrders", "frmFBO"}, {"Receipt", "frmReceipt"},
                  {"donor", ""},         {"Grant", "frmGrant"}};
    for (const auto &g : groups)
        EXPECT_EQ(entryFormOf(QLatin1String(g.group)), QLatin1String(g.form)) << g.group;
}

TEST_F(RunQuery, ARunReadsUnderTheQueryRoleCannotWriteAndStopsAtItsTimeLimit)
{
    addDonor(QStringLiteral("Alpha Foods"), QStringLiteral("Columbus"), QStringLiteral("OH"));
    PgConnection &conn = db.data_db();
    // Only the template views: the tables and their secrets stay out of reach.
    EXPECT_EQ(
        readOnly(conn, QStringLiteral("SELECT DonorName FROM uqryDonors_Basic"), 5).RecordCount(),
        1);
    for (const char *sql : {"SELECT DonorName FROM tblDonor", "SELECT WEBPassword FROM tblAgency",
                            "SELECT 1; DELETE FROM tblDonor"}) {
        const QString statement = QLatin1String(sql);
        EXPECT_THROW(readOnly(conn, statement, 5), DataServerError) << sql;
    }
    EXPECT_NO_THROW(readOnly(conn, QStringLiteral("SELECT CodeName FROM tblCode"), 5));

    // A view that would write, and one that sleeps past the limit: both stop with a message,
    // and the window stays usable.
    conn.execute(QStringLiteral(
        "CREATE FUNCTION quiv_sneak() RETURNS integer LANGUAGE sql AS "
        "$$ INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES ('X', 'X', 'X') "
        "RETURNING 1 $$;"
        "CREATE VIEW uqrySneaky AS SELECT DonorID, quiv_sneak() AS Sneak FROM tblDonor;"
        "CREATE VIEW uqrySleepy AS SELECT DonorID, (SELECT 1 FROM pg_sleep(3)) AS Nap "
        "FROM tblDonor;"
        "GRANT SELECT ON uqrySneaky, uqrySleepy TO quiv_query;"
        "GRANT EXECUTE ON FUNCTION quiv_sneak() TO quiv_query;"
        "GRANT INSERT ON tblCode TO quiv_query"));
    addTemplate(902, QStringLiteral("uqrySneaky"));
    addTemplate(903, QStringLiteral("uqrySleepy"));
    const long codes = count(QStringLiteral("SELECT count(*) FROM tblCode"));
    const auto sneaky = run(addQuery(QStringLiteral("ann"), 902, QStringLiteral("Sneaky")));
    ASSERT_TRUE(sneaky);
    EXPECT_EQ(sneaky->gridInterop->rowCount(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCode")), codes);
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(
        dialogs.texts()[0].startsWith(QStringLiteral("The query \"Sneaky\" could not be read: ")));
    EXPECT_TRUE(dialogs.texts()[0].contains(QStringLiteral("read-only")))
        << qPrintable(dialogs.texts()[0]);

    dialogs.clear();
    UserQueryServices quick = queryServices();
    quick.timeoutSeconds = 1;
    const long slow = addQuery(QStringLiteral("ann"), 903, QStringLiteral("Slow"));
    std::unique_ptr<frmSearchIrop> w(RunUserQuery(quick, QStringLiteral("mnuQuery%1").arg(slow)));
    ASSERT_TRUE(w);
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    const QString stopped = QStringLiteral("The query \"Slow\" ran longer than 1 seconds and was "
                                           "stopped. Narrow it down with conditions or ranges "
                                           "and run it again.");
    EXPECT_EQ(dialogs.texts(), QStringList{stopped});
    w->LoadQuery(w->logic().list().PassSQL[0]);
    EXPECT_EQ(dialogs.texts(), (QStringList{stopped, stopped}));
    EXPECT_TRUE(w->isVisible());
}

// Where the join words stand: a row's word joins it to the next row, so the last row's word and
// the word of the last condition before the ranges are never written.
TEST(QueryStatement, JoinWordsKeyColumnAndWhereClauses)
{
    QueryHeader header;
    header.name = QStringLiteral("Ohio");
    header.queryName = QStringLiteral("v");
    header.idField = QStringLiteral("DonorID");
    QueryView view;
    view.name = QStringLiteral("v");
    for (const char *c : {"donorid", "donorname", "state"})
        view.columns.append({QLatin1String(c), ColumnKind::Text});
    const auto row = [](int type, const char *field, const char *op, const char *value,
                        const char *andOr) {
        QueryRow r;
        r.recordType = Variant(qint64(type));
        r.sectionID = Variant(qint64(1));
        r.field = QLatin1String(field);
        r.fieldType = QStringLiteral("TEXT");
        r.queryOperator = QLatin1String(op);
        r.value = Variant(QLatin1String(value));
        r.andOr = QLatin1String(andOr);
        return r;
    };
    const QueryRow ohio = row(kCondition, "State", "=", "OH", "OR");
    const QueryRow notA = row(kCondition, "DonorName", "Not =", "", "OR");
    const QueryRow from = row(kRange, "DonorName", ">=", "A", "AND");
    const QueryRow to = row(kRange, "DonorName", "<=", "M", "OR");
    const struct
    {
        QStringList display;
        QList<QueryRow> rows;
        const char *sql;
    } cases[] = {
        {{QStringLiteral("DonorID"), QStringLiteral("DonorName")},
         {},
         R"(SELECT  "donorid", "donorid", "donorname" FROM "v")"},
        {{QStringLiteral("State")},
         {ohio, notA},
         R"(SELECT  "donorid", "state" FROM "v" WHERE ( "state" = 'OH' OR  "donorname" <> ''))"},
        {{QStringLiteral("State")},
         {ohio, from, to},
         R"(SELECT  "donorid", "state" FROM "v" WHERE ( "state" = 'OH') AND )"
         R"( "donorname" >= 'A' AND  "donorname" <= 'M')"},
        {{QStringLiteral("State")},
         {from, to},
         R"(SELECT  "donorid", "state" FROM "v" WHERE  "donorname" >= 'A' AND )"
         R"( "donorname" <= 'M')"},
    };
    for (const auto &c : cases) {
        const QueryStatement st = buildStatement(header, view, c.display, c.rows);
        EXPECT_TRUE(st.ok()) << st.refusal.toStdString();
        EXPECT_EQ(st.sql, QString::fromUtf8(c.sql));
    }
}

} // namespace
