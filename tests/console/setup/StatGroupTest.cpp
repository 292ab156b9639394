/*
 * Tests the statistics group form through StatGroupLogic and its two-band grid, without a window:
 * groups are band 0 and their stat lines band 1. Rows are put into the tables first, then
 * Form_Load reads them, and the tests press buttons by number or call deleteSelected. What
 * happened is read from the recorded dialogs and by counting table rows, because the grid can hide
 * lines that the table still has.
 */
#include "console/setup/StatGroupLogic.h"
#include "tests/console/setup/SetupFixture.h"

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::console::setup;
using namespace quiv::test;

namespace {

class StatGroups : public SetupDb
{
protected:
    void SetUp() override
    {
        SetupDb::SetUp();
        // Code and text differ on purpose (MEALS and Meals served), so a test can tell the stored
        // code from the text shown for it.
        exec(QStringLiteral("INSERT INTO tblCode VALUES ('AgStatCat', 'MEALS', 'Meals served'), "
                            "('AgStatCat', 'PEOPLE', 'People served'), ('AgStatGroup', 'RURAL', "
                            "'Rural pantries')"));
        exec(QStringLiteral("INSERT INTO tblStatXGroup (StatGroup, StatCode) VALUES ('RURAL', "
                            "'MEALS')"));
    }
};

TEST_F(StatGroups, GroupsAndLinesInUseCannotBeDeleted)
{
    const qint64 agency = insert(QStringLiteral("INSERT INTO tblAgency (AgencyName, StatGroup) "
                                                "VALUES ('Pantry', 'RURAL') RETURNING AgencyID"));
    StatGroupLogic form(services());
    form.Form_Load();
    grid::EditableTreeModel &grid = form.grid();
    const QModelIndex rural =
        rowWhere(grid, 0, QStringLiteral("StatGroup"), QStringLiteral("RURAL"));
    ASSERT_TRUE(rural.isValid());
    // The table holds MEALS; the grid shows the text looked up for it.
    EXPECT_EQ(grid.text(grid.childRow(rural, 0), QStringLiteral("StatCode")),
              QStringLiteral("Meals served"));

    select(grid, rural);
    EXPECT_FALSE(form.deleteSelected());
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Can not delete this group, agencies are using "
                                                "this.")));
    // Takes the agency off the group, so the first check passes and the one for remaining lines is
    // reached. The group is still selected from before.
    exec(QStringLiteral("UPDATE tblAgency SET StatGroup = 'Original' WHERE AgencyID = $1"),
         {Variant(agency)});
    EXPECT_FALSE(form.deleteSelected());
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("You must delete stat lines first")));

    // The agency itself has left RURAL, but this statistics row still names the group with MEALS,
    // and that is enough to keep the line.
    exec(QStringLiteral("INSERT INTO tblAgencyStatsDetl (AgencyID, StatDate, StatCatID, "
                        "StatGroup) VALUES ($1, '2024-01-31', 'MEALS', 'RURAL')"),
         {Variant(agency)});
    select(grid, grid.childRow(rural, 0));
    EXPECT_FALSE(form.deleteSelected());
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Can not delete this stat, agencies are using "
                                                "this. Make the stat inactive instead.")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblStatXGroup WHERE StatGroup = "
                                   "'RURAL'")),
              1);
}

TEST_F(StatGroups, NewGroupsAndLinesTakeTheirTypeAndGroup)
{
    StatGroupLogic form(services());
    form.Form_Load();
    grid::EditableTreeModel &grid = form.grid();
    // Button 0 adds a group and makes it the active row, button 1 adds a line under the active
    // group, and button 2 saves.
    form.cmdAction_Click(0);
    const QModelIndex group = grid.activeRow();
    grid.editValue(group, QStringLiteral("StatGroup"), QStringLiteral("URBAN"));
    grid.editValue(group, QStringLiteral("GroupName"), QStringLiteral("Urban"));
    form.cmdAction_Click(1);
    const QModelIndex line = grid.activeRow();
    ASSERT_EQ(grid.bandOf(line), 1);
    // The text of a category is accepted and its code stored: People served becomes PEOPLE, as the
    // count below shows.
    EXPECT_TRUE(grid.setData(grid.cellIndex(line, QStringLiteral("StatCode")),
                             QStringLiteral("People served"), Qt::EditRole));
    // An unknown text is refused and the earlier choice stays, so PEOPLE is still what gets saved.
    EXPECT_FALSE(grid.setData(grid.cellIndex(line, QStringLiteral("StatCode")),
                              QStringLiteral("Nothing like it"), Qt::EditRole));
    EXPECT_TRUE(form.cmdAction_Click(2));
    // The test typed no code type; the form filled in AgStatGroup for the new group.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCode WHERE CodeTypeID = 'AgStatGroup' "
                                   "AND CodeID = 'URBAN'")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblStatXGroup WHERE StatGroup = 'URBAN' "
                                   "AND StatCode = 'PEOPLE' AND Inactive = 0")),
              1);

    // Hidden inactive lines still hold a group.
    exec(QStringLiteral("UPDATE tblStatXGroup SET Inactive = 1"));
    // The lines were made inactive directly in the table, so the click must also bring the grid up
    // to date.
    form.cmdAction_Click(4);
    EXPECT_EQ(form.buttonCaption(4).trimmed(), QStringLiteral("Show &Inactive"));
    // The row is looked up again, since a model index should not be kept once the model's rows
    // have changed.
    const QModelIndex urban =
        rowWhere(grid, 0, QStringLiteral("StatGroup"), QStringLiteral("URBAN"));
    // The grid shows no line, yet the deletion below is still refused, so that check cannot rest
    // on the visible rows.
    EXPECT_EQ(grid.childRowCount(urban), 0);
    select(grid, urban);
    EXPECT_FALSE(form.deleteSelected());
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("You must delete stat lines first")));
}

// Add Stat with no group chosen says to choose one, instead of doing nothing.
TEST_F(StatGroups, AddStatWithNoGroupChosenSaysSo)
{
    StatGroupLogic form(services());
    form.Form_Load();
    grid::EditableTreeModel &grid = form.grid();
    ASSERT_FALSE(grid.activeRow().isValid());
    const int groups = grid.rowCount();
    form.cmdAction_Click(1);
    // Comparing the whole list proves that this was the sole message, not just one of several.
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral(
                                   "Choose the group to add the stat to, then click Add Stat.")});
    EXPECT_EQ(grid.rowCount(), groups);
}

} // namespace
