#pragma once

#include "desk/lists/SearchLogic.h"

class QWidget;

namespace quiv::desk::lists {
class frmSearch;
}

namespace quiv::desk::agencies::limits {

QString allLimitsSQL();
// The limits of an agency with its pantry-size and on-site-size amounts and their sum.
QString agencyLimitsSQL(const QString &pantrySize, const QString &onSiteSize);
// The limits of a product, each with its amounts beneath.
QString productLimitsSQL(long productID);

// The limit list in the window kept for the program run: every limit, or (modes
// "AgencyLimits", "ProductLimits") those of the agency or product `id`.
desk::lists::frmSearch *ShowLimitList(const desk::lists::SearchServices &services,
                                      const QString &mode = {}, long id = 0,
                                      QWidget *parent = nullptr);

} // namespace quiv::desk::agencies::limits
