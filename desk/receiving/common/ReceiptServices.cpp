#include "desk/receiving/common/ReceiptServices.h"

#include "dataserver/Recordset.h"
#include "dataserver/clsDataServer.h"
#include "desk/lists/PickList.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/Globals.h"

namespace quiv::desk::receiving {

Recordset foodBankRow(const common::Services &s)
{
    Recordset r;
    s.dataServer().GetRst_Static(
        QStringLiteral("SELECT * FROM tblFoodBank ORDER BY FoodBankID LIMIT 1"), r);
    return r;
}

namespace {
// The order workflow's confirmation, set by the folder that builds it.
std::function<bool(long, long, const QDateTime &)> &confirmHook()
{
    static std::function<bool(long, long, const QDateTime &)> hook;
    return hook;
}
} // namespace

void setConfirmAnOrder(std::function<bool(long, long, const QDateTime &)> confirm)
{
    confirmHook() = std::move(confirm);
}

ReceiptServices receiptServicesFromGlobals()
{
    ReceiptServices s;
    s.common = common::fromGlobals();
    s.transDatesOverride = g().gTransDatesOverride;
    s.confirmOrder = confirmHook();
    s.openOrder = [](long orderID) {
        OpenRequest r;
        r.selected = Variant(qint64(orderID));
        FormRegistry::instance().open(QStringLiteral("frmOrder"), r);
    };
    s.pickList = [](const QString &name, const QString &sql) {
        return lists::ShowPickList(name, sql);
    };
    return s;
}

} // namespace quiv::desk::receiving
