#pragma once

#include "desk/lists/SearchLogic.h"

class QWidget;

namespace quiv::desk::lists {
class frmSearch;
}
namespace quiv::grid {
class GridView;
}

namespace quiv::desk::finance::grants {

// Money columns as currency, date columns as MM/dd/yyyy: how the grant windows show amounts.
void showMoneyAndDates(grid::GridView &grid);

// The statements of the grant list's views.
QString activeGrantsSQL(bool active);
QString grantsAndAgenciesSQL();
QString agencyGrantsSQL(long agencyID, const QDate &today);
QString grantAgenciesSQL(long grantID);

// The one grant list of the run: mode empty (the active grants), "AgencyGrants" (the grants of
// agency `key`), "GrantAgencys" (the agencies and use of grant `key`) or "GrantInquiry" (grant
// `key`). Its rows and its New button open "frmGrant".
lists::frmSearch *ShowGrantList(const lists::SearchServices &services, const QString &mode = {},
                                long key = 0, QWidget *parent = nullptr);

} // namespace quiv::desk::finance::grants
