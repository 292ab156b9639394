#pragma once

#include "dataserver/AgencyLock.h"
#include "dataserver/StockLineKey.h"
#include "dataserver/labels/DataServerLabels.h"

#include <QHash>
#include <QPair>
#include <QSet>

namespace quiv {

// The stock members of the data server. A transfer prints the tags of the pallets it splits
// off, so they stand on the label members.
//
// Each member is one business operation (perform): all or nothing, and inside a caller's
// running transaction a step of it. Placement rows are taken under a lock of the product's
// stock in the warehouse, by statements conditional on their state as read, with the row
// count checked; a member that finds a row changed under it fails with a serialization error
// (SQLSTATE 40001), so that the outermost operation is run again whole.
//
// The lock order. Every writer of agencies, orders, order lines, stock, receipts, receipt lines
// and placements takes its row locks in this order, each kind in ascending key order, and never
// goes back to an earlier kind once it holds a later one (take the earlier one up front instead):
//   1. agencies (tblAgency, by AgencyID; a parent and its child in key order), which every writer
//      of an order's money takes first, since the order's totals end in the agency's balance;
//      a writer of an open order's lines or grants that changes no figure of the agency takes
//      none and never asks for one later (AgencyHold);
//   2. orders (tblOrder, by OrderID);
//   3. order lines (tblOrderDet, by OrderDetID);
//   4. product stock: the stock lock of each (warehouse, product), by WarehouseID then
//      ProductID (stock::lockStock), and under it the product's tblProductXWH2 row, which
//      procUpdateAvailableSet takes itself after those stock locks;
//   5. receipts (tblLog, by LogID), whose TotalPounds the receipt-line sums rewrite when a
//      weight or a line of the receipt changed (committing or shipping stock takes none);
//   6. receipt lines (tblLogDet, by LogID, ProductID, ProductCatID); a recompute of one line's
//      sums locks that line only, never the rest of its receipt;
//   7. placements (tblLogDetDet, by LogDetDetID), and a food-box order's finished boxes
//      (tblFoodBoxInv), under the stock lock of its box product;
//   8. food-box orders (tblFBO, by FBOID), then their lines (tblFBODet, by FBODetID), whose
//      figures a stock operation recomputes at its end (Update_Sum_FBO): a writer takes the stock
//      locks of the order's box product and components first (lockFoodBoxStock, or its own
//      up-front locks with the box product among them), and a form that writes the order row
//      itself does so after the stock work of its operation;
//   9. reference counters and other one-statement flags, last and briefly.
// The settings lock (SettingsLock.h), which a save that decides on the settings holds shared,
// stands outside this order: its one holder alone takes nothing before it and only the
// settings row after it.
// A deadlock or serialization failure (40P01, 40001) rolls the outermost operation back and
// perform() runs it again whole; a clerk sees one only when every try failed.
class DataServerStock : public DataServerLabels
{
public:
    // Commits stock to an agency order line (placement rows, or finished food boxes and their
    // components for the category "FOOD BOX"). Too little stock is no error.
    bool Allocate(long lngOrderDetID, double dblUnitCost, double dblServiceFee,
                  bool booUseSFee = false, bool booUsePCost = false, long lngLogDetDetID = 0,
                  long lngQtyToAllocate = 0, double dblWeightToAllocate = 0);
    // The placement units the last Allocate committed to its line (none for food boxes).
    long lastAllocated() const { return m_lastAllocated; }
    // The read Allocate starts with (the line with its order, agency, product and the site's
    // settings, under the line's stock lock), of the line this session has just inserted, for
    // a caller that sends it in the round trip of the insert; its rows go to
    // takeAllocationLine(), and the next Allocate of that line starts from them.
    static PgConnection::Statement allocationLineOfNewLine();
    void takeAllocationLine(const Recordset &line) { m_allocationLine = line; }
    // A scanned mixed-product case tag, item tag or fixed-layout product tag: on success the
    // product's reference, the tag's weight and (mixed-product and item tags) the receipt key.
    bool Process_ITag(long lngWarehouseID, QString &strStringToCheck, double &dblWeight,
                      long &lngLogID);
    // Adds to (or, negative, takes from) the work-in-progress stock of an outbound pallet.
    bool Master_WIP_Adjust(long lngOBPalletID, long lngProductID, long lngProductCatID,
                           long lngQuantity, double dblWeight);
    // Warns (one critical notice titled strFrom) about the first receipt line whose placement
    // rows and journal disagree with its quantities. strWhere is a condition clause from the
    // program's own code, with its keyword; empty checks every line. Always false.
    bool Find_Unbalanced_Records(const QString &strFrom, const QString &strWhere);
    // The same check of one receipt line (receipt, product, category), in the warehouse
    // lngWarehouseID unless that is 0.
    bool Find_Unbalanced_Records(const QString &strFrom, long lngLogID, long lngProductID,
                                 long lngProductCatID, long lngWarehouseID = 0);
    long TransformReturnID(const QString &strSelect, long lngWarehouseID, long lngFromProductID,
                           long lngFromLocationID, long lngFromPalletID, long lngFromQuantity,
                           double dblFromWeight, long lngToProductID, long lngToLocation,
                           long lngToPalletID, long lngToQuantity, double dblToWeight);
    // Moves free stock of a product from one warehouse to another as one step of a warehouse
    // transfer ("Add"), or takes such a step back (any other type). Raises when a step fails;
    // then nothing has moved. A pallet split off under a new number gets its tag after the move.
    void Post_Transfer(long lngFromWHSEID, const QString &strFromWHSEName,
                       const QString &strFromLogRef, long lngFromLogID, long lngToWHSEID,
                       const QString &strToWHSEName, long lngProductID, long lngProductCatID,
                       long lngQuantityToTransfer, long lngTransferID, long lngFromLocationID,
                       long lngToLocation, long lngPalletID, const QString &strUserName,
                       const QString &strTType, long lngToPalletID, double dblWeightToTransfer);
    // Adds stock to, or takes it from, the free placement rows of one product in one warehouse,
    // with a journal row per row touched. False with the reason in strError when the stock is
    // not there; then nothing has changed. The in/out values come back as the adjustment left
    // them (remaining quantity and weight, the receipt and location it used).
    bool Master_Inv_Adj(long lngWarehouseID, long lngProductID, long lngProductCatID,
                        long &lngLogID, long &lngLocationID, long lngPalletID,
                        const QString &strUser, const QString &strAdjReason,
                        const QString &strComment, long &lngQtyAdjust, double &dblWeightAdjust,
                        QString &strError, const QDateTime &dateTransDate,
                        const QString &strOrigLocation = {}, const QString &strNewLocation = {},
                        long lngOrderDetID = 0);
    // Records one change of the placement row on which adjustRecordset() stands (as it stood
    // before the change): a journal row for a receipt, the line's quantities for a pre-receipt.
    void Update_LogDet_FromPallets(long lngQtyAdjust, const QDateTime &dateTransDate,
                                   double dblWeightAdjust, const QString &strUser,
                                   const QString &strAdjReason, const QString &strComment,
                                   const QString &strOrigLocation, const QString &strNewLocation,
                                   long lngOrderDetID);
    // The rows the last adjustment read.
    Recordset &adjustRecordset() { return m_rstAdjust; }

    // One journal row for a placement row that has just changed (its current unit weight and
    // donor value are copied); none for a pre-receipt. A plain product's weight change is
    // lngAdjQty x its unit weight; a mixed product's, or a change without quantity, is
    // dblAdjWeight. Raises when the row does not exist.
    bool Save_tblLogAdjust(long LogDetDetID, long ServiceFeeID, const QString &strComments,
                           const QString &strOrigLocation, const QString &strNewLocation,
                           long lngOrigQty, long lngAdjQty, const QString &strAdjReason,
                           const QString &strUserName, long lngPalletID, double dblAdjWeight = 0);
    // Puts lngQty units of the receipt line on which rstLogDet stands into stock as one new free
    // placement row without pallet; the location is lngPassedLocationID, else the product's
    // receiving default, else the warehouse's default. Returns the new row's key. The caller
    // recomputes the line's sums.
    long Insert_tblLogDetDet(const Recordset &rstLogDet, long lngQty, long lngWarehouseID,
                             long lngPassedLocationID = 0, double dblWeight = 0);
    // Changes the free stock of one receipt line by a signed quantity, journalled with "99" (or
    // "**96**" for the pallet assignment's comment, on rows without pallet only). A decrease
    // larger than the free stock raises and changes nothing. The caller recomputes the sums.
    Variant Make_LogAdjustment(long LogID, long ProductID, long ProductCatID, long OriginalQty,
                               long AdjustmentQty, const QString &strComments,
                               const QString &strUserName, long lngPassedLocationID = 0,
                               long lngPalletID = 0, long lngAdjWeight = 0);
    // Puts lngQuantityAllocated units of a product in a warehouse on pallet lngAssignID, from its
    // free rows without pallet (of receipt lngLogID, or of any receipt with 0) in
    // receipt-reference order, the last one split. It moves stock onto the pallet and never
    // adds any: false when the free rows hold fewer units, with lngQuantityAllocated the units
    // missing, and false with 0 there when the product does not exist; then nothing has
    // changed. On success lngQuantityAllocated comes back as 0 (or as passed when it was 0 or
    // less). The user and location are not used: nothing is journalled or placed.
    bool Assign_PalletID(long lngAssignID, long lngProductID, long lngProductCatID,
                         long lngWarehouseID, long &lngQuantityAllocated,
                         const QString &strUserName, long lngLogID, long lngPassedLocationID,
                         long lngTotalWeight);
    // Sets the free stock of the receipt line of a placement row (on one pallet when
    // lngPalletID is not 0; only that row for box inventory) to a new quantity and total weight,
    // journalling every row changed. False, with nothing changed, when there is no such stock or
    // a reduction is larger than it.
    bool Inventory_Adjust(long lngLogDetDetID, long lngPalletID, long lngNewQty,
                          const QString &strUser, const QString &strAdjReason,
                          const QString &strComment = {}, long lngNewWeight = 0);
    // Records lngQtyPicked units of an order line as picked at a location (the last row split),
    // and stamps the line, then the order, complete when everything is picked. lngQtyPicked
    // comes back as the part no unpicked row took.
    Variant Set_Picked(long lngOrderID, long lngOrderDetID, long &lngQtyPicked, long lngLocationID,
                       const QString &strUserName);
    // After an order's pickup: recomputes the receipt lines that gave it stock and stamps them
    // and the order's products with its pickup date, then refreshes the availability of those
    // products (a credit memo's: its products are stamped only). A constant number of statements
    // whatever the number of lines. False (after a notice) when it failed; then nothing has
    // changed.
    bool Confirm_Order_LogDets(long OrderID);
    // Releases the stock committed to an agency order line (or, lngFBODetID not 0, a food-box
    // order line): lngReduceQuantity units, 0 for all of it. Released units merge into a free
    // row at the same place, free the committed row in place, or become a new free row.
    // Raises when it fails; then nothing has changed.
    bool UnAllocate(const QString &strUserName, long lngOrderDetID, long lngReduceQuantity,
                    long lngFBODetID = 0, bool booAdjustComponents = false);

    // Moves lngQuantity free units from one pallet to another in one warehouse, first to expire
    // first; each piece merges into a free row of the same receipt and product on the target
    // pallet or becomes a new row there, journalled with "**Move**". Raises, with nothing
    // moved, when the source pallet lacks the units.
    bool Combine_Pallets(long lngWarehouseID, const QString &strUserName, long lngFromPalletID,
                         long lngToPalletID, long lngQuantity, double dblWeight);

    // Gives the stock committed to a mixed-product order line a new total weight: every row but
    // the last keeps its unit weight, the last takes the rest, and the free rows at its place
    // take up the difference (journalled when there are none). False, after a notice, when the
    // line has no committed stock or it failed; then nothing has changed. lngQuantity and
    // dblWeight come back as what was left for the last row.
    bool MixedProductCommit(long lngOrderDetID, const QString &strAdjReason,
                            const QString &strComment, const QString &strUser, long &lngQuantity,
                            double &dblWeight);

    // Receipt writers for code without a receipt form (pre-receipts, imports, food drives). Both
    // raise with the source "QUIVDataServer" and then leave nothing written.
    //
    // "AddNew" inserts a receipt header and returns its key. An empty strRef takes the next
    // "RECEIPT" reference, and the donor's city, delivery method, receipt type and donation type
    // replace the four passed. Any other mode updates the header intLogID (no reference drawn,
    // no donor defaults) and returns its key, 0 when there is none. dblAPFreight is not
    // written; an invalid dateExpectedDate leaves ExpectedDate Null.
    double Data_tblLog(const QString &strEditMode, long intLogID, long intWarehouseID,
                       const QString &strRef, long intDonorID, const QString &strLogType,
                       const QDateTime &dateLogDate, const QString &strDeliveryStatus,
                       const QString &strDeliveryMethod, const QString &strDeliveredBy,
                       long intReceiptTypeID, long intFromOffSite, const QString &strOriginCity,
                       const QString &strDonationType, double dblTotalPounds,
                       double dblTotalFreight, const QString &strSecHarvNo,
                       const QString &strComment, const QString &strInternalLogRef,
                       const QString &strEnteredBy, double dblAPFreight,
                       const QString &strEntryOrigin, const Variant &booRetailPUD,
                       const QDateTime &dateExpectedDate = {});
    // "AddNew" inserts a receipt line with its donor value per pound (a product of a category
    // not purchased takes its default donor value) and, unless strLogType is "PO", puts the
    // received quantity, rounded half to even, into stock as one placement row. Any other mode
    // updates the line (no placement rows) and raises when there is none. The caller recomputes
    // the line's sums. Returns 0.
    short Data_tblLogDet(const QString &strEditMode, const QString &strLogType, long lngWarehouseID,
                         long lngLogID, long intProductID, long intProductCatID,
                         double dblQuantityRequested, double dblQuantityReceived, double dblWeight,
                         const QString &strSpecialCode, double dblDonorValue,
                         const QString &strProductCondition, long intPublishFlag, long intOnHold,
                         const QDateTime &dateReceivedDate, long intPrintPalletTag,
                         double dblUnitCost, long intUseOverrideSell, double dblOverrideSellPrice,
                         long intPallets, long intAgencyLimit, const QString &strLogDetRef,
                         long intA2HProdCatID, const QString &strDonorValueSource,
                         double dblTemperature, const QDateTime &dateExpireDate = {});

    // Turns lngFromQuantity units of a product on a receipt into lngToQuantity units of another
    // product (or category) on the same receipt; with the same product and category, moves them
    // to another location or pallet of it. One call is one operation: the FROM stock goes out
    // first (free rows, or with lngFBODetID not 0 the rows committed to that food-box line),
    // then the TO line (created from the FROM line when missing), its copied service fees, the
    // TO row (merged into a free row of the TO pallet, else new), their journal rows and sums
    // are written; all commit together or not at all. The questions on the fees and the
    // mixed-product labels are asked before the operation (intFeeMode, intLabelMode: 1 ask,
    // 2 yes, else no, written back); the labels print after it committed. lngToPalletID 0 with
    // bar codes in use draws a new pallet number, written back. When the FROM stock is not there
    // or the pallet counter is not set up, it says so and nothing is written. Returns the new TO
    // row of a food-box line whose TO product keeps box inventory, else 0. Inside a caller's
    // running operation it is a step of it: it asks nothing and prints nothing (a call that would
    // raises) and a refusal raises.
    long Transform_Product(long lngLogID, long lngFromProductID, long lngFromProductCatID,
                           double lngFromQuantity, const QString &strFromProductRef,
                           long lngFromLocationID, long lngToProductID, long lngToProductCatID,
                           double lngToQuantity, double dblToUnitWeight,
                           const QString &strToProductRef, long lngLocationID,
                           const QDateTime &dateTransDate, long lngFromPalletID, long lngFBODetID,
                           double dblDonorValue, const QString &strOverrideMark,
                           const QString &strPacking, long &lngToPalletID, double dblFromUnitWeight,
                           short &intLabelMode, short &intFeeMode, double dblCaseWeight,
                           double dblVAP, const QString &strUserName);
    // The name of a location; empty when there is none.
    QString Get_LocationName(const Variant &varLocationID);

    // ---- Component stock of food-box orders
    // Number of the error that CommitFBO raises, inside a caller's running operation, in place
    // of its refusal notice (too little stock, a line without choices, a unit weight of 0).
    static constexpr long kFoodBoxRefusal = -2147220504;
    // Ties free stock for lngBoxes boxes to every line of the food-box order: each line's
    // choices by priority (none first), then the products they are made from. One operation under
    // the stock locks of every product it may take; on success the order's sums are recomputed.
    // A refusal rolls back what this call tied (never what the order held before) and is told
    // as a critical notice (false), or raised when the call is a step of a running operation.
    bool CommitFBO(long lngFBOID, long lngBoxes);
    // Ties free placement rows of a product in a warehouse (any category; of one receipt when
    // lngLogID is not 0) to a food-box order line in pick order, the last one split.
    // lngQuantity comes back as the part not found. strMode is always "FoodBox".
    void AllocateFBOStock(const QString &strMode, long lngFBODetID, long lngProductID,
                          long lngProductCatID, long lngWarehouseID, long &lngQuantity,
                          long lngLogID = 0);
    // Advice only: whether the free stock of every line's components covers lngBoxes boxes
    // (make-from products not counted). Stock may go before a commit runs.
    bool CheckFBOStock(long lngFBOID, long lngBoxes);
    // Unties every placement row tied to the order's lines that is not on an agency order line.
    // The order's sums are the caller's.
    void ReleaseFBOStock(long lngFBOID);
    // The smallest whole number not below the number rounded to four places.
    static long RoundUp(double dblNumber);

    // ---- Finished food boxes
    // Adds lngQuantity finished boxes of a food-box order to its stock, or (below 0) takes them
    // out of its free boxes on pallet lngPalletID. The first boxes of an order go into one free
    // row, or on new pallets when bar codes are in use and no pallet is given; a count on boxes
    // that are already in stock resizes the order (ResizeFBO) and changes its OrderQuantity by
    // the same number. One operation under the stock locks of the box and its components: an
    // error changes nothing and is told titled "Adjust Food Box Inventory" (false). Inside a
    // caller's running operation a failure is raised instead and the tags of new pallets are
    // left to the caller (PrintFoodBoxTags, after its commit).
    bool Master_FBInv_Adj(long lngFBOID, long lngPalletID, long lngQuantity,
                          const QString &strUserName);
    // Changes an order's lines by lngChange boxes, each line by its share (RequiredQuantity /
    // OrderQuantity as it stood, rounded half to even): fewer boxes return the share of the lines
    // holding stock; more boxes commit it, or, when the components are not there, open a new
    // order "FBA" + the next "RO" number for them in "1-Entered". Raises when it fails; then
    // nothing has changed.
    bool ResizeFBO(const QString &strUserName, long lngFBOID, long lngChange);
    // The stock locks, in the lock order, of the order's box product and of every product its
    // lines may hold (components, the products they are made from, what is tied to them): the
    // first locks of any operation on a food-box order's stock. Inside a running transaction
    // only.
    void lockFoodBoxStock(long lngFBOID);
    // Prints the tags of the order's finished-box pallets that are not printed yet; false when
    // none printed.
    bool PrintFoodBoxTags(long lngFBOID, const QString &strUserName);

    // The first locks of a write of an order, its lines or its stock, in the lock order above:
    // the order's agency and that agency's parent, then the order's row. The order's state as
    // locked (AgencyID, PickedUp, Void, PickedCompleteDate, EntryComplete, OrderType,
    // WarehouseID); no row when the order is gone. Inside a running transaction only.
    Recordset LockOrderForWrite(long lngOrderID);
    // The same, with statements of the caller's sent in the same round trip after the locks
    // (work that the caller rolls back when the order's state refuses it); their rows in order.
    Recordset LockOrderForWrite(long lngOrderID, const QList<PgConnection::Statement> &then,
                                QList<Recordset> &thenRows);
    // The same for a write of the order's lines: for an open order of an agency without limits
    // the order's row alone (see AgencyHold), so that the clerks of one agency save the lines
    // of its open orders side by side. The caller then writes no figure of the agency.
    Recordset LockOrderLinesForWrite(long lngOrderID, const QList<PgConnection::Statement> &then,
                                     QList<Recordset> &thenRows);
    // The locks that follow those of a write of the order's stock as a whole (its pickup): the
    // stock lock of every product of its lines in its warehouse and in the warehouse of each
    // receipt that gave them stock, then those receipts and their lines of those products
    // (procLockOrderStock). Taken up front, so that the placements it then changes come last.
    // Inside a running transaction only.
    void LockOrderStock(long lngOrderID);

    // While one lives, Allocate and UnAllocate of a line of one product leave that product's
    // availability to the caller, which refreshes it with the order line's sums before its
    // transaction ends: one refresh per line save instead of two. The caller may move the
    // figures by what its line counts before and after instead of recomputing them while
    // byLineDelta() holds: nothing under the guard did more than commit free stock that was not
    // on hold to a line of an open order (a release may bring units back on hold, a commitment
    // of a named row may take held stock, shipped rows leave on hand).
    class AvailabilityByCaller
    {
    public:
        explicit AvailabilityByCaller(DataServerStock &ds)
            : m_ds(ds), m_before(ds.m_availabilityByCaller),
              m_recomputeBefore(ds.m_availabilityRecompute)
        {
            ds.m_availabilityByCaller = true;
            ds.m_availabilityRecompute = false;
        }
        ~AvailabilityByCaller()
        {
            m_ds.m_availabilityByCaller = m_before;
            m_ds.m_availabilityRecompute = m_recomputeBefore || m_ds.m_availabilityRecompute;
        }
        AvailabilityByCaller(const AvailabilityByCaller &) = delete;
        AvailabilityByCaller &operator=(const AvailabilityByCaller &) = delete;

        bool byLineDelta() const { return !m_ds.m_availabilityRecompute; }

    private:
        DataServerStock &m_ds;
        bool m_before;
        bool m_recomputeBefore;
    };

    // While one lives, Master_Inv_Adj leaves the receipt-line sums and availability of the lines
    // it touched to the caller, which runs them once for many adjustments with
    // RefreshLineSums() before its transaction ends: a count of many rows of one line recomputes
    // that line once instead of once per row. The caller holds the stock locks of every product
    // it adjusts from before the first adjustment, as the refresh comes after the placements.
    class LineSumsByCaller
    {
    public:
        explicit LineSumsByCaller(DataServerStock &ds)
            : m_ds(ds), m_before(ds.m_lineSumsByCaller)
        {
            ds.m_lineSumsByCaller = true;
            ds.m_linesToSum.clear();
        }
        ~LineSumsByCaller()
        {
            m_ds.m_lineSumsByCaller = m_before;
            m_ds.m_linesToSum.clear();
        }
        LineSumsByCaller(const LineSumsByCaller &) = delete;
        LineSumsByCaller &operator=(const LineSumsByCaller &) = delete;

    private:
        DataServerStock &m_ds;
        bool m_before;
    };
    // Takes the stock locks of these (warehouse, product) pairs in the lock order (WarehouseID,
    // then ProductID), for a caller that adjusts several products in one transaction. Inside a
    // running transaction only.
    void LockStockOf(const QList<QPair<long, long>> &warehouseProducts);
    // The sums and availability of every receipt line adjusted since the guard was made (or
    // since the last refresh), in one statement. Inside the caller's running transaction.
    void RefreshLineSums();

    // One adjustment of Adjust_Plain: a signed quantity of a product of a warehouse, on a
    // receipt and a pallet (or a location when the pallet is 0).
    struct PlainAdjust : StockLineKey
    {
        PlainAdjust(long warehouse, long product, long category, long log, long location,
                    long pallet, long units)
            : StockLineKey{log, product, category, warehouse}, locationID(location),
              palletID(pallet), quantity(units)
        {
        }

        long locationID = 0;
        long palletID = 0;
        long quantity = 0;
    };
    // Makes, with a fixed number of statements, those of the adjustments whose walk through
    // Master_Inv_Adj is plain, and stores what Master_Inv_Adj would store for them: a product
    // that is not mixed, exactly one free placement row that it finds, of a receipt ("Receipt"),
    // that takes the whole change (more units, fewer, or none left), and no other adjustment
    // of the list on its product and pallet or placement row, nor on its product without a
    // pallet. Gives, per adjustment, whether it was made; the others are the caller's, each
    // through Master_Inv_Adj. Inside the caller's transaction, under the stock locks of every
    // product of the list and a LineSumsByCaller guard.
    QList<bool> Adjust_Plain(const QList<PlainAdjust> &adjustments, const QString &strUser,
                             const QString &strAdjReason, const QString &strComment,
                             const QDateTime &dateTransDate);

private:
    Recordset lockAgencyAndOrder(long lngOrderID, AgencyHold hold, bool limits,
                                 const QList<PgConnection::Statement> &then,
                                 QList<Recordset> &thenRows);
    struct StockTouched;
    struct FoodBoxRun;
    void prepareFoodBoxRun(FoodBoxRun &run);
    // CommitFBO with, when `needs` is not empty, the units of each line (by FBODetID) in place
    // of QuantityPer x boxes; lines it does not name are left alone.
    bool commitFoodBox(long lngFBOID, long lngBoxes, const QHash<long, long> &needs);
    void tieFoodBoxStock(FoodBoxRun &run, long lngFBODetID, long lngProductID, long lngWarehouseID,
                         long &lngQuantity, long lngLogID);
    void AllocatePallet(const QString &strSQL, const QList<Variant> &values,
                        const Recordset &rstLine, long lngOrderDetID, double dblUnitCost,
                        double dblServiceFee, bool booUseSFee, bool booUsePCost,
                        long &lngQtyToAllocate, double dblUnitWeight, long lngFBODetID,
                        StockTouched &touched);
    void allocateFoodBoxes(const Recordset &rstLine, long lngOrderDetID, StockTouched &touched);
    // The new free row of released units, copied from the template row lngTemplateID (at the
    // default location when pick locations are in use, on a new pallet when bar codes are);
    // returns its key. Part of UnAllocate's operation; the tag question comes after it.
    long Return_ToInventory(const QString &strUserName, long lngTemplateID, long lngQuantity,
                            long lngDefaultLocationID, long lngFBODetID);
    struct ReleaseWalk;
    struct ReleaseBoxTag;
    // One committed row of UnAllocate's walk: merged into a free row at its place, freed where
    // it stands, or returned as a new free row.
    void releaseRow(ReleaseWalk &walk, const Recordset &snapshot);
    // The finished boxes committed to the order line, back to free stock.
    void releaseFoodBoxes(long lngOrderDetID, bool barcode, QList<ReleaseBoxTag> &boxTags);
    bool adjustStock(long lngWarehouseID, long lngProductID, long lngProductCatID, long &lngLogID,
                     long &lngLocationID, long lngPalletID, const QString &strUser,
                     const QString &strAdjReason, const QString &strComment, long &lngQtyAdjust,
                     double &dblWeightAdjust, QString &strError, const QDateTime &dateTransDate,
                     const QString &strOrigLocation, const QString &strNewLocation,
                     long lngOrderDetID);
    struct AdjustCall;
    // An adjustment no free row takes: a new row after the newest row of the product or on a
    // receipt line of it. False, with the reason in the call's error, when there is no stock to
    // take from.
    bool adjustByNewRow(AdjustCall &call);

    Recordset m_rstAdjust;
    bool m_inFoodBoxAdj = false; // the order's recompute inside Master_FBInv_Adj calls it back
    bool m_availabilityByCaller = false;
    long m_lastAllocated = 0;
    Recordset m_allocationLine;
    // Set under an AvailabilityByCaller by a member whose stock moves the line's own delta does
    // not follow.
    bool m_availabilityRecompute = false;
    bool m_lineSumsByCaller = false;
    // The lines whose sums wait for RefreshLineSums(). A line of an adjustment rolled back since
    // may stay: its sums are recomputed from its rows, so a refresh too many changes nothing.
    QSet<QPair<qint64, qint64>> m_linesToSum;
    // Whether the sums of these receipt lines may leave availability to the caller: asked for,
    // and every pair of the one product the caller refreshes.
    bool availabilityLater(const QSet<QPair<qint64, qint64>> &pairs, qint64 productID) const;
};

} // namespace quiv
