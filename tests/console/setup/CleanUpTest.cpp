/*
 * Tries the merging of codes: orders that use the chosen codes are moved to one target code, and
 * the merged codes leave tblCode while the target stays. The form is driven in a fixed order:
 * choose the code type, move codes into the change list, name the target, then call Process().
 */
#include "console/setup/CleanUpLogic.h"
#include "tests/console/setup/SetupFixture.h"

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::console::setup;
using namespace quiv::test;

namespace {

class CleanUp : public SetupDb
{
protected:
    void SetUp() override
    {
        SetupDb::SetUp();
        // The doubled quotes store O'B and O'Brien's van: a code with an apostrophe must survive
        // the merge's own SQL too.
        exec(QStringLiteral("INSERT INTO tblCode VALUES ('OrdShipVia', 'TRK', 'Truck'), "
                            "('OrdShipVia', 'TRUCK', 'Truck again'), ('OrdShipVia', 'O''B', "
                            "'O''Brien''s van'), ('OrdShipVia', 'PU', 'Pick up')"));
        for (const char *via : {"TRK", "TRUCK", "O'B", "PU"})
            exec(QStringLiteral("INSERT INTO tblOrder (ShipViaID) VALUES ($1)"),
                 {QString::fromLatin1(via)});
    }
};

TEST_F(CleanUp, MergesIntoTheTargetAndNeverDeletesIt)
{
    CleanUpLogic form(services());
    EXPECT_FALSE(form.Process()); // no code type chosen: nothing asked
    EXPECT_TRUE(dialogs.shown().isEmpty());

    form.cmbCodeToChange_Click(QStringLiteral("OrdShipVia"));
    // The target box lists the codes by name.
    EXPECT_EQ(form.lists().cmbChangeToItems.first(), QStringLiteral("O'B !*! O'Brien's van"));
    EXPECT_EQ(form.lists().lstAvailableCodes.size(), 4);
    form.move(1); // >>: everything, the target's own entry too
    EXPECT_TRUE(form.lists().lstAvailableCodes.isEmpty());
    // Takes PU back out of the change list, which leaves TRK, TRUCK and O'B to merge.
    form.move(2, {int(form.lists().lstCodesToChange.indexOf(QStringLiteral("PU !*! Pick up")))});

    form.cmbChangeTo_Change(QStringLiteral("TRK !*! Truck"));
    // The answer must wait in the queue before Process() asks its question.
    dialogs.queueYes();
    EXPECT_TRUE(form.Process());
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("You want to change all of the selected values to "
                                                "Truck")));
    // One order each from TRK, TRUCK and O'B makes 3; the order with PU is untouched.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrder WHERE ShipViaID = 'TRK'")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrder WHERE ShipViaID = 'PU'")), 1);
    // Of the four codes TRUCK and O'B are gone; TRK and PU remain.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCode WHERE CodeTypeID = 'OrdShipVia'")),
              2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCode WHERE CodeID = 'TRK'")), 1);
    // The lists stay as they were until the code type is chosen again.
    EXPECT_EQ(form.lists().lstCodesToChange.size(), 3);
}

TEST_F(CleanUp, ATargetOutsideTheListIsRefused)
{
    CleanUpLogic form(services());
    form.cmbCodeToChange_Click(QStringLiteral("OrdShipVia"));
    form.move(0, {0});
    form.cmbChangeTo_Change(QStringLiteral("NEW"));
    EXPECT_FALSE(form.Process());
    // Written like a list entry, with code and name, yet still refused because the list does not
    // hold it.
    form.cmbChangeTo_Change(QStringLiteral("NEW !*! Made up"));
    EXPECT_FALSE(form.Process());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCode WHERE CodeTypeID = 'OrdShipVia'")),
              4);
    EXPECT_EQ(dialogs.shown().size(), 2);
}

} // namespace
