#pragma once

#include "dataserver/FieldList.h"
#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace quiv {

class Dialogs;
class DataServerError;

// The data server: the business database of one connection record.
class clsDataServer
{
public:
    static inline const QString kSource = QStringLiteral("QUIVDataServer");

    clsDataServer();
    ~clsDataServer();
    clsDataServer(const clsDataServer &) = delete;
    clsDataServer &operator=(const clsDataServer &) = delete;

    // Connection record
    void Set_SysID(long lngSysID = 1);
    void Check_SysID();
    long sysID() const { return m_sysID; }
    bool OpenCon_Data();
    QString Connect_String() const { return m_clientConnect; }
    QString StoredRev() const { return m_storedRev; }
    QString StoredPath() const { return m_storedPath; }
    // Business connection string of the record (`FileDSNPath`;`DBPath`;`Provider`).
    QString businessConnectString() const { return m_businessConnect; }
    QString systemConnectString() const { return m_sysConnect; }

    // Recordsets and statements
    bool GetRst_Static(const QString &strSQL, Recordset &rstData);
    bool Execute_SQL(const QString &strSQL);
    bool GetRst_Edit(const QString &strRefName, Variant &strRefNo);
    Variant Delay();

    // Single-record write
    Variant PutRst(const QString &strSQL, const FieldList &varFields, int intFields,
                   const QString &strEditMode, const QStringList &strKeyFields = {},
                   int intKeyFields = 0, QList<Variant> *varKeyFields = nullptr);

    // SQL literal members and small utilities
    QString SQLIif(const QString &strIf, const QString &strThen, const QString &strElse) const;
    QString SQLDate(const QDateTime &dateIn, bool IncludeTime = false) const;
    QString SQLDate(const QDate &dateIn, bool IncludeTime = false) const;
    QString SQLFormat(const QString &strToFormat, const QString &strFormatType) const;
    QString SQLHourMin(const QString &DateField, const QString &InFunction) const;
    short SQLBoolean(bool booVar) const { return booVar ? 1 : 0; }
    QString SQLBit(const QString &strVariable) const;
    QString SQLTitle(const QString &strTitle) const;
    // 'text' with apostrophes doubled.
    QString SQLText(const QString &strText) const;
    QString CreateGUID() const;
    bool ValidEmail(const QString &strCheck) const;

    // Record locks
    Variant RecordLockAdd(const QString &strTable, QString &strUserName,
                          const QString &strKeyField1, const QString &strKeyField2 = {},
                          const QString &strKeyField3 = {});
    Variant RecordLockRemove(const QString &strTable, const QString &strUserName = {},
                             const QString &strKeyField1 = {}, const QString &strKeyField2 = {},
                             const QString &strKeyField3 = {});

    // Reference numbers
    bool Get_NewRef(const QString &strRefName, Variant &strRefNo);

    // ---- Stored totals, balances and prices (clsDataServerTotals.cpp, clsDataServerPrices.cpp)
    // A member touches any number of rows with a fixed number of statements; one that sends
    // several runs them in one Transaction (inside a caller's running one, a step of it).

    // Payments and balances
    bool Update_Sum_Payment(long OrderID);
    void Update_Order_Balance(long OrderID);
    bool Update_Agency_Balance(long AgencyID, long ParentAgencyID, QString &strSQL);
    bool Update_LogDetDet_PickedUp(const QString &strOrderLog, long ID);

    // Service fee (per pound) and purchase cost (per unit) of an order line; LogID 0: the stock
    // next in line to be committed.
    double Get_OrderServiceFee(const long &ServiceFeeID, const long &LogID, const long &ProductID,
                               const long &ProductCatID, const long &WarehouseID);
    double Get_OrderPurchCost(const long &AgencyMarkupID, const long &LogID, const long &ProductID,
                              const long &ProductCatID, const long &WarehouseID);

    // Order line totals; OrderDetID 0: every line of the order.
    bool Update_Sum_OrderDet(long OrderID, long OrderDetID = 0);

    // Receipt line cost, fee and donor values
    double Get_LogUnitCost(const long &lngProductID, const long &lngProductCatID,
                           long lngLogID = 0);
    double Get_LogServiceFee(long lngLogID, long lngProductID, long lngWarehouseID);
    double Get_DonorValuePerPound(long lngProductID, double &dblDonorValue);
    double Get_OrderDVPC(const long &lngLogID, const long &lngProductID,
                         const long &lngProductCatID, const long &lngWarehouseID);

    // Order misc charges
    bool Update_Sum_OrderMisc(long OrderID);
    void Update_MiscCostsByPercent(long lngOrderID, long lngProductCatID);
    short Update_MiscCostsByPercent2(long OrderID);
    long Get_OrderLines(const Variant &varOrderID);

    // Grant sums and balances; 0 means every grant, every allotment.
    bool Update_Sum_Grant(const long &GrantID, const long &AgencyID);
    bool Update_Sum_OrderGrant(long OrderID);

    // Receipt, donor and food-box totals
    bool Update_LastDonation(const long &lngDonorID);
    bool Update_Sum_LogDet(long LogID, long ProductID, long ProductCatID);
    Variant Update_Sum_FBO(long &lngFBOID, const long &lngFBODetID = 0);

    // The client's food-box stock routine, run by Update_Sum_FBO for a completed order that has
    // no finished-box stock yet, with copies of the order key, pallet key 0 and the boxes to put
    // into stock. Set once at start-up by the client; the other programs leave it empty.
    using FoodBoxStockRoutine =
        std::function<void(long &lngFBOID, long &lngPalletID, long &lngQuantity)>;
    static void setFoodBoxStockRoutine(FoodBoxStockRoutine routine);
    // ---- end of stored totals, balances and prices

    // ---- Labels and tag printing: library quiv_labels (dataserver/labels/), which a program
    // that prints labels links. Printer language 1 is IPL, 2 is ZPL.

    // Prints the rows of strSelect as labels of the tag type strType; true when the print
    // command took them. Notices and errors go through dialogs().
    bool Print_Label(const QString &strUserName, QString &strType, const QString &strSelect,
                     long lngWarehouseID = 0, long lngQty = 0, const QString &strQueueName = {},
                     const QString &strSource = {});
    QString Get_BCPrinter(long lngWarehouseID, const QString &strUserName,
                          const QString &strTagType, bool booMsgBox = false);
    QString Get_2DPrint(long lngWarehouseID, const QString &strUserName, const QString &strTagType);
    QString Get_2DPickPrint(long lngWarehouseID, const QString &strUserName,
                            const QString &strTagType);
    QString Get_FieldName(const QString &strTagType) const;
    // The writers: the printer text of the label rows; on an error the notice is shown and the
    // text built so far is returned.
    QString Label_PalletTag(short intPrinterLingo, Recordset &rstLabel);
    QString Label_LocationTag(short intPrinterLingo, Recordset &rstLabel);
    QString Label_OutBoundPalletTag(short intPrinterLingo, Recordset &rstLabel);
    QString Label_OutBoundTruckTag(short intPrinterLingo, Recordset &rstLabel);
    QString Label_CaseTag(short intPrinterLingo, Recordset &rstLabel);
    QString Label_OrderStorageTag(short intPrinterLingo, Recordset &rstLabel);
    QString Label_ProductTag(short intPrinterLingo, Recordset &rstLabel);
    QString Label_AgencyTag(short intPrinterLingo, Recordset &rstLabel);
    QString Label_DonorTag(short intPrinterLingo, Recordset &rstLabel);
    QString Label_MixedProductTag(short intPrinterLingo, Recordset &rstLabel, long lngWarehouseID,
                                  long lngQty = 0, const QString &strSource = {});
    QString Label_ProductInfoTag(short intPrinterLingo, Recordset &rstLabel, long lngWarehouseID,
                                 long lngQty = 0);
    QString Label_ProductInfoProcessTag(short intPrinterLingo, Recordset &rstLabel,
                                        long lngWarehouseID, const QString &strSource = {});
    // Counts one mixed-product case on its pallet and prints lngQty case tags for it.
    bool Setup_MPTagPrint(const QString &strUserName, long &lngLogID, long &lngProductID,
                          long &lngProductCatID, long &lngWarehouseID, long &lngPalletID,
                          double &dblCaseWeight, long &lngQty, const QString &strSource = {});
    // Part of the served interface; does nothing.
    long QZHBCTransform(long &lngLogID, long &lngFromProductID, long &lngFromProductCatID,
                        double &lngFromQuantity, QString &strFromProductRef,
                        long &lngFromLocationID, long &lngToProductID, long &lngToProductCatID,
                        double &lngToQuantity, double &dblToUnitWeight, QString &strToProductRef,
                        long &lngLocationID, Variant &strUserName);
    // ---- end of labels

    // ---- Stock: library quiv_stock (dataserver/stock/), which a program that moves stock links.
    // Each member is one business operation (perform): all or nothing, and inside a caller's
    // running transaction a step of it. Placement rows are taken under a lock of the product's
    // stock in the warehouse, by statements conditional on their state as read, with the row
    // count checked; a member that finds a row changed under it fails with a serialization error
    // (SQLSTATE 40001), so that the outermost operation is run again whole.

    // Commits stock to an agency order line (placement rows, or finished food boxes and their
    // components for the category "FOOD BOX"). Too little stock is no error.
    bool Allocate(long lngOrderDetID, double dblUnitCost, double dblServiceFee,
                  bool booUseSFee = false, bool booUsePCost = false, long lngLogDetDetID = 0,
                  long lngQtyToAllocate = 0, double dblWeightToAllocate = 0);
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
    // free rows without pallet in receipt-reference order (the last one split), adding what is
    // missing with "**96**". False when the product does not exist or nothing can take the
    // missing units; then nothing has changed. lngQuantityAllocated comes back as what was left
    // for the addition.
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
    // and the order's products with its pickup date. False (after a notice) when it failed;
    // then nothing has changed.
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
                           const QString &strPacking, long &lngToPalletID,
                           double dblFromUnitWeight, short &intLabelMode, short &intFeeMode,
                           double dblCaseWeight, double dblVAP, const QString &strUserName);
    // The name of a location; empty when there is none.
    QString Get_LocationName(const Variant &varLocationID);

    // ---- end of stock

    // The open business connection; raises when there is none. Multi-statement operations run in
    // a Transaction on it.
    PgConnection &connection();
    bool isOpen() const;

    // A data server for work on another thread (a long run): the same connection record over a
    // business connection of its own, opened here. Its members ask through `dialogs`.
    std::unique_ptr<clsDataServer> openWorker(Dialogs &dialogs) const;

    // Questions and notices of the members.
    Dialogs &dialogs() const;
    void setDialogs(Dialogs *d) { m_dialogs = d; }

    // The shared work recordset slot.
    Recordset &workRecordset() { return m_work; }

private:
    bool attempt(const QString &label, const QString &connect, DataServerError *failure);

    // Stock workers (dataserver/stock/).
    struct StockTouched;
    void AllocatePallet(const QString &strSQL, const Recordset &rstLine, long lngOrderDetID,
                        double dblUnitCost, double dblServiceFee, bool booUseSFee, bool booUsePCost,
                        long &lngQtyToAllocate, double dblUnitWeight, long lngFBODetID,
                        StockTouched &touched);
    void allocateFoodBoxes(const Recordset &rstLine, long lngOrderDetID, StockTouched &touched);
    // The new free row of released units, copied from the template row lngTemplateID (at the
    // default location when pick locations are in use, on a new pallet when bar codes are);
    // returns its key. Part of UnAllocate's operation; the tag question comes after it.
    long Return_ToInventory(const QString &strUserName, long lngTemplateID, long lngQuantity,
                            long lngDefaultLocationID, long lngFBODetID);
    bool adjustStock(long lngWarehouseID, long lngProductID, long lngProductCatID, long &lngLogID,
                     long &lngLocationID, long lngPalletID, const QString &strUser,
                     const QString &strAdjReason, const QString &strComment, long &lngQtyAdjust,
                     double &dblWeightAdjust, QString &strError, const QDateTime &dateTransDate,
                     const QString &strOrigLocation, const QString &strNewLocation,
                     long lngOrderDetID);

    long m_sysID = 0;
    QString m_sysConnect;
    QString m_provider;
    QString m_businessConnect;
    QString m_clientConnect;
    QString m_storedPath;
    QString m_storedRev;
    std::shared_ptr<PgConnection> m_conn;
    Recordset m_work;
    Recordset m_rstAdjust;
    Dialogs *m_dialogs = nullptr;
    // The 2-D setting that the last pallet, location or outbound label job found ("True",
    // "False"; empty before the first).
    QString m_label2D;
};

} // namespace quiv
