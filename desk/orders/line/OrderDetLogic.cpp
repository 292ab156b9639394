#include "desk/orders/line/OrderDetLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/GrantReversal.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/common/Lookups.h"
#include "desk/common/Reports.h"
#include "platform/dialogs/Dialogs.h"

#include <QRegularExpression>

#include <cmath>

namespace quiv::desk::orders::line {

using common::EditMode;

namespace {

const QString kCrLf = QStringLiteral("\r\n");

QString fixed(double value, int decimals) { return QString::number(value, 'f', decimals); }

long whole(double value) { return long(std::nearbyint(value)); }

// Strict reading of the fee and price boxes: the text must be a number.
std::optional<double> strictNumber(const QString &text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

double roundTo(double value, int decimals)
{
    const double f = std::pow(10.0, decimals);
    return std::round(value * f) / f;
}

// Thrown inside the save's transaction to roll it back when a limit is over.
struct LimitOver
{
    int which;
};

} // namespace

OrderDetLogic::OrderDetLogic(Services services) : s(std::move(services))
{
    editMode = EditMode::AddNew;
}

double OrderDetLogic::leadingNumber(const QString &text)
{
    static const QRegularExpression lead(QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)"));
    const auto m = lead.match(text);
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
}

long OrderDetLogic::leadingWhole(const QString &text) { return whole(leadingNumber(text)); }

long OrderDetLogic::lineKey() const
{
    if (!rstOrderDet.isOpen() || rstOrderDet.eof())
        return 0;
    return long(rstOrderDet["OrderDetID"].toLong());
}

bool OrderDetLogic::isCreditMemo() const
{
    return rstOrderAgency.isOpen() && !rstOrderAgency.eof()
           && rstOrderAgency["OrderType"].toString() == QStringLiteral("CreditMemo");
}

bool OrderDetLogic::pickedUp() const
{
    return rstOrderAgency.isOpen() && !rstOrderAgency.eof()
           && rstOrderAgency["PickedUp"].toLong() != 0;
}

bool OrderDetLogic::userFlag(const char *name, bool otherwise) const
{
    if (!s.user.isOpen() || s.user.eof() || !s.user.hasField(QString::fromLatin1(name)))
        return otherwise;
    return s.user[QString::fromLatin1(name)].toLong() != 0;
}

OrderDetLogic::Settings OrderDetLogic::readSettings()
{
    Settings st;
    Recordset r = s.common.dataServer().connection().query(
        QStringLiteral("SELECT UsePickLocations, UseBarCode, UsePickingOrders, NeverFromBulk, "
                       "AutoApplyGrants, MaxServiceFee, MaxPrice, CustomerType, GrantPostDate "
                       "FROM tblFoodBank LIMIT 1"));
    if (r.eof())
        return st;
    st.usePickLocations = r["UsePickLocations"].toLong() != 0;
    st.useBarCode = r["UseBarCode"].toLong() != 0;
    st.usePickingOrders = r["UsePickingOrders"].toLong() != 0;
    st.neverFromBulk = r["NeverFromBulk"].toLong() != 0;
    st.autoApplyGrants = r["AutoApplyGrants"].toLong() != 0;
    st.maxServiceFee = r["MaxServiceFee"];
    st.maxPrice = r["MaxPrice"];
    st.customerType = r["CustomerType"].toString();
    st.grantPostDate = r["GrantPostDate"].toString();
    return st;
}

// ---------------------------------------------------------------- opening and showing

bool OrderDetLogic::Pop_frmForm()
{
    if (!common::Check_Permission(s.common, QStringLiteral("mnuMaintOrdersDet"), true))
        return false;
    closeRequested = false;
    booCreditLimitOK = booMonthlyCreditOK = booMonthlyWeightOK = false;
    m_settings = readSettings();
    if (PassSelected.toString() == QStringLiteral("NewOrderDet")) {
        AddNewOrderDet();
        return true;
    }
    if (!PassSelected.isEmpty() && !PassSelected.isNull()) {
        rstOrderDet = s.common.dataServer().connection().query(
            QStringLiteral("SELECT * FROM tblOrderDet WHERE OrderDetID = $1"),
            {qint64(PassSelected.toLong())});
        editMode = EditMode::Update;
    }
    LoadOrderHeader();
    ShowOrderDet();
    return true;
}

void OrderDetLogic::AddNewOrderDet()
{
    editMode = EditMode::AddNew;
    rstOrderDet = Recordset();
    try {
        LoadOrderHeader();
    } catch (const DataServerError &) {}
    ShowOrderDet();
}

void OrderDetLogic::LoadOrderHeader()
{
    rstOrderAgency = s.common.dataServer().connection().query(
        QStringLiteral(
            "SELECT a.AgencyID, a.AgencyName, a.AgencyRef, a.MarkupID, a.ServiceFeeID, "
            "a.PantrySizeID, a.OnSiteSizeID, "
            "(CASE WHEN a.ParentAgencyID IS NULL OR a.ParentAgencyID = 0 THEN a.CreditLimit "
            "ELSE p.CreditLimit END) AS CreditLimit, "
            "(CASE WHEN a.ParentAgencyID IS NULL OR a.ParentAgencyID = 0 THEN a.Balance "
            "ELSE p.Balance END) AS Balance, a.FreeFoodOnly, o.OrderID, o.OrderType, o.OrderRef, "
            "o.EnteredDate, o.PickUpDate, o.SumWeight, o.SumPCost, o.SumSFee, o.SumPCostGrant, "
            "o.SumSFeeGrant, o.SumMiscCost, o.PickedUp, o.ReviewedDate, o.PickedCompleteDate, "
            "o.WarehouseID, o.EntryComplete, a.OffSite, a.OnSite, o.InternalOrderRef, o.HandBill "
            "FROM tblOrder o JOIN tblAgency a ON a.AgencyID = o.AgencyID "
            "LEFT JOIN tblAgency p ON a.ParentAgencyID = p.AgencyID WHERE o.OrderID = $1"),
        {qint64(orderID())});
    if (rstOrderAgency.eof())
        throw DataServerError(0, QStringLiteral("frmOrderDet"),
                              QStringLiteral("Order %1 is not on file.").arg(orderID()));
    const Recordset &h = rstOrderAgency;
    m_agencyID = long(h["AgencyID"].toLong());
    box.agencyRef = h["AgencyRef"].toString();
    box.agencyName = h["AgencyName"].toString();
    box.orderRef = h["OrderRef"].toString();
    const double misc = h["SumMiscCost"].toDouble(), fee = h["SumSFee"].toDouble(),
                 cost = h["SumPCost"].toDouble();
    box.totals[5] = fixed(misc, 2);
    box.totals[6] = fixed(fee, 2);
    box.totals[7] = fixed(cost, 2);
    box.totals[8] = fixed(fee + cost, 2);
    box.totals[9] = fixed(h["SumWeight"].toDouble(), 0);
    if (pickedUp())
        box.deleteEnabled = false;
}

void OrderDetLogic::ShowOrderDet()
{
    booBusy = true;
    const Boxes header = box;
    box = Boxes();
    box.agencyRef = header.agencyRef;
    box.agencyName = header.agencyName;
    box.orderRef = header.orderRef;
    for (int i = 5; i < 10; ++i)
        box.totals[i] = header.totals[i];
    box.zeroBoxesVisible = m_settings.usePickLocations && !userFlag("UserHideSetToZero", false);
    box.deleteEnabled = !isCreditMemo() && !pickedUp();
    lngSelLogDetDetID = 0;
    if (editMode != EditMode::AddNew && rstOrderDet.isOpen() && !rstOrderDet.eof()) {
        const Recordset &d = rstOrderDet;
        lngProductID = long(d["ProductID"].toLong());
        box.productBound = lngProductID;
        try {
            box.product = s.common.dataServer()
                              .connection()
                              .query(QStringLiteral("SELECT ProductRef FROM tblProduct "
                                                    "WHERE ProductID = $1"),
                                     {qint64(lngProductID)})
                              .Fields(0)
                              .toString();
            LoadProductInfo(long(d["ProductCatID"].toLong()));
        } catch (const DataServerError &) {}
        try {
            dblDonorValue =
                s.common.dataServer()
                    .connection()
                    .query(QStringLiteral(
                               "SELECT COALESCE(SUM(CASE WHEN p.UseBoxInventory = 0 THEN "
                               "ld.DonorValue * dd.Quantity ELSE dd.DonorValue END), 0) "
                               "FROM tblLogDetDet dd JOIN tblLogDet ld ON ld.LogID = dd.LogID "
                               "AND ld.ProductID = dd.ProductID AND ld.ProductCatID = "
                               "dd.ProductCatID JOIN tblProduct p ON p.ProductID = dd.ProductID "
                               "WHERE dd.OrderDetID = $1"),
                           {qint64(lineKey())})
                    .Fields(0)
                    .toDouble();
        } catch (const DataServerError &) {}
        const long quantity = long(d["Quantity"].toLong());
        const double weight = d["SumWeight"].toDouble(), cost = d["SumPCost"].toDouble(),
                     fee = d["SumSFee"].toDouble();
        box.quantity = QString::number(quantity);
        if (isCreditMemo() || !booAllocLimit)
            lngAvailableQty += quantity;
        lngOldQuantity = quantity;
        dblLoadedWeight = weight;
        if (weight != 0) {
            dblSFeePerLb = fee / weight;
            box.serviceFee = fixed(dblSFeePerLb, 3);
        }
        if (quantity != 0) {
            dblUnitPrice = cost / quantity;
            box.unitPrice = fixed(dblUnitPrice, 2);
            box.priceTag = box.unitPrice;
        }
        dblOldSFee = fee;
        dblOldPCost = cost;
        dblOldWeight = weight;
        box.priceZero = d["ChangedSellPrice"].toLong() != 0 && dblUnitPrice == 0;
        box.feeZero = d["ChangedSFee"].toLong() != 0 && dblSFeePerLb == 0;
        box.totals[1] = fixed(fee, 2);
        box.totals[2] = fixed(cost, 2);
        box.totals[3] = fixed(fee + cost, 2);
        box.totals[4] = fixed(weight, 0);
        try {
            const Variant rate =
                s.common.dataServer()
                    .connection()
                    .query(QStringLiteral("SELECT SUM(m.MiscRate) FROM tblOrderMisc m JOIN "
                                          "tblMiscCharge c ON c.MiscChargeID = m.MiscChargeID "
                                          "WHERE m.OrderID = $1 AND c.CalcMethod = 'WEIGHT'"),
                           {qint64(orderID())})
                    .Fields(0);
            box.totals[0] =
                rate.isNull() ? QStringLiteral("0.00") : fixed(rate.toDouble() * weight, 2);
        } catch (const DataServerError &) {}
        box.notes = d["DetailNotes"].toString();
        box.weight = fixed(weight, 0);
        box.weightPerUnit.clear();
        box.productEnabled = false;
    } else {
        lngProductID = 0;
        lngOldQuantity = 0;
        dblOldSFee = dblOldPCost = dblOldWeight = dblDonorValue = 0;
        box.productEnabled = true;
        box.weight = QStringLiteral("0");
    }
    booBusy = false;
    booChanged = false;
}

QString OrderDetLogic::codeCaption() const
{
    if (m_settings.customerType.compare(QStringLiteral("KELM"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Sub-Category");
    if (m_settings.customerType.compare(QStringLiteral("WLB"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("Product Type");
    return QStringLiteral("FA Type");
}

QString OrderDetLogic::orderLinesSql() const
{
    return QStringLiteral(
               "SELECT tblOrder.OrderID, tblOrderDet.OrderDetID, tblOrder.WarehouseID, "
               "tblOrderDet.LineID AS \"Line\", tblOrderDet.ProductID, tblProduct.ProductRef, "
               "tblProduct.ProductName, tblCode.CodeTypeID, tblProductCat.ProductCatName AS "
               "\"Product Category\", tblCode.CodeName AS \"%1\", tblOrderDet.Quantity, "
               "tblOrderDet.SumWeight AS \"Pounds\", tblOrderDet.SumPCost AS \"Purchase Cost\", "
               "tblOrderDet.SumSFee AS \"Service Fee\", tblOrderDet.SumPCost + tblOrderDet.SumSFee "
               "AS \"Total Cost\" FROM tblOrderDet JOIN tblOrder ON tblOrder.OrderID = "
               "tblOrderDet.OrderID JOIN tblProduct ON tblProduct.ProductID = "
               "tblOrderDet.ProductID JOIN tblProductCat ON tblProductCat.ProductCatID = "
               "tblOrderDet.ProductCatID JOIN tblCode ON tblProduct.SecHarvType = tblCode.CodeID "
               "WHERE tblCode.CodeTypeID = 'PrSecHar' AND tblOrderDet.OrderID = %2 "
               "ORDER BY tblOrderDet.LineID")
        .arg(codeCaption())
        .arg(orderID());
}

bool OrderDetLogic::openOrderLine(long orderDetID)
{
    if (booBusy || !unloadEntry() || closeRequested)
        return false;
    PassSelected = Variant(qint64(orderDetID));
    return Pop_frmForm();
}

Recordset OrderDetLogic::linesRecordset()
{
    return s.common.dataServer().connection().query(orderLinesSql());
}

Recordset OrderDetLogic::quickEntryRecordset()
{
    return s.common.dataServer().connection().query(
        QStringLiteral("SELECT ld.ProductID AS ReturnID, p.ProductName, p.ProductRef, p.Packing, "
                       "pc.ProductCatName, ld.ProductCatID, SUM(ld.SumAvailable) AS Available "
                       "FROM tblLogDet ld JOIN tblLog l ON l.LogID = ld.LogID JOIN tblProduct p "
                       "ON p.ProductID = ld.ProductID JOIN tblProductCat pc ON pc.ProductCatID = "
                       "ld.ProductCatID JOIN tblAgencyXProdCat x ON x.ProductCatID = "
                       "ld.ProductCatID WHERE l.WarehouseID = $1 AND ld.OnHold = 0 AND "
                       "ld.SumAvailable > 0 AND l.LogType <> 'PreReceipt' AND x.AgencyID = $2 "
                       "GROUP BY ld.ProductID, p.ProductName, p.ProductRef, pc.ProductCatName, "
                       "ld.ProductCatID, p.Packing ORDER BY p.ProductName, ld.ProductCatID"),
        {qint64(warehouseID()), qint64(m_agencyID)});
}

bool OrderDetLogic::quickEntryLine(long productID, long productCatID, const QString &quantity)
{
    if (editMode != EditMode::AddNew)
        AddNewOrderDet();
    box.productBound = productID;
    lngProductID = productID;
    box.product.clear();
    if (!LoadProductInfo(productCatID))
        return false;
    box.product = rstProduct["ProductRef"].toString();
    box.quantity = quantity;
    booChanged = true;
    if (!SaveOrderDet())
        return false;
    AddNewOrderDet();
    return true;
}

// ---------------------------------------------------------------- product

bool OrderDetLogic::LoadProductInfo(long lngProductCatID)
{
    PgConnection &c = s.common.dataServer().connection();
    Dialogs &dlg = s.common.dlg();
    s.common.setPointer(true);
    const auto refuse = [&](const QString &text) {
        s.common.setPointer(false);
        dlg.inform(text, {}, Dialogs::Icon::Warning);
        return false;
    };
    const Recordset &h = rstOrderAgency;
    const long wh = long(h["WarehouseID"].toLong());
    long catID = 0;
    QString catName;
    try {
        if (editMode == EditMode::AddNew)
            lngProductID = box.productBound;
        rstProduct = c.query(
            QStringLiteral("SELECT p.ProductID, p.ProductRef, p.StorageID, p.ProductName, "
                           "Get_Weight(p.ProductID, $2) AS UnitWeight, u.UnitMeasureRef, "
                           "p.Packing, p.ProductCatID, p.USOnly, p.InternationalOnly, "
                           "p.UseBoxInventory, p.OffSite, p.OnSite, p.MixedProduct, p.NonInventory "
                           "FROM tblProduct p LEFT JOIN tblUnitMeasure u "
                           "ON u.UnitMeasureID = p.UnitMeasureID WHERE p.ProductID = $1"),
            {qint64(lngProductID), qint64(wh)});
        if (rstProduct.eof())
            throw DataServerError(0, QStringLiteral("frmOrderDet"),
                                  QStringLiteral("Product is not on file."));
        const Recordset &p = rstProduct;
        if (box.productBound == 0)
            box.product = p["ProductRef"].toString();
        box.description = p["ProductName"].toString();
        box.facts[6] = p["Packing"].toString();
        box.facts[7] = p["UnitMeasureRef"].toString();
        box.facts[3] = p["UnitWeight"].toString();
        if (p["MixedProduct"].toLong() != 0) {
            box.weightVisible = true;
            if (strScannedTag.isEmpty())
                box.weightPerUnit = p["UnitWeight"].toString();
            if (isCreditMemo() && !box.quantity.isEmpty() && box.quantity != QStringLiteral("0"))
                box.weightPerUnit =
                    QString::number(leadingNumber(box.weight) / leadingNumber(box.quantity));
        } else {
            box.weightVisible = false;
        }
        Recordset cat = c.query(
            QStringLiteral("SELECT ProductCatName, ProductCatID, ChargeServiceFee, "
                           "ChargePurchaseCost FROM tblProductCat WHERE ProductCatID = $1"),
            {qint64(lngProductCatID != 0 ? lngProductCatID : long(p["ProductCatID"].toLong()))});
        if (cat.eof())
            throw DataServerError(0, QStringLiteral("frmOrderDet"),
                                  QStringLiteral("Product category is not on file."));
        catID = long(cat["ProductCatID"].toLong());
        catName = cat["ProductCatName"].toString();
        box.feeEnabled = box.priceEnabled = true;
        box.category = catName;
        box.categoryTag = catID;
        if (cat["ChargeServiceFee"].toLong() == 0 || !userFlag("UserAllowChangeSFee", true))
            box.feeEnabled = false;
        if (cat["ChargePurchaseCost"].toLong() == 0 || !userFlag("UserAllowChangePrice", true))
            box.priceEnabled = false;
        if (catName.toUpper() == QStringLiteral("FOOD BOX"))
            box.feeEnabled = box.priceEnabled = false;
        if (c.query(QStringLiteral("SELECT 1 FROM tblAgencyXProdCat WHERE AgencyID = $1 "
                                   "AND ProductCatID = $2"),
                    {qint64(m_agencyID), qint64(catID)})
                .eof())
            return refuse(
                QStringLiteral("You cannot order this Product Category for this Agency!"));
        box.facts[4] = QStringLiteral("No Limits");
        lngLimitQty = 0;
    } catch (const DataServerError &e) {
        s.common.setPointer(false);
        dlg.inform(QString::number(e.number()) + QStringLiteral(", ") + e.description() + kCrLf
                       + kCrLf + QStringLiteral("Is product inactive?"),
                   {}, Dialogs::Icon::Information);
        return false;
    }

    // Allocation limit, else the system and distribution limits.
    const limits::AgencySizes sizes{h["PantrySizeID"].toString(), h["OnSiteSizeID"].toString()};
    const QDateTime pickUp = h["PickUpDate"].isNull() ? QDateTime() : h["PickUpDate"].toDate();
    booAllocLimit = false;
    lngAllocLimitQty = -1;
    const long alloc = limits::allocationLimit(c, lngProductID, m_agencyID, wh, pickUp,
                                               editMode == EditMode::AddNew ? 0 : lineKey());
    if (alloc == 0)
        return refuse(QStringLiteral("Quantity Limit is 0, you may not order this Product!"));
    if (alloc != -1) {
        booAllocLimit = true;
        lngAllocLimitQty = lngLimitQty = alloc;
        box.facts[4] = QString::number(alloc);
        limitsLoaded = false;
    } else {
        if (const auto sys = limits::systemOrderLimit(c, sizes)) {
            lngLimitQty = *sys;
            box.facts[4] = QString::number(*sys);
        }
        limitsLoaded = true;
        const auto rows = limits::distributionLimits(c, lngProductID, catID, sizes);
        bool found = false;
        for (const auto &row : rows) {
            if (row.inForce(pickUp)) {
                lngLimitQty = row.total();
                box.facts[4] = QString::number(lngLimitQty);
                found = true;
                break;
            }
        }
        if (!found && lngLimitQty == 0) {
            // The receipt lines' own agency limit, lowest key first.
            Recordset r = c.query(
                QStringLiteral("SELECT ld.AgencyLimit FROM tblLogDet ld JOIN tblLog l ON "
                               "ld.LogID = l.LogID WHERE ld.SumAvailable > 0 AND "
                               "ld.ProductID = $1 AND l.WarehouseID = $2 ORDER BY ld.LogID"),
                {qint64(lngProductID), qint64(warehouseID())});
            if (!r.eof()) {
                lngLimitQty = long(r.Fields(0).toLong());
                if (lngLimitQty != 0)
                    box.facts[4] = QString::number(lngLimitQty);
            }
        }
    }

    // Availability.
    const bool mixed = rstProduct["MixedProduct"].toLong() != 0;
    Variant available;
    if (catName.toUpper() == QStringLiteral("FOOD BOX"))
        available = c.query(QStringLiteral("SELECT SUM(OrderQuantity - ShippedQuantity) FROM "
                                           "tblFBO WHERE ParentProductID = $1 AND WarehouseID = "
                                           "$2 AND Status = '6-Completed'"),
                            {qint64(lngProductID), qint64(warehouseID())})
                        .Fields(0);
    else
        available = c.query(QStringLiteral("SELECT SUM(ld.SumOnHand - (ld.SumOnHold + "
                                           "ld.SumCommitted)) FROM tblLogDet ld JOIN tblLog l ON "
                                           "ld.LogID = l.LogID WHERE ld.ProductID = $1 AND "
                                           "ld.ProductCatID = $2 AND l.WarehouseID = $3 AND "
                                           "l.LogType <> 'PreReceipt'"),
                            {qint64(lngProductID), qint64(catID), qint64(warehouseID())})
                        .Fields(0);
    if (!available.isNull()) {
        dblAvailableWeight =
            c.query(QStringLiteral(
                        "SELECT COALESCE((SELECT SumAvailableWeight FROM qryInvByWHSE2 WHERE "
                        "WarehouseID = $1 AND ProductID = $2 AND ProductCatID = $3), 0) - "
                        "COALESCE((SELECT OnOrderNCWeight FROM qryOnOrderNCbyWHSE WHERE "
                        "WarehouseID = $1 AND ProductID = $2 AND ProductCatID = $3), 0) + "
                        "CASE WHEN $5 THEN COALESCE((SELECT SUM(SumWeight) FROM tblOrderDet "
                        "WHERE OrderID = $4 AND ProductID = $2 AND ProductCatID = $3), 0) "
                        "ELSE 0 END"),
                    {qint64(wh), qint64(lngProductID), qint64(catID), qint64(orderID()),
                     editMode != EditMode::AddNew})
                .Fields(0)
                .toDouble();
        lngAvailableQty = long(available.toLong());
        Recordset onOrder =
            c.query(QStringLiteral("SELECT OnOrderNC FROM qryOnOrderNCbyWHSE WHERE ProductID = "
                                   "$1 AND ProductCatID = $2 AND WarehouseID = $3"),
                    {qint64(lngProductID), qint64(catID), qint64(warehouseID())});
        if (!onOrder.eof() && !onOrder.Fields(0).isNull())
            lngAvailableQty -= long(onOrder.Fields(0).toLong());
        Recordset onAlloc =
            c.query(QStringLiteral("SELECT OnAlloc FROM qryOnAllocByWHSE WHERE ProductID = $1 "
                                   "AND WarehouseID = $2"),
                    {qint64(lngProductID), qint64(warehouseID())});
        if (!onAlloc.eof() && !onAlloc.Fields(0).isNull())
            lngAvailableQty -= long(onAlloc.Fields(0).toLong());
        box.facts[5] = QString::number(lngAvailableQty);
        if (mixed) {
            if (dblAvailableWeight > 0 && lngAvailableQty > 0) {
                box.facts[5] = QString::number(lngAvailableQty) + QStringLiteral("  WT: ")
                               + fixed(dblAvailableWeight, 0);
                box.facts[3] = QString::number(dblAvailableWeight / lngAvailableQty);
            } else {
                box.facts[5] = QStringLiteral("NONE");
                lngAvailableQty = 0;
                dblAvailableWeight = 0;
            }
        }
    } else {
        box.facts[5] = QStringLiteral("NONE");
        lngAvailableQty = 0;
        dblAvailableWeight = 0;
    }
    if (booAllocLimit && lngAllocLimitQty < lngAvailableQty) {
        lngAvailableQty = lngAllocLimitQty;
        if (lngAvailableQty > 0) {
            box.facts[4] = QString::number(lngAvailableQty);
        } else {
            box.facts[4] = QStringLiteral("NONE");
            lngAvailableQty = 0;
        }
    }

    // Service fee and unit price the database gives.
    const Variant fee = c.query(QStringLiteral("SELECT Get_OrderServiceFee($1, NULL, $2, $3, $4)"),
                                {qint64(h["ServiceFeeID"].toLong()), qint64(lngProductID),
                                 qint64(catID), qint64(warehouseID())})
                            .Fields(0);
    if (!isCreditMemo() && !fee.isNull())
        box.serviceFee = fixed(fee.toDouble(), 3);
    if (box.serviceFee.isEmpty())
        box.serviceFee = QStringLiteral("0");
    box.feeTag = box.serviceFee;
    if (editMode == EditMode::AddNew)
        dblSFeePerLb = leadingNumber(box.serviceFee);
    const double shared = leadingNumber(box.serviceFee) * box.facts[3].toDouble();
    box.facts[0] = fixed(shared, 2);
    const Variant price = c.query(QStringLiteral("SELECT Get_OrderPurchCost($1, NULL, $2, $3, $4)"),
                                  {qint64(h["MarkupID"].toLong()), qint64(lngProductID),
                                   qint64(catID), qint64(warehouseID())})
                              .Fields(0);
    if (!isCreditMemo() && !price.isNull())
        box.unitPrice = fixed(price.toDouble(), 2);
    if (box.unitPrice.isEmpty())
        box.unitPrice = QStringLiteral("0");
    box.priceTag = box.unitPrice;
    const double unitPrice = leadingNumber(box.unitPrice);
    box.facts[1] = fixed(unitPrice, 2);
    box.facts[2] = fixed(shared + unitPrice, 2);
    if (h["FreeFoodOnly"].toLong() != 0 && box.facts[2].toDouble() != 0)
        return refuse(QStringLiteral("This Agency is set to Free Food Only!"));

    const bool boxInventory = rstProduct["UseBoxInventory"].toLong() != 0;
    box.quantityEnabled = !boxInventory;
    box.printLabelVisible = boxInventory;

    bool result = true;
    if (box.productBound != 0 && editMode == EditMode::AddNew) {
        Recordset r = c.query(QStringLiteral("SELECT InActive FROM tblProductXWH WHERE "
                                             "ProductID = $1 AND WarehouseID = $2"),
                              {qint64(box.productBound), qint64(warehouseID())});
        if (!r.eof() && r.Fields(0).toLong() != 0) {
            dlg.inform(QStringLiteral("This product is inactive for this warehouse!"),
                       QStringLiteral("Check Product Warehouse Inactive"),
                       Dialogs::Icon::Information);
            result = false;
        }
    }
    s.common.setPointer(false);
    return result;
}

void OrderDetLogic::EstimateItemTotals(long &lngQuantity)
{
    double feeTotal = 0, priceTotal = 0, weightTotal = 0;
    try {
        Recordset r = s.common.dataServer().connection().query(
            QStringLiteral("SELECT Quantity, Weight FROM tblLogDetDet WHERE ProductID = $1 AND "
                           "ProductCatID = $2 AND WarehouseID = $3 AND OrderDetID = 0 AND "
                           "FBODetID = 0 ORDER BY LogDetDetID"),
            {qint64(lngProductID), qint64(box.categoryTag), qint64(warehouseID())});
        const bool mixed =
            rstProduct.isOpen() && !rstProduct.eof() && rstProduct["MixedProduct"].toLong() != 0;
        for (; lngQuantity > 0 && !r.eof(); r.MoveNext()) {
            const double price = leadingNumber(box.unitPrice), fee = leadingNumber(box.serviceFee);
            const long qty = long(r["Quantity"].toLong());
            const double weight = r["Weight"].toDouble();
            if (mixed && !box.weightPerUnit.isEmpty() && editMode != EditMode::AddNew) {
                const double sumWeight = rstOrderDet["SumWeight"].toDouble();
                priceTotal = lngQuantity * price;
                feeTotal = fee * sumWeight;
                weightTotal = sumWeight;
                break;
            }
            if (qty > lngQuantity) {
                priceTotal += lngQuantity * price;
                feeTotal += fee * weight * lngQuantity;
                weightTotal += weight * lngQuantity;
                break;
            }
            priceTotal += price * qty;
            feeTotal += fee * weight * qty;
            weightTotal += weight * qty;
            lngQuantity -= qty;
        }
    } catch (const DataServerError &e) {
        s.common.dlg().inform(QString::number(e.number()) + QStringLiteral(" - ") + e.description(),
                              {}, Dialogs::Icon::None);
        return;
    }
    box.totals[1] = fixed(feeTotal, 2);
    box.totals[2] = fixed(priceTotal, 2);
    box.totals[3] = fixed(priceTotal + feeTotal, 2);
    box.totals[4] = fixed(weightTotal, 2);
}

QString OrderDetLogic::AvailableProductsSQL() const
{
    const long wh = long(rstOrderAgency["WarehouseID"].toLong());
    return QStringLiteral(
               "SELECT DISTINCT tblProduct.ProductID AS ReturnID, tblProduct.ProductName, "
               "tblProduct.ProductRef AS \"Product Ref\", tblProduct.Packing, "
               "tblProductCat.ProductCatName AS \"Category\", tblProductCat.ProductCatID, "
               "tblProductXWH2.QtyAvailable AS \"Available\", tblCode.CodeName AS \"Storage\" "
               "FROM tblCode JOIN tblProduct ON tblCode.CodeID = tblProduct.StorageID "
               "LEFT JOIN tblProductXWH2 ON tblProductXWH2.ProductID = tblProduct.ProductID "
               "JOIN tblProductCat ON tblProduct.ProductCatID = tblProductCat.ProductCatID "
               "WHERE (tblCode.CodeTypeID = 'PrStr' AND tblProduct.Inactive = 0 AND "
               "tblProductXWH2.WarehouseID = %1 AND tblProductXWH2.QtyAvailable > 0 AND "
               "tblProductCat.ProductCatName <> 'FOOD BOX') OR (tblCode.CodeTypeID = 'PrStr' AND "
               "tblProduct.Inactive = 0 AND tblProduct.NonInventory <> 0) "
               "UNION SELECT tblProduct.ProductID, tblProduct.ProductName, tblProduct.ProductRef, "
               "tblProduct.Packing, tblProductCat.ProductCatName, tblProductCat.ProductCatID, "
               "SUM(tblFBO.OrderQuantity - tblFBO.ShippedQuantity), tblCode.CodeName "
               "FROM tblProductCat JOIN tblProduct ON tblProduct.ProductCatID = "
               "tblProductCat.ProductCatID JOIN tblFBO ON tblProduct.ProductID = "
               "tblFBO.ParentProductID JOIN tblCode ON tblProduct.StorageID = tblCode.CodeID "
               "WHERE tblFBO.WarehouseID = %1 AND left(tblFBO.Status, 1) = '6' AND "
               "tblCode.CodeTypeID = 'PrStr' AND tblFBO.OrderQuantity - tblFBO.ShippedQuantity > 0 "
               "GROUP BY tblProduct.ProductID, tblProduct.ProductName, tblProduct.ProductRef, "
               "tblProductCat.ProductCatName, tblProductCat.ProductCatID, tblProduct.Packing, "
               "tblCode.CodeName ORDER BY 3")
        .arg(wh);
}

bool OrderDetLogic::enterProduct(const QString &text)
{
    clsDataServer &ds = s.common.dataServer();
    Dialogs &dlg = s.common.dlg();
    QString tag = text.trimmed();
    strScanMode.clear();
    strScannedTag.clear();
    dblScannedWeight = 0;
    lngScannedLogID = 0;
    if (tag.isEmpty())
        return false;
    const auto pick = [&](const QString &lookup) -> long {
        return s.pickList ? s.pickList(m_agencyID, AvailableProductsSQL(), lookup) : 0;
    };
    long key = 0;
    bool chosen = false;
    if (tag.startsWith(QLatin1Char('?'))) {
        key = pick({});
        if (key == 0)
            return false;
        tag = ds.connection()
                  .query(QStringLiteral("SELECT ProductRef FROM tblProduct WHERE ProductID = $1"),
                         {qint64(key)})
                  .Fields(0)
                  .toString();
    }
    long wh = warehouseID();
    double weight = 0;
    long logID = 0;
    QString ref = tag;
    if (ds.Process_ITag(wh, ref, weight, logID)) {
        strScannedTag = ref;
        dblScannedWeight = weight;
        lngScannedLogID = logID;
    }
    QString mode = QStringLiteral("NoMsgs");
    if (!common::Find_Product(s.common, ref, key, mode)) {
        if (mode != QStringLiteral("NOF"))
            return false;
        const QString prefix = ref.left(3).toUpper();
        if (ref.size() > 3 && (prefix == QStringLiteral("LOC") || prefix == QStringLiteral("PAL")))
            return scanRun(ref);
        key = pick(ref);
        if (key == 0)
            return false;
        chosen = true;
        ref = ds.connection()
                  .query(QStringLiteral("SELECT ProductRef FROM tblProduct WHERE ProductID = $1"),
                         {qint64(key)})
                  .Fields(0)
                  .toString();
    }
    box.productBound = key;
    lngProductID = key;
    box.product = ref;
    booChanged = true;
    if (isCreditMemo() && !chosen) {
        if (!CheckCreditMemoProduct())
            return false;
        if (box.category.toUpper() == QStringLiteral("FOOD BOX")) {
            dlg.inform(QStringLiteral("You cannot return Food Boxes on a Credit Memo!"));
            return false;
        }
    }
    if (!LoadProductInfo(0))
        return false;
    if (!strScannedTag.isEmpty()) {
        box.weightPerUnit = QString::number(dblScannedWeight);
        box.weight = QString::number(dblScannedWeight);
        box.quantity = QStringLiteral("1");
    }
    return true;
}

bool OrderDetLogic::CheckCreditMemoProduct()
{
    Dialogs &dlg = s.common.dlg();
    PgConnection &c = s.common.dataServer().connection();
    const QString credited = rstOrderAgency["InternalOrderRef"].toString();
    rstCreditedLine = c.query(
        QStringLiteral(
            "SELECT a.AgencyID, o.OrderRef, p.ProductName, pc.ProductCatName, p.ProductID, "
            "pc.ProductCatID, p.MixedProduct, SUM(d.Quantity) AS Quantity, CASE WHEN "
            "SUM(d.SumWeight) = 0 THEN 0 ELSE SUM(d.SumSFee) / SUM(d.SumWeight) END AS SFee, "
            "CASE WHEN SUM(d.Quantity) = 0 THEN 0 ELSE SUM(d.SumPCost) / SUM(d.Quantity) END AS "
            "PCost, SUM(d.SumWeight) AS Weight FROM tblOrderDet d JOIN tblOrder o ON o.OrderID = "
            "d.OrderID JOIN tblAgency a ON a.AgencyID = o.AgencyID JOIN tblProduct p ON "
            "p.ProductID = d.ProductID JOIN tblProductCat pc ON pc.ProductCatID = d.ProductCatID "
            "WHERE o.OrderRef = $1 AND d.ProductID = $2 GROUP BY a.AgencyID, o.OrderRef, "
            "p.ProductName, pc.ProductCatName, p.ProductID, pc.ProductCatID, p.MixedProduct "
            "ORDER BY pc.ProductCatID"),
        {credited, qint64(lngProductID)});
    const Recordset &r = rstCreditedLine;
    if (r.eof()) {
        dlg.inform(QStringLiteral("This Product is not on this order!"));
        return false;
    }
    if (long(r["AgencyID"].toLong()) != m_agencyID) {
        dlg.inform(QStringLiteral(
            "This product in on this order, but the order you entered is not for this agency!"));
        return false;
    }
    if (r["Quantity"].toLong() == 0) {
        dlg.inform(QStringLiteral("This product has a quantity of zero on the original order!"));
        return false;
    }
    if (editMode != EditMode::AddNew)
        return true;
    const bool mixed = r["MixedProduct"].toLong() != 0;
    box.description = r["ProductName"].toString();
    box.category = r["ProductCatName"].toString();
    box.categoryTag = long(r["ProductCatID"].toLong());
    box.quantity = QString::number(-r["Quantity"].toLong());
    box.serviceFee = fixed(r["SFee"].toDouble(), 3);
    box.unitPrice = fixed(r["PCost"].toDouble(), 2);
    if (mixed)
        box.weight = QString::number(-r["Weight"].toDouble());
    Recordset back = c.query(
        QStringLiteral("SELECT SUM(d.Quantity), SUM(d.SumWeight) FROM tblOrderDet d JOIN tblOrder "
                       "o ON o.OrderID = d.OrderID WHERE o.InternalOrderRef = $1 AND d.ProductID "
                       "= $2"),
        {credited, qint64(lngProductID)});
    if (!back.eof() && !back.Fields(0).isNull()) {
        box.quantity = QString::number(-(r["Quantity"].toLong() + back.Fields(0).toLong()));
        if (mixed)
            box.weight = QString::number(-(r["Weight"].toDouble() + back.Fields(1).toDouble()));
    }
    return true;
}

bool OrderDetLogic::scanRun(const QString &text)
{
    Dialogs &dlg = s.common.dlg();
    PgConnection &c = s.common.dataServer().connection();
    if (rstOrderAgency["PickedCompleteDate"].isNull()) {
        dlg.inform(QStringLiteral("Order must be Picked before this function can be used!"));
        return false;
    }
    const QString mode = text.left(3).toUpper();
    const QString rest = text.mid(3);
    Recordset pieces;
    if (mode == QStringLiteral("LOC")) {
        pieces = c.query(QStringLiteral("SELECT dd.LogDetDetID, dd.ProductID, dd.ProductCatID, "
                                        "dd.Quantity FROM tblLogDetDet dd JOIN tblLocation l ON "
                                        "l.LocationID = dd.LocationID WHERE dd.OrderDetID = 0 AND "
                                        "dd.FBODetID = 0 AND dd.WarehouseID = $1 AND "
                                        "l.LocationName = $2 ORDER BY dd.LogDetDetID"),
                         {qint64(warehouseID()), rest});
    } else {
        bool ok = false;
        const long pallet = rest.trimmed().toLong(&ok);
        if (ok && pallet != 0)
            pieces = c.query(QStringLiteral("SELECT dd.LogDetDetID, dd.ProductID, "
                                            "dd.ProductCatID, dd.Quantity FROM tblLogDetDet dd "
                                            "WHERE dd.OrderDetID = 0 AND dd.FBODetID = 0 AND "
                                            "dd.WarehouseID = $1 AND dd.PalletID = $2 ORDER BY "
                                            "dd.LogDetDetID"),
                             {qint64(warehouseID()), qint64(pallet)});
    }
    if (!pieces.isOpen() || pieces.eof()) {
        dlg.inform(QStringLiteral("The product you are looking for is unavailable or not on file!"),
                   {}, Dialogs::Icon::Information);
        return false;
    }
    for (; !pieces.eof(); pieces.MoveNext()) {
        const long product = long(pieces["ProductID"].toLong());
        const long cat = long(pieces["ProductCatID"].toLong());
        Recordset line =
            c.query(QStringLiteral("SELECT OrderDetID FROM tblOrderDet WHERE "
                                   "ProductID = $1 AND ProductCatID = $2 AND OrderID = "
                                   "$3 ORDER BY LineID"),
                    {qint64(product), qint64(cat), qint64(orderID())});
        if (line.eof()) {
            PassSelected = Variant(QStringLiteral("NewOrderDet"));
            AddNewOrderDet();
            box.productBound = product;
            lngProductID = product;
            if (!LoadProductInfo(cat))
                return false;
            box.product = rstProduct["ProductRef"].toString();
        } else {
            PassSelected = line.Fields(0);
            Pop_frmForm();
        }
        const long quantity = leadingWhole(box.quantity) + long(pieces["Quantity"].toLong());
        box.quantity = QString::number(quantity);
        lngOldQuantity = quantity;
        m_scanPiece = long(pieces["LogDetDetID"].toLong());
        m_scanQty = long(pieces["Quantity"].toLong());
        strScanMode = mode;
        booChanged = true;
        if (!SaveOrderDet())
            return false;
    }
    strScanMode.clear();
    closeRequested = true;
    return true;
}

void OrderDetLogic::setPriceZero(bool on)
{
    // Only the boxes change here; the save stores the price with the line and its pieces.
    if (!userFlag("UserAllowChangePrice", true)) {
        s.common.dlg().inform(QStringLiteral("You do not have permission to access this function!"),
                              {}, Dialogs::Icon::None);
        return;
    }
    booChanged = true;
    box.priceZero = on;
    if (on) {
        box.unitPrice = QStringLiteral("0.00");
        return;
    }
    const double price = s.common.dataServer().Get_OrderPurchCost(
        long(rstOrderAgency["MarkupID"].toLong()), 0, lngProductID, box.categoryTag, warehouseID());
    box.unitPrice = fixed(price, 2);
    box.priceTag = box.unitPrice;
    box.facts[1] = box.unitPrice;
    box.facts[2] = fixed(box.facts[0].toDouble() + price, 2);
}

void OrderDetLogic::setServiceZero(bool on)
{
    if (!userFlag("UserAllowChangeSFee", true)) {
        s.common.dlg().inform(QStringLiteral("You do not have permission to access this function!"),
                              {}, Dialogs::Icon::None);
        return;
    }
    booChanged = true;
    box.feeZero = on;
    if (on) {
        box.serviceFee = QStringLiteral("0.00");
        return;
    }
    const Variant fee =
        s.common.dataServer()
            .connection()
            .query(QStringLiteral("SELECT Get_OrderServiceFee($1, NULL, $2, $3, $4)"),
                   {qint64(rstOrderAgency["ServiceFeeID"].toLong()), qint64(lngProductID),
                    qint64(box.categoryTag), qint64(warehouseID())})
            .Fields(0);
    box.serviceFee = fixed(fee.toDouble(), 3);
    box.feeTag = box.serviceFee;
    box.facts[0] = fixed(fee.toDouble() * box.facts[3].toDouble(), 2);
    box.facts[2] = fixed(box.facts[0].toDouble() + box.facts[1].toDouble(), 2);
}

// ---------------------------------------------------------------- receipt pieces

Recordset OrderDetLogic::piecesRecordset(int page)
{
    PgConnection &c = s.common.dataServer().connection();
    if (page == 2)
        return c.query(
            QStringLiteral(
                "SELECT dd.LogDetDetID, dd.LogID, dd.ProductID, dd.ProductCatID, dd.OrderDetID, "
                "l.LogRef, l.LogDate, dd.Quantity, dd.Weight * dd.Quantity AS \"Weight\", "
                "dd.PalletID AS \"PALLET\", d.DonorName, w.WarehouseName, loc.LocationName "
                "FROM tblLogDetDet dd JOIN tblLog l ON l.LogID = dd.LogID JOIN tblDonor d ON "
                "d.DonorID = l.DonorID JOIN tblWarehouse w ON w.WarehouseID = dd.WarehouseID "
                "JOIN tblLocation loc ON loc.LocationID = dd.LocationID AND loc.WarehouseID = "
                "w.WarehouseID WHERE dd.ProductID = $1 AND dd.ProductCatID = $2 AND "
                "dd.OrderDetID = $3 ORDER BY dd.LogDetDetID"),
            {qint64(rstOrderDet["ProductID"].toLong()),
             qint64(rstOrderDet["ProductCatID"].toLong()), qint64(lineKey())});
    if (page == 3)
        return c.query(
            QStringLiteral(
                "SELECT dd.LogDetDetID, ld.ProductID, ld.ProductCatID, l.LogRef, l.LogDate, "
                "d.DonorName, w.WarehouseName, dd.Quantity AS \"Available\", "
                "round((dd.Weight * dd.Quantity)::numeric, 0) AS \"Weight\", dd.PalletID AS "
                "\"PALLET\", loc.LocationName, loc.LocationType, dd.LogID FROM tblDonor d JOIN "
                "tblLog l ON l.DonorID = d.DonorID JOIN tblLogDet ld ON ld.LogID = l.LogID JOIN "
                "tblWarehouse w ON w.WarehouseID = l.WarehouseID JOIN tblLogDetDet dd ON dd.LogID "
                "= ld.LogID AND dd.ProductID = ld.ProductID AND dd.ProductCatID = ld.ProductCatID "
                "JOIN tblLocation loc ON loc.LocationID = dd.LocationID WHERE ld.ProductID = $1 "
                "AND ld.ProductCatID = $2 AND ld.SumAvailable > 0 AND l.WarehouseID = $3 AND "
                "dd.OrderDetID = 0 AND dd.FBODetID = 0 AND l.LogType <> 'PreReceipt' "
                "ORDER BY dd.LogDetDetID"),
            {qint64(rstOrderDet["ProductID"].toLong()),
             qint64(rstOrderDet["ProductCatID"].toLong()), qint64(warehouseID())});
    return c.query(QStringLiteral("SELECT l.LogRef, m.Quantity, m.CaseWeight, m.DateRecordAdded, "
                                  "m.ScanFrom FROM tblMPCase m LEFT JOIN tblLog l ON l.LogID = "
                                  "m.LogID WHERE m.OrderDetID = $1 AND m.ScanFrom = 'OrderEntry' "
                                  "ORDER BY m.DateRecordAdded"),
                   {qint64(lineKey())});
}

bool OrderDetLogic::pageChosen(int page)
{
    if (page == 2 || page == 3) {
        if (booBusy || !SaveOrderDet())
            return false;
    }
    if (page != 2 && page != 3 && page != 5)
        return false;
    return editMode != EditMode::AddNew && lineKey() != 0;
}

bool OrderDetLogic::ApplyReceiptPiece(long logDetDetID)
{
    Dialogs &dlg = s.common.dlg();
    if (isCreditMemo() || lineKey() == 0)
        return false;
    clsDataServer &ds = s.common.dataServer();
    PgConnection &c = ds.connection();
    Recordset piece = c.query(
        QStringLiteral("SELECT dd.Quantity, round((dd.Weight * dd.Quantity)::numeric, 0) AS "
                       "Weight, dd.LogID, dd.ProductID, dd.ProductCatID, dd.PalletID, "
                       "loc.LocationType FROM tblLogDetDet dd JOIN tblLocation loc ON "
                       "loc.LocationID = dd.LocationID WHERE dd.LogDetDetID = $1"),
        {qint64(logDetDetID)});
    if (piece.eof())
        return false;
    const long available = long(piece["Quantity"].toLong());
    const QString locationType = piece["LocationType"].toString();
    if (m_settings.usePickLocations && m_settings.neverFromBulk
        && rstOrderAgency["HandBill"].toLong() == 0 && locationType == QStringLiteral("BULK")) {
        dlg.inform(QStringLiteral("You cannot apply from BULK"));
        return false;
    }
    if (rstOrderAgency["PickedCompleteDate"].isNull()) {
        dlg.inform(QStringLiteral("You cannot use this feature until the order is set to Picked!"));
        return false;
    }
    const auto number = [](const QString &t) { return strictNumber(t); };
    const auto q =
        number(dlg.input(QStringLiteral("Apply this Quantity to this Order"),
                         QStringLiteral("Apply Log to Order"), QString::number(available)));
    if (!q) {
        dlg.inform(QStringLiteral("Please enter a number!"));
        return false;
    }
    const long quantity = whole(*q);
    if (quantity < 1)
        return false;
    if (quantity > available) {
        dlg.inform(QStringLiteral("You cannot apply more than is on the Log"));
        return false;
    }
    double weight = 0;
    if (rstProduct["MixedProduct"].toLong() != 0) {
        const auto w = number(dlg.input(QStringLiteral("What is TOTAL weight fot this quantity?"),
                                        QStringLiteral("Apply Log to Order")));
        if (!w) {
            dlg.inform(QStringLiteral("Please enter a number!"));
            return false;
        }
        if (*w < 1)
            return false;
        if (*w > piece["Weight"].toDouble()) {
            dlg.inform(QStringLiteral("You cannot apply more than is on the Log"));
            return false;
        }
        weight = *w;
    }
    QString reason;
    if (pickedUp() && rstOrderAgency["EntryComplete"].toLong() != 0)
        do {
            reason = dlg.input(QStringLiteral("Enter a reason for your change"),
                               QStringLiteral("Order Detail Change"));
        } while (reason.isEmpty() || reason == QStringLiteral("."));
    const long key = lineKey();
    const Recordset before = rstOrderDet;
    const double price = leadingNumber(box.unitPrice), fee = leadingNumber(box.serviceFee);
    const bool useSFee = fee != leadingNumber(box.feeTag) || fee != dblSFeePerLb;
    const bool usePCost = price != leadingNumber(box.priceTag);
    s.common.setPointer(true);
    bool refused = false;
    perform(c, [&] {
        rstOrderDet = before;
        refused = false;
        c.query(QStringLiteral("SELECT 1 FROM tblOrder WHERE OrderID = $1 FOR UPDATE"),
                {qint64(orderID())});
        // The piece as it is now: still free, not on hold, holding the units asked for.
        if (c.query(QStringLiteral("SELECT 1 FROM tblLogDetDet dd JOIN tblLogDet ld ON ld.LogID = "
                                   "dd.LogID AND ld.ProductID = dd.ProductID AND ld.ProductCatID "
                                   "= dd.ProductCatID JOIN tblLocation loc ON loc.LocationID = "
                                   "dd.LocationID WHERE dd.LogDetDetID = $1 AND dd.OrderDetID = 0 "
                                   "AND dd.FBODetID = 0 AND dd.Quantity >= $2 AND dd.OnHold = 0 "
                                   "AND ld.OnHold = 0 AND loc.OnHold = 0 FOR UPDATE OF dd"),
                    {qint64(logDetDetID), qint64(quantity)})
                .eof()) {
            refused = true;
            return;
        }
        const long held =
            long(c.query(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM tblLogDetDet WHERE "
                                        "OrderDetID = $1"),
                         {qint64(key)})
                     .Fields(0)
                     .toLong());
        ds.Allocate(key, price, fee, useSFee, usePCost, logDetDetID, quantity, weight);
        const long now =
            long(c.query(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM tblLogDetDet WHERE "
                                        "OrderDetID = $1"),
                         {qint64(key)})
                     .Fields(0)
                     .toLong());
        if (now - held != quantity)
            throw DataServerError(0, QStringLiteral("frmOrderDet"),
                                  QStringLiteral("The piece could not be committed whole."));
        c.execute(QStringLiteral("UPDATE tblOrderDet SET Quantity = Quantity + $2, SumWeight = "
                                 "SumWeight + $3 WHERE OrderDetID = $1"),
                  {qint64(key), qint64(quantity), weight});
        c.execute(QStringLiteral("UPDATE tblOrderDet d SET PickedCompleteDate = LOCALTIMESTAMP, "
                                 "PickedCompleteBy = $2 FROM tblOrder o WHERE o.OrderID = "
                                 "d.OrderID AND o.PickedCompleteDate IS NOT NULL AND "
                                 "d.OrderDetID = $1"),
                  {qint64(key), s.common.userName});
        ds.Update_Sum_OrderDet(orderID(), key);
        rstOrderDet = c.query(QStringLiteral("SELECT * FROM tblOrderDet WHERE OrderDetID = $1"),
                              {qint64(key)});
        if (rstOrderAgency["EntryComplete"].toLong() != 0)
            writeAudit(key, reason.isEmpty() ? QStringLiteral("Change before confirmed") : reason,
                       !reason.isEmpty());
        if (m_settings.usePickLocations && locationType == QStringLiteral("BULK"))
            c.execute(QStringLiteral(
                          "INSERT INTO tblLogAdjust (LogDetDetID, ProductID, ProductCatID, "
                          "WarehouseID, LogID, ServiceFeeID, TransDate, UserName, Comments, "
                          "OrigLocation, NewLocation, OrigQty, AdjQty, AdjReasonID, SumServiceFee, "
                          "SumPurchaseCost, DonorValue, Weight, PalletID, OrderDetID, AdjWeight) "
                          "VALUES ($1, $2, $3, $4, $5, 0, LOCALTIMESTAMP, $6, $7, '0', '0', 0, 0, "
                          "'**Move**', 0, 0, 0, 0, $8, 0, 0)"),
                      {qint64(logDetDetID), piece["ProductID"], piece["ProductCatID"],
                       qint64(warehouseID()), piece["LogID"], s.common.userName,
                       QStringLiteral("Commit from BULK using Available on Order ")
                           + rstOrderAgency["OrderRef"].toString(),
                       piece["PalletID"]});
    });
    s.common.setPointer(false);
    if (refused) {
        rstOrderDet = before;
        dlg.inform(QStringLiteral("You cannot apply more than is on the Log"));
        return false;
    }
    lngOldQuantity = long(rstOrderDet["Quantity"].toLong());
    dblOldWeight = rstOrderDet["SumWeight"].toDouble();
    dblOldPCost = rstOrderDet["SumPCost"].toDouble();
    dblOldSFee = rstOrderDet["SumSFee"].toDouble();
    ShowOrderDet();
    return true;
}

bool OrderDetLogic::RemoveReceiptPiece(long logDetDetID)
{
    Dialogs &dlg = s.common.dlg();
    const long key = lineKey();
    if (key == 0)
        return false;
    if (!dlg.askYesNo(QStringLiteral("Do you want to DELETE this Log from this Order?")))
        return false;
    clsDataServer &ds = s.common.dataServer();
    PgConnection &c = ds.connection();
    long applied = 0;
    perform(c, [&] {
        // Only a piece that is still this line's is freed; the journal row names the release.
        Recordset r = c.query(QStringLiteral("UPDATE tblLogDetDet SET TransDate = LOCALTIMESTAMP, "
                                             "OrderDetID = 0, PickedUp = NULL, PickedDate = NULL, "
                                             "PickedBy = '', PickedQty = 0 WHERE LogDetDetID = $1 "
                                             "AND OrderDetID = $2 RETURNING LogID, ProductID, "
                                             "ProductCatID, Quantity, PalletID"),
                              {qint64(logDetDetID), qint64(key)});
        if (r.eof())
            throw DataServerError(0, QStringLiteral("frmOrderDet"),
                                  QStringLiteral("The piece is no longer committed to this line."));
        ds.Save_tblLogAdjust(logDetDetID, 0,
                             QStringLiteral("Released from Order ")
                                 + rstOrderAgency["OrderRef"].toString(),
                             {}, {}, long(r["Quantity"].toLong()), 0, QStringLiteral("**Move**"),
                             s.common.userName, long(r["PalletID"].toLong()));
        ds.Update_Sum_LogDet(long(r["LogID"].toLong()), long(r["ProductID"].toLong()),
                             long(r["ProductCatID"].toLong()));
        ds.Update_Sum_OrderDet(orderID(), 0);
        applied = long(c.query(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM "
                                              "tblLogDetDet WHERE OrderDetID = $1"),
                               {qint64(key)})
                           .Fields(0)
                           .toLong());
    });
    box.quantity = QString::number(applied);
    lngOldQuantity = applied;
    booChanged = true;
    if (!SaveOrderDet())
        booChanged = true;
    return true;
}

// ---------------------------------------------------------------- checks

void OrderDetLogic::turnOntoLine(long orderDetID)
{
    editMode = EditMode::Update;
    rstOrderDet = s.common.dataServer().connection().query(
        QStringLiteral("SELECT * FROM tblOrderDet WHERE OrderDetID = $1"), {qint64(orderDetID)});
    PassSelected = Variant(qint64(orderDetID));
    dblLoadedWeight = rstOrderDet["SumWeight"].toDouble();
    dblOldWeight = dblLoadedWeight;
    dblOldPCost = rstOrderDet["SumPCost"].toDouble();
    dblOldSFee = rstOrderDet["SumSFee"].toDouble();
}

OrderDetLogic::Check OrderDetLogic::checks()
{
    Dialogs &dlg = s.common.dlg();
    if (box.product.isEmpty() || box.product == QStringLiteral("?") || !booChanged)
        return Check::Done;
    if (box.serviceFee.isEmpty())
        return Check::Done;
    const auto fee = strictNumber(box.serviceFee);
    const auto price = strictNumber(box.unitPrice.isEmpty() ? QStringLiteral("0") : box.unitPrice);
    if (!fee || !price) {
        dlg.inform(QStringLiteral("Please enter a number for the %1!")
                       .arg(!fee ? QStringLiteral("service fee") : QStringLiteral("unit price")),
                   {}, Dialogs::Icon::Warning);
        return Check::Refused;
    }
    if (!m_settings.maxServiceFee.isNull() && *fee > m_settings.maxServiceFee.toDouble()) {
        dlg.inform(QStringLiteral("You cannot have a service fee greater than $")
                       + m_settings.maxServiceFee.toString(),
                   {}, Dialogs::Icon::None);
        return Check::Refused;
    }
    if (!m_settings.maxPrice.isNull() && *price > m_settings.maxPrice.toDouble()) {
        dlg.inform(QStringLiteral("You cannot have a price greater than $")
                       + m_settings.maxPrice.toString(),
                   {}, Dialogs::Icon::None);
        return Check::Refused;
    }
    if (box.quantity.trimmed().isEmpty())
        box.quantity = QStringLiteral("0");
    long quantity = leadingWhole(box.quantity);
    double weight = leadingNumber(box.weight);
    if (quantity == 0 && editMode == EditMode::AddNew
        && !dlg.askYesNoDefaultNo(
            QStringLiteral("You have entered a quantity of zero! Do you want to "
                           "save this product with a zero quantity?"),
            QStringLiteral("Quantity Entered is ZERO")))
        return Check::Refused;
    if (isCreditMemo())
        return creditMemoChecks(quantity, weight);
    return ordinaryChecks(quantity, weight);
}

OrderDetLogic::Check OrderDetLogic::creditMemoChecks(long quantity, double weight)
{
    Dialogs &dlg = s.common.dlg();
    if (quantity == 0)
        box.weight = QStringLiteral("0");
    if (quantity >= 1) {
        dlg.inform(QStringLiteral(
            "This is a credit memo. The quantity should be entered as a negative number!"));
        return Check::Refused;
    }
    if (box.weightVisible && weight > 0) {
        dlg.inform(QStringLiteral(
            "This is a credit memo. The weight should be entered as a negative number!"));
        return Check::Refused;
    }
    const long credited = rstCreditedLine.isOpen() && !rstCreditedLine.eof()
                              ? long(rstCreditedLine["Quantity"].toLong())
                              : 0;
    if (-quantity > credited) {
        dlg.inform(QStringLiteral("You cannot return more than was originally ordered!"));
        box.quantity = QString::number(-credited);
        return Check::Refused;
    }
    if (rstProduct["MixedProduct"].toLong() != 0 && quantity < 0 && weight == 0) {
        dlg.inform(QStringLiteral("You cannot enter a quantity without entering a weight!"));
        return Check::Refused;
    }
    const Variant returned =
        s.common.dataServer()
            .connection()
            .query(QStringLiteral("SELECT SUM(d.Quantity) FROM tblOrderDet d JOIN tblOrder o ON "
                                  "o.OrderID = d.OrderID WHERE d.ProductID = $1 AND "
                                  "o.InternalOrderRef = $2 AND d.OrderDetID <> $3"),
                   {qint64(lngProductID), rstOrderAgency["InternalOrderRef"].toString(),
                    qint64(editMode == EditMode::AddNew ? 0 : lineKey())})
            .Fields(0);
    if (!returned.isNull() && -returned.toLong() - quantity > credited) {
        dlg.inform(QStringLiteral("You cannot credit more than what was shipped!"));
        box.quantity = QString::number(-(credited + returned.toLong()));
        return Check::Refused;
    }
    return Check::Go;
}

OrderDetLogic::Check OrderDetLogic::ordinaryChecks(long &quantity, double &weight)
{
    Dialogs &dlg = s.common.dlg();
    PgConnection &c = s.common.dataServer().connection();
    s.common.setPointer(true);
    const auto refused = [&] {
        s.common.setPointer(false);
        return Check::Refused;
    };
    const auto done = [&] {
        s.common.setPointer(false);
        return Check::Done;
    };
    const Recordset &h = rstOrderAgency;
    const Recordset &p = rstProduct;
    const bool mixed = p["MixedProduct"].toLong() != 0;
    if (p["OnSite"].toLong() != p["OffSite"].toLong()
        && h["OnSite"].toLong() != h["OffSite"].toLong()) {
        if (h["OnSite"].toLong() == 0 && p["OnSite"].toLong() != 0
            && !dlg.askYesNoDefaultNo(
                QStringLiteral(
                    "This Product is for On Site Agencies only! Do you want to override?"),
                QStringLiteral("Product On Site - Agency Off Site")))
            return refused();
        if (h["OffSite"].toLong() == 0 && p["OffSite"].toLong() != 0
            && !dlg.askYesNoDefaultNo(
                QStringLiteral(
                    "This Product is for Off Site Agencies only! Do you want to override?"),
                QStringLiteral("Product Off Site - Agency On Site")))
            return refused();
    }
    if (weight < 0 || quantity < 0) {
        if (!dlg.askYesNo(
                QStringLiteral("Do you want to reduce the quantity/weight on this order?")))
            return done();
        Recordset r = c.query(
            QStringLiteral("SELECT d.OrderDetID, d.Quantity, d.SumWeight, p.MixedProduct FROM "
                           "tblOrderDet d JOIN tblProduct p ON p.ProductID = d.ProductID WHERE "
                           "d.OrderID = $1 AND d.ProductID = $2 AND d.ProductCatID = $3 "
                           "ORDER BY d.LineID"),
            {qint64(orderID()), qint64(lngProductID), qint64(box.categoryTag)});
        if (r.eof()) {
            dlg.inform(QStringLiteral("Item is not on this order!"));
            return done();
        }
        const long onLine = long(r["Quantity"].toLong());
        const double onWeight = r["SumWeight"].toDouble();
        if (std::abs(quantity) > onLine || std::abs(weight) > onWeight) {
            dlg.inform(QStringLiteral("You do not have enough on order to reduce by this amount!"));
            return done();
        }
        if (r["MixedProduct"].toLong() != 0)
            box.weight = QString::number(onWeight - std::abs(weight));
        box.quantity = QString::number(onLine - std::abs(quantity));
        turnOntoLine(long(r["OrderDetID"].toLong()));
        lngOldQuantity = onLine;
        quantity = leadingWhole(box.quantity);
        weight = leadingNumber(box.weight);
        return Check::Go;
    }
    if (mixed && leadingNumber(box.quantity) > 0 && weight <= 0) {
        dlg.inform(QStringLiteral("Please enter a positive weight!"));
        return refused();
    }
    const QString lockKey = QString::number(warehouseID()) + QLatin1Char(':')
                            + QString::number(lngProductID) + QLatin1Char(':')
                            + QString::number(box.categoryTag);
    Recordset lock = c.query(QStringLiteral("SELECT UserName FROM tblRecordLocks WHERE KeyField1 = "
                                            "$1 LIMIT 1"),
                             {lockKey});
    if (!lock.eof()) {
        dlg.inform(QStringLiteral("Receipts for this product are being changed by ")
                       + lock.Fields(0).toString() + kCrLf
                       + QStringLiteral("Please try again later!"),
                   {}, Dialogs::Icon::None);
        return refused();
    }
    if (editMode == EditMode::AddNew && strScanMode.isEmpty()) {
        Recordset r = c.query(
            QStringLiteral("SELECT OrderDetID, Quantity, SumWeight FROM tblOrderDet WHERE "
                           "OrderID = $1 AND ProductID = $2 AND ProductCatID = $3 ORDER BY LineID"),
            {qint64(orderID()), qint64(lngProductID), qint64(box.categoryTag)});
        if (!r.eof()) {
            bool add = !strScannedTag.isEmpty();
            if (!add) {
                add = dlg.askYesNo(
                    QStringLiteral("This Product is already on this order!") + kCrLf + kCrLf
                    + QStringLiteral("Do you want to add this quantity to the existing amount?"));
                if (!add
                    && !dlg.askYesNo(QStringLiteral(
                        "Do you want to add this product to the order as a separate line item?")))
                    return refused();
            }
            if (add) {
                const long onLine = long(r["Quantity"].toLong());
                lngAvailableQty += onLine;
                box.quantity = QString::number(onLine + quantity);
                box.weight = QString::number(r["SumWeight"].toDouble() + double(whole(weight)));
                turnOntoLine(long(r["OrderDetID"].toLong()));
                lngOldQuantity = onLine;
                quantity = leadingWhole(box.quantity);
                weight = leadingNumber(box.weight);
            }
        }
    }
    if (c.query(QStringLiteral("SELECT 1 FROM tblAgencyXProdCat WHERE AgencyID = $1 AND "
                               "ProductCatID = $2"),
                {qint64(m_agencyID), qint64(box.categoryTag)})
            .eof()) {
        dlg.inform(QStringLiteral("You cannot order this Product Category for this Agency!"));
        return refused();
    }
    if (p["NonInventory"].toLong() == 0 && strScanMode.isEmpty() && quantity > 0
        && lngAvailableQty < quantity) {
        dlg.inform(QStringLiteral("You cannot order more than is available!"));
        box.quantity = QString::number(lngAvailableQty);
        return refused();
    }
    if (mixed && quantity >= 1 && weight > dblAvailableWeight
        && !dlg.askYesNo(
            QStringLiteral(
                "You have entered more weight than is available! Do you want to continue?"),
            QStringLiteral("Over available weight")))
        return refused();
    if (!limitsPass(quantity))
        return refused();
    return Check::Go;
}

bool OrderDetLogic::limitsPass(long quantity)
{
    Dialogs &dlg = s.common.dlg();
    if (!limitsLoaded)
        return true;
    PgConnection &c = s.common.dataServer().connection();
    const Recordset &h = rstOrderAgency;
    const limits::AgencySizes sizes{h["PantrySizeID"].toString(), h["OnSiteSizeID"].toString()};
    const QDateTime pickUp = h["PickUpDate"].isNull() ? QDateTime() : h["PickUpDate"].toDate();
    const auto rows = limits::distributionLimits(c, lngProductID, box.categoryTag, sizes);
    if (rows.isEmpty()) {
        if (lngLimitQty != 0 && lngLimitQty < quantity) {
            dlg.inform(QStringLiteral("Order quantity is over limit!"),
                       QStringLiteral("Order Detail Over Limit"), Dialogs::Icon::None);
            return false;
        }
        return true;
    }
    // The line being saved counts with its new quantity, not also with what it held.
    limits::UsedScope scope{m_agencyID, pickUp, editMode == EditMode::AddNew ? 0 : lineKey(), 0};
    for (const auto &v :
         limits::overLimits(c, lngProductID, box.categoryTag, quantity, sizes, scope)) {
        const QString title = QStringLiteral("Limit Type = ") + v.limit.limitType;
        const QString text = v.describe(sizes) + kCrLf;
        if (v.limit.allowOverLimit) {
            dlg.inform(text + QStringLiteral("Over Limit!"), title, Dialogs::Icon::Warning);
            continue;
        }
        if (rstProduct["UnitWeight"].toDouble() == 1.0) {
            const auto a = dlg.askYesNoCancel(
                text
                    + QStringLiteral("This product's unit weight is 1 lb but the Over Limit Not "
                                     "Allowed is set! Do you want to override anyway?"),
                title);
            if (a == Dialogs::Answer::Yes) {
                if (!(s.mayOverrideLimits ? s.mayOverrideLimits()
                                          : common::Check_Permission(
                                              s.common, QStringLiteral("mnuMaintLimits"), true)))
                    return false;
                m_limitOverrides << title;
                continue;
            }
            if (a == Dialogs::Answer::No && box.quantityEnabled)
                box.quantity = QString::number(v.limit.total());
            return false;
        }
        dlg.inform(text + QStringLiteral("Over Limit Not Allowed!"), title, Dialogs::Icon::Warning);
        if (box.quantityEnabled)
            box.quantity = QString::number(v.limit.total());
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- save

void OrderDetLogic::writeAudit(long key, const QString &reasonComment, bool afterConfirmed,
                               bool deletion)
{
    PgConnection &c = s.common.dataServer().connection();
    const Recordset &d = rstOrderDet;
    c.execute(QStringLiteral(
                  "INSERT INTO tblOrderDetAudit (OrderID, ProductID, ProductCatID, OrderDetID, "
                  "UserName, ChangeDate, QuantityBefore, QuantityAfter, SumWeightBefore, "
                  "SumWeightAfter, SumPCostBefore, SumPCostAfter, SumSFeeBefore, SumSFeeAfter, "
                  "ReasonComment, AfterConfirmed) VALUES ($1, $2, $3, $4, $5, LOCALTIMESTAMP, $6, "
                  "$7, $8, $9, $10, $11, $12, $13, $14, $15)"),
              {qint64(d["OrderID"].toLong()), qint64(d["ProductID"].toLong()),
               qint64(d["ProductCatID"].toLong()), qint64(key), s.common.userName,
               qint64(lngOldQuantity), deletion ? qint64(0) : qint64(d["Quantity"].toLong()),
               dblOldWeight, deletion ? 0.0 : d["SumWeight"].toDouble(), dblOldPCost,
               deletion ? 0.0 : d["SumPCost"].toDouble(), dblOldSFee,
               deletion ? 0.0 : d["SumSFee"].toDouble(), reasonComment,
               qint64(afterConfirmed ? 1 : 0)});
}

bool OrderDetLogic::WriteOrderDetAudit(const QString &text)
{
    clsDataServer &ds = s.common.dataServer();
    const bool deletion = text == QStringLiteral("**DELETION**");
    QString reason = QStringLiteral("Change before confirmed");
    bool after = false;
    if (deletion) {
        reason = text;
    } else {
        ds.Update_Sum_OrderDet(orderID(), lineKey());
        rstOrderDet = ds.connection().query(
            QStringLiteral("SELECT * FROM tblOrderDet WHERE OrderDetID = $1"), {qint64(lineKey())});
        if (!text.isEmpty()) {
            reason = text;
            after = true;
        }
    }
    if (rstOrderAgency["EntryComplete"].toLong() != 0)
        writeAudit(lineKey(), reason, after, deletion);
    lngOldQuantity = long(rstOrderDet["Quantity"].toLong());
    dblOldWeight = rstOrderDet["SumWeight"].toDouble();
    dblOldPCost = rstOrderDet["SumPCost"].toDouble();
    dblOldSFee = rstOrderDet["SumSFee"].toDouble();
    return true;
}

OrderDetLogic::Written OrderDetLogic::writeLine(const QString &reason, const QString &overrideNote)
{
    clsDataServer &ds = s.common.dataServer();
    PgConnection &c = ds.connection();
    const Recordset &h = rstOrderAgency;
    const Recordset &p = rstProduct;
    Written w;
    const bool addNew = editMode == EditMode::AddNew;
    const bool mixed = p["MixedProduct"].toLong() != 0;
    const bool foodBox = box.category.toUpper() == QStringLiteral("FOOD BOX");
    long quantity = leadingWhole(box.quantity);
    const double price = leadingNumber(box.unitPrice), fee = leadingNumber(box.serviceFee);
    const double boxWeight = leadingNumber(box.weight);
    // Line saves of one order queue on its header row: line numbers and order sums stay whole.
    Recordset order =
        c.query(QStringLiteral("SELECT PickedUp, PickedCompleteDate, EntryComplete, "
                               "OrderType FROM tblOrder WHERE OrderID = $1 FOR UPDATE"),
                {qint64(orderID())});
    if (order.eof())
        throw DataServerError(0, QStringLiteral("frmOrderDet"),
                              QStringLiteral("Order %1 is not on file.").arg(orderID()));
    const bool isPickedUp = order["PickedUp"].toLong() != 0;
    const bool pickedComplete = !order["PickedCompleteDate"].isNull();
    const bool entryComplete = order["EntryComplete"].toLong() != 0;

    long key = addNew ? 0 : lineKey();
    const long oldStored = addNew ? 0 : long(rstOrderDet["Quantity"].toLong());
    // The line's values before this save, for the audit row.
    const long beforeQty = lngOldQuantity;
    const double beforeWeight = dblOldWeight, beforePCost = dblOldPCost, beforeSFee = dblOldSFee;

    if (mixed && !addNew && !isCreditMemo() && quantity == oldStored
        && (!m_settings.usePickLocations || pickedComplete)
        && rstOrderDet["SumWeight"].toDouble() != boxWeight) {
        long q = oldStored;
        double wt = boxWeight;
        ds.MixedProductCommit(key, QStringLiteral("**AOC**"),
                              QStringLiteral("Change order weight only"), s.common.userName, q, wt);
    }

    const double sumWeight = mixed ? boxWeight : p["UnitWeight"].toDouble() * quantity;
    const qint64 printPickList =
        (!addNew && quantity <= oldStored) ? qint64(rstOrderDet["PrintPickList"].toLong()) : 0;
    const QString detRef = isCreditMemo() ? h["InternalOrderRef"].toString() : QString();
    if (addNew) {
        key =
            long(c.query(QStringLiteral(
                             "INSERT INTO tblOrderDet (OrderID, LineID, ProductID, ProductCatID, "
                             "Quantity, PrintPickList, ChangedSellPrice, SellPrice, ChangedSFee, "
                             "ServiceFee, DetailNotes, OrderDetRef, SumWeight) SELECT $1, "
                             "GREATEST(COALESCE((SELECT MAX(LineID) FROM tblOrderDet WHERE "
                             "OrderID = $1), 0), COALESCE((SELECT MAX(LineID) FROM tblOrderMisc "
                             "WHERE OrderID = $1), 0)) + 1, $2, $3, $4, 0, $5, $6, $7, $8, $9, "
                             "$10, $11 RETURNING OrderDetID"),
                         {qint64(orderID()), qint64(lngProductID), qint64(box.categoryTag),
                          qint64(quantity), qint64(box.priceZero ? 1 : 0), price,
                          qint64(box.feeZero ? 1 : 0), fee, box.notes.trimmed(), detRef, sumWeight})
                     .Fields(0)
                     .toLong());
        if (!m_settings.usePickingOrders)
            c.execute(QStringLiteral("UPDATE tblOrderDet SET PickedCompleteDate = LOCALTIMESTAMP, "
                                     "PickedCompleteBy = 'System' WHERE OrderID = $1"),
                      {qint64(orderID())});
    } else {
        if (c.execute(QStringLiteral("UPDATE tblOrderDet SET Quantity = $2, PrintPickList = $3, "
                                     "ChangedSellPrice = $4, SellPrice = $5, ChangedSFee = $6, "
                                     "ServiceFee = $7, DetailNotes = $8, OrderDetRef = $9, "
                                     "SumWeight = $10 WHERE OrderDetID = $1"),
                      {qint64(key), qint64(quantity), printPickList, qint64(box.priceZero ? 1 : 0),
                       price, qint64(box.feeZero ? 1 : 0), fee, box.notes.trimmed(), detRef,
                       sumWeight})
            != 1)
            throw DataServerError(0, QStringLiteral("frmOrderDet"),
                                  QStringLiteral("The order line is no longer on file."));
    }
    w.key = key;
    const auto reload = [&] {
        rstOrderDet = c.query(QStringLiteral("SELECT * FROM tblOrderDet WHERE OrderDetID = $1"),
                              {qint64(key)});
    };
    reload();

    const long agency = m_agencyID;
    const long wh = long(h["WarehouseID"].toLong());
    const Variant pickUp = h["PickUpDate"];
    const auto allocLimits = [&] {
        if (!booAllocLimit || isCreditMemo())
            return;
        c.execute(QStringLiteral("CALL Alloc_Limit_Remove($1)"), {qint64(key)});
        c.execute(QStringLiteral("CALL procUpdateAllocLimit($1, $2, $3, $4, $5)"),
                  {qint64(lngProductID), qint64(agency), qint64(wh), pickUp, qint64(key)});
        c.execute(QStringLiteral("SELECT procUpdateAvailable($1::integer, $2::integer, 2)"),
                  {qint64(wh), qint64(lngProductID)});
    };
    allocLimits();

    // Audit of a change: sums recomputed, the row written when the order's entry is complete.
    bool audited = false;
    const auto audit = [&] {
        ds.Update_Sum_OrderDet(orderID(), key);
        reload();
        if (entryComplete)
            writeAudit(key, reason.isEmpty() ? QStringLiteral("Change before confirmed") : reason,
                       !reason.isEmpty());
        audited = true;
    };

    const bool pickPath = !isPickedUp && m_settings.usePickLocations && !pickedComplete;
    if (m_settings.usePickLocations && !strScannedTag.isEmpty() && !pickedComplete) {
        c.execute(
            QStringLiteral("INSERT INTO tblMPCase (ScanFrom, UserName, WarehouseID, "
                           "OrderDetID, LogID, ProductID, ProductCatID, Quantity, CaseWeight, "
                           "DateRecordAdded) VALUES ('OrderEntry', $1, $2, $3, $4, $5, $6, "
                           "1, $7, LOCALTIMESTAMP)"),
            {s.common.userName, qint64(wh), qint64(key), qint64(lngScannedLogID),
             qint64(lngProductID), qint64(box.categoryTag), dblScannedWeight});
        ds.Update_Sum_OrderDet(orderID(), key);
        reload();
        return w;
    }
    if (!strScanMode.isEmpty() && !pickPath) {
        // The scanned piece itself, still free as it is taken, or the run stops.
        const long held = long(c.query(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM "
                                                      "tblLogDetDet WHERE OrderDetID = $1"),
                                       {qint64(key)})
                                   .Fields(0)
                                   .toLong());
        if (c.query(QStringLiteral("SELECT 1 FROM tblLogDetDet WHERE LogDetDetID = $1 AND "
                                   "OrderDetID = 0 AND FBODetID = 0 AND Quantity >= $2 FOR UPDATE"),
                    {qint64(m_scanPiece), qint64(m_scanQty)})
                .eof())
            throw DataServerError(0, QStringLiteral("frmOrderDet"),
                                  QStringLiteral("The scanned piece is no longer free."));
        ds.Allocate(key, 0, 0, false, false, m_scanPiece, m_scanQty);
        const long now = long(c.query(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM "
                                                     "tblLogDetDet WHERE OrderDetID = $1"),
                                      {qint64(key)})
                                  .Fields(0)
                                  .toLong());
        if (now - held != m_scanQty)
            throw DataServerError(
                0, QStringLiteral("frmOrderDet"),
                QStringLiteral("The scanned piece could not be committed whole."));
        c.execute(QStringLiteral("UPDATE tblOrderDet d SET PickedCompleteDate = LOCALTIMESTAMP, "
                                 "PickedCompleteBy = $2 FROM tblOrder o WHERE o.OrderID = "
                                 "d.OrderID AND o.PickedCompleteDate IS NOT NULL AND "
                                 "d.OrderDetID = $1"),
                  {qint64(key), s.common.userName});
        audit();
    } else if (pickPath) {
        if (!c.query(QStringLiteral("SELECT 1 FROM tblLogDetDet WHERE OrderDetID = $1 LIMIT 1"),
                     {qint64(key)})
                 .eof())
            ds.UnAllocate(s.common.userName, key, 0);
        if (box.feeEnabled)
            c.execute(QStringLiteral("UPDATE tblOrderDet SET ServiceFee = $2, ChangedSFee = 1 "
                                     "WHERE OrderDetID = $1"),
                      {qint64(key), roundTo(fee, 3)});
        if (box.priceEnabled)
            c.execute(QStringLiteral("UPDATE tblOrderDet SET SellPrice = $2, ChangedSellPrice = 1 "
                                     "WHERE OrderDetID = $1"),
                      {qint64(key), roundTo(price, 2)});
        audit();
    } else {
        const bool changedQty = quantity != lngOldQuantity;
        const bool changedPrice = price != dblUnitPrice, changedFee = fee != dblSFeePerLb;
        if (!changedQty && !changedPrice && !changedFee) {
            // Nothing to commit again.
        } else if (m_settings.useBarCode && !changedQty) {
            if (changedFee)
                c.execute(QStringLiteral("UPDATE tblLogDetDet SET ServiceFee = $2 WHERE "
                                         "OrderDetID = $1"),
                          {qint64(key), fee});
            if (changedPrice)
                c.execute(QStringLiteral("UPDATE tblLogDetDet SET PurchCost = $2 WHERE "
                                         "OrderDetID = $1"),
                          {qint64(key), price});
        } else {
            long release = 0;
            if (isPickedUp && quantity < lngOldQuantity)
                release = lngOldQuantity - quantity;
            if (lngOldQuantity != 0)
                ds.UnAllocate(s.common.userName, key, release);
            if (foodBox)
                release = 0;
            if (quantity != 0 && release == 0 && p["NonInventory"].toLong() == 0) {
                const bool useSFee = fee != leadingNumber(box.feeTag) || fee != dblSFeePerLb;
                const bool usePCost = price != leadingNumber(box.priceTag);
                ds.Allocate(key, price, fee, useSFee, usePCost);
                if (!foodBox) {
                    const long held =
                        long(c.query(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM "
                                                    "tblLogDetDet WHERE OrderDetID = $1"),
                                     {qint64(key)})
                                 .Fields(0)
                                 .toLong());
                    if (held < quantity) {
                        // Someone took stock since it was counted: the line keeps what it holds.
                        c.execute(QStringLiteral("UPDATE tblOrderDet SET Quantity = $2::integer, "
                                                 "SumWeight = CASE WHEN Quantity = 0 THEN 0 ELSE "
                                                 "SumWeight * $2::integer / Quantity END WHERE "
                                                 "OrderDetID = $1"),
                                  {qint64(key), qint64(held)});
                        w.committed = held;
                    }
                }
                c.execute(QStringLiteral("UPDATE tblOrderDet d SET PickedCompleteDate = "
                                         "LOCALTIMESTAMP, PickedCompleteBy = $2 FROM tblOrder o "
                                         "WHERE o.OrderID = d.OrderID AND o.PickedCompleteDate IS "
                                         "NOT NULL AND d.OrderDetID = $1"),
                          {qint64(key), s.common.userName});
            }
        }
        if (entryComplete || w.committed >= 0) {
            ds.Update_Sum_OrderDet(orderID(), key);
            reload();
            if (entryComplete || w.committed >= 0)
                writeAudit(
                    key,
                    w.committed >= 0
                        ? QStringLiteral("Reduced to the stock committed")
                        : (reason.isEmpty() ? QStringLiteral("Change before confirmed") : reason),
                    !reason.isEmpty());
            audited = true;
        }
        if (isPickedUp) {
            Recordset dv =
                c.query(QStringLiteral(
                            "SELECT SUM(CASE WHEN p.UseBoxInventory = 0 THEN ld.DonorValue * "
                            "dd.Quantity ELSE dd.DonorValue END) FROM tblLogDetDet dd JOIN "
                            "tblLogDet ld ON ld.LogID = dd.LogID AND ld.ProductID = dd.ProductID "
                            "AND ld.ProductCatID = dd.ProductCatID JOIN tblProduct p ON "
                            "p.ProductID = dd.ProductID WHERE dd.OrderDetID = $1 "
                            "GROUP BY dd.WarehouseID ORDER BY dd.WarehouseID LIMIT 1"),
                        {qint64(key)});
            const double donorNow = dv.eof() ? 0.0 : dv.Fields(0).toDouble();
            const QDateTime pu = pickUp.toDate();
            const QDate today = s.today ? s.today() : QDate::currentDate();
            if (pu.isValid() && pu.date() < QDate(today.year(), today.month(), 1)) {
                c.execute(
                    QStringLiteral(
                        "INSERT INTO tblLogAdjust (ProductID, ProductCatID, WarehouseID, "
                        "ServiceFeeID, TransDate, UserName, Comments, OrigLocation, "
                        "NewLocation, OrigQty, AdjQty, AdjReasonID, SumServiceFee, "
                        "SumPurchaseCost, DonorValue, Weight) VALUES ($1, $2, $3, 0, "
                        "LOCALTIMESTAMP, $4, $5, '0', '0', 0, 0, '**94**', $6, $7, $8, "
                        "$9)"),
                    {qint64(rstOrderDet["ProductID"].toLong()),
                     qint64(rstOrderDet["ProductCatID"].toLong()), qint64(wh), s.common.userName,
                     QStringLiteral("Removed from Confirmed Order ") + h["OrderRef"].toString(),
                     beforeSFee - rstOrderDet["SumSFee"].toDouble(),
                     beforePCost - rstOrderDet["SumPCost"].toDouble(), dblDonorValue - donorNow,
                     beforeWeight - rstOrderDet["SumWeight"].toDouble()});
            }
        }
    }
    Q_UNUSED(beforeQty);

    // Misc charges and grants.
    if (!c.query(QStringLiteral("SELECT 1 FROM tblOrderMisc WHERE OrderID = $1 LIMIT 1"),
                 {qint64(orderID())})
             .eof())
        UpdateWeightMiscCharges(ds, orderID());
    ds.Update_MiscCostsByPercent(orderID(), long(rstOrderDet["ProductCatID"].toLong()));
    ds.Update_MiscCostsByPercent2(orderID());
    if (m_settings.autoApplyGrants) {
        reverseOrderGrants(
            ds, orderID(), key, s.common.userName,
            m_settings.grantPostDate.compare(QStringLiteral("PickupDate"), Qt::CaseInsensitive)
                == 0,
            QDateTime::currentDateTime());
        if (s.allocateOrderGrants)
            s.allocateOrderGrants(orderID(), agency, key);
        ds.Update_Sum_OrderGrant(orderID());
    }
    if (!audited)
        ds.Update_Sum_OrderDet(orderID(), key);

    // The agency's limits on the order as it now stands.
    const auto st = limits::agencyLimits(c, orderID(), s.today ? s.today() : QDate::currentDate());
    if (st.overMonthlyCredit && !booMonthlyCreditOK)
        throw LimitOver{int(Over::MonthlyCredit)};
    if (st.overMonthlyWeight && !booMonthlyWeightOK)
        throw LimitOver{int(Over::MonthlyWeight)};
    if (st.overCredit && !booCreditLimitOK)
        throw LimitOver{int(Over::Credit)};
    if (!overrideNote.isEmpty() || !m_limitOverrides.isEmpty()) {
        QStringList notes = m_limitOverrides;
        if (!overrideNote.isEmpty())
            notes << overrideNote;
        writeAudit(key, QStringLiteral("Override: ") + notes.join(QStringLiteral("; ")), false);
    }
    return w;
}

bool OrderDetLogic::SaveOrderDet()
{
    Dialogs &dlg = s.common.dlg();
    m_limitOverrides.clear();
    const Check checked = checks();
    if (checked == Check::Done)
        return true;
    if (checked == Check::Refused) {
        s.common.setPointer(false);
        return false;
    }
    // A reason for changing a confirmed order is asked before anything is written.
    QString reason;
    if (pickedUp() && rstOrderAgency["EntryComplete"].toLong() != 0) {
        do {
            reason = dlg.input(QStringLiteral("Enter a reason for your change"),
                               QStringLiteral("Order Detail Change"));
        } while (reason.isEmpty() || reason == QStringLiteral("."));
    }

    booBusy = true;
    box.productEnabled = false;
    const Recordset before = rstOrderDet;
    const EditMode modeBefore = editMode;
    const long oldQty = lngOldQuantity;
    const double oldW = dblOldWeight, oldP = dblOldPCost, oldS = dblOldSFee;
    QStringList overrides;
    PgConnection &c = s.common.dataServer().connection();
    for (;;) {
        Written w;
        try {
            w = perform(c, [&] {
                // A retried run starts again from the line as it was before this save.
                rstOrderDet = before;
                editMode = modeBefore;
                lngOldQuantity = oldQty;
                dblOldWeight = oldW;
                dblOldPCost = oldP;
                dblOldSFee = oldS;
                return writeLine(reason, overrides.join(QStringLiteral("; ")));
            });
        } catch (const LimitOver &over) {
            // The transaction is rolled back: the line and its stock are as they were.
            rstOrderDet = before;
            editMode = modeBefore;
            lngOldQuantity = oldQty;
            dblOldWeight = oldW;
            dblOldPCost = oldP;
            dblOldSFee = oldS;
            const Over which = Over(over.which);
            const QString question =
                which == Over::MonthlyCredit
                    ? QStringLiteral("Over Monthly Credit Limit! Do you want to Override?")
                : which == Over::MonthlyWeight
                    ? QStringLiteral("Over Monthly Weight Limit! Do you want to Override?")
                    : QStringLiteral("Over Credit Limit! Do you want to Override?");
            s.common.setPointer(false);
            if (dlg.askYesNoDefaultNo(question)
                && (s.mayOverrideLimits ? s.mayOverrideLimits()
                                        : common::Check_Permission(
                                            s.common, QStringLiteral("mnuMaintLimits"), true))) {
                (which == Over::MonthlyCredit   ? booMonthlyCreditOK
                 : which == Over::MonthlyWeight ? booMonthlyWeightOK
                                                : booCreditLimitOK) = true;
                overrides << question.section(QLatin1Char('!'), 0, 0);
                continue;
            }
            booChanged = false;
            booBusy = false;
            closeRequested = true;
            return false;
        } catch (...) {
            rstOrderDet = before;
            editMode = modeBefore;
            booBusy = false;
            box.productEnabled = true;
            s.common.setPointer(false);
            throw;
        }
        // Written: the form follows the line as stored.
        PassSelected = Variant(qint64(w.key));
        const Recordset &d = rstOrderDet;
        lngOldQuantity = long(d["Quantity"].toLong());
        dblOldWeight = d["SumWeight"].toDouble();
        dblOldPCost = d["SumPCost"].toDouble();
        dblOldSFee = d["SumSFee"].toDouble();
        dblLoadedWeight = dblOldWeight;
        dblUnitPrice = leadingNumber(box.unitPrice);
        dblSFeePerLb = leadingNumber(box.serviceFee);
        box.quantity = QString::number(lngOldQuantity);
        if (w.committed >= 0)
            dlg.inform(
                QStringLiteral("Only %1 could be committed to this line; its quantity is now %1.")
                    .arg(w.committed),
                {}, Dialogs::Icon::Warning);
        break;
    }
    LoadOrderHeader();
    Recordset g =
        c.query(QStringLiteral("SELECT d.SumPCost + d.SumSFee, SUM(g.Applied) FROM "
                               "tblOrderDet d JOIN tblOrderDetGrant g ON g.OrderDetID = "
                               "d.OrderDetID WHERE d.OrderDetID = $1 GROUP BY d.OrderDetID"),
                {qint64(lineKey())});
    if (!g.eof() && !g.Fields(1).isNull() && g.Fields(0).toDouble() < g.Fields(1).toDouble())
        dlg.inform(QStringLiteral("Grants for this item are OVERAPPLIED!!"), {},
                   Dialogs::Icon::Information);
    finishEditing();
    return true;
}

void OrderDetLogic::finishEditing()
{
    booChanged = false;
    editMode = EditMode::Update;
    s.common.setPointer(false);
    booBusy = false;
    box.productEnabled = true;
    box.deleteEnabled = !isCreditMemo() && !pickedUp();
}

// ---------------------------------------------------------------- delete

bool OrderDetLogic::DeleteOrderDet()
{
    Dialogs &dlg = s.common.dlg();
    if (editMode == EditMode::AddNew || lineKey() == 0) {
        booChanged = false;
        closeRequested = true;
        return true;
    }
    if (pickedUp()) {
        dlg.inform(
            QStringLiteral("You cannot delete because the Order has been Confirmed/Picked Up!"));
        return false;
    }
    if (box.quantity.trimmed().isEmpty()) {
        box.quantity = QStringLiteral("0");
        booChanged = true;
    }
    if (!dlg.askYesNoDefaultNo(QStringLiteral("Do you want to delete this Order Detail?")))
        return false;
    clsDataServer &ds = s.common.dataServer();
    PgConnection &c = ds.connection();
    const long key = lineKey();
    const Recordset before = rstOrderDet;
    const long wh = long(rstOrderAgency["WarehouseID"].toLong());
    s.common.setPointer(true);
    try {
        perform(c, [&] {
            rstOrderDet = before;
            c.query(QStringLiteral("SELECT 1 FROM tblOrder WHERE OrderID = $1 FOR UPDATE"),
                    {qint64(orderID())});
            if (rstOrderAgency["EntryComplete"].toLong() != 0)
                writeAudit(key, QStringLiteral("**DELETION**"), false, true);
            reverseOrderGrants(
                ds, orderID(), key, s.common.userName,
                m_settings.grantPostDate.compare(QStringLiteral("PickupDate"), Qt::CaseInsensitive)
                    == 0,
                QDateTime::currentDateTime());
            ds.UnAllocate(s.common.userName, key, 0);
            c.execute(QStringLiteral("DELETE FROM tblOrderDetShip WHERE OrderDetID = $1"),
                      {qint64(key)});
            c.execute(QStringLiteral("DELETE FROM tblMPCase WHERE OrderDetID = $1"), {qint64(key)});
            if (c.execute(QStringLiteral("DELETE FROM tblOrderDet WHERE OrderDetID = $1"),
                          {qint64(key)})
                != 1)
                throw DataServerError(0, QStringLiteral("frmOrderDet"),
                                      QStringLiteral("The order line is no longer on file."));
            if (booAllocLimit && !isCreditMemo())
                c.execute(QStringLiteral("CALL Alloc_Limit_Remove($1)"), {qint64(key)});
            ds.Update_MiscCostsByPercent(orderID(), long(before["ProductCatID"].toLong()));
            ds.Update_Sum_OrderDet(orderID(), key);
            ds.Update_MiscCostsByPercent2(orderID());
            c.execute(QStringLiteral("SELECT procUpdateAvailable($1::integer, $2::integer, 2)"),
                      {qint64(wh), qint64(before["ProductID"].toLong())});
            UpdateWeightMiscCharges(ds, orderID());
        });
    } catch (const DataServerError &e) {
        rstOrderDet = before;
        s.common.setPointer(false);
        dlg.inform(QString::number(e.number()) + QStringLiteral(", ") + e.description(), {},
                   Dialogs::Icon::None);
        return false;
    }
    s.common.setPointer(false);
    booChanged = false;
    closeRequested = true;
    return true;
}

// ---------------------------------------------------------------- buttons and closing

bool OrderDetLogic::cmdAction_Click(int index)
{
    if (booBusy)
        return false;
    switch (index) {
    case 0:
        s.common.setPointer(true);
        if (SaveOrderDet()) {
            s.common.setPointer(false);
            return true;
        }
        s.common.setPointer(false);
        return closeRequested;
    case 1:
        return DeleteOrderDet();
    case 2:
        if (SaveOrderDet())
            AddNewOrderDet();
        return closeRequested;
    case 5:
        // The shipping box label of the committed piece chosen on the Committed page.
        if (SaveOrderDet() && currentPage == 2 && lngSelLogDetDetID != 0)
            common::Run_Report(s.common, QStringLiteral("Print with Dialog"),
                               QStringLiteral("rptShippingBoxLabel1.rpt"),
                               QStringLiteral("{tblLogDetDet.LogDetDetID} = ")
                                   + QString::number(lngSelLogDetDetID));
        return closeRequested;
    default:
        return false;
    }
}

bool OrderDetLogic::Form_Unload() { return !booBusy && unloadEntry(); }

// ---------------------------------------------------------------- misc charges

double miscCost(const QString &calcMethod, double quantity, double rate)
{
    double cost = quantity * rate;
    if (calcMethod.compare(QStringLiteral("Percent"), Qt::CaseInsensitive) == 0)
        cost = quantity * rate / 100.0;
    // Cents, away from zero at the half cent, on the decimal value the user sees.
    return std::round(cost * 100.0 + (cost >= 0 ? 1e-9 : -1e-9)) / 100.0;
}

void UpdateWeightMiscCharges(clsDataServer &ds, long orderID)
{
    PgConnection &c = ds.connection();
    Recordset o = c.query(QStringLiteral("SELECT COALESCE(SumWeight, 0) FROM tblOrder WHERE "
                                         "OrderID = $1"),
                          {qint64(orderID)});
    if (o.eof())
        return;
    const long weight = whole(o.Fields(0).toDouble());
    Recordset lines = c.query(QStringLiteral("SELECT m.OrderMiscID, COALESCE(m.MiscRate, 0) FROM "
                                             "tblOrderMisc m JOIN tblMiscCharge mc ON "
                                             "mc.MiscChargeID = m.MiscChargeID WHERE m.OrderID = "
                                             "$1 AND upper(mc.CalcMethod) = 'WEIGHT' AND "
                                             "COALESCE(m.MiscRate, 0) <> 0"),
                              {qint64(orderID)});
    QList<Variant> ids, costs;
    for (; !lines.eof(); lines.MoveNext()) {
        ids << lines.Fields(0);
        costs << Variant(
            miscCost(QStringLiteral("Weight"), double(weight), lines.Fields(1).toDouble()));
    }
    if (ids.isEmpty())
        return;
    QStringList idText, costText;
    for (int i = 0; i < ids.size(); ++i) {
        idText << QString::number(ids[i].toLong());
        costText << QString::number(costs[i].toDouble(), 'f', 2);
    }
    c.execute(QStringLiteral("UPDATE tblOrderMisc m SET Quantity = $2, MiscCost = v.cost FROM "
                             "unnest($3::integer[], $4::numeric[]) AS v(id, cost) WHERE "
                             "m.OrderMiscID = v.id AND m.OrderID = $1"),
              {qint64(orderID), qint64(weight),
               QStringLiteral("{") + idText.join(QLatin1Char(',')) + QStringLiteral("}"),
               QStringLiteral("{") + costText.join(QLatin1Char(',')) + QStringLiteral("}")});
    ds.Update_Sum_OrderMisc(orderID);
}

} // namespace quiv::desk::orders::line
