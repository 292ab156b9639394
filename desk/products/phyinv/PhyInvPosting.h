#pragma once

#include "dataserver/ServersFwd.h"
#include "desk/common/SaveSettings.h"
#include "desk/products/phyinv/PhyInvQueries.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>

// Step 6 of a count: every row of the selection posts its difference to stock and goes to the
// history. Rows post in slices, a slice one transaction: its plain rows together, every other
// row under its own savepoint, so a row is never posted twice and a failure keeps only that row
// back; the receipt-line sums and availability of a slice are recomputed once, at its end.
namespace quiv::desk::products::phyinv::PhyInvPosting {

// The free stock of a count row's place as it stands when the row is posted, read under the
// stock locks: the units on hand that no order line or food-box line holds, and their weight.
struct StockNow
{
    long units = 0;
    double weight = 0;
};

// One count row as the step reads it, with what its posting needs of its product.
struct CountRow
{
    PhyInvQueries::CountKey key;
    Variant physicalCount; // may be Null
    long quantityOnHand = 0;
    long quantityCommitted = 0;
    double physicalWeight = 0;
    double weightOnHand = 0;
    double weightCommitted = 0;
    long fboID = 0;
    bool mixed = false;
    double unitWeight = 0;
    bool foodBox = false; // the product's own category is "FOOD BOX"
    QString productRef;

    long count() const { return physicalCount.isNull() ? 0 : long(physicalCount.toLong()); }
    // What the count changes, against the stock as it stands: a shipment or a move since the
    // file was built is neither taken again nor lost.
    long quantityDifference(const StockNow &now) const { return count() - now.units; }
    bool differs(const StockNow &now) const;
};

// Finished boxes of a food-box order changed by a count: FBOID, PalletID, the difference. False
// with the reason in the text when it could not be done.
using FoodBoxAdjust = std::function<bool(clsDataServer &data, long fboID, long palletID,
                                         long quantity, QString &error)>;

struct Posting
{
    QString user;
    QString comment;    // "Physical Inventory Adjustment", or "OR - ..." on a closed date
    QDateTime postDate; // the date the adjustments carry
    bool debugMode = false;
    FoodBoxAdjust foodBoxAdjust;
    // The transaction period the posting date was allowed by, when read: every transaction of
    // the run holds it, and one that finds it changed (the period closed meanwhile) is refused
    // with common::SettingsChanged, nothing of it written.
    common::SaveSettings period;
};

// The selection (category 0: every category), shortages first.
QList<CountRow> readSelection(PgConnection &c, long warehouseID, long categoryID);

enum class RowOutcome {
    Posted,  // adjusted as needed, in the history, out of the file
    Failed,  // the adjustment could not be made: the row is still in the file (error says why)
    Changed, // its count changed since it was read: left in the file
    Gone,    // another workstation posted it, or the file was cleared
};

// One row in one transaction: under the stock locks of its product (of its food-box order's
// products), taken out of the file by its key with its count as read, copied to the history,
// and the difference between its count and the stock as it stands adjusted. A failure or an
// error leaves everything as it was.
RowOutcome postRow(clsDataServer &data, const Posting &p, const CountRow &row, QString &error);

struct RowResult
{
    RowOutcome outcome = RowOutcome::Gone;
    QString error; // why, when Failed
};

// How many rows a slice holds at most.
inline constexpr qsizetype kSliceRows = 250;

// Whether a row can post in a slice with others: a food-box row goes through its food-box
// order, whose own locks come in their own transaction.
bool postsInSlice(const CountRow &row);

// Rows that post in a slice (postsInSlice), in one transaction: the stock locks of all their
// products first; then their file rows read and locked, with the stock of their places as it
// stands, in one statement; the rows whose adjustment is plain (DataServerStock::Adjust_Plain)
// and those with nothing to adjust posted together with a fixed number of statements, storing
// what postRow would; every other row as postRow does, against the stock as the slice found it,
// under its own savepoint; then the sums of every receipt line they touched. The outcomes, in
// the rows' order, are those committed; a failure of the database rolls the whole slice back
// and is raised.
QList<RowResult> postSlice(clsDataServer &data, const Posting &p, const QList<CountRow> &rows);

// Every row in its turn: runs of slice rows in slices of kSliceRows, any other row alone with
// postRow. `before` is called with the index of the next row before each slice or row (it may
// raise to stop the run: what was committed stays); `told` gets each row's outcome once it is
// committed, in the rows' order.
void postAll(clsDataServer &data, const Posting &p, const QList<CountRow> &rows,
             const std::function<void(qsizetype next)> &before,
             const std::function<void(const CountRow &, const RowResult &)> &told);

// After the rows: the audit rows and the mixed-product case entries of the count that belong to
// the rows posted, unless a row still in the file (added since, or kept back) shares them.
void cleanUp(PgConnection &c, long warehouseID, long categoryID, const QList<CountRow> &posted);

} // namespace quiv::desk::products::phyinv::PhyInvPosting
