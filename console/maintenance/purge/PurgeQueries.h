#pragma once

#include <QString>

// The statements of the product inactivation and of the purge. The cut-off is midnight at the
// start of the typed day: a value not later than it is on or before the cut-off, a time later
// on that day is after it. In a slice's statements the keys are $1 (an integer array) and the
// cut-off $2.
namespace quiv::console::purge::queries {

// Active products last shipped on or before the cut-off ($1).
extern const QString kInactiveCandidates;
// Sets inactive those of the slice that still qualify and have nothing on hand, no receipt
// after the cut-off and no order picked up (or to be) after it.
extern const QString kSetInactive;

// Picked-up orders with nothing to pay, picked up on or before the cut-off ($1).
extern const QString kOrders;
// Receipts of every kind dated on or before the cut-off ($1).
extern const QString kReceipts;
// Limits that expired on or before the cut-off ($1).
extern const QString kLimits;

// The record locks of the slice's keys that nobody holds, taken for the run ($2: the lock
// name, $3: the user): the keys come back.
extern const QString kTakeLocks;
// The run's own locks of the keys $1 given back ($2: the lock name).
extern const QString kReleaseLocks;

// Deletes the orders of the slice that still qualify, with their lines, charges, payments and
// bookings: the orders deleted come back.
extern const QString kDeleteOrders;
// Deletes the limits of the slice with their amounts: the limits deleted come back.
extern const QString kDeleteLimits;

} // namespace quiv::console::purge::queries
