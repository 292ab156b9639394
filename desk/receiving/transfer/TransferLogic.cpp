#include "desk/receiving/transfer/TransferLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/stock/StockSql.h"
#include "platform/dialogs/Dialogs.h"

#include <QCoreApplication>
#include <QDate>
#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace quiv::desk::receiving::transfer {

using common::EditMode;

namespace {

using Icon = Dialogs::Icon;

const QString kTable = QStringLiteral("tblLogTransfer");

QString n(qint64 v) { return QString::number(v); }
long asLong(const Variant &v) { return v.isNull() || v.isEmpty() ? 0 : long(v.toLong()); }

// A refusal found inside the posting's transaction: shown once the transaction is rolled back.
struct Refusal
{
    QString text;
};

// The free stock that can leave a warehouse: received, not picked, not committed.
const QString kFreeStock =
    QStringLiteral("WHERE tblLog.LogType <> 'PreReceipt' AND tblLogDetDet.PickedUp IS NULL "
                   "AND tblLogDetDet.OrderDetID = 0 AND tblLogDetDet.FBODetID = 0 ");

QString fromQuery(bool barcode, long warehouse)
{
    if (barcode)
        return QStringLiteral(
                   "SELECT tblProduct.ProductRef, tblProduct.ProductName, "
                   "tblProductCat.ProductCatName, SUM(tblLogDetDet.Quantity) AS \"On Hand\", "
                   "ROUND(CAST(SUM(tblLogDetDet.Quantity * tblLogDetDet.Weight) AS numeric), 2) "
                   "AS \"Total Weight\", tblLogDetDet.ProductID, tblLogDetDet.ProductCatID, "
                   "tblLogDetDet.WarehouseID, tblLocation.LocationName, "
                   "tblLogDetDet.PalletID AS \"Pallet ID\", CASE WHEN tblLogDetDet.OnHold <> 0 "
                   "OR tblLogDet.OnHold <> 0 OR tblLocation.OnHold <> 0 THEN 'Y' ELSE 'N' END "
                   "AS \"On Hold\" FROM tblLogDetDet "
                   "INNER JOIN tblProduct ON tblLogDetDet.ProductID = tblProduct.ProductID "
                   "INNER JOIN tblProductCat ON tblLogDetDet.ProductCatID = "
                   "tblProductCat.ProductCatID "
                   "INNER JOIN tblLocation ON tblLogDetDet.LocationID = tblLocation.LocationID "
                   "INNER JOIN tblLog ON tblLogDetDet.LogID = tblLog.LogID "
                   "INNER JOIN tblLogDet ON tblLogDetDet.LogID = tblLogDet.LogID "
                   "AND tblLogDetDet.ProductID = tblLogDet.ProductID "
                   "AND tblLogDetDet.ProductCatID = tblLogDet.ProductCatID ")
               + kFreeStock
               + QStringLiteral(
                   "GROUP BY tblProduct.ProductRef, tblProduct.ProductName, "
                   "tblProductCat.ProductCatName, tblLogDetDet.ProductID, "
                   "tblLogDetDet.ProductCatID, tblLogDetDet.WarehouseID, tblLocation.LocationName, "
                   "tblLogDetDet.PalletID, tblLogDetDet.OnHold, tblLogDet.OnHold, "
                   "tblLocation.OnHold HAVING tblLogDetDet.WarehouseID = ")
               + n(warehouse)
               + QStringLiteral(" ORDER BY tblProduct.ProductRef, tblLogDetDet.PalletID");
    return QStringLiteral(
               "SELECT tblLog.LogRef, tblProduct.ProductRef, tblProduct.ProductName, "
               "tblProductCat.ProductCatName, SUM(tblLogDetDet.Quantity) AS \"On Hand\", "
               "SUM(tblLogDetDet.Quantity * tblLogDetDet.Weight) AS \"Total Weight\", "
               "tblLogDet.LogID, tblLogDet.ProductID, tblLogDet.ProductCatID, "
               "tblLogDetDet.WarehouseID, tblLocation.LocationName, CASE WHEN tblLogDet.OnHold "
               "<> 0 OR tblLocation.OnHold <> 0 THEN 'Y' ELSE 'N' END AS \"On Hold\" "
               "FROM tblLog INNER JOIN tblLogDet ON tblLog.LogID = tblLogDet.LogID "
               "INNER JOIN tblProduct ON tblLogDet.ProductID = tblProduct.ProductID "
               "INNER JOIN tblProductCat ON tblLogDet.ProductCatID = tblProductCat.ProductCatID "
               "INNER JOIN tblLogDetDet ON tblLogDet.LogID = tblLogDetDet.LogID "
               "AND tblLogDet.ProductID = tblLogDetDet.ProductID "
               "AND tblLogDet.ProductCatID = tblLogDetDet.ProductCatID "
               "INNER JOIN tblLocation ON tblLogDetDet.LocationID = tblLocation.LocationID ")
           + kFreeStock
           + QStringLiteral(
               "GROUP BY tblLog.LogRef, tblProduct.ProductRef, tblProduct.ProductName, "
               "tblProductCat.ProductCatName, tblLogDet.LogID, tblLogDet.ProductID, "
               "tblLogDet.ProductCatID, tblLogDetDet.WarehouseID, tblLocation.LocationName, "
               "tblLogDet.OnHold, tblLocation.OnHold HAVING tblLogDetDet.WarehouseID = ")
           + n(warehouse) + QStringLiteral(" ORDER BY tblLog.LogRef, tblProduct.ProductRef");
}

QString linesQuery(bool barcode, long transferID)
{
    if (barcode)
        return QStringLiteral(
                   "SELECT tblProduct.ProductRef, tblProduct.ProductID, d.ProductCatID, "
                   "tblProduct.ProductName, tblProductCat.ProductCatName, SUM(d.Quantity) AS "
                   "Quantity, ROUND(CAST(SUM(d.TWeight) AS numeric), 2) AS \"Total Weight\", "
                   "d.PalletID AS \"Pallet ID\", d.TransferID, (SELECT MAX(CASE WHEN p.OnHold "
                   "<> 0 THEN 'Y' ELSE 'N' END) FROM tblLogDetDet p WHERE p.PalletID = "
                   "d.PalletID AND p.PalletID <> 0) AS \"On Hold\" FROM tblLogTransferDet d "
                   "INNER JOIN tblProduct ON d.ProductID = tblProduct.ProductID "
                   "INNER JOIN tblProductCat ON d.ProductCatID = tblProductCat.ProductCatID "
                   "WHERE d.TransferID = ")
               + n(transferID)
               + QStringLiteral(" GROUP BY tblProduct.ProductRef, tblProduct.ProductID, "
                                "tblProduct.ProductName, d.ProductCatID, "
                                "tblProductCat.ProductCatName, d.TransferID, d.PalletID "
                                "ORDER BY tblProduct.ProductRef, d.PalletID");
    return QStringLiteral(
               "SELECT DISTINCT tblLog.LogID, tblLog.LogRef, tblProduct.ProductRef, d.ProductID, "
               "d.ProductCatID, tblProduct.ProductName, tblProductCat.ProductCatName, "
               "d.Quantity, ROUND(CAST(d.TWeight AS numeric), 2) AS \"Total Weight\" "
               "FROM tblLogTransferDet d INNER JOIN tblLog ON d.NewLogID = tblLog.LogID "
               "INNER JOIN tblProduct ON d.ProductID = tblProduct.ProductID "
               "INNER JOIN tblProductCat ON d.ProductCatID = tblProductCat.ProductCatID "
               "WHERE d.TransferID = ")
           + n(transferID) + QStringLiteral(" ORDER BY tblLog.LogRef, tblProduct.ProductRef");
}

// Posts through `post` with the product's rows on hold in the warehouse set aside: the posting
// takes free rows only, and a hold marks a row as not free to go. They are marked inside the
// running transaction alone (no one else ever sees the mark), given back after the posting, and
// their receipt lines' sums are recomputed.
template<typename Post>
void withHeldRowsAside(clsDataServer &data, long warehouse, long product, Post &&post)
{
    const QString held = QStringLiteral("WarehouseID = %1 AND ProductID = %2 AND ")
                             .arg(QString::number(warehouse), QString::number(product));
    data.Execute_SQL(QStringLiteral("UPDATE tblLogDetDet SET FBODetID = -1 WHERE ") + held
                     + QStringLiteral("OnHold <> 0 AND OrderDetID = 0 AND FBODetID = 0"));
    post();
    Recordset pairs;
    data.GetRst_Static(QStringLiteral("UPDATE tblLogDetDet SET FBODetID = 0 WHERE ") + held
                           + QStringLiteral("FBODetID = -1 RETURNING LogID, ProductID"),
                       pairs);
    QSet<QPair<long, long>> lines;
    for (; !pairs.eof(); pairs.MoveNext())
        lines.insert({asLong(pairs.Fields(0)), asLong(pairs.Fields(1))});
    QList<QPair<long, long>> ordered(lines.begin(), lines.end());
    std::sort(ordered.begin(), ordered.end());
    for (const auto &l : ordered)
        data.Execute_SQL(QStringLiteral("CALL procUpdateSumLogDet(%1, %2)")
                             .arg(QString::number(l.first), QString::number(l.second)));
}

bool isNumber(const QString &text, double &value)
{
    bool ok = false;
    value = QLocale::c().toDouble(text.trimmed(), &ok);
    return ok;
}

} // namespace

TransferLogic::TransferLogic(Services services) : m_s(std::move(services)) {}

clsDataServer &TransferLogic::data() const { return m_s.common.dataServer(); }

long TransferLogic::transferID() const
{
    return m_record.eof() ? 0 : asLong(m_record.Fields(QStringLiteral("TransferID")));
}

QString TransferLogic::warehouseName(long key) const
{
    for (const ListItem &w : m_warehouses)
        if (w.key == key)
            return w.name;
    return {};
}

QString TransferLogic::cell(const Recordset &rs, int row, const QString &column) const
{
    const int c = rs.fieldIndex(column);
    if (c < 0 || row < 0 || row >= rs.RecordCount())
        return {};
    const Variant v = rs.value(row, c);
    return v.isNull() ? QString() : v.toString();
}

void TransferLogic::Form_Load()
{
    Recordset r;
    data().GetRst_Static(QStringLiteral("SELECT UseBarCode, AllowPartialPalletTransfer FROM "
                                        "tblFoodBank LIMIT 1"),
                         r);
    m_useBarcode = !r.eof() && asLong(r.Fields(0)) != 0;
    m_partialPallets = !r.eof() && asLong(r.Fields(1)) != 0;
    data().GetRst_Static(
        QStringLiteral(
            "SELECT WarehouseID, WarehouseName FROM tblWarehouse ORDER BY WarehouseName"),
        r);
    m_warehouses.clear();
    for (; !r.eof(); r.MoveNext())
        m_warehouses.append({asLong(r.Fields(0)), r.Fields(1).toString()});
}

void TransferLogic::releaseLock()
{
    if (transferID() != 0)
        data().RecordLockRemove(kTable, m_s.common.userName, n(transferID()));
}

void TransferLogic::readRecord(long id)
{
    data().GetRst_Static(QStringLiteral("SELECT * FROM tblLogTransfer WHERE TransferID = ") + n(id),
                         m_record);
}

bool TransferLogic::Pop_frmForm()
{
    releaseLock();
    if (PassSelected.toString() == kNewVerb) {
        New_frmLogTransfer();
        return true;
    }
    if (!PassSelected.isEmpty() && !PassSelected.isNull()) {
        const QString key = PassSelected.toString().trimmed();
        QString holder = m_s.common.userName;
        if (!data().RecordLockAdd(kTable, holder, key).toBool()) {
            m_s.common.setPointer(false);
            dialogs().inform(QStringLiteral("Record locked by ") + holder + QLatin1Char('.'), {},
                             Icon::None);
            return false;
        }
        readRecord(asLong(PassSelected));
        editMode = EditMode::Update;
    }
    Load_frmLogTransfer();
    return true;
}

void TransferLogic::New_frmLogTransfer()
{
    m_s.common.setPointer(true);
    editMode = EditMode::AddNew;
    Load_frmLogTransfer();
    Variant ref;
    data().Get_NewRef(QStringLiteral("TRANSFER"), ref);
    txtFields[0] = ref.toString();
    booChanged = true; // the reference counts as a change
    m_s.common.setPointer(false);
}

void TransferLogic::setFromWarehouse(long key)
{
    fromWarehouse = key;
    Load_TransferGrids();
    Recordset r;
    data().GetRst_Static(
        QStringLiteral("SELECT UseOutboundPalletTags FROM tblWarehouse WHERE WarehouseID = ")
            + n(key),
        r);
    outboundVisible = r.eof() || asLong(r.Fields(0)) != 0;
    booChanged = true;
}

void TransferLogic::setToWarehouse(long key)
{
    toWarehouse = key;
    m_toLocations.clear();
    if (key == 0)
        return;
    Recordset r;
    data().GetRst_Static(QStringLiteral("SELECT LocationID, LocationName FROM tblLocation WHERE "
                                        "WarehouseID = %1 AND Inactive = 0 ORDER BY LocationName")
                             .arg(n(key)),
                         r);
    for (; !r.eof(); r.MoveNext())
        m_toLocations.append({asLong(r.Fields(0)), r.Fields(1).toString()});
    data().GetRst_Static(
        QStringLiteral("SELECT DefaultLocationID FROM tblWarehouse WHERE WarehouseID = ") + n(key),
        r);
    const long def = r.eof() ? 0 : asLong(r.Fields(0));
    const bool listed = std::any_of(m_toLocations.begin(), m_toLocations.end(),
                                    [def](const ListItem &i) { return i.key == def; });
    toLocation = def != 0 && listed ? def : m_toLocations.isEmpty() ? 0 : m_toLocations.first().key;
    booChanged = true;
}

void TransferLogic::Load_frmLogTransfer()
{
    m_s.common.setPointer(true);
    for (QString &t : txtFields)
        t.clear();
    chkFields = {};
    if (editMode != EditMode::AddNew && !m_record.eof()) {
        txtFields[0] = m_record.Fields(QStringLiteral("TransferRef")).toString();
        const Variant date = m_record.Fields(QStringLiteral("TransferDate"));
        txtFields[1] = date.isNull() ? QString() : date.toDate().date().toString(Qt::ISODate);
        txtFields[2] = m_record.Fields(QStringLiteral("EnteredBy")).toString();
        setFromWarehouse(asLong(m_record.Fields(QStringLiteral("FromWarehouseID"))));
        setToWarehouse(asLong(m_record.Fields(QStringLiteral("ToWarehouseID"))));
        chkFields[0] = asLong(m_record.Fields(QStringLiteral("Closed"))) != 0;
        const long loc = asLong(m_record.Fields(QStringLiteral("ToLocationID")));
        if (loc != 0)
            toLocation = loc;
        chkFields[1] = asLong(m_record.Fields(QStringLiteral("PickedComplete"))) != 0;
        txtFields[3] = n(asLong(m_record.Fields(QStringLiteral("NumPalletTags"))));
        warehousesEnabled = false;
    } else {
        setFromWarehouse(m_s.common.warehouseID);
        toWarehouse = 0;
        toLocation = 0;
        m_toLocations.clear();
        txtFields[1] = QDate::currentDate().toString(Qt::ISODate);
        txtFields[2] = m_s.common.userName;
        warehousesEnabled = true;
        txtFields[3] = QStringLiteral("0");
    }
    transferCaption = m_useBarcode ? QStringLiteral("Transfer") : QStringLiteral("Transfer ALL");
    booChanged = false;
    Load_TransferGrids();
    m_s.common.setPointer(false);
}

void TransferLogic::Load_TransferGrids()
{
    try {
        data().GetRst_Static(fromQuery(m_useBarcode, fromWarehouse), m_gridFrom);
        data().GetRst_Static(
            linesQuery(m_useBarcode, editMode == EditMode::AddNew ? 0 : transferID()), m_gridList);
    } catch (const DataServerError &) {
        // The grids keep what they showed.
    }
    ++m_generation;
    focusRequest = QStringLiteral("gridFrom");
}

bool TransferLogic::Save_frmLogTransfer()
{
    if (!booChanged)
        return true;
    const auto refuse = [this](const QString &text, const QString &focus) {
        dialogs().inform(text, {}, Icon::Information);
        focusRequest = focus;
        return false;
    };
    if (fromWarehouse == 0 || warehouseName(fromWarehouse).isEmpty())
        return refuse(QStringLiteral("From Warehouse cannot be blank!"),
                      QStringLiteral("cmbFields(0)"));
    if (toWarehouse == 0 || warehouseName(toWarehouse).isEmpty())
        return refuse(QStringLiteral("To Warehouse cannot be blank!"),
                      QStringLiteral("cmbFields(1)"));
    if (toWarehouse == fromWarehouse || warehouseName(toWarehouse) == warehouseName(fromWarehouse))
        return refuse(QStringLiteral("You cannot transfer within the same Warehouse!"),
                      QStringLiteral("cmbFields(1)"));
    double tags = 0;
    if (!isNumber(txtFields[3], tags) || tags != std::floor(tags) || tags < 0 || tags > 32767)
        return refuse(QStringLiteral("OB Pallets must be a whole number from 0 to 32767!"),
                      QStringLiteral("txtFields(3)"));
    m_s.common.setPointer(true);
    const QDate date = QDate::fromString(txtFields[1], Qt::ISODate);
    const QString values =
        QStringLiteral("%1, %2, %3, %4, %5, %6, %7, %8, %9")
            .arg(sql::text(txtFields[0]), n(fromWarehouse), n(toWarehouse),
                 date.isValid() ? sql::date(date) : QStringLiteral("NULL"), sql::text(txtFields[2]),
                 chkFields[0] ? QStringLiteral("1") : QStringLiteral("0"), n(toLocation),
                 n(qint64(tags)), chkFields[1] ? QStringLiteral("1") : QStringLiteral("0"));
    try {
        if (editMode == EditMode::AddNew) {
            Recordset added;
            data().GetRst_Static(QStringLiteral("INSERT INTO tblLogTransfer (TransferRef, "
                                                "FromWarehouseID, ToWarehouseID, TransferDate, "
                                                "EnteredBy, Closed, ToLocationID, NumPalletTags, "
                                                "PickedComplete) VALUES (")
                                     + values + QStringLiteral(") RETURNING TransferID"),
                                 added);
            const long id = asLong(added.Fields(0));
            readRecord(id);
            QString holder = m_s.common.userName;
            data().RecordLockAdd(kTable, holder, n(id));
            PassSelected = Variant(qint64(id));
        } else {
            data().Execute_SQL(
                QStringLiteral("UPDATE tblLogTransfer SET (TransferRef, FromWarehouseID, "
                               "ToWarehouseID, TransferDate, EnteredBy, Closed, ToLocationID, "
                               "NumPalletTags, PickedComplete) = (")
                + values + QStringLiteral(") WHERE TransferID = ") + n(transferID()));
            readRecord(transferID());
        }
    } catch (const DataServerError &e) {
        m_s.common.setPointer(false);
        dialogs().inform(QString::number(e.number()) + QStringLiteral(" ' ") + e.description(), {},
                         Icon::None);
        return false;
    }
    booChanged = false;
    warehousesEnabled = false;
    editMode = EditMode::Update;
    m_s.common.setPointer(false);
    return true;
}

void TransferLogic::addStock(int row)
{
    if (row < 0 || row >= m_gridFrom.RecordCount())
        return;
    if (toWarehouse == 0) {
        dialogs().inform(QStringLiteral("Please select a warehouse!"), {}, Icon::Warning);
        focusRequest = QStringLiteral("cmbFields(1)");
        return;
    }
    if (!Save_frmLogTransfer())
        return;
    if (asLong(m_record.Fields(QStringLiteral("Closed"))) != 0) {
        dialogs().inform(
            QStringLiteral("This transefer is closed! You will have to start a new one."), {},
            Icon::Information);
        return;
    }
    if (cell(m_gridFrom, row, QStringLiteral("On Hold")) == QLatin1String("Y")) {
        dialogs().inform(QStringLiteral("This product is on hold and cannot be transferred!"), {},
                         Icon::None);
        return;
    }
    const long productID = cell(m_gridFrom, row, QStringLiteral("ProductID")).toLong();
    const long catID = cell(m_gridFrom, row, QStringLiteral("ProductCatID")).toLong();
    const long rowWarehouse = cell(m_gridFrom, row, QStringLiteral("WarehouseID")).toLong();
    const long rowPallet =
        m_useBarcode ? cell(m_gridFrom, row, QStringLiteral("Pallet ID")).toLong() : 0;
    const long rowLog = m_useBarcode ? 0 : cell(m_gridFrom, row, QStringLiteral("LogID")).toLong();
    const QString countCheck = QStringLiteral("SELECT 1 FROM tblLogPhyInv WHERE ProductID = %1 AND "
                                              "WarehouseID = %2 LIMIT 1")
                                   .arg(n(productID), n(fromWarehouse));
    const QString counting =
        QStringLiteral("This product is being inventoried! You cannot make changes at this time!");
    Recordset r;
    data().GetRst_Static(countCheck, r);
    if (!r.eof()) {
        dialogs().inform(counting, {}, Icon::None);
        return;
    }
    // The stock of the row by location, in the from-warehouse only; pallet 0 is no pallet.
    const QString key = m_useBarcode ? QStringLiteral("tblLogDetDet.PalletID = %1 AND "
                                                      "tblLogDetDet.PalletID <> 0")
                                           .arg(n(rowPallet))
                                     : QStringLiteral("tblLogDetDet.LogID = ") + n(rowLog);
    const auto totals = [&](const QString &extra) {
        return QStringLiteral(
                   "SELECT SUM(tblLogDetDet.Quantity) AS SumAvailable, SUM(tblLogDetDet.Quantity * "
                   "tblLogDetDet.Weight) AS SumWeight, tblLocation.LocationName, "
                   "tblLocation.LocationID, tblLocation.LocationType, tblProduct.MixedProduct "
                   "FROM tblLogDetDet INNER JOIN tblLocation ON tblLogDetDet.LocationID = "
                   "tblLocation.LocationID INNER JOIN tblProduct ON tblLogDetDet.ProductID = "
                   "tblProduct.ProductID WHERE tblLogDetDet.ProductID = %1 AND "
                   "tblLogDetDet.ProductCatID = %2 AND tblLogDetDet.OrderDetID = 0 AND "
                   "tblLogDetDet.FBODetID = 0 AND tblLogDetDet.WarehouseID = %3 AND %4 AND "
                   "tblLocation.LocationName = %5")
                   .arg(n(productID), n(catID), n(rowWarehouse), key,
                        sql::text(cell(m_gridFrom, row, QStringLiteral("LocationName"))))
               + extra
               + QStringLiteral(" GROUP BY tblLocation.LocationName, tblLocation.LocationID, "
                                "tblLocation.LocationType, tblProduct.MixedProduct "
                                "ORDER BY tblLocation.LocationID");
    };
    data().GetRst_Static(totals({}), r);
    if (r.eof())
        return;
    int chosen = 0;
    if (r.RecordCount() > 1) {
        QString prompt = QStringLiteral("Select the location that you want to transfer FROM (0 if "
                                        "it doesn't matter) : \n");
        for (int i = 0; i < r.RecordCount(); ++i)
            prompt += QStringLiteral("\n%1) %2 - %3 - %4")
                          .arg(i + 1)
                          .arg(r.value(i, r.fieldIndex(QStringLiteral("LocationName"))).toString(),
                               r.value(i, r.fieldIndex(QStringLiteral("LocationType"))).toString(),
                               r.value(i, r.fieldIndex(QStringLiteral("SumAvailable"))).toString());
        const QString answer = dialogs().input(prompt, QStringLiteral("Transfer from Location"));
        double v = 0;
        if (!isNumber(answer, v) || v < 1 || v > r.RecordCount())
            return;
        chosen = int(v) - 1;
    }
    r.setAbsolutePosition(chosen + 1);
    const long fromLocation = asLong(r.Fields(QStringLiteral("LocationID")));
    const long available = asLong(r.Fields(QStringLiteral("SumAvailable")));
    const double sumWeight = r.Fields(QStringLiteral("SumWeight")).toDouble();
    const bool mixed = asLong(r.Fields(QStringLiteral("MixedProduct"))) != 0;
    const bool wholePallet = m_useBarcode && !m_partialPallets;
    long quantity = available;
    double weight = sumWeight;
    bool weightTyped = false;
    if (wholePallet) {
        if (!dialogs().askYesNo(
                QStringLiteral("Do you want to transfer Pallet ID %1?").arg(rowPallet)))
            return;
    } else {
        const QString answer =
            dialogs().input(QStringLiteral("How many do you want to transfer ?"),
                            QStringLiteral("Enter Quantity to Transfer"), n(available));
        double typed = 0;
        if (!isNumber(answer, typed))
            return;
        typed = std::nearbyint(typed);
        if (typed < 1) {
            dialogs().inform(QStringLiteral("You cannot transfer using a negative number!"), {},
                             Icon::Warning);
            return;
        }
        if (typed > available) {
            dialogs().inform(QStringLiteral("You cannot transfer more than is available!"), {},
                             Icon::Warning);
            return;
        }
        quantity = long(typed);
        weight = quantity * sumWeight / double(available);
        if (mixed) {
            const QString w = dialogs().input(QStringLiteral("How much weight do you want to "
                                                             "transfer ?"),
                                              QStringLiteral("Enter Quantity to Transfer"),
                                              QString::number(sumWeight, 'g', 15));
            if (!isNumber(w, weight))
                return;
            weightTyped = true;
            const double whole = std::nearbyint(sumWeight);
            QString refusal;
            if (weight < 1)
                refusal = QStringLiteral("You cannot transfer a negative weight");
            else if (weight > whole)
                refusal = QStringLiteral("You cannot transfer more weight than is available!");
            else if (quantity < available && weight > sumWeight - 0.9)
                refusal = QStringLiteral("You cannot transfer all the weight without transferring "
                                         "all the quantity!");
            else if (quantity == available && weight < whole)
                refusal = QStringLiteral("You cannot transfer all the quantity without "
                                         "transferring all the weight!");
            if (!refusal.isEmpty()) {
                dialogs().inform(refusal, {}, Icon::Warning);
                return;
            }
        }
    }
    if (!Save_frmLogTransfer())
        return;
    m_s.common.setPointer(true);
    const long transfer = transferID();
    try {
        perform(data().connection(), [&] {
            // Both warehouses' stock of the product in the posting's own order, then everything
            // is read again: what was seen before the questions may have gone meanwhile.
            data().Execute_SQL(stock::lockStock(std::min(fromWarehouse, toWarehouse), productID)
                               + QStringLiteral("; ")
                               + stock::lockStock(std::max(fromWarehouse, toWarehouse), productID));
            Recordset check;
            data().GetRst_Static(QStringLiteral("SELECT Closed FROM tblLogTransfer WHERE "
                                                "TransferID = %1 FOR UPDATE")
                                     .arg(n(transfer)),
                                 check);
            if (check.eof() || asLong(check.Fields(0)) != 0)
                throw Refusal{QStringLiteral("This transefer is closed! You will have to start a "
                                             "new one.")};
            data().GetRst_Static(countCheck, check);
            if (!check.eof())
                throw Refusal{counting};
            data().GetRst_Static(totals(QStringLiteral(" AND tblLogDetDet.OnHold = 0 AND "
                                                       "tblLogDetDet.LocationID = ")
                                        + n(fromLocation)),
                                 check);
            const long now = check.eof() ? 0 : asLong(check.Fields(QStringLiteral("SumAvailable")));
            const double nowWeight =
                check.eof() ? 0.0 : check.Fields(QStringLiteral("SumWeight")).toDouble();
            long qty = quantity;
            double wt = weight;
            if (wholePallet) {
                qty = now;
                wt = nowWeight;
            } else if (!weightTyped && now > 0) {
                wt = qty * nowWeight / double(now);
            }
            if (qty < 1 || qty > now)
                throw Refusal{QStringLiteral("You cannot transfer more than is available!")};
            long toPallet = rowPallet;
            if (m_useBarcode && qty != now) {
                Variant number;
                data().Get_NewRef(QStringLiteral("PALLETID"), number);
                toPallet = asLong(number);
            }
            withHeldRowsAside(data(), rowWarehouse, productID, [&] {
                data().Post_Transfer(rowWarehouse, warehouseName(fromWarehouse), QString(), rowLog,
                                     toWarehouse, warehouseName(toWarehouse), productID, catID, qty,
                                     transfer, fromLocation, toLocation, rowPallet,
                                     m_s.common.userName, QStringLiteral("Add"), toPallet, wt);
            });
        });
    } catch (const Refusal &refusal) {
        m_s.common.setPointer(false);
        dialogs().inform(refusal.text, {}, Icon::Warning);
    } catch (const DataServerError &e) {
        m_s.common.setPointer(false);
        dialogs().inform(QString::number(e.number()) + QStringLiteral(" - ") + e.description(), {},
                         Icon::Warning);
    }
    Load_TransferGrids();
    m_s.common.setPointer(false);
}

void TransferLogic::removeLine(int row)
{
    if (row < 0 || row >= m_gridList.RecordCount())
        return;
    const long quantity = cell(m_gridList, row, QStringLiteral("Quantity")).toLong();
    const double weight = cell(m_gridList, row, QStringLiteral("Total Weight")).toDouble();
    const long pallet =
        m_useBarcode ? cell(m_gridList, row, QStringLiteral("Pallet ID")).toLong() : 0;
    const long log = m_useBarcode ? 0 : cell(m_gridList, row, QStringLiteral("LogID")).toLong();
    const QString question =
        m_useBarcode ? QStringLiteral("Do you want to remove pallet ID %1?").arg(pallet)
                     : QStringLiteral("Do you want to remove this line from the transfer?");
    if (!dialogs().askYesNo(question))
        return;
    m_s.common.setPointer(true);
    try {
        data().Post_Transfer(toWarehouse, warehouseName(toWarehouse), QString(), log, fromWarehouse,
                             warehouseName(fromWarehouse),
                             cell(m_gridList, row, QStringLiteral("ProductID")).toLong(),
                             cell(m_gridList, row, QStringLiteral("ProductCatID")).toLong(),
                             quantity, transferID(), toLocation, 0, pallet, m_s.common.userName,
                             QStringLiteral("Remove"), 0, weight);
    } catch (const DataServerError &e) {
        m_s.common.setPointer(false);
        dialogs().inform(QString::number(e.number()) + QStringLiteral(" - ") + e.description(), {},
                         Icon::Warning);
    }
    Load_TransferGrids();
    m_s.common.setPointer(false);
}

void TransferLogic::transferAll()
{
    const QString from = warehouseName(fromWarehouse);
    if (!from.left(8).toUpper().startsWith(QLatin1String("TRANSFER"))) {
        dialogs().inform(QStringLiteral("You cannot Transfer ALL from this warehouse!,"), {},
                         Icon::Critical);
        return;
    }
    const QString to = warehouseName(toWarehouse);
    if (!dialogs().askYesNo(QStringLiteral("Do you want to transfer all product to the to ") + to
                            + QLatin1Char('?'))
        || !dialogs().askYesNo(QStringLiteral("Are you sure you want transfer all products to ")
                               + to + QLatin1Char('?')))
        return;
    if (!Save_frmLogTransfer())
        return;
    if (asLong(m_record.Fields(QStringLiteral("Closed"))) != 0) {
        dialogs().inform(
            QStringLiteral("This transefer is closed! You will have to start a new one."), {},
            Icon::Information);
        return;
    }
    m_s.common.setPointer(true);
    try {
        perform(data().connection(), [&] {
            // What is there now, product by product under the stock locks, not the grid's rows;
            // stock on hold or under a count stays.
            const QString free =
                QStringLiteral(
                    "FROM tblLogDetDet INNER JOIN tblLog ON tblLogDetDet.LogID = tblLog.LogID "
                    "INNER JOIN tblLogDet ON tblLogDetDet.LogID = tblLogDet.LogID AND "
                    "tblLogDetDet.ProductID = tblLogDet.ProductID AND tblLogDetDet.ProductCatID = "
                    "tblLogDet.ProductCatID INNER JOIN tblLocation ON tblLogDetDet.LocationID = "
                    "tblLocation.LocationID ")
                + kFreeStock
                + QStringLiteral("AND tblLogDetDet.WarehouseID = %1 AND tblLogDetDet.OnHold = 0 "
                                 "AND tblLogDet.OnHold = 0 AND tblLocation.OnHold = 0 AND NOT "
                                 "EXISTS (SELECT 1 FROM tblLogPhyInv c WHERE c.ProductID = "
                                 "tblLogDetDet.ProductID AND c.WarehouseID = %1) ")
                      .arg(n(fromWarehouse));
            Recordset products;
            data().GetRst_Static(QStringLiteral("SELECT DISTINCT tblLogDetDet.ProductID ") + free
                                     + QStringLiteral("ORDER BY 1"),
                                 products);
            QStringList locks;
            for (; !products.eof(); products.MoveNext()) {
                const long p = asLong(products.Fields(0));
                locks << stock::lockStock(std::min(fromWarehouse, toWarehouse), p)
                      << stock::lockStock(std::max(fromWarehouse, toWarehouse), p);
            }
            if (!locks.isEmpty())
                data().Execute_SQL(locks.join(QStringLiteral("; ")));
            Recordset rows;
            data().GetRst_Static(
                QStringLiteral("SELECT tblLogDetDet.LogID, tblLogDetDet.ProductID, "
                               "tblLogDetDet.ProductCatID, tblLogDetDet.LocationID, "
                               "SUM(tblLogDetDet.Quantity) AS OnHand, SUM(tblLogDetDet.Quantity * "
                               "tblLogDetDet.Weight) AS TotalWeight ")
                    + free
                    + QStringLiteral("GROUP BY tblLogDetDet.LogID, tblLogDetDet.ProductID, "
                                     "tblLogDetDet.ProductCatID, tblLogDetDet.LocationID "
                                     "HAVING SUM(tblLogDetDet.Quantity) > 0 ORDER BY 1, 2, 3, 4"),
                rows);
            for (; !rows.eof(); rows.MoveNext())
                withHeldRowsAside(data(), fromWarehouse, asLong(rows.Fields(1)), [&] {
                    data().Post_Transfer(
                        fromWarehouse, from, QString(), asLong(rows.Fields(0)), toWarehouse, to,
                        asLong(rows.Fields(1)), asLong(rows.Fields(2)), asLong(rows.Fields(4)),
                        transferID(), asLong(rows.Fields(3)), toLocation, 0, m_s.common.userName,
                        QStringLiteral("Add"), 0, rows.Fields(5).toDouble());
                });
        });
    } catch (const DataServerError &e) {
        m_s.common.setPointer(false);
        dialogs().inform(QString::number(e.number()) + QStringLiteral(" - ") + e.description(), {},
                         Icon::Warning);
    }
    Load_TransferGrids();
    m_s.common.setPointer(false);
}

void TransferLogic::receive()
{
    const QString from = warehouseName(fromWarehouse);
    if (!dialogs().askYesNo(QStringLiteral("Do you want to receive this transfer from ") + from
                            + QLatin1Char('?'))
        || !dialogs().askYesNo(
            QStringLiteral("Are you sure you want to receive this transfer from ") + from
            + QLatin1Char('?')))
        return;
    const long transfer = transferID();
    if (transfer == 0)
        return;
    try {
        perform(data().connection(), [&] {
            const QString pallets = QStringLiteral("SELECT PalletID FROM tblLogTransferDet WHERE "
                                                   "TransferID = %1 AND PalletID <> 0")
                                        .arg(n(transfer));
            data().Execute_SQL(QStringLiteral("UPDATE tblLogDetDet SET OnHold = 0 WHERE PalletID "
                                              "<> 0 AND PalletID IN (")
                               + pallets + QLatin1Char(')'));
            Recordset pairs;
            data().GetRst_Static(
                QStringLiteral("SELECT DISTINCT LogID, ProductID FROM tblLogDetDet "
                               "WHERE WarehouseID = %1 AND PalletID <> 0 AND "
                               "PalletID IN (%2) ORDER BY 1, 2")
                    .arg(n(toWarehouse), pallets),
                pairs);
            for (; !pairs.eof(); pairs.MoveNext())
                data().Execute_SQL(
                    QStringLiteral("CALL procUpdateSumLogDet(%1, %2)")
                        .arg(n(asLong(pairs.Fields(0))), n(asLong(pairs.Fields(1)))));
            data().Execute_SQL(QStringLiteral("UPDATE tblLogTransfer SET Closed = 1 WHERE "
                                              "TransferID = ")
                               + n(transfer));
        });
    } catch (const DataServerError &e) {
        dialogs().inform(QString::number(e.number()) + QStringLiteral(" - ") + e.description(), {},
                         Icon::Warning);
        return;
    }
    readRecord(transfer);
    Load_TransferGrids();
    chkFields[0] = true;
    booChanged = true;
    dialogs().inform(QStringLiteral("Transfer Complete!"), {}, Icon::None);
}

void TransferLogic::printTags()
{
    if (!Save_frmLogTransfer())
        return;
    const long transfer = transferID();
    const long wanted = asLong(m_record.Fields(QStringLiteral("NumPalletTags")));
    if (wanted == 0) {
        dialogs().inform(QStringLiteral("You did not enter the number of Pallet tags you would "
                                        "like to print!"),
                         {}, Icon::Warning);
        return;
    }
    m_s.common.setPointer(true);
    try {
        perform(data().connection(), [&] {
            Recordset r;
            data().GetRst_Static(QStringLiteral("SELECT COUNT(OBPalletID) FROM tblOBPallet WHERE "
                                                "EntityType = 'T' AND EntityID = ")
                                     + n(transfer),
                                 r);
            for (long i = asLong(r.Fields(0)); i < wanted; ++i) {
                Variant number;
                data().Get_NewRef(QStringLiteral("OPALLETID"), number);
                data().Execute_SQL(
                    QStringLiteral("INSERT INTO tblOBPallet (OBPalletID, EntityType, "
                                   "EntityID) VALUES (%1, 'T', %2)")
                        .arg(n(asLong(number)), n(transfer)));
            }
            data().Execute_SQL(
                QStringLiteral("UPDATE tblOBPallet SET SchedLocatID = COALESCE((SELECT "
                               "SchedLocatID FROM tblSchedLocat WHERE StagingDefault <> 0 AND "
                               "WarehouseID = %1 ORDER BY SchedLocatID LIMIT 1), 0) WHERE "
                               "EntityType = 'T' AND EntityID = %2 AND SchedLocatID = 0")
                    .arg(n(fromWarehouse), n(transfer)));
        });
    } catch (const DataServerError &e) {
        m_s.common.setPointer(false);
        dialogs().inform(QString::number(e.number()) + QStringLiteral(" - ") + e.description(), {},
                         Icon::Warning);
        return;
    }
    QString type = QStringLiteral("OutBoundPalletTag");
    const QString query =
        QStringLiteral("SELECT tw.WarehouseRef AS AgencyRef, tw.WarehouseName AS AgencyName, "
                       "'' AS City, t.TransferRef AS OrderRef, LOCALTIMESTAMP AS PickupDate, "
                       "'' AS SchedLocatName, p.OBPalletID, fw.WarehouseRef, fw.WarehouseID "
                       "FROM tblWarehouse tw INNER JOIN tblLogTransfer t ON tw.WarehouseID = "
                       "t.ToWarehouseID INNER JOIN tblOBPallet p ON p.EntityID = t.TransferID "
                       "INNER JOIN tblWarehouse fw ON fw.WarehouseID = t.FromWarehouseID "
                       "WHERE p.EntityType = 'T' AND p.Printed = 0 AND t.TransferID = ")
        + n(transfer);
    if (!data().Print_Label(m_s.common.userName, type, query)) {
        m_s.common.setPointer(false);
        dialogs().inform(QStringLiteral("Labels failed to print!"), {}, Icon::Warning);
        return;
    }
    data().Execute_SQL(QStringLiteral("UPDATE tblOBPallet SET Printed = 1 WHERE Printed = 0 AND "
                                      "EntityType = 'T' AND EntityID = ")
                       + n(transfer));
    m_s.common.setPointer(false);
    dialogs().inform(QStringLiteral("Outbound Pallet Tags have printed!"), {}, Icon::Information);
}

void TransferLogic::viewTags()
{
    if (!m_s.viewList || !Save_frmLogTransfer())
        return;
    m_s.viewList(
        QStringLiteral("Outbound Pallet IDs"),
        QStringLiteral("SELECT p.OBPalletID AS ReturnID, p.OBPalletID, COALESCE(SUM(w.Quantity), "
                       "0) AS Quantity, COALESCE(SUM(w.Weight), 0) AS \"Product Weight\", "
                       "p.TareWeight, p.PalletHeight, s.SchedLocatName FROM tblOBPallet p "
                       "LEFT JOIN tblSchedLocat s ON p.SchedLocatID = s.SchedLocatID "
                       "LEFT JOIN tblWIPInventory w ON p.OBPalletID = w.OBPalletID "
                       "WHERE p.EntityType = 'T' AND p.EntityID = %1 GROUP BY p.OBPalletID, "
                       "s.SchedLocatName, p.TareWeight, p.PalletHeight")
            .arg(n(transferID())));
}

bool TransferLogic::cmdAction_Click(int index)
{
    switch (index) {
    case 0:
        if (!Save_frmLogTransfer())
            return false;
        releaseLock();
        return true;
    case 1:
        if (m_useBarcode)
            receive();
        else
            transferAll();
        return false;
    case 2:
        if (!Save_frmLogTransfer())
            return false;
        releaseLock();
        New_frmLogTransfer();
        return false;
    case 3:
        if (editMode != EditMode::AddNew)
            Load_frmLogTransfer();
        return false;
    case 4:
        if (m_s.showTransferList)
            m_s.showTransferList();
        return false;
    case 5: {
        if (!m_s.printList)
            return false;
        Recordset r;
        data().GetRst_Static(QStringLiteral("SELECT TransferCopies FROM tblFoodBank LIMIT 1"), r);
        m_s.printList(QStringLiteral("{tblLogTransfer.TransferRef} = '%1'").arg(txtFields[0]),
                      r.eof() ? 1 : int(asLong(r.Fields(0))));
        return false;
    }
    case 6:
        printTags();
        return false;
    case 7:
        viewTags();
        return false;
    default:
        return false;
    }
}

bool TransferLogic::Form_Unload() { return unloadEntry(); }

} // namespace quiv::desk::receiving::transfer
