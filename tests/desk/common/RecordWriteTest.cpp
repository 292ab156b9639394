/*
 * Runs writeRecord against a real table and checks everything a save can leave behind: the
 * returned key, the message shown, the focus request, the two reference texts and the busy
 * pointer. The first test walks a table of outcomes through one loop, and the second covers a
 * database error that is neither a refusal nor a taken reference. writeRecord changes the focus
 * and both texts in place, so each run starts from fresh values.
 */
#include "desk/common/RecordWrite.h"
#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "tests/desk/common/CommonFixture.h"

using namespace quiv;
using namespace quiv::desk::common;
using namespace quiv::test;

namespace {

using RecordWrite = CommonDb;

// The parties' table of these tests, party 7 stored; a write adds one by its key.
std::function<qint64(qint64)> partyTable(TestSchemas &db, clsDataServer &data)
{
    // The primary key is what makes the clash: inserting 7 a second time violates it, while 8 goes
    // in and comes back through RETURNING.
    db.data_db().execute(QStringLiteral("CREATE TABLE tblParty (PartyID bigint PRIMARY KEY)"));
    db.data_db().execute(QStringLiteral("INSERT INTO tblParty VALUES (7)"));
    // The returned function holds data by reference, so it must not outlive the server it was made
    // with.
    return [&data](qint64 key) {
        return data.connection()
            .query(QStringLiteral("INSERT INTO tblParty VALUES ($1) RETURNING PartyID"), {key})
            .Fields(0)
            .toLong();
    };
}

const QString kInUse = QStringLiteral("This Party No is already in use. Please select another!");

} // namespace

// The table is created once and keeps its rows through the loop, so key 8 can be written by one
// case only; a second one would be told as already in use.
TEST_F(RecordWrite, AWrittenReferenceIsKeptAndARefusalOrAReferenceTakenMeanwhileIsToldAtItsBox)
{
    const auto addParty = partyTable(db, *data);
    struct Case
    {
        const char *name;
        std::function<qint64()> write;
        std::optional<qint64> key;
        QString shown;          // empty: nothing is shown
        FocusRequest focus;     // where the focus goes; "kept" when it stays where it was
        const char *shownAfter; // the reference box's text after the save
        const char *loadedAfter;
    };
    // A marker no case asks for as its box: the focus starts with it, so finding it afterwards
    // shows that writeRecord left the focus alone.
    const FocusRequest kept{QStringLiteral("kept"), 0};
    // Every case starts with " p8 " in the box and "P7" as loaded. A write turns both into "P8",
    // trimmed and in capitals; a refusal leaves both as they were; a taken reference puts the
    // loaded "P7" back into the box.
    const QList<Case> cases{
        {"written", [&] { return addParty(8); }, 8, {}, kept, "P8", "P8"},
        {"refused, its box named",
         []() -> qint64 {
             throw FieldRefusal{QStringLiteral("Party No cannot be blank!"),
                                QStringLiteral("txtFields"), 3};
         },
         std::nullopt,
         QStringLiteral("Party No cannot be blank!"),
         {QStringLiteral("txtFields"), 3},
         " p8 ",
         "P7"},
        {"refused, no box",
         []() -> qint64 {
             throw FieldRefusal{QStringLiteral("Party not on file!"), {}, 0};
         },
         std::nullopt, QStringLiteral("Party not on file!"), kept, " p8 ", "P7"},
        {"the reference stored meanwhile",
         [&] { return addParty(7); },
         std::nullopt,
         kInUse,
         {QStringLiteral("txtFields"), 0},
         "P7",
         "P7"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.clear();
        pointer.clear();
        FocusRequest focus = kept;
        QString shown = QStringLiteral(" p8 ");
        QString loaded = QStringLiteral("P7");
        const std::optional<qint64> key = writeRecord(
            services(), c.write, {kInUse, {QStringLiteral("txtFields"), 0}, shown, loaded}, focus);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(dialogs.texts(), c.shown.isEmpty() ? QStringList() : QStringList{c.shown});
        EXPECT_EQ(focus.array, c.focus.array);
        EXPECT_EQ(focus.index, c.focus.index);
        EXPECT_EQ(shown, QLatin1String(c.shownAfter));
        EXPECT_EQ(loaded, QLatin1String(c.loadedAfter));
        // Busy while it writes; back to the arrow only where the save ends here.
        ASSERT_FALSE(pointer.isEmpty());
        EXPECT_TRUE(pointer.first());
        EXPECT_EQ(pointer.last(), c.key.has_value());
    }
}

TEST_F(RecordWrite, AnyOtherFailureIsToldByItsTextAndTheReferenceStays)
{
    FocusRequest focus{QStringLiteral("kept"), 0};
    QString shown = QStringLiteral(" p8 ");
    QString loaded = QStringLiteral("P7");
    const std::optional<qint64> key = writeRecord(
        services(),
        [&]() -> qint64 {
            // The statement throws, so the return below is not reached and no key comes back.
            data->connection().execute(QStringLiteral("UPDATE tblNoSuchTable SET x = 1"));
            return 1;
        },
        {kInUse, {QStringLiteral("txtFields"), 0}, shown, loaded}, focus);
    EXPECT_FALSE(key.has_value());
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_NE(dialogs.texts().first(), kInUse);
    // PostgreSQL folds unquoted names to lower case, so its error text has tblnosuchtable.
    EXPECT_TRUE(dialogs.texts().first().contains(QLatin1String("tblnosuchtable")));
    EXPECT_EQ(focus.array, QStringLiteral("kept"));
    EXPECT_EQ(shown, QStringLiteral(" p8 "));
    EXPECT_EQ(loaded, QStringLiteral("P7"));
    EXPECT_FALSE(pointer.last());
}
