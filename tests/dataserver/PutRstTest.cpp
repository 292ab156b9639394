/*
 * Checks PutRst, which writes one row through a selection, a list of fields, a field count and a
 * mode, and can hand back columns of the written row. With "AddNew" the selection only says where
 * the row goes; in the edit mode it also finds the row. The tests write through the data server
 * and then read the tables directly, so a wrong result cannot hide behind the code that wrote it.
 * Refusals are checked twice: by their error number and by the tables staying as they were. Later
 * tests cover joined selections, flag columns and text with a NUL character.
 */
#include "dataserver/DataServerError.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/clsSYSServer.h"
#include "dataserver/facade/clsDataServer.h"
#include "tests/fixtures/DataServerTest.h"

#include <gtest/gtest.h>

#include <QMap>

#include <functional>
#include <limits>

using namespace quiv;

namespace {

class PutRst : public quiv::test::CoreDataServerTest
{
protected:
    // Reads by key with a plain query rather than through ds, to see what is really stored.
    Recordset row(qint64 id)
    {
        return db.data_db().query(QStringLiteral("SELECT * FROM tblSample WHERE SampleID = $1"),
                                  {id});
    }
    qint64 insert(const FieldList &f)
    {
        // The condition SampleID = 0 matches no row; the selection is there for its table and
        // columns. The new key comes back through the list of columns to return, here the one
        // column SampleID.
        QList<Variant> keys;
        ds.PutRst(QStringLiteral("SELECT * FROM tblSample WHERE SampleID = 0"), f, f.count(),
                  QStringLiteral("AddNew"), {QStringLiteral("SampleID")}, 1, &keys);
        return keys.value(0).toLong();
    }
    // Gives the error number of a refused call, or 0 if nothing was raised, so a call that wrongly
    // succeeds fails the comparison with the expected number. Exceptions of other types pass
    // through and fail the test.
    long failureOf(const std::function<void()> &call)
    {
        try {
            call();
        } catch (const DataServerError &e) {
            EXPECT_EQ(e.source(), QStringLiteral("QUIVDataServer"));
            return e.number();
        }
        return 0;
    }
};

} // namespace

TEST_F(PutRst, AddNewReturnsTheIdentityAndDefaults)
{
    FieldList f;
    // Two rules in one row: "qty" finds the column Qty whatever its case, and the spaces around
    // Apples are gone when it is read back.
    f.add(QStringLiteral("Name"), QStringLiteral("  Apples  ")).add(QStringLiteral("qty"), 5);
    QList<Variant> keys;
    ASSERT_TRUE(ds.PutRst(QStringLiteral("SELECT * FROM tblSample WHERE SampleID = 0"), f, 2,
                          QStringLiteral("AddNew"),
                          {QStringLiteral("SampleID"), QStringLiteral("Created")}, 2, &keys)
                    .toBool());
    // Returned values keep the order of the requested names: SampleID first, then Created, which
    // was not among the fields written.
    ASSERT_EQ(keys.size(), 2);
    EXPECT_GT(keys[0].toLong(), 0);
    EXPECT_EQ(keys[1].type(), Variant::Type::Date); // set by the column default
    Recordset r = row(keys[0].toLong());
    EXPECT_EQ(r.Fields(QStringLiteral("Name")).toString(), QStringLiteral("Apples"));
    EXPECT_EQ(r.Fields(QStringLiteral("Qty")).toLong(), 5);
}

TEST_F(PutRst, ValuesAreConvertedByColumnType)
{
    // Text for a number column is read up to the first character that does not fit: "12abc" gives
    // 12, "1,250" stops at the comma and gives 1, and "abc" gives 0. Empty text stays an empty
    // text in Name but becomes null in the date column Due. Text loses its outer spaces and keeps
    // the inner ones.
    const struct
    {
        const char *column;
        Variant value;
        Variant stored;
    } rows[] = {
        {"Qty", Variant(QStringLiteral("12abc")), Variant(12)},
        {"Qty", Variant(QStringLiteral("1,250")), Variant(1)},
        {"Qty", Variant(QStringLiteral(" 7 ")), Variant(7)},
        {"Qty", Variant(QStringLiteral("abc")), Variant(0)},
        {"Qty", Variant(2.5), Variant(2)},
        {"Flag", Variant(true), Variant(1)}, // a bit column stores 1 for true
        {"Flag", Variant(false), Variant(0)},
        {"Weight", Variant(QStringLiteral("12.6 lb")), Variant(12.6)},
        {"Price", Variant(QStringLiteral("2.125")), Variant::currency(2.125)},
        {"Name", Variant(QStringLiteral("")), Variant(QString())},
        {"Memo", Variant(QStringLiteral(" two  words ")), Variant(QStringLiteral("two  words"))},
        {"Due", Variant(QStringLiteral("")), Variant::null()},
        {"Due", Variant(QStringLiteral("2024-03-01")), Variant(naiveDateTime(QDate(2024, 3, 1)))},
        {"Rate", Variant::null(), Variant::null()}, // numeric(p,s) takes the value itself
    };
    for (const auto &r : rows) {
        FieldList f;
        // Just one column is given, so the others of the new row take their defaults and each
        // conversion is seen alone.
        f.add(QLatin1String(r.column), r.value);
        const qint64 id = insert(f);
        EXPECT_EQ(row(id).Fields(QLatin1String(r.column)), r.stored)
            << r.column << " <- " << r.value.toString().toStdString();
    }
}

TEST_F(PutRst, UpdateChangesOnlyTheFirstSelectedRowAndTheNamedColumns)
{
    FieldList a, b;
    a.add(QStringLiteral("Name"), QStringLiteral("a")).add(QStringLiteral("Qty"), 1);
    b.add(QStringLiteral("Name"), QStringLiteral("b")).add(QStringLiteral("Qty"), 2);
    const qint64 first = insert(a), second = insert(b);

    // Both rows match the selection below, so its ORDER BY decides which is written: the lower
    // SampleID, which is the first one inserted. Name is not in the list and must survive.
    FieldList change;
    change.add(QStringLiteral("Qty"), 9);
    ASSERT_TRUE(
        ds.PutRst(QStringLiteral("SELECT * FROM tblSample WHERE SampleID > 0 ORDER BY SampleID"),
                  change, 1, QStringLiteral("Edit"))
            .toBool());
    EXPECT_EQ(row(first).Fields(QStringLiteral("Qty")).toLong(), 9);
    EXPECT_EQ(row(first).Fields(QStringLiteral("Name")).toString(), QStringLiteral("a"));
    EXPECT_EQ(row(second).Fields(QStringLiteral("Qty")).toLong(), 2);

    // "addnew" in lower case is not the insert mode.
    change.set(1, QStringLiteral("Qty"), 4);
    // The mode is compared with its case, so this edits the selected row. The stored 4 and a count
    // still at 2 show that no row was added.
    ds.PutRst(QStringLiteral("SELECT Qty FROM tblSample WHERE SampleID = ")
                  + QString::number(second),
              change, 1, QStringLiteral("addnew"));
    EXPECT_EQ(row(second).Fields(QStringLiteral("Qty")).toLong(), 4);
    EXPECT_EQ(
        db.data_db().query(QStringLiteral("SELECT count(*) FROM tblSample")).Fields(0).toLong(), 2);
}

TEST_F(PutRst, RefusalsWriteNothing)
{
    FieldList f;
    f.add(QStringLiteral("Name"), QStringLiteral("x"));
    // The same write with a condition is accepted elsewhere in these tests; an AddNew whose
    // selection has no WHERE is refused.
    EXPECT_EQ(failureOf([&] {
                  ds.PutRst(QStringLiteral("SELECT * FROM tblSample"), f, 1,
                            QStringLiteral("AddNew"));
              }),
              err::InvalidProcedureCall);
    // The table is empty, so the edit finds no row with key 1. It raises an error and does not
    // turn into an insert.
    EXPECT_EQ(failureOf([&] {
                  ds.PutRst(QStringLiteral("SELECT * FROM tblSample WHERE SampleID = 1"), f, 1,
                            QStringLiteral("Edit"));
              }),
              err::NoCurrentRecord);
    // The valid Name comes first in the list, yet the unknown column after it must stop the whole
    // row.
    FieldList unknown;
    unknown.add(QStringLiteral("Name"), QStringLiteral("x")).add(QStringLiteral("Nope"), 1);
    EXPECT_EQ(failureOf([&] {
                  ds.PutRst(QStringLiteral("SELECT * FROM tblSample WHERE SampleID = 0"), unknown,
                            2, QStringLiteral("AddNew"));
              }),
              err::ItemNotFound);
    // Null is refused for Qty, while the conversion test above stores it in Rate.
    FieldList nullNumber;
    nullNumber.add(QStringLiteral("Qty"), Variant::null());
    EXPECT_EQ(failureOf([&] {
                  ds.PutRst(QStringLiteral("SELECT * FROM tblSample WHERE SampleID = 0"),
                            nullNumber, 1, QStringLiteral("AddNew"));
              }),
              err::InvalidUseOfNull);
    // A figure that is no number, in a whole-number, float, money or other decimal column: neither
    // NaN, an infinity nor 0 is stored. A decimal that is not money goes as it stands and is
    // refused where it would be sent.
    const struct
    {
        const char *column;
        long number;
    } columns[] = {{"Qty", err::TypeMismatch},
                   {"Weight", err::TypeMismatch},
                   {"Price", err::TypeMismatch},
                   {"Rate", err::InvalidProcedureCall}};
    for (const auto &k : columns)
        for (const double figure : {std::numeric_limits<double>::quiet_NaN(),
                                    -std::numeric_limits<double>::infinity()}) {
            // Name is valid here, so a row written without the bad figure would show up in the
            // count below.
            FieldList noNumber;
            noNumber.add(QStringLiteral("Name"), QStringLiteral("x"))
                .add(QString::fromLatin1(k.column), figure);
            EXPECT_EQ(failureOf([&] {
                          ds.PutRst(QStringLiteral("SELECT * FROM tblSample WHERE SampleID = 0"),
                                    noNumber, 2, QStringLiteral("AddNew"));
                      }),
                      k.number)
                << k.column << " " << figure;
        }
    // One count serves for all the refusals above: the table was empty at the start and none of
    // them may have added a row.
    EXPECT_EQ(
        db.data_db().query(QStringLiteral("SELECT count(*) FROM tblSample")).Fields(0).toLong(), 0);
}

TEST_F(PutRst, OutsideTextRoundTripsAsData)
{
    // Texts that would end a literal early, start a second statement or be changed by escaping if
    // they were pasted into SQL as they stand.
    const QStringList texts{QStringLiteral("O'Brien's"),
                            QStringLiteral("'; DROP TABLE tblSample; --"),
                            QStringLiteral("back\\slash \"quoted\""), QStringLiteral("ünïcødé")};
    for (const QString &t : texts) {
        FieldList f;
        f.add(QStringLiteral("Name"), t);
        const qint64 id = insert(f);
        EXPECT_EQ(row(id).Fields(QStringLiteral("Name")).toString(), t);
        // and through a statement built with the text-literal helper
        Recordset r;
        // SQLText() must quote the text so that it compares equal to what PutRst stored. For
        // O'Brien's the quotes inside have to reach the server as part of the value. The four
        // texts differ, so only the row just inserted can match.
        ds.GetRst_Static(
            QStringLiteral("SELECT SampleID FROM tblSample WHERE Name = ") + ds.SQLText(t), r);
        ASSERT_FALSE(r.eof());
        EXPECT_EQ(r.Fields(0).toLong(), id);
    }
}

TEST_F(PutRst, SystemServerWritesTheSystemDatabase)
{
    clsSYSServer sys;
    ASSERT_TRUE(sys.OpenCon_SYS());
    FieldList f;
    f.add(QStringLiteral("ConnectionName"), QStringLiteral("Second"))
        .add(QStringLiteral("Provider"), QString());
    QList<Variant> keys;
    ASSERT_TRUE(sys.PutRst(QStringLiteral("SELECT * FROM tblSystem1 WHERE SysID = 0"), f, 2,
                           QStringLiteral("AddNew"), {QStringLiteral("SysID")}, 1, &keys)
                    .toBool());
    // An exact 2 relies on the set-up having used one SysID before this row.
    EXPECT_EQ(keys.value(0).toLong(), 2);
    // The same refusal as for the data server, but the error carries this server's own source
    // name, so a handler can tell the two apart.
    try {
        sys.PutRst(QStringLiteral("SELECT * FROM tblSystem1"), f, 2, QStringLiteral("AddNew"));
        FAIL();
    } catch (const DataServerError &e) {
        EXPECT_EQ(e.source(), QStringLiteral("VAZUZORIdivud"));
        EXPECT_EQ(e.number(), err::InvalidProcedureCall);
    }
}

namespace {

// Orders and their lines, to write through selections that join them; tblMark has no key.
class PutRstJoin : public PutRst
{
protected:
    // The base set-up has to come first: it prepares the database in which these tables are
    // created. The three lines get the identity values 1 to 3, on which the keys in the tests
    // below depend.
    void SetUp() override
    {
        PutRst::SetUp();
        exec(QStringLiteral(
            "CREATE TABLE tblHead (HeadID integer PRIMARY KEY, Name citext, Note citext);"
            "CREATE TABLE tblLine (LineID integer GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY, "
            "  HeadID integer, Qty integer NOT NULL DEFAULT 0, Note citext);"
            "CREATE TABLE tblMark (HeadID integer, Mark citext);"
            "INSERT INTO tblHead VALUES (1, 'first', 'h1'), (2, 'second', 'h2');"
            "INSERT INTO tblLine (HeadID, Qty, Note) VALUES (1, 10, 'a'), (1, 20, 'b'), (2, 30, "
            "'c');"
            "INSERT INTO tblMark VALUES (1, 'x'), (2, 'y')"));
    }
    void exec(const QString &sql) { db.data_db().execute(sql); }
    // Puts all three tables into one sorted text, at the start "H1:first/h1", "H2:second/h2",
    // "L1:1/10/a" and so on, parted by spaces. Two states can then be compared as strings. Test
    // values must not contain a space, since the text is split at spaces later. They must not be
    // null either: joining text with a null gives null, and string_agg leaves such a row out.
    QString state()
    {
        return db.data_db()
            .query(QStringLiteral(
                "SELECT string_agg(x, ' ' ORDER BY x) FROM ("
                "SELECT 'L' || LineID || ':' || HeadID || '/' || Qty || '/' || Note AS x FROM "
                "tblLine "
                "UNION ALL SELECT 'H' || HeadID || ':' || Name || '/' || Note FROM tblHead "
                "UNION ALL SELECT 'M' || HeadID || ':' || Mark FROM tblMark) s"))
            .Fields(0)
            .toString();
    }
};

} // namespace

TEST_F(PutRstJoin, WritesTheOneTableTheFieldsBelongTo)
{
    // The cases run in order on the same tables, and each one's change stays for the next.
    const struct
    {
        const char *selection;
        const char *field;
        Variant value;
        const char *changed; // the part of state() that differs afterwards
    } rows[] = {
        // The line's key is selected: the row is found by it.
        {"SELECT l.*, h.Name FROM tblLine l JOIN tblHead h ON h.HeadID = l.HeadID "
         "WHERE l.LineID = 2",
         "Qty", 21, "L2:1/21/b"},
        // No key of the line: its row address, read under the alias the selection gives it.
        {"SELECT l.Qty, h.Name FROM tblLine AS l INNER JOIN tblHead h ON h.HeadID = l.HeadID "
         "WHERE h.Name = 'second'",
         "Qty", 31, "L3:2/31/c"},
        // A name both tables have is the column of the table the other fields belong to.
        {"SELECT h.Name, l.Note, h.Note FROM tblHead h, tblLine l WHERE l.HeadID = h.HeadID "
         "AND l.LineID = 1",
         "Name", "FIRST", "H1:FIRST/h1"},
        // A table without a key, without alias.
        {"SELECT tblMark.Mark, tblHead.Name FROM tblMark JOIN tblHead USING (HeadID) "
         "WHERE tblHead.HeadID = 2",
         "Mark", "z", "M2:z"},
    };
    // state() as items by their key ("L2", "H1", ...).
    auto items = [this] {
        // Splits at the first colon, so "L2:1/21/b" is filed under "L2".
        QMap<QString, QString> m;
        for (const QString &x : state().split(QLatin1Char(' ')))
            m[x.section(QLatin1Char(':'), 0, 0)] = x;
        return m;
    };
    // Starts as the untouched state and takes over one changed item per case. Comparing the whole
    // map shows both that the intended row changed and that the rows of the other tables did not.
    QMap<QString, QString> expected = items();
    for (const auto &r : rows) {
        FieldList f;
        f.add(QLatin1String(r.field), r.value);
        ASSERT_TRUE(ds.PutRst(QLatin1String(r.selection), f, 1, QStringLiteral("Edit")).toBool())
            << r.selection;
        const QString changed = QLatin1String(r.changed);
        expected[changed.section(QLatin1Char(':'), 0, 0)] = changed;
        // QString compares with case, so the change from "first" to "FIRST" counts here although
        // the citext column treats the two as equal.
        EXPECT_TRUE(items() == expected) << r.selection << "\n" << state().toStdString();
    }

    // Two fields, one of them named by both tables, and the line's key handed back.
    FieldList f;
    f.add(QStringLiteral("Note"), QStringLiteral("n")).add(QStringLiteral("Qty"), 11);
    QList<Variant> keys;
    ds.PutRst(QStringLiteral("SELECT l.Qty, l.Note, h.Note, l.LineID FROM tblLine l "
                             "JOIN tblHead h ON h.HeadID = l.HeadID WHERE l.LineID = 1"),
              f, 2, QStringLiteral("Edit"), {QStringLiteral("LineID")}, 1, &keys);
    EXPECT_TRUE(state().contains(QStringLiteral("L1:1/11/n")));
    EXPECT_TRUE(state().contains(QStringLiteral("H1:FIRST/h1")));
    EXPECT_EQ(keys.value(0).toLong(), 1);

    // A new row goes into the table of the fields.
    f = FieldList();
    f.add(QStringLiteral("HeadID"), 2)
        .add(QStringLiteral("Qty"), 5)
        .add(QStringLiteral("Note"), "d");
    // LineID = 0 joins to no row, so the table must be worked out from the columns of the
    // selection, not from a row it returns.
    ds.PutRst(QStringLiteral("SELECT l.LineID, l.HeadID, l.Qty, l.Note, h.Name FROM tblLine l "
                             "JOIN tblHead h ON h.HeadID = l.HeadID WHERE l.LineID = 0"),
              f, 3, QStringLiteral("AddNew"), {QStringLiteral("LineID")}, 1, &keys);
    // The set-up used 1 to 3, so the new line is 4. The list still held the 1 of the edit above,
    // so PutRst must replace old contents and not append to them.
    EXPECT_EQ(keys.value(0).toLong(), 4);
    EXPECT_TRUE(state().contains(QStringLiteral("L4:2/5/d")));
}

TEST_F(PutRstJoin, FieldsOfTwoTablesAreRefusedAndNothingIsWritten)
{
    const QString before = state();
    const struct
    {
        const char *selection;
        // A nullptr marks the second place as unused; the loop below skips it.
        const char *fields[2];
        const char *mode;
    } rows[] = {
        {"SELECT l.Qty, h.Name FROM tblLine l JOIN tblHead h ON h.HeadID = l.HeadID "
         "WHERE l.LineID = 1",
         {"Qty", "Name"},
         "Edit"},
        {"SELECT l.Qty, h.Name FROM tblLine l JOIN tblHead h ON h.HeadID = l.HeadID "
         "WHERE l.LineID = 0",
         {"Name", "Qty"},
         "AddNew"},
        // The table twice and no key of it: the row cannot be told apart.
        {"SELECT a.Mark FROM tblMark a JOIN tblMark b ON b.HeadID = a.HeadID WHERE a.HeadID = 1",
         {"Mark", nullptr},
         "Edit"},
    };
    for (const auto &r : rows) {
        FieldList f;
        // The text "9" suits each of these columns, Qty included, so a refusal cannot come from
        // the value.
        for (const char *name : r.fields)
            if (name)
                f.add(QLatin1String(name), QStringLiteral("9"));
        try {
            ds.PutRst(QLatin1String(r.selection), f, f.count(), QLatin1String(r.mode));
            ADD_FAILURE() << "written: " << r.selection;
        } catch (const DataServerError &e) {
            EXPECT_EQ(e.source(), QStringLiteral("QUIVDataServer"));
            EXPECT_EQ(e.number(), err::InvalidProcedureCall) << e.description().toStdString();
        }
    }
    // Compared once after all the cases: a write by one of them would still show here.
    EXPECT_EQ(state(), before);
}

TEST_F(PutRst, FlagColumnsStoreOneForAnyTrueValue)
{
    // The domain admits 0 and 1 only. If a value such as -1 went through unconverted, the database
    // would refuse the insert.
    db.data_db().execute(QStringLiteral("CREATE DOMAIN flag AS smallint CHECK (VALUE IN (0, 1));"
                                        "ALTER TABLE tblSample ALTER COLUMN Flag TYPE flag"));
    // A number is true when it is not zero, so -1 and 2.5 both store 1. Text counts as true for
    // "True" or a non-zero number such as "-1"; "abc" and empty text count as false.
    const struct
    {
        Variant value;
        int stored;
    } rows[] = {
        {Variant(1), 1},       {Variant(-1), 1},    {Variant(true), 1}, {Variant("True"), 1},
        {Variant("-1"), 1},    {Variant(2.5), 1},   {Variant(0), 0},    {Variant(false), 0},
        {Variant("False"), 0}, {Variant("abc"), 0}, {Variant(""), 0},
    };
    for (const auto &r : rows) {
        FieldList f;
        f.add(QStringLiteral("Flag"), r.value);
        const qint64 id = insert(f);
        EXPECT_EQ(row(id).Fields(QStringLiteral("Flag")).toLong(), r.stored)
            << r.value.toString().toStdString();
        // The same value through the literal helper.
        ds.Execute_SQL(QStringLiteral("UPDATE tblSample SET Flag = %1 WHERE SampleID = %2")
                           .arg(sql::flag(r.value))
                           .arg(id));
        EXPECT_EQ(row(id).Fields(QStringLiteral("Flag")).toLong(), r.stored);
    }
    // Qty keeps numbers as they are: only a flag column knows the rule.
    FieldList qty;
    // The -1 that becomes 1 in Flag stays -1 in Qty.
    qty.add(QStringLiteral("Qty"), -1);
    EXPECT_EQ(row(insert(qty)).Fields(QStringLiteral("Qty")).toLong(), -1);

    // Null is not taken as false; it is refused before a row is written.
    FieldList null;
    null.add(QStringLiteral("Flag"), Variant::null());
    EXPECT_EQ(failureOf([&] { insert(null); }), err::InvalidUseOfNull);

    // A statement that gives a flag another value is refused by the database, clearly.
    try {
        // The value stands in the statement text itself, so no conversion applies and the domain's
        // check is what stops it. The rows inserted above are needed, as an update of an empty
        // table would check nothing.
        ds.Execute_SQL(QStringLiteral("UPDATE tblSample SET Flag = -1"));
        FAIL() << "a flag took -1";
    } catch (const DataServerError &e) {
        // The check violation must arrive with its own kind and a readable message, not only as
        // the server's text.
        EXPECT_EQ(e.kind(), ErrorKind::CheckViolation);
        EXPECT_TRUE(e.description().startsWith(QStringLiteral("A flag column holds only 0 or 1")))
            << e.description().toStdString();
    }
    EXPECT_EQ(db.data_db()
                  .query(QStringLiteral("SELECT count(*) FROM tblSample WHERE Flag NOT IN (0, 1)"))
                  .Fields(0)
                  .toLong(),
              0);
}

TEST_F(PutRst, TextWithANulCharacterIsRefusedOnEveryPath)
{
    // QString keeps its length, so the text really has three characters with the NUL in the
    // middle. Code that treats it as a C string would stop at the NUL and send just "a".
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    // Five ways for text to reach the server: a PutRst field, a literal in a write, a literal in a
    // read, a lock key and a bound parameter. Each must raise the same error, so the check cannot
    // sit in PutRst alone.
    const std::function<void()> paths[] = {
        [&] {
            FieldList f;
            f.add(QStringLiteral("Name"), nul);
            insert(f);
        },
        [&] {
            ds.Execute_SQL(
                QStringLiteral("INSERT INTO tblSample (Name) VALUES (%1)").arg(ds.SQLText(nul)));
        },
        [&] {
            Recordset r;
            ds.GetRst_Static(
                QStringLiteral("SELECT * FROM tblSample WHERE Name = ") + ds.SQLText(nul), r);
        },
        [&] {
            // RecordLockAdd takes the user as a variable it can write to, so a temporary would not
            // do.
            QString user = QStringLiteral("me");
            ds.RecordLockAdd(QStringLiteral("tblSample"), user, nul);
        },
        [&] {
            ds.connection().execute(QStringLiteral("INSERT INTO tblSample (Name) VALUES ($1)"),
                                    {nul});
        },
    };
    for (const auto &path : paths) {
        try {
            path();
            ADD_FAILURE() << "a text with NUL was sent";
        } catch (const DataServerError &e) {
            EXPECT_EQ(e.kind(), ErrorKind::InvalidText);
            EXPECT_EQ(e.number(), err::InvalidProcedureCall);
            EXPECT_TRUE(e.description().contains(QStringLiteral("NUL character")));
        }
    }
    // Both tables are added up because the lock path would write to tblRecordLocks and the others
    // to tblSample.
    EXPECT_EQ(db.data_db()
                  .query(QStringLiteral("SELECT (SELECT count(*) FROM tblSample) + "
                                        "(SELECT count(*) FROM tblRecordLocks)"))
                  .Fields(0)
                  .toLong(),
              0);
}
