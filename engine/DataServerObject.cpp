// The members of _clsDataServer, in the interface's order: each reads its arguments by
// position, calls the data server and gives back its result, then its by-reference parameters.
#include "engine/ServerObjects.h"

#include "dataserver/facade/clsDataServer.h"
#include "dataserver/review/ConfirmationMail.h"
#include "dataserver/review/ConfirmationText.h"
#include "dataserver/review/OrderReview.h"
#include "engine/Call.h"

#include <QDir>

namespace quiv::engine {
namespace {

using Member = Members<clsDataServer>::mapped_type;

// The order page in the folder an outside client names (the temporary folder when empty).
QString pageIn(const QString &folder)
{
    return QDir(folder.isEmpty() ? QDir::tempPath() : folder)
        .filePath(QStringLiteral("Order.html"));
}

// A label writer that takes only the printer language and the rows.
Member writer(QString (clsDataServer::*write)(short, Recordset &))
{
    return [write](Call &c, clsDataServer &ds) {
        Recordset rows = c.recordset(1);
        c.outText((ds.*write)(c.integer(0), rows));
    };
}

// The five keys of the order-line price members, all by reference.
Member linePrice(double (clsDataServer::*price)(const long &, const long &, const long &,
                                                const long &, const long &))
{
    return [price](Call &c, clsDataServer &ds) {
        c.outDouble((ds.*price)(c.lng(0), c.lng(1), c.lng(2), c.lng(3), c.lng(4)));
        for (int i = 0; i < 5; ++i)
            c.outLong(c.lng(i));
    };
}

// A member of one order key that recomputes a sum.
Member orderSum(bool (clsDataServer::*sum)(long))
{
    return [sum](Call &c, clsDataServer &ds) { c.outBool((ds.*sum)(c.lng(0))); };
}

// A member of one text that gives a text.
Member textOf(QString (clsDataServer::*f)(const QString &) const)
{
    return [f](Call &c, clsDataServer &ds) { c.outText((ds.*f)(c.text(0))); };
}

// A member without parameters that gives a text.
Member plainText(QString (clsDataServer::*f)() const)
{
    return [f](Call &c, clsDataServer &ds) { c.outText((ds.*f)()); };
}

// The five texts of the record-lock members, all by reference.
void lockKeys(Call &c, const QString &user)
{
    c.outText(c.text(0)).outText(user).outText(c.text(2)).outText(c.text(3)).outText(c.text(4));
}

// Stock moves and counts, printers, system ids and mail.
Members<clsDataServer> stockAndMailMembers()
{
    return {
        {QStringLiteral("Find_Unbalanced_Records"),
         [](Call &c, clsDataServer &ds) {
             c.outBool(ds.Find_Unbalanced_Records(c.text(0), c.text(1)));
             c.outText(c.text(0)).outText(c.text(1));
         }},
        {QStringLiteral("Master_WIP_Adjust"),
         [](Call &c, clsDataServer &ds) {
             c.outBool(ds.Master_WIP_Adjust(c.lng(0), c.lng(1), c.lng(2), c.lng(3), c.dbl(4)));
             c.outLong(c.lng(0)).outLong(c.lng(1)).outLong(c.lng(2)).outLong(c.lng(3));
             c.outDouble(c.dbl(4));
         }},
        {QStringLiteral("TransformReturnID"),
         [](Call &c, clsDataServer &ds) {
             c.outLong(ds.TransformReturnID(c.text(0), c.lng(1), c.lng(2), c.lng(3), c.lng(4),
                                            c.lng(5), c.dbl(6), c.lng(7), c.lng(8), c.lng(9),
                                            c.lng(10), c.dbl(11)));
             c.outText(c.text(0));
             for (int i = 1; i <= 5; ++i)
                 c.outLong(c.lng(i));
             c.outDouble(c.dbl(6));
             for (int i = 7; i <= 10; ++i)
                 c.outLong(c.lng(i));
             c.outDouble(c.dbl(11));
         }},
        {QStringLiteral("Update_LastDonation"),
         [](Call &c, clsDataServer &ds) {
             c.outBool(ds.Update_LastDonation(c.lng(0))).outLong(c.lng(0));
         }},
        {QStringLiteral("Get_BCPrinter"),
         [](Call &c, clsDataServer &ds) {
             c.outText(ds.Get_BCPrinter(c.lng(0), c.text(1), c.text(2), c.boolean(3)));
             c.outBool(c.boolean(3));
         }},
        {QStringLiteral("Get_2DPrint"),
         [](Call &c, clsDataServer &ds) {
             c.outText(ds.Get_2DPrint(c.lng(0), c.text(1), c.text(2)));
         }},
        {QStringLiteral("Get_2DPickPrint"),
         [](Call &c, clsDataServer &ds) {
             c.outText(ds.Get_2DPickPrint(c.lng(0), c.text(1), c.text(2)));
         }},
        {QStringLiteral("Allocate"),
         [](Call &c, clsDataServer &ds) {
             c.outBool(ds.Allocate(c.lng(0), c.dbl(1), c.dbl(2), c.boolean(3), c.boolean(4),
                                   c.lng(5), c.lng(6), c.dbl(7)));
             c.outLong(c.lng(0)).outDouble(c.dbl(1)).outDouble(c.dbl(2));
             c.outBool(c.boolean(3)).outBool(c.boolean(4));
         }},
        {QStringLiteral("Process_ITag"),
         [](Call &c, clsDataServer &ds) {
             QString tag = c.text(1);
             double weight = c.dbl(2);
             long log = c.lng(3);
             c.outBool(ds.Process_ITag(c.lng(0), tag, weight, log));
             c.outLong(c.lng(0)).outText(tag).outDouble(weight).outLong(log);
         }},
        {QStringLiteral("Post_Transfer"),
         [](Call &c, clsDataServer &ds) {
             ds.Post_Transfer(c.lng(0), c.text(1), c.text(2), c.lng(3), c.lng(4), c.text(5),
                              c.lng(6), c.lng(7), c.lng(8), c.lng(9), c.lng(10), c.lng(11),
                              c.lng(12), c.text(13), c.text(14), c.lng(15), c.dbl(16));
         }},
        {QStringLiteral("Master_Inv_Adj"),
         [](Call &c, clsDataServer &ds) {
             long log = c.lng(3), location = c.lng(4), qty = c.lng(9);
             double weight = c.dbl(10);
             QString error = c.text(11);
             c.outBool(ds.Master_Inv_Adj(c.lng(0), c.lng(1), c.lng(2), log, location, c.lng(5),
                                         c.text(6), c.text(7), c.text(8), qty, weight, error,
                                         c.date(12), c.text(13), c.text(14), c.lng(15)));
             c.outLong(c.lng(0)).outLong(c.lng(1)).outLong(c.lng(2)).outLong(log);
             c.outLong(location).outLong(c.lng(5));
             c.outText(c.text(6)).outText(c.text(7)).outText(c.text(8));
             c.outLong(qty).outDouble(weight).outText(error).outDate(c.date(12));
             c.outText(c.text(13)).outText(c.text(14)).outLong(c.lng(15));
         }},
        {QStringLiteral("Set_SysID"), setSysIDMember<clsDataServer>()},
        {QStringLiteral("Check_SysID"), [](Call &, clsDataServer &ds) { ds.Check_SysID(); }},
        {QStringLiteral("SendOOLOEmailOrig"),
         [](Call &c, clsDataServer &) {
             c.outVariant(review::SendOOLOEmailOrig(c.lng(0), c.text(1)));
             c.outLong(c.lng(0)).outText(c.text(1));
         }},
        {QStringLiteral("MixedProductCommit"),
         [](Call &c, clsDataServer &ds) {
             long qty = c.lng(4);
             double weight = c.dbl(5);
             c.outBool(
                 ds.MixedProductCommit(c.lng(0), c.text(1), c.text(2), c.text(3), qty, weight));
             c.outText(c.text(1)).outText(c.text(2)).outText(c.text(3));
             c.outLong(qty).outDouble(weight);
         }},
        {QStringLiteral("Combine_Pallets"),
         [](Call &c, clsDataServer &ds) {
             c.outBool(
                 ds.Combine_Pallets(c.lng(0), c.text(1), c.lng(2), c.lng(3), c.lng(4), c.dbl(5)));
             c.outDouble(c.dbl(5));
         }},
        {QStringLiteral("SendOOLEmailSTMP"),
         [](Call &c, clsDataServer &ds) {
             c.outBool(review::SendOOLEmailSTMP(ds, ds.dialogs(), c.lng(0), c.text(1)));
             c.outLong(c.lng(0)).outText(c.text(1));
         }},
        {QStringLiteral("ReviewOOLO"),
         [](Call &c, clsDataServer &ds) {
             // The one parameter the review writes back: an empty user becomes "System".
             const QString user = c.text(4).isEmpty() ? QStringLiteral("System") : c.text(4);
             review::OrderReview::Services s;
             s.data = &ds;
             s.dialogs = &ds.dialogs();
             review::OrderReview review(std::move(s));
             c.outBool(review.ReviewOOLO(c.lng(0), c.boolean(1), c.boolean(2), c.text(3), user,
                                         c.boolean(5), c.text(6), c.lng(7)));
             c.outLong(c.lng(0)).outBool(c.boolean(1)).outBool(c.boolean(2)).outText(c.text(3));
             c.outText(user).outBool(c.boolean(5)).outText(c.text(6)).outLong(c.lng(7));
         }},
        {QStringLiteral("SendEmail"),
         [](Call &c, clsDataServer &ds) {
             const Variant from = c.variant(1);
             c.outBool(review::SendEmail(ds, c.text(0), from.toString(), c.texts(2), c.text(3),
                                         pageIn(c.text(4))));
             c.outText(c.text(0)).outVariant(from).outTexts(c.texts(2)).outText(c.text(3));
             c.outText(c.text(4));
         }},
    };
}

// Receipt records, labels and the stock writes of placement, adjustment and picking.
Members<clsDataServer> labelAndStockMembers()
{
    return {
        {QStringLiteral("GetOOLOEmailText"),
         [](Call &c, clsDataServer &ds) {
             c.outText(review::GetOOLOEmailTextInFolder(ds, c.lng(0), c.text(1)));
             c.outLong(c.lng(0)).outText(c.text(1));
         }},
        {QStringLiteral("Data_tblLogDet"),
         [](Call &c, clsDataServer &ds) {
             c.outInteger(ds.Data_tblLogDet(
                 c.text(0), c.text(1), c.lng(2), c.lng(3), c.lng(4), c.lng(5), c.dbl(6), c.dbl(7),
                 c.dbl(8), c.text(9), c.dbl(10), c.text(11), c.integer(12), c.integer(13),
                 c.date(14), c.integer(15), c.dbl(16), c.integer(17), c.dbl(18), c.lng(19),
                 c.lng(20), c.text(21), c.lng(22), c.text(23), c.dbl(24), c.date(25)));
         }},
        {QStringLiteral("Data_tblLog"),
         [](Call &c, clsDataServer &ds) {
             // The engine's 22 parameters: no entry origin, no retail pick-up.
             c.outDouble(ds.Data_tblLog(c.text(0), c.lng(1), c.lng(2), c.text(3), c.lng(4),
                                        c.text(5), c.date(6), c.text(7), c.text(8), c.text(9),
                                        c.lng(10), c.integer(11), c.text(12), c.text(13), c.dbl(14),
                                        c.dbl(15), c.text(16), c.text(17), c.text(18), c.text(19),
                                        c.dbl(20), QString(), Variant(), c.date(21)));
             c.outText(c.text(7)).outDouble(c.dbl(15));
         }},
        {QStringLiteral("Setup_MPTagPrint"),
         [](Call &c, clsDataServer &ds) {
             long log = c.lng(1), product = c.lng(2), cat = c.lng(3), wh = c.lng(4);
             long pallet = c.lng(5), qty = c.lng(7);
             double weight = c.dbl(6);
             c.outBool(ds.Setup_MPTagPrint(c.text(0), log, product, cat, wh, pallet, weight, qty,
                                           c.text(8)));
             c.outLong(log).outLong(product).outLong(cat).outLong(wh).outLong(pallet);
             c.outDouble(weight).outLong(qty);
         }},
        {QStringLiteral("Print_Label"),
         [](Call &c, clsDataServer &ds) {
             QString type = c.text(1);
             c.outBool(ds.Print_Label(c.text(0), type, c.text(2), c.lng(3), c.lng(4), c.text(5),
                                      c.text(6)));
             c.outText(type);
         }},
        {QStringLiteral("Label_ProductTag"), writer(&clsDataServer::Label_ProductTag)},
        {QStringLiteral("Label_AgencyTag"), writer(&clsDataServer::Label_AgencyTag)},
        {QStringLiteral("Label_DonorTag"), writer(&clsDataServer::Label_DonorTag)},
        {QStringLiteral("Label_MixedProductTag"),
         [](Call &c, clsDataServer &ds) {
             Recordset rows = c.recordset(1);
             c.outText(ds.Label_MixedProductTag(c.integer(0), rows, c.lng(2), c.lng(3), c.text(4)));
         }},
        {QStringLiteral("Label_CaseTag"), writer(&clsDataServer::Label_CaseTag)},
        {QStringLiteral("Label_PalletTag"), writer(&clsDataServer::Label_PalletTag)},
        {QStringLiteral("Label_OutBoundPalletTag"),
         writer(&clsDataServer::Label_OutBoundPalletTag)},
        {QStringLiteral("Label_OutBoundTruckTag"), writer(&clsDataServer::Label_OutBoundTruckTag)},
        {QStringLiteral("Label_LocationTag"), writer(&clsDataServer::Label_LocationTag)},
        {QStringLiteral("Label_ProductInfoTag"),
         [](Call &c, clsDataServer &ds) {
             Recordset rows = c.recordset(1);
             c.outText(ds.Label_ProductInfoTag(c.integer(0), rows, c.lng(2), c.lng(3)));
         }},
        {QStringLiteral("Label_ProductInfoProcessTag"),
         [](Call &c, clsDataServer &ds) {
             Recordset rows = c.recordset(1);
             c.outText(ds.Label_ProductInfoProcessTag(c.integer(0), rows, c.lng(2), c.text(3)));
         }},
        {QStringLiteral("QZHBCTransform"),
         [](Call &c, clsDataServer &ds) {
             long log = c.lng(0), from = c.lng(1), fromCat = c.lng(2), fromLocation = c.lng(5);
             long to = c.lng(6), toCat = c.lng(7), location = c.lng(11);
             double fromQty = c.dbl(3), toQty = c.dbl(8), unitWeight = c.dbl(9);
             QString fromRef = c.text(4), toRef = c.text(10);
             Variant user = c.variant(12);
             c.outLong(ds.QZHBCTransform(log, from, fromCat, fromQty, fromRef, fromLocation, to,
                                         toCat, toQty, unitWeight, toRef, location, user));
             c.outLong(log).outLong(from).outLong(fromCat).outDouble(fromQty).outText(fromRef);
             c.outLong(fromLocation).outLong(to).outLong(toCat).outDouble(toQty);
             c.outDouble(unitWeight).outText(toRef).outLong(location).outVariant(user);
         }},
        {QStringLiteral("Save_tblLogAdjust"),
         [](Call &c, clsDataServer &ds) {
             c.outBool(ds.Save_tblLogAdjust(c.lng(0), c.lng(1), c.text(2), c.text(3), c.text(4),
                                            c.lng(5), c.lng(6), c.text(7), c.text(8), c.lng(9),
                                            c.dbl(10)));
         }},
        {QStringLiteral("Insert_tblLogDetDet"),
         [](Call &c, clsDataServer &ds) {
             ds.Insert_tblLogDetDet(c.recordset(0), c.lng(1), c.lng(2), c.lng(3), c.dbl(4));
             c.outLong(c.lng(3));
         }},
        {QStringLiteral("Make_LogAdjustment"),
         [](Call &c, clsDataServer &ds) {
             c.outVariant(ds.Make_LogAdjustment(c.lng(0), c.lng(1), c.lng(2), c.lng(3), c.lng(4),
                                                c.text(5), c.text(6), c.lng(7), c.lng(8),
                                                c.lng(9)));
             c.outText(c.text(6)).outLong(c.lng(7)).outLong(c.lng(8));
         }},
        {QStringLiteral("Assign_PalletID"),
         [](Call &c, clsDataServer &ds) {
             long qty = c.lng(4);
             c.outBool(ds.Assign_PalletID(c.lng(0), c.lng(1), c.lng(2), c.lng(3), qty, c.text(5),
                                          c.lng(6), c.lng(7), c.lng(8)));
             c.outLong(c.lng(0)).outLong(c.lng(1)).outLong(c.lng(2)).outLong(c.lng(3));
             c.outLong(qty).outText(c.text(5)).outLong(c.lng(6)).outLong(c.lng(7));
             c.outLong(c.lng(8));
         }},
        {QStringLiteral("Inventory_Adjust"),
         [](Call &c, clsDataServer &ds) {
             c.outBool(ds.Inventory_Adjust(c.lng(0), c.lng(1), c.lng(2), c.text(3), c.text(4),
                                           c.text(5), c.lng(6)));
             c.outLong(c.lng(0)).outLong(c.lng(1)).outLong(c.lng(2)).outText(c.text(3));
             c.outText(c.text(5)).outLong(c.lng(6));
         }},
        {QStringLiteral("Set_Picked"),
         [](Call &c, clsDataServer &ds) {
             long picked = c.lng(2);
             c.outVariant(ds.Set_Picked(c.lng(0), c.lng(1), picked, c.lng(3), c.text(4)));
             c.outLong(c.lng(0)).outLong(c.lng(1)).outLong(picked).outLong(c.lng(3));
             c.outText(c.text(4));
         }},
        {QStringLiteral("Confirm_Order_LogDets"),
         [](Call &c, clsDataServer &ds) {
             c.outBool(ds.Confirm_Order_LogDets(c.lng(0))).outLong(c.lng(0));
         }},
    };
}

// Sums, balances, prices, record locks and the general statements and formats.
Members<clsDataServer> sumsAndStatementMembers()
{
    return {
        {QStringLiteral("Update_Sum_Grant"),
         [](Call &c, clsDataServer &ds) {
             c.outBool(ds.Update_Sum_Grant(c.lng(0), c.lng(1)));
             c.outLong(c.lng(0)).outLong(c.lng(1));
         }},
        {QStringLiteral("Update_Sum_OrderDet"),
         [](Call &c, clsDataServer &ds) { c.outBool(ds.Update_Sum_OrderDet(c.lng(0), c.lng(1))); }},
        {QStringLiteral("Update_Sum_OrderMisc"), orderSum(&clsDataServer::Update_Sum_OrderMisc)},
        {QStringLiteral("Update_Sum_OrderGrant"), orderSum(&clsDataServer::Update_Sum_OrderGrant)},
        {QStringLiteral("Update_Sum_Payment"), orderSum(&clsDataServer::Update_Sum_Payment)},
        {QStringLiteral("Update_Order_Balance"),
         [](Call &c, clsDataServer &ds) { ds.Update_Order_Balance(c.lng(0)); }},
        {QStringLiteral("Update_Agency_Balance"),
         [](Call &c, clsDataServer &ds) {
             QString sql = c.text(2);
             c.outBool(ds.Update_Agency_Balance(c.lng(0), c.lng(1), sql)).outText(sql);
         }},
        {QStringLiteral("Update_LogDetDet_PickedUp"),
         [](Call &c, clsDataServer &ds) {
             c.outBool(ds.Update_LogDetDet_PickedUp(c.text(0), c.lng(1)));
         }},
        {QStringLiteral("Update_Sum_LogDet"),
         [](Call &c, clsDataServer &ds) {
             c.outBool(ds.Update_Sum_LogDet(c.lng(0), c.lng(1), c.lng(2)));
         }},
        {QStringLiteral("Update_Sum_FBO"),
         [](Call &c, clsDataServer &ds) {
             long fbo = c.lng(0);
             c.outVariant(ds.Update_Sum_FBO(fbo, c.lng(1))).outLong(fbo).outLong(c.lng(1));
         }},
        {QStringLiteral("UnAllocate"),
         [](Call &c, clsDataServer &ds) {
             c.outBool(ds.UnAllocate(c.text(0), c.lng(1), c.lng(2), c.lng(3), c.boolean(4)));
             c.outLong(c.lng(1)).outLong(c.lng(2)).outLong(c.lng(3)).outBool(c.boolean(4));
         }},
        {QStringLiteral("Get_OrderServiceFee"), linePrice(&clsDataServer::Get_OrderServiceFee)},
        {QStringLiteral("Get_OrderPurchCost"), linePrice(&clsDataServer::Get_OrderPurchCost)},
        {QStringLiteral("Get_LogUnitCost"),
         [](Call &c, clsDataServer &ds) {
             c.outDouble(ds.Get_LogUnitCost(c.lng(0), c.lng(1), c.lng(2)));
             c.outLong(c.lng(0)).outLong(c.lng(1));
         }},
        {QStringLiteral("Get_LogServiceFee"),
         [](Call &c, clsDataServer &ds) {
             c.outDouble(ds.Get_LogServiceFee(c.lng(0), c.lng(1), c.lng(2)));
         }},
        {QStringLiteral("RecordLockAdd"),
         [](Call &c, clsDataServer &ds) {
             QString user = c.text(1);
             c.outVariant(ds.RecordLockAdd(c.text(0), user, c.text(2), c.text(3), c.text(4)));
             lockKeys(c, user);
         }},
        {QStringLiteral("RecordLockRemove"),
         [](Call &c, clsDataServer &ds) {
             c.outVariant(
                 ds.RecordLockRemove(c.text(0), c.text(1), c.text(2), c.text(3), c.text(4)));
             lockKeys(c, c.text(1));
         }},
        {QStringLiteral("Connect_String"), plainText(&clsDataServer::Connect_String)},
        {QStringLiteral("StoredRev"), plainText(&clsDataServer::StoredRev)},
        {QStringLiteral("StoredPath"), plainText(&clsDataServer::StoredPath)},
        {QStringLiteral("OpenCon_Data"),
         [](Call &c, clsDataServer &ds) { c.outBool(ds.OpenCon_Data()); }},
        {QStringLiteral("PutRst"), putRstMember<clsDataServer>()},
        {QStringLiteral("GetRst_Edit"),
         [](Call &c, clsDataServer &ds) {
             Variant ref = c.variant(1);
             c.outBool(ds.GetRst_Edit(c.text(0), ref)).outVariant(ref);
         }},
        {QStringLiteral("Get_NewRef"),
         [](Call &c, clsDataServer &ds) {
             Variant ref = c.variant(1);
             c.outBool(ds.Get_NewRef(c.text(0), ref)).outVariant(ref);
         }},
        {QStringLiteral("GetRst_Static"),
         [](Call &c, clsDataServer &ds) {
             Recordset rows;
             c.outBool(ds.GetRst_Static(c.text(0), rows)).outRecordset(rows);
         }},
        {QStringLiteral("Execute_SQL"),
         [](Call &c, clsDataServer &ds) { c.outBool(ds.Execute_SQL(c.text(0))); }},
        {QStringLiteral("Delay"), [](Call &c, clsDataServer &ds) { c.outVariant(ds.Delay()); }},
        {QStringLiteral("SQLIif"),
         [](Call &c, clsDataServer &ds) { c.outText(ds.SQLIif(c.text(0), c.text(1), c.text(2))); }},
        {QStringLiteral("SQLDate"),
         [](Call &c, clsDataServer &ds) {
             c.outText(ds.SQLDate(c.date(0), c.boolean(1))).outBool(c.boolean(1));
         }},
        {QStringLiteral("SQLFormat"),
         [](Call &c, clsDataServer &ds) {
             c.outText(ds.SQLFormat(c.text(0), c.text(1))).outText(c.text(1));
         }},
        {QStringLiteral("SQLHourMin"),
         [](Call &c, clsDataServer &ds) { c.outText(ds.SQLHourMin(c.text(0), c.text(1))); }},
        {QStringLiteral("SQLBoolean"),
         [](Call &c, clsDataServer &ds) { c.outInteger(ds.SQLBoolean(c.boolean(0))); }},
        {QStringLiteral("SQLBit"), textOf(&clsDataServer::SQLBit)},
        {QStringLiteral("SQLTitle"), textOf(&clsDataServer::SQLTitle)},
        {QStringLiteral("CreateGUID"), plainText(&clsDataServer::CreateGUID)},
        {QStringLiteral("ValidEmail"),
         [](Call &c, clsDataServer &ds) { c.outBool(ds.ValidEmail(c.text(0))); }},
        {QStringLiteral("Update_MiscCostsByPercent"),
         [](Call &c, clsDataServer &ds) { ds.Update_MiscCostsByPercent(c.lng(0), c.lng(1)); }},
        {QStringLiteral("Get_OrderLines"),
         [](Call &c, clsDataServer &ds) {
             const Variant order = c.variant(0);
             c.outLong(ds.Get_OrderLines(order)).outVariant(order);
         }},
        {QStringLiteral("Get_DonorValuePerPound"),
         [](Call &c, clsDataServer &ds) {
             double value = c.dbl(1);
             c.outDouble(ds.Get_DonorValuePerPound(c.lng(0), value)).outDouble(value);
         }},
        {QStringLiteral("Get_OrderDVPC"),
         [](Call &c, clsDataServer &ds) {
             c.outDouble(ds.Get_OrderDVPC(c.lng(0), c.lng(1), c.lng(2), c.lng(3)));
             for (int i = 0; i < 4; ++i)
                 c.outLong(c.lng(i));
         }},
        {QStringLiteral("Get_FieldName"), textOf(&clsDataServer::Get_FieldName)},
    };
}

const Members<clsDataServer> &members()
{
    static const Members<clsDataServer> table = [] {
        Members<clsDataServer> all = stockAndMailMembers();
        all.insert(labelAndStockMembers());
        all.insert(sumsAndStatementMembers());
        return all;
    }();
    return table;
}

class DataServerObject final : public ConnectedServerOf<clsDataServer>
{
public:
    DataServerObject() : ConnectedServerOf(members()) {}

    QStringList secrets() const override
    {
        return passwordsOf({m_object.systemConnectString(), m_object.businessConnectString(),
                            m_object.Connect_String()});
    }
};

} // namespace

std::unique_ptr<Server> makeDataServer() { return std::make_unique<DataServerObject>(); }

QStringList dataServerMembers() { return members().keys(); }

} // namespace quiv::engine
