#pragma once

#include "desk/batch/BatchFrame.h"

#include <QList>

// The single commands of the Actions menu: the donor receipt print runs, the agency sign-in by
// card, the transaction period dates and the membership-fee orders.
namespace quiv::desk::batch {

// ---- Print runs of the receipt documents not printed yet
enum class ReceiptDocument { DonorReceipt, Notice, BlueReceipt };
// Prints every document of the kind not printed yet in one report and, when the clerk says it
// printed correctly, marks exactly those receipts printed.
void Print_ReceiptDocuments(const BatchServices &s, ReceiptDocument kind);

// ---- Agency sign-in
// Asks for a card number or agency reference, finds the agency and its card and signs it in.
void Agency_SignIn(const BatchServices &s);
// Signs the agency in with the card once a day (refused while suspended or inactive), then
// shows its sign-in view.
void Check_AgencySignIn(const BatchServices &s, long agencyID, const QString &card);

// ---- Transaction period
// The dialogue that moves the close and end dates of the open period, with its audit row.
void Set_TransactionDates(const BatchServices &s);

// ---- Membership fees
// The right a membership-fee run needs: the one that charges agencies on the Actions menu.
inline const QString kMembershipFeeRight = QStringLiteral("mnuActionsFinCharges");
// One membership-fee order with its one fee line per agency (an agency listed twice gets two),
// the fee rounded to the cent (a negative one too), the order's and agency's balances following
// it. The whole run is one transaction: it raises, and writes no order at all, when the user
// lacks the right, the period is closed, the "MEMFEE" charge is missing or any write fails; the
// number of orders written otherwise.
int Apply_MembershipFee(const BatchServices &s, const QList<long> &agencies, double fee);

} // namespace quiv::desk::batch
