/*
 * Turns the header's boxes and the keys the save settled into the field list written to the
 * order's row. What the save may decide differently from the boxes, such as the reference, agency
 * and GL date, comes from the keys. The rest is read straight from the header, which must hold its
 * final values before the call.
 */
#include "desk/orders/order/OrderRow.h"

#include "desk/orders/order/OrderShared.h"

namespace quiv::desk::orders {

using namespace orderform;

// An invalid date becomes an Empty Variant, so a caller can test the result with isEmpty().
Variant dateValue(const QDateTime &date) { return date.isValid() ? Variant(date) : Variant(); }

FieldList orderRow(const OrderHeader &h, const OrderRowKeys &k)
{
    // A combo left without a text writes no key, whatever it was bound to.
    const auto chosen = [&](int combo) {
        // A combo bound to 12 gives 12 while it shows a text, and 0 once the text is cleared.
        return Variant(h.cmbFields[combo].text.isEmpty() ? 0L : long(keyOf(h.cmbFields[combo].bound)));
    };
    const auto flag = [&](int check) { return Variant(h.chkFields[check] ? 1 : 0); };
    FieldList fields;
    fields.add(QStringLiteral("OrderRef"), k.ref);
    fields.add(QStringLiteral("EnteredDate"), dateValue(h.dtpFields[kOrderDate]));
    fields.add(QStringLiteral("WarehouseID"), Variant(k.warehouseID));
    fields.add(QStringLiteral("AgencyID"), Variant(k.agencyID));
    fields.add(QStringLiteral("ContactName"), h.txtFields[kContact]);
    fields.add(QStringLiteral("EnteredBy"), h.txtFields[kClerk]);
    fields.add(QStringLiteral("PickedUpBy"), h.cmbFields[kPickUpBy].text);
    fields.add(QStringLiteral("Notes"), h.txtFields[kNotes]);
    fields.add(QStringLiteral("ShipViaID"), h.cmbFields[kShipVia].bound.toString());
    fields.add(QStringLiteral("PickUpDate"), dateValue(h.dtpFields[kDeliverPickup]));
    // Taken from the keys, not the date box: a new order may post on its pickup or confirmed date.
    fields.add(QStringLiteral("PostToGLDate"), dateValue(k.postGL));
    fields.add(QStringLiteral("PUWarehouseID"), chosen(kPickupWarehouse));
    fields.add(QStringLiteral("ProjectID"), chosen(kProject));
    fields.add(QStringLiteral("HandBill"), flag(kHandBill));
    fields.add(QStringLiteral("OrderType"), k.orderType);
    fields.add(QStringLiteral("InternalOrderRef"), k.internalRef);
    fields.add(QStringLiteral("RetailPUD"), flag(kRetailPickup));
    fields.add(QStringLiteral("MobilePantryDrop"), flag(kMobilePantryDrop));
    fields.add(QStringLiteral("NumPalletTags"), h.txtFields[kPallets]);
    fields.add(QStringLiteral("EntryOrigin"), h.cmbFields[kAgency].tag);
    return fields;
}

} // namespace quiv::desk::orders
