#pragma once

#include "dataserver/Recordset.h"

#include <QString>

#include <functional>

// What an order's status row puts the order form in: the status it shows and the buttons and
// boxes its state greys. Reads nothing but its parameters.
namespace quiv::desk::orders {

// The site's settings the status depends on.
struct StatusSettings
{
    bool useEntryComplete = false;
    bool useDeliverOrders = false;
    bool usePickingOrders = false;
    bool useAgencyPinCode = false;
    bool glInUse = false; // ZARNGLInuse: a posted order's dates are its ledger's
};

struct OrderState
{
    QString caption; // the status line
    bool releaseOffered = true;
    // The buttons the state greys (none is turned on here but Release).
    bool greyConfirm = false;
    bool greySchedule = false;
    bool greyReview = false;
    bool greyPick = false;
    bool fixPickupDate = false;
    bool fixPickupWarehouse = false;
    // The pickup date is open exactly while no schedule holds the order; decided after the
    // greying above.
    bool scheduleDecidesPickupDate = false;
};

// The state of the order of the status row (OrderType, InternalOrderRef, EntryComplete,
// EnteredDate and the dates and flags of its steps).
OrderState orderState(const Recordset &status, const StatusSettings &site);

// What the reason for a greyed button is read from, beside the user's rights.
struct GreyedFacts
{
    bool useReleaseOrders = false;
    bool usePickingOrders = false;
    bool palletTags = false; // the warehouse uses outbound pallet tags
    QString status;          // the order's status line
};

// Why a greyed button of the order form is greyed, for its tooltip: the site's setting that
// leaves it out and where it is set, a right the user lacks (`mayUse` is asked of a menu key
// only when it matters), the warehouse's pallet tags, or the order's state; empty when no reason
// is known.
QString greyedReason(int button, const GreyedFacts &facts,
                     const std::function<bool(const QString &menuKey)> &mayUse);

} // namespace quiv::desk::orders
