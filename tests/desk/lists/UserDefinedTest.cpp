// The user-defined field editor: links of groups to entities and dated entries with their values,
// driven through its logic and, for the wiring, its widgets, with scripted answers.
#include "desk/lists/frmUserDefined.h"
#include "platform/settings/Settings.h"
#include "tests/desk/common/CommonFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace quiv;
using namespace quiv::desk::lists;

namespace {

// Exercises the editor in its two modes: Header links a group to an entity or makes the link
// inactive, and Detail writes a dated entry with one value per field. Most tests drive
// UserDefinedLogic directly through open(), loadDetail(), enterRow() and save(), with dialog
// answers queued beforehand, and then read the tables back. The last test goes through the
// frmUserDefined controls instead. SetUp() gives one group six donor fields of different types and
// a single agency field, so mixing up entity types would show in the row counts.
const QString kDonor = QStringLiteral("UserDefDonor");
const QString kAgency = QStringLiteral("UserDefAgency");

class UserDefined : public test::CommonDb
{
protected:
    // Fields get priorities 1 to 6 in the order of the type list, so INTEGER is 1, TRUE FALSE is 3
    // and TEXT is 5. The window test finds its controls by these positions, so reordering the list
    // would break it.
    void SetUp() override
    {
        CommonDb::SetUp();
        settings::setConfigRoot(configDir.path());
        group = insert(QStringLiteral("INSERT INTO tblUserDefinedGroup (GroupName, Priority, "
                                      "MoreThanOneEntry) VALUES ('Survey', 3, 1) RETURNING "
                                      "UserDefinedGroupID"));
        int priority = 1;
        for (const char *type : {"INTEGER", "DOUBLE", "TRUE FALSE", "DATE", "TEXT", "MONEY"})
            field(QString::fromLatin1(type), priority++);
        // The same group serves agencies with one field.
        db.data_db().execute(
            QStringLiteral("INSERT INTO tblUserDefined (UserDefinedType, UDDataType, CodeID, "
                           "CodeName, UserDefinedGroupID, Priority) VALUES ($1, 'TEXT', 'A', "
                           "'Agency note', $2, 1)"),
            {kAgency, group});
    }

    // Code and name are derived from the arguments: type DATE with priority 4 becomes code "C4"
    // and name "Field DATE".
    qint64 field(const QString &type, int priority, const QString &entity = kDonor)
    {
        return insert(QStringLiteral("INSERT INTO tblUserDefined (UserDefinedType, UDDataType, "
                                     "CodeID, CodeName, UserDefinedGroupID, Priority) VALUES "
                                     "($1, $2, $3, $4, $5, $6) RETURNING UserDefinedID"),
                      {entity, type, QStringLiteral("C%1").arg(priority),
                       QStringLiteral("Field %1").arg(type), group, priority});
    }

    // hdrID is not set here; a test that opens an existing entry fills it in before calling
    // open().
    UserDefinedOpening opening(const QString &hdrOrDet, const QString &mode, long entity = 42,
                               const QString &type = kDonor)
    {
        UserDefinedOpening o;
        o.PassSelected = type;
        o.PassSelectedID = entity;
        o.PassHdrOrDet = hdrOrDet;
        o.PassEditMode = mode;
        o.groupID = long(group);
        o.groupName = QStringLiteral("Survey");
        return o;
    }

    // The returned logic is opened but its detail rows are not loaded; in Detail mode the caller
    // still has to call loadDetail().
    UserDefinedLogic logic(const QString &hdrOrDet, const QString &mode, long entity = 42,
                           const QString &type = kDonor)
    {
        UserDefinedLogic l(services());
        l.open(opening(hdrOrDet, mode, entity, type));
        return l;
    }

    // Changes every row as `edit` does, as its controls would.
    static void enterRows(UserDefinedLogic &l, const std::function<void(UserDefinedRow &)> &edit)
    {
        // Each row is edited as a copy and handed back through enterRow(), including rows that
        // `edit` left alone, so the logic sees every row entered.
        for (int i = 0; i < l.rows().size(); ++i) {
            UserDefinedRow r = l.rows()[i];
            edit(r);
            l.enterRow(i, r);
        }
    }

    void link(long entity = 42, const QString &type = kDonor)
    {
        // Writes the link straight to the table, without the checks and messages of the logic's
        // own save().
        db.data_db().execute(
            QStringLiteral("INSERT INTO tblEntityXUserDefinedGroup (EntityID, "
                           "UserDefinedGroupID, UserDefinedType) VALUES ($1, $2, $3)"),
            {Variant(entity), group, type});
    }

    // The stored values of the entity's entries, by field type.
    QMap<QString, QString> stored()
    {
        // The query covers the whole table and the map keeps one value per type, so it suits a
        // test with a single entry. A comment is appended after " / ": value "old" with comment
        // "Pat's" gives "old / Pat's", and an empty value with comment "late" gives " / late".
        QMap<QString, QString> m;
        const Recordset r = db.data_db().query(QStringLiteral(
            "SELECT f.UDDataType, d.DataValue, d.Comment FROM tblUserDefinedDet d JOIN "
            "tblUserDefined f ON f.UserDefinedID = d.UserDefinedID"));
        for (int i = 0; i < r.RecordCount(); ++i)
            m.insert(r.value(i, 0).toString(),
                     r.value(i, 1).toString()
                         + (r.value(i, 2).toString().isEmpty()
                                ? QString()
                                : QStringLiteral(" / ") + r.value(i, 2).toString()));
        return m;
    }

    long count(const QString &table)
    {
        return long(dataValue(QStringLiteral("SELECT count(*) FROM ") + table).toLong());
    }

    // A new entry with every row filled by `fill`.
    UserDefinedLogic::Outcome saveNew(const std::function<void(UserDefinedRow &)> &fill)
    {
        // loadDetail() has to come before enterRows(), which walks the rows that it builds.
        UserDefinedLogic l = logic(QStringLiteral("Detail"), QStringLiteral("AddNew"));
        l.loadDetail();
        enterRows(l, fill);
        return l.save();
    }

    QTemporaryDir configDir;
    qint64 group = 0;
};

TEST_F(UserDefined, LinksOnceAndReactivatesTheSameRow)
{
    UserDefinedLogic add = logic(QStringLiteral("Header"), QStringLiteral("AddNew"));
    ASSERT_EQ(add.groups().size(), 1);
    EXPECT_EQ(add.save(std::nullopt), UserDefinedLogic::Outcome::Stay);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Please Choose a Group!")});
    EXPECT_EQ(add.save(long(group)), UserDefinedLogic::Outcome::Close);
    // Entity 42 now has two links that differ only in their type, so the steps below show whether
    // donor and agency are kept apart.
    link(42, kAgency); // the agency with the same key has a link of its own

    dialogs.clear();
    // Adding a group that is already linked shows a message but still closes, and the count stays
    // at two: the donor's link and the agency's.
    EXPECT_EQ(logic(QStringLiteral("Header"), QStringLiteral("AddNew")).save(long(group)),
              UserDefinedLogic::Outcome::Close);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Group can be added Only Once!")});
    EXPECT_EQ(count(QStringLiteral("tblEntityXUserDefinedGroup")), 2);

    UserDefinedLogic existing = logic(QStringLiteral("Header"), QStringLiteral("Update"));
    // Answers are queued before the call that asks. After No the editor stays open; after Yes it
    // closes and the link is inactive.
    dialogs.queueNo();
    EXPECT_EQ(existing.makeInactive(), UserDefinedLogic::Outcome::Stay);
    dialogs.queueYes();
    EXPECT_EQ(existing.makeInactive(), UserDefinedLogic::Outcome::Close);
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("Make Inactive"));
    // The filter is on the type because both links have the same entity id and the same group.
    const QString inactive = QStringLiteral(
        "SELECT Inactive FROM tblEntityXUserDefinedGroup WHERE UserDefinedType = $1");
    EXPECT_EQ(dataValue(inactive, {kDonor}).toLong(), 1);
    EXPECT_EQ(dataValue(inactive, {kAgency}).toLong(), 0);

    dialogs.clear();
    // When the existing link is inactive, adding the group again raises no message. It clears the
    // flag on the stored row, so the count is still two.
    EXPECT_EQ(logic(QStringLiteral("Header"), QStringLiteral("AddNew")).save(long(group)),
              UserDefinedLogic::Outcome::Close);
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_EQ(dataValue(inactive, {kDonor}).toLong(), 0);
    EXPECT_EQ(count(QStringLiteral("tblEntityXUserDefinedGroup")), 2);
}

TEST_F(UserDefined, NewEntryChecksNumbersThenWritesHeaderAndValuesTogether)
{
    link();
    struct Case
    {
        QString integer;
        QString stored; // empty: refused, nothing written
        QString message;
    };
    // Halves round to the even neighbour: 12.5 becomes 12 and 13.5 becomes 14. Empty text counts
    // as 0. 40000 is a valid number but lies beyond the 32767 of a 16-bit integer, and it is
    // refused with a different message from "abc".
    const QList<Case> cases = {
        {QStringLiteral("12.5"), QStringLiteral("12"), {}},
        {QStringLiteral("13.5"), QStringLiteral("14"), {}},
        {QStringLiteral(""), QStringLiteral("0"), {}},
        {QStringLiteral("abc"), {}, QStringLiteral("Please enter a number!")},
        {QStringLiteral("40000"), {}, QStringLiteral("6 - Overflow")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.integer.toStdString());
        // count() and stored() read whole tables, so the entry left by the previous case has to go
        // before the next one starts.
        db.data_db().execute(QStringLiteral("DELETE FROM tblUserDefinedDet; "
                                            "DELETE FROM tblUserDefinedHdr"));
        dialogs.clear();
        const auto outcome = saveNew([&](UserDefinedRow &r) {
            if (r.dataType == QLatin1String("INTEGER"))
                r.text = c.integer;
            // The number check does not extend to MONEY: "lots" is accepted and stored as typed.
            if (r.dataType == QLatin1String("MONEY"))
                r.text = QStringLiteral("lots");
            if (r.dataType == QLatin1String("DATE"))
                r.date = QDateTime(QDate(2024, 3, 14), QTime(0, 0));
        });
        if (c.stored.isEmpty()) {
            EXPECT_EQ(outcome, UserDefinedLogic::Outcome::Stay);
            EXPECT_EQ(dialogs.texts(), QStringList{c.message});
            // A refused number leaves no header behind, so correcting it and saving again cannot
            // produce a second entry.
            EXPECT_EQ(count(QStringLiteral("tblUserDefinedHdr")), 0);
            continue;
        }
        EXPECT_EQ(outcome, UserDefinedLogic::Outcome::Close);
        const QMap<QString, QString> values = stored();
        EXPECT_EQ(values.value(QStringLiteral("INTEGER")), c.stored);
        // The DOUBLE and TRUE FALSE rows were not filled in, yet they are stored as "0", unlike
        // the empty TEXT row.
        EXPECT_EQ(values.value(QStringLiteral("DOUBLE")), QStringLiteral("0"));
        EXPECT_EQ(values.value(QStringLiteral("TRUE FALSE")), QStringLiteral("0"));
        // A date at midnight is stored without a time part.
        EXPECT_EQ(values.value(QStringLiteral("DATE")), QStringLiteral("2024-03-14"));
        EXPECT_EQ(values.value(QStringLiteral("MONEY")), QStringLiteral("lots"));
        EXPECT_FALSE(values.contains(QStringLiteral("TEXT"))); // left empty: no row
        EXPECT_EQ(count(QStringLiteral("tblUserDefinedHdr")), 1);
    }

    // A statement that fails after the entry row rolls the entry back: a second Save after the
    // error leaves one entry, not two.
    db.data_db().execute(QStringLiteral("DELETE FROM tblUserDefinedDet; DELETE FROM "
                                        "tblUserDefinedHdr; ALTER TABLE tblUserDefinedDet ADD "
                                        "CONSTRAINT no_boom CHECK (DataValue <> 'boom')"));
    UserDefinedLogic l = logic(QStringLiteral("Detail"), QStringLiteral("AddNew"));
    l.loadDetail();
    // The logic accepts this text, and it is the table's new constraint that rejects it, so the
    // failure comes from the database during the save.
    enterRows(l, [](UserDefinedRow &r) {
        if (r.dataType == QLatin1String("TEXT"))
            r.text = QStringLiteral("boom");
    });
    dialogs.clear();
    EXPECT_EQ(l.save(), UserDefinedLogic::Outcome::Stay);
    EXPECT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("frmUserDefined cmdAction_Click"));
    EXPECT_EQ(count(QStringLiteral("tblUserDefinedHdr")), 0);
    enterRows(l, [](UserDefinedRow &r) {
        if (r.dataType == QLatin1String("TEXT"))
            r.text = QStringLiteral("Driver's note");
    });
    // The same logic object saves again after the error, and then once more after succeeding. The
    // extra save closes without adding a second header. The apostrophe has to reach the table
    // unchanged.
    EXPECT_EQ(l.save(), UserDefinedLogic::Outcome::Close);
    EXPECT_EQ(l.save(), UserDefinedLogic::Outcome::Close);
    EXPECT_EQ(count(QStringLiteral("tblUserDefinedHdr")), 1);
    EXPECT_EQ(stored().value(QStringLiteral("TEXT")), QStringLiteral("Driver's note"));
}

TEST_F(UserDefined, ExistingEntryReadsOldDatesAddsMissingRowsAndKeepsEmptiedText)
{
    link();
    const qint64 entry = insert(QStringLiteral(
        "INSERT INTO tblUserDefinedHdr (EntityID, HDRDate) VALUES (42, '2023-05-01 08:30') "
        "RETURNING UserDefinedHdrID"));
    // Written by the older client: a regional date and a comment with an apostrophe.
    db.data_db().execute(
        QStringLiteral("INSERT INTO tblUserDefinedDet (UserDefinedHDRID, DataValue, "
                       "UserDefinedID, Comment) SELECT $1, CASE UDDataType WHEN 'DATE' THEN "
                       "'3/14/2024 2:05:00 PM' WHEN 'TRUE FALSE' THEN '1' ELSE 'old' END, "
                       "UserDefinedID, CASE UDDataType WHEN 'TEXT' THEN 'Pat''s' END "
                       "FROM tblUserDefined WHERE UserDefinedType = 'UserDefDonor' "
                       "AND UDDataType IN ('DATE', 'TRUE FALSE', 'TEXT')"),
        {entry});

    UserDefinedLogic l(services());
    UserDefinedOpening o = opening(QStringLiteral("Detail"), QStringLiteral("Update"));
    // Update mode needs to know which entry to load, so the header id is set before open().
    o.hdrID = long(entry);
    l.open(o);
    l.loadDetail();
    ASSERT_EQ(l.rows().size(), 6); // the three missing values were added empty
    // loadDetail() writes the missing rows to the table itself, before anything is saved.
    EXPECT_EQ(count(QStringLiteral("tblUserDefinedDet")), 6);
    EXPECT_EQ(l.entryDate(), QDateTime(QDate(2023, 5, 1), QTime(8, 30)));
    // The map holds pointers into the logic's rows, so it is read only before enterRows() changes
    // them.
    QMap<QString, const UserDefinedRow *> row;
    for (const UserDefinedRow &r : l.rows())
        row.insert(r.dataType, &r);
    // The older text is read month first and with a 12-hour clock: 2:05 PM on 3/14 becomes 14:05
    // on 14 March.
    EXPECT_EQ(row[QStringLiteral("DATE")]->date, QDateTime(QDate(2024, 3, 14), QTime(14, 5)));
    EXPECT_TRUE(row[QStringLiteral("TRUE FALSE")]->truth);
    EXPECT_EQ(row[QStringLiteral("TEXT")]->comment, QStringLiteral("Pat's"));
    EXPECT_EQ(row[QStringLiteral("INTEGER")]->priority, QStringLiteral("1"));

    enterRows(l, [](UserDefinedRow &r) {
        if (r.dataType == QLatin1String("TEXT")) {
            r.text.clear();
            r.comment.clear();
        } else if (r.dataType == QLatin1String("INTEGER")) {
            r.text = QStringLiteral("2.5");
        } else if (r.dataType == QLatin1String("MONEY")) {
            r.comment = QStringLiteral("late");
        } else if (r.dataType == QLatin1String("TRUE FALSE")) {
            r.truth = false;
        }
    });
    EXPECT_EQ(l.save(), UserDefinedLogic::Outcome::Close);
    const QMap<QString, QString> values = stored();
    // Clearing text and comment in an existing entry does not overwrite them; the stored pair
    // stays as it was.
    EXPECT_EQ(values.value(QStringLiteral("TEXT")), QStringLiteral("old / Pat's"));
    // 2.5 rounds to the even 2, by the same rule as in a new entry.
    EXPECT_EQ(values.value(QStringLiteral("INTEGER")), QStringLiteral("2"));
    EXPECT_EQ(values.value(QStringLiteral("MONEY")), QStringLiteral(" / late"));
    // An unticked value is written as "0" and not treated as empty, so a stored "1" can be taken
    // back.
    EXPECT_EQ(values.value(QStringLiteral("TRUE FALSE")), QStringLiteral("0"));
    // The date was not edited, but saving rewrites the regional text in year-first form, with the
    // time kept because it is not midnight.
    EXPECT_EQ(values.value(QStringLiteral("DATE")), QStringLiteral("2024-03-14 14:05:00"));
    EXPECT_EQ(count(QStringLiteral("tblUserDefinedHdr")), 1);
}

TEST_F(UserDefined, WindowBuildsRowsAndSavesThroughItsControls)
{
    link();
    frmUserDefined w(services());
    // The logic is opened before Form_Load(), which builds the row controls from what the logic
    // holds.
    w.logic().open(opening(QStringLiteral("Detail"), QStringLiteral("AddNew")));
    w.Form_Load();
    EXPECT_EQ(w.txtFields1->text(), QStringLiteral("Survey"));
    EXPECT_TRUE(w.dtpFields1->isEnabled());
    ASSERT_EQ(w.txtFields2.size(), 6);
    EXPECT_EQ(w.txtFields5.value(1)->text(), QStringLiteral("3")); // the group's priority
    // Row controls are numbered from 1 in priority order, so 3 is the TRUE FALSE field. A new
    // entry starts at No, and clicking one box of the pair clears the other.
    QCheckBox *yes = w.Check1.value(3);
    QCheckBox *no = w.Check2.value(3);
    ASSERT_TRUE(yes && no);
    EXPECT_TRUE(no->isChecked());
    EXPECT_FALSE(yes->isChecked());
    yes->click();
    EXPECT_TRUE(yes->isChecked());
    EXPECT_FALSE(no->isChecked());
    // setText() emits textChanged but not textEdited, so the window must pick the value up without
    // relying on the latter. 13.5 then goes through the same rounding and is stored as 14.
    w.txtFields3.value(1)->setText(QStringLiteral("13.5"));
    w.cmdAction[0]->click();
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(stored().value(QStringLiteral("INTEGER")), QStringLiteral("14"));
    EXPECT_EQ(stored().value(QStringLiteral("TRUE FALSE")), QStringLiteral("1"));

    // Header mode of an existing link: the group is fixed, only Inactive acts.
    frmUserDefined h(services());
    // An already opened logic replaces the window's own before Form_Load(), so the controls are
    // set up for Header mode with the link stored above.
    h.logic() = logic(QStringLiteral("Header"), QStringLiteral("Update"));
    h.Form_Load();
    EXPECT_EQ(h.cmbFieldsGrp->currentText(), QStringLiteral("Survey"));
    EXPECT_FALSE(h.cmbFieldsGrp->isEnabled());
    EXPECT_FALSE(h.cmdAction[0]->isEnabled());
    EXPECT_TRUE(h.cmdAction[2]->isEnabled());
}

} // namespace
