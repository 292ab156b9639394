#pragma once

#include "dataserver/ServersFwd.h"

#include <QDate>
#include <QString>

#include <functional>

namespace quiv::console::purge {

// What the two commands take from the program.
struct Services
{
    clsDataServer *data = nullptr;
    Dialogs *dialogs = nullptr;
    QString userName; // the administrator, named in the record locks the purge takes
    // The main window's caption, the progress line of both commands; called on its thread.
    std::function<void(const QString &)> setCaption;
    // Puts the main window into its normal state (neither minimised nor maximised).
    std::function<void()> showNormal;
    std::function<QDate()> today; // empty: the workstation's date
    qsizetype slice = 0;          // rows per transaction; 0: the commands' own
};

// A date the administrator typed, as text::readDate reads it, the time of day dropped;
// invalid when the text is no date.
QDate typedDate(const QString &text);

// Actions > Set Products Inactive: every active product last shipped on or before a typed
// date, with nothing on hand and neither a receipt nor an order after that date, becomes
// inactive; the typed date is a whole day, a time on it is on or before it. The products go a
// slice at a time, each slice one transaction: a cancel or a failure keeps the slices done, and
// a second run finishes the work. The closing message counts the products set inactive.
void SetProductsInactive(const Services &services);

// Actions > Purge Order/Receipts: after a question and a typed date, deletes picked-up orders
// with nothing to pay, then receipts whose stock all went to orders that no longer exist, then
// expired limits, each with its rows in one transaction. An order or receipt another user has
// open (a record lock) stays. The final message counts what went and what stayed because it
// was open. The typed date is a whole day. Grant applications, audit rows and the placements'
// order line keys of purged orders stay.
void PurgeDatabase(const Services &services);

} // namespace quiv::console::purge
