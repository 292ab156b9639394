#include "database/routines/CreatorSteps.h"
#include "database/routines/Creators.h"
#include "database/routines/UserQueryViewsInternal.h"

#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"

#include <functional>

namespace quiv::routines {

namespace uq {

// Rows dated before this many days ahead of the upgrade are left out of the dated views.
constexpr int kDateWindowDays = 547;

ViewContext makeViewContext(const RoutineContext &ctx)
{
    ViewContext vc;
    vc.kelm = ctx.customerType == QLatin1String("KELM");
    vc.wlb = ctx.customerType == QLatin1String("WLB");
    vc.useBarCode = ctx.useBarCode;
    const QDate day = ctx.upgradeDate.isValid() ? ctx.upgradeDate : QDate::currentDate();
    vc.cutoff = sql::date(day.addDays(-kDateWindowDays));
    vc.userTable = sql::identifier(ctx.systemSchema) + QStringLiteral(".tblUser");
    vc.sysID = sql::number(qint64(ctx.sysID));
    return vc;
}

} // namespace uq

CreatorResult CreateUserQueryViews(PgConnection &conn, const RoutineContext &ctx)
{
    using namespace uq;
    const ViewContext vc = makeViewContext(ctx);
    CreatorResult result;

    // One block per view, in the upgrade's fixed order; each template follows its view.
    struct Block
    {
        const char *view;  // nullptr: template only
        std::function<QString()> body; // empty: a retired view, dropped only
        int templateID;    // 0: none
    };
    const Block blocks[] = {
        {"uqryAllocations", [&] { return uqryAllocations(vc); }, 20},
        {"uqryReceipt_To_Order", [&] { return uqryReceiptToOrder(vc); }, 19},
        {"uqryAgency_Stats", [&] { return uqryAgencyStats(vc); }, 18},
        {"uqryOrderDetailswoDates", [] { return uqryOrderDetailsWoDates(); }, 0},
        {"uqryOrder_DetailsWCosts", [&] { return uqryOrderDetailsWCosts(vc); }, 17},
        {"uqryAgency_Contacts", [] { return uqryAgencyContacts(); }, 16},
        {"uqryGrants_Agencies", [] { return uqryGrantsAgencies(); }, 15},
        {"uqryInventory", [&] { return uqryInventory(vc); }, 14},
        {"uqryInventory_AdjustmentsWODates",
         [&] { return uqryInventoryAdjustments(vc, false); }, 0},
        {"uqryInventory_Adjustments", [&] { return uqryInventoryAdjustments(vc, true); }, 13},
        {"uqryOrder_Details", [&] { return uqryOrderDetails(vc); }, 12},
        {"uqryPhysInvHist", [] { return uqryPhysInvHist(); }, 11},
        {"uqryAgency_ProdCats", [] { return uqryAgencyProdCats(); }, 10},
        // The user-defined field creator makes this template's view later in the run.
        {nullptr, nullptr, 9},
        {"uqryReceiptDetailwoDates", [&] { return uqryReceiptsReceiptDet(vc, false); }, 0},
        {"uqryReceipts_ReceiptDet", [&] { return uqryReceiptsReceiptDet(vc, true); }, 8},
        {"uqryOrders_Basic", [] { return uqryOrdersBasic(); }, 6},
        {"uqryProducts_Basic", [&] { return uqryProductsBasic(vc); }, 5},
        {"qrySAgency", [] { return qrySAgency(); }, 0},
        {"qrySDonor", [] { return qrySDonor(); }, 0},
        {"uqryReceipts_Receipts", [&] { return uqryReceiptsReceipts(vc); }, 4},
        {"uqryGrants_Basic", [] { return uqryGrantsBasic(); }, 3},
        {"uqryDonors_Basic", [&] { return uqryDonorsBasic(vc); }, 1},
        {"uqryAgency_Address", nullptr, 0},
        {"uqryAgency_Basic", [&] { return uqryAgencyBasic(vc); }, 2},
        {"uqryAgency_MembershipFee", [] { return uqryAgencyMembershipFee(); }, 7},
    };

    QList<Routine> views;
    for (const Block &b : blocks)
        if (b.view && b.body)
            views << viewOf(QString::fromLatin1(b.view), b.body());
    qsizetype next = 0;
    for (const Block &b : blocks) {
        if (b.view) {
            const QString name = QString::fromLatin1(b.view);
            if (b.body)
                replaceRoutine(conn, views, next++, result);
            else
                runUnit(conn, name, QStringLiteral("DROP VIEW IF EXISTS ") + name, result);
        }
        if (b.templateID)
            writeTemplate(conn, b.templateID, vc, result);
    }
    return result;
}

} // namespace quiv::routines
