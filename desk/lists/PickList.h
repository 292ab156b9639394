#pragma once

#include <QString>

class QWidget;

namespace quiv::desk::common {
struct Services;
}

namespace quiv::desk::lists {

// The pick lists as other folders call them. Each shows the shared window modally with the list
// name and query (first column ReturnID) and returns when it has closed. A list of the
// write-back table has then written its target form's control; any other list leaves the chosen
// key in gSelectedID, which is also returned (0: nothing chosen). For "Available Products" the
// caller sets gSelectedID to the order's agency first; "Location/Receipt" also sets
// gSelectedLogID.
//
// Through the services' form registry the same windows are "frmInquiry" and "frmInquiry2": create() with
// the pass properties "PassName", "PassSQL0" and "PassLookup" (one left out keeps its value from
// the previous use) gives the QDialog to exec(); the caller deletes it.
long ShowPickList(const common::Services &services, const QString &name, const QString &sql,
                  const QString &lookup = {}, QWidget *parent = nullptr);
long ShowInteropPickList(const common::Services &services, const QString &name, const QString &sql,
                         QWidget *parent = nullptr);
// "Available Products" for an order of the agency `agencyID`, shown modally: the key of the
// product chosen, 0 for none. The agency goes to the list and the choice comes back through
// the list's own key; gSelectedID is left as it was.
long ShowAvailableProducts(const common::Services &services, long agencyID, const QString &sql,
                           const QString &lookup, QWidget *parent = nullptr);

} // namespace quiv::desk::lists
