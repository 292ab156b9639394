/*
 * Checks how the settings window fills itself from the database: seeding an empty settings table,
 * refusing one with two rows, turning columns into control values, and undoing edits. Tests change
 * rows by SQL first and then open the window, or call Pop_frmForm() to read the row again into the
 * same window, and compare record() with what was stored. One test looks at the binding list
 * itself, which ties the controls to their columns. The order matters: a change made by SQL shows
 * up only after a new read.
 */
#include "console/settings/FoodBankFields.h"
#include "console/settings/FoodBankLogic.h"
#include "console/settings/FoodBankQueries.h"
#include "tests/console/settings/SettingsFixture.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::console;
using namespace quiv::test;

namespace {

using FoodBankLoad = SettingsDb;

// Gives the code types as "id=name" texts, such as "AGSiz=Agency Size", so one comparison covers
// both key and spelling. The order is the database's own, which can differ from Qt's, so a caller
// comparing whole lists sorts them first.
QStringList codeTypes(PgConnection &conn)
{
    QStringList rows;
    Recordset r = conn.query(QStringLiteral(
        "SELECT CodeTypeID || '=' || CodeTypeName FROM tblCodeType ORDER BY CodeTypeID"));
    for (; !r.eof(); r.MoveNext())
        rows << r.Fields(0).toString();
    return rows;
}

TEST_F(FoodBankLoad, AnEmptySettingsTableGetsItsFirstRowAndTheStandardCodeTypes)
{
    // Both tables are emptied before open(), because the seeding happens while the window loads.
    exec(QStringLiteral("DELETE FROM tblFoodBank; DELETE FROM tblCodeType"));
    auto logic = open();
    EXPECT_EQ(count(QStringLiteral("tblFoodBank")), 1);
    EXPECT_EQ(bank(QStringLiteral("FoodBankRef || '/' || Name")).toString(),
              QStringLiteral("001/Test"));
    EXPECT_EQ(logic->record().txtFields[0], QStringLiteral("001"));
    EXPECT_EQ(logic->record().txtFields[1], QStringLiteral("Test"));

    QStringList expected;
    for (const auto &[id, name] : FoodBankQueries::standardCodeTypes())
        expected << QLatin1String(id) + QLatin1Char('=') + QLatin1String(name);
    // The expected list comes from the same source as the seeding, so a shortened source would
    // still match. The fixed count catches that.
    EXPECT_EQ(expected.size(), 32);
    QStringList stored = codeTypes(db.data_db());
    // Both lists are sorted by one rule that ignores case, since the database collation may order
    // them differently. The comparison itself still minds the case.
    expected.sort(Qt::CaseInsensitive);
    stored.sort(Qt::CaseInsensitive);
    EXPECT_EQ(stored, expected);
    EXPECT_TRUE(stored.contains(QStringLiteral("AGSiz=Agency Size"))) << "spelt as listed";
}

TEST_F(FoodBankLoad, SeedingKeepsCodeTypesThatExistInAnyLetterCase)
{
    exec(QStringLiteral("DELETE FROM tblFoodBank; DELETE FROM tblCodeType; "
                        "INSERT INTO tblCodeType VALUES ('agsiz', 'Our sizes'), "
                        "('Local', 'Our own list')"));
    auto logic = open();
    EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    const QStringList stored = codeTypes(db.data_db());
    // The 32 standard types less the one that 'agsiz' already covers make 31; with the two rows
    // inserted above that is 33.
    EXPECT_EQ(stored.size(), 33);
    EXPECT_TRUE(stored.contains(QStringLiteral("agsiz=Our sizes")));
    EXPECT_TRUE(stored.contains(QStringLiteral("Local=Our own list")));
    EXPECT_TRUE(stored.contains(QStringLiteral("PrStr=Product Storage")));
    EXPECT_EQ(count(QStringLiteral("tblFoodBank")), 1);
}

TEST_F(FoodBankLoad, TwoSettingsRowsAreRefusedWithAMessageAndTheProgramGoesOn)
{
    // The index must go first, or the database would reject the second settings row.
    exec(QStringLiteral("DROP INDEX IX_tblFoodBank_OneRow; "
                        "INSERT INTO tblFoodBank (FoodBankRef, Name) VALUES ('002', 'Two')"));
    // The window is built by hand here so that the result of Pop_frmForm() can be checked.
    FoodBankLogic logic(services());
    logic.Form_Load();
    EXPECT_FALSE(logic.Pop_frmForm());
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("FOODBANK TABLE IS BROKEN! CALL ZARN IMMEDIATELY!!!!")});
    EXPECT_EQ(count(QStringLiteral("tblFoodBank")), 2) << "nothing seeded or removed";
}

TEST_F(FoodBankLoad, TheFieldListNamesTheSettingsRowsColumnsOnceEach)
{
    // The bindings list the saved columns first, then those only shown, then the portal's.
    enum Part { Saved, Shown, Portal };
    // Holds the furthest part reached so far. The enum values rise in list order, so a binding
    // from an earlier part makes the EXPECT_GE below fail.
    Part last = Saved;
    QSet<QString> saved;
    // A control is known by its set and its index together, as the same index occurs in several
    // sets. The 152 controls counted below, less the 145 saved columns, leave seven that are only
    // shown or belong to the portal.
    QSet<QPair<int, int>> controls;
    for (const FieldBinding &b : fieldBindings()) {
        const QString column = QLatin1String(b.column);
        EXPECT_FALSE(controls.contains({int(b.set), b.index})) << b.column;
        controls.insert({int(b.set), b.index});
        // The portal flag is tested first, so a portal binding counts as one whatever its save
        // rule says.
        const Part part = (b.flags & FieldBinding::Portal) ? Portal
                          : b.save == SaveRule::NotSaved   ? Shown
                                                           : Saved;
        EXPECT_GE(part, last) << b.column;
        last = part;
        if (part == Saved) {
            // Names are compared in lower case because PostgreSQL folds unquoted names, so two
            // spellings would still mean one column.
            EXPECT_FALSE(saved.contains(column.toLower())) << b.column << " saved twice";
            saved.insert(column.toLower());
        }
    }
    // The original's field list of 135 columns, the nine switches it showed without saving or
    // did not show at all, and the pallet counter.
    EXPECT_EQ(saved.size(), 135 + 9 + 1);
    // Every control of the text and check box sets is bound, but the closed reason box.
    EXPECT_EQ(controls.size(), 68 + 70 + 5 + 2 + 3 + 4);
    // SELECT * gives the real column names to hold the list against. Portal bindings are passed
    // over because their columns are in tblFoodbankPortal.
    Recordset row = db.data_db().query(QStringLiteral("SELECT * FROM tblFoodBank"));
    for (const FieldBinding &b : fieldBindings()) {
        if (!(b.flags & FieldBinding::Portal)) {
            EXPECT_TRUE(row.hasField(QLatin1String(b.column))) << b.column;
        }
    }
}

TEST_F(FoodBankLoad, EachControlShowsItsColumnByItsRule)
{
    // The values are picked to reach different display rules. Days of the week count from Sunday
    // as 1, so 2 shows Monday. With both ledger switches at 0, box 53 is ticked from its column
    // but disabled.
    exec(QStringLiteral(
        "UPDATE tblFoodBank SET Name = NULL, Phone = '(555)123-4567', Fax = NULL, "
        "DefaultProductCoveredByGrant = 0, PickupTimeDefault = '2', UseARConfirmedDate = 1, "
        "agencyPickupReviewDay = 2, InvAdjByProdCat = 1, UseGLInventory = 0, PostDonated = 0, "
        "CurrentValue = 1.25, TransEndDate = NULL, OrderRef = 41"));
    exec(QStringLiteral("DELETE FROM tblFoodbankPortal; INSERT INTO tblFoodbankPortal "
                        "(FirstAppointment, LastAppointment, LunchStart, AfterLunch, "
                        "OpenSaturdays) VALUES ('08:15', '16:00', NULL, '13:00', 1)"));
    auto logic = open();
    EXPECT_EQ(logic->record().txtFields[1], QString());
    EXPECT_EQ(logic->record().mskFields[0], QStringLiteral("(555)123-4567"));
    EXPECT_EQ(logic->record().mskFields[1], QString());
    EXPECT_TRUE(logic->record().chkFields[46]) << "Tick-not: 0 ticks";
    EXPECT_EQ(logic->record().cmbFields1[1], QStringLiteral("2 - 24 Hours From Time of Order"));
    EXPECT_EQ(logic->record().cmbFields1[2], QStringLiteral("2 - Confirmed Date"));
    EXPECT_EQ(logic->record().cmbFields1[4], QStringLiteral("Monday"));
    EXPECT_TRUE(logic->record().chkFields[53]);
    EXPECT_FALSE(logic->record().chk53Enabled);
    EXPECT_EQ(logic->record().txtFields[33], QStringLiteral("1.25"));
    EXPECT_EQ(logic->record().txtFields[21], QStringLiteral("41"));
    EXPECT_EQ(logic->record().dtpFields[0].date(), QDate(2000, 1, 1));
    EXPECT_FALSE(logic->record().dtpFields[1].isValid());
    EXPECT_EQ(logic->record().DTPicker1[0], QTime(8, 15));
    EXPECT_EQ(logic->record().DTPicker1[3], QTime(16, 0));
    EXPECT_FALSE(logic->record().DTPicker1[1].isValid()) << "no lunch break";
    // The row does hold 13:00 as the end of lunch, but without a start it is not shown.
    EXPECT_FALSE(logic->record().DTPicker1[2].isValid()) << "after lunch unread without a lunch";
    EXPECT_TRUE(logic->record().chkFields[55]);
    // Filling the controls does not count as an edit.
    EXPECT_FALSE(logic->changed());
    EXPECT_EQ(logic->rememberedNumber(), QStringLiteral("001"));

    // Codes without an entry show no text; either ledger switch enables box 53.
    exec(QStringLiteral("UPDATE tblFoodBank SET DefaultProductCoveredByGrant = 1, "
                        "PickupTimeDefault = '9', UseARConfirmedDate = 0, "
                        "agencyPickupReviewDay = 8, PostDonated = 1"));
    exec(QStringLiteral("DELETE FROM tblFoodbankPortal"));
    // Reads into the same window on purpose, so a value left over from the first read would show
    // up here.
    logic->Pop_frmForm();
    EXPECT_FALSE(logic->record().chkFields[46]);
    EXPECT_EQ(logic->record().cmbFields1[1], QString());
    EXPECT_EQ(logic->record().cmbFields1[2], QStringLiteral("1 - Pickup Date"));
    EXPECT_EQ(logic->record().cmbFields1[4], QString());
    // PostDonated alone is now 1 while UseGLInventory is still 0.
    EXPECT_TRUE(logic->record().chk53Enabled);
    // No portal row: the boxes are unticked, the times stay as they were.
    EXPECT_FALSE(logic->record().chkFields[55]);
    EXPECT_EQ(logic->record().DTPicker1[0], QTime(8, 15));
}

TEST_F(FoodBankLoad, UnDoPutsBackTheRowAsReadAtOpening)
{
    auto logic = open();
    // These are copies, not references, so the edits below do not change them.
    const auto txt = logic->record().txtFields;
    const auto chk = logic->record().chkFields;
    logic->txtFields_Change(0, QStringLiteral("XYZ"));
    logic->txtFields_Change(1, QStringLiteral("Edited"));
    logic->chkFields_Click(28, !logic->record().chkFields[28]);
    logic->cmbFields1_Change(4, QStringLiteral("Friday"));
    logic->setChanged();
    logic->cmdAction_Click(3);
    EXPECT_EQ(logic->record().txtFields, txt);
    EXPECT_EQ(logic->record().chkFields, chk);
    EXPECT_EQ(logic->record().cmbFields1[4], QStringLiteral("Monday"));
    EXPECT_FALSE(logic->changed());
    // Box 0 held "XYZ" for a while, but the remembered number follows the stored row and not the
    // typing.
    EXPECT_EQ(logic->rememberedNumber(), QStringLiteral("001"));
}

} // namespace
