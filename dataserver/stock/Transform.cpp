// Product transformation: stock of one product on a receipt becomes stock of another product on
// the same receipt, or stock of a product moves to another place on the receipt. The ordinary
// transform takes the FROM stock from the free rows; the transform step of a food-box order takes
// it from the rows committed to one food-box line.
//
// One call is one operation: the FROM stock goes out, then the TO line, its fees, the TO row, the
// journal rows and the sums are written, and all of it commits or none. The two questions are
// put before the operation begins, by a run that stops before it writes anything; mixed-product
// labels print after the commit, so a label that fails leaves the stock written.
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/FiniteFigures.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/stock/AdjReasons.h"
#include "dataserver/stock/DataServerStock.h"
#include "dataserver/stock/StockSql.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/TextFormats.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace quiv {
namespace {

using stock::n;
using stock::raised;

const QString kFeeQuestion = QStringLiteral("Do you want to copy the service fees?");
const QString kLabelQuestion = QStringLiteral("Do you want to print mixed product labels? ");
const QString kCounterNotSet =
    QStringLiteral("PalletID needs to be set in tblFoodbank. Contact the ZARN person assigned to "
                   "your bar code implementation!");

// The operation needs answers first; it is thrown before anything is written.
struct Ask
{
    bool fee = false;
    bool label = false;
};

// The operation cannot be done: what it began is undone, then the text is shown.
struct Refusal
{
    QString text;
    Dialogs::Icon icon = Dialogs::Icon::None;
};

DataServerError notHere(const QString &what)
{
    return DataServerError(
        err::InvalidProcedureCall, DataServerStock::kSource,
        QStringLiteral("A transform inside a running operation cannot %1.").arg(what));
}

// Rounded to a whole number, halves to the even neighbour.
qint64 whole(double v) { return qint64(std::nearbyint(v)); }

// One side of a call, the stock taken (from) or the stock made (to): the product of a category,
// how many units of what weight each, and where they are (location, pallet).
struct Side
{
    long productID = 0;
    long productCatID = 0;
    QString productRef;
    double quantity = 0;
    double unitWeight = 0;
    long locationID = 0;
    long palletID = 0;

    qint64 qty() const { return whole(quantity); }
};

// The arguments of one call, as the engine reads them.
struct Request
{
    long logID = 0;
    Side from, to;
    QDateTime transDate;
    long fboDetID = 0;
    double donorValue = 0;
    QString overrideMark;
    QString packing;
    short labelMode = 0;
    short feeMode = 0;
    double vap = 0;
    QString userName;
    bool nested = false;

    bool foodBox() const { return fboDetID != 0; }
    bool move() const { return from.productID == to.productID; }
};

// What a committed operation leaves for after the commit.
struct Outcome
{
    long result = 0;
    long toPalletID = 0;
    long warehouseID = 0;
    bool printLabels = false;
};

// One row of the food-box line's stock that the walk takes.
struct Taken
{
    qint64 id = 0;
    qint64 quantity = 0;
    double weight = 0; // of one unit, as read
    qint64 taken = 0;  // the whole quantity, or less on the last row
    bool part() const { return taken < quantity; }
};

// One run of the operation inside its transaction.
class TransformRun
{
public:
    TransformRun(DataServerStock &ds, const Request &r) : m_ds(ds), m_r(r) {}

    Outcome run()
    {
        m_out.toPalletID = m_r.to.palletID;
        lockAndRead();
        askFirst();
        if (m_r.to.qty() != 0 && m_barcode && m_out.toPalletID == 0)
            drawPallet();
        if (m_r.foodBox())
            takeFoodBoxRows();
        else
            removeFromStock();
        if (m_r.to.qty() != 0)
            writeToSide();
        if (m_r.foodBox() && m_r.move())
            journalFoodBoxMove();
        QSet<stock::LinePair> pairs;
        if (m_r.to.qty() != 0)
            pairs.insert({m_r.logID, m_r.to.productID});
        if (m_r.foodBox())
            pairs.insert({m_r.logID, m_r.from.productID});
        const QString sums = stock::lineSums(pairs);
        if (!sums.isEmpty())
            m_ds.Execute_SQL(sums);
        if (m_r.foodBox() && flag("UseBoxInventory"))
            m_out.result = long(m_createdRow);
        return m_out;
    }

private:
    bool flag(const char *name) const { return m_state.Fields(QLatin1String(name)).toLong() != 0; }
    QString field(const char *name) const { return m_state.Fields(QLatin1String(name)).toString(); }
    qint64 number(const char *name) const { return m_state.Fields(QLatin1String(name)).toLong(); }

    void lockAndRead()
    {
        Recordset receipt;
        m_ds.GetRst_Static(QStringLiteral("SELECT WarehouseID FROM tblLog WHERE LogID = ")
                               + n(m_r.logID),
                           receipt);
        if (receipt.eof())
            throw stock::missingRecord(QStringLiteral("Receipt %1 does not exist.").arg(m_r.logID));
        m_warehouseID = receipt.Fields(0).toLong();
        m_out.warehouseID = long(m_warehouseID);

        // The stock locks of both products, in the one order of every stock member.
        QList<stock::LinePair> locks{{m_warehouseID, m_r.from.productID}};
        if (!m_r.move())
            locks << stock::LinePair{m_warehouseID, m_r.to.productID};
        std::sort(locks.begin(), locks.end());
        QStringList calls;
        for (const stock::LinePair &k : locks)
            calls << stock::lockStock(k.first, k.second);
        m_ds.Execute_SQL(calls.join(QStringLiteral("; ")));

        // What the operation depends on, read under the locks. The source row, which gives a new
        // TO row its place, is the FROM product's row with the lowest key, whatever its state;
        // it is read before the FROM stock goes.
        // $1 receipt, $2 FROM product, $3 its category, $4 TO product, $5 its category, $6
        // warehouse, $7 FROM location, $8 TO location, $9 FROM pallet.
        m_ds.GetRst_Static(
            QStringLiteral(
                "SELECT (SELECT UseBarCode FROM tblFoodBank ORDER BY FoodBankID LIMIT 1) AS "
                "UseBarCode, p.ProductID AS ToProduct, p.MixedProduct, p.UseBoxInventory, "
                "EXISTS (SELECT 1 FROM tblLogDet WHERE LogID = $1 AND ProductID = $4 AND "
                "ProductCatID = $5) AS ToLine, EXISTS (SELECT 1 FROM tblLogDet WHERE LogID = $1 "
                "AND ProductID = $2 AND ProductCatID = $3) AS FromLine, (SELECT COUNT(*) FROM "
                "tblLogSFee WHERE LogID = $1 AND ProductID = $2) AS Fees, EXISTS (SELECT 1 FROM "
                "tblServerPrinter WHERE WarehouseID = $6 AND MixedProductLabels <> 0) AS "
                "MixedPrinter, "
                "COALESCE((SELECT LocationName FROM tblLocation WHERE LocationID = $7 "
                "ORDER BY LocationID LIMIT 1), '') AS FromName, COALESCE((SELECT "
                "LocationName FROM tblLocation WHERE LocationID = $8 ORDER BY LocationID "
                "LIMIT 1), '') AS ToName, COALESCE((SELECT l.LocationName FROM tblLogDetDet "
                "d JOIN tblLocation l ON l.LocationID = d.LocationID WHERE d.PalletID = $9 "
                "AND d.PalletID <> 0 ORDER BY d.LogDetDetID LIMIT 1), '') AS "
                "PalletLocation, s.LogDetDetID AS SourceID, s.WarehouseID AS "
                "SourceWarehouse, s.LogID AS SourceLog, s.LocationID AS SourceLocation, "
                "s.PalletID AS SourcePallet "
                "FROM (SELECT 1) one LEFT JOIN (tblProduct p JOIN tblProductCat "
                "pc ON pc.ProductCatID = p.ProductCatID) ON p.ProductID = $4 "
                "LEFT JOIN LATERAL (SELECT * FROM tblLogDetDet WHERE LogID = $1 "
                "AND ProductID = $2 AND ProductCatID = $3 ORDER BY LogDetDetID "
                "LIMIT 1) s ON true"),
            m_state,
            {qint64(m_r.logID), qint64(m_r.from.productID), qint64(m_r.from.productCatID),
             qint64(m_r.to.productID), qint64(m_r.to.productCatID), qint64(m_warehouseID),
             qint64(m_r.from.locationID), qint64(m_r.to.locationID), qint64(m_r.from.palletID)});
        m_barcode = flag("UseBarCode");
        m_fromName = field("FromName");
        m_toName = field("ToName");
    }

    void askFirst()
    {
        if (m_r.to.qty() == 0)
            return;
        if (m_state.Fields(QStringLiteral("ToProduct")).isNull())
            throw stock::missingRecord(
                QStringLiteral("Product %1 does not exist with its category.")
                    .arg(m_r.to.productID));
        m_createLine = !flag("ToLine");
        if (m_createLine && !flag("FromLine"))
            throw stock::missingReceiptLine(m_r.logID, m_r.from.productID, m_r.from.productCatID);
        const bool mixed = flag("MixedProduct");
        // Fee rows are kept per product: a new category of the same product has them already.
        Ask ask;
        ask.fee = m_createLine && !m_r.move() && m_r.feeMode == 1 && number("Fees") > 0;
        ask.label = mixed && m_r.labelMode == 1 && flag("MixedPrinter");
        if (ask.fee || ask.label) {
            if (m_r.nested)
                throw notHere(QStringLiteral("ask its questions; answer them first"));
            throw ask;
        }
        m_out.printLabels = mixed && m_r.labelMode == 2;
        if (m_out.printLabels && m_r.nested)
            throw notHere(QStringLiteral("print labels"));
    }

    void drawPallet()
    {
        Variant ref;
        m_ds.Get_NewRef(QStringLiteral("PALLETID"), ref);
        if (ref.toString() == QLatin1String("NoRef") || !ref.isNumeric() || ref.toLong() < 100000)
            throw Refusal{kCounterNotSet, Dialogs::Icon::Critical};
        m_out.toPalletID = long(ref.toLong());
        m_drewPallet = true;
    }

    // The ordinary run: the free stock of the FROM product on the receipt.
    void removeFromStock()
    {
        long logID = m_r.logID, locationID = m_r.from.locationID;
        long qty = -long(m_r.from.qty());
        double weight = -(m_r.from.quantity * m_r.from.unitWeight);
        QString error;
        if (!m_ds.Master_Inv_Adj(
                long(m_warehouseID), m_r.from.productID, m_r.from.productCatID, logID, locationID,
                m_r.from.palletID, m_r.userName, adjreason::kTransformOut,
                QStringLiteral("Transform To ") + m_r.to.productRef + m_r.overrideMark, qty, weight,
                error, nowLocal()))
            throw Refusal{error, Dialogs::Icon::None};
    }

    // The food-box run: the rows committed to the line, in key order, whole ones first and the
    // last in part, each only as read.
    void takeFoodBoxRows()
    {
        Recordset rows;
        m_ds.GetRst_Static(
            QStringLiteral("SELECT d.LogDetDetID, d.Quantity, d.Weight FROM tblLogDetDet d "
                           "JOIN tblLogDet ld ON ld.LogID = d.LogID AND ld.ProductID = "
                           "d.ProductID AND ld.ProductCatID = d.ProductCatID JOIN tblLocation "
                           "l ON l.LocationID = d.LocationID WHERE d.LogID = $1 AND "
                           "d.ProductID = $2 AND d.ProductCatID = $3 AND d.OrderDetID = 0 "
                           "AND d.FBODetID = $4 ORDER BY d.LogDetDetID"),
            rows,
            {qint64(m_r.logID), qint64(m_r.from.productID), qint64(m_r.from.productCatID),
             qint64(m_r.fboDetID)});
        qint64 rest = m_r.from.qty();
        for (; !rows.eof() && rest >= 1; rows.MoveNext()) {
            Taken t;
            t.id = rows.Fields(QStringLiteral("LogDetDetID")).toLong();
            t.quantity = rows.Fields(QStringLiteral("Quantity")).toLong();
            t.weight = rows.Fields(QStringLiteral("Weight")).toDouble();
            t.taken = std::min(t.quantity, rest);
            rest -= t.taken;
            m_taken << t;
        }
        if (m_taken.isEmpty())
            return;

        // The last row keeps the rest, at the unit weight of what stays on it.
        const Taken &last = m_taken.last();
        if (last.part()) {
            Recordset done;
            m_ds.GetRst_Static(QStringLiteral("UPDATE tblLogDetDet SET Weight = (COALESCE(Weight, "
                                              "0) * Quantity - $1::integer * $2::numeric) / "
                                              "(Quantity - $1), Quantity = Quantity - $1 WHERE "
                                              "LogDetDetID = $3 AND Quantity = $4 AND OrderDetID "
                                              "= 0 AND FBODetID = $5 RETURNING 1"),
                               done,
                               {last.taken, stock::figure(m_r.from.unitWeight), last.id,
                                last.quantity, qint64(m_r.fboDetID)});
            if (done.RecordCount() != 1)
                throw stock::stockChanged(QStringLiteral("transformed"));
        }

        stock::Binds b;
        QStringList gone;
        for (const Taken &t : m_taken)
            if (!t.part())
                gone << QLatin1Char('(') + b.add(t.id, "integer") + QStringLiteral(", ")
                            + b.add(t.quantity, "integer") + QLatin1Char(')');
        QStringList ctes;
        if (!m_r.move()) {
            // A transform journals each row it takes, read before the whole ones go.
            QList<stock::SavedAdjustment> journal;
            for (const Taken &t : m_taken)
                journal.append({t.id, t.quantity, -t.taken,
                                -double(t.taken) * (t.part() ? m_r.from.unitWeight : t.weight),
                                m_r.from.palletID});
            const QString origin = m_r.from.palletID != 0 ? field("PalletLocation") : m_fromName;
            ctes << QStringLiteral("jr AS (")
                        + stock::savedAdjustments(
                            journal,
                            {0, QStringLiteral("Transform To ") + m_r.to.productRef, origin,
                             m_toName, adjreason::kTransformOut, m_r.userName},
                            b)
                        + QStringLiteral(" RETURNING 1)");
        }
        if (!gone.isEmpty())
            ctes << QStringLiteral("del AS (DELETE FROM tblLogDetDet WHERE (LogDetDetID, "
                                   "Quantity) IN (")
                        + gone.join(QStringLiteral(", "))
                        + QStringLiteral(") AND OrderDetID = 0 AND FBODetID = ")
                        + b.add(qint64(m_r.fboDetID), "integer") + QStringLiteral(" RETURNING 1)");
        if (ctes.isEmpty())
            return;
        Recordset done;
        m_ds.GetRst_Static(QStringLiteral("WITH ") + ctes.join(QStringLiteral(", "))
                               + (gone.isEmpty() ? QStringLiteral(" SELECT 0")
                                                 : QStringLiteral(" SELECT COUNT(*) FROM del")),
                           done, b.values());
        if (done.Fields(0).toLong() != gone.size())
            throw stock::stockChanged(QStringLiteral("transformed"));
    }

    void writeToSide()
    {
        if (m_createLine)
            createToLine();

        m_toRowPallet = m_out.toPalletID;
        if (m_r.to.qty() > 0) {
            if (!mergeIntoToRow())
                insertToRow();
        }

        // The TO side's journal row.
        const bool transform = !m_r.move();
        const QString comment =
            transform ? QStringLiteral("Transform From ") + m_r.from.productRef + m_r.overrideMark
                      : moveComment();
        stock::writeSavedAdjustments(
            m_ds,
            {{m_toRow, 0, m_r.to.qty(), transform ? double(m_r.to.qty()) * m_r.to.unitWeight : 0.0,
              m_toRowPallet}},
            {0, comment, m_fromName, m_toName,
             transform ? adjreason::kTransformIn : adjreason::kLocationMove, m_r.userName});
    }

    QString moveComment() const
    {
        return QStringLiteral("Move ") + text::plainNumber(m_r.to.quantity)
               + QStringLiteral(" from ") + m_fromName + QStringLiteral(" to ") + m_toName;
    }

    // The TO line from the FROM line, and with it (when the user wants them) copies of the FROM
    // product's service fees; one created meanwhile by another workstation is taken as it is.
    void createToLine()
    {
        // $1 TO product, $2 its category, $3 the line's reference, $4 TO unit weight, $5 VAP,
        // $6 the unit cost, $7 the donor value's source, $8 receipt, $9 FROM product, $10 its
        // category.
        QString statement = QStringLiteral(
            "WITH line AS (INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, LogDetRef, "
            "QuantityRequested, DonorValue, SpecialCode, ProductCondition, AgencyLimit, "
            "UnitCost, Pallets, OverrideSellPrice, OnHold, AvailableToOrder, PrintPalletTag, "
            "UseOverrideSell, ExpireDate, LastShipDate, ReceivedDate, QuantityReceived, "
            "OriginatedID, PublishFlag, Weight, A2HProdCatID, DonorValueSource, DVPerPound, "
            "VAP, NutritionID, MeetsNutritionPolicy) SELECT LogID, $1::integer, $2::integer, "
            "$3::text, 0, "
            // A FROM line without weight has no donor value per unit of weight.
            "CASE WHEN COALESCE(Weight, 0) = 0 THEN 0 ELSE "
            "COALESCE(DonorValue, 0)::float8 / Weight * $4::numeric END + $5::numeric, "
            "SpecialCode, ProductCondition, AgencyLimit, $6::numeric, 0, OverrideSellPrice, "
            "OnHold, AvailableToOrder, PrintPalletTag, UseOverrideSell, ExpireDate, "
            "LastShipDate, ReceivedDate, 0, OriginatedID, PublishFlag, $4, A2HProdCatID, "
            "$7::text, DVPerPound, $5, NutritionID, MeetsNutritionPolicy FROM tblLogDet WHERE "
            "LogID = $8::integer AND ProductID = $9::integer AND ProductCatID = $10::integer "
            "ON CONFLICT (LogID, ProductID, ProductCatID) DO NOTHING RETURNING 1)");
        if (m_r.feeMode == 2 && !m_r.move())
            statement +=
                QStringLiteral(", fees AS (INSERT INTO tblLogSFee (LogID, ProductID, WarehouseID, "
                               "ServiceFeeID, Amount) SELECT LogID, $1, WarehouseID, ServiceFeeID, "
                               "Amount FROM tblLogSFee WHERE LogID = $8 AND ProductID = $9 AND "
                               "EXISTS (SELECT 1 FROM line))");
        m_ds.Execute_SQL(statement + QStringLiteral(" SELECT COUNT(*) FROM line"),
                         {qint64(m_r.to.productID), qint64(m_r.to.productCatID),
                          QStringLiteral("Transform From ") + n(m_r.from.productID),
                          stock::figure(m_r.to.unitWeight), stock::figure(m_r.vap),
                          stock::figure(m_r.vap != 0 ? m_r.vap : 0.0), m_r.overrideMark,
                          qint64(m_r.logID), qint64(m_r.from.productID),
                          qint64(m_r.from.productCatID)});
    }

    // Merges the TO stock into a free row of the TO pallet: a real pallet wherever it stands
    // (or at the TO location when one is given), stock without pallet only at the place the TO
    // stock goes to. A newly drawn pallet has no row yet.
    bool mergeIntoToRow()
    {
        if (m_drewPallet)
            return false;
        const long pallet = m_out.toPalletID;
        qint64 place = m_r.to.locationID;
        if (place == 0 && pallet == 0) {
            if (m_state.Fields(QStringLiteral("SourceID")).isNull())
                return false;
            place = number("SourceLocation");
        }
        Recordset found;
        QList<Variant> key{qint64(m_r.logID), qint64(m_r.to.productID), qint64(m_r.to.productCatID),
                           qint64(pallet)};
        if (place != 0)
            key << place;
        m_ds.GetRst_Static(
            QStringLiteral("SELECT LogDetDetID, Quantity FROM tblLogDetDet WHERE LogID = $1 AND "
                           "ProductID = $2 AND ProductCatID = $3 AND OrderDetID = 0 AND FBODetID "
                           "= 0 AND PalletID = $4 AND Quantity >= 0")
                + (place != 0 ? QStringLiteral(" AND LocationID = $5") : QString())
                + QStringLiteral(" ORDER BY LogDetDetID LIMIT 1"),
            found, key);
        if (found.eof())
            return false;
        const qint64 id = found.Fields(0).toLong();
        const qint64 q0 = found.Fields(1).toLong();
        Recordset done;
        m_ds.GetRst_Static(
            QStringLiteral("UPDATE tblLogDetDet SET Weight = (Quantity * COALESCE(Weight, 0) + "
                           "$1::integer * $2::numeric) / (Quantity + $1), Quantity = Quantity + "
                           "$1 WHERE LogDetDetID = $3 AND Quantity = $4 AND OrderDetID = 0 AND "
                           "FBODetID = 0 RETURNING 1"),
            done, {qint64(m_r.to.qty()), stock::figure(m_r.to.unitWeight), id, q0});
        if (done.RecordCount() != 1)
            throw stock::stockChanged(QStringLiteral("transformed"));
        m_toRow = id;
        m_toRowPallet = pallet;
        return true;
    }

    void insertToRow()
    {
        if (m_state.Fields(QStringLiteral("SourceID")).isNull())
            throw stock::missingRecord(
                QStringLiteral("Product %1 has no stock on receipt %2 to take the place "
                               "of the new stock from.")
                    .arg(m_r.from.productID)
                    .arg(m_r.logID));
        const qint64 location = m_r.to.locationID != 0 ? m_r.to.locationID : number("SourceLocation");
        const qint64 pallet = m_barcode ? m_out.toPalletID : number("SourcePallet");
        Recordset ins;
        // $1 date, $2 TO product, $3 its category, $4 warehouse and $5 receipt of the source
        // row, $6 location, $7 units, $8 unit weight, $9 pallet, $10 donor value, $11 its
        // source, $12 packing, $13 user.
        static const QString insert =
            QStringLiteral(
                "INSERT INTO tblLogDetDet (TransDate, ProductID, ProductCatID, WarehouseID, LogID, "
                "OrderDetID, LocationID, Quantity, Weight, FBODetID, PalletID, PalletIDBC, "
                "SerialNo, Volume, ModelNo, Manufacturer, DonorValue, DonorValueSource, Packing, "
                "EnteredBy, ServiceFee, PurchCost) VALUES ($1::timestamp, $2::integer, "
                "$3::integer, $4::integer, $5::integer, 0, $6::integer, $7::integer, "
                "$8::numeric, 0, $9::integer, '', '', 0, '', '', $10::numeric, $11, $12, $13, ")
            + stock::logServiceFeeOf(QStringLiteral("$5"), QStringLiteral("$2"),
                                     QStringLiteral("$4"))
            + QStringLiteral(", ")
            + stock::logUnitCostOf(QStringLiteral("$2"), QStringLiteral("$3"), QStringLiteral("$5"))
            + QStringLiteral(") RETURNING LogDetDetID");
        m_ds.GetRst_Static(
            insert, ins,
            {m_r.transDate.isValid()
                 ? Variant(m_r.transDate.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))
                 : Variant::null(),
             qint64(m_r.to.productID), qint64(m_r.to.productCatID), number("SourceWarehouse"),
             number("SourceLog"), location, m_r.to.qty(), stock::figure(m_r.to.unitWeight), pallet,
             stock::figure(m_r.donorValue), m_r.overrideMark, m_r.packing, m_r.userName});
        m_toRow = ins.Fields(0).toLong();
        m_toRowPallet = long(pallet);
        m_createdRow = m_toRow;
    }

    // A move on a food-box line journals what it took against the row it went to.
    void journalFoodBoxMove()
    {
        if (m_r.from.palletID != 0 || m_toRow == 0 || m_taken.isEmpty())
            return;
        QList<stock::SavedAdjustment> journal;
        for (const Taken &t : m_taken)
            journal.append({m_toRow, t.quantity, -t.taken, 0.0, m_toRowPallet});
        stock::writeSavedAdjustments(
            m_ds, journal,
            {0, moveComment(), m_fromName, m_toName, adjreason::kLocationMove, m_r.userName});
    }

    DataServerStock &m_ds;
    const Request &m_r;
    Outcome m_out;
    Recordset m_state;
    qint64 m_warehouseID = 0;
    bool m_barcode = false;
    bool m_createLine = false;
    bool m_drewPallet = false;
    // The pallet the TO row stands on: its journal rows name that pallet. Without pallet
    // identifiers a new row keeps the pallet of the stock it came from.
    long m_toRowPallet = 0;
    QString m_fromName;
    QString m_toName;
    QList<Taken> m_taken;
    qint64 m_toRow = 0;
    qint64 m_createdRow = 0;
};

} // namespace

QString DataServerStock::Get_LocationName(const Variant &varLocationID)
{
    try {
        if (varLocationID.isNull() || !varLocationID.isNumeric())
            return {};
        const Recordset r =
            connection().query(QStringLiteral("SELECT LocationName FROM tblLocation WHERE "
                                              "LocationID = $1 ORDER BY LocationID LIMIT 1"),
                               {Variant(varLocationID.toLong())});
        return r.eof() ? QString() : r.Fields(0).toString();
    } catch (const DataServerError &e) {
        throw raised(e);
    }
}

long DataServerStock::Transform_Product(
    long lngLogID, long lngFromProductID, long lngFromProductCatID, double lngFromQuantity,
    const QString &strFromProductRef, long lngFromLocationID, long lngToProductID,
    long lngToProductCatID, double lngToQuantity, double dblToUnitWeight,
    const QString &strToProductRef, long lngLocationID, const QDateTime &dateTransDate,
    long lngFromPalletID, long lngFBODetID, double dblDonorValue, const QString &strOverrideMark,
    const QString &strPacking, long &lngToPalletID, double dblFromUnitWeight, short &intLabelMode,
    short &intFeeMode, double dblCaseWeight, double dblVAP, const QString &strUserName)
{
    try {
        requireFinite(kSource, QStringLiteral("Transform_Product"),
                      {{"FROM quantity", lngFromQuantity},
                       {"TO quantity", lngToQuantity},
                       {"TO unit weight", dblToUnitWeight},
                       {"donor value", dblDonorValue},
                       {"FROM unit weight", dblFromUnitWeight},
                       {"case weight", dblCaseWeight},
                       {"VAP", dblVAP}});
        if (lngFromQuantity < 0 || lngToQuantity < 0)
            throw DataServerError(
                err::InvalidProcedureCall, kSource,
                QStringLiteral("A transform takes and gives quantities of 0 "
                               "or more (FROM %1, TO %2).")
                    .arg(text::plainNumber(lngFromQuantity), text::plainNumber(lngToQuantity)));
        PgConnection &c = connection();
        Request r;
        r.logID = lngLogID;
        r.from = {lngFromProductID,  lngFromProductCatID, strFromProductRef, lngFromQuantity,
                  dblFromUnitWeight, lngFromLocationID,   lngFromPalletID};
        r.to = {lngToProductID,  lngToProductCatID, strToProductRef, lngToQuantity,
                dblToUnitWeight, lngLocationID,     lngToPalletID};
        r.transDate = dateTransDate;
        r.fboDetID = lngFBODetID;
        r.donorValue = dblDonorValue;
        r.overrideMark = strOverrideMark;
        r.packing = strPacking;
        r.labelMode = intLabelMode;
        r.feeMode = intFeeMode;
        r.vap = dblVAP;
        r.userName = strUserName;
        r.nested = c.transactionDepth() > 0;

        // Each question is put at most once; after the answers the operation runs again from
        // the start, so nothing it read before the question is relied on.
        std::optional<Outcome> done;
        while (!done) {
            try {
                done = perform(c, [&] { return TransformRun(*this, r).run(); });
            } catch (const Ask &ask) {
                if (ask.fee)
                    r.feeMode = dialogs().askYesNo(kFeeQuestion) ? 2 : 3;
                if (ask.label)
                    r.labelMode = dialogs().askYesNo(kLabelQuestion) ? 2 : 3;
                intFeeMode = r.feeMode;
                intLabelMode = r.labelMode;
            } catch (const Refusal &refusal) {
                if (r.nested)
                    throw DataServerError(err::InvalidProcedureCall, kSource, refusal.text);
                dialogs().inform(refusal.text, {}, refusal.icon);
                return 0;
            }
        }
        lngToPalletID = done->toPalletID;

        if (done->printLabels) {
            // The stock is written; a label that fails only says so.
            long logID = lngLogID, productID = lngToProductID, categoryID = lngToProductCatID;
            long warehouseID = done->warehouseID, palletID = done->toPalletID;
            long qty = long(whole(lngToQuantity));
            double caseWeight = dblCaseWeight;
            try {
                Setup_MPTagPrint(strUserName, logID, productID, categoryID, warehouseID, palletID,
                                 caseWeight, qty, QStringLiteral("TRANSFORM"));
            } catch (const DataServerError &e) {
                showError(dialogs(), e, Dialogs::Icon::Critical);
            }
        }
        return done->result;
    } catch (const DataServerError &e) {
        throw raised(e);
    }
}

} // namespace quiv
