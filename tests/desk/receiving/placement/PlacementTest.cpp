/*
 * Drives the placement form, its window, the pallet and location inquiries and the product mover
 * against a database seeded with one partly placed receipt line, then reads the tables back to see
 * what was stored. The usual path is to open a form on a placement, which takes a lock on its
 * line, change some fields, save, and check the placement rows, the journal rows and the lock.
 * Answers to questions are queued before the call that asks them. A refusal is checked by its
 * message and by the tables it must leave alone. The mover's tests derive from the same seeded
 * fixture, so they start from the same stock.
 */
#include "desk/lists/frmSearch.h"
#include "desk/receiving/placement/MoveProductLogic.h"
#include "desk/receiving/placement/PalletInquiry.h"
#include "desk/receiving/placement/PlacementFields.h"
#include "desk/receiving/placement/PlacementLogic.h"
#include "desk/receiving/placement/frmLogDetDet.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/desk/common/HeardChanges.h"
#include "tests/desk/common/ListServices.h"
#include "tests/fixtures/StockRows.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include "grid/GridView.h"

#include <functional>
#include <memory>
#include <tuple>

namespace quiv::test {
namespace {

using desk::receiving::placement::PlacementLogic;

// Warehouse "Main" with locations B1 (its default) and B2, product P1 (unit weight 2, 10 to a
// pallet) received 100 on receipt R1, 60 of them placed on B1; the reason "DMG".
class PlacementDb : public CommonDb
{
protected:
    void SetUp() override
    {
        // The steps follow their dependencies: the warehouse before its locations, the receipt
        // before its line, and the line before the placement that draws on it.
        CommonDb::SetUp();
        wh = rows.warehouse();
        b1 = rows.location(wh, QStringLiteral("B1"));
        b2 = rows.location(wh, QStringLiteral("B2"));
        rows.defaultLocation(wh, b1);
        cat = rows.category();
        product = rows.product(QStringLiteral("P1"), cat, 2);
        // No WHERE is needed while P1 is the only product. Products that a test adds later do not
        // get this pallet quantity.
        exec(QStringLiteral("UPDATE tblProduct SET QtyPerPallet = 10"));
        log = rows.receipt(wh, QStringLiteral("R1"), QStringLiteral("Receipt"), rows.donor());
        StockRows::Line l;
        l.logID = log;
        l.productID = product;
        l.categoryID = cat;
        // Receiving 100 and placing 60 leaves 40 units open, the figure a new placement is
        // expected to offer.
        l.requested = 100;
        l.received = 100;
        rows.line(l);
        first = place(60, b1, 0);
        // Reason codes that the database already holds are left as they are, so the insert cannot
        // fail on a duplicate.
        exec(QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES "
                            "('AdjReason', 'DMG', 'Damaged'), ('AdjReason', '**MOVE**', 'Move'), "
                            "('AdjReason', '99', 'Received') ON CONFLICT DO NOTHING"));
    }

    void exec(const QString &sql) { db.data_db().execute(sql); }
    long number(const QString &sql) { return long(dataValue(sql).toLong()); }

    long place(int qty, long location, long pallet, long productID = 0)
    {
        // The row is written directly, not through the form, so it leaves no journal entry and
        // takes no lock. Product 0 means the fixture's P1, and pallet 0 means that the stock is on
        // no pallet. The new row's key is returned.
        StockRows::Placement p;
        p.logID = log;
        p.productID = productID ? productID : product;
        p.categoryID = cat;
        p.warehouseID = wh;
        p.locationID = location;
        p.palletID = pallet;
        p.quantity = qty;
        p.weight = 2;
        return rows.placement(p);
    }

    std::unique_ptr<PlacementLogic> form(const QString &user = QStringLiteral("ann"))
    {
        // Permission is granted for everything, so a refusal in these tests comes from the form's
        // own checks. The user name decides whose lock the form takes.
        PlacementLogic::Services s;
        s.common = services(user);
        s.permitted = [](const QString &) { return true; };
        return std::make_unique<PlacementLogic>(s);
    }
    std::unique_ptr<PlacementLogic> opened(const Variant &selected,
                                           const QString &user = QStringLiteral("ann"))
    {
        // The request carries the line's log, product and category beside the selection, because a
        // new placement has no row from which to read them. The check is an EXPECT, since a fatal
        // assertion cannot be used in a function that returns a value; a failure prints the
        // dialogs shown.
        auto f = form(user);
        EXPECT_TRUE(f->Pop_frmForm(
            {selected, Variant(qint64(log)), Variant(qint64(product)), Variant(qint64(cat))}))
            << dialogs.texts().join(QLatin1Char('|')).toStdString();
        return f;
    }
    // Location Maintenance shown on a placement; it deletes itself when it closes.
    desk::receiving::placement::frmLogDetDet *window(long placement)
    {
        PlacementLogic::Services s;
        s.common = services();
        s.permitted = [](const QString &) { return true; };
        auto *w = new desk::receiving::placement::frmLogDetDet(s);
        w->setAttribute(Qt::WA_DeleteOnClose);
        desk::OpenRequest r;
        r.selected = Variant(qint64(placement));
        // A refused window was never shown and so will not close and delete itself; it is deleted
        // here. Callers get null and must test for it before using the window.
        if (!w->Pop_frmForm(r)) {
            delete w;
            return nullptr;
        }
        w->show();
        return w;
    }
    // Locks of all users are counted, so a test sees one left behind by either side.
    long locks() { return number(QStringLiteral("SELECT count(*) FROM tblRecordLocks")); }
    long journal(const QString &reason)
    {
        // Counts the journal rows of one reason. DMG is picked by the tests, while starred codes
        // such as **MOVE** are written by the code under test itself.
        return number(QStringLiteral("SELECT count(*) FROM tblLogAdjust WHERE AdjReasonID = '%1'")
                          .arg(reason));
    }
    // The sum covers the whole table, other products included, so a test that adds stock must add
    // it to the expected figure.
    long placed() { return number(QStringLiteral("SELECT SUM(Quantity) FROM tblLogDetDet")); }

    StockRows rows{db};
    long wh = 0, b1 = 0, b2 = 0, cat = 0, product = 0, log = 0, first = 0;
};

// The lock belongs to the receipt line and not to the single placement: its key joins log, product
// and category with colons. All placements of that line are thus guarded by one lock, and a line
// under count can't be opened at all.
TEST_F(PlacementDb, OpeningTakesTheLineLockAndACountRefusesWithoutOne)
{
    // Opening alone takes the lock; nothing has been edited yet.
    auto f = opened(Variant(qint64(first)));
    EXPECT_EQ(locks(), 1);
    EXPECT_EQ(dataValue(QStringLiteral("SELECT KeyField1 FROM tblRecordLocks")).toString(),
              QStringLiteral("%1:%2:%3").arg(log).arg(product).arg(cat));
    EXPECT_EQ(f->record().txtFields[3], QStringLiteral("0"));
    EXPECT_TRUE(f->look().reasonVisible) << "a receipt's changes are journalled";

    // Another clerk is refused with the holder's name; the holder keeps the lock.
    auto other = form(QStringLiteral("bob"));
    EXPECT_FALSE(other->Pop_frmForm(Variant(qint64(first))));
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Record locked by ann.")));
    EXPECT_EQ(locks(), 1);
    // Unloading the form gives the lock back. Without that, the next opening would meet a lock
    // left over from this one.
    EXPECT_TRUE(f->Form_Unload());
    EXPECT_EQ(locks(), 0);

    // A row in tblLogPhyInv marks the line as being counted. The form must refuse it and leave no
    // lock behind, hence the count of 0 at the end.
    exec(QStringLiteral("INSERT INTO tblLogPhyInv (LogID, ProductID, ProductCatID, WarehouseID, "
                        "LocationID, PalletID) VALUES (%1, %2, %3, %4, %5, 0)")
             .arg(log)
             .arg(product)
             .arg(cat)
             .arg(wh)
             .arg(b1));
    auto counted = form();
    EXPECT_FALSE(counted->Pop_frmForm(Variant(qint64(first))));
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral(
        "This product is being inventoried! You cannot make changes at this time!")));
    EXPECT_EQ(locks(), 0);
}

// The header's donor value is the line's, else the product's default, never a bare 0.
TEST_F(PlacementDb, TheHeaderShowsTheLinesDonorValueOrElseTheProductsDefault)
{
    // Each case holds the line's value, the product's default and the text shown. A line value of
    // 0 counts as missing, so "0" with a default of 3 shows $3.00, and 1234.567 is rounded to
    // cents and grouped as $1,234.57.
    for (const auto &[onLine, byDefault, shown] :
         {std::tuple{"12.5", "3", "$12.50"}, std::tuple{"0", "3", "$3.00"},
          std::tuple{"0", "0", "$0.00"}, std::tuple{"1234.567", "0", "$1,234.57"}}) {
        SCOPED_TRACE(onLine);
        exec(QStringLiteral("UPDATE tblLogDet SET DonorValue = %1; "
                            "UPDATE tblProduct SET DefaultDonorValue = %2")
                 .arg(QLatin1String(onLine), QLatin1String(byDefault)));
        // The values are read when the form opens, so each case needs a fresh form, unloaded again
        // to release the line before the next round.
        auto f = opened(Variant(qint64(first)));
        EXPECT_EQ(f->look().donorValue.toStdString(), shown);
        EXPECT_TRUE(f->Form_Unload());
    }
}

TEST_F(PlacementDb, ANewPlacementDefaultsToTheUnplacedQuantityAndLearnsItsKey)
{
    // The text NewLogDetDet in place of a key asks for a new placement. The offered quantity is
    // 100 received less 60 placed, which is 40, and the location is the warehouse's default, B1.
    auto f = opened(Variant(QStringLiteral("NewLogDetDet")));
    EXPECT_EQ(f->mode(), desk::common::EditMode::AddNew);
    EXPECT_EQ(f->record().txtFields[0], QStringLiteral("40"));
    EXPECT_EQ(f->record().location.toLong(), b1);
    EXPECT_EQ(locks(), 0) << "a new placement takes no lock";
    // Saved untouched: the quantity was the form's own, so no reason is asked.
    f->setLocation(Variant(qint64(b2)));
    ASSERT_TRUE(f->Save_frmLogDetDet()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(placed(), 100);
    // Nothing lay at B2 before the save, so the location alone identifies the new row.
    const long added = number(QStringLiteral("SELECT LogDetDetID FROM tblLogDetDet WHERE "
                                             "LocationID = %1")
                                  .arg(b2));
    // After the save the same form holds the new row's key and has gone over to updating. A
    // further save would therefore change this row and not add another.
    EXPECT_EQ(f->selected().toLong(), added);
    EXPECT_EQ(f->mode(), desk::common::EditMode::Update);
    EXPECT_EQ(f->placement().Fields(QStringLiteral("Quantity")).toLong(), 40);
    // The line's total has to follow the placements: 60 on B1 and the new 40 on B2.
    EXPECT_EQ(number(QStringLiteral("SELECT SumOnHand FROM tblLogDet")), 100);
}

// A new placement without a quantity or a weight is refused with the box concerned emptied, and
// nothing is written.
TEST_F(PlacementDb, ANewPlacementWithoutQuantityOrWeightIsRefused)
{
    using namespace desk::receiving::placement;
    // The cases separate a missing quantity, a weight of zero on an ordinary product and a missing
    // weight on a mixed one. Each has its own message, and the second leaves the boxes as they
    // are.
    const struct
    {
        bool mixed;
        const char *quantity;
        const char *weight;
        const char *message;
        int emptied; // the box the refusal empties, -1 for none
    } cases[] = {
        {false, "0", "0", "Cannot add with a quantity of 0!", kQuantity},
        {false, "5", "0", "Weight cannot be zero!", -1},
        {true, "5", "", "Cannot add with a weight of 0!", kCaseWeight},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.message);
        exec(QStringLiteral("UPDATE tblProduct SET MixedProduct = %1").arg(c.mixed ? 1 : 0));
        auto f = opened(Variant(QStringLiteral("NewLogDetDet")));
        // The case weight and a reason are filled in each time, so the field under test is what
        // stops the save and not some other gap.
        f->setText(kQuantity, QLatin1String(c.quantity));
        f->setText(kCaseWeight, QStringLiteral("2"));
        f->setText(kTotalWeight, QLatin1String(c.weight));
        f->setReason(Variant(QStringLiteral("DMG")));
        f->edited();
        dialogs.clear();
        EXPECT_FALSE(f->Save_frmLogDetDet());
        // Comparing the whole list, and not just looking for the message, also proves that no
        // second message followed.
        EXPECT_EQ(dialogs.texts(), QStringList{QLatin1String(c.message)});
        if (c.emptied >= 0) {
            EXPECT_TRUE(f->record().txtFields[size_t(c.emptied)].isEmpty());
        }
        EXPECT_EQ(placed(), 60);
        EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblLogAdjust")), 0);
        // The typed values are dropped first, so unloading has no unsaved change to ask about and
        // needs no queued answer.
        f->dropEdits();
        f->Form_Unload();
    }
}

// A saved placement tells the open lists of stock and adjustments; a refused save tells nothing.
TEST_F(PlacementDb, ASavedPlacementTellsTheOpenStockLists)
{
    using desk::receiving::placement::kQuantity;
    // The listener has to exist before the save, since it collects only what is announced while it
    // lives.
    HeardChanges heard;
    auto f = opened(Variant(qint64(first)));
    // Text with trailing letters must be refused as a whole, not read as 12. The refusal must also
    // reach no listener.
    f->setText(kQuantity, QStringLiteral("12abc"));
    f->edited();
    EXPECT_FALSE(f->Save_frmLogDetDet());
    EXPECT_TRUE(heard.told().isEmpty());
    // An emptied quantity means no change in units, so the second save is purely a move. It still
    // announces all three tables, because the placement, its line and the journal are involved;
    // the names are told in lower case.
    f->setText(kQuantity, QString());
    f->setLocation(Variant(qint64(b2)));
    f->edited();
    ASSERT_TRUE(f->Save_frmLogDetDet()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(heard.told(),
              (QSet<QString>{QStringLiteral("tbllogdetdet"), QStringLiteral("tbllogdet"),
                             QStringLiteral("tbllogadjust")}));
}

TEST_F(PlacementDb, ALocationChangeMovesThatRowOnlyWithOneMoveRow)
{
    // A second row of the same line at the same location. If the update matched on line and
    // location instead of the row's own key, this row would move too.
    const long second = place(10, b1, 0);
    auto f = opened(Variant(qint64(first)));
    f->setLocation(Variant(qint64(b2)));
    // The typed comment has an apostrophe to test the quoting. The journal row still carries the
    // fixed text "Warehouse Move" in its comment column.
    f->setText(1, QStringLiteral("Bob's move"));
    f->edited();
    ASSERT_TRUE(f->Save_frmLogDetDet()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(number(QStringLiteral("SELECT LocationID FROM tblLogDetDet WHERE LogDetDetID = %1")
                         .arg(first)),
              b2);
    EXPECT_EQ(number(QStringLiteral("SELECT LocationID FROM tblLogDetDet WHERE LogDetDetID = %1")
                         .arg(second)),
              b1);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblLogAdjust")), 1);
    const Recordset row = db.data_db().query(
        QStringLiteral("SELECT AdjReasonID, Comments, OrigLocation, NewLocation, AdjQty FROM "
                       "tblLogAdjust"));
    EXPECT_EQ(row.Fields(QStringLiteral("AdjReasonID")).toString(), QStringLiteral("**MOVE**"));
    EXPECT_EQ(row.Fields(QStringLiteral("Comments")).toString(), QStringLiteral("Warehouse Move"));
    EXPECT_EQ(row.Fields(QStringLiteral("OrigLocation")).toString(), QStringLiteral("B1"));
    EXPECT_EQ(row.Fields(QStringLiteral("NewLocation")).toString(), QStringLiteral("B2"));
    // A move changes where the units lie and not how many there are, so its journal row adjusts by
    // 0.
    EXPECT_EQ(row.Fields(QStringLiteral("AdjQty")).toLong(), 0);
}

// The window is laid out by bar coding (what its boxes mean): bar coding switched on while it
// stands open refuses its save, with nothing written; opened again, it saves.
TEST_F(PlacementDb, BarCodingSwitchedWhileTheWindowIsOpenRefusesTheSave)
{
    // Both halves of the test make the same edit, so the change of setting is the one thing that
    // can explain their different outcome.
    const auto move = [&](PlacementLogic &f) {
        f.setLocation(Variant(qint64(b2)));
        f.edited();
    };
    const auto where = [&] {
        return number(QStringLiteral("SELECT LocationID FROM tblLogDetDet WHERE LogDetDetID = %1")
                          .arg(first));
    };
    auto f = opened(Variant(qint64(first)));
    move(*f);
    // The setting is changed in the database behind the open form, as another workstation would do
    // it. The form has to notice at the save, since its boxes were laid out under the old value.
    exec(QStringLiteral("UPDATE tblFoodBank SET UseBarCode = 1"));
    dialogs.clear();
    EXPECT_FALSE(f->Save_frmLogDetDet());
    EXPECT_EQ(dialogs.texts(), QStringList{desk::common::kSettingsChangedSinceOpening});
    EXPECT_EQ(where(), b1);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblLogAdjust")), 0);
    // The refused form still holds the line, so it has to be dropped and unloaded before the
    // placement is opened again.
    f->dropEdits();
    f->Form_Unload();

    auto again = opened(Variant(qint64(first)));
    move(*again);
    dialogs.clear();
    EXPECT_TRUE(again->Save_frmLogDetDet()) << dialogs.texts().join(u'|').toStdString();
    EXPECT_EQ(where(), b2);
}

TEST_F(PlacementDb, RefusalsWriteNothing)
{
    rows.settings(false, true);
    // This runs before P2 is placed, so just the first row gets 100001. Pallet 100002 then holds a
    // different product, which makes typing that number a conflict and not a combine.
    exec(QStringLiteral("UPDATE tblLogDetDet SET PalletID = 100001"));
    const long otherProduct = rows.product(QStringLiteral("P2"), cat, 1);
    StockRows::Line l;
    l.logID = log;
    l.productID = otherProduct;
    l.categoryID = cat;
    l.received = 5;
    rows.line(l);
    place(5, b2, 100002, otherProduct);
    // Texts typed into the three boxes, whether a reason is chosen, and the message expected. The
    // quantity is a change to the row and not its new total, and an empty text means no change.
    struct Case
    {
        const char *quantity;
        const char *weight;
        const char *pallet;
        bool reason;
        const char *message;
    };
    // The texts 1e1, nan and inf are ones a floating-point parser would accept, so they check that
    // the boxes take plain numbers only. A pallet number with a minus sign is refused in the same
    // way.
    const Case cases[] = {
        {"5", "", "100001", false, "Please select a reason code!"},
        {"5", "-10", "100001", true, "Both weight and quantity must be negative or positive!"},
        {"", "", "100002", false, "This Pallet ID is already in use!"},
        {"", "", "0", false, "Pallet ID cannot be 0!"},
        {"x", "", "100001", true, "Please enter a number!"},
        {"1e1", "", "100001", true, "Please enter a number!"},
        {"nan", "", "100001", true, "Please enter a number!"},
        {"5", "inf", "100001", true, "Please enter a number!"},
        {"5", "", "-100001", true, "Please enter a number!"},
    };
    for (const Case &c : cases) {
        // The form is opened anew for each case, so no text from the case before can cause or hide
        // a refusal.
        auto f = opened(Variant(qint64(first)));
        f->setText(0, QLatin1String(c.quantity));
        f->setText(7, QLatin1String(c.weight));
        f->setText(3, QLatin1String(c.pallet));
        f->setReason(c.reason ? Variant(QStringLiteral("DMG")) : Variant::null());
        f->edited();
        dialogs.clear();
        EXPECT_FALSE(f->Save_frmLogDetDet()) << c.message;
        EXPECT_TRUE(dialogs.wasShown(QLatin1String(c.message)))
            << c.message << " / " << dialogs.texts().join(QLatin1Char('|')).toStdString();
        // 60 units of P1 and 5 of P2, the same as before the save.
        EXPECT_EQ(placed(), 65);
        EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblLogAdjust")), 0);
        EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblLogDetDet WHERE PalletID = "
                                        "100001")),
                  1);
        f->dropEdits();
        f->Form_Unload();
    }
}

TEST_F(PlacementDb, APalletOfTheSameLineCombinesAsOneStep)
{
    rows.settings(false, true);
    exec(QStringLiteral("UPDATE tblLogDetDet SET PalletID = 100001"));
    // The target pallet holds the same receipt line as the first row. That is what allows the two
    // to be combined, where a pallet of another product is refused.
    const long target = place(10, b2, 100002);

    // A failure in the second half leaves both pallets as they were.
    exec(QStringLiteral(
        "CREATE FUNCTION refuse_in() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "IF NEW.AdjReasonID = '**CP**' AND NEW.AdjQty > 0 THEN RAISE EXCEPTION 'disk full'; "
        "END IF; RETURN NEW; END $$; CREATE TRIGGER refuse_in BEFORE INSERT ON tblLogAdjust "
        "FOR EACH ROW EXECUTE FUNCTION refuse_in()"));
    auto f = opened(Variant(qint64(first)));
    f->setText(3, QStringLiteral("100002"));
    f->edited();
    EXPECT_FALSE(f->Save_frmLogDetDet());
    EXPECT_EQ(
        number(
            QStringLiteral("SELECT Quantity FROM tblLogDetDet WHERE LogDetDetID = %1").arg(first)),
        60);
    EXPECT_EQ(
        number(
            QStringLiteral("SELECT Quantity FROM tblLogDetDet WHERE LogDetDetID = %1").arg(target)),
        10);
    EXPECT_EQ(journal(QStringLiteral("**CP**")), 0);

    exec(QStringLiteral("DROP TRIGGER refuse_in ON tblLogAdjust"));
    dialogs.clear();
    // The same form is saved again without retyping, so the failed attempt must have kept its
    // edits and its lock.
    ASSERT_TRUE(f->Save_frmLogDetDet()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    // The form asks to be closed after a combine, in contrast to an ordinary save, which leaves it
    // on its row.
    EXPECT_TRUE(f->closeAfterSave());
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Pallets Combined!")));
    // One journal row takes the units off the old pallet and one adds them to the new. The target
    // then holds 60 + 10 = 70, which is also the total of the table, so no unit was counted twice.
    EXPECT_EQ(journal(QStringLiteral("**CP**")), 2);
    EXPECT_EQ(number(QStringLiteral("SELECT SUM(Quantity) FROM tblLogDetDet WHERE PalletID = "
                                    "100002 AND LocationID = %1")
                         .arg(b2)),
              70);
    EXPECT_EQ(placed(), 70);
}

TEST_F(PlacementDb, ARelabelKeepsTheOldNumberInItsJournalRow)
{
    rows.settings(false, true);
    exec(QStringLiteral("UPDATE tblLogDetDet SET PalletID = 100001"));
    auto f = opened(Variant(qint64(first)));
    // No stock lies on 100005, so the typed number relabels the row in place instead of combining
    // it with another.
    f->setText(3, QStringLiteral("100005"));
    f->edited();
    ASSERT_TRUE(f->Save_frmLogDetDet()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    const Recordset row = db.data_db().query(
        QStringLiteral("SELECT AdjReasonID, Comments, PalletID FROM tblLogAdjust"));
    // Fields are read by position here, in the order of the SELECT. The journal must keep 100001,
    // the number the stock had before, while the placement itself already shows 100005.
    EXPECT_EQ(row.Fields(0).toString(), QStringLiteral("**ABP**"));
    EXPECT_EQ(row.Fields(1).toString(), QStringLiteral("Adjust before printed"));
    EXPECT_EQ(row.Fields(2).toLong(), 100001);
    EXPECT_EQ(f->placement().Fields(QStringLiteral("PalletID")).toLong(), 100005);
}

TEST_F(PlacementDb, DeletePostsTheCommentWithDeleteAndANewPalletNumberWaitsForTheSave)
{
    auto f = opened(Variant(qint64(first)));
    f->setReason(Variant(QStringLiteral("DMG")));
    f->setText(1, QStringLiteral("Ann's count"));
    // Deleting asks for confirmation, so the answer has to be waiting before the button's action
    // runs.
    dialogs.queueYes();
    EXPECT_TRUE(f->cmdAction_Click(1));
    const Recordset row =
        db.data_db().query(QStringLiteral("SELECT Comments, AdjQty, AdjWeight FROM tblLogAdjust"));
    // DELETE is joined to the typed comment without a space. The row takes out the full placement:
    // 60 units at a weight of 2 each give -60 and -120.
    EXPECT_EQ(row.Fields(0).toString(), QStringLiteral("Ann's countDELETE"));
    EXPECT_EQ(row.Fields(1).toLong(), -60);
    EXPECT_DOUBLE_EQ(row.Fields(2).toDouble(), -120);
    EXPECT_EQ(placed(), 0);
    f->Form_Unload();

    rows.settings(false, true);
    // The number of pallets is noted before the form opens, so a number drawn too early would show
    // up as an extra row.
    const long pallets = number(QStringLiteral("SELECT count(*) FROM tblPallet"));
    auto n = opened(Variant(QStringLiteral("NewLogDetDet")));
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblPallet")), pallets)
        << "no number is drawn until the placement is saved";
    n->setText(0, QStringLiteral("10"));
    n->setText(7, QStringLiteral("20"));
    ASSERT_TRUE(n->Save_frmLogDetDet()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    // The save draws the pallet number, stores it on the placement and registers it once in
    // tblPallet.
    const long pallet = n->placement().Fields(QStringLiteral("PalletID")).toLong();
    EXPECT_NE(pallet, 0);
    EXPECT_EQ(
        number(QStringLiteral("SELECT count(*) FROM tblPallet WHERE PalletID = %1").arg(pallet)),
        1);
}

TEST_F(PlacementDb, TheWindowClosesThroughItsPromptAndGivesTheLockBack)
{
    auto *w = window(first);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->cmbFields[0]->currentText(), QStringLiteral("B1"));
    w->txtFields[1]->setText(QStringLiteral("x"));
    w->logic().edited();
    // Cancel keeps the window and its lock. No drops the change and lets it close, which gives the
    // lock back. The window deletes itself after that, so the pointer must not be used again.
    dialogs.queueAnswer(Dialogs::Answer::Cancel);
    EXPECT_FALSE(w->close());
    EXPECT_EQ(locks(), 1);
    dialogs.queueNo();
    EXPECT_TRUE(w->close());
    EXPECT_EQ(locks(), 0);
}

// Tab goes in reading order: the location, its pallet, then the quantities and the rest, never
// from the pallet back up to the location.
TEST_F(PlacementDb, TabGoesFromTheLocationToItsPalletAndOnDownTheForm)
{
    auto *w = window(first);
    ASSERT_TRUE(w);
    using namespace desk::receiving::placement;
    QList<QWidget *> expected;
    // The list is in the order expected of the Tab key. Boxes that are hidden or disabled under
    // the current settings can't take the focus, so they are left out before the comparison.
    for (QWidget *c : std::initializer_list<QWidget *>{
             w->cmbFields[kLocation], w->txtFields[kPalletID], w->txtFields[kQuantity],
             w->txtFields[kQtyPerPallet], w->txtFields[kCaseWeight], w->txtFields[kBoxWeight],
             w->txtFields[kTotalWeight], w->cmbFields[kReason], w->txtFields[kComments]})
        if (c->isVisible() && c->isEnabled())
            expected << c;
    ASSERT_GE(expected.size(), 3);
    // Key presses reach a widget only while its window is active, so the test activates the window
    // and waits for it before setting the focus.
    w->activateWindow();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    expected.first()->setFocus();
    QList<QWidget *> met{QApplication::focusWidget()};
    // Twenty presses are more than the nine boxes listed, which leaves room for buttons and other
    // stops in between.
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QApplication::processEvents();
        met << QApplication::focusWidget();
    }
    // Keeps the first meeting with each expected box, so other widgets on the way and a second
    // trip round the form don't disturb the order.
    QList<QWidget *> inOrder;
    for (QWidget *m : met)
        if (expected.contains(m) && !inOrder.contains(m))
            inOrder << m;
    EXPECT_EQ(inOrder, expected);
    EXPECT_EQ(met.value(1), expected.value(1)); // straight from the location to the pallet
    w->close();
}

// A new pallet number and a new location typed into one save: both are stored, the move with
// its own journal row; a second row on the old pallet stays where it was.
TEST_F(PlacementDb, APalletAndALocationChangedInOneSaveAreBothStored)
{
    // The second row shares pallet 100001 with the first once the update below has run. Changing
    // the first row's location must not drag it along.
    const long second = place(10, b1, 100001);
    {
        exec(QStringLiteral("UPDATE tblLogDetDet SET PalletID = 100001"));
        rows.settings(false, true);
        auto *w = window(first);
        ASSERT_TRUE(w);
        // The window has to be on screen before simulated keys and focus changes take effect.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        ASSERT_EQ(w->cmbFields[0]->currentText(), QStringLiteral("B1"));
        // The choice is made as a user would make it, with the Down key, so the combo box's own
        // signals carry the new location into the form.
        w->cmbFields[0]->setFocus();
        QTest::keyClick(w->cmbFields[0], Qt::Key_Down);
        ASSERT_EQ(w->cmbFields[0]->currentText(), QStringLiteral("B2"));
        w->txtFields[3]->setFocus();
        // Selecting the old number first makes the typed digits replace it instead of being added
        // to it.
        w->txtFields[3]->selectAll();
        QTest::keyClicks(w->txtFields[3], QStringLiteral("100007"));
        dialogs.clear();
        w->cmdAction(0)->click();
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
        // One save has to store both changes. A relabel that wrote the row and returned early
        // would leave the location at B1.
        const Recordset row = db.data_db().query(
            QStringLiteral("SELECT PalletID, LocationID FROM tblLogDetDet WHERE LogDetDetID = $1"),
            {qint64(first)});
        EXPECT_EQ(row.Fields(0).toLong(), 100007);
        EXPECT_EQ(row.Fields(1).toLong(), b2);
        // Each change has its own journal row, one for the move and one for the new pallet number.
        EXPECT_EQ(journal(QStringLiteral("**MOVE**")), 1);
        EXPECT_EQ(journal(QStringLiteral("**ABP**")), 1);
        EXPECT_EQ(locks(), 0) << "the window closed after its save";
        EXPECT_EQ(number(QStringLiteral("SELECT LocationID FROM tblLogDetDet WHERE "
                                        "LogDetDetID = %1")
                             .arg(second)),
                  b1);
    }
}

TEST_F(PlacementDb, RowsOfOtherLinesChangeOnlyUnderTheirLocks)
{
    rows.settings(false, true);
    exec(QStringLiteral("UPDATE tblLogDetDet SET PalletID = 100001"));
    const long otherProduct = rows.product(QStringLiteral("P2"), cat, 1);
    StockRows::Line l;
    l.logID = log;
    l.productID = otherProduct;
    l.categoryID = cat;
    l.received = 5;
    rows.line(l);
    // Pallet 100001 now carries two lines, P1 from the fixture and P2. Putting it on hold concerns
    // both rows, so the save needs the lock of the P2 line as well as its own.
    place(5, b1, 100001, otherProduct); // a mixed pallet
    QString holder = QStringLiteral("bob");
    // Bob's lock uses the same key form as the placement form, log, product and category joined by
    // colons. Any other spelling would not collide.
    data->RecordLockAdd(QStringLiteral("tblLogDetDet"), holder,
                        QStringLiteral("%1:%2:%3").arg(log).arg(otherProduct).arg(cat));
    auto f = opened(Variant(qint64(first)));
    f->setOnHold(true);
    f->edited();
    EXPECT_FALSE(f->Save_frmLogDetDet());
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Record locked by bob.")));
    // A sum of 0 shows that the row under the form's own lock was left alone too, not just the one
    // Bob holds.
    EXPECT_EQ(number(QStringLiteral("SELECT SUM(OnHold) FROM tblLogDetDet")), 0);

    data->RecordLockRemove(QStringLiteral("tblLogDetDet"), QStringLiteral("bob"),
                           QStringLiteral("%1:%2:%3").arg(log).arg(otherProduct).arg(cat));
    ASSERT_TRUE(f->Save_frmLogDetDet()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    // Both rows of the pallet are on hold after the save, hence the sum of 2.
    EXPECT_EQ(number(QStringLiteral("SELECT SUM(OnHold) FROM tblLogDetDet")), 2);
    EXPECT_EQ(locks(), 1) << "the other line's lock is given back after the save";
}

// Answers Yes/No/Cancel questions, clicking Save once more while the first one asks.
class ImpatientDialogs : public ScriptedDialogs
{
public:
    std::function<void()> meanwhile;
    Answer askYesNoCancel(const QString &text, const QString &title) override
    {
        // The callback is moved out and cleared before it runs. If the save inside it came to ask
        // a question as well, this method would be entered again and would otherwise call it
        // without end.
        if (meanwhile) {
            auto run = std::move(meanwhile);
            meanwhile = nullptr;
            run();
        }
        return ScriptedDialogs::askYesNoCancel(text, title);
    }
};

// The setting makes a changed location raise a question in the middle of the save. While that
// question is open, the callback starts a second save on the same form, which must return false
// and write nothing.
TEST_F(PlacementDb, ASecondClickWhileASaveRunsAppliesNothing)
{
    exec(QStringLiteral("UPDATE tblFoodBank SET ChangeAllLocationsPrompt = 1"));
    ImpatientDialogs answers;
    PlacementLogic::Services s;
    s.common = services();
    // The form keeps a pointer to these dialogs. They are declared before it and so are destroyed
    // after it.
    s.common.dialogs = &answers;
    s.permitted = [](const QString &) { return true; };
    PlacementLogic f(s);
    ASSERT_TRUE(f.Pop_frmForm(Variant(qint64(first))));
    f.setLocation(Variant(qint64(b2)));
    f.setText(0, QStringLiteral("-5"));
    f.setReason(Variant(QStringLiteral("DMG")));
    f.edited();
    // It starts as true, so finding false at the end proves that the second save really ran and
    // was refused.
    bool second = true;
    answers.meanwhile = [&] { second = f.Save_frmLogDetDet(); };
    answers.queueNo();
    ASSERT_TRUE(f.Save_frmLogDetDet()) << answers.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(second);
    // The -5 was applied once, as 60 - 5 = 55; a second pass would have left 50. The journal shows
    // the same, with one row for the quantity and one for the move.
    EXPECT_EQ(placed(), 55);
    EXPECT_EQ(journal(QStringLiteral("DMG")), 1);
    EXPECT_EQ(journal(QStringLiteral("**MOVE**")), 1);
    f.Form_Unload();
}

using desk::receiving::placement::InquiryQueries;

TEST_F(PlacementDb, InquiriesListWhatLiesOnAPalletOrAtALocation)
{
    exec(QStringLiteral("UPDATE tblLogDetDet SET PalletID = 100001"));
    const long picked = place(5, b1, 100001);
    const long agency = rows.agency();
    const long order = rows.order(agency, wh, true);
    const long line = rows.orderLine(order, product, cat, 5);
    // Tying the row to an order line takes it out of the free stock, while it still belongs to the
    // pallet's history.
    exec(QStringLiteral("UPDATE tblLogDetDet SET OrderDetID = %1 WHERE LogDetDetID = %2")
             .arg(line)
             .arg(picked));
    // With this row, pallet 100001 has three rows: 60 free units, 5 on an order and one emptied.
    // Stock counts the first alone, and history counts all three.
    place(0, b1, 100001); // emptied
    place(7, b1, 0);      // no pallet
    const long empty = rows.location(wh, QStringLiteral("B9"));
    const auto count = [this](const QString &sql) {
        return long(db.data_db().query(sql).RecordCount());
    };
    EXPECT_EQ(count(InquiryQueries::palletStock(100001)), 1);
    EXPECT_EQ(count(InquiryQueries::palletHistory(100001)), 3);
    EXPECT_EQ(count(InquiryQueries::palletHistory(0)), 0) << "pallet 0 is no pallet";
    // The 60 units and the 7 without a pallet count at B1; the row on an order and the emptied one
    // do not.
    EXPECT_EQ(count(InquiryQueries::locationStock(b1)), 2);
    // An empty location still yields one row, with its name filled and the placement key null. The
    // reader must test that key before taking the row for stock.
    const Recordset none = db.data_db().query(InquiryQueries::locationStock(empty));
    ASSERT_EQ(none.RecordCount(), 1);
    EXPECT_EQ(none.Fields(QStringLiteral("LocationName")).toString(), QStringLiteral("B9"));
    EXPECT_TRUE(none.Fields(QStringLiteral("LogDetDetID")).isNull());
    // The rows were written by SQL and not through a form, so nothing has been journalled for the
    // pallet.
    EXPECT_EQ(count(InquiryQueries::palletAdjustments(100001)), 0);

    QTemporaryDir layouts;
    desk::FormRegistry registry;
    desk::lists::SearchServices s = listServicesOn(services(), db, layouts, registry);
    // The settings directory and the registry are declared before the window and outlive it, as
    // the window is deleted at the end of the test.
    desk::lists::frmSearch *w =
        desk::receiving::placement::Show_PalletInquiry(s, QStringLiteral("PalletInquiry"), 100001);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Pallet Inquiry : 100001"));
    EXPECT_EQ(w->gridSearch->totalRowCount(), 1);
    // The second request reuses the window and changes its title and rows. The location is passed
    // by key, and the title shows its name.
    EXPECT_EQ(
        desk::receiving::placement::Show_PalletInquiry(s, QStringLiteral("LocationInquiry"), b1), w)
        << "one window serves every inquiry";
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Location Inquiry : B1"));
    EXPECT_EQ(w->gridSearch->totalRowCount(), 2);
    delete w;
}

using desk::receiving::placement::MoveProductLogic;

// Adds a product mover to the seeded placements, so the 60 units of P1 on B1 are the stock it
// finds.
class MoveDb : public PlacementDb
{
protected:
    std::unique_ptr<MoveProductLogic> mover()
    {
        MoveProductLogic::Services s;
        s.common = services();
        // The mover works within one warehouse, so it is set before loading. After Form_Load the
        // source location stands at B1, the warehouse's default.
        s.common.warehouseID = wh;
        s.permitted = [](const QString &) { return true; };
        auto m = std::make_unique<MoveProductLogic>(s);
        m->Form_Load();
        return m;
    }
    long at(long location)
    {
        // Rows are counted here, not units.
        return number(QStringLiteral("SELECT count(*) FROM tblLogDetDet WHERE LocationID = %1")
                          .arg(location));
    }
};

// Open lists of stock and adjustments read their rows again after a move, and only after one.
TEST_F(MoveDb, AMoveTellsTheOpenStockListsAndARefusalTellsNothing)
{
    place(5, b1, 0);
    HeardChanges heard;
    auto m = mover();
    m->setToLocation(b2);
    // No turns the question down, and the move then returns false without announcing anything. The
    // same mover is used for the second attempt, so a declined question must leave its choices
    // standing.
    dialogs.queueNo();
    EXPECT_FALSE(m->Move());
    EXPECT_TRUE(heard.told().isEmpty());
    dialogs.queueYes();
    ASSERT_TRUE(m->Move()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(heard.told(),
              (QSet<QString>{QStringLiteral("tbllogdetdet"), QStringLiteral("tbllogdet"),
                             QStringLiteral("tbllogadjust")}));
}

TEST_F(MoveDb, ALocationMovesItsFreeRowsWithAMoveRowEach)
{
    place(5, b1, 100004);
    const long committed = place(3, b1, 0);
    // A nonzero OrderDetID is enough to mark the row as committed; no order line with that key is
    // created here.
    exec(QStringLiteral("UPDATE tblLogDetDet SET OrderDetID = 77 WHERE LogDetDetID = %1")
             .arg(committed));
    auto m = mover();
    EXPECT_EQ(m->choice().fromLocation, b1);
    m->setToLocation(b2);
    dialogs.queueYes();
    ASSERT_TRUE(m->Move()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral(
        " Do you want to move all of the product in warehouse Location B1 to warehouse "
        "Location B2?")));
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Product Moved!")));
    // The fixture's 60 units and the 5 on pallet 100004 move, and the 3 committed units stay. Two
    // rows moved give two journal rows.
    EXPECT_EQ(at(b2), 2);
    EXPECT_EQ(number(QStringLiteral("SELECT LocationID FROM tblLogDetDet WHERE LogDetDetID = %1")
                         .arg(committed)),
              b1)
        << "stock on an order stays";
    EXPECT_EQ(journal(QStringLiteral("**MOVE**")), 2);
    EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblLogAdjust WHERE Comments = 'Move "
                                    "location B1 to Location B2' AND OrigLocation = 'B1' AND "
                                    "NewLocation = 'B2' AND AdjQty = 0")),
              2);
    // Each row's journal names the units moved and their pallet; nothing was added or taken.
    EXPECT_EQ(dataValue(QStringLiteral("SELECT string_agg(OrigQty || ':' || AdjQty || ':' || "
                                       "PalletID || ':' || AdjWeight, ',' ORDER BY OrigQty) "
                                       "FROM tblLogAdjust"))
                  .toString(),
              QStringLiteral("5:0:100004:0,60:0:0:0"));
    // The move leaves the line's bulk total whole, with the committed 3 still counted in it.
    EXPECT_EQ(number(QStringLiteral("SELECT SumInBulk FROM tblLogDet")), 68) << "60 + 5 + 3";
}

// Moving onto a pallet journals the pallet the units are on now.
TEST_F(MoveDb, APalletMoveJournalsTheUnitsAndTheirNewPallet)
{
    // The target pallet already holds 7 units of the same line at B2, while the 60 units to be
    // moved lie at B1 without a pallet.
    place(7, b2, 100002);
    auto m = mover();
    m->setToPallet(true);
    m->setToPalletText(QStringLiteral("100002"));
    // Two answers are queued, since moving onto a pallet in use can ask more than the one question
    // of a plain location move.
    dialogs.queueYes();
    dialogs.queueYes();
    ASSERT_TRUE(m->Move()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dataValue(QStringLiteral("SELECT string_agg(OrigQty || ':' || AdjQty || ':' || "
                                       "PalletID || ':' || OrigLocation || ':' || NewLocation, "
                                       "',') FROM tblLogAdjust"))
                  .toString(),
              QStringLiteral("60:0:100002:B1:B1"));
    // The pallet's 7 units and the 60 moved ones.
    EXPECT_EQ(number(QStringLiteral("SELECT SUM(Quantity) FROM tblLogDetDet WHERE PalletID = "
                                    "100002")),
              67);
}

TEST_F(MoveDb, RefusalsMoveNothing)
{
    exec(QStringLiteral("UPDATE tblLogDetDet SET PalletID = 100001"));
    place(4, b1, 0); // no pallet: pallet 0 is never a pallet
    // Describes the source and the target, each as a location or a pallet with its typed text,
    // whether the line is being counted, and the message expected.
    struct Case
    {
        bool fromPallet;
        const char *from;
        bool toPallet;
        const char *to;
        bool counting;
        const char *message;
        bool onItself = false; // to the location (or pallet) it comes from
    };
    // The text " 100001.0" must be recognised as the same pallet as 100001, so the comparison goes
    // by number and not by spelling. The counting case has to stay last, because the row it
    // inserts into tblLogPhyInv is not removed and would refuse the others.
    const Case cases[] = {
        {false, "", false, "", false,
         "The product is already in this location. Choose another location to move it to.", true},
        {true, "100001", true, "100001", false,
         "The product is already on this pallet. Choose another pallet to move it to."},
        {true, "100001", true, " 100001.0", false,
         "The product is already on this pallet. Choose another pallet to move it to."},
        {false, "", true, "99998", false, "Invalid Pallet ID!"},
        {false, "", true, "abc", false, "Pallet ID must be a number!"},
        {true, "0", false, "", false, "Invalid Pallet ID!"},
        {true, "100009", false, "", false,
         "There is no product on this pallet or pallet is in a different warehouse."},
        {true, "100001", false, "", true,
         "This product is being inventoried! You cannot make changes at this time!"},
    };
    for (const Case &c : cases) {
        if (c.counting)
            exec(QStringLiteral("INSERT INTO tblLogPhyInv (LogID, ProductID, ProductCatID, "
                                "WarehouseID, LocationID, PalletID) VALUES (%1, %2, %3, %4, %5, "
                                "0)")
                     .arg(log)
                     .arg(product)
                     .arg(cat)
                     .arg(wh)
                     .arg(b1));
        auto m = mover();
        m->setFromPallet(c.fromPallet);
        m->setToPallet(c.toPallet);
        m->setFromPalletText(QLatin1String(c.from));
        m->setToPalletText(QLatin1String(c.to));
        // When the case moves stock onto itself, the target is taken from the mover's own source,
        // B1; otherwise it is B2, which is empty.
        m->setToLocation(c.onItself ? m->choice().fromLocation : b2);
        dialogs.clear();
        // Yes is queued twice, so a refusal can't be put down to a declined question.
        dialogs.queueYes();
        dialogs.queueYes();
        EXPECT_FALSE(m->Move()) << c.message;
        EXPECT_TRUE(dialogs.wasShown(QLatin1String(c.message)))
            << c.message << " / " << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(at(b2), 0);
        EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblLogAdjust")), 0);
        // Answers that were not asked for are used up here; left in the queue, they would carry
        // over into the next case.
        while (dialogs.pendingAnswers() > 0)
            dialogs.askYesNo(QStringLiteral("drain"));
    }
}

TEST_F(MoveDb, APalletMovesAloneAndTheRowsWithoutPalletStay)
{
    exec(QStringLiteral("UPDATE tblLogDetDet SET PalletID = 100001"));
    // Loose units at the same location as the pallet. Choosing a pallet as the source must pick
    // rows by pallet number, so these 4 units have to stay at B1.
    const long loose = place(4, b1, 0);
    auto m = mover();
    m->setFromPallet(true);
    m->setFromPalletText(QStringLiteral("100001"));
    m->setToLocation(b2);
    dialogs.queueYes();
    ASSERT_TRUE(m->Move()) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(number(QStringLiteral("SELECT LocationID FROM tblLogDetDet WHERE LogDetDetID = %1")
                         .arg(first)),
              b2);
    EXPECT_EQ(number(QStringLiteral("SELECT LocationID FROM tblLogDetDet WHERE LogDetDetID = %1")
                         .arg(loose)),
              b1);
    // One row moved, so there is one journal row; a second would mean that the loose units were
    // touched.
    EXPECT_EQ(journal(QStringLiteral("**MOVE**")), 1);
}

} // namespace
} // namespace quiv::test
