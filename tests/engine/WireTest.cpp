// The engine's recordsets as the bus carries them: written into a message, read back on the other
// side of a real session bus (on-session-bus.sh), every kind of value as it went.
#include "engine/Wire.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusVirtualObject>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quiv;
using namespace quiv::engine;

namespace {

const QString kService = QStringLiteral("org.quiv.WireTest");
const QString kPath = QStringLiteral("/echo");
const QString kInterface = QStringLiteral("org.quiv.WireTest");

// Answers Echo with the recordset it read, or InvalidArgs with the reader's refusal.
class Echo : public QDBusVirtualObject
{
public:
    QString introspect(const QString &) const override { return {}; }
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        try {
            const Recordset rows =
                readRecordset(message.arguments().value(0).value<QDBusArgument>());
            connection.send(message.createReply(QVariant::fromValue(WireRecordset{rows})));
        } catch (const BadArgument &e) {
            connection.send(message.createErrorReply(QDBusError::InvalidArgs, e.message()));
        }
        return true;
    }
};

// A recordset as a client could build it, right or wrong: the names and the columns as sent.
struct Crafted
{
    QStringList names;
    QList<WireColumn> columns;
};

QDBusArgument &operator<<(QDBusArgument &arg, const Crafted &c)
{
    arg.beginStructure();
    arg << c.names << c.columns;
    arg.endStructure();
    return arg;
}

const QDBusArgument &operator>>(const QDBusArgument &arg, Crafted &c)
{
    arg.beginStructure();
    arg >> c.names >> c.columns;
    arg.endStructure();
    return arg;
}

} // namespace

Q_DECLARE_METATYPE(Crafted)

namespace {

class Wire : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        registerWireTypes();
        qDBusRegisterMetaType<Crafted>();
        QDBusConnection server =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("echo"));
        ASSERT_TRUE(server.isConnected());
        ASSERT_TRUE(server.registerService(kService));
        static Echo echo;
        ASSERT_TRUE(server.registerVirtualObject(kPath, &echo));
    }

    // The reply to Echo with one argument.
    QDBusMessage echo(const QVariant &argument)
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Echo"));
        call << argument;
        QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(call));
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        if (!watcher.isFinished())
            loop.exec();
        return watcher.reply();
    }

    Recordset roundTrip(const Recordset &rows)
    {
        const QDBusMessage reply = echo(QVariant::fromValue(WireRecordset{rows}));
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        EXPECT_EQ(reply.signature(), QLatin1String(kRecordsetSignature));
        return readRecordset(reply.arguments().value(0).value<QDBusArgument>());
    }
};

QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return naiveDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

bool same(const Variant &a, const Variant &b)
{
    if (a.type() != b.type())
        return false;
    if (a.type() == Variant::Type::Double && std::isnan(a.toDouble()))
        return std::isnan(b.toDouble());
    return a == b && a.toString() == b.toString();
}

} // namespace

TEST_F(Wire, EveryKindOfValueComesBackAsItWent)
{
    // One column of each kind and one that mixes them, row by row.
    const QList<Variant> values{
        Variant(),
        Variant::null(),
        Variant(true),
        Variant(false),
        Variant(qint64(0)),
        Variant(qint64(-1)),
        Variant(std::numeric_limits<qint64>::max()),
        Variant(std::numeric_limits<qint64>::min()),
        Variant(0.5),
        Variant(-1e300),
        Variant(std::numeric_limits<double>::quiet_NaN()),
        Variant::currencyFromScaled(-1234567891234),
        Variant::currencyFromScaled(1),
        Variant(QString()),
        Variant(QStringLiteral("Ünïcode \u20ac and \U0001F34E")),
        Variant(QStringLiteral("tab\tline\nend")),
        Variant(at(2026, 12, 19)),
        Variant(at(1999, 2, 28, 23, 59, 58)),
        Variant(at(2030, 1, 1, 7, 5, 3, 250)),
    };
    QList<QList<Variant>> rows;
    for (qsizetype i = 0; i < values.size(); ++i)
        rows.append({values[i], Variant(qint64(i)), values[values.size() - 1 - i]});
    const Recordset sent = Recordset::fromRows(
        {QStringLiteral("Mixed"), QStringLiteral("Line"), QStringLiteral("Backwards")}, rows);

    const Recordset back = roundTrip(sent);
    ASSERT_EQ(back.FieldCount(), 3);
    EXPECT_EQ(back.FieldName(0), QStringLiteral("Mixed"));
    EXPECT_EQ(back.FieldName(2), QStringLiteral("Backwards"));
    ASSERT_EQ(back.RecordCount(), sent.RecordCount());
    for (int r = 0; r < sent.RecordCount(); ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_TRUE(same(back.value(r, c), sent.value(r, c)))
                << "row " << r << " column " << c << ": "
                << back.value(r, c).toString().toStdString() << " for "
                << sent.value(r, c).toString().toStdString();
}

TEST_F(Wire, DatesAreReadInEveryFormTheyAreWritten)
{
    // Text and dates side by side in one column, as a client may send them.
    struct Case
    {
        const char *text;
        Variant read;
    };
    const Case cases[] = {
        {"2026-12-19", Variant(at(2026, 12, 19))},
        {"2026-12-19T08:05:03", Variant(at(2026, 12, 19, 8, 5, 3))},
        {"2026-12-19 23:59:59", Variant(at(2026, 12, 19, 23, 59, 59))},
        {"2026-12-19T08:05:03.007", Variant(at(2026, 12, 19, 8, 5, 3, 7))},
        {"0999-01-02T00:00:00", Variant(at(999, 1, 2))},
        {"", Variant::null()},
    };
    WireColumn column;
    for (const Case &c : cases) {
        column.kinds += char(7);
        column.texts << QString::fromLatin1(c.text);
        column.kinds += char(6);
        column.texts << QStringLiteral("after ") + QString::fromLatin1(c.text);
    }
    const QDBusMessage reply = echo(QVariant::fromValue(Crafted{{"A"}, {column}}));
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    const Recordset back = readRecordset(reply.arguments().value(0).value<QDBusArgument>());
    ASSERT_EQ(back.RecordCount(), 2 * int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        EXPECT_TRUE(same(back.value(2 * i, 0), cases[i].read))
            << cases[i].text << " read as " << back.value(2 * i, 0).toString().toStdString();
        EXPECT_EQ(back.value(2 * i + 1, 0).toString(),
                  QStringLiteral("after ") + QString::fromLatin1(cases[i].text));
    }
}

TEST_F(Wire, NoRowsAndNoColumnsComeBackToo)
{
    const Recordset none = roundTrip(Recordset());
    EXPECT_EQ(none.FieldCount(), 0);
    EXPECT_EQ(none.RecordCount(), 0);
    const Recordset named =
        roundTrip(Recordset::fromRows({QStringLiteral("A"), QStringLiteral("B")}, {}));
    EXPECT_EQ(named.FieldCount(), 2);
    EXPECT_EQ(named.FieldName(1), QStringLiteral("B"));
    EXPECT_EQ(named.RecordCount(), 0);
}

TEST_F(Wire, AColumnThatDoesNotAddUpIsRefused)
{
    const auto column = [](const char *kinds, QList<qlonglong> numbers = {},
                           QList<double> fractions = {}, QStringList texts = {}) {
        return WireColumn{QByteArray(kinds), numbers, fractions, texts};
    };
    struct Case
    {
        const char *what;
        Crafted sent;
        const char *says;
    };
    const Case cases[] = {
        {"a kind without its value", {{"A"}, {column("\x03\x03", {1})}}, "fewer numbers"},
        {"a text missing", {{"A"}, {column("\x06\x07", {}, {}, {"x"})}}, "fewer texts"},
        {"a fraction missing", {{"A"}, {column("\x04")}}, "fewer fractions"},
        {"a value no kind names", {{"A"}, {column("\x03", {1, 2})}}, "more values"},
        {"an unknown kind", {{"A"}, {column("\x09")}}, "no Variant kind"},
        {"a Boolean of 2", {{"A"}, {column("\x02", {2})}}, "not 0 or 1"},
        {"a date that is none", {{"A"}, {column("\x07", {}, {}, {"soon"})}}, "no date"},
        {"a day the month lacks", {{"A"}, {column("\x07", {}, {}, {"2026-02-30"})}}, "no date"},
        {"an hour past the day",
         {{"A"}, {column("\x07", {}, {}, {"2026-02-03T24:00:00"})}},
         "no date"},
        {"a date with a zone",
         {{"A"}, {column("\x07", {}, {}, {"2026-02-03T10:00:00+01:00"})}},
         "no date"},
        {"milliseconds after a space",
         {{"A"}, {column("\x07", {}, {}, {"2026-02-03 10:00:00.250"})}},
         "no date"},
        {"columns of other lengths",
         {{"A", "B"}, {column("\x01\x01"), column("\x01")}},
         "holds 1 rows"},
        {"more columns than names", {{"A"}, {column("\x01"), column("\x01")}}, "more columns"},
        {"fewer columns than names", {{"A", "B"}, {column("\x01")}}, "names 2 columns"},
    };
    for (const Case &c : cases) {
        const QDBusMessage reply = echo(QVariant::fromValue(c.sent));
        EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"))
            << c.what;
        EXPECT_TRUE(reply.errorMessage().contains(QLatin1String(c.says)))
            << c.what << ": " << reply.errorMessage().toStdString();
    }
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
