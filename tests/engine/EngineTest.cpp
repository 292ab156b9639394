// quivengine as an outside program meets it: over the session bus that on-session-bus.sh gives
// each test, where the engine starts at the first call.
#include "engine/Wire.h"
#include "platform/settings/Settings.h"
#include "tests/engine/EngineClient.h"
#include "tests/fixtures/BusinessSchema.h"
#include "tests/fixtures/CoreTables.h"
#include "tests/fixtures/StockRows.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

using namespace quiv;
using namespace quiv::test;

namespace {

// The tests tell work that failed, which comes back under this first name with its details, from
// calls that were refused, which carry one of the bus's standard names.
const QString kDataServerError = QStringLiteral("org.quiv.Engine.DataServerError");
const QString kInvalidArgs = QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs");
const QString kUnknownMethod = QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod");
const QString kUnknownObject = QStringLiteral("org.freedesktop.DBus.Error.UnknownObject");
const QString kAccessDenied = QStringLiteral("org.freedesktop.DBus.Error.AccessDenied");
// The engine's database sessions carry this name, so that the tests can count them.
const QString kSessionName = QStringLiteral("quivengine-test");

// A call that ran into its timeout is an error message too, made by Qt itself, so it is described
// here like one from the engine.
QString describe(const QDBusMessage &m)
{
    return m.type() == QDBusMessage::ErrorMessage
               ? m.errorName() + QStringLiteral(": ") + m.errorMessage()
               : QStringLiteral("a reply");
}

// The out arguments of a call that must succeed.
QVariantList ok(const QDBusMessage &m)
{
    // gtest's ASSERT macros cannot be used in a function that returns a value, so the test runs on
    // after a failure with the arguments of the error reply. Callers therefore read with value(0)
    // or check the size before they index.
    EXPECT_EQ(m.type(), QDBusMessage::ReplyMessage) << describe(m).toStdString();
    return m.arguments();
}

// The C++ type decides the type on the bus: qint32 goes as i and qint16 as n. A number passed in
// the wrong width is another signature, which the engine may refuse, so IDs of type long pass
// through here.
QVariant i32(long v) { return QVariant::fromValue(qint32(v)); }
QVariant i16(short v) { return QVariant::fromValue(qint16(v)); }
// Stand for the parameters a member fills in: they must be sent even when they hold nothing, and
// come back among the out arguments. The table here has neither columns nor rows.
QVariant empty() { return arg(BusValue::of(BusValue::Empty)); }
QVariant noRows() { return arg(BusTable{}); }

// The names of the methods of one interface in introspection data.
QStringList methodsOf(const QString &xml, const QString &interface)
{
    // The flag is set anew at each interface element, so methods of the standard interfaces, such
    // as Introspectable, are not counted. Broken XML ends the loop early, and the shorter list
    // then fails the caller's count.
    QStringList out;
    QXmlStreamReader r(xml);
    bool inside = false;
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement() && r.name() == QLatin1String("interface"))
            inside = r.attributes().value(QLatin1String("name")) == interface;
        else if (r.isStartElement() && r.name() == QLatin1String("method") && inside)
            out << r.attributes().value(QLatin1String("name")).toString();
    }
    return out;
}

// The tests act on two sides: through the bus they use the engine, and through `db` they prepare
// and check the same database without it. What the engine claims to have done is so compared with
// what the tables hold.
class EngineTest : public ::testing::Test
{
protected:
    // Must be finished before a test makes its first call, because that call starts the engine,
    // which then needs the connection record and the settings in place.
    void SetUp() override
    {
        createBusinessSchema(db);
        createConnectionRecord(db);
        // The record names this test's database; the engine's sessions carry a name of their
        // own.
        db.sys_db().execute(QStringLiteral("UPDATE tblSystem1 SET FileDSNPath = FileDSNPath || "
                                           "';dbname=%1;application_name=%2'")
                                .arg(db.database(), kSessionName));
        // The engine reads the system connection where every program of the user does.
        settings::setConfigRoot(qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/quiv"));
        db.setRegistry(db.sysConnect());
    }

    // A data server of `client`, opened on connection record 1.
    QString openDataServer(EngineClient &client)
    {
        // The three steps depend on each other: the path addresses the object, Set_SysID chooses
        // the record and OpenCon_Data opens it, answering true as its first out argument. A failed
        // step is reported here, but the path is still returned.
        const QString path = client.create(QStringLiteral("clsDataServer"));
        EXPECT_FALSE(path.isEmpty()) << describe(client.last()).toStdString();
        ok(client.call(path, QStringLiteral("Set_SysID"), {i32(1)}));
        EXPECT_EQ(ok(client.call(path, QStringLiteral("OpenCon_Data"))).value(0), true);
        return path;
    }

    // The first field of the query's first row, read on the test's own connection and not through
    // the engine.
    Variant value(const QString &sql) { return db.data_db().query(sql).Fields(0); }

    // Reads the whole file at each call, so it must be called after the engine has answered. A
    // file that cannot be opened gives an empty text, on which the contains() checks of the tests
    // fail.
    static QString journal()
    {
        QFile f(qEnvironmentVariable("QUIV_ENGINE_JOURNAL"));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // pg_stat_activity lists the sessions of the whole database server. The application name that
    // SetUp put into the connection record picks out the engine, and the database name leaves out
    // an engine that works for another database. The test's own connections do not carry that
    // name.
    long engineSessions()
    {
        return long(db.admin_db()
                        .query(QStringLiteral("SELECT count(*) FROM pg_stat_activity "
                                              "WHERE application_name = $1 AND datname = $2"),
                               {kSessionName, db.database()})
                        .Fields(0)
                        .toLong());
    }

    TestSchemas db;
};

// Asking the bus whether the name is owned does not start its service, so the first check can show
// that nothing runs yet. It has to come before create(), the first message to the engine itself.
TEST_F(EngineTest, TheFirstCreateStartsTheEngineWithItsThreeClasses)
{
    EngineClient client;
    QDBusConnectionInterface *bus = client.bus().interface();
    EXPECT_FALSE(bus->isServiceRegistered(QStringLiteral("org.quiv.Engine")).value());
    const QString data = client.create(QStringLiteral("clsDataServer"));
    ASSERT_FALSE(data.isEmpty()) << describe(client.last()).toStdString();
    EXPECT_TRUE(bus->isServiceRegistered(QStringLiteral("org.quiv.Engine")).value());

    // The counts hold the size of each interface fast. A member added to or removed from the
    // engine's interface changes its count, and the number here has to change with it.
    const struct
    {
        const char *className;
        int members;
    } classes[] = {{"clsDataServer", 84}, {"clsReportServer", 6}, {"clsSYSServer", 7}};
    for (const auto &c : classes) {
        const QString path = client.create(QLatin1String(c.className));
        ASSERT_TRUE(path.startsWith(QStringLiteral("/org/quiv/Engine/") + c.className + '/'));
        // Built by hand because client.call() would address the class interface of the path, while
        // Introspect belongs to a standard one. Sent over bus(), it also leaves last() as it was.
        QDBusMessage m = QDBusMessage::createMethodCall(
            QStringLiteral("org.quiv.Engine"), path,
            QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
        const QString xml = ok(client.bus().call(m)).value(0).toString();
        // The introspection data describes the standard interfaces as well, so the methods are
        // counted for the class interface alone.
        EXPECT_EQ(methodsOf(xml, interfaceOf(path)).size(), c.members) << c.className;
    }

    // Members of the programs' own build that the engine's older build lacks, and a class it
    // does not serve.
    for (const char *member : {"Label_OrderStorageTag", "Update_MiscCostsByPercent2"})
        EXPECT_EQ(client.call(data, QLatin1String(member), {i16(2), noRows()}).errorName(),
                  kUnknownMethod)
            << member;
    EXPECT_TRUE(client.create(QStringLiteral("clsRIVariServer")).isEmpty());
    // The empty path alone would look the same after a timeout; the error name shows that the
    // factory refused the class.
    EXPECT_EQ(client.last().errorName(), kInvalidArgs);

    // Nothing in the engine can show a window.
    QFile maps(QStringLiteral("/proc/%1/maps")
                   .arg(bus->servicePid(QStringLiteral("org.quiv.Engine")).value()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    // Shows that the list read is really that of a running Qt D-Bus process. Without it the two
    // checks below would also pass on an empty or wrong list.
    EXPECT_TRUE(mapped.contains("libQt6DBus"));
    EXPECT_FALSE(mapped.contains("libQt6Widgets"));
    EXPECT_FALSE(mapped.contains("libQt6Gui"));
}

// Every member of every class, called with plain arguments of its declared types, either
// answers in the form its interface declares or fails as the data server fails.
TEST_F(EngineTest, EveryMemberAnswersInTheFormItsInterfaceDeclares)
{
    // The interface drives this test: each class is introspected, and for each method found a call
    // is put together from the declared types. A new member is covered without a change here,
    // unless it brings an argument type the chain below does not know, which is reported as a
    // failure.
    EngineClient client;
    const struct
    {
        const char *className;
        const char *opening;
    } classes[] = {{"clsDataServer", "OpenCon_Data"},
                   {"clsReportServer", "OpenCon_Rpt"},
                   {"clsSYSServer", "OpenCon_SYS"}};
    for (const auto &[className, opening] : classes) {
        const QString path = client.create(QLatin1String(className));
        ASSERT_FALSE(path.isEmpty()) << describe(client.last()).toStdString();
        // Opened first, since members called without a connection could fail with a data server
        // error, which this test accepts, and the run would then show little about their answers.
        ok(client.call(path, QStringLiteral("Set_SysID"), {i32(1)}));
        EXPECT_EQ(ok(client.call(path, QLatin1String(opening))).value(0), true) << className;
        QDBusMessage m = QDBusMessage::createMethodCall(
            QStringLiteral("org.quiv.Engine"), path,
            QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
        QXmlStreamReader xml(ok(client.bus().call(m)).value(0).toString());
        QString member;
        QVariantList args;
        QString out;
        bool inside = false;
        while (!xml.atEnd()) {
            xml.readNext();
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.isStartElement() && xml.name() == QLatin1String("interface")) {
                // Set to false again by the next interface element, so that arguments and methods
                // of other interfaces are passed over.
                inside = a.value(QLatin1String("name")) == interfaceOf(path);
            } else if (inside && xml.isStartElement() && xml.name() == QLatin1String("method")) {
                member = a.value(QLatin1String("name")).toString();
                // Both collect what the arg elements of one method say, so they start empty at
                // each method. Otherwise the next call would carry the arguments of the one
                // before.
                args.clear();
                out.clear();
            } else if (inside && xml.isStartElement() && xml.name() == QLatin1String("arg")) {
                // An arg is either an out type, added to the signature the reply must have, or a
                // plain zero, false, empty text or empty list of its type. An arg without a
                // direction counts as an in argument, as D-Bus defines it for methods. Out types b
                // and (yv) make the expected signature "b(yv)".
                const QString type = a.value(QLatin1String("type")).toString();
                if (a.value(QLatin1String("direction")) == QLatin1String("out"))
                    out += type;
                else if (type == QLatin1String("i"))
                    args << i32(0);
                else if (type == QLatin1String("n"))
                    args << i16(0);
                else if (type == QLatin1String("d"))
                    args << 0.0;
                else if (type == QLatin1String("b"))
                    args << false;
                else if (type == QLatin1String("s"))
                    args << QString();
                else if (type == QLatin1String("as"))
                    args << QStringList();
                else if (type == QLatin1String("(yv)"))
                    args << empty();
                else if (type == QLatin1String("(asia(yayayayay))"))
                    args << noRows();
                else if (type == QLatin1String("a(yv)"))
                    args << QVariant::fromValue(QList<BusValue>());
                else if (type == QLatin1String("a(s(yv))"))
                    args << QVariant::fromValue(QList<BusField>());
                else
                    ADD_FAILURE() << "no argument for the type " << type.toStdString();
            } else if (inside && xml.isEndElement() && xml.name() == QLatin1String("method")) {
                // The call waits for the closing tag, as the method's arg elements stand between
                // the two tags. The trace names the member in any failure reported below, which
                // the shared loop could not tell otherwise.
                SCOPED_TRACE((QLatin1String(className) + QLatin1Char('.') + member).toStdString());
                const QDBusMessage reply = client.call(path, member, args);
                if (reply.type() == QDBusMessage::ReplyMessage) {
                    EXPECT_EQ(reply.signature(), out);
                } else {
                    // A refusal such as InvalidArgs or UnknownMethod fails the test: the arguments
                    // were built from the declared types, so the engine has to accept the call and
                    // may fail in the work alone.
                    EXPECT_EQ(reply.errorName(), kDataServerError)
                        << reply.errorMessage().toStdString();
                    EXPECT_EQ(reply.signature(), "siss"); // message, number, source, description
                }
            }
        }
    }
}

// Follows one object from choosing its record to its answers, and checks the forms an answer can
// take: a plain value, a table and a single value handed back in a parameter.
TEST_F(EngineTest, AnObjectOpensItsRecordAndAnswersWithRecordsetsAndReferences)
{
    // A second record tells which one the object opened.
    db.sys_db().execute(QStringLiteral(
        "INSERT INTO tblSystem1 (ConnectionName, FileDSNPath, DBPath, Provider, EXEPath, "
        "CurrentVersion) SELECT 'Other', FileDSNPath, DBPath, Provider, EXEPath, '2.00.0000' "
        "FROM tblSystem1 WHERE SysID = 1"));
    EngineClient client;
    const QString ds = client.create(QStringLiteral("clsDataServer"));
    // Key 0 leaves the choice to Check_SysID. Both records lead to the same database, so the
    // stored version is what tells them apart: 1.00.0000 means the first record was opened,
    // 2.00.0000 would mean 'Other'.
    EXPECT_EQ(ok(client.call(ds, QStringLiteral("Set_SysID"), {i32(0)})), QVariantList{0});
    ok(client.call(ds, QStringLiteral("Check_SysID")));
    EXPECT_EQ(ok(client.call(ds, QStringLiteral("OpenCon_Data"))).value(0), true);
    EXPECT_EQ(ok(client.call(ds, QStringLiteral("StoredRev"))).value(0), "1.00.0000");

    // The table sent is a placeholder. The reply has the member's result first and then the table
    // it filled, hence two out arguments.
    QVariantList out =
        ok(client.call(ds, QStringLiteral("GetRst_Static"),
                       {QStringLiteral("SELECT 1 AS n, NULL::text AS nothing"), noRows()}));
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(out[0], true);
    const BusTable rows = busTable(out[1]);
    EXPECT_EQ(rows.columns, (QStringList{QStringLiteral("n"), QStringLiteral("nothing")}));
    ASSERT_EQ(rows.rows.size(), 1);
    // The integer 1 arrives as a Long, and the missing text keeps its cell in the row with the
    // kind Null.
    EXPECT_EQ(rows.rows[0][0].kind, BusValue::Long);
    EXPECT_EQ(rows.rows[0][0].plain().toLongLong(), 1);
    EXPECT_EQ(rows.rows[0][1].kind, BusValue::Null);

    out = ok(client.call(ds, QStringLiteral("Get_NewRef"), {QStringLiteral("ORDER"), empty()}));
    EXPECT_EQ(out.value(0), true);
    const BusValue ref = busValue(out.value(1));
    EXPECT_EQ(ref.kind, BusValue::String);
    // Read after the call, so the reference handed out must also be the one now stored in
    // tblFoodBank. An answer that was made up but not stored would fail here.
    EXPECT_EQ(ref.plain().toString(), value("SELECT OrderRef FROM tblFoodBank").toString());

    // Empty and Null come back as they went.
    for (const BusValue::Kind kind : {BusValue::Empty, BusValue::Null}) {
        // The member answers false for these two and gives the parameter back. A kind lost on the
        // way in or out, such as a Null turned into an Empty, would show in the comparison.
        out = ok(client.call(ds, QStringLiteral("GetRst_Edit"),
                             {QStringLiteral("ORDER"), arg(BusValue::of(kind))}));
        EXPECT_EQ(out.value(0), false);
        EXPECT_EQ(busValue(out.value(1)).kind, kind);
    }
}

TEST_F(EngineTest, ARecordsetComesOverTheBusAsTheDataServerReadsIt)
{
    // Every kind a column can have, each also missing, over many rows; a column missing in
    // every row and one never missing; the extremes of numbers, dates before 1970 and after
    // 9999, a timestamp the database calls infinity.
    const QString sql = QStringLiteral(
        "SELECT g AS n, g::bigint * 1000000007 AS big, (g % 3 - 1)::smallint AS small, "
        "CASE WHEN g % 5 = 0 THEN NULL WHEN g = 1 THEN 'NaN' WHEN g = 2 THEN '-Infinity' "
        "WHEN g = 3 THEN -0.0 ELSE g / 7.0::float8 END AS ratio, "
        "CASE WHEN g % 6 = 0 THEN NULL WHEN g = 1 THEN 9223372036854775807 WHEN g = 2 THEN "
        "-9223372036854775808 ELSE g END::bigint AS extreme, "
        "CASE WHEN g % 6 = 0 THEN NULL ELSE (g - 500) * 1.2345::numeric(19,4) END AS amount, "
        "CASE WHEN g % 4 = 0 THEN NULL ELSE g % 2 = 0 END AS flag, "
        "CASE WHEN g % 9 = 0 THEN NULL WHEN g % 9 = 1 THEN '' ELSE 'Zürich ' || g || "
        "repeat('\u20ac', g % 4) END AS name, "
        "NULL::text AS nothing, NULL::numeric(19,4) AS no_amount, "
        "CASE WHEN g % 8 = 0 THEN NULL WHEN g = 1 THEN TIMESTAMP 'infinity' ELSE "
        "TIMESTAMP '2026-01-31 10:20:30.125' + g * interval '1 hour' END AS stamp, "
        "CASE WHEN g % 7 = 0 THEN NULL WHEN g = 1 THEN DATE '1901-03-04' WHEN g = 2 THEN "
        "DATE '1969-12-31' ELSE DATE '2024-02-28' + g END AS day "
        "FROM generate_series(1, 3000) g ORDER BY g");
    EngineClient client;
    const QString ds = openDataServer(client);
    // The reply is kept because its table is read twice, by the reader of the test client and by
    // the system's own engine::readRecordset. Both are compared with the same query run without
    // the engine.
    const QDBusMessage reply = client.call(ds, QStringLiteral("GetRst_Static"), {sql, noRows()});
    const QVariantList out = ok(reply);
    ASSERT_EQ(out.size(), 2);
    const BusTable bus = busTable(out[1]);
    // The reference for everything below. The query orders by g, so row r is the same row on both
    // ways.
    const Recordset here = db.data_db().query(sql);

    // As this system's own programs read it: the same values, kinds and texts.
    const Recordset read = engine::readRecordset(reply.arguments().value(1).value<QDBusArgument>());
    // These sizes are asserted, not just expected, because the loops below index both recordsets
    // by the counts of `here`.
    ASSERT_EQ(read.FieldCount(), here.FieldCount());
    ASSERT_EQ(read.RecordCount(), here.RecordCount());
    for (int c = 0; c < here.FieldCount(); ++c) {
        EXPECT_EQ(read.FieldName(c), here.FieldName(c));
        EXPECT_EQ(int(read.fieldKind(c)), int(here.fieldKind(c)))
            << here.FieldName(c).toStdString();
    }
    for (int r = 0; r < here.RecordCount(); ++r)
        for (int c = 0; c < here.FieldCount(); ++c) {
            // NaN is unequal even to itself, so two NaNs are matched by asking each side. For the
            // rest == is not enough, as it takes 0.0 and -0.0 for equal; the sign bit tells them
            // apart. The types are compared first, since a Long 1 and a Double 1.0 must not pass
            // for each other.
            const Variant a = read.value(r, c), b = here.value(r, c);
            const bool nan = a.type() == Variant::Type::Double && std::isnan(a.toDouble());
            ASSERT_TRUE(a.type() == b.type()
                        && (nan ? std::isnan(b.toDouble())
                                : a == b && a.toString() == b.toString()
                                      && std::signbit(a.toDouble()) == std::signbit(b.toDouble())))
                << "row " << r << ", " << here.FieldName(c).toStdString() << ": "
                << a.toString().toStdString() << " for " << b.toString().toStdString();
        }
    ASSERT_EQ(bus.columns.size(), here.FieldCount());
    ASSERT_EQ(bus.rows.size(), here.RecordCount());
    // The column of Nulls and the one that starts with infinity keep their kinds; a product
    // with money is a number of no fixed scale.
    const uchar columnKinds[] = {BusValue::Long,     BusValue::Long,   BusValue::Long,
                                 BusValue::Double,   BusValue::Long,   BusValue::Double,
                                 BusValue::Boolean,  BusValue::String, BusValue::String,
                                 BusValue::Currency, BusValue::Date,   BusValue::Date};
    // Follows the order of the select list. It compares the kind bytes of the columns themselves,
    // which a client needs when a column has no value to learn the kind from.
    EXPECT_EQ(bus.kinds, QList<uchar>(std::begin(columnKinds), std::end(columnKinds)));
    // Pairs the system's own types with the kind bytes of the bus by name, so the comparison does
    // not depend on the two enumerations having the same order. The last return is for a value
    // outside the cases, which C++ allows an enumeration to hold.
    const auto kindOf = [](const Variant &v) {
        switch (v.type()) {
        case Variant::Type::Empty:
            return BusValue::Empty;
        case Variant::Type::Null:
            return BusValue::Null;
        case Variant::Type::Boolean:
            return BusValue::Boolean;
        case Variant::Type::Long:
            return BusValue::Long;
        case Variant::Type::Double:
            return BusValue::Double;
        case Variant::Type::Currency:
            return BusValue::Currency;
        case Variant::Type::String:
            return BusValue::String;
        case Variant::Type::Date:
            return BusValue::Date;
        }
        return BusValue::Empty;
    };
    for (int r = 0; r < here.RecordCount(); ++r)
        for (int c = 0; c < here.FieldCount(); ++c) {
            SCOPED_TRACE(QStringLiteral("row %1, %2").arg(r).arg(here.FieldName(c)).toStdString());
            const Variant v = here.value(r, c);
            const BusValue &b = bus.rows[r][c];
            // Asserted before the values are compared, because a value read under the wrong kind
            // says nothing. Empty and Null have no value and need no case of their own in the
            // switch.
            ASSERT_EQ(b.kind, kindOf(v));
            switch (v.type()) {
            case Variant::Type::Boolean:
                EXPECT_EQ(b.plain().toLongLong() != 0, v.toBool());
                break;
            case Variant::Type::Long:
                EXPECT_EQ(b.plain().toLongLong(), v.toLong());
                break;
            case Variant::Type::Currency:
                EXPECT_EQ(b.plain().toLongLong(), v.currencyScaled());
                break;
            case Variant::Type::Double:
                // The same care as above: EXPECT_EQ would fail on two NaNs.
                if (std::isnan(v.toDouble()))
                    EXPECT_TRUE(std::isnan(b.plain().toDouble()));
                else
                    EXPECT_EQ(b.plain().toDouble(), v.toDouble());
                break;
            case Variant::Type::String:
                EXPECT_EQ(b.plain().toString(), v.toString());
                break;
            case Variant::Type::Date:
                // The milliseconds are written when they are not zero. The stamp of g = 2 is
                // 2026-01-31T12:20:30.125, while the day of g = 3, three days after 28 February of
                // a leap year, is 2024-03-02T00:00:00.
                EXPECT_EQ(b.plain().toString(),
                          v.toDate().toString(v.toDate().time().msec()
                                                  ? QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")
                                                  : QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
                break;
            default:
                break;
            }
        }
}

// Sends calls that must fail, each in its own way, and then uses the same object again to show
// that the engine still answers.
TEST_F(EngineTest, FailuresReachTheClientAndTheEngineServesOn)
{
    EngineClient client;
    const QString ds = openDataServer(client);
    const QString rpt = client.create(QStringLiteral("clsReportServer"));
    // Choosing a key that has no record succeeds; the failure is expected from OpenCon_Rpt, one of
    // the cases below.
    ok(client.call(rpt, QStringLiteral("Set_SysID"), {i32(99)}));
    // The name gives it a connection of its own. To the bus it is another client, though it lives
    // in the same process.
    EngineClient other(QStringLiteral("other"));

    // One failing call with what it must come back as. Source and text stay empty for errors that
    // are not a DataServerError, and are then not checked.
    struct Case
    {
        const char *what;
        QDBusMessage reply;
        QString error;
        QString source; // of a DataServerError
        QString text;   // in its description
    };
    // The calls are made while the array is built, in the order written, so all of them have been
    // answered before the first one is checked. Kind 9 lies beyond Date, which is 7, the highest
    // kind there is. The large recordset is 40 rows of 1048576 characters, 40 MiB of text in one
    // reply.
    const Case cases[] = {
        {"a statement the server refuses",
         client.call(ds, QStringLiteral("Execute_SQL"),
                     {QStringLiteral("UPDATE tblNoSuchTable SET x = 1")}),
         kDataServerError, QStringLiteral("QUIVDataServer"),
         QStringLiteral("relation \"tblnosuchtable\" does not exist")},
        {"a connection key without a record", client.call(rpt, QStringLiteral("OpenCon_Rpt")),
         kDataServerError, QStringLiteral("ROZORAZAvuvav"), QStringLiteral("current record")},
        {"a string where a Long belongs",
         client.call(ds, QStringLiteral("Set_SysID"), {QStringLiteral("7")}),
         kInvalidArgs,
         {},
         {}},
        {"a Variant of an unknown kind",
         client.call(ds, QStringLiteral("Get_NewRef"),
                     {QStringLiteral("ORDER"), arg(BusValue::of(BusValue::Kind(9)))}),
         kInvalidArgs,
         {},
         {}},
        {"a weight that is no number",
         client.call(ds, QStringLiteral("Master_WIP_Adjust"),
                     {i32(7), i32(1), i32(1), i32(5), std::nan("")}),
         kInvalidArgs,
         {},
         {}},
        {"an infinite weight",
         client.call(ds, QStringLiteral("Master_WIP_Adjust"),
                     {i32(8), i32(1), i32(1), i32(5), -HUGE_VAL}),
         kInvalidArgs,
         {},
         {}},
        {"a Variant Double that is no number",
         client.call(ds, QStringLiteral("Get_NewRef"),
                     {QStringLiteral("ORDER"), arg(BusValue::of(BusValue::Double, std::nan("")))}),
         kInvalidArgs,
         {},
         {}},
        {"a field to write that is no number",
         client.call(
             ds, QStringLiteral("PutRst"),
             {QStringLiteral("SELECT * FROM tblWIPInventory WHERE WIPInventoryID = 0"),
              QVariant::fromValue(QList<BusField>{
                  {QStringLiteral("OBPalletID"), BusValue::of(BusValue::Long, 9)},
                  {QStringLiteral("Quantity"), BusValue::of(BusValue::Long, 5)},
                  {QStringLiteral("Weight"), BusValue::of(BusValue::Double, std::nan(""))}}),
              i32(3), QStringLiteral("AddNew"), QStringList{QStringLiteral("WIPInventoryID")},
              i32(1), QVariant::fromValue(QList<BusValue>())}),
         kInvalidArgs,
         {},
         {}},
        {"a recordset larger than the bus carries",
         client.call(ds, QStringLiteral("GetRst_Static"),
                     {QStringLiteral("SELECT repeat('x', 1048576) AS a FROM "
                                     "generate_series(1, 40)"),
                      noRows()}),
         QStringLiteral("org.freedesktop.DBus.Error.Failed"),
         {},
         {}},
        {"another program's object",
         other.call(ds, QStringLiteral("SQLBit"), {QStringLiteral("x")}),
         kAccessDenied,
         {},
         {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A reply that is no error has an empty error name, so a call that wrongly succeeds fails
        // here too.
        EXPECT_EQ(c.reply.errorName(), c.error) << describe(c.reply).toStdString();
        if (!c.source.isEmpty()) {
            const QVariantList a = c.reply.arguments();
            // Message, number, source and description. The size is asserted because the lines
            // below index up to 3.
            ASSERT_EQ(a.size(), 4);
            EXPECT_NE(a[1].toInt(), 0);
            EXPECT_EQ(a[2].toString(), c.source);
            EXPECT_TRUE(a[3].toString().contains(c.text)) << a[3].toString().toStdString();
        }
    }
    // A refused number wrote nothing, not even a 0 in its place.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM tblWIPInventory")).toLong(), 0);
    // The same object and connection as in the failing cases, asked for something that can
    // succeed.
    EXPECT_EQ(ok(client.call(ds, QStringLiteral("SQLIif"),
                             {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}))
                  .value(0),
              "(CASE WHEN a THEN b ELSE c END)");

    // Releasing an object that never opened anything raises nothing; it is gone after.
    const QString unopened = client.create(QStringLiteral("clsSYSServer"));
    // The order matters: the refused release of the other client must leave the object alive, or
    // the owner's release after it would fail. A second release then meets an unknown object, as
    // does a call to one of its members.
    EXPECT_EQ(other.release(unopened).errorName(), kAccessDenied);
    ok(client.release(unopened));
    EXPECT_EQ(client.release(unopened).errorName(), kUnknownObject);
    EXPECT_EQ(client.call(unopened, QStringLiteral("OpenCon_SYS")).errorName(), kUnknownObject);
}

// Builds an order whose agency is over its credit limit, so that the review comes to a question.
// No one can answer it in the engine, and the test looks for the answer No in the result, the
// journal and the order itself.
TEST_F(EngineTest, AReviewThatWouldAskTakesNoAndJournalsTheQuestion)
{
    StockRows rows(db);
    const long wh = rows.warehouse();
    const long dry = rows.category(QStringLiteral("Dry"));
    db.data_db().execute(QStringLiteral(
        "INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES ('Storage', 'DRY', 'Dry')"));
    const long agency = rows.agency(QStringLiteral("AG-1"));
    // The numbers are put into the text instead of being bound, since PostgreSQL takes no
    // parameters with a string of several statements. A balance of 120 against a limit of 100 is
    // what brings the question up.
    db.data_db().execute(
        QStringLiteral("UPDATE tblAgency SET PantrySizeID = 'L', "
                       "OnSiteSizeID = 'S', CreditLimit = 100, Balance = 120 WHERE "
                       "AgencyID = $1; INSERT INTO tblAgencyXProdCat (AgencyID, "
                       "ProductCatID) VALUES ($1, $2)")
            .replace(QLatin1String("$1"), QString::number(agency))
            .replace(QLatin1String("$2"), QString::number(dry)));
    // What the agency still owes for a picked-up order puts it over its limit.
    db.data_db().execute(QStringLiteral("UPDATE tblOrder SET Balance = 120 WHERE OrderID = %1")
                             .arg(rows.order(agency, wh, true, QStringLiteral("2026-11-02"))));
    // The order under review, a second one beside the picked-up order that carries the debt. The
    // update below gives it the entry name and the completed mark that it is checked for or relies
    // on afterwards.
    const long order = rows.order(agency, wh, false, QStringLiteral("2026-12-10"));
    db.data_db().execute(QStringLiteral("UPDATE tblOrder SET EnteredBy = 'OOL ORDER', "
                                        "OrderRef = 'W-1', EntryComplete = 1 WHERE OrderID = %1")
                             .arg(order));
    const long beans = rows.product(QStringLiteral("BEANS"), dry, 1);
    db.data_db().execute(
        QStringLiteral("UPDATE tblProduct SET StorageID = 'DRY' WHERE ProductID = %1").arg(beans));
    const long log = rows.receipt(wh, QStringLiteral("R1"));
    StockRows::Line line;
    line.logID = log;
    line.productID = beans;
    line.categoryID = dry;
    line.requested = line.received = 50;
    rows.line(line);
    // The sums of the receipt are set directly: 50 on hand, as many as the line received, with
    // nothing held or committed.
    db.data_db().execute(QStringLiteral("UPDATE tblLogDet SET SumOnHand = 50, SumOnHold = 0, "
                                        "SumCommitted = 0 WHERE LogID = %1")
                             .arg(log));
    rows.orderLine(order, beans, dry, 2);

    EngineClient client;
    const QString ds = openDataServer(client);
    QTemporaryDir folder;
    // Eight arguments go in and nine come out: the result first, then the parameters in their
    // order. Index 5 is therefore the fifth parameter, sent as an empty string.
    const QVariantList out = ok(
        client.call(ds, QStringLiteral("ReviewOOLO"),
                    {i32(order), false, false, folder.path(), QString(), true, QString(), i32(0)}));
    ASSERT_EQ(out.size(), 9);
    EXPECT_EQ(out[0], false);
    EXPECT_EQ(out[5], "System"); // the one parameter the review writes back

    const QString text = journal();
    EXPECT_TRUE(
        text.contains(QStringLiteral("Over Credit Limit! Do you want to Override? [answered No]")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Remove items from order and re-review!")));
    // The order must look untouched: its entry name is the old one, and there is no review date.
    // PostgreSQL writes the boolean as "true" when it joins it to a text.
    EXPECT_EQ(value(QStringLiteral("SELECT EnteredBy || '/' || (ReviewedDate IS NULL) FROM "
                                   "tblOrder WHERE OrderID = %1")
                        .arg(order))
                  .toString(),
              "OOL ORDER/true");
}

// Covers members whose behavior in the engine differs from what the programs' own build does. Each
// part prepares its rows, makes one kind of call and checks the tables, the text returned or the
// journal.
TEST_F(EngineTest, TheEnginesBuildKeepsTheOlderMembers)
{
    StockRows rows(db);
    const long wh = rows.warehouse();
    const long donor = rows.donor();
    EngineClient client;
    const QString ds = openDataServer(client);

    // Data_tblLog of 22 parameters leaves the entry origin and retail pick-up to the table.
    db.data_db().execute(QStringLiteral("ALTER TABLE tblLog ALTER EntryOrigin SET DEFAULT "
                                        "'Portal', ALTER RetailPUD SET DEFAULT 1"));
    // The table's defaults, set just above, show which columns the member names: a default applies
    // only when an insert leaves its column out. Had the engine written either column itself,
    // "Portal/1" would not come back.
    QVariantList out = ok(client.call(ds, QStringLiteral("Data_tblLog"),
                                      {QStringLiteral("AddNew"),
                                       i32(0),
                                       i32(wh),
                                       QStringLiteral("R-77"),
                                       i32(donor),
                                       QStringLiteral("Receipt"),
                                       QStringLiteral("2026-05-04T10:30:00"),
                                       QStringLiteral("Open"),
                                       QString(),
                                       QString(),
                                       i32(0),
                                       i16(0),
                                       QString(),
                                       QString(),
                                       12.5,
                                       3.0,
                                       QString(),
                                       QString(),
                                       QString(),
                                       QStringLiteral("ann"),
                                       0.0,
                                       QString()}));
    ASSERT_EQ(out.size(), 3);
    // The first out argument is the key of the new row. The three columns are joined into one text
    // so that a single comparison covers them.
    EXPECT_EQ(value(QStringLiteral("SELECT EntryOrigin || '/' || RetailPUD || '/' || LogRef "
                                   "FROM tblLog WHERE LogID = %1")
                        .arg(out[0].toLongLong()))
                  .toString(),
              "Portal/1/R-77");

    // A completed food-box order gets its sums, and no finished boxes go into stock.
    db.data_db().execute(
        QStringLiteral(
            "INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, DonorValue, DVPerPound) "
            "VALUES (1, 1, %1, 1.5, 0.8); INSERT INTO tblFBO (FBOID, WarehouseID, "
            "ParentProductID, OrderQuantity, Status) VALUES (5, 1, 9, 50, '6-Completed'); "
            "INSERT INTO tblFBODet (FBODetID, FBOID, RequiredQuantity) VALUES (50, 5, 10); "
            "INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, Quantity, Weight, "
            "FBODetID, OrderDetID) VALUES (1, 1, %1, 6, 2, 50, 0), (1, 1, %1, 4, 2, 50, 77)")
            .arg(rows.category()));
    // Asks for the sums of food-box order 5, the one inserted above as completed.
    out = ok(client.call(ds, QStringLiteral("Update_Sum_FBO"), {i32(5), i32(0)}));
    EXPECT_EQ(busValue(out.value(0)).kind, BusValue::Empty);
    // The casts to int take the decimals off, so the text does not depend on how many the columns
    // keep.
    EXPECT_EQ(value(QStringLiteral("SELECT ShippedQuantity::int || '/' || SumWeight::int FROM "
                                   "tblFBO"))
                  .toString(),
              "20/20");
    // The sums alone would not show this: completing the order must leave the table of finished
    // boxes empty.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM tblFoodBoxInv")).toLong(), 0);

    // The outbound pallet tag names the agency without its reference.
    const BusTable pallet{{QStringLiteral("OBPalletID"), QStringLiteral("AgencyRef"),
                           QStringLiteral("AgencyName"), QStringLiteral("OrderRef"),
                           QStringLiteral("PickUpDate"), QStringLiteral("SchedLocatName"),
                           QStringLiteral("WarehouseRef"), QStringLiteral("City")},
                          {{BusValue::of(BusValue::Long, qlonglong(200001)),
                            BusValue::of(BusValue::String, QStringLiteral("A-7")),
                            BusValue::of(BusValue::String, QStringLiteral("Acme Pantry")),
                            BusValue::of(BusValue::String, QStringLiteral("W-1")),
                            BusValue::of(BusValue::Date, QStringLiteral("2026-12-10T00:00:00")),
                            BusValue::of(BusValue::String, QStringLiteral("Dock")),
                            BusValue::of(BusValue::String, QStringLiteral("MAIN")),
                            BusValue::of(BusValue::String, QStringLiteral("Springfield"))}},
                          {}};
    // Both values of lingo must give the same agency line. The text A-7 stands in the AgencyRef
    // column and nowhere else in the row, so finding it on the tag would mean that the reference
    // was printed.
    for (const short lingo : {1, 2}) {
        const QString tag = ok(client.call(ds, QStringLiteral("Label_OutBoundPalletTag"),
                                           {i16(lingo), arg(pallet)}))
                                .value(0)
                                .toString();
        EXPECT_TRUE(tag.contains(QStringLiteral("Agency: Acme Pantry"))) << lingo;
        EXPECT_FALSE(tag.contains(QStringLiteral("A-7"))) << lingo;
    }

    // An order storage tag is a tag type the engine does not know.
    out = ok(client.call(ds, QStringLiteral("Print_Label"),
                         {QStringLiteral("ann"), QStringLiteral("OrderStorageTag"),
                          QStringLiteral("SELECT 1 AS WarehouseID"), i32(0), i32(0),
                          QStringLiteral("LABELS"), QString()}));
    // The member does not fail with a bus error: it answers false, and the reason is found in the
    // journal.
    EXPECT_EQ(out.value(0), false);
    EXPECT_TRUE(journal().contains(QStringLiteral("There is no label of the type "
                                                  "'OrderStorageTag'")));
}

// Checks the layout of the confirmation text as well as its amounts, and that the page is written
// to the folder the client names.
TEST_F(EngineTest, TheConfirmationRunsTheTotalOnAfterTheMiscCharges)
{
    StockRows rows(db);
    const long wh = rows.warehouse();
    const long order =
        rows.order(rows.agency(QStringLiteral("AG-1")), wh, false, QStringLiteral("2026-12-10"));
    // The order gets a charge of 5 and no other cost. The second statement adds a settings row
    // with the value 0, but only when the table has none, so an existing row is left alone.
    db.data_db().execute(QStringLiteral("UPDATE tblOrder SET OrderRef = 'W-9', SumMiscCost = 5 "
                                        "WHERE OrderID = %1; INSERT INTO tblFoodbankPortal "
                                        "(AutoApplyGrantsOWW) SELECT 0 WHERE NOT EXISTS "
                                        "(SELECT 1 FROM tblFoodbankPortal)")
                             .arg(order));
    EngineClient client;
    const QString ds = openDataServer(client);
    // Has to live until the file check at the end, because its destructor removes the folder with
    // the page in it.
    QTemporaryDir folder;
    const QString text =
        ok(client.call(ds, QStringLiteral("GetOOLOEmailText"), {i32(order), folder.path()}))
            .value(0)
            .toString();
    // The total stands on the same line as the charges, exactly 93 spaces after the amount. A line
    // break between them, or one space more or less, fails the test.
    EXPECT_TRUE(text.contains(QStringLiteral("Miscellaneous Charges/Freight:  $5.00")
                              + QString(93, QLatin1Char(' ')) + QStringLiteral("TOTAL: $5.00")))
        << text.toStdString();
    // The page is where the client's SendEmail attaches it.
    EXPECT_TRUE(QFile::exists(QDir(folder.path()).filePath(QStringLiteral("Order.html"))));
}

// Lets eight threads draw references from the one counter at the same time. Two calls that read
// the same number before either stored the next would give a duplicate, and the set at the end
// would be too small.
TEST_F(EngineTest, EightClientsAtOnceTakeDistinctReferences)
{
    constexpr int kClients = 8, kEach = 100;
    // Sized before the threads start and not resized after, so each thread adds to its own list
    // alone and no lock is needed.
    QList<QStringList> taken(kClients);
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i)
        clients.emplace_back([&, i] {
            // The number in the name gives each thread a connection of its own, so the engine sees
            // eight clients and not one.
            EngineClient client(QStringLiteral("client%1").arg(i));
            const QString ds = openDataServer(client);
            for (int n = 0; n < kEach; ++n) {
                // Not checked here: a call that failed yields an empty reference, which the last
                // check of the test finds.
                const QVariantList out =
                    client
                        .call(ds, QStringLiteral("Get_NewRef"), {QStringLiteral("ORDER"), empty()})
                        .arguments();
                taken[i] << busValue(out.value(1)).plain().toString();
            }
            client.release(ds);
        });
    // The lists may be read only after all threads have ended.
    for (std::thread &t : clients)
        t.join();
    QSet<QString> distinct;
    for (const QStringList &refs : std::as_const(taken)) {
        EXPECT_EQ(refs.size(), kEach);
        for (const QString &r : refs)
            distinct.insert(r);
    }
    // 8 clients with 100 calls each must give 800 different texts.
    EXPECT_EQ(distinct.size(), kClients * kEach);
    EXPECT_FALSE(distinct.contains(QString()));
}

// One client keeps its object busy for three seconds while the other asks for something quick.
// Served in turn, the quick call would be answered only after the slow one had ended.
TEST_F(EngineTest, AClientIsNotHeldUpByAnotherClientsStatement)
{
    EngineClient slow(QStringLiteral("slow")), quick(QStringLiteral("quick"));
    const QString busy = openDataServer(slow);
    const QString free = openDataServer(quick);
    // client.call() waits for its reply, so the slow statement is sent as an asynchronous call and
    // the test goes on at once.
    QDBusMessage sleep = QDBusMessage::createMethodCall(
        QStringLiteral("org.quiv.Engine"), busy, interfaceOf(busy), QStringLiteral("Execute_SQL"));
    sleep << QStringLiteral("SELECT pg_sleep(3)");
    QDBusPendingCall pending = slow.bus().asyncCall(sleep, 60000);
    // Gives the slow statement time to reach the engine, so that the quick call really comes
    // second. The 200 ms leave most of the 3 seconds for the quick call.
    QThread::msleep(200);
    EXPECT_EQ(ok(quick.call(free, QStringLiteral("GetRst_Static"),
                            {QStringLiteral("SELECT 1 AS n"), noRows()}))
                  .value(0),
              true);
    // The proof of the test: the quick answer is there and the slow one is not. A quick call that
    // takes longer than the rest of the sleep fails here even if it was not held up.
    EXPECT_FALSE(pending.isFinished());
    // Waits for the end, so the slow statement is known to have succeeded and is not cut off when
    // its client goes.
    pending.waitForFinished();
    EXPECT_FALSE(pending.isError()) << pending.error().message().toStdString();
}

// Shows that the engine cleans up after a client that ends without releasing its object. That
// takes a process of its own, since ending a client in this one would run its destructor.
TEST_F(EngineTest, AKilledClientsObjectEndsAndItsSessionsClose)
{
    QProcess holder;
    // Starts this same program with the argument that main() looks for. The child inherits the
    // environment and with it the session bus of this test.
    holder.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--hold-an-object")});
    ASSERT_TRUE(holder.waitForReadyRead(60000)) << holder.readAllStandardError().toStdString();
    const QString path = QString::fromUtf8(holder.readLine()).trimmed();
    ASSERT_TRUE(path.startsWith(QStringLiteral("/org/quiv/Engine/clsDataServer/")));
    // The child prints its path after opening the connection, so the session must already be there
    // when the line has been read.
    EXPECT_EQ(engineSessions(), 1);

    // On Unix this is SIGKILL, which leaves the child no chance to release anything; the engine
    // can learn of it from the bus alone.
    holder.kill();
    holder.waitForFinished();
    EngineClient client;
    // The engine cleans up in its own time, so both signs are polled for up to 10 seconds. The
    // call is made only once no session is left. If that never happens, last() holds no error, and
    // both checks after the loop fail.
    QDeadlineTimer deadline(10000);
    while ((engineSessions() > 0
            || client.call(path, QStringLiteral("SQLBit"), {QStringLiteral("x")}).errorName()
                   != kUnknownObject)
           && !deadline.hasExpired())
        QThread::msleep(50);
    EXPECT_EQ(engineSessions(), 0);
    EXPECT_EQ(client.last().errorName(), kUnknownObject);
}

// The client that the test above kills: it opens a data server, names it and waits.
int holdAnObject()
{
    // Has to stay alive during the sleep below, as its connection is what keeps the object. The
    // replies are not checked here: a failed create prints an empty line, which the parent's check
    // of the path catches.
    EngineClient client;
    const QString path = client.create(QStringLiteral("clsDataServer"));
    client.call(path, QStringLiteral("Set_SysID"), {i32(1)});
    client.call(path, QStringLiteral("OpenCon_Data"));
    std::printf("%s\n", qPrintable(path));
    // Output to a pipe is buffered until the buffer is full or the program ends. Without the flush
    // the parent would wait its 60 seconds for a line that is still held back here.
    std::fflush(stdout);
    // Longer than the parent waits for the path, yet limited, so a child that is never killed ends
    // by itself.
    QThread::sleep(120);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Comes first because both ways out of main() need it: Qt's D-Bus connections rely on an
    // application object, and so does applicationFilePath(), with which the test finds this
    // program.
    QCoreApplication app(argc, argv);
    // Decided before gtest starts, so the child holds its object and does not run the tests, which
    // would start children of their own.
    if (argc > 1 && qstrcmp(argv[1], "--hold-an-object") == 0)
        return holdAnObject();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
