/*
 * Runs real statements through the facade `ds` and through the connections of the inherited `db`,
 * and checks what comes back: values, recordset positions, row counts and errors. Errors are
 * followed from the server's state through their kind to the text a user reads, and that kind
 * separates a lost session from a plain failure. Several tests depend on the session itself,
 * comparing its backend pid, its prepared statements or its transaction depth before and after.
 * Where a test breaks a session or closes the database to new ones, the order of the steps decides
 * what it proves. Two tests, on state classes and on the delay, do without the fixture.
 */
#include "dataserver/DataServerError.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "tests/fixtures/DataServerTest.h"

#include <QElapsedTimer>
#include <QTimer>

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <functional>

using namespace quiv;

namespace {

class Statements : public quiv::test::CoreDataServerTest
{
protected:
    // Reads the first field of the first row, so the query must give a row. It goes through
    // `db.data_db()`, whichever connection did the writing.
    qint64 count(const QString &sql) { return db.data_db().query(sql).Fields(0).toLong(); }
};

} // namespace

// A figure that is no number (NaN, an infinity) never reaches the database, by whichever way a
// statement sends its values: the database would store it as it stands, or a literal as 0.
TEST_F(Statements, AFigureThatIsNoNumberIsRefusedBeforeItIsSent)
{
    PgConnection &c = db.data_db();
    const QString insert =
        QStringLiteral("INSERT INTO tblSample (Name, Weight) VALUES ('x', $1)");
    for (const double figure : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        SCOPED_TRACE(figure);
        // The lambdas hold `figure` by reference and so are run within the same turn of the loop.
        // In the batch the first entry, 1.5, is a good value: it checks that one bad figure holds
        // back the whole batch and not just its own statement.
        const std::function<void()> ways[] = {
            [&] { c.execute(insert, {figure}); },
            [&] { c.executePrepared(insert, {figure}); },
            [&] { c.queryPreparedEach({{insert, {1.5}}, {insert, {figure}}}); },
            [&] {
                c.copyIn(QStringLiteral("COPY tblSample (Name, Weight) FROM STDIN"),
                         {{QStringLiteral("x"), figure}});
            },
            [&] {
                c.execute(QStringLiteral("INSERT INTO tblSample (Name, Weight) VALUES ('x', %1)")
                              .arg(sql::number(figure)));
            },
        };
        for (const auto &way : ways) {
            try {
                way();
                // Does not end the test, so the remaining ways are still tried.
                ADD_FAILURE() << "sent";
            } catch (const DataServerError &e) {
                EXPECT_TRUE(e.description().contains(QStringLiteral("not a number")))
                    << e.description().toStdString();
            }
        }
    }
    // Zero rows also means that the 1.5 ahead of the bad figure in the batch was not stored.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblSample")), 0);
    // The same insert works with an ordinary figure, so the refusals above were about the value.
    // 2.5 is exact in binary, which lets the next query compare it with `=`.
    c.execute(insert, {2.5});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblSample WHERE Weight = 2.5")), 1);
}

TEST_F(Statements, QueryWithoutRowsGivesEof)
{
    Recordset r;
    // Finding no row is a success: the call returns true and the recordset is open, with `eof` and
    // `bof` both true. Only reading a field raises, since there is no row to read it from.
    ASSERT_TRUE(ds.GetRst_Static(QStringLiteral("SELECT * FROM tblDonor WHERE DonorID = -1"), r));
    EXPECT_TRUE(r.isOpen());
    EXPECT_TRUE(r.eof());
    EXPECT_TRUE(r.bof());
    EXPECT_EQ(r.RecordCount(), 0);
    EXPECT_THROW(r.Fields(QStringLiteral("DonorRef")), DataServerError);
}

TEST_F(Statements, RecordsetReadsFieldsByNameIgnoringCase)
{
    db.data_db().execute(
        QStringLiteral("INSERT INTO tblSample (Name, Qty, Price, Memo, Due) VALUES "
                       "('a', 1, 2.125, NULL, '2024-02-29 13:14:15'), ('b', 2, 0, 'x', NULL)"));
    Recordset r;
    ds.GetRst_Static(QStringLiteral("SELECT * FROM tblSample ORDER BY SampleID"), r);
    ASSERT_EQ(r.RecordCount(), 2);
    EXPECT_EQ(r.Fields(QStringLiteral("NAME")).toString(), QStringLiteral("a"));
    EXPECT_EQ(r.Fields(QStringLiteral("qty")).type(), Variant::Type::Long);
    EXPECT_EQ(r.Fields(QStringLiteral("Price")).type(), Variant::Type::Currency);
    // Currency is held as a whole number of ten-thousandths: 2.125 * 10000 = 21250.
    EXPECT_EQ(r.Fields(QStringLiteral("Price")).currencyScaled(), 21250);
    EXPECT_TRUE(r.Fields(QStringLiteral("Memo")).isNull());
    EXPECT_EQ(r.Fields(QStringLiteral("Due")).toDate(),
              naiveDateTime(QDate(2024, 2, 29), QTime(13, 14, 15)));
    r.MoveNext();
    EXPECT_EQ(r.Fields(QStringLiteral("Memo")).toString(), QStringLiteral("x"));
    r.MoveNext();
    EXPECT_TRUE(r.eof());
    try {
        // Goes back to a real row first, because the recordset stands at its end here. The failure
        // is then about the unknown name and not about a missing row.
        r.MoveFirst();
        r.Fields(QStringLiteral("NoSuchColumn"));
        FAIL();
    } catch (const DataServerError &e) {
        EXPECT_EQ(e.number(), err::ItemNotFound);
    }
}

// Figures are read to the last bit in every form the database writes them, as the standard
// library reads their text: short decimals, long ones, exponents, signs, the largest integers.
TEST_F(Statements, FiguresAreReadToTheLastBitAsTheirTextSays)
{
    // Each row carries a value and the server's own text of it, so the client's reading can be
    // held against that text. A row fills either the double pair (columns 0 and 1) or the integer
    // pair (columns 2 and 3) and leaves the other Null. The listed figures are edge cases, such as
    // 9007199254740993, which is 2^53 + 1 and has no exact double; the two generated series add
    // many long fractions.
    const Recordset r = db.data_db().query(QStringLiteral(
        "SELECT d, d::text AS dt, i, i::text AS it FROM (SELECT x::float8 AS d, "
        "NULL::bigint AS i FROM unnest(ARRAY['0', '-0', '0.1', '-2.5', '0.30000000000000004', "
        "'1e-7', '123456789012345.6', '12345678901234.56', '1234567890123456', "
        "'9007199254740993', '1e22', '1.5e300', '-1.7976931348623157e308', '5e-324', "
        "'999999999999999', '0.000123', '42', '-0.5', '3.14159265358979']) x "
        "UNION ALL SELECT g / 7.0::float8 - 50, NULL FROM generate_series(1, 400) g "
        "UNION ALL SELECT g * 0.37::float8, NULL FROM generate_series(-300, 300) g "
        "UNION ALL SELECT NULL, y::bigint FROM unnest(ARRAY['0', '-5', '999999999999999999', "
        "'-999999999999999999', '1000000000000000000', '9223372036854775807', "
        "'-9223372036854775808']) y) v"));
    // The parts add up to 19 + 400 + 601 + 7 = 1027 rows, so a series that went missing would show
    // here.
    ASSERT_GT(r.RecordCount(), 1000);
    // The column views are a second way to the same values and are checked beside `value`.
    const RecordsetColumn doubles = r.column(0), integers = r.column(2);
    for (int row = 0; row < r.RecordCount(); ++row) {
        const QByteArray dt = r.value(row, 1).toString().toLatin1();
        // Empty text marks a row of the other kind, whose text column is Null.
        if (!dt.isEmpty()) {
            double expected = 0;
            std::from_chars(dt.constData(), dt.constData() + dt.size(), expected);
            const double read = r.value(row, 0).toDouble();
            // Comparing bytes tells -0 from 0, which `==` takes as equal. The column's reading is
            // compared with `==`, so its sign is checked separately below.
            EXPECT_EQ(std::memcmp(&read, &expected, sizeof read), 0) << dt.toStdString();
            EXPECT_EQ(doubles.fraction(row), read) << dt.toStdString();
            EXPECT_EQ(std::signbit(doubles.fraction(row)), std::signbit(expected));
        }
        const QByteArray it = r.value(row, 3).toString().toLatin1();
        if (!it.isEmpty()) {
            long long expected = 0;
            std::from_chars(it.constData(), it.constData() + it.size(), expected);
            EXPECT_EQ(r.value(row, 2).toLong(), expected) << it.toStdString();
            EXPECT_EQ(integers.number(row), expected) << it.toStdString();
        }
    }
}

TEST_F(Statements, FailedStatementIsNotRetriedAndKeepsTheDatabaseError)
{
    db.data_db().execute(QStringLiteral("CREATE SEQUENCE tries"));
    Recordset r;
    try {
        // nextval is not undone by the failure, so a second try would show as 2.
        ds.GetRst_Static(QStringLiteral("SELECT nextval('tries'), 1 / 0"), r);
        FAIL();
    } catch (const DataServerError &e) {
        EXPECT_EQ(e.source(), kProviderSource);
        // 22012 is the server's state for a division by zero; it reaches the caller unchanged.
        EXPECT_EQ(e.sqlState(), QStringLiteral("22012"));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT last_value FROM tries")), 1);

    try {
        ds.GetRst_Static(QStringLiteral("SELECT * FROM tblDonr"), r);
        FAIL();
    } catch (const DataServerError &e) {
        EXPECT_EQ(e.source(), kProviderSource);
        // 42P01 says the table does not exist, so the misspelt name is reported by the server's
        // state as well.
        EXPECT_EQ(e.sqlState(), QStringLiteral("42P01"));
    }
}

TEST_F(Statements, LostConnectionIsTriedOnceMore)
{
    Recordset r;
    ds.GetRst_Static(QStringLiteral("SELECT pg_backend_pid()"), r);
    const qint64 pid = r.Fields(0).toLong();
    // The facade's session is ended through `db.data_db()`, not through `ds`, so `ds` has done
    // nothing itself that would tell it of the loss.
    db.data_db().execute(QStringLiteral("SELECT pg_terminate_backend($1)"), {pid});
    // The caller sees no error: the statement is answered on a new session. Compare the failed
    // statement above, which is reported at once.
    ASSERT_TRUE(ds.GetRst_Static(QStringLiteral("SELECT count(*) FROM tblFoodBank"), r));
    EXPECT_EQ(r.Fields(0).toLong(), 1);
}

TEST(SqlStates, EachStateIsClassedByWhatTheCallerDoesNext)
{
    // Pairs a state with the kind that decides what happens next. The class prefix alone is not
    // enough: 08006 is a lost connection, while 08P01, also in class 08, is a plain statement
    // failure.
    const struct
    {
        const char *state;
        ErrorKind kind;
    } cases[] = {
        {"08000", ErrorKind::ConnectionLost},
        {"08003", ErrorKind::ConnectionLost},
        {"08006", ErrorKind::ConnectionLost},
        {"08001", ErrorKind::ConnectionLost},
        {"57P01", ErrorKind::ConnectionLost},
        {"57P03", ErrorKind::ConnectionLost},
        // A request the server could not read: the session is sound and the same request
        // fails again, so it is neither reconnected nor retried.
        {"08P01", ErrorKind::Statement},
        {"40001", ErrorKind::Retryable},
        {"40P01", ErrorKind::Retryable},
        {"23505", ErrorKind::UniqueViolation},
        {"23514", ErrorKind::CheckViolation},
        {"22021", ErrorKind::InvalidText},
        {"22P05", ErrorKind::InvalidText},
        {"22012", ErrorKind::Statement},
        {"42P01", ErrorKind::Statement},
        {"", ErrorKind::Statement},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(classifySqlState(QLatin1String(c.state)), c.kind) << c.state;
        // The error number is 0 here, so the state alone decides the kind, and `kind()` must agree
        // with `classifySqlState`.
        EXPECT_EQ(DataServerError(0, {}, {}, QLatin1String(c.state)).kind(), c.kind) << c.state;
    }
    // A connection found bad is lost whatever the server said last.
    EXPECT_EQ(DataServerError(err::ConnectionFailed, {}, {}, QStringLiteral("08P01")).kind(),
              ErrorKind::ConnectionLost);
    // With no state at all the number still decides: an empty state under number 0 is a plain
    // statement failure in the table above.
    EXPECT_EQ(DataServerError(err::ConnectionFailed, {}, {}).kind(), ErrorKind::ConnectionLost);
}

// A statement sent with fewer values than it takes is a protocol violation on a sound session:
// it is reported plainly once, and the session goes on without being opened again.
TEST_F(Statements, AProtocolViolationIsAPlainFailureOnTheSameSession)
{
    PgConnection &c = ds.connection();
    // The backend pid identifies the session. Finding the same pid at the end proves that no
    // reconnection took place in between.
    const qint64 pid = c.query(QStringLiteral("SELECT pg_backend_pid()")).Fields(0).toLong();
    for (bool prepared : {false, true}) {
        try {
            // Two parameters are named and one value is sent. The casts fix the parameter types,
            // so the missing value is the only thing wrong with the request.
            const QString sql = QStringLiteral("SELECT $1::int + $2::int");
            if (prepared)
                c.queryPrepared(sql, {qint64(1)});
            else
                c.query(sql, {qint64(1)});
            ADD_FAILURE() << "the statement went through";
        } catch (const DataServerError &e) {
            EXPECT_EQ(e.sqlState(), QStringLiteral("08P01")) << prepared;
            EXPECT_EQ(e.kind(), ErrorKind::Statement) << prepared;
            EXPECT_EQ(e.number(), err::StatementFailed) << prepared;
            EXPECT_EQ(e.display().toStdString(),
                      "The database server could not read this request; nothing was saved. "
                      "Please tell your administrator.")
                << prepared;
        }
    }
    EXPECT_EQ(c.query(QStringLiteral("SELECT pg_backend_pid()")).Fields(0).toLong(), pid);
}

// What the server says becomes what a clerk can read: the kind of value it could not take, the
// message without the server's "ERROR:" and detail lines, a lost server without its socket.
TEST_F(Statements, ServerTextsBecomePlainMessages)
{
    // Each statement is refused for a reason of its own. 3000000000 is above 2147483647, the
    // largest `integer`; 30 February does not exist; and the pair (1), (1) collides within one
    // statement, so no row has to be stored beforehand.
    const struct
    {
        const char *sql;
        const char *state;
        const char *description;
    } cases[] = {
        {"INSERT INTO tblSample (Price) VALUES (1e20)", "22003",
         "A number is too large for the database to store; nothing was saved."},
        {"INSERT INTO tblSample (Qty) VALUES (3000000000)", "22003",
         "A number is too large for the database to store; nothing was saved."},
        {"INSERT INTO tblSample (Rate) VALUES ('abc')", "22P02",
         "A value is not of the kind its field takes; nothing was saved."},
        {"INSERT INTO tblSample (Due) VALUES ('2024-02-30')", "22008",
         "A date or time is out of range; nothing was saved."},
        // Neither the column nor the constraint is named.
        {"INSERT INTO tblSample (Name) VALUES (NULL)", "23502",
         "A value that must be filled in is missing; nothing was saved."},
        {"INSERT INTO tblSample (SampleID) VALUES (1), (1)", "23505",
         "The same entry (1) is already on file; it must be unique, and nothing was saved."},
    };
    for (const auto &c : cases) {
        try {
            ds.connection().execute(QString::fromLatin1(c.sql));
            ADD_FAILURE() << c.sql;
        } catch (const DataServerError &e) {
            EXPECT_EQ(e.sqlState(), QLatin1String(c.state)) << c.sql;
            EXPECT_EQ(e.description().toStdString(), c.description) << c.sql;
            // A message shows the description alone, never the error number.
            EXPECT_EQ(e.display().toStdString(), c.description) << c.sql;
        }
    }
    // A failure the server words itself keeps its words, without their frame.
    try {
        // The detail and hint are given on purpose, so that the check below shows that neither
        // they nor the server's prefix get into the description.
        ds.connection().execute(
            QStringLiteral("DO $$ BEGIN RAISE EXCEPTION 'Stock ran out' USING DETAIL = 'x', "
                           "HINT = 'y'; END $$"));
        ADD_FAILURE();
    } catch (const DataServerError &e) {
        EXPECT_EQ(e.description().toStdString(), "Stock ran out");
    }

    // The server gone and not back: the message names neither socket nor host.
    Recordset r;
    ds.GetRst_Static(QStringLiteral("SELECT pg_backend_pid()"), r);
    const qint64 pid = r.Fields(0).toLong();
    // New connections are forbidden before the session is ended. The other way round, `ds` could
    // open a new session in between. The setting leaves existing sessions alone, which is why the
    // termination is needed as well. The name goes into the text through `sql::identifier`,
    // because this statement takes no parameter in its place.
    db.admin_db().execute(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false")
                              .arg(sql::identifier(db.database())));
    db.admin_db().execute(QStringLiteral("SELECT pg_terminate_backend($1)"), {pid});
    // The statement that meets the lost session (when the loss is not seen before it goes out),
    // then one that cannot open another: each says so plainly.
    const std::string lost = "The connection to the database server was lost; this change was "
                             "not saved. Please try again.";
    const std::string notBack = "The connection to the database server was lost and could not "
                                "be opened again; nothing was saved. Please try again in a moment.";
    std::string said;
    // Two turns are enough. If the loss is noticed before sending, the first turn already says
    // `notBack` and the loop ends. Otherwise the first turn says `lost`, and the second, which has
    // to open a session, says `notBack`.
    for (int i = 0; i < 2 && said != notBack; ++i) {
        try {
            ds.connection().query(QStringLiteral("SELECT 1"));
            ADD_FAILURE() << "the statement went through";
        } catch (const DataServerError &e) {
            EXPECT_EQ(e.kind(), ErrorKind::ConnectionLost);
            said = e.description().toStdString();
            EXPECT_TRUE(said == lost || said == notBack) << said;
        }
    }
    EXPECT_EQ(said, notBack);
    // Connections have to be allowed again before `ds` is next used. The query after it then
    // succeeds without a call to `reconnect`, so a failed attempt does not leave the connection
    // unusable.
    db.admin_db().execute(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS true")
                              .arg(sql::identifier(db.database())));
    EXPECT_EQ(ds.connection().query(QStringLiteral("SELECT 2")).Fields(0).toLong(), 2);
}

TEST_F(Statements, ExecuteSqlReportsOnlyFailures)
{
    // An update that matches no row is still a success, and so is a select whose rows are not
    // handed back.
    EXPECT_TRUE(
        ds.Execute_SQL(QStringLiteral("UPDATE tblDonor SET DonorRef = 'x' WHERE DonorID = -1")));
    EXPECT_TRUE(ds.Execute_SQL(QStringLiteral("SELECT * FROM tblFoodBank")));
    try {
        ds.Execute_SQL(QStringLiteral("DELETE FROM tblNope"));
        FAIL();
    } catch (const DataServerError &e) {
        // Failures from `Execute_SQL` are raised under this source, whereas those from
        // `GetRst_Static` are checked against `kProviderSource` above.
        EXPECT_EQ(e.source(), QStringLiteral("QUIVDataServer"));
        EXPECT_EQ(e.number(), err::StatementFailed);
        EXPECT_FALSE(e.description().isEmpty());
    }
    Variant ref = Variant(QStringLiteral("keep"));
    // A refusal here is a false return and not an exception, and it leaves the caller's variable
    // as it was.
    EXPECT_FALSE(ds.GetRst_Edit(QStringLiteral("ORDER"), ref));
    EXPECT_EQ(ref.toString(), QStringLiteral("keep"));
}

TEST_F(Statements, NestedTransactionsAreStepsOfTheOuterOne)
{
    PgConnection &c = ds.connection();
    {
        Transaction outer(c);
        c.execute(QStringLiteral("INSERT INTO tblDonor (DonorRef) VALUES ('1')"));
        {
            Transaction inner(c);
            EXPECT_FALSE(inner.isOutermost());
            c.execute(QStringLiteral("INSERT INTO tblDonor (DonorRef) VALUES ('2')"));
            // Committing the inner step ends only that step; its row becomes lasting with the
            // outer commit.
            inner.commit();
        }
        outer.commit();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblDonor")), 2);

    // A nested step that gives up takes only its own work with it; the caller decides about
    // the rest (here it goes on), and a unit the caller gives up takes everything.
    {
        Transaction outer(c);
        c.execute(QStringLiteral("INSERT INTO tblDonor (DonorRef) VALUES ('3')"));
        {
            Transaction inner(c);
            // The inner scope ends without a commit, so its destructor undoes '3b' while '3' stays
            // in the outer unit.
            c.execute(QStringLiteral("INSERT INTO tblDonor (DonorRef) VALUES ('3b')"));
        }
        outer.commit();
    }
    {
        Transaction outer(c);
        c.execute(QStringLiteral("INSERT INTO tblDonor (DonorRef) VALUES ('3c')"));
    }
    // The pattern would match '3', '3b' and '3c'. Only '3' was committed all the way out, so the
    // count is 1.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblDonor WHERE DonorRef LIKE '3%'")), 1);
    // An exception unwinds the unit.
    try {
        Transaction tx(c);
        c.execute(QStringLiteral("INSERT INTO tblDonor (DonorRef) VALUES ('4')"));
        // The missing table raises before `commit` is reached, so the row '4' goes as well.
        c.execute(QStringLiteral("INSERT INTO tblNope VALUES (1)"));
        tx.commit();
    } catch (const DataServerError &) {}
    // The rows '1', '2' and '3' are left. A depth of 0 shows that each way out of a scope, by
    // commit, by giving up or by exception, closed its level.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblDonor")), 3);
    EXPECT_EQ(c.transactionDepth(), 0);
}

TEST(Delay, WaitsAboutASecondWhileTheThreadsEventsGoOn)
{
    clsDataServer ds;
    int ticks = 0;
    QTimer window;
    window.setInterval(50);
    // The timer fires only while this thread's events are handled, so the ticks show that `Delay`
    // keeps handling them and does not simply sleep.
    QObject::connect(&window, &QTimer::timeout, [&ticks] { ++ticks; });
    window.start();
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(ds.Delay().isEmpty());
    EXPECT_GE(clock.elapsed(), 450);
    EXPECT_LE(clock.elapsed(), 2500); // about a second and a half, on a busy machine
    // Over 450 ms a 50 ms timer could fire about nine times; asking for three leaves room for a
    // slow machine.
    EXPECT_GE(ticks, 3);
}

// A prepared statement is made once per connection and used again with other values; when its
// table changes shape under it, the one call that meets the change fails and the next is
// prepared afresh, as after a new connection.
TEST_F(Statements, PreparedStatementIsMadeOnceAndFollowsChanges)
{
    PgConnection &c = ds.connection();
    c.execute(QStringLiteral("INSERT INTO tblSample (SampleID, Name, Qty) VALUES (1, 'a', 5), "
                             "(2, 'b', 7)"));
    const QString sql = QStringLiteral("SELECT Name, Qty FROM tblSample WHERE SampleID = $1");
    const auto name = [&](qint64 id) { return c.queryPrepared(sql, {id}).Fields(0).toString(); };
    // The server's view lists only the statements of the session that asks, so this has to run on
    // `c`. It uses plain `query`, which adds no entry of its own to the count.
    const auto prepared = [&] {
        return c.query(QStringLiteral("SELECT count(*) FROM pg_prepared_statements"))
            .Fields(0)
            .toLong();
    };
    const qint64 before = c.statementCount();
    EXPECT_EQ(name(1), QStringLiteral("a"));
    EXPECT_EQ(name(2), QStringLiteral("b"));
    // Two calls count as two statements: preparing on the first call is not counted as an extra
    // one.
    EXPECT_EQ(c.statementCount() - before, 2);
    EXPECT_EQ(prepared(), 1);
    // Values go by parameter number and not by place in the text, where `$2` comes first. With
    // `$1` = 2 and `$2` = 1 both rows match, Qty goes from 5 to 6 and from 7 to 8, and the result
    // is the number of rows changed, 2.
    EXPECT_EQ(c.executePrepared(QStringLiteral("UPDATE tblSample SET Qty = Qty + $2 "
                                               "WHERE SampleID <= $1"),
                                {qint64(2), qint64(1)}),
              2);

    // The prepared select returns Qty, so a new column type changes the shape of its result, which
    // the server does not accept for a statement already prepared. The first use then fails and
    // the second succeeds.
    c.execute(QStringLiteral("ALTER TABLE tblSample ALTER COLUMN Qty TYPE bigint"));
    EXPECT_THROW(name(1), DataServerError);
    EXPECT_EQ(name(1), QStringLiteral("a"));
    // 8 is the 7 first stored plus the 1 added above, so the type change kept the value.
    EXPECT_EQ(c.queryPrepared(sql, {qint64(2)}).Fields(1).toLong(), 8);

    // Prepared statements belong to the session and end with it. The connection must also forget
    // that it made them, or `name(2)` would run a statement the new session does not know.
    ASSERT_TRUE(c.reconnect());
    EXPECT_EQ(prepared(), 0);
    EXPECT_EQ(name(2), QStringLiteral("b"));
}

TEST_F(Statements, CopyInTakesEveryValueAsItIsAndABadRowCopiesNothing)
{
    PgConnection &c = db.data_db();
    c.execute(QStringLiteral("CREATE TABLE copied (n integer, t text)"));
    // In COPY's text format a tab parts columns, a line end parts rows, a backslash starts an
    // escape and `\N` stands for Null, so the second row fails unless all of these are escaped.
    // Rows 3 and 4 keep Null and empty text apart.
    const QList<QList<Variant>> rows{
        {1, QStringLiteral("plain")},
        {2, QStringLiteral("tab\there, line\nend\r, back\\slash \\N")},
        {3, Variant()},
        {4, QStringLiteral("")},
        {5, QStringLiteral("Zürich – café")},
    };
    EXPECT_EQ(c.copyIn(QStringLiteral("COPY copied (n, t) FROM STDIN"), rows), 5);
    // Asking the server for `t IS NULL` shows what was really stored, independently of how the
    // client reads a Null.
    const Recordset back = c.query(QStringLiteral("SELECT n, t, t IS NULL FROM copied ORDER BY n"));
    ASSERT_EQ(back.RecordCount(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(back.value(i, 0).toLong(), i + 1);
        EXPECT_EQ(back.value(i, 2).toBool(), rows[i][1].isNull()) << i;
        if (!rows[i][1].isNull()) {
            EXPECT_EQ(back.value(i, 1).toString(), rows[i][1].toString()) << i;
        }
    }

    // A value the column cannot take fails the whole copy, naming the statement; the session
    // goes on.
    try {
        // The good row 6 comes before the bad one, so the count of 5 below shows that rows ahead
        // of the failure are not kept either.
        c.copyIn(QStringLiteral("COPY copied (n, t) FROM STDIN"),
                 {{6, QStringLiteral("fine")}, {QStringLiteral("seven"), QStringLiteral("bad")}});
        ADD_FAILURE() << "a bad row was copied";
    } catch (const DataServerError &e) {
        EXPECT_TRUE(e.statement().contains(QStringLiteral("COPY copied")))
            << e.statement().toStdString();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM copied")), 5);
    // The length of 10 (3 + 1 + 6) keeps the nul inside the string; without it the text would end
    // at "nul". The server's text type cannot hold that character.
    EXPECT_THROW(c.copyIn(QStringLiteral("COPY copied (n, t) FROM STDIN"),
                          {{7, QString::fromUtf8("nul\0inside", 10)}}),
                 DataServerError);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM copied")), 5);
}

TEST_F(Statements, EachColumnKindReadsAsItsValue)
{
    // Builds the expected moment from its parts; parts left out are zero, so a plain date is
    // expected as midnight.
    const auto at = [](int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
        return Variant(naiveDateTime(QDate(y, mo, d), QTime(h, mi, s, ms)));
    };
    // The declared type decides the kind: `numeric(19,4)` reads as currency, -12.34 being -123400
    // ten-thousandths, while `numeric(10,2)` reads as a double. -9007199254740993 would lose its
    // last digit if it passed through a double. The dates before 1970 check moments that lie
    // before the epoch, and an infinite timestamp, which has no date, comes back as text.
    const struct
    {
        const char *expression;
        Variant expected;
    } cases[] = {
        {"42::integer", Variant(42)},
        {"(-9007199254740993)::bigint", Variant(-9007199254740993LL)},
        {"(-7)::smallint", Variant(-7)},
        {"'-12.3400'::numeric(19,4)", Variant::currencyFromScaled(-123400)},
        {"0::numeric(19,4)", Variant::currencyFromScaled(0)},
        {"2.5::numeric(10,2)", Variant(2.5)},
        {"0.1::double precision", Variant(0.1)},
        {"true", Variant(true)},
        {"false", Variant(false)},
        {"''::text", Variant(QString())},
        {"'Käse ü'::varchar(20)", Variant(QStringLiteral("Käse ü"))},
        {"NULL::text", Variant::null()},
        {"NULL::integer", Variant::null()},
        {"NULL::timestamp", Variant::null()},
        {"'2024-02-29'::date", at(2024, 2, 29)},
        {"'2024-02-29 13:14:15'::timestamp", at(2024, 2, 29, 13, 14, 15)},
        {"'2000-02-29 23:59:59.999'::timestamp", at(2000, 2, 29, 23, 59, 59, 999)},
        {"'2000-02-29 23:59:59.9994'::timestamp(4)", at(2000, 2, 29, 23, 59, 59, 999)},
        {"'1900-03-01 06:00'::timestamp", at(1900, 3, 1, 6)},
        {"'1899-12-30'::date", at(1899, 12, 30)},
        {"'1600-02-29 12:00'::timestamp", at(1600, 2, 29, 12)},
        {"'1969-12-31 23:59:59.001'::timestamp", at(1969, 12, 31, 23, 59, 59, 1)},
        {"'1970-01-01'::date", at(1970, 1, 1)},
        {"'0001-01-01'::date", at(1, 1, 1)},
        {"'9999-12-31 23:59:59.999'::timestamp", at(9999, 12, 31, 23, 59, 59, 999)},
        // The server drops a fraction's trailing zeros; digits beyond the millisecond are cut off.
        {"'2024-02-29 10:00:00.5'::timestamp", at(2024, 2, 29, 10, 0, 0, 500)},
        {"'2024-02-29 10:00:00.12'::timestamp", at(2024, 2, 29, 10, 0, 0, 120)},
        {"'2024-02-29 10:00:00.05'::timestamp", at(2024, 2, 29, 10, 0, 0, 50)},
        {"'2024-02-29 10:00:00.123456'::timestamp", at(2024, 2, 29, 10, 0, 0, 123)},
        {"'2024-02-29 23:59:59.999999'::timestamp", at(2024, 2, 29, 23, 59, 59, 999)},
        // A moment, printed with the session's offset, reads as the session's clock shows it.
        {"'2024-02-29 10:00:00.5'::timestamp AT TIME ZONE current_setting('TimeZone')",
         at(2024, 2, 29, 10, 0, 0, 500)},
        {"'infinity'::timestamp", Variant(QStringLiteral("infinity"))},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.expression);
        Recordset r;
        ASSERT_TRUE(ds.GetRst_Static(
            QStringLiteral("SELECT %1 AS v").arg(QString::fromUtf8(c.expression)), r));
        const Variant v = r.Fields(QStringLiteral("V"));
        // Type, text and number are compared besides equality, so a value that is equal but of
        // another kind does not pass.
        EXPECT_EQ(v.type(), c.expected.type());
        EXPECT_TRUE(v == c.expected) << v.toString().toStdString();
        EXPECT_EQ(v.toString(), c.expected.toString());
        EXPECT_EQ(v.toDouble(), c.expected.toDouble());
        if (v.type() == Variant::Type::Date) {
            EXPECT_EQ(v.toDate().date(), c.expected.toDate().date());
            EXPECT_EQ(v.toDate().time(), c.expected.toDate().time());
            // The date is marked as UTC, so no local offset or daylight saving change can shift
            // the clock time that was read.
            EXPECT_EQ(v.toDate().timeSpec(), Qt::UTC);
            EXPECT_EQ(v.toDate().toString(Qt::ISODateWithMs),
                      c.expected.toDate().toString(Qt::ISODateWithMs));
        }
    }
    // NaN is unequal even to itself, so it cannot stand in the table above, where values are
    // compared with `==`.
    Recordset nan;
    ds.GetRst_Static(QStringLiteral("SELECT 'NaN'::double precision AS v"), nan);
    EXPECT_EQ(nan.Fields(0).type(), Variant::Type::Double);
    EXPECT_TRUE(std::isnan(nan.Fields(0).toDouble()));
}
