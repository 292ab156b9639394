/*
 * Fills, shows, edits and checks the count file tblLogPhyInv through SQL on the caller's
 * connection. The add functions turn a Selection into INSERT ... SELECT statements that group
 * stock, food boxes or empty locations, and tidyAfterAdding then settles what they inserted. Count
 * entry works on one CountKey: lock the row, store count or weight, recompute the donor value,
 * write the audit. That order matters, since each later statement reads what the earlier ones
 * stored in the row. PrintedEntered carries the state between steps: adding leads to 0, markState
 * moves it, recomputeDonorValue sets 3, and hasEnteredRows looks for 3 before posting. The
 * functions open no transaction themselves, so locks and all-or-nothing behaviour depend on the
 * caller's.
 */
#include "desk/products/phyinv/PhyInvQueries.h"

#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/stock/CountStock.h"
#include "desk/common/SqlText.h"

#include <QStringList>

namespace quiv::desk::products::phyinv::PhyInvQueries {
namespace {

using common::Case_When;

// A statement with its values as parameters.
struct Statement
{
    // SQL whose $n placeholders index params, counted from 1; text and params must be passed on
    // together.
    QString text;
    QList<Variant> params;

    // Appends the value and returns its placeholder, so the first call gives $1, the second $2.
    // Where two calls stand in one argument list their evaluation order is open, but each
    // placeholder still names its own value.
    QString param(const Variant &v)
    {
        params << v;
        return QStringLiteral("$") + QString::number(params.size());
    }
};

// The SELECT that follows is matched by position: six key columns, then on hand, available and
// committed for quantity, weight and value in turn, then FBOID. The available sums land in
// PhysicalCount, PhysicalWeight and PhysicalDV, so an uncounted row starts out equal to its free
// stock. LogDetDetID and PrintedEntered are not set here.
const QString kInsertColumns = QStringLiteral(
    "INSERT INTO tblLogPhyInv (LogID, ProductID, ProductCatID, WarehouseID, LocationID, "
    "PalletID, QuantityOnHand, PhysicalCount, QuantityCommitted, WeightOnHand, PhysicalWeight, "
    "WeightCommitted, DVOnHand, PhysicalDV, DVCommitted, FBOID) ");

// A group already in the file, in any state, is neither added again nor refreshed; two
// workstations adding the same group at once add it once. The boxes of each food-box order are a
// group of their own, also beside another order's at the same location and pallet.
const QString kSkipKnown = QStringLiteral(" ON CONFLICT DO NOTHING");

// Column that howCondition compares for a key. Each alias has to be joined by the caller: loc and
// code are not in stockSelection's basic FROM and are added there for the keys that need them. Any
// key not named here falls through to the code name.
QString comparedColumn(const QString &key)
{
    if (key == QLatin1String("ProductName") || key == QLatin1String("ProductRef"))
        return QStringLiteral("p.") + key;
    if (key == QLatin1String("ProductCatName"))
        return QStringLiteral("pc.ProductCatName");
    if (key == QLatin1String("LocationID"))
        return QStringLiteral("loc.LocationName");
    return QStringLiteral("code.CodeName");
}

// CodeTypeID for the keys that are code columns of tblProduct. An empty result means the key is no
// code column, and callers test for that before they splice the key into SQL as a column name.
QString codeType(const QString &key)
{
    if (key == QLatin1String("SecHarvType"))
        return QStringLiteral("PrSecHar");
    if (key == QLatin1String("StorageID"))
        return QStringLiteral("PrStr");
    if (key == QLatin1String("CycleCountID"))
        return QStringLiteral("PrCyc");
    return {};
}

// Range or Selected on the compared column, and the Location Type of the location keys.
QString howCondition(Statement &st, const Selection &s, const QString &column)
{
    // Each piece begins with " AND ", so the result must follow an existing WHERE condition; it
    // stays empty when nothing restricts the selection. For a range from "A" to "C" the upper
    // bound becomes "CZZZ", which takes in "Corn" and, being citext, "corn".
    QString w;
    const bool location = s.key == QLatin1String("LocationID");
    if (s.how == Selection::How::Range) {
        // Names that begin with the TO text are in the range.
        w += QStringLiteral(" AND %1 >= %2::citext AND %1 <= %3::citext")
                 .arg(column, st.param(s.from), st.param(s.to + QStringLiteral("ZZZ")));
    } else if (s.how == Selection::How::Selected) {
        // A selected location is matched by its LocationRef; the other keys are matched by the
        // text in from.
        if (location)
            w += QStringLiteral(" AND loc.LocationRef = %1::citext").arg(st.param(s.locationRef));
        else
            w += QStringLiteral(" AND %1 = %2::citext").arg(column, st.param(s.from));
    }
    // The type narrows the location key whatever the How, so it applies to a range or a single
    // location as well as to an unrestricted selection.
    if (location && s.locationType == Selection::LocationType::Pick)
        w += QStringLiteral(" AND loc.LocationType = 'PICK'");
    else if (location && s.locationType == Selection::LocationType::Bulk)
        w += QStringLiteral(" AND loc.LocationType = 'BULK'");
    // With neither Range nor Selected and no location type this is empty, and the caller's own
    // conditions stand alone.
    return w;
}

// Details outside the condition add 0 instead of being filtered out, which lets one grouped pass
// produce on hand, available and committed side by side.
QString sumOf(const QString &condition, const QString &value)
{
    return QStringLiteral("SUM(") + Case_When(condition, value, QStringLiteral("0"))
           + QLatin1Char(')');
}

// Builds the SELECT that addStock inserts: one row per product, category, warehouse, location and
// pallet, and per receipt too when bar codes are off.
Statement stockSelection(const Selection &s)
{
    // Available and committed split what is on hand by whether an order line or food-box line
    // holds the detail. With 6 free units and 4 with OrderDetID 12, the row gets 10 on hand, 6
    // available and 4 committed.
    const QString onHand = QStringLiteral("d.PickedUp IS NULL");
    const QString available =
        QStringLiteral("d.PickedUp IS NULL AND d.OrderDetID = 0 AND d.FBODetID = 0");
    const QString committed =
        QStringLiteral("d.PickedUp IS NULL AND (d.OrderDetID <> 0 OR d.FBODetID <> 0)");
    // Weight is stored per unit, so it is multiplied by the quantity; a detail without a weight
    // counts as 0.
    const QString weight = QStringLiteral("COALESCE(d.Weight, 0) * d.Quantity");
    // The category decides whether the receipt line's value is per unit or per pound. Ten units of
    // 2 pounds give 7.50 at a DonorValue of 0.75 each, or 30 at a DVPerPound of 1.50.
    const QString value = QStringLiteral(
        "(CASE WHEN pc.UseDVPerPound = 0 THEN d.Quantity * COALESCE(ld.DonorValue, 0) "
        "ELSE (COALESCE(d.Weight, 0) * d.Quantity * ld.DVPerPound)::numeric END)");
    // With bar codes LogID is a constant 0 and the GROUP BY below leaves the receipt out, so the
    // stock of several receipts at one place and pallet becomes a single row. Both places must
    // switch together, because a selected ld.LogID has to be grouped.
    const QString logKey = s.useBarCode ? QStringLiteral("0") : QStringLiteral("ld.LogID");

    Statement st;
    QString from = QStringLiteral(
        " FROM tblLogDetDet d JOIN tblLogDet ld ON ld.LogID = d.LogID AND "
        "ld.ProductID = d.ProductID AND ld.ProductCatID = d.ProductCatID "
        "JOIN tblLog l ON l.LogID = ld.LogID JOIN tblProduct p ON p.ProductID = ld.ProductID "
        "JOIN tblProductCat pc ON pc.ProductCatID = p.ProductCatID");
    QString where;
    // Registered first and so $1; conditions added later take the numbers after it.
    const QString warehouse = st.param(qint64(s.warehouseID));
    // The threshold is compared with the product's total at the location, not with a single pallet
    // or receipt: at a threshold of 10, a location holding 10 is taken, one holding 11 or 0 is
    // not. Picked-up details are not filtered in this WHERE; the conditions inside the sums make
    // them count as 0.
    if (s.key == QLatin1String("PickLocationLess")) {
        from +=
            QStringLiteral(" JOIN qryInvByWHSEloc v ON v.ProductID = d.ProductID AND "
                           "v.ProductCatID = d.ProductCatID AND v.LocationID = d.LocationID AND "
                           "v.WarehouseID = d.WarehouseID");
        where = QStringLiteral(" WHERE l.LogType = 'Receipt' AND d.WarehouseID = %1 AND "
                               "ld.SumOnHand > 0 AND v.SumOnHand > 0 AND "
                               "v.SumOnHand <= %2::double precision")
                    .arg(warehouse, st.param(s.threshold));
    } else {
        // Joined so that howCondition can compare code.CodeName. A non-empty type also proves that
        // s.key is one of the column names codeType knows, which is what allows it into the SQL
        // text.
        const QString type = codeType(s.key);
        if (!type.isEmpty())
            from += QStringLiteral(" JOIN tblCode code ON code.CodeID = p.%1 AND "
                                   "code.CodeTypeID = '%2'")
                        .arg(s.key, type);
        // Brings in the loc alias that howCondition uses for the name, the LocationRef and the
        // PICK or BULK type.
        if (s.key == QLatin1String("LocationID"))
            from += QStringLiteral(" JOIN tblLocation loc ON loc.LocationID = d.LocationID");
        where = QStringLiteral(" WHERE l.LogType = 'Receipt' AND ld.SumOnHand <> 0 AND "
                               "d.PickedUp IS NULL AND d.WarehouseID = %1")
                    .arg(warehouse)
                + howCondition(st, s, comparedColumn(s.key));
    }
    // The nine sums must keep this order, since kInsertColumns takes them by position; swapping
    // two would, for instance, store committed units as the count. The closing 0 is FBOID, which
    // marks the row as plain stock and not the boxes of a food-box order.
    st.text = QStringLiteral("SELECT ") + logKey
              + QStringLiteral(" AS LogID, ld.ProductID, ld.ProductCatID, d.WarehouseID, "
                               "d.LocationID, d.PalletID, ")
              + QStringList{sumOf(onHand, QStringLiteral("d.Quantity")),
                            sumOf(available, QStringLiteral("d.Quantity")),
                            sumOf(committed, QStringLiteral("d.Quantity")),
                            sumOf(onHand, weight),
                            sumOf(available, weight),
                            sumOf(committed, weight),
                            sumOf(onHand, value),
                            sumOf(available, value),
                            sumOf(committed, value)}
                    .join(QStringLiteral(", "))
              + QStringLiteral(", 0") + from + where + QStringLiteral(" GROUP BY ")
              + (s.useBarCode ? QString() : QStringLiteral("ld.LogID, "))
              + QStringLiteral("ld.ProductID, ld.ProductCatID, d.WarehouseID, d.LocationID, "
                               "d.PalletID");
    return st;
}

// Columns common to the three grid views. The text ends in a comma, so a view has to add at least
// one column of its own before gridTables.
QString gridColumns()
{
    return QStringLiteral(
        "SELECT loc.LocationName, c.LogID, c.LogDetDetID, c.FBOID, c.ProductID, c.ProductCatID, "
        "c.WarehouseID, c.LocationID, code.CodeName AS \"Storage Type\", l.LogRef, "
        "p.ProductRef, p.ProductName, pc.ProductCatName, w.WarehouseName, "
        "c.PalletID AS \"Pallet\", c.QuantityOnHand, c.QuantityCommitted, "
        "c.QuantityOnHand - c.QuantityCommitted AS \"Available\", ");
}

// Leaves %1 open for a further JOIN, so callers must fill it, with an empty string when they have
// none. The warehouse is written into the text as a number because gridQuery hands out a bare
// string with no parameters. The receipt is a LEFT JOIN, as rows with LogID 0 may have none; a row
// without its product, category, location or storage code does not show.
QString gridTables(long warehouseID)
{
    return QStringLiteral(" FROM tblLogPhyInv c LEFT JOIN tblLog l ON l.LogID = c.LogID "
                          "JOIN tblProduct p ON p.ProductID = c.ProductID "
                          "JOIN tblProductCat pc ON pc.ProductCatID = c.ProductCatID "
                          "JOIN tblLocation loc ON loc.LocationID = c.LocationID AND "
                          "loc.WarehouseID = c.WarehouseID "
                          "JOIN tblWarehouse w ON w.WarehouseID = loc.WarehouseID "
                          "JOIN tblCode code ON code.CodeID = p.StorageID ")
           + QStringLiteral("%1 WHERE code.CodeTypeID = 'PrStr' AND c.WarehouseID = ")
           + sql::number(warehouseID);
}

// The audit rows of a count row: the location plays no part.
const QString kAuditOfRow = QStringLiteral(
    "a.LogID = c.LogID AND a.ProductID = c.ProductID AND a.ProductCatID = c.ProductCatID AND "
    "a.WarehouseID = c.WarehouseID AND a.PalletID = c.PalletID AND a.FBOID = c.FBOID");

} // namespace

Recordset warehouses(PgConnection &c)
{
    return c.query(QStringLiteral(
        "SELECT WarehouseID, WarehouseName FROM tblWarehouse ORDER BY WarehouseName"));
}

Recordset categories(PgConnection &c, long warehouseID)
{
    return c.query(QStringLiteral("SELECT DISTINCT pc.ProductCatID, pc.ProductCatName "
                                  "FROM tblLogPhyInv c JOIN tblProductCat pc ON "
                                  "pc.ProductCatID = c.ProductCatID WHERE c.WarehouseID = $1 "
                                  "ORDER BY pc.ProductCatName"),
                   {qint64(warehouseID)});
}

// A missing settings row or a Null counts as bar codes off.
bool useBarCode(PgConnection &c)
{
    const Recordset r = c.query(QStringLiteral("SELECT UseBarCode FROM tblFoodBank LIMIT 1"));
    return !r.eof() && !r.Fields(0).isNull() && r.Fields(0).toLong() != 0;
}

// Offers the values that can be picked for a key, in a column named Pick. The location keys return
// LocationRef in front of it, which is what a selected location is later matched by. The warehouse
// restricts just those location lists; the product, category and code lists span all warehouses.
Recordset pickList(PgConnection &c, const QString &key, long warehouseID)
{
    // Carries the WHERE as well as the JOIN, so it has to come after the other joins and before
    // ORDER BY.
    const QString onStock = QStringLiteral(" JOIN tblLogDet ld ON ld.ProductID = p.ProductID "
                                           "WHERE ld.SumAvailable <> 0");
    if (key == QLatin1String("ProductName") || key == QLatin1String("ProductRef"))
        return c.query(QStringLiteral("SELECT DISTINCT p.%1 AS Pick FROM tblProduct p").arg(key)
                       + onStock + QStringLiteral(" ORDER BY 1"));
    // 'Food Box' is added when a completed order has boxes not yet shipped, even if no stock line
    // has that category; UNION removes the double if one does. IS DISTINCT FROM makes a Null count
    // as different: 20 ordered with ShippedQuantity Null is offered, 20 ordered and 20 shipped is
    // not.
    if (key == QLatin1String("ProductCatName"))
        return c.query(QStringLiteral(
            "SELECT DISTINCT pc.ProductCatName AS Pick FROM tblProductCat pc JOIN tblLogDet ld "
            "ON ld.ProductCatID = pc.ProductCatID WHERE ld.SumAvailable <> 0 "
            "UNION SELECT 'Food Box' WHERE EXISTS (SELECT 1 FROM tblFBO f JOIN tblFoodBoxInv i "
            "ON i.FBOID = f.FBOID WHERE f.Status = '6-Completed' AND "
            "f.OrderQuantity IS DISTINCT FROM f.ShippedQuantity) ORDER BY 1"));
    // The key is put into the SQL as a column name only after codeType has recognised it.
    const QString type = codeType(key);
    if (!type.isEmpty())
        return c.query(QStringLiteral("SELECT DISTINCT code.CodeName AS Pick FROM tblProduct p "
                                      "JOIN tblCode code ON code.CodeID = p.%1 AND "
                                      "code.CodeTypeID = '%2'")
                           .arg(key, type)
                       + onStock + QStringLiteral(" ORDER BY 1"));
    // The keys left over are treated as location keys; PickLocationLess offers pick locations
    // alone.
    const QString pickOnly = key == QLatin1String("PickLocationLess")
                                 ? QStringLiteral(" AND loc.LocationType = 'PICK'")
                                 : QString();
    // Inner joins to the stock mean that a location with no available stock is not offered.
    return c.query(QStringLiteral("SELECT DISTINCT loc.LocationRef, loc.LocationName AS Pick "
                                  "FROM tblLocation loc JOIN tblLogDetDet d ON "
                                  "d.LocationID = loc.LocationID JOIN tblLogDet ld ON "
                                  "ld.LogID = d.LogID AND ld.ProductID = d.ProductID AND "
                                  "ld.ProductCatID = d.ProductCatID WHERE loc.WarehouseID = $1 "
                                  "AND ld.SumAvailable <> 0")
                       + pickOnly + QStringLiteral(" ORDER BY loc.LocationRef, 2"),
                   {qint64(warehouseID)});
}

// The name is compared without regard to case. If several locations of the warehouse share it, the
// lowest LocationID wins; Null means there is none.
Variant locationRef(PgConnection &c, long warehouseID, const QString &name)
{
    const Recordset r = c.query(QStringLiteral("SELECT LocationRef FROM tblLocation WHERE "
                                               "WarehouseID = $1 AND LocationName = $2::citext "
                                               "ORDER BY LocationID LIMIT 1"),
                                {qint64(warehouseID), name});
    return r.eof() ? Variant::null() : r.Fields(0);
}

// Sets the weight to count times unit weight wherever the two disagree: 12 units of 2.5 stored as
// 28 become 30. Mixed products and food boxes are left out, as their weight does not follow from a
// unit weight. A row whose PhysicalWeight is Null is not touched either, because the <> comparison
// with Null is not true.
void normaliseWeights(PgConnection &c, long warehouseID)
{
    c.execute(
        QStringLiteral("UPDATE tblLogPhyInv c SET PhysicalWeight = c.PhysicalCount * p.UnitWeight "
                       "FROM tblProduct p, tblProductCat pc WHERE p.ProductID = c.ProductID AND "
                       "pc.ProductCatID = c.ProductCatID AND p.MixedProduct = 0 AND "
                       "pc.ProductCatName <> 'Food Box' AND c.WarehouseID = $1 AND "
                       "c.PhysicalCount IS NOT NULL AND p.UnitWeight IS NOT NULL AND "
                       "c.PhysicalWeight <> c.PhysicalCount * p.UnitWeight"),
        {qint64(warehouseID)});
}

bool fileHasRows(PgConnection &c, long warehouseID)
{
    return !c.query(QStringLiteral("SELECT 1 FROM tblLogPhyInv WHERE WarehouseID = $1 LIMIT 1"),
                    {qint64(warehouseID)})
                .eof();
}

// The rows, their audit and the mixed-product cases are removed by separate calls, so the caller
// needs a transaction if a failure must not leave one emptied and another still filled.
void clearFile(PgConnection &c, long warehouseID)
{
    const QList<Variant> w{qint64(warehouseID)};
    c.execute(QStringLiteral("DELETE FROM tblLogPhyInv WHERE WarehouseID = $1"), w);
    c.execute(QStringLiteral("DELETE FROM tblLogPhyInvAudit WHERE WarehouseID = $1"), w);
    CountStock(c).clearCases(warehouseID);
}

qint64 addStock(PgConnection &c, const Selection &s)
{
    const Statement st = stockSelection(s);
    return c.execute(kInsertColumns + st.text + kSkipKnown, st.params);
}

// Adds finished boxes as rows with LogID 0 and the order's FBOID, under the parent product and one
// per location and pallet. Of the selection just the warehouse is used.
qint64 addFoodBoxes(PgConnection &c, const Selection &s)
{
    // An order of no boxes has no weight or value per box.
    const QString perBoxWeight =
        QStringLiteral("COALESCE(f.SumWeight / NULLIF(f.OrderQuantity, 0), 0)");
    // NULLIF turns an order quantity of 0 into Null, which avoids a division by zero, and COALESCE
    // then makes the result 0. A SumDV of 500 over 20 boxes gives 25 a box.
    const QString perBoxValue = QStringLiteral("COALESCE(f.SumDV / NULLIF(f.OrderQuantity, 0), 0)");
    const QString free = QStringLiteral("i.OrderDetID = 0");
    const QString taken = QStringLiteral("i.OrderDetID <> 0");
    // On hand needs no condition of its own here: the WHERE below has already dropped boxes whose
    // order was picked up.
    const QString all = QStringLiteral("TRUE");
    QStringList sums;
    // Appends on hand, free and taken for quantity, then weight, then value, the order
    // kInsertColumns expects.
    for (const QString &v :
         {QStringLiteral("i.Quantity"), QStringLiteral("i.Quantity * ") + perBoxWeight,
          QStringLiteral("i.Quantity * ") + perBoxValue})
        sums << sumOf(all, v) << sumOf(free, v) << sumOf(taken, v);
    // Free boxes count once their food-box order is completed; boxes held by an order line count
    // while that order is not picked up, whatever the food-box status. The order tables are LEFT
    // JOINs because free boxes have no order line and an inner join would lose them.
    return c.execute(
        kInsertColumns
            + QStringLiteral("SELECT 0, f.ParentProductID, p.ProductCatID, f.WarehouseID, "
                             "i.LocationID, i.PalletID, ")
            + sums.join(QStringLiteral(", "))
            + QStringLiteral(", f.FBOID FROM tblFoodBoxInv i JOIN tblFBO f ON f.FBOID = i.FBOID "
                             "JOIN tblProduct p ON p.ProductID = f.ParentProductID "
                             "LEFT JOIN tblOrderDet od ON od.OrderDetID = i.OrderDetID "
                             "LEFT JOIN tblOrder o ON o.OrderID = od.OrderID "
                             "WHERE ((f.Status = '6-Completed' AND i.OrderDetID = 0) OR "
                             "(i.OrderDetID <> 0 AND o.PickedUp = 0)) AND f.WarehouseID = $1 "
                             "GROUP BY f.FBOID, f.ParentProductID, p.ProductCatID, f.WarehouseID, "
                             "i.LocationID, i.PalletID")
            + kSkipKnown,
        {qint64(s.warehouseID)});
}

// Adds a row with product 0 and count 0 for each active location with no available stock, so that
// it can be counted too. Committed stock does not prevent this: a location with 5 units, all held
// by orders, is still added.
qint64 addEmptyLocations(PgConnection &c, const Selection &s)
{
    Statement st;
    // Taken before howCondition so that the warehouse is $1; both write into the same parameter
    // list.
    const QString warehouse = st.param(qint64(s.warehouseID));
    const QString how = howCondition(st, s, QStringLiteral("loc.LocationName"));
    // The LEFT JOIN keeps locations with no stock detail at all, and the zero sum in HAVING then
    // lets them through. Unlike kInsertColumns, this list sets PrintedEntered and LogDetDetID
    // itself.
    return c.execute(
        QStringLiteral("INSERT INTO tblLogPhyInv (LogID, ProductID, ProductCatID, WarehouseID, "
                       "LocationID, PalletID, QuantityOnHand, PhysicalCount, QuantityCommitted, "
                       "PrintedEntered, LogDetDetID) "
                       "SELECT 0, 0, 0, loc.WarehouseID, loc.LocationID, 0, 0, 0, 0, 0, 0 "
                       "FROM tblLocation loc LEFT JOIN tblLogDetDet d ON "
                       "d.LocationID = loc.LocationID AND d.WarehouseID = loc.WarehouseID "
                       "WHERE loc.WarehouseID = ")
            + warehouse + QStringLiteral(" AND loc.Inactive = 0") + how
            + QStringLiteral(" GROUP BY loc.WarehouseID, loc.LocationID HAVING COALESCE(")
            + sumOf(QStringLiteral("d.PickedUp IS NULL AND d.OrderDetID = 0 AND d.FBODetID = 0"),
                    QStringLiteral("d.Quantity"))
            + QStringLiteral(", 0) = 0") + kSkipKnown,
        st.params);
}

// To be run after the add functions, as it works on the rows they have just inserted.
void tidyAfterAdding(PgConnection &c, long warehouseID)
{
    const QList<Variant> w{qint64(warehouseID)};
    // Removes rows with nothing on hand and nothing counted that have a pallet but no receipt, or
    // a receipt but no pallet. Empty-location rows have neither and stay. A row whose
    // PhysicalCount is Null stays too, since Null = 0 is not true.
    c.execute(QStringLiteral("DELETE FROM tblLogPhyInv WHERE WarehouseID = $1 AND "
                             "QuantityOnHand = 0 AND PhysicalCount = 0 AND "
                             "((LogID = 0 AND PalletID <> 0) OR (LogID <> 0 AND PalletID = 0))"),
              w);
    // A Null state would never match the IN list in markState, so such a row could not be moved on
    // by its own state.
    c.execute(QStringLiteral("UPDATE tblLogPhyInv SET PrintedEntered = 0 WHERE "
                             "WarehouseID = $1 AND PrintedEntered IS NULL"),
              w);
}

// Moves more than the rows found in fromStates: every row with the same receipt, product, category
// and location goes along, whatever its pallet or state. If pallet 7 is in state 0 and pallet 8
// beside it is in state 1, marking from "0" to 2 sets both to 2. fromStates goes into the SQL as
// text, so it must be a fixed list of numbers and not user input.
qint64 markState(PgConnection &c, long warehouseID, long categoryID, const QString &fromStates,
                 int state)
{
    const QString category = categoryID ? QStringLiteral(" AND ProductCatID = $2") : QString();
    // The second value is added exactly when the text contains $2; a parameter the statement does
    // not use would make it fail.
    QList<Variant> params{qint64(warehouseID)};
    if (categoryID)
        params << qint64(categoryID);
    return c.execute(QStringLiteral("UPDATE tblLogPhyInv SET PrintedEntered = %1 WHERE "
                                    "WarehouseID = $1%2 AND (LogID, ProductID, ProductCatID, "
                                    "LocationID) IN (SELECT LogID, ProductID, ProductCatID, "
                                    "LocationID FROM tblLogPhyInv WHERE WarehouseID = $1%2 AND "
                                    "PrintedEntered IN (%3))")
                         .arg(QString::number(state), category, fromStates),
                     params);
}

// Finds the first mixed-product row whose count and weight contradict each other: units without
// weight, weight without units, or less than one unit of weight per piece. A count of 10 with
// weight 8 is reported, 10 with 10 is not. Rows with a Null count or weight are passed over, and
// an empty result means no mismatch.
Recordset mixedMismatch(PgConnection &c, long warehouseID)
{
    return c.query(
        QStringLiteral("SELECT p.ProductRef, c.PalletID FROM tblLogPhyInv c JOIN tblProduct p "
                       "ON p.ProductID = c.ProductID WHERE c.WarehouseID = $1 AND "
                       "p.MixedProduct <> 0 AND ((c.PhysicalCount > 0 AND c.PhysicalWeight = 0) "
                       "OR (c.PhysicalCount = 0 AND c.PhysicalWeight > 0) OR "
                       "c.PhysicalCount > c.PhysicalWeight) ORDER BY p.ProductRef, c.PalletID "
                       "LIMIT 1"),
        {qint64(warehouseID)});
}

// Returns finished SQL with no parameters to bind; a value outside the three views gives an empty
// string.
QString gridQuery(GridView view, long warehouseID)
{
    switch (view) {
    case GridView::CountEntry:
        // MixedProduct is delivered as the text 'True' or 'False' here, while the other two views
        // return the column as stored.
        return gridColumns()
               + QStringLiteral(
                   "c.PhysicalCount, c.PhysicalWeight, c.WeightOnHand, c.WeightCommitted, "
                   "c.WeightOnHand - c.WeightCommitted AS \"WeightAvailable\", ")
               + Case_When(QStringLiteral("p.MixedProduct = 0"), QStringLiteral("'False'"),
                           QStringLiteral("'True'"))
               + QStringLiteral(" AS \"MixedProduct\"") + gridTables(warehouseID).arg(QString());
    // Keeps rows with no audit entry. As kAuditOfRow ignores the location, an entry made for the
    // same receipt, product, pallet and food-box order at another location also takes a row off
    // this list.
    case GridView::NoEntries:
        return gridColumns()
               + QStringLiteral("c.PhysicalCount, p.MixedProduct, c.WeightOnHand, "
                                "c.PhysicalWeight")
               + gridTables(warehouseID).arg(QString())
               + QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM tblLogPhyInvAudit a WHERE ")
               + kAuditOfRow + QLatin1Char(')');
    // Shows one line per audit entry, not per count row: a row changed three times appears three
    // times, and one never changed does not appear.
    case GridView::WhoMadeEntry:
        return gridColumns()
               + QStringLiteral("a.InvDate AS \"Entry Date\", a.UserName, a.FromCount, "
                                "a.ToCount, a.FromWeight, a.ToWeight, p.MixedProduct, "
                                "c.WeightOnHand, c.PhysicalWeight")
               + gridTables(warehouseID)
                     .arg(QStringLiteral("JOIN tblLogPhyInvAudit a ON ") + kAuditOfRow);
    }
    return {};
}

// ---- Count entry

namespace {

// The eight key columns of a count row, as $1 to $8 of CountKey::params.
const QString kRowKey = QStringLiteral(
    "c.LogID = $1 AND c.ProductID = $2 AND c.ProductCatID = $3 AND c.WarehouseID = $4 AND "
    "c.LocationID = $5 AND c.PalletID = $6 AND c.LogDetDetID = $7 AND c.FBOID = $8");
// The rows of the same receipt, product, category, location, pallet and food-box order (any
// LogDetDetID), as $1 to $7 of groupParams.
const QString kRowGroup = QStringLiteral(
    "c.LogID = $1 AND c.ProductID = $2 AND c.ProductCatID = $3 AND c.WarehouseID = $4 AND "
    "c.LocationID = $5 AND c.PalletID = $6 AND c.FBOID = $7");

// Taking out LogDetDetID moves the food-box order from $8 to $7, where kRowGroup expects it. The
// index depends on the order in CountKey::params, so the two must change together.
QList<Variant> groupParams(const CountKey &k)
{
    QList<Variant> p = k.params();
    p.removeAt(6); // LogDetDetID
    return p;
}

} // namespace

// The text needs the count table under the alias c and CountKey::params as the first eight values;
// a statement's own values start at $9.
QString rowKeyCondition() { return kRowKey; }

// This order is fixed by kRowKey, by groupParams and by the first five values that
// recomputeDonorValue takes.
QList<Variant> CountKey::params() const
{
    return {qint64(logID),      qint64(productID), qint64(productCatID), qint64(warehouseID),
            qint64(locationID), qint64(palletID),  qint64(logDetDetID),  qint64(fboID)};
}

// Reads the old values and holds the row until the transaction ends, so two workstations cannot
// change the same count at once. FOR UPDATE has to name c: PostgreSQL refuses to lock the nullable
// side of an outer join, and product and category are joined that way so that a row without them
// is still found. No record means the row is gone.
Recordset lockCountRow(PgConnection &c, const CountKey &k)
{
    return c.query(QStringLiteral("SELECT c.PhysicalCount, c.PhysicalWeight, "
                                  "COALESCE(p.MixedProduct, 0) AS MixedProduct, "
                                  "COALESCE(p.UnitWeight, 0) AS UnitWeight, pc.ProductCatName "
                                  "FROM tblLogPhyInv c LEFT JOIN tblProduct p ON "
                                  "p.ProductID = c.ProductID LEFT JOIN tblProductCat pc ON "
                                  "pc.ProductCatID = c.ProductCatID WHERE ")
                       + kRowKey + QStringLiteral(" FOR UPDATE OF c"),
                   k.params());
}

// Stores the count of exactly one row; the audit needs the old count, so that has to be read
// beforehand.
void storeCount(PgConnection &c, const CountKey &k, long count, bool weightFollows)
{
    QList<Variant> params = k.params();
    params << qint64(count);
    c.execute(QStringLiteral("UPDATE tblLogPhyInv c SET PhysicalCount = $9 WHERE ") + kRowKey,
              params);
    // Must come after the UPDATE, because the weight is worked out from the stored count: going
    // from 10 to 12 at 2.5 each gives 30, while the reverse order would leave 25.
    if (weightFollows)
        weightFollowsCount(c, k);
}

// Sets the weight without touching the count. A later weightFollowsCount on the same group
// replaces it.
void storeWeight(PgConnection &c, const CountKey &k, double weight)
{
    QList<Variant> params = k.params();
    params << weight;
    c.execute(QStringLiteral("UPDATE tblLogPhyInv c SET PhysicalWeight = $9 WHERE ") + kRowKey,
              params);
}

// Works on the whole kRowGroup, so rows differing just in LogDetDetID are updated together, each
// from its own count. A missing count or unit weight gives 0.
void weightFollowsCount(PgConnection &c, const CountKey &k)
{
    c.execute(QStringLiteral("UPDATE tblLogPhyInv c SET PhysicalWeight = "
                             "COALESCE(c.PhysicalCount, 0) * COALESCE(p.UnitWeight, 0) "
                             "FROM tblProduct p WHERE p.ProductID = c.ProductID AND ")
                  + kRowGroup,
              groupParams(k));
}

// Revalues the rows from the stored count and weight, so it belongs after storeCount or
// storeWeight. It also sets PrintedEntered to 3, the state hasEnteredRows looks for. The rows
// reached depend on the mode, but each is valued from its own figures.
void recomputeDonorValue(PgConnection &c, const CountKey &k, bool foodBox, bool useBarCode)
{
    // Pallet 0 is no pallet: its rows are never one group.
    const bool byPallet = k.palletID != 0 && (foodBox || useBarCode);
    // params and rows are chosen as a pair: the placeholders in rows must match the values
    // exactly, since both are passed unchanged to the statements below.
    QList<Variant> params;
    QString rows;
    if (byPallet) {
        // Boxes of two orders on one pallet are counted apart.
        params = {qint64(k.warehouseID), qint64(k.palletID), qint64(k.fboID)};
        // Product and location are left out on purpose of the condition: everything with this
        // food-box order number on the pallet is revalued, including other products.
        rows = QStringLiteral("c.WarehouseID = $1 AND c.PalletID = $2 AND c.FBOID = $3");
    } else if (useBarCode || foodBox) {
        // Reached without a pallet; the place itself then stands in for it, and rows that differ
        // just in LogDetDetID go together.
        params = groupParams(k);
        rows = kRowGroup;
    } else {
        // The first five key values, receipt to location. The pallet is not among them, so the
        // same receipt line on other pallets at that location is revalued as well.
        params = k.params().mid(0, 5);
        rows = QStringLiteral("c.LogID = $1 AND c.ProductID = $2 AND c.ProductCatID = $3 AND "
                              "c.WarehouseID = $4 AND c.LocationID = $5");
    }
    // Boxes are valued from their food-box order, not from a receipt line: with a SumDV of 500 for
    // 20 boxes, a count of 18 gives 450. The return below keeps them away from the receipt-line
    // valuation.
    if (foodBox) {
        c.execute(QStringLiteral("UPDATE tblLogPhyInv c SET PhysicalDV = "
                                 "COALESCE(c.PhysicalCount, 0) * "
                                 "COALESCE(f.SumDV / NULLIF(f.OrderQuantity, 0), 0), "
                                 "PrintedEntered = 3 FROM tblFBO f WHERE f.FBOID = c.FBOID AND "
                                 "f.ParentProductID = c.ProductID AND ")
                      + rows,
                  params);
        return;
    }
    // The receipt line that values the row: its own, or with bar codes that of the stock on its
    // pallet (without a pallet: at its place). A row without one keeps its value and state.
    const QString line =
        useBarCode ? QStringLiteral(
            "(SELECT ld.DonorValue, ld.DVPerPound FROM tblLogDetDet d JOIN tblLogDet ld "
            "ON ld.LogID = d.LogID AND ld.ProductID = d.ProductID AND "
            "ld.ProductCatID = d.ProductCatID WHERE d.PalletID = r.PalletID AND "
            "d.ProductID = r.ProductID AND d.WarehouseID = r.WarehouseID AND "
            "(r.PalletID <> 0 OR (d.LocationID = r.LocationID AND "
            "d.ProductCatID = r.ProductCatID)) ORDER BY d.LogDetDetID DESC LIMIT 1)")
                   : QStringLiteral("(SELECT ld.DonorValue, ld.DVPerPound FROM tblLogDet ld WHERE "
                                    "ld.LogID = r.LogID AND ld.ProductID = r.ProductID AND "
                                    "ld.ProductCatID = r.ProductCatID)");
    // The CTE works out each row's value and the UPDATE joins it back on all eight key columns, so
    // no row receives another's. CROSS JOIN LATERAL drops rows without a receipt line. Twelve
    // units at 1.50 give 18; valued by pound, a weight of 30 at 0.80 gives 24. The condition was
    // written for alias c, so a copy is rewritten for r; rows may therefore hold "c." in no other
    // sense.
    c.execute(QStringLiteral("WITH v AS (SELECT r.LogID, r.ProductID, r.ProductCatID, "
                             "r.WarehouseID, r.LocationID, r.PalletID, r.LogDetDetID, r.FBOID, "
                             "CASE WHEN COALESCE(pc.UseDVPerPound, 0) = 0 THEN "
                             "COALESCE(r.PhysicalCount, 0) * COALESCE(l.DonorValue, 0) "
                             "ELSE (r.PhysicalWeight * COALESCE(l.DVPerPound, 0))::numeric END "
                             "AS dv FROM tblLogPhyInv r LEFT JOIN tblProductCat pc ON "
                             "pc.ProductCatID = r.ProductCatID CROSS JOIN LATERAL ")
                  + line + QStringLiteral(" l WHERE ")
                  + QString(rows).replace(QStringLiteral("c."), QStringLiteral("r."))
                  + QStringLiteral(") UPDATE tblLogPhyInv c SET PhysicalDV = v.dv, "
                                   "PrintedEntered = 3 FROM v WHERE c.LogID = v.LogID AND "
                                   "c.ProductID = v.ProductID AND c.ProductCatID = "
                                   "v.ProductCatID AND c.WarehouseID = v.WarehouseID AND "
                                   "c.LocationID = v.LocationID AND c.PalletID = v.PalletID AND "
                                   "c.LogDetDetID = v.LogDetDetID AND c.FBOID = v.FBOID"),
              params);
}

// Copies the row as it stands at the moment of the call, so it goes after storing if PhysicalCount
// is to show the new count. The from values come from the caller because the row no longer holds
// them by then. If the row is gone, the SELECT finds nothing and no audit is written.
void auditEntry(PgConnection &c, const CountKey &k, const QString &user, const QDateTime &when,
                long fromCount, long toCount, double fromWeight, double toWeight)
{
    QList<Variant> params = k.params();
    // After the eight key values these become $9 to $14, in the order the SELECT lists them; from
    // and to must not change places.
    params << when << user << qint64(fromCount) << qint64(toCount) << fromWeight << toWeight;
    c.execute(QStringLiteral("INSERT INTO tblLogPhyInvAudit (LogID, ProductID, ProductCatID, "
                             "WarehouseID, LocationID, PalletID, PhysicalCount, QuantityOnHand, "
                             "QuantityCommitted, LogDetDetID, InvDate, UserName, FromCount, "
                             "ToCount, FromWeight, ToWeight, FBOID) SELECT c.LogID, c.ProductID, "
                             "c.ProductCatID, c.WarehouseID, c.LocationID, c.PalletID, "
                             "c.PhysicalCount, c.QuantityOnHand, c.QuantityCommitted, "
                             "c.LogDetDetID, $9, $10, $11, $12, $13, $14, c.FBOID "
                             "FROM tblLogPhyInv c WHERE ")
                  + kRowKey,
              params);
}

// Reads without locking, so the values may change right after; lockCountRow is the one to use
// before a change.
Recordset countRow(PgConnection &c, const CountKey &k)
{
    return c.query(QStringLiteral("SELECT c.PhysicalCount, c.PhysicalWeight FROM tblLogPhyInv c "
                                  "WHERE ")
                       + kRowKey,
                   k.params());
}

// ---- Update Inventory

namespace {

// Category 0 means every category and adds no condition. Otherwise the text refers to $2, which
// selectionParams supplies under the same test; use the two together.
QString categoryCondition(long categoryID, const QString &alias)
{
    return categoryID ? QStringLiteral(" AND %1.ProductCatID = $2").arg(alias) : QString();
}

// Warehouse as $1, and the category as $2 just when one is given.
QList<Variant> selectionParams(long warehouseID, long categoryID)
{
    QList<Variant> p{qint64(warehouseID)};
    if (categoryID)
        p << qint64(categoryID);
    return p;
}

} // namespace

// Tells whether the selection holds a row in state 3, which recomputeDonorValue gives to the rows
// it values.
bool hasEnteredRows(PgConnection &c, long warehouseID, long categoryID)
{
    return !c.query(QStringLiteral("SELECT 1 FROM tblLogPhyInv c WHERE c.WarehouseID = $1 AND "
                                   "c.PrintedEntered = 3")
                        + categoryCondition(categoryID, QStringLiteral("c"))
                        + QStringLiteral(" LIMIT 1"),
                    selectionParams(warehouseID, categoryID))
                .eof();
}

// Takes the settings row with the lowest FoodBankID. A Null DebugMode reads as 0, but
// TransCloseDate may come back Null.
Recordset postingSettings(PgConnection &c)
{
    return c.query(QStringLiteral("SELECT TransCloseDate, COALESCE(DebugMode, 0) AS DebugMode "
                                  "FROM tblFoodBank ORDER BY FoodBankID LIMIT 1"));
}

// Returns the first product whose free stock is now higher than when its row was built, or Null. A
// row with 20 on hand and 5 committed stands for 15 free: 18 free now is reported, 12 is not. Rows
// with no match in the view drop out of the join and are not reported.
Variant stockMoved(PgConnection &c, long warehouseID, long categoryID, bool useBarCode)
{
    // Without bar codes a row is one receipt's stock; with them the receipts are summed.
    const QString view = useBarCode ? QStringLiteral("qryInvByWHSElocPallet")
                                    : QStringLiteral("qryInvByWHSElocPalletLog");
    // Rows built with bar codes carry LogID 0, so comparing receipts would match none of them;
    // they are set against the view without the receipt instead.
    const QString log = useBarCode ? QString() : QStringLiteral(" AND v.LogID = c.LogID");
    const Recordset r = c.query(
        QStringLiteral("SELECT p.ProductRef FROM tblLogPhyInv c JOIN tblProduct p ON "
                       "p.ProductID = c.ProductID JOIN %1 v ON v.ProductID = c.ProductID AND "
                       "v.ProductCatID = c.ProductCatID AND v.WarehouseID = c.WarehouseID AND "
                       "v.LocationID = c.LocationID AND v.PalletID = c.PalletID%2 WHERE "
                       "c.WarehouseID = $1%3 AND COALESCE(c.QuantityOnHand, 0) - "
                       "COALESCE(c.QuantityCommitted, 0) < v.SumOnHand - v.SumCommitted "
                       "ORDER BY p.ProductRef LIMIT 1")
            .arg(view, log, categoryCondition(categoryID, QStringLiteral("c"))),
        selectionParams(warehouseID, categoryID));
    return r.eof() ? Variant::null() : r.Fields(0);
}

} // namespace quiv::desk::products::phyinv::PhyInvQueries
