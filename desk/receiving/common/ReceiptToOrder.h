#pragma once

#include "desk/receiving/common/ReceiptServices.h"

#include <QDateTime>
#include <QString>

namespace quiv::desk::receiving {

// The modes of a receipt-to-order run; any other text runs as kRTOManual.
inline const QString kRTOManual = QStringLiteral("RTOManual");
inline const QString kOWWAgencyPickup = QStringLiteral("OWWAgencyPickup");
inline const QString kFAOMAgencyPickup = QStringLiteral("FAOMAgencyPickup");

// Turns the free stock of one receipt into one new agency order, already selected, reviewed,
// released and picked ("RTO"): a pre-receipt is received first, every free placement row is
// committed to the order line of its product (one line per product, in the product's own
// category), and the order records the mode in EntryOrigin and the receipt in
// ReceiptToOrderLogID.
//   RTOManual: asks for the date of record and the agency, checks the period and ship-via,
//     asks before it writes; at the end offers to confirm, tells the order and opens it.
//   OWWAgencyPickup: date of record `dateRecord`, the agency whose reference follows
//     "Agency: " in the receipt's EnteredBy; no questions.
//   FAOMAgencyPickup: date of record `dateRecord`, agency `agencyID`; no questions; the order
//     is marked FAOrderImport.
// The batch modes confirm the order and the receipt when `confirm` is true. `notes` is added to
// the receipt's comment and the order's notes and comes back as the order's notes. The writing
// is one transaction, the receipt and its free rows locked, so two runs on one receipt commit
// its stock once; the questions come before it and the confirmation after it. True when the
// order was made (its key in *orderID); false after a message otherwise.
bool Create_OrderFromReceipt(const ReceiptServices &s, const QString &mode, long logID,
                             const QDateTime &dateRecord, long agencyID, bool confirm,
                             QString &notes, long *orderID = nullptr);

} // namespace quiv::desk::receiving
