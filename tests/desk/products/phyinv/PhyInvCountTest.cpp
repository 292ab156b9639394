/*
 * Runs count entry of the physical inventory, first through the form logic and then through the
 * real window and its grid. A test seeds stock with counted(), which also writes the count row
 * straight to tblLogPhyInv and returns its key, then opens the form in count entry and stores
 * cells by that key. Results are read back from the database by row() and audits() and from the
 * scripted dialogs, not from the form alone. The bar code setting is shared state: it decides
 * whether a count row carries its receipt's LogID or 0, so it has to be set before counted() and
 * before the form is opened.
 */
#include "desk/products/phyinv/frmPhyInv.h"
#include "grid/GridView.h"
#include "tests/desk/products/phyinv/PhyInvFixture.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

namespace quiv::test {
namespace {

using Cell = PhyInvLogic::CountCell;

// Typing into the grid's active cell: the first key opens its editor, Enter stores and moves on.
void type(QWidget *grid, const QString &text)
{
    QTest::keyClicks(grid, text.left(1));
    // The editor exists only after the first key, and it has the focus then, so it is looked up
    // here and not before. This needs an active window: without one focusWidget() can be null.
    QWidget *editor = QApplication::focusWidget();
    QTest::keyClicks(editor, text.mid(1));
    QTest::keyClick(editor, Qt::Key_Return);
    // Lets events posted while the value was stored, such as a move of the focus, run before the
    // caller looks at the grid.
    QCoreApplication::processEvents();
}
using Key = pi::PhyInvQueries::CountKey;

// Adds products, count rows and readers for them to the shared stock fixture. The rows start in
// state 1 with the count equal to the quantity on hand, so an edit shows up as a change of count,
// weight, value or state.
class PhyInvCount : public PhyInvDb
{
protected:
    void SetUp() override
    {
        PhyInvDb::SetUp();
        peas = rows.product(QStringLiteral("PEAS"), dry, 2.5);
        mixed = rows.product(QStringLiteral("MIX"), dry, 1, true);
        // The UPDATE reaches the products that exist at this moment, so it has to follow the
        // inserts above. A product that a test adds later is not touched by it.
        db.data_db().execute(QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) "
                                            "VALUES ('PrStr', 'PISTORE', 'Dry storage'); "
                                            "UPDATE tblProduct SET StorageID = 'PISTORE'"));
    }

    // Stock of a product at a place, counted into the file; the key of its count row.
    Key counted(long product, int quantity, double unitWeight, long pallet = 0, long location = 0)
    {
        // A new receipt for each call: without bar codes, two calls for the same product and place
        // still give two count rows with different keys.
        const long log = rows.receipt(wh, QStringLiteral("C") + QString::number(++receipts));
        rows.line({log, product, dry, quantity, quantity});
        // A unit is worth 3 and a pound 0.5, so a value by unit can be told from one by weight: 12
        // peas of 2.5 are worth 36 by unit but 15 by weight.
        db.data_db().execute(QStringLiteral("UPDATE tblLogDet SET DonorValue = 3, "
                                            "DVPerPound = 0.5 WHERE LogID = $1"),
                             {qint64(log)});
        const long at = location ? location : bulk;
        rows.placement({log, product, dry, wh, at, pallet, quantity, unitWeight});
        sums(log, product);
        // $7 fills both the quantity on hand and the count, and $8 both weights: 10 units of 2.5
        // give 10, 10, 25 and 25. PhysicalDV is left out, so a value found there later was written
        // by the form.
        db.data_db().execute(
            QStringLiteral("INSERT INTO tblLogPhyInv (LogID, ProductID, ProductCatID, "
                           "WarehouseID, LocationID, PalletID, QuantityOnHand, "
                           "QuantityCommitted, PhysicalCount, PhysicalWeight, WeightOnHand, "
                           "PrintedEntered) VALUES ($1, $2, $3, $4, $5, $6, $7, 0, $7, $8, $8, "
                           "1)"),
            {qint64(m_barcode ? 0 : log), qint64(product), qint64(dry), qint64(wh), qint64(at),
             qint64(pallet), qint64(quantity), quantity * unitWeight});
        // The LogID must repeat what was just inserted, 0 with bar codes and the receipt
        // otherwise, or row() would find nothing.
        return {m_barcode ? 0 : log, product, dry, wh, at, pallet, 0};
    }
    // Keeps the flag read by counted() and the setting stored in the database in step. Calling
    // rows.settings() alone would leave counted() writing rows for the other mode.
    void barcode(bool on)
    {
        m_barcode = on;
        rows.settings(false, on);
    }
    // Fields by position: 0 is the count, 1 the weight, 2 the donor value and 3 the state. The
    // checks below rely on this order.
    Recordset row(const Key &k)
    {
        return db.data_db().query(QStringLiteral("SELECT PhysicalCount, PhysicalWeight, "
                                                 "PhysicalDV, PrintedEntered FROM tblLogPhyInv "
                                                 "WHERE ")
                                      + where(k),
                                  {});
    }
    // Neither warehouse nor food box order is part of the condition, so a test must not create two
    // rows that differ in those alone.
    static QString where(const Key &k)
    {
        return QStringLiteral("LogID = %1 AND ProductID = %2 AND LocationID = %3 AND "
                              "PalletID = %4")
            .arg(k.logID)
            .arg(k.productID)
            .arg(k.locationID)
            .arg(k.palletID);
    }
    // The audit rows as "from>to/fromWeight>toWeight", oldest first.
    QStringList audits()
    {
        // The casts to float8 print a weight in its short form, 42.6 or 0, whatever scale the
        // column has. The user name follows after a space, as in "10>12/0>0 ann". ctid breaks ties
        // between rows with an equal InvDate; in a table that is only appended to it follows the
        // order of insertion. A null in one of the joined parts would make the whole text null.
        QStringList out;
        for (Recordset r = db.data_db().query(
                 QStringLiteral("SELECT FromCount || '>' || ToCount || '/' || "
                                "(FromWeight::float8) || '>' || (ToWeight::float8) || ' ' || "
                                "UserName FROM tblLogPhyInvAudit ORDER BY InvDate, ctid"));
             !r.eof(); r.MoveNext())
            out << r.Fields(0).toString();
        return out;
    }
    // The form has been through Form_Load and is in count entry when it is returned. Rows and
    // settings have to be in place before the call.
    std::unique_ptr<PhyInvLogic> counting()
    {
        auto f = opened();
        f->cmdAction_Click(pi::kCountEntry);
        return f;
    }

    long peas = 0, mixed = 0;
    // Read by counted() to choose the LogID; change it through barcode().
    bool m_barcode = false;
};

// Bad input must leave the row, its audit and the form's state as they were, while one good value
// brings count, weight, donor value, state and a single audit row along in one store.
TEST_F(PhyInvCount, RefusedValuesKeepTheCountAndAChangeIsOneAuditedSave)
{
    const Key k = counted(peas, 10, 2.5);
    auto f = counting();
    EXPECT_TRUE(f->draft().gridEditable);
    EXPECT_EQ(f->draft().caption, QStringLiteral("Physical Inventory - Count Data Entry"));
    ASSERT_EQ(f->cellKind(QStringLiteral("PhysicalCount"), false), Cell::Count);
    EXPECT_EQ(f->cellKind(QStringLiteral("PhysicalWeight"), false), Cell::None);
    EXPECT_EQ(f->cellKind(QStringLiteral("ProductName"), true), Cell::None);
    // Entering the cell tells the form the value it held, as the grid does when a cell becomes
    // current. The audit row expected further down starts from this 10.
    f->cellEntered(Cell::Count, Variant(qint64(10)));

    // Refused with a word, never as a silent 0 or the leading digits; the count stays.
    for (const char *refused : {"-5", "abc", "", "12abc", "-0.5", "9999999999", "1e400", "nan"}) {
        // Cleared on each pass, so that the comparison below proves exactly one message per
        // refused value. The values fail in different ways: "12abc" has leading digits, "-0.5"
        // would round to 0, "9999999999" is beyond 2147483647, "1e400" is beyond a double, and
        // "nan" can pass for a number.
        dialogs.clear();
        EXPECT_FALSE(f->storeCell(k, Cell::Count, QLatin1String(refused))) << refused;
        EXPECT_EQ(row(k).Fields(0).toLong(), 10) << refused;
        EXPECT_EQ(dialogs.texts(),
                  QStringList{QStringLiteral("The count must be a number from 0 to 2147483647; "
                                             "\"%1\" is not one. The row keeps its count.")
                                  .arg(QLatin1String(refused))})
            << refused;
    }
    dialogs.clear();
    EXPECT_FALSE(f->storeCell(k, Cell::Weight, QStringLiteral("4 lb")));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("The weight must be a number from 0 to 2147483647; "
                                         "\"4 lb\" is not one. The row keeps its weight.")});
    dialogs.clear();
    // Eight refused counts and one refused weight have been tried by now, and none may leave an
    // audit row.
    EXPECT_TRUE(audits().isEmpty());

    const auto stored = f->storeCell(k, Cell::Count, QStringLiteral("12"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->count.toLong(), 12);
    // The weight of an ordinary product follows its count: 12 x 2.5 = 30.
    EXPECT_DOUBLE_EQ(stored->weight.toDouble(), 30.0);
    const Recordset r = row(k);
    EXPECT_DOUBLE_EQ(r.Fields(1).toDouble(), 30.0);
    EXPECT_DOUBLE_EQ(r.Fields(2).toDouble(), 36.0) << "12 x the receipt line's donor value";
    EXPECT_EQ(r.Fields(3).toLong(), 3);
    // One row for the whole store. An edit of the count is audited with 0>0 in the weight part,
    // although the weight moved from 25 to 30.
    EXPECT_EQ(audits(), QStringList{QStringLiteral("10>12/0>0 ann")});

    // Made whole with halves to the even neighbour.
    const struct
    {
        const char *typed;
        long count;
    } whole[] = {{"2.5", 2}, {"3.5", 4}, {"1,250", 1250}, {" 7 ", 7}};
    // 2.5 and 3.5 together pin the rounding: rounding halves up would make the first 3, and
    // cutting the fraction off would make the second 3. The other two show that a thousands comma
    // and surrounding blanks are accepted.
    for (const auto &w : whole) {
        ASSERT_TRUE(f->storeCell(k, Cell::Count, QLatin1String(w.typed))) << w.typed;
        EXPECT_EQ(row(k).Fields(0).toLong(), w.count) << w.typed;
    }
}

// Leaving a count as it is confirms it. The same steps run in both modes, and only the audit may
// differ.
TEST_F(PhyInvCount, PassingACountIsAuditedOnlyWithoutBarCodes)
{
    for (const bool on : {false, true}) {
        // The second pass starts from empty tables, otherwise the two confirmations of the first
        // would still be counted.
        db.data_db().execute(QStringLiteral("DELETE FROM tblLogPhyInv; "
                                            "DELETE FROM tblLogPhyInvAudit"));
        barcode(on);
        const Key k = counted(peas, 10, 2.5);
        auto f = counting();
        f->cellEntered(Cell::Count, Variant(qint64(10)));
        f->cellLeftUnchanged(k, Cell::Count);
        // Typed again as it was: a confirmation too.
        f->storeCell(k, Cell::Count, QStringLiteral("10"));
        // One row for the cell passed unchanged and one for the same number typed again; both read
        // 10>10.
        const QStringList confirmed{QStringLiteral("10>10/0>0 ann"),
                                    QStringLiteral("10>10/0>0 ann")};
        EXPECT_EQ(audits(), on ? QStringList() : confirmed) << on;
        EXPECT_EQ(row(k).Fields(3).toLong(), 1) << "a confirmation changes no state";

        // The who-made-entry view takes no input and writes nothing.
        f->cmdAction_Click(pi::kWhoMadeEntry);
        EXPECT_FALSE(f->draft().gridEditable);
        EXPECT_EQ(f->cellKind(QStringLiteral("PhysicalCount"), false), Cell::None);
        // The number of audit rows differs between the two passes, 2 and then 0, so the view is
        // checked against what was there before it was used.
        const qsizetype before = audits().size();
        EXPECT_FALSE(f->cellLeftUnchanged(k, Cell::Count));
        EXPECT_FALSE(f->storeCell(k, Cell::Count, QStringLiteral("11")));
        EXPECT_EQ(audits().size(), before);
        EXPECT_EQ(row(k).Fields(0).toLong(), 10);
    }
}

// For a mixed product count and weight are entered separately. Storing one must leave the other
// alone, and the weight may not be cut to whole pounds on its way to the audit.
TEST_F(PhyInvCount, MixedWeightKeepsItsFractionInTheAudit)
{
    const Key k = counted(mixed, 4, 10);
    auto f = counting();
    EXPECT_EQ(f->cellKind(QStringLiteral("PhysicalWeight"), true), Cell::Weight);
    f->cellEntered(Cell::Weight, Variant(40.0));
    const auto stored = f->storeCell(k, Cell::Weight, QStringLiteral("42.6"));
    ASSERT_TRUE(stored);
    EXPECT_DOUBLE_EQ(stored->weight.toDouble(), 42.6);
    // The reverse of a count edit: the count part stays 0>0 and the weight part carries the
    // change, from 4 x 10 = 40 to 42.6.
    EXPECT_EQ(audits(), QStringList{QStringLiteral("0>0/40>42.6 ann")});
    const Recordset r = row(k);
    EXPECT_EQ(r.Fields(0).toLong(), 4) << "the count stays";
    // Four units at the receipt line's 3 make 12. Valued by weight it would be 42.6 x 0.5 = 21.3,
    // so the check tells the two apart.
    EXPECT_DOUBLE_EQ(r.Fields(2).toDouble(),
                     4
                         * dataValue(QStringLiteral("SELECT DonorValue FROM tblLogDet WHERE "
                                                    "ProductID = $1"),
                                     {qint64(mixed)})
                               .toDouble())
        << "by unit";
    EXPECT_EQ(r.Fields(3).toLong(), 3);

    // A mixed product's count leaves its weight alone.
    f->cellEntered(Cell::Count, Variant(qint64(4)));
    // Worked out from the unit weight, 5 units would give 50; the typed 42.6 has to survive.
    f->storeCell(k, Cell::Count, QStringLiteral("5"));
    EXPECT_DOUBLE_EQ(row(k).Fields(1).toDouble(), 42.6);
}

// Storing a count revalues the edited row or its pallet and marks it as entered. Rows outside that
// group act as witnesses: their state must still be 1.
TEST_F(PhyInvCount, DonorValueOfFoodBoxesAndOfTheEditedGroupOnly)
{
    // Has to precede counted(), as the rows then get LogID 0. The two pallet rows below share
    // product and pallet and are told apart by their location.
    barcode(true);
    // Two unpalletised groups and a pallet of peas with two rows at two locations.
    const Key a = counted(peas, 10, 2.5);
    const Key b = counted(rice, 5, 1);
    const long pick2 = rows.location(wh, QStringLiteral("P2"), QStringLiteral("PICK"));
    const Key p1 = counted(peas, 4, 2.5, 70);
    const Key p2 = counted(peas, 6, 2.5, 70, pick2);
    auto f = counting();
    f->cellEntered(Cell::Count, Variant(qint64(10)));
    ASSERT_TRUE(f->storeCell(a, Cell::Count, QStringLiteral("8")));
    // 8 x 3. The rice row has LogID 0 and pallet 0 as well and lies at the same location, so it
    // would be caught first if pallet 0 were treated as a pallet.
    EXPECT_DOUBLE_EQ(row(a).Fields(2).toDouble(), 24.0);
    EXPECT_EQ(row(a).Fields(3).toLong(), 3);
    EXPECT_EQ(row(b).Fields(3).toLong(), 1) << "pallet 0 is no group";
    EXPECT_EQ(row(p1).Fields(3).toLong(), 1);

    // With bar codes a pallet's rows are valued together.
    f->cellEntered(Cell::Count, Variant(qint64(4)));
    ASSERT_TRUE(f->storeCell(p1, Cell::Count, QStringLiteral("3")));
    EXPECT_DOUBLE_EQ(row(p1).Fields(2).toDouble(), 9.0);
    // This row was not edited: its count is still 6, but it is valued at 6 x 3 = 18 and goes to
    // state 3 with its neighbour on pallet 70.
    EXPECT_DOUBLE_EQ(row(p2).Fields(2).toDouble(), 18.0);
    EXPECT_EQ(row(p2).Fields(3).toLong(), 3);

    // A food box's value per box comes from its order.
    const long boxCat = rows.category(QStringLiteral("Food Box"));
    const long box = rows.product(QStringLiteral("BOX"), boxCat, 10);
    const long fbo = long(insert(QStringLiteral("INSERT INTO tblFBO (ParentProductID, WarehouseID, "
                                                "Status, OrderQuantity, ShippedQuantity, "
                                                "SumWeight, SumDV) VALUES ($1, $2, "
                                                "'6-Completed', 4, 0, 40, 100) RETURNING FBOID"),
                                 {qint64(box), qint64(wh)}));
    // Written directly because a food box has no receipt line: LogID is 0 and the FBOID leads to
    // the order that gives the value.
    db.data_db().execute(QStringLiteral("INSERT INTO tblLogPhyInv (LogID, ProductID, "
                                        "ProductCatID, WarehouseID, LocationID, PalletID, "
                                        "QuantityOnHand, QuantityCommitted, PhysicalCount, "
                                        "PrintedEntered, FBOID) VALUES (0, $1, $2, $3, $4, 0, "
                                        "3, 0, 3, 1, $5)"),
                         {qint64(box), qint64(boxCat), qint64(wh), qint64(bulk), qint64(fbo)});
    // The last member is the food box order. Without it the form could not value the box, since
    // the key holds no receipt.
    const Key fb{0, box, boxCat, wh, bulk, 0, 0, fbo};
    f->cellEntered(Cell::Count, Variant(qint64(3)));
    ASSERT_TRUE(f->storeCell(fb, Cell::Count, QStringLiteral("2")));
    EXPECT_DOUBLE_EQ(row(fb).Fields(2).toDouble(), 50.0) << "2 x 100 / 4";
    EXPECT_EQ(row(fb).Fields(3).toLong(), 3);
    EXPECT_EQ(row(b).Fields(3).toLong(), 1);
}

// The row can vanish between entering a cell and storing it. The store must then report that and
// write no audit for a row that is gone.
TEST_F(PhyInvCount, AnEditOfARowPostedMeanwhileIsRefusedWithAReason)
{
    const Key k = counted(peas, 10, 2.5);
    auto f = counting();
    f->cellEntered(Cell::Count, Variant(qint64(10)));
    // Stands in for another station posting the file while the cell is open.
    db.data_db().execute(QStringLiteral("DELETE FROM tblLogPhyInv"));
    EXPECT_FALSE(f->storeCell(k, Cell::Count, QStringLiteral("12")));
    ASSERT_EQ(dialogs.texts().size(), 1);
    EXPECT_TRUE(
        dialogs.texts()[0].startsWith(QStringLiteral("This row is no longer in the count file")));
    EXPECT_TRUE(audits().isEmpty());
}

// Drives the window with real keys: which cells can become current, where Enter goes, what happens
// to the editor after a refusal, and what the search marks.
TEST_F(PhyInvCount, GridTakesInputOnlyInCountCellsAndFinds)
{
    const Key k = counted(peas, 10, 2.5);
    counted(rice, 5, 1);
    const Key m = counted(mixed, 4, 10);
    pi::frmPhyInv w(piServices());
    w.show();
    w.activateWindow();
    // Key events reach the cell editor through the focus widget, which exists only in an active
    // window.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    ASSERT_TRUE(w.cmdAction[pi::kCountEntry]->isEnabled());
    ASSERT_TRUE(w.cmdAction[pi::kUpdateInventory]->isEnabled());
    w.cmdAction[pi::kCountEntry]->click();
    grid::GridView *g = w.gridOpen;
    ASSERT_TRUE(g->isVisible());
    const int name = g->columnIndex(QStringLiteral("ProductName"));
    const int count = g->columnIndex(QStringLiteral("PhysicalCount"));
    const int weight = g->columnIndex(QStringLiteral("PhysicalWeight"));
    // Rows are looked up by product reference after each change of view, since a row number holds
    // for one view only. A missing product gives -1, which the asserts catch before it is used as
    // an index.
    const auto rowOf = [&](const char *ref) {
        for (int r = 0; r < g->rowCount(); ++r)
            if (g->cellText(r, g->columnIndex(QStringLiteral("ProductRef"))) == QLatin1String(ref))
                return r;
        return -1;
    };
    EXPECT_EQ(g->columnIndex(QStringLiteral("ExtraColumn")), g->columnCount() - 1);

    // The rows without an entry take counts too (their mixed flag is the product's own).
    w.cmdAction[pi::kNoEntries]->click();
    // The button switches between two views. The caption proves that the shorter one is showing,
    // so that the next click leads back to all rows.
    ASSERT_EQ(w.cmdAction[pi::kNoEntries]->text(), QStringLiteral("Show all rows"));
    const int noEntryMix = rowOf("MIX");
    ASSERT_GE(noEntryMix, 0);
    // Looked up afresh for this view and not taken from the index found in the full one.
    const int noEntryWeight = g->columnIndex(QStringLiteral("PhysicalWeight"));
    EXPECT_EQ(w.cellKindAt(g->model()->index(noEntryMix, noEntryWeight)), Cell::Weight);
    EXPECT_EQ(w.cellKindAt(
                  g->model()->index(noEntryMix, g->columnIndex(QStringLiteral("PhysicalCount")))),
              Cell::Count);
    w.cmdAction[pi::kNoEntries]->click();
    const int peasRow = rowOf("PEAS");
    const int mixRow = rowOf("MIX");
    ASSERT_GE(peasRow, 0);

    // A mixed product's weight takes a fraction.
    g->setFocus();
    g->setCurrentIndex(g->model()->index(mixRow, weight));
    QCoreApplication::processEvents();
    ASSERT_EQ(g->currentIndex().column(), weight);
    type(g, QStringLiteral("42.6"));
    EXPECT_DOUBLE_EQ(row(m).Fields(1).toDouble(), 42.6);

    // A click on the product's name lands on its count; the weight of an ordinary product is
    // passed over.
    g->setFocus();
    g->setCurrentIndex(g->model()->index(peasRow, name));
    QCoreApplication::processEvents();
    EXPECT_EQ(g->currentIndex().column(), count);
    EXPECT_EQ(g->currentIndex().row(), peasRow);
    EXPECT_EQ(w.cellKindAt(g->model()->index(peasRow, weight)), Cell::None);

    type(g, QStringLiteral("12"));
    EXPECT_EQ(row(k).Fields(0).toLong(), 12);
    EXPECT_EQ(g->cellValue(peasRow, count).toLong(), 12);
    EXPECT_DOUBLE_EQ(g->cellValue(peasRow, weight).toDouble(), 30.0);
    // last() on an empty list is not allowed, hence the assert. The last entry is compared because
    // the weight stored for the mixed product has already left an audit row.
    ASSERT_FALSE(audits().isEmpty());
    EXPECT_EQ(audits().last(), QStringLiteral("10>12/0>0 ann"));
    // Enter moves on to the next count (the last row's stays).
    EXPECT_EQ(g->currentIndex().row(), peasRow == 2 ? peasRow : peasRow + 1);
    // Enter stays in the count column. Three rows were seeded, so 2 is the index of the last one,
    // where there is no next row to go to.
    EXPECT_EQ(g->currentIndex().column(), count);

    // A word is refused with a message and the count stays; the focus comes back to it, and
    // neither it nor the cell Enter went on to counts as confirmed.
    g->setCurrentIndex(g->model()->index(peasRow, count));
    QCoreApplication::processEvents();
    // Taken after the cell has been entered again, so that the comparison covers the refused word
    // alone.
    const qsizetype auditsBefore = audits().size();
    dialogs.clear();
    type(g, QStringLiteral("abc"));
    QCoreApplication::processEvents();
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("The count must be a number from 0 to 2147483647; "
                                         "\"abc\" is not one. The row keeps its count.")});
    EXPECT_EQ(g->cellValue(peasRow, count).toLong(), 12);
    EXPECT_EQ(row(k).Fields(0).toLong(), 12);
    EXPECT_EQ(g->currentIndex().row(), peasRow);
    EXPECT_EQ(g->currentIndex().column(), count);
    EXPECT_EQ(audits().size(), auditsBefore);
    // Typed again, it is stored.
    QWidget *editor = QApplication::focusWidget();
    // After the refusal the editor is open again and has the focus. Its content is cleared first,
    // or 13 would be added to what stands there.
    ASSERT_TRUE(qobject_cast<QLineEdit *>(editor));
    static_cast<QLineEdit *>(editor)->clear();
    QTest::keyClicks(editor, QStringLiteral("13"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(row(k).Fields(0).toLong(), 13);
    EXPECT_EQ(audits().last(), QStringLiteral("12>13/0>0 ann"));

    // Ctrl+F finds and marks the row.
    dialogs.clear();
    // The answer must be waiting before Ctrl+F is pressed, because the dialog asks for it at once.
    // Lower case "rice" has to find RICE.
    dialogs.queueInput(QStringLiteral("rice"));
    g->setCurrentIndex(g->model()->index(peasRow, count));
    QTest::keyClick(g, Qt::Key_F, Qt::ControlModifier);
    ASSERT_FALSE(dialogs.texts().isEmpty());
    EXPECT_EQ(dialogs.texts()[0], QStringLiteral("Find What?"));
    EXPECT_EQ(g->cellText(g->activeRow(), g->columnIndex(QStringLiteral("ProductRef"))),
              QStringLiteral("RICE"));
    EXPECT_EQ(g->rowMark(g->activeRow()), grid::GridView::kMarkColour);
}

// The grid is wider than the window: a count cell is entered with the product it counts in view
// beside it, at the start and from row to row.
TEST_F(PhyInvCount, TheCountIsTypedWithItsProductInView)
{
    // Three rows with counts 10, 11 and 12, each from its own receipt, so that Enter has somewhere
    // to go twice.
    for (int i = 0; i < 3; ++i)
        counted(peas, 10 + i, 2.5);
    pi::frmPhyInv w(piServices());
    w.resize(760, 500);
    w.show();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    w.cmdAction[pi::kCountEntry]->click();
    QCoreApplication::processEvents();
    grid::GridView *g = w.gridOpen;
    ASSERT_TRUE(g->isVisible());
    // If the whole grid fitted into the window, the checks below would pass without proving
    // anything.
    ASSERT_GT(g->horizontalScrollBar()->maximum(), 0) << "the grid fits: nothing to show";
    const int ref = g->columnIndex(QStringLiteral("ProductRef"));
    const int count = g->columnIndex(QStringLiteral("PhysicalCount"));
    auto *kept = g->findChild<QTableView *>(QStringLiteral("frozenColumns"));
    ASSERT_TRUE(kept);
    // A column counts as in view only if it is wholly inside the viewport; one cut off at either
    // edge does not.
    const auto inView = [&](int column) {
        const int left = g->columnViewportPosition(column);
        return left >= 0 && left + g->columnWidth(column) <= g->viewport()->width();
    };
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        ASSERT_EQ(g->currentIndex().column(), count);
        EXPECT_TRUE(inView(count));
        // The product: in the grid itself, or kept at its left edge, on the count's row, with
        // the count beside it rather than under it.
        if (!inView(ref)) {
            ASSERT_TRUE(kept->isVisible());
            EXPECT_EQ(kept->geometry().left(), g->viewport()->geometry().left());
            EXPECT_FALSE(kept->isColumnHidden(ref));
            EXPECT_GE(kept->columnWidth(ref), g->columnWidth(ref));
            // The kept columns lie over the left part of the grid, so the count must begin at or
            // right of their width, or it would be covered.
            EXPECT_GE(g->columnViewportPosition(count), kept->width());
            const QRect shown = kept->visualRect(kept->model()->index(g->currentIndex().row(), ref));
            const QRect counted = g->visualRect(g->currentIndex());
            EXPECT_EQ(shown.top(), counted.top());
            EXPECT_EQ(kept->model()->index(g->currentIndex().row(), ref).data().toString(),
                      QStringLiteral("PEAS"));
        }
        // Enter after a number takes the grid to the next row, which the next pass examines. The
        // third pass stands on the last row and types nothing.
        if (step < 2)
            type(g, QString::number(20 + step));
    }
    // Back at the start, the grid shows the product itself and nothing lies over it.
    g->horizontalScrollBar()->setValue(0);
    EXPECT_FALSE(kept->isVisible());
}

} // namespace
} // namespace quiv::test
