#pragma once

#include <QString>

// The statements of the agency list windows.
namespace quiv::desk::agencies::lists {

// The active agencies: every one on a "KELM" site, otherwise those without a parent agency.
QString activeAgenciesSQL(const QString &customerType);
QString inactiveAgenciesSQL();
// One row per agency whose confirmed orders leave a balance, with the ageing columns.
QString receivableAgenciesSQL();
QString activeAgenciesAllFieldsSQL();
// The user-defined group values of one agency.
QString agencyUserGroupsSQL(long agencyID);

// One row per agency over the orders `condition` selects whose balances do not sum to 0: its
// reference, name, top agency (its parent, or itself), credit limit, total due and ageing sums
// by the days since pickup.
QString openSummaryByAgencySQL(const QString &condition);

// One row per top agency (an agency's parent, or itself) over the orders `condition` selects:
// AgencyID (the top agency), the total due and the ageing sums.
QString openSummarySQL(const QString &condition);
// Every order whose balance is not 0, with its charges, grants, payments and balance.
QString openOrdersSQL();
// The grants on the orders' lines and misc charges and the orders' payments, one list.
QString orderPaymentsSQL();
// The open items of an agency in four levels: top agency, its agencies with confirmed open
// orders, their open orders, each order's grants and payments.
QString agencyOpenItemsSQL(long agencyID);
// The agency's invoices, grants and payments of its own orders, one flat list.
QString agencyLedgerSQL(long agencyID);

} // namespace quiv::desk::agencies::lists
