#pragma once

#include <QDate>
#include <QString>

namespace quiv::desk::finance::cash {

// The receivables statements by key, for the cash-receipts list and the agency windows.
// `filter` is a condition without WHERE built only from column names and literals of the SQL
// helpers; `grantsProjects` adds the ledger grant and project to "ARDepositApply"; `today` dates
// the aging. An unknown key (letter case counts) gives the empty text.
//
// Columns by key: "ARDeposit", "ARDepositChecks", "ARDepositApply", "AROpenSummary",
// "AROpenSummaryAgency", "AROpenOrders", "ARGrantPayDet", "ARGrantPayMisc", "AROtherPay",
// "ARLedgerOrder", "ARLedgerGrantOrder", "ARLedgerGrantMisc", "ARLedgerPayment".
QString ARListSQL(const QString &key, const QString &filter, bool grantsProjects,
                  const QDate &today);

// The filter of a tab of the cash-receipts list: 0 unposted, 1 posted in the last 90 days, 2
// in the 91 to 180 days before, 3 in the 181 to 365 days before.
QString cashReceiptsFilter(int tab, const QDate &today);

} // namespace quiv::desk::finance::cash
