// The donor form's detail tabs: their rows and settings, the rights, the before-images of the
// rows, the user-defined groups and the follow-ups.
#include "dataserver/PgConnection.h"
#include "desk/donors/DonorFields.h"
#include "grid/BandTreeModel.h"
#include "grid/EditableTreeModel.h"
#include "grid/GridLayout.h"
#include "tests/desk/donors/DonorFixture.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace quiv;
using namespace quiv::test;
using namespace quiv::desk::donors;

namespace {

// Works the form's logic without a window, by calling its tab and grid handlers directly. Each
// test gets a data directory of its own, because the tabs keep the user's column layouts in files
// there.
class DonorTabs : public DonorDb
{
protected:
    void SetUp() override
    {
        DonorDb::SetUp();
        home.emplace();
        // The old value is read before it is overwritten, so that TearDown can put it back for the
        // tests that follow.
        before = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", home->path().toUtf8());
    }
    void TearDown() override { qputenv("XDG_DATA_HOME", before); }

    // Gives the captions of the columns the user sees in a band, in their shown order, so a test
    // can check order, captions and hidden columns in one comparison.
    static QStringList shownColumns(grid::EditableTreeModel &g, int band = 0)
    {
        QStringList keys;
        for (int c : g.visibleColumns(band))
            keys << g.column(band, g.columnKey(band, c))->caption;
        return keys;
    }
    // The first row whose column holds the value.
    static QModelIndex rowWith(grid::EditableTreeModel &g, const char *column, const QString &v)
    {
        // Rows of every band are searched. When none matches the result is an invalid index.
        for (const QModelIndex &row : g.allRows())
            if (g.value(row, QLatin1String(column)).toString() == v)
                return row;
        return {};
    }
    qint64 audits(const char *table)
    {
        return count(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table)));
    }

    // The directory is created when the object is made, so the optional puts that off until SetUp.
    std::optional<QTemporaryDir> home;
    QByteArray before;
};

TEST_F(DonorTabs, EachTabShowsItsRowsWithItsListsCaptionsAndHiddenKeys)
{
    run(QStringLiteral("INSERT INTO tblDonorContact (DonorID, Name, Phone) VALUES ($1, 'Ann', "
                       "'(555) 111-2222'); "
                       "INSERT INTO tblDonorXCat (DonorID, CodeID, Comment) VALUES ($1, 'RET', "
                       "'c'); "
                       "INSERT INTO tblDonorMemo (DonorID, MemoDate, UserID, Comment) VALUES "
                       "($1, '2024-03-05 10:00', 'bob', 'old'), ($1, '2024-04-01', 'bob', 'new')"),
        {acme});
    auto f = opened(Variant(acme));
    grid::EditableTreeModel &g = f->grid();
    // Each case lists only the leading captions. Columns further to the right can change without
    // touching this table.
    const struct
    {
        int tab;
        const char *addCaption;
        QStringList shown; // the first columns shown
    } cases[] = {
        {kContactsTab, "&Add Contact", {"RecordType", "Name", "Title", "Phone"}},
        {kAddressesTab, "&Add Address", {"RecordType", "Name", "Addr1"}},
        {kCategoriesTab, "&Add Category", {"Code Name", "Comment"}},
        {kTypesTab, "&Add Type", {"Code Name", "Comment"}},
        {kMemoTab, "&Add Memo", {"MemoDate", "Name", "Comment"}},
        {kUserCodesTab, "&Add User Defined", {"Code Name", "Comment"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.tab);
        // The grid model is one object for all the tabs. Entering a tab fills it anew, so `g`
        // stays usable while its rows and columns change.
        f->SSTab1_Click(c.tab);
        ASSERT_EQ(f->gridKind(), DonorLogic::GridKind::Rows);
        EXPECT_EQ(f->addCaption(), QLatin1String(c.addCaption));
        EXPECT_EQ(shownColumns(g).mid(0, c.shown.size()), c.shown);
        // The key that ties a row to its donor is in the data but must never be shown.
        EXPECT_FALSE(shownColumns(g).contains(QStringLiteral("DonorID")));
        EXPECT_EQ(f->lastTab(), c.tab);
    }
    // The memo tab: newest first, dates without their time.
    f->SSTab1_Click(kMemoTab);
    // The memos were inserted oldest first, so finding "new" on top proves the sorting. The second
    // row was entered at 10:00 and shows only its day.
    EXPECT_EQ(g.value(g.topRow(0), QStringLiteral("Comment")).toString(), QStringLiteral("new"));
    EXPECT_EQ(g.text(g.topRow(1), QStringLiteral("MemoDate")), QStringLiteral("03/05/2024"));
    // Categories pick from their codes only; a new code is offered at the next visit.
    f->SSTab1_Click(kCategoriesTab);
    // The cell keeps the code 'RET' and shows its name "Retail". The list style lets the user pick
    // a code but not type one that does not exist.
    EXPECT_EQ(g.column(0, QStringLiteral("CodeID"))->style, grid::ColumnStyle::DropDownList);
    EXPECT_EQ(g.text(g.topRow(0), QStringLiteral("CodeID")), QStringLiteral("Retail"));
    db.data_db().execute(QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) "
                                        "VALUES ('DCat', 'NEW', 'Brand New')"));
    // The pick list is filled when the tab is entered, so the tab has to be left and entered again
    // before the new code can be found.
    f->SSTab1_Click(kMemoTab);
    f->SSTab1_Click(kCategoriesTab);
    EXPECT_EQ(g.valueList(QStringLiteral("lstDCat"))->find(QStringLiteral("Brand New")), 2);
    // Tab 1 hides the grid and is remembered for the next opening.
    f->SSTab1_Click(kCommentsTab);
    EXPECT_EQ(f->gridKind(), DonorLogic::GridKind::None);
    f->cmdAction_Click(0);
    // The same form object is opened again and must land on the comments tab without a click.
    ASSERT_TRUE(f->Pop_frmForm(request(Variant(acme))));
    EXPECT_EQ(f->currentTab(), kCommentsTab);
}

TEST_F(DonorTabs, ARefusedTabGivesWayToTheOneBeforeAndIsNotRemembered)
{
    // Bob may maintain donors but has no rights to the separate tabs, while Ann, the default user,
    // has them all.
    auto f = opened(Variant(acme), QStringLiteral("bob"));
    f->SSTab1_Click(kActionsTab); // open to everyone who may open the form
    EXPECT_EQ(f->gridKind(), DonorLogic::GridKind::Actions);
    dialogs.clear();
    f->SSTab1_Click(kMemoTab);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("You do not have permission to access this function!")});
    // After the refusal the tab, its grid and the remembered tab are all still those of Actions,
    // so the user is not left on an empty page.
    EXPECT_EQ(f->currentTab(), kActionsTab);
    EXPECT_EQ(f->gridKind(), DonorLogic::GridKind::Actions);
    EXPECT_EQ(f->lastTab(), kActionsTab);
    // From the first tab, the same: the next opening does not ask again.
    f->SSTab1_Click(kGeneralTab);
    f->SSTab1_Click(kMemoTab);
    EXPECT_EQ(f->currentTab(), kGeneralTab);
    f->cmdAction_Click(0);
    dialogs.clear();
    ASSERT_TRUE(f->Pop_frmForm(request(Variant(acme))));
    // The visit to the first tab did not replace the remembered one, so the form opens on Actions.
    // The absence of a message proves that it did not try the refused memo tab.
    EXPECT_EQ(f->currentTab(), kActionsTab);
    EXPECT_TRUE(dialogs.texts().isEmpty()) << shown();
}

TEST_F(DonorTabs, AChangedRowLeavesOneBeforeImageAndAnUntouchedRowNone)
{
    const qint64 other = donor(QStringLiteral("D200"));
    // The quote in O'Hara and the missing title are there to test the copy into the audit table:
    // the quote must survive and the NULL must arrive as an empty text.
    run(QStringLiteral("INSERT INTO tblDonorContact (DonorID, Name, Title, Phone) VALUES "
                       "($1, 'O''Hara', NULL, '(555) 111-2222'), ($1, 'Bea', 'Boss', NULL), "
                       "($2, 'Cy', NULL, NULL); "
                       "INSERT INTO tblDonorAddr (DonorID, Name) VALUES ($1, 'Plant'); "
                       "INSERT INTO tblDonorXCat (DonorID, CodeID) VALUES ($1, 'RET')"),
        {acme, other});
    auto f = opened(Variant(acme));
    grid::EditableTreeModel &g = f->grid();
    f->SSTab1_Click(kContactsTab);

    // A phone change: one audit row with the old phone, the empty title as ''.
    QModelIndex hara = rowWith(g, "Name", QStringLiteral("O'Hara"));
    // The row has to become active before it is edited, since its old values are taken for that
    // stay as the active row.
    g.setActiveRow(hara);
    // Typed digits take the places of the mask.
    g.editValue(hara, QStringLiteral("Phone"), Variant(QStringLiteral("5559998888")));
    EXPECT_EQ(g.value(hara, QStringLiteral("Phone")).toString(), QStringLiteral("(555) 999-8888"));
    // One call writes the audit row with the old values and then the contact itself. It answers
    // false when either could not be done.
    ASSERT_TRUE(f->writeGridRow(hara)) << shown();
    const Recordset a = db.data_db().query(
        QStringLiteral("SELECT UserName, EditMode, DonorID, Name, Title, Phone FROM "
                       "tblDonorContactAudit"));
    ASSERT_EQ(a.RecordCount(), 1);
    EXPECT_EQ(a.value(0, 0).toString(), QStringLiteral("ann"));
    EXPECT_EQ(a.value(0, 1).toString(), QStringLiteral("Update"));
    EXPECT_EQ(a.value(0, 2).toLong(), acme);
    EXPECT_EQ(a.value(0, 3).toString(), QStringLiteral("O'Hara"));
    EXPECT_FALSE(a.value(0, 4).isNull());
    EXPECT_EQ(a.value(0, 5).toString(), QStringLiteral("(555) 111-2222"));
    // A second change of the same row while it stays the active one: none.
    g.editValue(hara, QStringLiteral("Title"), Variant(QStringLiteral("Chef")));
    // The row has not stopped being active since its first write, so its image is already stored
    // and the count stays at 1.
    ASSERT_TRUE(f->writeGridRow(hara));
    EXPECT_EQ(audits("tblDonorContactAudit"), 1);

    // A row made active and left unchanged leaves nothing behind for the next row written.
    const QModelIndex bea = rowWith(g, "Name", QStringLiteral("Bea"));
    g.setActiveRow(bea);
    // Bea was active but never changed. Her image must be dropped when O'Hara becomes active
    // again, or it would be written with his next change.
    g.setActiveRow(hara);
    g.editValue(hara, QStringLiteral("Title"), Variant(QStringLiteral("Cook")));
    ASSERT_TRUE(f->writeGridRow(hara));
    EXPECT_EQ(audits("tblDonorContactAudit"), 2); // made active again: its own image
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblDonorContactAudit WHERE Name = "
                                   "'Bea'")),
              0);
    // A new row writes no image; the row is the donor's.
    f->addRow();
    // Adding a row also makes it the active one. Only the name is entered below, so the form
    // itself must supply the DonorID.
    const QModelIndex added = g.activeRow();
    g.editValue(added, QStringLiteral("Name"), Variant(QStringLiteral("Dee")));
    ASSERT_TRUE(f->writeGridRow(added));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblDonorContact WHERE Name = 'Dee' AND "
                                   "DonorID = $1"),
                    {acme}),
              1);
    // Still the two images of O'Hara: a row that did not exist before has no old values to keep.
    EXPECT_EQ(audits("tblDonorContactAudit"), 2);

    // Addresses and categories keep theirs in their own tables.
    for (const auto &[tab, column, value, table] :
         {std::tuple{kAddressesTab, "City", "Dover", "tblDonorAddrAudit"},
          std::tuple{kCategoriesTab, "Comment", "top", "tblDonorXCatAudit"}}) {
        // Entering the tab replaces the rows in `g`, so the row is fetched afterwards and not kept
        // from the tab before.
        f->SSTab1_Click(tab);
        const QModelIndex row = g.topRow(0);
        g.setActiveRow(row);
        g.editValue(row, QLatin1String(column), Variant(QLatin1String(value)));
        ASSERT_TRUE(f->writeGridRow(row)) << shown();
        EXPECT_EQ(audits(table), 1) << table;
    }
    // A failing image keeps the row unwritten.
    db.data_db().execute(
        QStringLiteral("ALTER TABLE tblDonorXCatAudit ADD CHECK (false) NOT VALID"));
    const QModelIndex cat = g.topRow(0);
    // Clearing the active row starts a new stay for the category. Without it the image would count
    // as already written, no audit row would be tried and the write would succeed.
    g.setActiveRow({});
    g.setActiveRow(cat);
    g.editValue(cat, QStringLiteral("Comment"), Variant(QStringLiteral("again")));
    dialogs.clear();
    // The user gets one message, and the category keeps "top" from the loop above: no change goes
    // through without its audit row.
    EXPECT_FALSE(f->writeGridRow(cat));
    EXPECT_EQ(dialogs.texts().size(), 1);
    EXPECT_EQ(dataValue(QStringLiteral("SELECT Comment FROM tblDonorXCat")).toString(),
              QStringLiteral("top"));
}

TEST_F(DonorTabs, UserDefinedGroupsChangeOnlyThroughTheEditorAndTheirRules)
{
    // A dated header does not name its group. It is found through its values: header 100 holds
    // value 10 of group 1, while headers 200 and 201 hold value 20 of group 2. The last link has
    // the same entity number but belongs to an agency, so it must be neither listed nor deleted.
    run(QStringLiteral(
            "INSERT INTO tblUserDefinedGroup (UserDefinedGroupID, GroupName, MoreThanOneEntry) "
            "VALUES (1, 'Single', 0), (2, 'Many', 1); "
            "INSERT INTO tblUserDefined (UserDefinedID, UserDefinedType, UDDataType, CodeName, "
            "UserDefinedGroupID) VALUES (10, 'UserDefDonor', 'TRUE FALSE', 'Active', 1), "
            "(20, 'UserDefDonor', 'TEXT', 'Note', 2); "
            "INSERT INTO tblEntityXUserDefinedGroup (EntityID, UserDefinedGroupID, "
            "UserDefinedType) "
            "VALUES ($1, 1, 'UserDefDonor'), ($1, 2, 'UserDefDonor'), ($1, 2, 'UserDefAgency'); "
            "INSERT INTO tblUserDefinedHdr (UserDefinedHdrID, EntityID, HDRDate) VALUES "
            "(100, $1, '2024-01-02'), (200, $1, '2024-02-03'), (201, $1, '2024-02-04'); "
            "INSERT INTO tblUserDefinedDet (UserDefinedHDRID, UserDefinedID, DataValue) VALUES "
            "(100, 10, '1'), (200, 20, 'x'), (201, 20, 'y')"),
        {acme});
    auto f = opened(Variant(acme));
    grid::EditableTreeModel &g = f->grid();
    f->SSTab1_Click(kGroupsTab);
    // Three links carry this entity number, but only the two of the donor type are shown.
    ASSERT_EQ(g.topRowCount(), 2);
    const QModelIndex single = rowWith(g, "GroupName", QStringLiteral("Single"));
    // The stored '1' reads "True" because the field's data type is 'TRUE FALSE'.
    EXPECT_EQ(g.text(g.childRow(single, 0), QStringLiteral("DataValue")), QStringLiteral("True"));

    // A second entry of a single-entry group is refused; a group link opens the editor.
    g.setActiveRow(single);
    dialogs.clear();
    // Band 1 asks for a dated entry of the active group. "Single" allows only one and has it, so
    // the request is refused before the editor opens.
    f->addRow(1);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("You can only have one entry for this group!")});
    EXPECT_TRUE(modal.isEmpty());
    // Band 0 asks for a group link. No row is added in the grid: the editor is opened modally and
    // told the type, the donor and that a header is wanted.
    f->addRow(0);
    ASSERT_EQ(modal.size(), 1);
    EXPECT_EQ(modal[0].pass.value(QStringLiteral("PassSelected")).toString(),
              QStringLiteral("UserDefDonor"));
    EXPECT_EQ(modal[0].pass.value(QStringLiteral("PassSelectedID")).toLongLong(), acme);
    EXPECT_EQ(modal[0].pass.value(QStringLiteral("PassHdrOrDet")).toString(),
              QStringLiteral("Header"));

    // Deleting a dated entry takes its values and keeps the link; a group takes all of it.
    const QModelIndex many = rowWith(g, "GroupName", QStringLiteral("Many"));
    g.setActiveRow(g.childRow(many, 0));
    g.setSelectedRows({g.activeRow()});
    // The answer to the confirmation has to be queued before the delete asks for it.
    dialogs.queueYes();
    ASSERT_TRUE(f->gridDelete());
    // One of the three headers is gone, and all three links remain, so "Many" is still assigned to
    // the donor with one entry left.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblUserDefinedHdr")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblEntityXUserDefinedGroup")), 3);
    // The group is looked up again, because an index from before the delete may no longer point to
    // its row.
    const QModelIndex group = rowWith(g, "GroupName", QStringLiteral("Many"));
    g.setActiveRow(group);
    g.setSelectedRows({group});
    dialogs.queueYes();
    ASSERT_TRUE(f->gridDelete());
    // Only value 10 of "Single" is left: the first delete took one value of "Many", the second
    // took the other together with its header.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblUserDefinedDet")), 1);
    // The agency's link of the same group stays.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblEntityXUserDefinedGroup")), 2);
    EXPECT_EQ(g.topRowCount(), 1);
}

TEST_F(DonorTabs, ActionsListFollowUpsAndCorrespondenceAndOpenTheirEntries)
{
    auto &d = db.data_db();
    const qint64 followUp = insert(
        QStringLiteral("INSERT INTO tblFollowUp (DonorID, TransDate, ActionID, Synopsis) VALUES "
                       "($1, '2024-05-06 09:30', 'CALL', 'Ring') RETURNING FollowUpID"),
        {acme});
    // This follow-up has an action with no code on file, so the test can show that the list leaves
    // it out.
    d.execute(QStringLiteral("INSERT INTO tblFollowUp (DonorID, ActionID) VALUES ($1, 'GONE')"),
              {acme});
    // The type 'FollowUp' and the follow-up's key make this an answer to the reminder. The letter
    // below has neither, so it belongs to the donor alone.
    const qint64 answer =
        insert(QStringLiteral("INSERT INTO tblCorrespondence (DonorID, TransactionTypeID, "
                              "TransactionID, SentOn) VALUES ($1, 'FollowUp', $2, '2024-05-07') "
                              "RETURNING CorrespondenceID"),
               {acme, followUp});
    const qint64 letter =
        insert(QStringLiteral("INSERT INTO tblCorrespondence (DonorID, TransactionTypeID, "
                              "SentOn) VALUES ($1, '', '2024-01-01') RETURNING CorrespondenceID"),
               {acme});
    auto f = opened(Variant(acme));
    f->SSTab1_Click(kActionsTab);
    grid::BandTreeModel &a = f->actions();
    // The only top row is the donor. Band 1 under it holds the follow-ups, each with its answers
    // below, and the last band holds the correspondence that answers no follow-up.
    ASSERT_EQ(a.topRowCount(), 1);
    const QModelIndex top = a.topRow(0);
    // The follow-up whose action is not on file is not listed.
    ASSERT_EQ(a.childRowCount(top, 1), 1);
    const QModelIndex reminder = a.childRow(top, 0, 1);
    EXPECT_EQ(a.text(reminder, a.columnIndex(1, QStringLiteral("FollowUpOn"))),
              QStringLiteral("05/06/2024"));
    EXPECT_TRUE(a.column(1, QStringLiteral("FollowUpID"))->hidden);

    dialogs.clear();
    // The donor's own row opens nothing and says so. The list of calls further down has no entry
    // for it.
    f->gridDoubleClick(top);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("This row does not activate any forms!")});
    // Three kinds of row are opened in turn: the follow-up, the answer under it and the free
    // letter. Each call must carry the donor and the key of its own row.
    f->gridDoubleClick(reminder);
    f->gridDoubleClick(a.childRow(reminder, 0));
    f->gridDoubleClick(a.childRow(top, 0, a.bandCount() - 1));
    EXPECT_EQ(calls, (QStringList{QStringLiteral("followup:%1:%2").arg(acme).arg(followUp),
                                  QStringLiteral("correspondence:%1:%2").arg(acme).arg(answer),
                                  QStringLiteral("correspondence:%1:%2").arg(acme).arg(letter)}));
    // Its context menu is the donor's, for the donor shown.
    f->gridRightClick();
    // The menu gets the donor's key although the active row may be a follow-up or a letter.
    EXPECT_EQ(calls.last(), QStringLiteral("menu:Donor:%1:0:").arg(acme));
}

TEST_F(DonorTabs, ATabKeepsTheUsersLayoutButItsOwnSettingsWin)
{
    // The comments run against the order of insertion, so sorting by them visibly swaps the two
    // rows.
    db.data_db().execute(QStringLiteral("INSERT INTO tblDonorXCat (DonorID, CodeID, Comment) "
                                        "VALUES ($1, 'RET', 'b'), ($1, 'MFG', 'a')"),
                         {acme});
    auto f = opened(Variant(acme));
    f->SSTab1_Click(kCategoriesTab);
    f->moveColumn(0, {QStringLiteral("Comment"), QStringLiteral("CodeID")});
    // Moving and sorting are enough to write the layout file, with no separate save.
    f->sortColumn(0, QStringLiteral("Comment"), false);
    const QString file = f->layoutFile(kCategoriesTab);
    EXPECT_TRUE(file.startsWith(home->path()));
    EXPECT_TRUE(QFile::exists(file));
    // Each tab has a file of its own, and one that was never arranged has none.
    EXPECT_FALSE(QFile::exists(f->layoutFile(kTypesTab)));
    f->SSTab1_Click(kGeneralTab);

    // A file that shows the key and renames the columns: the tab's own settings are put back.
    grid::GridLayout layout = grid::GridLayout::load(file);
    // Every column is made visible, renamed and narrowed to 40, which shows what the tab takes
    // from the file and what it insists on.
    for (grid::GridLayout::Band &b : layout.bands)
        for (grid::GridLayout::Column &c : b.columns) {
            c.hidden = false;
            c.caption = QStringLiteral("Renamed");
            c.width = 40;
        }
    ASSERT_TRUE(layout.save(f->layoutFile(kCategoriesTab)));
    f->SSTab1_Click(kCategoriesTab);
    grid::EditableTreeModel &g = f->grid();
    // The file still decides the order, with the comment first, and the comment's caption. The tab
    // puts back the caption of CodeID and hides its keys again, so only two columns are left.
    EXPECT_EQ(shownColumns(g),
              (QStringList{QStringLiteral("Renamed"), QStringLiteral("Code Name")}));
    // The division is between integers and gives 213, the tab's own width, not the 40 from the
    // file.
    EXPECT_EQ(g.column(0, QStringLiteral("CodeID"))->width, 3200 / 15);
    // The saved sorting survives as well: 'a' comes first although it was inserted second.
    EXPECT_EQ(g.value(g.topRow(0), QStringLiteral("Comment")).toString(), QStringLiteral("a"));
}

TEST_F(DonorTabs, CellsShowTheirDatesWithoutTimeExceptTheEntryDate)
{
    // "as is" stands for the text a cell already has. Getting it back means that no rule changed
    // the cell.
    const struct
    {
        const char *key;
        bool date;
        bool flag;
        Variant value;
        const char *shown;
    } cases[] = {
        {"MemoDate", true, false, Variant(QDateTime(QDate(2024, 3, 5), QTime(10, 1))),
         "03/05/2024"},
        {"SentOn", true, false, Variant(QDateTime(QDate(2024, 12, 31), QTime(0, 0))), "12/31/2024"},
        {"RealDate", false, false, Variant(QStringLiteral("2024-07-08 09:00:00")), "07/08/2024"},
        {"HDRDate", true, false, Variant(QDateTime(QDate(2024, 3, 5), QTime(10, 1))), "as is"},
        {"UpdateDate", false, true, Variant(1), "as is"},
        {"Comment", false, false, Variant(QStringLiteral("hello")), "as is"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DonorLogic::shownText(QLatin1String(c.key), c.date, c.flag, false, c.value,
                                        QStringLiteral("as is")),
                  QLatin1String(c.shown))
            << c.key;
    // Names and comments may wrap over several lines. The keys in the second loop stay on one.
    for (const char *multi : {"Name", "DonorName", "CodeName", "GroupName", "Comment", "Comments"})
        EXPECT_TRUE(DonorLogic::multiLine(QLatin1String(multi))) << multi;
    for (const char *single : {"Title", "EMail"})
        EXPECT_FALSE(DonorLogic::multiLine(QLatin1String(single))) << single;
}

} // namespace
