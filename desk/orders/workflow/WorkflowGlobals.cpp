#include "desk/lists/PickList.h"
#include "desk/orders/workflow/OrderWorkflow.h"
#include "desk/shell/Globals.h"

namespace quiv::desk::orders {

OrderWorkflow::Services OrderWorkflow::fromGlobals()
{
    Services s;
    s.common = common::fromGlobals();
    s.transDatesOverride = g().gTransDatesOverride;
    s.pickList = [](const QString &name, const QString &sql) {
        return lists::ShowPickList(name, sql);
    };
    return s;
}

} // namespace quiv::desk::orders
