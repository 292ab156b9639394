#include "dataserver/DataServerError.h"
#include "dataserver/clsDataServer.h"
#include "dataserver/clsSYSServer.h"
#include "tests/fixtures/CoreTables.h"

#include <gtest/gtest.h>

using namespace quiv;

namespace {

class PutRst : public ::testing::Test
{
protected:
    void SetUp() override
    {
        quiv::test::createCoreTables(db);
        db.setRegistry(db.sysConnect());
        ASSERT_TRUE(ds.OpenCon_Data());
    }
    Recordset row(qint64 id)
    {
        return db.data_db().query(QStringLiteral("SELECT * FROM tblSample WHERE SampleID = $1"), {id});
    }
    qint64 insert(const FieldList &f)
    {
        QList<Variant> keys;
        ds.PutRst(QStringLiteral("SELECT * FROM tblSample WHERE SampleID = 0"), f, f.count(),
                  QStringLiteral("AddNew"), {QStringLiteral("SampleID")}, 1, &keys);
        return keys.value(0).toLong();
    }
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

    quiv::test::TestSchemas db;
    clsDataServer ds;
};

} // namespace

TEST_F(PutRst, AddNewReturnsTheIdentityAndDefaults)
{
    FieldList f;
    f.add(QStringLiteral("Name"), QStringLiteral("  Apples  ")).add(QStringLiteral("qty"), 5);
    QList<Variant> keys;
    ASSERT_TRUE(ds.PutRst(QStringLiteral("SELECT * FROM tblSample WHERE SampleID = 0"), f, 2,
                          QStringLiteral("AddNew"), {QStringLiteral("SampleID"), QStringLiteral("Created")},
                          2, &keys)
                    .toBool());
    ASSERT_EQ(keys.size(), 2);
    EXPECT_GT(keys[0].toLong(), 0);
    EXPECT_EQ(keys[1].type(), Variant::Type::Date); // set by the column default
    Recordset r = row(keys[0].toLong());
    EXPECT_EQ(r.Fields(QStringLiteral("Name")).toString(), QStringLiteral("Apples"));
    EXPECT_EQ(r.Fields(QStringLiteral("Qty")).toLong(), 5);
}

TEST_F(PutRst, ValuesAreConvertedByColumnType)
{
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

    FieldList change;
    change.add(QStringLiteral("Qty"), 9);
    ASSERT_TRUE(ds.PutRst(QStringLiteral("SELECT * FROM tblSample WHERE SampleID > 0 ORDER BY SampleID"),
                          change, 1, QStringLiteral("Edit"))
                    .toBool());
    EXPECT_EQ(row(first).Fields(QStringLiteral("Qty")).toLong(), 9);
    EXPECT_EQ(row(first).Fields(QStringLiteral("Name")).toString(), QStringLiteral("a"));
    EXPECT_EQ(row(second).Fields(QStringLiteral("Qty")).toLong(), 2);

    // "addnew" in lower case is not the insert mode.
    change.set(1, QStringLiteral("Qty"), 4);
    ds.PutRst(QStringLiteral("SELECT Qty FROM tblSample WHERE SampleID = ") + QString::number(second),
              change, 1, QStringLiteral("addnew"));
    EXPECT_EQ(row(second).Fields(QStringLiteral("Qty")).toLong(), 4);
    EXPECT_EQ(db.data_db().query(QStringLiteral("SELECT count(*) FROM tblSample")).Fields(0).toLong(), 2);
}

TEST_F(PutRst, RefusalsWriteNothing)
{
    FieldList f;
    f.add(QStringLiteral("Name"), QStringLiteral("x"));
    EXPECT_EQ(failureOf([&] { ds.PutRst(QStringLiteral("SELECT * FROM tblSample"), f, 1, QStringLiteral("AddNew")); }),
              err::InvalidProcedureCall);
    EXPECT_EQ(failureOf([&] { ds.PutRst(QStringLiteral("SELECT * FROM tblSample WHERE SampleID = 1"), f, 1, QStringLiteral("Edit")); }),
              err::NoCurrentRecord);
    FieldList unknown;
    unknown.add(QStringLiteral("Name"), QStringLiteral("x")).add(QStringLiteral("Nope"), 1);
    EXPECT_EQ(failureOf([&] { ds.PutRst(QStringLiteral("SELECT * FROM tblSample WHERE SampleID = 0"), unknown, 2, QStringLiteral("AddNew")); }),
              err::ItemNotFound);
    FieldList nullNumber;
    nullNumber.add(QStringLiteral("Qty"), Variant::null());
    EXPECT_EQ(failureOf([&] { ds.PutRst(QStringLiteral("SELECT * FROM tblSample WHERE SampleID = 0"), nullNumber, 1, QStringLiteral("AddNew")); }),
              err::InvalidUseOfNull);
    EXPECT_EQ(db.data_db().query(QStringLiteral("SELECT count(*) FROM tblSample")).Fields(0).toLong(), 0);
}

TEST_F(PutRst, OutsideTextRoundTripsAsData)
{
    const QStringList texts{QStringLiteral("O'Brien's"), QStringLiteral("'; DROP TABLE tblSample; --"),
                            QStringLiteral("back\\slash \"quoted\""), QStringLiteral("ünïcødé")};
    for (const QString &t : texts) {
        FieldList f;
        f.add(QStringLiteral("Name"), t);
        const qint64 id = insert(f);
        EXPECT_EQ(row(id).Fields(QStringLiteral("Name")).toString(), t);
        // and through a statement built with the text-literal helper
        Recordset r;
        ds.GetRst_Static(QStringLiteral("SELECT SampleID FROM tblSample WHERE Name = ") + ds.SQLText(t), r);
        ASSERT_FALSE(r.eof());
        EXPECT_EQ(r.Fields(0).toLong(), id);
    }
}

TEST_F(PutRst, SystemServerWritesTheSystemDatabase)
{
    clsSYSServer sys;
    ASSERT_TRUE(sys.OpenCon_SYS());
    FieldList f;
    f.add(QStringLiteral("ConnectionName"), QStringLiteral("Second")).add(QStringLiteral("Provider"), QString());
    QList<Variant> keys;
    ASSERT_TRUE(sys.PutRst(QStringLiteral("SELECT * FROM tblSystem1 WHERE SysID = 0"), f, 2,
                           QStringLiteral("AddNew"), {QStringLiteral("SysID")}, 1, &keys)
                    .toBool());
    EXPECT_EQ(keys.value(0).toLong(), 2);
    try {
        sys.PutRst(QStringLiteral("SELECT * FROM tblSystem1"), f, 2, QStringLiteral("AddNew"));
        FAIL();
    } catch (const DataServerError &e) {
        EXPECT_EQ(e.source(), QStringLiteral("VAZUZORIdivud"));
        EXPECT_EQ(e.number(), err::InvalidProcedureCall);
    }
}
