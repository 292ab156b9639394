// The engine's recordsets as the bus carries them: written into a message, read back on the other
// side of a real session bus (on-session-bus.sh), every kind of value as it went.
#include "engine/Wire.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusVirtualObject>
#include <QEventLoop>
#include <QtEndian>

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
    // Empty introspection XML is enough, since the tests build their calls by hand and do not go
    // through a generated proxy.
    QString introspect(const QString &) const override { return {}; }
    // Neither the interface nor the member name is looked at, so a call to this path by another
    // name is echoed in the same way.
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override
    {
        try {
            const Recordset rows =
                readRecordset(message.arguments().value(0).value<QDBusArgument>());
            // The reply is written anew from the decoded recordset and is not a copy of the bytes
            // received. A test that sends crafted arrays therefore gets back the engine's own form
            // of them.
            connection.send(message.createReply(QVariant::fromValue(wireRecordset(rows))));
        } catch (const BadArgument &e) {
            // The reader's message travels as the error text, which is what the refusal test
            // searches for its expected words.
            connection.send(message.createErrorReply(QDBusError::InvalidArgs, e.message()));
        }
        // True tells QtDBus that the message has been dealt with. With false it would answer the
        // caller with an error of its own.
        return true;
    }
};

// A recordset as a client could build it, right or wrong: the names, the row count and the
// columns as sent.
struct Crafted
{
    QStringList names;
    // Signed and independent of the columns, so a test can send -1 or a count that the arrays do
    // not match.
    qint32 rows = 0;
    QList<WireColumn> columns;
};

// The order and types of the fields set the D-Bus signature, so they have to follow what
// readRecordset expects. The operator below reads them in the same order.
QDBusArgument &operator<<(QDBusArgument &arg, const Crafted &c)
{
    arg.beginStructure();
    arg << c.names << c.rows << c.columns;
    arg.endStructure();
    return arg;
}

// Gives the tests a reply's column arrays as they stand, before readRecordset turns them into
// values.
const QDBusArgument &operator>>(const QDBusArgument &arg, Crafted &c)
{
    arg.beginStructure();
    arg >> c.names >> c.rows >> c.columns;
    arg.endStructure();
    return arg;
}

// Numbers packed in the interface's widest forms: little-endian, 8 or 4 bytes each.
QByteArray values(std::initializer_list<qint64> numbers)
{
    // Shifting puts the lowest byte first whatever the machine's own byte order. The cast to
    // unsigned keeps a negative number's two's complement bits: -2 becomes FE followed by seven FF
    // bytes.
    QByteArray bytes;
    for (const qint64 n : numbers)
        for (int i = 0; i < 8; ++i)
            bytes += char((quint64(n) >> (8 * i)) & 0xFF);
    return bytes;
}

// The same packing in 4 bytes, for the lengths of texts: 10 becomes 0A 00 00 00.
QByteArray lengths(std::initializer_list<quint32> numbers)
{
    QByteArray bytes;
    for (const quint32 n : numbers)
        for (int i = 0; i < 4; ++i)
            bytes += char((n >> (8 * i)) & 0xFF);
    return bytes;
}

// A column of text rows (each of the given kind), well formed.
WireColumn texts(const QList<std::pair<char, QByteArray>> &rows)
{
    // The column's own kind keeps its default and no numbers are added. A caller that needs a
    // certain column kind sets it afterwards, as the calendar test does with 7.
    WireColumn c;
    for (const auto &[kind, text] : rows) {
        c.kinds += kind;
        // The length counts bytes of the text as given, not characters, so "é" in UTF-8 counts 2.
        const quint32 n = quint32(text.size());
        c.lengths += lengths({n});
        c.text += text;
    }
    return c;
}

} // namespace

// The macro specialises a template of the global namespace and must stand outside any other. That
// is why the unnamed namespace is closed before it and opened again after it.
Q_DECLARE_METATYPE(Crafted)

namespace {

class Wire : public ::testing::Test
{
protected:
    // Runs once, before the first test of the suite, so the tests share one server connection and
    // one Echo.
    static void SetUpTestSuite()
    {
        // Registration gives QtDBus the stream operators of these types. It has to come before the
        // first message that carries one of them, or the argument cannot be marshalled.
        registerWireTypes();
        qDBusRegisterMetaType<Crafted>();
        // A connection of its own for the server, apart from the sessionBus() that the calls go
        // out on. QtDBus can deliver a call to a service on the same connection locally, and then
        // the messages would not cross the bus.
        QDBusConnection server =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("echo"));
        ASSERT_TRUE(server.isConnected());
        ASSERT_TRUE(server.registerService(kService));
        // Static because the connection keeps using the object after this function returns; a
        // plain local would be gone before the first call.
        static Echo echo;
        ASSERT_TRUE(server.registerVirtualObject(kPath, &echo));
    }

    // The reply to Echo with one argument.
    QDBusMessage echo(const QVariant &argument)
    {
        QDBusMessage call =
            QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Echo"));
        call << argument;
        // Asynchronous because Echo lives in this same thread. A blocking call would hold up the
        // event loop that has to run handleMessage, and would wait until it timed out.
        QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(call));
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        // The loop runs only if the reply is still outstanding. While it runs, the server side
        // handles the call and the watcher's finished signal ends it.
        if (!watcher.isFinished())
            loop.exec();
        // An error reply comes back in the same way as a good one, so callers check the type or
        // the error name themselves.
        return watcher.reply();
    }

    // A value is written twice and read twice on this path: here and in Echo on the way out, then
    // in Echo's reply and here on the way back.
    Recordset roundTrip(const Recordset &rows)
    {
        const QDBusMessage reply = echo(QVariant::fromValue(WireRecordset{rows}));
        // EXPECT and not ASSERT, because gtest's ASSERT macros leave by a plain return, which does
        // not compile in a function that returns a value.
        EXPECT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        EXPECT_EQ(reply.signature(), QLatin1String(kRecordsetSignature));
        return readRecordset(reply.arguments().value(0).value<QDBusArgument>());
    }
};

// Midnight unless a clock time is given: at(2030, 1, 1, 7, 5, 3, 250) is 07:05:03.250 on that day.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return naiveDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

bool same(const Variant &a, const Variant &b)
{
    // The type is compared first, so a Long 1 that came back as the Double 1.0 fails here,
    // whatever == makes of the two.
    if (a.type() != b.type())
        return false;
    // NaN is not equal to itself, so the comparison below would fail for a NaN that arrived as it
    // should.
    if (a.type() == Variant::Type::Double && std::isnan(a.toDouble()))
        return std::isnan(b.toDouble());
    // Equal values must also print the same.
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
    // The third column holds the values in reverse, so it opens with a date where the first opens
    // with an empty Variant. With 19 values, row 0 pairs value 0 with value 18, and row 9 holds
    // value 9 in both columns.
    for (qsizetype i = 0; i < values.size(); ++i)
        rows.append({values[i], Variant(qint64(i)), values[values.size() - 1 - i]});
    const Recordset sent = Recordset::fromRows(
        {QStringLiteral("Mixed"), QStringLiteral("Line"), QStringLiteral("Backwards")}, rows);

    const Recordset back = roundTrip(sent);
    ASSERT_EQ(back.FieldCount(), 3);
    EXPECT_EQ(back.FieldName(0), QStringLiteral("Mixed"));
    EXPECT_EQ(back.FieldName(2), QStringLiteral("Backwards"));
    ASSERT_EQ(back.RecordCount(), sent.RecordCount());
    // Compared cell by cell against the recordset that was sent, with the middle column's line
    // numbers showing whether rows changed places.
    for (int r = 0; r < sent.RecordCount(); ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_TRUE(same(back.value(r, c), sent.value(r, c)))
                << "row " << r << " column " << c << ": "
                << back.value(r, c).toString().toStdString() << " for "
                << sent.value(r, c).toString().toStdString();
}

TEST_F(Wire, ALargeRecordsetComesBackWhole)
{
    // Enough values for the columns to be made side by side; every column of its own kind and
    // widths, Nulls among them.
    QStringList names;
    for (int c = 0; c < 8; ++c)
        names << QStringLiteral("C%1").arg(c);
    QList<QList<Variant>> rows;
    // The columns need different widths. The first reaches 2999 and fits 2 bytes, while the last
    // shifts by 40 bits and needs more than 4. The amounts run from -150000 to 149900 scaled and
    // cross zero at row 1500. The dates advance by an hour and 7 seconds, so hours, minutes and
    // seconds all change. The x texts grow to 299 characters, past what a one-byte length can
    // hold, with an empty Variant at every fifth row.
    for (qint64 i = 0; i < 3000; ++i)
        rows.append({Variant(i), Variant(i % 7 ? Variant(i * 0.25) : Variant::null()),
                     Variant::currencyFromScaled(i * 100 - 150000), Variant(i % 2 == 0),
                     Variant(at(2026, 1, 1).addSecs(i * 3607)),
                     Variant(QStringLiteral("Agency €%1").arg(i)),
                     i % 5 ? Variant(QString(int(i % 300), QLatin1Char('x'))) : Variant(),
                     Variant(i << 40)});
    const Recordset sent = Recordset::fromRows(names, rows);
    const Recordset back = roundTrip(sent);
    ASSERT_EQ(back.FieldCount(), 8);
    ASSERT_EQ(back.RecordCount(), 3000);
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(back.FieldName(c), names[c]);
        // ASSERT stops at the first wrong cell; EXPECT could print up to 24,000 failures here.
        for (int r = 0; r < 3000; ++r)
            ASSERT_TRUE(same(back.value(r, c), sent.value(r, c)))
                << "row " << r << " column " << c << ": "
                << back.value(r, c).toString().toStdString();
    }
}

TEST_F(Wire, DatesAreReadInEveryFormTheyAreWritten)
{
    // Text and dates side by side in one column, as a client may send them.
    struct Case
    {
        const char *text;
        Variant read;
    };
    // Covers the day alone, T or a space before the time, optional milliseconds after T, a year
    // padded to four digits and a moment just before 1970. An empty text in a row of the date kind
    // reads as Null.
    const Case cases[] = {
        {"2026-12-19", Variant(at(2026, 12, 19))},
        {"2026-12-19T08:05:03", Variant(at(2026, 12, 19, 8, 5, 3))},
        {"2026-12-19 23:59:59", Variant(at(2026, 12, 19, 23, 59, 59))},
        {"2026-12-19T08:05:03.007", Variant(at(2026, 12, 19, 8, 5, 3, 7))},
        {"0999-01-02T00:00:00", Variant(at(999, 1, 2))},
        {"1969-12-31T23:59:59.999", Variant(at(1969, 12, 31, 23, 59, 59, 999))},
        {"", Variant::null()},
    };
    QList<std::pair<char, QByteArray>> rows;
    for (const Case &c : cases) {
        // Kind 7 is a date and kind 6 a text. Case i fills rows 2i and 2i + 1, and the text after
        // each date shows that the reader moved on by exactly the date's bytes: a slip of one
        // would garble "after ".
        rows.append({char(7), QByteArray(c.text)});
        rows.append({char(6), QByteArray("after ") + c.text});
    }
    const int count = int(rows.size());
    const QDBusMessage reply = echo(QVariant::fromValue(Crafted{{"A"}, count, {texts(rows)}}));
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    const Recordset back = readRecordset(reply.arguments().value(0).value<QDBusArgument>());
    ASSERT_EQ(back.RecordCount(), 2 * int(std::size(cases)));
    for (int i = 0; i < int(std::size(cases)); ++i) {
        EXPECT_TRUE(same(back.value(2 * i, 0), cases[i].read))
            << cases[i].text << " read as " << back.value(2 * i, 0).toString().toStdString();
        // For the empty date the neighbour is "after " alone, so a date of length 0 must not use
        // up any of the block.
        EXPECT_EQ(back.value(2 * i + 1, 0).toString(),
                  QStringLiteral("after ") + QString::fromLatin1(cases[i].text));
    }
}

TEST_F(Wire, TheArraysAreWrittenAsTheInterfaceSays)
{
    // Numbers little-endian whatever the machine, 8 bytes in a column with a Double, dates as
    // their milliseconds among the numbers, texts as UTF-8 with their lengths in bytes; a column
    // without numbers or texts sends those arrays empty.
    const Recordset sent = Recordset::fromRows(
        {QStringLiteral("Mixed"), QStringLiteral("Name"), QStringLiteral("Gone")},
        {{Variant(qint64(0x0102030405060708)), Variant(QStringLiteral("é")), Variant::null()},
         {Variant(1.0), Variant::null(), Variant()},
         {Variant(at(2026, 12, 19, 8, 5, 3)), Variant(QStringLiteral("ab")), Variant::null()},
         {Variant::currencyFromScaled(-2), Variant(QString()), Variant::null()}});
    const QDBusMessage reply = echo(QVariant::fromValue(WireRecordset{sent}));
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    // Read as Crafted to see the arrays themselves; a decoded recordset would not show how they
    // were laid out.
    Crafted wire;
    reply.arguments().value(0).value<QDBusArgument>() >> wire;
    ASSERT_EQ(wire.rows, 4);
    ASSERT_EQ(wire.columns.size(), 3);
    const WireColumn &mixed = wire.columns[0];
    EXPECT_EQ(mixed.kind, 3); // Long, as its first value
    // The Null in its second row does not change the column's kind, which stays that of its texts.
    EXPECT_EQ(wire.columns[1].kind, 6);
    // A column with nothing but Null and empty Variants is still given a kind, 6. It cannot be 0
    // or 1, which the reader refuses as a column's kind.
    EXPECT_EQ(wire.columns[2].kind, 6);
    // One byte a row: 3 Long, 4 Double, 7 date, 5 currency.
    EXPECT_EQ(mixed.kinds, QByteArray("\x03\x04\x07\x05", 4));
    // 0x3FF0000000000000 is the bit pattern of the Double 1.0, and -2 is the currency's scaled
    // number. The Double makes every row 8 bytes wide, though -2 would fit in one.
    EXPECT_EQ(mixed.values, values({0x0102030405060708, 0x3FF0000000000000,
                                    at(2026, 12, 19, 8, 5, 3).toMSecsSinceEpoch(), -2}));
    // Spelled out byte by byte, so that the order does not rest on the values() helper alone.
    EXPECT_EQ(mixed.values.left(8), QByteArray("\x08\x07\x06\x05\x04\x03\x02\x01", 8));
    EXPECT_TRUE(mixed.lengths.isEmpty());
    EXPECT_TRUE(mixed.text.isEmpty());
    const WireColumn &name = wire.columns[1];
    EXPECT_EQ(name.kinds, QByteArray("\x06\x01\x06\x06", 4));
    EXPECT_TRUE(name.values.isEmpty());
    // "é" takes 2 bytes, the Null 0, "ab" 2 and the empty text 0. The largest is 2, so one byte a
    // row is enough. The explicit size is needed because a literal without it would end at the
    // first zero byte.
    EXPECT_EQ(name.lengths, QByteArray("\x02\x00\x02\x00", 4));
    // The literal is split because a hex escape takes in every hex digit after it, and a and b are
    // hex digits.
    EXPECT_EQ(name.text, QByteArray("\xC3\xA9"
                                    "ab"));
    const WireColumn &gone = wire.columns[2];
    // Null is 1 and the empty Variant 0, so the two stay distinct even in a column that has no
    // values.
    EXPECT_EQ(gone.kinds, QByteArray("\x01\x00\x01\x01", 4));
    EXPECT_TRUE(gone.values.isEmpty());
    EXPECT_TRUE(gone.lengths.isEmpty());
    EXPECT_TRUE(gone.text.isEmpty());
}

// Each column in as few bytes as its values need: the kinds left out when every row is of the
// column's kind, the numbers and the texts' lengths as wide as the largest of them; and every
// value read back as it went.
TEST_F(Wire, EachColumnTakesTheFewestBytesItsValuesNeed)
{
    const auto longs = [](std::initializer_list<qint64> numbers) {
        QList<Variant> column;
        for (const qint64 n : numbers)
            column.append(Variant(n));
        return column;
    };
    const qint64 big = std::numeric_limits<qint64>::max(),
                 least = std::numeric_limits<qint64>::min();
    struct Case
    {
        const char *what;
        QList<Variant> column;
        bool kinds;      // a kind a row on the wire
        int valueWidth;  // bytes a row of values, 0 for none
        int lengthWidth; // bytes a row of lengths, 0 for none
    };
    // The Longs sit on either side of each signed limit: 127 and -128 fit one byte, 128 and -129
    // need two, 32768 and -32769 four, and 2^31 and -2^31 - 1 eight. Amounts narrow by their
    // scaled number, so 123456700 fits 4 bytes. Doubles stay at 8 however small they are. Lengths
    // are unsigned: 300 needs two bytes, and 70,000 euro signs of 3 bytes each make 210,000, which
    // needs four.
    const Case cases[] = {
        {"small Longs", longs({0, -1, 127, -128}), false, 1, 0},
        {"Longs past a byte", longs({128, -129, 5}), false, 2, 0},
        {"Longs past two bytes", longs({32768, -32769}), false, 4, 0},
        {"Longs past four bytes", longs({qint64(1) << 31, -(qint64(1) << 31) - 1}), false, 8, 0},
        {"the largest Longs", longs({big, least, 0}), false, 8, 0},
        {"Booleans", {Variant(true), Variant(false), Variant(true)}, false, 1, 0},
        {"amounts to the cent",
         {Variant::currencyFromScaled(-100), Variant::currencyFromScaled(123456700),
          Variant::currencyFromScaled(1)},
         false,
         4,
         0},
        {"the largest amounts",
         {Variant::currencyFromScaled(big), Variant::currencyFromScaled(-1234567891234)},
         false,
         8,
         0},
        {"small Doubles", {Variant(0.5), Variant(1.0), Variant(-0.0)}, false, 8, 0},
        {"a Long among Doubles", {Variant(1.5), Variant(qint64(1))}, true, 8, 0},
        {"Nulls among Longs", {Variant(qint64(1)), Variant::null(), Variant()}, true, 1, 0},
        {"dates",
         {Variant(at(2026, 12, 19)), Variant(at(1969, 12, 31, 23, 59, 59, 999)),
          Variant(at(1, 1, 1)), Variant(at(9999, 12, 31, 23, 59, 59, 999))},
         false,
         8,
         0},
        {"dates and Nulls", {Variant::null(), Variant(at(2030, 1, 1, 7, 5, 3, 250))}, true, 8, 0},
        {"texts",
         {Variant(QString()), Variant(QStringLiteral("a")),
          Variant(QStringLiteral("Ünïcode \u20ac and \U0001F34E"))},
         false,
         0,
         1},
        {"an empty text and a Null", {Variant(QString()), Variant::null()}, true, 0, 1},
        {"a text past 255 bytes", {Variant(QString(300, QLatin1Char('x'))), Variant()}, true, 0, 2},
        {"a text past 65,535 bytes",
         {Variant(QString(70000, QChar(0x20AC))), Variant(QStringLiteral("b"))},
         false,
         0,
         4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QList<QList<Variant>> rows;
        for (const Variant &v : c.column)
            rows.append({v});
        const Recordset sent = Recordset::fromRows({QStringLiteral("A")}, rows);
        const QDBusMessage reply = echo(QVariant::fromValue(WireRecordset{sent}));
        ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
        Crafted wire;
        reply.arguments().value(0).value<QDBusArgument>() >> wire;
        ASSERT_EQ(wire.columns.size(), 1);
        const WireColumn &w = wire.columns[0];
        const qsizetype n = c.column.size();
        // No kinds array at all when the rows share the column's kind. One Null, or one Long among
        // Doubles, brings back a byte for every row.
        EXPECT_EQ(w.kinds.size(), c.kinds ? n : 0);
        // Rows without a number still take their place. "Nulls among Longs" sends 3 bytes for 3
        // rows, so the number of row r lies at r times the width.
        EXPECT_EQ(w.values.size(), c.valueWidth * n);
        EXPECT_EQ(w.lengths.size(), c.lengthWidth * n);
        // The same reply is read a second time, now by the engine's reader, so the sizes and the
        // values are checked on one message.
        const Recordset back = readRecordset(reply.arguments().value(0).value<QDBusArgument>());
        ASSERT_EQ(back.RecordCount(), n);
        for (int r = 0; r < n; ++r)
            EXPECT_TRUE(same(back.value(r, 0), sent.value(r, 0))) << "row " << r;
    }
}

TEST_F(Wire, TheWidestFormsAreReadToo)
{
    // A client may send every row's kind and 8 bytes of number and 4 of length whatever they
    // hold, and a date as its text.
    WireColumn c;
    // The column says Long, but the kinds below name a Long, two dates and a text. Where kinds are
    // sent, the row's own kind decides.
    c.kind = 3;
    c.kinds = QByteArray("\x03\x07\x07\x06", 4);
    // Rows 1 and 3 send 0 to fill their places, as their values come from the text block.
    c.values = values({-5, 0, at(2026, 2, 3, 4, 5, 6).toMSecsSinceEpoch(), 0});
    // A date with a length is read from its text and one with length 0 from its milliseconds, so
    // row 1 is not taken for the start of 1970. The lengths add up to 12, the size of the text
    // block.
    c.lengths = lengths({0, 10, 0, 2});
    c.text = QByteArray("2026-12-19\xC3\xA9");
    const QDBusMessage reply = echo(QVariant::fromValue(Crafted{{"A"}, 4, {c}}));
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    const Recordset back = readRecordset(reply.arguments().value(0).value<QDBusArgument>());
    ASSERT_EQ(back.RecordCount(), 4);
    EXPECT_TRUE(same(back.value(0, 0), Variant(qint64(-5))));
    EXPECT_TRUE(same(back.value(1, 0), Variant(at(2026, 12, 19))));
    EXPECT_TRUE(same(back.value(2, 0), Variant(at(2026, 2, 3, 4, 5, 6))));
    EXPECT_TRUE(same(back.value(3, 0), Variant(QStringLiteral("é"))));
}

// Dates across the calendar travel as their milliseconds and come back as the days they are:
// leap days, century years, the first and last day of the years the text form holds, before
// and after 1970; and their texts, as a client may send them, are read as the same days.
TEST_F(Wire, EveryDayComesBackAsTheCalendarNamesIt)
{
    QList<QList<Variant>> rows;
    QStringList expected;
    QList<std::pair<char, QByteArray>> written;
    // Adds one entry to each of the three lists, so index i means the same moment in all of them.
    const auto add = [&](const QDate &day, const QTime &time) {
        rows.append({Variant(naiveDateTime(day, time))});
        // Milliseconds are written only when there are some: 5 ms after noon ends in
        // "12:00:00.005", while midnight ends in "00:00:00".
        expected.append(day.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('T')
                        + time.toString(time.msec() ? QStringLiteral("HH:mm:ss.zzz")
                                                    : QStringLiteral("HH:mm:ss")));
        written.append({char(7), expected.last().toLatin1()});
    };
    // The first and the last millisecond of a day, where a rounding slip would land on a
    // neighbouring day, and a small fraction that needs its leading zeros.
    const QTime clocks[] = {QTime(0, 0), QTime(23, 59, 59, 999), QTime(12, 0, 0, 5)};
    int step = 0;
    // Steps of 997 days fall on changing months and days of the month and give over 3,600 days
    // across the range. The three clocks take turns, one for each day.
    for (qint64 jd = QDate(1, 1, 1).toJulianDay(); jd <= QDate(9999, 12, 31).toJulianDay();
         jd += 997)
        add(QDate::fromJulianDay(jd), clocks[step++ % 3]);
    // Picked days that the steps may miss, each with all three clocks: both ends of the range,
    // leap days, the turn of February in century years without one, and the two days around the
    // epoch.
    for (const QDate &day : {QDate(1, 1, 1), QDate(1600, 2, 29), QDate(1700, 3, 1),
                             QDate(1900, 2, 28), QDate(1969, 12, 31), QDate(1970, 1, 1),
                             QDate(2000, 2, 29), QDate(2100, 3, 1), QDate(9999, 12, 31)})
        for (const QTime &time : clocks)
            add(day, time);
    const QDBusMessage reply = echo(
        QVariant::fromValue(WireRecordset{Recordset::fromRows({QStringLiteral("Day")}, rows)}));
    ASSERT_EQ(reply.type(), QDBusMessage::ReplyMessage) << reply.errorMessage().toStdString();
    Crafted wire;
    reply.arguments().value(0).value<QDBusArgument>() >> wire;
    ASSERT_EQ(wire.columns.size(), 1);
    const WireColumn &c = wire.columns[0];
    // An ASSERT because the loop below reads 8 bytes at i * 8 straight from the array, which must
    // hold them for every row.
    ASSERT_EQ(c.values.size(), rows.size() * 8);
    EXPECT_TRUE(c.lengths.isEmpty());
    // The expected number takes the date and clock as if they were UTC, so the milliseconds on the
    // wire do not depend on the machine's time zone.
    for (qsizetype i = 0; i < rows.size(); ++i)
        EXPECT_EQ(qFromLittleEndian<qint64>(c.values.constData() + i * 8),
                  QDateTime(rows[i][0].toDate().date(), rows[i][0].toDate().time(), Qt::UTC)
                      .toMSecsSinceEpoch())
            << expected[i].toStdString();
    // Read back as the days they are, from the milliseconds and from the texts.
    const Recordset back = readRecordset(reply.arguments().value(0).value<QDBusArgument>());
    // The same moments again, this time as text, so the server has to parse what it took from
    // milliseconds in the first call.
    WireColumn asTexts = texts(written);
    asTexts.kind = 7;
    const QDBusMessage asText =
        echo(QVariant::fromValue(Crafted{{"Day"}, int(written.size()), {asTexts}}));
    ASSERT_EQ(asText.type(), QDBusMessage::ReplyMessage) << asText.errorMessage().toStdString();
    const Recordset read = readRecordset(asText.arguments().value(0).value<QDBusArgument>());
    // Both counts are checked before the loop, which indexes the two recordsets and the rows with
    // the same i.
    ASSERT_EQ(back.RecordCount(), rows.size());
    ASSERT_EQ(read.RecordCount(), rows.size());
    for (int i = 0; i < back.RecordCount(); ++i) {
        EXPECT_EQ(back.value(i, 0).toDate(), rows[i][0].toDate()) << expected[i].toStdString();
        EXPECT_EQ(read.value(i, 0).toDate(), rows[i][0].toDate()) << expected[i].toStdString();
    }
}

TEST_F(Wire, NoRowsAndNoColumnsComeBackToo)
{
    // A recordset with no columns and one with columns but no rows are different cases: the second
    // has to keep its names.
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
    // Builds a column of kind 6 from arrays that need not agree. The kinds are sent, so the rows
    // can still be numbers or Booleans.
    const auto column = [](QByteArray kinds, QByteArray numbers = {}, QByteArray sizes = {},
                           QByteArray text = {}) {
        return WireColumn{6, kinds, numbers, sizes, text};
    };
    // The single Null row is valid in itself, which leaves the column's kind as the thing to
    // refuse.
    const auto typed = [](uchar kind) {
        WireColumn c;
        c.kind = kind;
        c.kinds = "\x01";
        return c;
    };
    // Well formed except for the date's text, so kinds and lengths give the reader no other reason
    // to refuse it.
    const auto date = [&](const char *text) {
        return Crafted{{"A"}, 1, {texts({{char(7), QByteArray(text)}})}};
    };
    const QByteArray one("\x03"), two("\x03\x03"), text("\x06"), nulls("\x01\x01");
    struct Case
    {
        const char *what;
        Crafted sent;
        const char *says;
    };
    // Some cases pass a simpler check and fail a finer one. Lengths 0xFFFFFFFF and 2 add up to 1
    // in 32 bits, which would seem to fit a block of 2 bytes, so the sum must be kept wider.
    // Lengths 2 and 1 match the 3 bytes of "aé", which are valid UTF-8 as a whole, but the first
    // row would end between the two bytes of "é". Sixteen bytes hold two whole numbers, yet do not
    // divide among 3 rows.
    const Case cases[] = {
        {"fewer kinds than rows", {{"A"}, 2, {column(one, values({1}))}}, "1 kinds for 2 rows"},
        {"more kinds than rows", {{"A"}, 1, {column(two, values({1, 2}))}}, "2 kinds for 1 rows"},
        {"a negative row count", {{"A"}, -1, {column({})}}, "of -1 rows"},
        {"an unknown kind", {{"A"}, 1, {column("\x09")}}, "no Variant kind"},
        {"a column of no kind", {{"A"}, 1, {typed(0)}}, "of the kind 0, not 2 to 7"},
        {"a column of Nulls as its kind", {{"A"}, 1, {typed(1)}}, "of the kind 1"},
        {"a column of an unknown kind", {{"A"}, 1, {typed(8)}}, "of the kind 8"},
        {"a number without values", {{"A"}, 1, {column(one)}}, "0 bytes of values"},
        {"values of no whole width",
         {{"A"}, 3, {column("\x03\x03\x03", values({1, 2}))}},
         "16 bytes of values for 3 rows"},
        {"a Double in fewer than 8 bytes",
         {{"A"}, 1, {column("\x04", values({1}).left(4))}},
         "4 bytes of values for 1 rows: 8 a row"},
        {"values not whole", {{"A"}, 1, {column(one, values({1}).left(7))}}, "7 bytes"},
        {"values for the rows and more",
         {{"A"}, 1, {column(one, values({1, 2}))}},
         "16 bytes of values"},
        {"a Boolean of 2", {{"A"}, 1, {column("\x02", values({2}))}}, "not 0 or 1"},
        {"a text without lengths", {{"A"}, 1, {column(text, {}, {}, "x")}}, "0 bytes of lengths"},
        {"lengths not whole",
         {{"A"}, 1, {column(text, {}, lengths({1}).left(3), "x")}},
         "3 bytes of lengths"},
        {"a length past the block",
         {{"A"}, 1, {column(text, {}, lengths({4}), "abc")}},
         "run past their 3 bytes"},
        {"a length that wraps around",
         {{"A"}, 2, {column("\x06\x06", {}, lengths({0xFFFFFFFF, 2}), "ab")}},
         "run past"},
        {"lengths short of the block",
         {{"A"}, 1, {column(text, {}, lengths({2}), "abc")}},
         "3 bytes of text and lengths of 2"},
        {"a length on a Null", {{"A"}, 2, {column(nulls, {}, lengths({1, 0}), "x")}}, "Row 1"},
        {"text and no text rows", {{"A"}, 1, {column("\x01", {}, {}, "x")}}, "has text"},
        {"no UTF-8", {{"A"}, 1, {column(text, {}, lengths({2}), "a\xFF")}}, "no UTF-8"},
        {"a text ending inside a character",
         {{"A"}, 2, {column("\x06\x06", {}, lengths({2, 1}), "a\xC3\xA9")}},
         "inside a character"},
        {"a date that is none", date("soon"), "no date"},
        {"a day the month lacks", date("2026-02-30"), "no date"},
        {"an hour past the day", date("2026-02-03T24:00:00"), "no date"},
        {"a date with a zone", date("2026-02-03T10:00:00+01:00"), "no date"},
        {"milliseconds after a space", date("2026-02-03 10:00:00.250"), "no date"},
        {"columns of other lengths",
         {{"A", "B"}, 2, {column(nulls), column("\x01")}},
         "1 kinds for 2 rows"},
        {"more columns than names", {{"A"}, 1, {column("\x01"), column("\x01")}}, "more columns"},
        {"fewer columns than names", {{"A", "B"}, 1, {column("\x01")}}, "names 2 columns"},
        {"rows and no columns", {{"A"}, 3, {}}, "names 1 columns and holds 0"},
    };
    for (const Case &c : cases) {
        const QDBusMessage reply = echo(QVariant::fromValue(c.sent));
        // EXPECT lets the remaining cases run after a failure, and c.what names the one that
        // failed.
        EXPECT_EQ(reply.errorName(), QStringLiteral("org.freedesktop.DBus.Error.InvalidArgs"))
            << c.what;
        // Only a part of the message has to match, but it carries the numbers of the case, so a
        // refusal for some other reason does not pass.
        EXPECT_TRUE(reply.errorMessage().contains(QLatin1String(c.says)))
            << c.what << ": " << reply.errorMessage().toStdString();
    }
}

int main(int argc, char **argv)
{
    // Must exist before the first test, since the D-Bus connections and the event loop in echo()
    // depend on the application object.
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
