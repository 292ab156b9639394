#pragma once

// The reason codes of the adjustment journal (tblLogAdjust.AdjReasonID) that the system writes
// itself. Codes beginning with "**" are reserved for the system; the others are also codes of
// the user's list "AdjReason" that the system gives a fixed meaning.
#include <QString>

namespace quiv::adjreason {

// The received quantity of a receipt line changed; left out of the journalled weight of a
// line, of the general-ledger posting and of the balance check's adjustments.
inline const QString kReceivedQty = QStringLiteral("99");
// Stock added because a pallet assignment asked for more than the unpalletised stock.
inline const QString kAddedByAssign = QStringLiteral("**96**");
inline const QString kAddedByAssignComment = QStringLiteral("Added by Assign_PalletID");
// Stock written off by a release, or a physical-count difference.
inline const QString kWriteOff = QStringLiteral("00");
// Reconciliation row of a receipt line whose placements exceed its quantity.
inline const QString kReconcile = QStringLiteral("07");
// Weight change on the commitment of mixed product.
inline const QString kAdjustOnCommit = QStringLiteral("**AOC**");
// Stock moved between pallets or locations without change of the total.
inline const QString kMove = QStringLiteral("**Move**");
// Location move of a placement, a product move, a transformation engine's move.
inline const QString kLocationMove = QStringLiteral("**MOVE**");
// Pallet change on the placement form.
inline const QString kCombinePallets = QStringLiteral("**CP**");
// Placement changed before the receipt was printed.
inline const QString kAdjustBeforePrint = QStringLiteral("**ABP**");
// Warehouse transfer: the sending and the receiving side.
inline const QString kTransferOut = QStringLiteral("**Out**");
inline const QString kTransferIn = QStringLiteral("**In**");
inline const QString kDebitMemo = QStringLiteral("**DebitMemo**");
inline const QString kCreditMemo = QStringLiteral("**CreditMemo**");
// Product removed from a confirmed order line.
inline const QString kRemovedFromConfirmed = QStringLiteral("**94**");
// Product transformation: the FROM and the TO product.
inline const QString kTransformOut = QStringLiteral("**TOut**");
inline const QString kTransformIn = QStringLiteral("**TIn**");
// Completion of food boxes and removal of their components.
inline const QString kFoodBox = QStringLiteral("**FBO**");
// Created with the code list; written by no operation.
inline const QString kReplenishmentMove = QStringLiteral("**MOVER**");

} // namespace quiv::adjreason
