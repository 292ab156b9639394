/*
 * Tests the list window frmSearch: layout names and files, cell formats, finding, type-ahead,
 * background loading and the hand-over of a row to an entry form. The database tests fill the
 * window's Pass members and call Setup_Grid, then drive it by keys, clicks or direct handler
 * calls. Answers to dialogs are queued beforehand, and the recorded dialog texts are compared
 * afterwards. A fake entry form counts the calls it receives, so the order and number of
 * hand-overs can be checked.
 */
#include "console/shell/EntryForm.h"
#include "console/shell/frmSearch.h"
#include "dataserver/DataServerError.h"
#include "grid/GridView.h"
#include "tests/console/ProgramContext.h"
#include "tests/console/ShellFixture.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QPushButton>
#include <QTest>

using namespace quiv;
using namespace quiv::console;

namespace {

// An entry form that records what the list hands it.
class FakeForm : public QWidget, public EntryForm
{
public:
    Variant PassSelected() const override { return selected; }
    void setPassSelected(const Variant &v) override { selected = v; }
    void setPassSelectedRow(int row) override { selectedRow = row; }
    void setPassParent(frmSearch *p) override { parent = p; }
    bool Pop_frmForm() override
    {
        ++pops;
        // Stands in for a record that cannot be read; the list has to catch this and show its
        // text.
        if (fail)
            throw DataServerError(3021, QStringLiteral("VAZUZORIdivud"),
                                  QStringLiteral("No current record."));
        return popResult;
    }
    void showForm() override { ++shows; }

    Variant selected;
    // Starts at -2, which is neither a row number nor the -1 that stands for no row, so an
    // untouched value can be recognised.
    int selectedRow = -2;
    frmSearch *parent = nullptr;
    int pops = 0;
    int shows = 0;
    bool popResult = true;
    bool fail = false;
};

} // namespace

TEST(ListWindow, LayoutNameComesFromTheCaption)
{
    // With a colon at position 2 or later, the colon, the character before it and all that follows
    // are cut, then spaces are removed: "Users: All" has it at 5 and keeps 4 characters, "User".
    // At position 0 or 1 nothing is cut and only the spaces go, so "A: b" gives "A:b".
    const struct
    {
        const char *caption;
        const char *name;
    } rows[] = {
        {"Connection", "Connection"},
        {"Agency List : Active", "AgencyList"},
        {"Users: All", "User"},
        {"Receipts To Confirm", "ReceiptsToConfirm"},
        {":All", ":All"},
        {"A: b", "A:b"},
        {"AB: c", "A"},
        {"", ""},
    };
    for (const auto &r : rows)
        EXPECT_EQ(frmSearch::Get_LayoutName(QString::fromUtf8(r.caption)),
                  QString::fromUtf8(r.name))
            << r.caption;
}

class ListWindowDb : public test::ConsoleDb
{
protected:
    void SetUp() override
    {
        // The base class has to run first, since the insert below already uses its database.
        ConsoleDb::SetUp();
        // The order of the rows matters: the tests expect UsageID 1 for PC-1 and 2 for PC-2, and
        // LAB-2 as the last row is the second match for "-2".
        db.data_db().execute(QStringLiteral(R"(
INSERT INTO tblUsage (MachineName, UserName, LoginDate, SystemName) VALUES
  ('PC-1', 'ann', '2024-03-01 08:00', 'Main'), ('PC-2', 'bob', '2024-03-02 09:30', 'Main'),
  ('PC-3', 'cara', '2024-03-03 10:00', 'Spare'), ('LAB-2', 'dan', NULL, 'Main');
)"));
    }

    // Fills two caption and query slots, 0 shown at first and 2 reached by button 2. Every member
    // must be set before Setup_Grid, which reads them.
    void usageList(frmSearch &w, const QString &caption = QStringLiteral("Usage"))
    {
        w.PassName = QStringLiteral("Usage");
        w.PassColID = QStringLiteral("UsageID");
        w.PassCAP[0] = caption;
        w.PassSQL[0] = QStringLiteral("SELECT * FROM tblUsage ORDER BY UsageID");
        w.PassCAP[2] = QStringLiteral("CheckCon");
        // Both slots run the same query, so a difference in layout between them can come only from
        // the caption and slot number.
        w.PassSQL[2] = w.PassSQL[0];
        w.PassConnect = db.dataConnect();
        w.Setup_Grid();
    }

    // Gives an empty string when no row is active, so a failed search shows up as a plain
    // mismatch.
    QString activeMachine(frmSearch &w)
    {
        const int row = w.gridSearch->activeRow();
        return row < 0 ? QString()
                       : w.gridSearch->cellText(row, w.gridSearch->columnIndex("MachineName"));
    }
};

TEST_F(ListWindowDb, ShowsTheQueryWithKeyColumnsHidden)
{
    frmSearch w(test::consoleContext());
    usageList(w);
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Usage"));
    EXPECT_EQ(w.gridSearch->rowCount(), 4);
    EXPECT_TRUE(w.gridSearch->isColumnHidden(w.gridSearch->columnIndex("UsageID")));
    // A date that holds a time of day shows it.
    EXPECT_EQ(w.gridSearch->cellText(1, w.gridSearch->columnIndex("LoginDate")),
              QStringLiteral("03/02/2024 9:30 AM"));
    // Headings as the table spells its columns, not as the server folds them.
    EXPECT_EQ(w.gridSearch->caption(w.gridSearch->columnIndex("MachineName")),
              QStringLiteral("MachineName"));
    w.cmdSeparator_Click(0);
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Records = 4")));

    dialogs.clear();
    // A query that fails leaves an empty grid and raises no dialog, so the earlier four rows must
    // be gone.
    w.PassSQL[0] = QStringLiteral("SELECT * FROM tblNothingHere");
    w.Setup_Grid();
    EXPECT_EQ(w.gridSearch->rowCount(), 0);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(ListWindowDb, DataFilterFormatsByTypeAndKey)
{
    // The dollar sign and the date order depend on the default locale, which is shared by the
    // whole program and is therefore set back at the end.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // The columns set name against type. Text in a column named like a date is shown as a date,
    // the same text in Note stays as it is, and AmountDate is still money because its type is
    // numeric.
    db.data_db().execute(QStringLiteral(R"(
CREATE TABLE tblShown (ChangeDate citext, Amount numeric(19,4), IsDATE boolean,
  AmountDate numeric(19,4), Due timestamp(0), Note citext);
INSERT INTO tblShown VALUES ('2024-05-06', 12.5, true, 7, '2024-01-02 03:04:05', '2024-05-06');
)"));
    frmSearch w(test::consoleContext());
    w.PassCAP[0] = QStringLiteral("Shown");
    w.PassSQL[0] = QStringLiteral("SELECT * FROM tblShown");
    w.PassConnect = db.dataConnect();
    w.Setup_Grid();
    const QStringList expected = {QStringLiteral("05/06/2024"),
                                  QStringLiteral("$12.50"),
                                  QStringLiteral("True"),
                                  QStringLiteral("$7.00"),
                                  QStringLiteral("01/02/2024 3:04 AM"),
                                  QStringLiteral("2024-05-06")};
    for (int c = 0; c < expected.size(); ++c)
        EXPECT_EQ(w.gridSearch->cellText(0, c), expected[c]) << c;
    QLocale::setDefault(QLocale::c());
}

TEST_F(ListWindowDb, KeepsALayoutFilePerCaptionAndQuery)
{
    const QString folder = dataDir() + QStringLiteral("/quiv/quivconsole/admin/");
    {
        // The inner block destroys the first window before the second is made, so the column order
        // seen later must come from the file.
        frmSearch w(test::consoleContext());
        usageList(w, QStringLiteral("Users: All"));
        // The file name is the layout name followed by the slot number: "Users: All" gives "User",
        // and slot 0 makes it User0.
        EXPECT_EQ(w.layoutFilePath(), folder + QStringLiteral("User0.ugd"));
        // Sections move by visual position, so the column's index is translated first.
        w.gridSearch->horizontalHeader()->moveSection(
            w.gridSearch->horizontalHeader()->visualIndex(w.gridSearch->columnIndex("UserName")),
            0);
        // The window is still open here, so the file was written by the move itself and not on
        // closing.
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("User0.ugd")));

        w.cmdAction_Click(2);
        EXPECT_EQ(w.windowTitle(), QStringLiteral("CheckCon"));
        EXPECT_EQ(w.currentQuery(), 2);
        EXPECT_EQ(w.layoutFilePath(), folder + QStringLiteral("CheckCon2.ugd"));
        // Slot 2 has a layout file of its own and so keeps the query's order. UsageID is hidden,
        // which makes MachineName the first visible column.
        EXPECT_EQ(w.gridSearch->visibleColumnsInDisplayOrder().first(),
                  w.gridSearch->columnIndex("MachineName"));
    }
    frmSearch again(test::consoleContext());
    usageList(again, QStringLiteral("Users: All"));
    EXPECT_EQ(again.gridSearch->visibleColumnsInDisplayOrder().first(),
              again.gridSearch->columnIndex("UserName"));

    // A user name is one folder, whatever it holds.
    EXPECT_EQ(frmSearch::layoutFolder(QStringLiteral("../x/y")),
              dataDir() + QStringLiteral("/quiv/quivconsole/.._x_y"));
    EXPECT_EQ(frmSearch::layoutFolder(QStringLiteral("..")),
              dataDir() + QStringLiteral("/quiv/quivconsole/_"));
}

TEST_F(ListWindowDb, CtrlFFindsTheNextMatch)
{
    frmSearch w(test::consoleContext());
    usageList(w);
    // The answer must be queued before the key is sent, because the key press opens the input
    // dialog and returns only after it is answered.
    auto ctrlF = [&](const QString &answer) {
        dialogs.queueInput(answer);
        QTest::keyClick(w.gridSearch, Qt::Key_F, Qt::ControlModifier);
    };
    // Lower-case text finds PC-1, so case is ignored.
    ctrlF(QStringLiteral("pc-"));
    EXPECT_EQ(activeMachine(w), QStringLiteral("PC-1"));
    EXPECT_EQ(w.gridSearch->rowMark(0), grid::GridView::kMarkColour);
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("Usage"));
    EXPECT_EQ(w.rememberedKey(), Variant(1));

    // The same text goes on from the row after the active one, and the mark leaves the row found
    // before.
    ctrlF(QStringLiteral("pc-"));
    EXPECT_EQ(activeMachine(w), QStringLiteral("PC-2"));
    EXPECT_FALSE(w.gridSearch->rowMark(0).isValid());
    ctrlF(QStringLiteral("spare")); // a new text starts at the top; any column matches
    EXPECT_EQ(activeMachine(w), QStringLiteral("PC-3"));

    ctrlF(QStringLiteral("-2"));
    EXPECT_EQ(activeMachine(w), QStringLiteral("PC-2"));
    ctrlF(QStringLiteral("-2"));
    EXPECT_EQ(activeMachine(w), QStringLiteral("LAB-2"));
    ctrlF(QStringLiteral("-2")); // the last row finds itself again
    EXPECT_EQ(activeMachine(w), QStringLiteral("LAB-2"));

    // A find that matches nothing asks after every pass whether to start from the top; Yes
    // searches again from the first row, No ends with the active row kept.
    const QString top = QStringLiteral("Do you want to start from the top? ");
    const struct
    {
        const char *what;
        const char *text;
        int yeses; // Yes answers before the No
        const char *found;
    } finds[] = {
        {"nothing from the first row, No", "zzz", 0, "LAB-2"},
        {"nothing, Yes twice, then No", "zzz", 2, "LAB-2"},
    };
    for (const auto &f : finds) {
        SCOPED_TRACE(f.what);
        dialogs.clear();
        for (int i = 0; i < f.yeses; ++i)
            dialogs.queueYes();
        dialogs.queueNo();
        ctrlF(QString::fromLatin1(f.text));
        QStringList expected{QStringLiteral("Find What?")};
        // One question follows each pass, and the No ends the last one. Two Yes answers thus give
        // three questions after "Find What?", hence the <= in the loop.
        for (int i = 0; i <= f.yeses; ++i)
            expected << top;
        EXPECT_EQ(dialogs.texts(), expected);
        EXPECT_EQ(activeMachine(w), QString::fromLatin1(f.found));
    }
    // A repeated find past the last match asks, and Yes finds it again from the top.
    ctrlF(QStringLiteral("PC-3"));
    EXPECT_EQ(activeMachine(w), QStringLiteral("PC-3"));
    dialogs.clear();
    dialogs.queueYes();
    ctrlF(QStringLiteral("PC-3"));
    EXPECT_EQ(dialogs.texts(), (QStringList{QStringLiteral("Find What?"), top}));
    EXPECT_EQ(activeMachine(w), QStringLiteral("PC-3"));

    // Cancel ends at once.
    dialogs.clear();
    // A null string stands for the cancelled input, so only the input dialog itself is recorded.
    ctrlF(QString());
    EXPECT_EQ(dialogs.shown().size(), 1);
}

TEST_F(ListWindowDb, ALongListShowsAtOnceAndFindAndCountWaitForTheRest)
{
    // 3000 generated rows and the 4 seeded ones make the total of 3004.
    db.data_db().execute(
        QStringLiteral("INSERT INTO tblUsage (MachineName, UserName, SystemName) "
                       "SELECT 'M-' || g, 'u' || g, 'Main' FROM generate_series(1, 3000) g"));
    frmSearch w(test::consoleContext());
    w.show();
    usageList(w);
    EXPECT_TRUE(w.gridSearch->isLoading());
    EXPECT_LT(w.gridSearch->totalRowCount(), 3004);
    // M-2999 lies near the end, beyond what has been loaded so far, so the find has to wait for
    // the remaining rows instead of reporting no match.
    dialogs.queueInput(QStringLiteral("M-2999"));
    w.find();
    EXPECT_EQ(activeMachine(w), QStringLiteral("M-2999"));
    w.cmdSeparator_Click(0);
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Records = 3004"));

    // Closing the window stops its load.
    frmSearch other(test::consoleContext());
    other.show();
    usageList(other);
    ASSERT_TRUE(other.gridSearch->isLoading());
    other.close();
    EXPECT_FALSE(other.gridSearch->isLoading());
}

TEST_F(ListWindowDb, FindWithNothingToSearchEndsQuietly)
{
    frmSearch w(test::consoleContext());
    usageList(w);
    // A valid query without rows, so the message comes from the find and not from a failed load.
    w.PassSQL[0] = QStringLiteral("SELECT * FROM tblUsage WHERE false");
    w.Setup_Grid();
    dialogs.queueInput(QStringLiteral("x"));
    w.find();
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("There are no rows to search.")));
}

TEST_F(ListWindowDb, KeysReachTypeAheadUnlessCtrlOrAlt)
{
    frmSearch w(test::consoleContext());
    usageList(w);
    // Unsorted, the list's first column is searched, the hidden key.
    ASSERT_TRUE(w.gridSearch->isColumnHidden(0));
    // With Ctrl or Alt held the digit must not reach the search, so no row becomes active. The
    // plain 3 then matches UsageID 3, the row of PC-3.
    QTest::keyClick(w.gridSearch, Qt::Key_3, Qt::ControlModifier);
    QTest::keyClick(w.gridSearch, Qt::Key_3, Qt::AltModifier);
    EXPECT_EQ(w.gridSearch->activeRow(), -1);
    QTest::keyClick(w.gridSearch, Qt::Key_3);
    EXPECT_EQ(activeMachine(w), QStringLiteral("PC-3"));
    EXPECT_TRUE(dialogs.shown().isEmpty());
}

TEST_F(ListWindowDb, OpensTheEntryFormForARowOrANewRecord)
{
    FakeForm form;
    frmSearch w(test::consoleContext());
    w.PassForm = &form;
    usageList(w);

    // Making a row active already hands its key to the form, here 2 for the second row, but does
    // not open the form.
    w.gridSearch->setActiveRow(1);
    EXPECT_EQ(form.selected, Variant(2));
    EXPECT_EQ(form.pops, 0);
    QTest::keyClick(w.gridSearch, Qt::Key_Return);
    EXPECT_EQ(form.pops, 1);
    EXPECT_EQ(form.shows, 1);
    EXPECT_EQ(form.selectedRow, 1);
    EXPECT_EQ(form.parent, nullptr); // the key was handed over at activation already

    // A key in the form that differs from the row's makes the list hand the key over again, and
    // with it the list itself as parent.
    form.selected = Variant(99);
    w.openChosenRow();
    EXPECT_EQ(form.selected, Variant(2));
    EXPECT_EQ(form.parent, &w);

    // When the form reports that it could not fill itself it is not shown, so shows stays at the 2
    // reached by the two earlier openings.
    form.popResult = false;
    w.openChosenRow();
    EXPECT_EQ(form.shows, 2);

    form.fail = true;
    w.openChosenRow();
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("No current record.")));

    form.fail = false;
    form.popResult = true;
    // Button 4 asks for a new record by passing "New" followed by PassName in place of a key.
    w.cmdAction_Click(4);
    EXPECT_EQ(form.selected, Variant(QStringLiteral("NewUsage")));
}

// A list whose entry form cannot open a record (the signed-in users name the main window)
// answers a double click with the error of the missing members; the new-record button says
// nothing.
TEST_F(ListWindowDb, AListWithoutEntryFormAnswersADoubleClick)
{
    // A plain widget does not implement EntryForm, so the list has nothing to hand the row to.
    QWidget notAForm;
    frmSearch w(test::consoleContext());
    w.PassForm = &notAForm;
    usageList(w);
    w.resize(800, 400);
    w.show();
    // The cell's rectangle and the clicks need a window that has been laid out on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    const QRect cell = w.gridSearch->visualRect(
        w.gridSearch->model()->index(0, w.gridSearch->columnIndex("MachineName")));
    // The single click comes first, as in a real double click, and the one expected dialog shows
    // that it raises no error by itself.
    QTest::mouseClick(w.gridSearch->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(w.gridSearch->viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("438 ' Object doesn't support this property or method")});
    EXPECT_EQ(w.rememberedKey(), Variant(1));
    dialogs.clear();
    w.cmdAction_Click(4);
    EXPECT_TRUE(dialogs.shown().isEmpty());
}
