#pragma once

// Writes to receipt lines and their placement rows that move no stock: the receipt of a
// pre-receipt, the flags of files and tags sent, a product's new unit weight, and the
// clearing of empty placement rows.
#include "dataserver/ServersFwd.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <optional>

namespace quiv::stock {

// Locks a pre-receipt's header for its receipt; its donor (0 for none), nothing when it is no
// longer a pre-receipt. A step of the caller's running transaction.
std::optional<qint64> lockPreReceipt(PgConnection &c, qint64 logID);
// Makes the pre-receipt a receipt: its lines' sums and the products' availability, and the
// lines received at `received`, entered at `enteredAt` of the caller's clock or, without one,
// at the server's clock. A step of the caller's running transaction.
void receivePreReceipt(PgConnection &c, qint64 logID, const QDateTime &received,
                       const std::optional<QDateTime> &enteredAt);
// Marks sent to the national network those of these receipt lines (receipt, product and
// category keys side by side) not marked yet. A step of the caller's running transaction.
void markBlueReceiptsSent(PgConnection &c, const QList<qint64> &logIDs,
                          const QList<qint64> &productIDs, const QList<qint64> &categoryIDs);
// Clears the "print pallet tag" flag of every line of the receipt, or of these receipt lines.
void clearPalletTagFlags(PgConnection &c, qint64 logID);
void clearPalletTagFlags(PgConnection &c, const QList<qint64> &logIDs,
                         const QList<qint64> &productIDs, const QList<qint64> &categoryIDs);
// Gives a product a new unit weight, and with it the placement rows and receipt lines of a
// product that follows its unit weight (not mixed, not distributed by the pound), the sums of
// those lines and the original weight of its receipts' lines. One transaction; a failure is
// raised under the data server's source and leaves nothing changed.
void setProductWeight(DataServerCore &ds, long productID, double unitWeight);
// Deletes the empty placement rows that are committed to nothing and whose receipt, receipt
// line or row no one holds open; the rows deleted.
qint64 removeEmptyPlacements(PgConnection &c);

} // namespace quiv::stock
