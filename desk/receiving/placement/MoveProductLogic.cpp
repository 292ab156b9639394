#include "desk/receiving/placement/MoveProductLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "platform/dialogs/Dialogs.h"

#include <QLocale>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace quiv::desk::receiving::placement {
namespace {

using Icon = Dialogs::Icon;

QString n(qint64 v) { return QString::number(v); }
long asLong(const Variant &v) { return v.isNull() || v.isEmpty() ? 0 : long(v.toLong()); }

// Only stock that is free to move: not picked up, not committed to an order or a food box.
const QString kFree = QStringLiteral(" AND tblLogDetDet.PickedUp IS NULL AND "
                                     "tblLogDetDet.OrderDetID = 0 AND tblLogDetDet.FBODetID = 0");
const QString kCounting =
    QStringLiteral("This product is being inventoried! You cannot make changes at this time!");

struct Refusal
{
    QString text;
};

} // namespace

MoveProductLogic::MoveProductLogic(Services services) : m_s(std::move(services)) {}

clsDataServer &MoveProductLogic::data() const { return m_s.common.dataServer(); }

QString MoveProductLogic::locationName(long key) const
{
    for (const ListItem &l : m_locations)
        if (l.key == key)
            return l.name;
    return {};
}

void MoveProductLogic::Form_Load()
{
    Recordset r;
    data().GetRst_Static(
        QStringLiteral(
            "SELECT WarehouseID, WarehouseName FROM tblWarehouse ORDER BY WarehouseName"),
        r);
    m_warehouses.clear();
    for (; !r.eof(); r.MoveNext())
        m_warehouses.append({asLong(r.Fields(0)), r.Fields(1).toString()});
    setWarehouse(m_s.common.warehouseID);
    setFromPallet(false);
    setToPallet(false);
}

void MoveProductLogic::setWarehouse(long key)
{
    warehouse = key;
    Recordset r;
    data().GetRst_Static(QStringLiteral("SELECT LocationID, LocationName FROM tblLocation WHERE "
                                        "WarehouseID = %1 AND Inactive = 0 AND "
                                        "COALESCE(LocationName, '') <> '' ORDER BY LocationName")
                             .arg(n(key)),
                         r);
    m_locations.clear();
    for (; !r.eof(); r.MoveNext())
        m_locations.append({asLong(r.Fields(0)), r.Fields(1).toString()});
    fromLocation = toLocation = m_locations.isEmpty() ? 0 : m_locations.first().key;
}

void MoveProductLogic::setFromPallet(bool pallet)
{
    fromPallet = pallet;
    if (pallet) {
        fromPalletText.clear();
        focusRequest = QStringLiteral("txtFields(0)");
    } else {
        fromLocation = m_locations.isEmpty() ? 0 : m_locations.first().key;
    }
}

void MoveProductLogic::setToPallet(bool pallet)
{
    toPallet = pallet;
    if (pallet)
        toPalletText.clear();
    else
        toLocation = m_locations.isEmpty() ? 0 : m_locations.first().key;
}

bool MoveProductLogic::refuse(const QString &text, const QString &focus, int icon)
{
    m_s.common.setPointer(false);
    dialogs().inform(text, {},
                     icon == 1   ? Icon::Warning
                     : icon == 2 ? Icon::Information
                                 : Icon::None);
    focusRequest = focus;
    return false;
}

bool MoveProductLogic::Move()
{
    const QString right = QStringLiteral("mnuActionsInvMove");
    if (m_s.permitted ? !m_s.permitted(right) : !common::Check_Permission(m_s.common, right, true))
        return false;
    m_s.common.setPointer(true);
    // With no location to take a key from there is nothing to move.
    if ((!fromPallet && fromLocation == 0) || (!toPallet && toLocation == 0)) {
        m_s.common.setPointer(false);
        return false;
    }
    const auto palletNumber = [](const QString &text, double &value) {
        bool ok = false;
        value = QLocale::c().toDouble(text.trimmed(), &ok);
        return ok && value == std::floor(value);
    };
    const QString w = n(warehouse);
    QString set, confirmTo, commentTo;
    long targetProduct = 0;
    Recordset r;
    if (!toPallet) {
        data().GetRst_Static(QStringLiteral("SELECT 1 FROM tblLogDetDet WHERE LocationID = %1 AND "
                                            "WarehouseID = %2 AND PickedUp IS NULL LIMIT 1")
                                 .arg(n(toLocation), w),
                             r);
        if (!r.eof()
            && !dialogs().askYesNo(QStringLiteral("There is already product in this location. "
                                                  "Do you want to continue?"))) {
            m_s.common.setPointer(false);
            return false;
        }
        set = QStringLiteral("LocationID = ") + n(toLocation);
        confirmTo =
            QStringLiteral(" to warehouse Location ") + locationName(toLocation) + QLatin1Char('?');
        commentTo = QStringLiteral(" to Location ") + locationName(toLocation);
    } else {
        double v = 0;
        const QString focus = QStringLiteral("txtFields(1)");
        if (!palletNumber(toPalletText, v))
            return refuse(QStringLiteral("Pallet ID must be a number!"), focus, 0);
        if (v < 99999 || v > 2147483647.0)
            return refuse(QStringLiteral("Invalid Pallet ID!"), focus, 0);
        data().GetRst_Static(QStringLiteral("SELECT PalletID, ProductID FROM tblLogDetDet WHERE "
                                            "PalletID = %1 AND PalletID <> 0 AND WarehouseID = %2 "
                                            "ORDER BY LogDetDetID")
                                 .arg(n(qint64(v)), w),
                             r);
        if (r.eof())
            return refuse(QStringLiteral("There is no product on the TO pallet or pallet is in a "
                                         "different warehouse!"),
                          focus, 1);
        if (!dialogs().askYesNo(QStringLiteral("There is already product on this pallet. Do you "
                                               "want to continue?"))) {
            m_s.common.setPointer(false);
            return false;
        }
        targetProduct = asLong(r.Fields(QStringLiteral("ProductID")));
        set = QStringLiteral("PalletID = ") + n(qint64(v));
        confirmTo = QStringLiteral(" to Pallet ID ") + toPalletText + QLatin1Char('?');
        commentTo = QStringLiteral(" to Pallet ") + toPalletText;
    }

    QString from, confirmFrom, commentFrom;
    if (!fromPallet) {
        from = QStringLiteral("tblLogDetDet.LocationID = %1 AND tblLogDetDet.WarehouseID = %2")
                   .arg(n(fromLocation), w);
        data().GetRst_Static(QStringLiteral("SELECT LogDetDetID FROM tblLogDetDet WHERE ") + from
                                 + kFree + QStringLiteral(" LIMIT 1"),
                             r);
        if (r.eof())
            return refuse(QStringLiteral("There is no product in this location."), {}, 2);
        confirmFrom = QStringLiteral(" Do you want to move all of the product in warehouse "
                                     "Location ")
                      + locationName(fromLocation);
        commentFrom = QStringLiteral("Move location ") + locationName(fromLocation);
    } else {
        double v = 0;
        const QString focus = QStringLiteral("txtFields(0)");
        if (!palletNumber(fromPalletText, v))
            return refuse(QStringLiteral("Pallet ID must be a number!"), focus, 0);
        if (v < 99999 || v > 2147483647.0)
            return refuse(QStringLiteral("Invalid Pallet ID!"), focus, 0);
        from = QStringLiteral("tblLogDetDet.PalletID = %1 AND tblLogDetDet.PalletID <> 0 AND "
                              "tblLogDetDet.WarehouseID = %2")
                   .arg(n(qint64(v)), w);
        data().GetRst_Static(QStringLiteral("SELECT ProductID FROM tblLogDetDet WHERE ") + from
                                 + kFree + QStringLiteral(" ORDER BY LogDetDetID LIMIT 1"),
                             r);
        if (r.eof())
            return refuse(QStringLiteral("There is no product on this pallet or pallet is in a "
                                         "different warehouse."),
                          focus, 2);
        if (toPallet && asLong(r.Fields(0)) != targetProduct)
            return refuse(QStringLiteral("The product on the from pallet does not match the "
                                         "product on the to pallet."),
                          focus, 2);
        confirmFrom = QStringLiteral(" Do you want to move all of the product on Pallet ID ")
                      + fromPalletText;
        commentFrom = QStringLiteral("Move pallet ") + n(qint64(v));
    }
    if (!dialogs().askYesNo(confirmFrom + confirmTo)) {
        m_s.common.setPointer(false);
        return false;
    }
    const QString counted =
        QStringLiteral(" AND EXISTS (SELECT 1 FROM tblLogPhyInv c WHERE c.ProductID = "
                       "tblLogDetDet.ProductID AND c.WarehouseID = %1)")
            .arg(w);
    try {
        perform(data().connection(), [&] {
            Recordset check;
            data().GetRst_Static(QStringLiteral("SELECT 1 FROM tblLogDetDet WHERE ") + from + kFree
                                     + counted + QStringLiteral(" LIMIT 1"),
                                 check);
            if (!check.eof())
                throw Refusal{kCounting};
            Recordset rows;
            data().GetRst_Static(QStringLiteral("SELECT tblLogDetDet.LogDetDetID, "
                                                "tblLogDetDet.LogID, tblLogDetDet.ProductID, "
                                                "tblLocation.LocationName FROM tblLogDetDet LEFT "
                                                "JOIN tblLocation ON tblLogDetDet.LocationID = "
                                                "tblLocation.LocationID WHERE ")
                                     + from + kFree
                                     + QStringLiteral(" ORDER BY tblLogDetDet.LogDetDetID FOR "
                                                      "UPDATE OF tblLogDetDet"),
                                 rows);
            if (rows.eof())
                throw Refusal{QStringLiteral("There is no product in this location.")};
            QStringList ids;
            for (rows.MoveFirst(); !rows.eof(); rows.MoveNext())
                ids << n(asLong(rows.Fields(0)));
            data().Execute_SQL(QStringLiteral("UPDATE tblLogDetDet SET ") + set
                               + QStringLiteral(" WHERE LogDetDetID IN (")
                               + ids.join(QLatin1Char(',')) + QLatin1Char(')') + kFree);
            QSet<QPair<long, long>> pairs;
            for (rows.MoveFirst(); !rows.eof(); rows.MoveNext()) {
                const QString before = rows.Fields(3).toString();
                data().Save_tblLogAdjust(asLong(rows.Fields(0)), 0, commentFrom + commentTo, before,
                                         toPallet ? before : locationName(toLocation), 0, 0,
                                         QStringLiteral("**MOVE**"), m_s.common.userName, 0);
                pairs.insert({asLong(rows.Fields(1)), asLong(rows.Fields(2))});
            }
            // The location sums of the receipt lines follow the move.
            QList<QPair<long, long>> ordered(pairs.begin(), pairs.end());
            std::sort(ordered.begin(), ordered.end());
            for (const auto &p : ordered)
                data().Execute_SQL(QStringLiteral("CALL procUpdateSumLogDet(%1, %2)")
                                       .arg(n(p.first), n(p.second)));
        });
    } catch (const Refusal &refusal) {
        return refuse(refusal.text, {}, 2);
    } catch (const DataServerError &e) {
        m_s.common.setPointer(false);
        dialogs().inform(QString::number(e.number()) + QStringLiteral(" - ") + e.description(),
                         QStringLiteral("Error_cmdAction_Click"), Icon::Critical);
        return false;
    }
    m_s.common.setPointer(false);
    dialogs().inform(QStringLiteral("Product Moved!"), {}, Icon::None);
    return true;
}

} // namespace quiv::desk::receiving::placement
