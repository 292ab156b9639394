#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"

#include <QList>
#include <QString>

namespace quiv {
class PgConnection;
}

// The statements of "Misc Charges" of an order. Values go as parameters.
namespace quiv::desk::orders::line::OrderMiscQueries {

// The charges to choose from: MiscChargeID, "ref - name".
Recordset chargeList(PgConnection &c);
Recordset charge(PgConnection &c, long miscChargeID);
Recordset line(PgConnection &c, long orderMiscID);
// The order's PickedUp and AgencyID.
Recordset orderState(PgConnection &c, long orderID);
// The quantity of the charge on the order a credit memo credits (no row: not on it).
Recordset creditedQuantity(PgConnection &c, const QString &orderRef, long miscChargeID);
// The grants applied to the charge (Null: none).
Variant grantsApplied(PgConnection &c, long orderMiscID);

// A new charge numbered after the order's lines and charges; its key. The values: OrderID,
// MiscChargeID, Quantity, MiscRate, MiscCost.
long insertCharge(PgConnection &c, const QList<Variant> &values);
// The values: OrderMiscID, MiscChargeID, Quantity, MiscRate, MiscCost. The rows written.
qint64 updateCharge(PgConnection &c, const QList<Variant> &values);
// The before-image of a charge. The values: UserName, AuditDate, OrderMiscID, OrderID, LineID,
// MiscChargeID, Quantity, MiscRate, MiscCost, OrderMiscRef, PostedMiscCost, NetForFC.
void writeAudit(PgConnection &c, const QList<Variant> &values);
// One reversal row per grant of the charge, dated for the ledger by the settings' rule; the
// rows written (GrantID, OrderID, Applied as text).
Recordset reverseGrants(PgConnection &c, long orderMiscID, const QString &userName);
void deleteCharge(PgConnection &c, long orderMiscID);

// ---- Charges by weight
// The order's weight (no row: no order).
Recordset orderWeight(PgConnection &c, long orderID);
// The order's weight-based charges with a rate: OrderMiscID, rate.
Recordset weightCharges(PgConnection &c, long orderID);
// Quantity and cost of the charges in one statement.
void setCosts(PgConnection &c, long orderID, long quantity, const QList<Variant> &ids,
              const QList<Variant> &costs);

} // namespace quiv::desk::orders::line::OrderMiscQueries
