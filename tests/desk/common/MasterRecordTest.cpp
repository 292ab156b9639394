/*
 * Checks the shared parts of record windows: deleting a record, holding it for a save, the command
 * bar, masked boxes, text limits and the reading of rows. The fixture adds a tblParty with record
 * 7 and a tblPartyUse whose rows keep that record from being deleted. A delete can be refused
 * before its question and again after the answer, and the reason is shown in the scripted dialogs.
 * A save is refused by a thrown FieldRefusal that carries the message. The plain TEST cases work
 * without the database.
 */
#include "desk/common/MasterRecord.h"
#include "dataserver/PgConnection.h"
#include "desk/common/AnyRow.h"
#include "desk/common/MasterRecordQueries.h"
#include "desk/common/MasterRecordWidgets.h"
#include "desk/common/RecordCommands.h"
#include "tests/desk/common/CommonFixture.h"

using namespace quiv;
using namespace quiv::desk::common;
using namespace quiv::test;

namespace {

class MasterRecord : public CommonDb
{
protected:
    // The base SetUp comes first, since the statements after it need the test database to be
    // ready.
    void SetUp() override
    {
        CommonDb::SetUp();
        db.data_db().execute(QStringLiteral("CREATE TABLE tblParty (PartyID bigint PRIMARY KEY)"));
        db.data_db().execute(QStringLiteral("CREATE TABLE tblPartyUse (PartyID bigint)"));
        db.data_db().execute(QStringLiteral("INSERT INTO tblParty VALUES (7)"));
    }

    // Describes the delete as data and three callbacks. Each callback gets the connection to work
    // on, so that the check, the row lock and the delete can run on the same one.
    RecordDelete partyDelete()
    {
        RecordDelete d;
        d.table = QStringLiteral("tblParty");
        d.id = 7;
        d.question = QStringLiteral("Do you want to delete this Party?");
        // A text returned here refuses the delete and is what the user sees; nullopt lets the
        // delete go on.
        d.keptBy = [](PgConnection &c) -> std::optional<QString> {
            if (c.query(QStringLiteral("SELECT 1 FROM tblPartyUse WHERE PartyID = 7")).eof())
                return std::nullopt;
            return QStringLiteral("Party cannot be deleted because it is in use!");
        };
        // FOR UPDATE holds the row until the transaction ends, so no other transaction can change
        // or delete it in between.
        d.lockRow = [](PgConnection &c) {
            c.query(QStringLiteral("SELECT PartyID FROM tblParty WHERE PartyID = 7 FOR UPDATE"));
        };
        d.deleteRow = [](PgConnection &c) {
            c.execute(QStringLiteral("DELETE FROM tblParty WHERE PartyID = 7"));
        };
        return d;
    }

    bool partyThere()
    {
        return dataValue(QStringLiteral("SELECT count(*) FROM tblParty")).toLong() != 0;
    }
};

} // namespace

TEST(MaskedBoxes, AStoredValueIsShownInItsMaskWhereItFitsOrItsDigitsDo)
{
    const QString phone = QStringLiteral("(###) ###-####");
    struct Case
    {
        const char *stored;
        MaskBlanks blanks;
        const char *mask; // the mask the box keeps
        const char *text;
    };
    // The mask has ten digit places. A value that does not fit as stored, but has exactly ten
    // digits and no letter, is laid into the mask: 5551234567 becomes (555) 123-4567. Otherwise
    // the box loses its mask, so that nothing of the value is hidden or cut: 123-4567 has seven
    // digits and 1 (555) 123-4567 has eleven.
    const Case cases[] = {
        {"", MaskBlanks::Space, "(###) ###-####", ""},
        {"(555) 123-4567", MaskBlanks::Space, "(###) ###-####", "(555) 123-4567"},
        {"(555) 123-45  ", MaskBlanks::Space, "(###) ###-####", "(555) 123-45  "},
        // "_" stands for a blank only where the form takes it so.
        {"(555) 123-45__", MaskBlanks::SpaceOrUnderscore, "(###) ###-####", "(555) 123-45__"},
        {"(555) 123-45__", MaskBlanks::Space, "", "(555) 123-45__"},
        {"5551234567", MaskBlanks::Space, "(###) ###-####", "(555) 123-4567"},
        {"555-123-4567", MaskBlanks::SpaceOrUnderscore, "(###) ###-####", "(555) 123-4567"},
        {"555.123.4567", MaskBlanks::Space, "(###) ###-####", "(555) 123-4567"},
        // Too few or too many digits, or a letter: shown as stored, without the mask.
        {"123-4567", MaskBlanks::Space, "", "123-4567"},
        {"1 (555) 123-4567", MaskBlanks::Space, "", "1 (555) 123-4567"},
        {"555-CALL-NOW", MaskBlanks::Space, "", "555-CALL-NOW"},
    };
    for (const Case &c : cases) {
        const MaskedBox box = maskedForShow(phone, QLatin1String(c.stored), c.blanks);
        EXPECT_EQ(box.mask, QLatin1String(c.mask)) << c.stored;
        EXPECT_EQ(box.text, QLatin1String(c.text)) << c.stored;
    }
    // A box without a mask shows any value.
    const MaskedBox plain = maskedForShow({}, QStringLiteral("12-AB"), MaskBlanks::Space);
    EXPECT_EQ(plain.mask, QString());
    EXPECT_EQ(plain.text, QStringLiteral("12-AB"));
}

TEST(MaskedTyping, ABoxWithNoDigitTypedHoldsNothing)
{
    struct Case
    {
        const char *mask;
        const char *typed;
        const char *held;
    };
    // One digit is enough for the typed text to be held as it is, unfilled places included. With
    // no digit at all, a masked box holds an empty text, not the bare punctuation.
    const Case cases[] = {
        {"(###)###-####", "(555)123-4567", "(555)123-4567"},
        {"(###)###-####", "(5__)___-____", "(5__)___-____"},
        {"(###)###-####", "(___)___-____", ""}, // the empty mask alone
        {"(###)###-####", "", ""},
        {"", "none", "none"}, // a box without a mask keeps any text
    };
    for (const Case &c : cases) {
        // The box starts with "old", so a case that ends empty shows that the former text was
        // really replaced.
        MaskedBox box{QLatin1String(c.mask), QStringLiteral("old")};
        typeIntoMasked(box, QLatin1String(c.typed));
        EXPECT_EQ(box.text, QLatin1String(c.held)) << c.typed;
        EXPECT_EQ(box.mask, QLatin1String(c.mask)) << c.typed;
    }
}

TEST_F(MasterRecord, ARecordInUseOrLockedElsewhereIsNotDeletedAndNothingIsAsked)
{
    // No answer is queued, and the texts below hold the refusal alone: the question was not put.
    db.data_db().execute(QStringLiteral("INSERT INTO tblPartyUse VALUES (7)"));
    EXPECT_FALSE(deleteRecord(services(), partyDelete()));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("Party cannot be deleted because it is in use!")});

    // The use is removed first, so that only bob's lock is left to refuse the delete.
    db.data_db().execute(QStringLiteral("DELETE FROM tblPartyUse"));
    dialogs.clear();
    lockElsewhere(QStringLiteral("tblParty"), 7, QStringLiteral("bob"), false);
    EXPECT_FALSE(deleteRecord(services(), partyDelete()));
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Record locked by bob.")});
    EXPECT_TRUE(partyThere());
}

TEST_F(MasterRecord, ARowThatComesWhileTheUserIsAskedKeepsTheRecord)
{
    // Another workstation uses the record while the question is on screen.
    dialogs.onShown([this](const ScriptedDialogs::Shown &shown) {
        // The check before the question has passed by now, so only a second check after the answer
        // can find this row. The test on the kind keeps the refusal shown later from inserting
        // another one.
        if (shown.kind == ScriptedDialogs::Shown::YesNo)
            db.data_db().execute(QStringLiteral("INSERT INTO tblPartyUse VALUES (7)"));
    });
    dialogs.queueYes();
    EXPECT_FALSE(deleteRecord(services(), partyDelete()));
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Do you want to delete this Party?"),
                                            QStringLiteral("Party cannot be deleted because it is "
                                                           "in use!")}));
    EXPECT_TRUE(partyThere());
    // The values recorded end with false, although the delete was refused halfway.
    EXPECT_EQ(pointer, (QList<bool>{true, false}));
}

TEST_F(MasterRecord, AnAnsweredDeleteRemovesTheRecord)
{
    // The No comes first because the Yes after it needs the record to be still there.
    dialogs.queueNo();
    EXPECT_FALSE(deleteRecord(services(), partyDelete()));
    EXPECT_TRUE(partyThere());

    dialogs.queueYes();
    EXPECT_TRUE(deleteRecord(services(), partyDelete()));
    EXPECT_FALSE(partyThere());
}

TEST_F(MasterRecord, ASaveHoldsTheRecordOnlyWhenNoOtherUserHasItAndItIsStillThere)
{
    const desk::common::Services s = services();
    PgConnection &c = data->connection();
    // Locks the row and tells whether it is there; a false makes holdForSave refuse with the "not
    // on file" message.
    const auto lockParty = [](PgConnection &conn) {
        return !conn.query(QStringLiteral("SELECT PartyID FROM tblParty WHERE PartyID = 7 FOR "
                                          "UPDATE"))
                    .eof();
    };
    // Makes one attempt to hold the record and gives the message of its refusal, or an empty text
    // when the record was held.
    const auto refusalOf = [&]() -> QString {
        try {
            perform(c, [&] {
                holdForSave(s, QStringLiteral("tblParty"), 7, QStringLiteral("Party not on file!"),
                            lockParty);
            });
        } catch (const FieldRefusal &r) {
            return r.message;
        }
        return {};
    };
    // A successful hold enters one lock for ann, and the entry is still there after perform has
    // returned.
    EXPECT_EQ(refusalOf(), QString());
    EXPECT_EQ(dataValue(QStringLiteral("SELECT count(*) FROM tblRecordLocks WHERE TableName = "
                                       "'tblParty' AND UserName = 'ann'"))
                  .toLong(),
              1);

    // Only the record goes, while nobody else has it locked, so the refusal must come from
    // lockParty finding no row.
    db.data_db().execute(QStringLiteral("DELETE FROM tblParty"));
    EXPECT_EQ(refusalOf(), QStringLiteral("Party not on file!"));

    db.data_db().execute(QStringLiteral("INSERT INTO tblParty VALUES (7)"));
    // Ann's lock from the first attempt has to go before bob's is entered, so that the record is
    // in his hands alone.
    releaseEditLock(s, QStringLiteral("tblParty"), Variant(qint64(7)));
    lockElsewhere(QStringLiteral("tblParty"), 7, QStringLiteral("bob"), false);
    EXPECT_EQ(refusalOf(), QStringLiteral("Record locked by bob."));
}

TEST(RecordCommands, TheBarPutsNewWhereTheFormHasItAndEachCommandTellsTheWindowWhatFollows)
{
    using NewAt = EntryForm::NewAt;
    // Puts each command's index before its caption. The index belongs to the command and not to
    // its place: New is 2 whether it stands first or after Delete.
    const auto captions = [](const QList<EntryForm::Command> &commands) {
        QStringList bar;
        for (const EntryForm::Command &c : commands)
            bar.append(QString::number(c.index) + u' ' + c.caption);
        return bar;
    };
    const struct
    {
        NewAt at;
        // An indent of 2 puts two spaces before the caption, in addition to the one that
        // `captions` adds after the index.
        int indent;
        QStringList bar;
    } cases[] = {
        {NewAt::First,
         0,
         {"2 &New Party", "0 &Save and Close", "1 &Delete", "3 &UnDo", "4 Search &Grid",
          "5 Hard Co&py"}},
        {NewAt::AfterDelete,
         0,
         {"0 &Save and Close", "1 &Delete", "2 &New Party", "3 &UnDo", "4 Search &Grid",
          "5 Hard Co&py"}},
        {NewAt::AfterDelete,
         2,
         {"0   &Save and Close", "1   &Delete", "2   &New Party", "3   &UnDo", "4   Search &Grid",
          "5   Hard Co&py"}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(captions(EntryForm::recordCommands(QStringLiteral("&New Party"), c.at, c.indent)
                           << EntryForm::hardCopyCommand(c.indent)),
                  c.bar)
            << c.indent;
    for (const EntryForm::Command &c : EntryForm::recordCommands(QStringLiteral("&New Party")))
        EXPECT_TRUE(c.shown && c.icon != EntryForm::kNoIcon) << c.index;
    // The last argument lists the commands to hide. A hidden command is told by its `shown` flag,
    // so the loop has to test it.
    QStringList shown;
    for (const EntryForm::Command &c : EntryForm::recordCommands(
             QStringLiteral("&New Party"), NewAt::First, 0, {kUnDo, kSearchGrid}))
        if (c.shown)
            shown.append(c.caption);
    EXPECT_EQ(shown, (QStringList{"&New Party", "&Save and Close", "&Delete"}));

    EXPECT_EQ(formAfter(RecordAfter::Stay), EntryForm::After::Stay);
    EXPECT_EQ(formAfter(RecordAfter::Hide), EntryForm::After::Hide);
    EXPECT_EQ(formAfter(RecordAfter::Unload), EntryForm::After::Close);
}

TEST(RecordCommands, ABoxIsFoundInItsControlArrayByItsObject)
{
    QObject a, b, other;
    // The empty place in the middle still counts: b is at 2, not 1. An object that is not in the
    // array gives -1.
    const std::array<QObject *, 3> boxes{&a, nullptr, &b};
    EXPECT_EQ(indexIn(boxes, &a), 0);
    EXPECT_EQ(indexIn(boxes, &b), 2);
    EXPECT_EQ(indexIn(boxes, &other), -1);
}

TEST_F(MasterRecord, AListIsReadAsNameThenKeyAndARowThatNamesTheRecordIsFound)
{
    PgConnection &c = data->connection();
    // The query must select the name first and the key second. The key arrives as text, "7",
    // although the column is a bigint.
    const QList<ListRow> rows = listRows(
        c.query(QStringLiteral("SELECT 'Party ' || PartyID, PartyID FROM tblParty ORDER BY 1")));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].key, QStringLiteral("7"));
    EXPECT_EQ(rows[0].name, QStringLiteral("Party 7"));

    const QString uses = QStringLiteral("SELECT 1 FROM tblPartyUse WHERE PartyID = $1 LIMIT 1");
    // The same query gives no row now and one row after the insert, so the answer follows the
    // table.
    EXPECT_FALSE(anyRow(c, uses, {qint64(7)}));
    db.data_db().execute(QStringLiteral("INSERT INTO tblPartyUse VALUES (7)"));
    EXPECT_TRUE(anyRow(c, uses, {qint64(7)}));
}

TEST_F(MasterRecord, AFlagIsSetByAnyValueButZeroAndADateColumnMayHoldNone)
{
    const Recordset r = data->connection().query(
        QStringLiteral("SELECT -1 AS yes, 0 AS no, NULL::int AS unset, "
                       "TIMESTAMP '2026-03-07 00:00' AS day, NULL::timestamp AS noday"));
    // -1 counts as set. A null and a column that the result does not have both read as not set,
    // without an error.
    EXPECT_TRUE(flagOf(r, "yes"));
    EXPECT_FALSE(flagOf(r, "no"));
    EXPECT_FALSE(flagOf(r, "unset"));
    EXPECT_FALSE(flagOf(r, "missing"));
    EXPECT_EQ(dateOf(r, "day"), QDateTime(QDate(2026, 3, 7), QTime(0, 0)));
    EXPECT_FALSE(dateOf(r, "noday").isValid());
}

TEST(BoxLengths, ABoxTakesTheLengthItsFormListsAndAnUnlistedBoxHasNoLimit)
{
    // Box 3 is listed twice, and its earlier row gives 35, not 99. A length of 0 means no limit:
    // boxes 1, -1 and 8 get it because they have no row, and so does any box with an empty table.
    static constexpr BoxLength kLengths[] = {{0, 18}, {3, 35}, {7, 4}, {3, 99}};
    struct Case
    {
        int box;
        int length;
    };
    const Case cases[] = {
        {0, 18}, {3, 35}, // the first row of a box counts
        {7, 4},  {1, 0},  {-1, 0}, {8, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(lengthOf(kLengths, c.box), c.length) << "box " << c.box;
    EXPECT_EQ(lengthOf({}, 0), 0);
}

TEST_F(MasterRecord, ARowReaderLeavesABoxAsItIsForANullColumnAndCutsATextToItsLimit)
{
    const Recordset r = data->connection().query(
        QStringLiteral("SELECT 'Harbor Street' AS street, NULL::text AS unset, 12 AS code, "
                       "NULL::int AS nocode, 1 AS flag, DATE '2026-03-07' AS day"));
    const RowReader row(r);
    ASSERT_TRUE(row.onRow());

    // "kept" survives both a null column and one the result lacks, so a caller can set a default
    // before reading. The limit of 6 cuts "Harbor Street" to "Harbor"; without a limit the whole
    // text comes through.
    QString box = QStringLiteral("kept");
    row.text(box, "unset");
    EXPECT_EQ(box, QStringLiteral("kept"));
    row.text(box, "missing", 3);
    EXPECT_EQ(box, QStringLiteral("kept"));
    row.text(box, "street", 6);
    EXPECT_EQ(box, QStringLiteral("Harbor"));
    row.text(box, "street");
    EXPECT_EQ(box, QStringLiteral("Harbor Street"));

    // A numeric key is given as text, and a null as nullopt, which a caller can tell from an empty
    // text.
    EXPECT_EQ(row.key("code"), QStringLiteral("12"));
    EXPECT_EQ(row.key("nocode"), std::nullopt);
    EXPECT_TRUE(row.flag("flag"));
    EXPECT_EQ(row.date("day").date(), QDate(2026, 3, 7));

    // A result without rows and a Recordset that was not filled both leave the reader on no row,
    // which onRow() tells before anything is read.
    const Recordset none = data->connection().query(QStringLiteral("SELECT 1 AS x WHERE false"));
    EXPECT_FALSE(RowReader(none).onRow());
    EXPECT_FALSE(RowReader(Recordset()).onRow());
}
