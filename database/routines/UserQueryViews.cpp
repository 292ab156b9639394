#include "database/routines/CreatorSteps.h"
#include "database/routines/Creators.h"
#include "database/routines/UserQueryViewsInternal.h"

#include "dataserver/PgConnection.h"

namespace quiv::routines {

// The search views and the user-query views over agencies, donors, grants, products, stock,
// receipts and orders (sql/userquery), each followed by the query template that reads it.
//
// Portal passwords (tblAgency.WEBPassword, tblAgencyContact.OnlinePassword) stay out of every
// view: these views feed merge files and a query tool open to every user. Code names are
// looked up with outer joins, so a row with an unset or unknown code is still listed.
CreatorResult CreateUserQueryViews(PgConnection &conn, const RoutineContext &ctx)
{
    const TemplateValues run = runValues(ctx);
    uq::ViewContext vc;
    vc.kelm = run.flags.value(QStringLiteral("kelm"));
    vc.wlb = run.flags.value(QStringLiteral("wlb"));
    CreatorResult result;

    // One block per view, in the upgrade's fixed order; each template follows its view.
    enum Kind { Plain, Dated, Undated, Retired, TemplateOnly };
    struct Block
    {
        const char *view;
        Kind kind;
        const char *file; // nullptr: the view's own name
        int templateID;   // 0: none
    };
    const Block blocks[] = {
        {"uqryAllocations", Plain, nullptr, 20},
        {"uqryReceipt_To_Order", Plain, nullptr, 19},
        {"uqryAgency_Stats", Plain, nullptr, 18},
        {"uqryOrderDetailswoDates", Undated, "uqryOrder_DetailsWCosts", 0},
        {"uqryOrder_DetailsWCosts", Dated, "uqryOrder_DetailsWCosts", 17},
        {"uqryAgency_Contacts", Plain, nullptr, 16},
        {"uqryGrants_Agencies", Plain, nullptr, 15},
        {"uqryInventory", Plain, nullptr, 14},
        {"uqryInventory_AdjustmentsWODates", Undated, "uqryInventory_Adjustments", 0},
        {"uqryInventory_Adjustments", Dated, "uqryInventory_Adjustments", 13},
        {"uqryOrder_Details", Plain, nullptr, 12},
        {"uqryPhysInvHist", Plain, nullptr, 11},
        {"uqryAgency_ProdCats", Plain, nullptr, 10},
        // The user-defined field creator makes this template's view later in the run.
        {nullptr, TemplateOnly, nullptr, 9},
        {"uqryReceiptDetailwoDates", Undated, "uqryReceipts_ReceiptDet", 0},
        {"uqryReceipts_ReceiptDet", Dated, "uqryReceipts_ReceiptDet", 8},
        {"uqryOrders_Basic", Plain, nullptr, 6},
        {"uqryProducts_Basic", Plain, nullptr, 5},
        {"qrySAgency", Plain, nullptr, 0},
        {"qrySDonor", Plain, nullptr, 0},
        {"uqryReceipts_Receipts", Plain, nullptr, 4},
        {"uqryGrants_Basic", Plain, nullptr, 3},
        {"uqryDonors_Basic", Plain, nullptr, 1},
        {"uqryAgency_Address", Retired, nullptr, 0},
        {"uqryAgency_Basic", Plain, nullptr, 2},
        {"uqryAgency_MembershipFee", Plain, nullptr, 7},
    };

    QList<Routine> views;
    for (const Block &b : blocks) {
        if (b.kind == Retired || b.kind == TemplateOnly)
            continue;
        const QString name = QLatin1String(b.view);
        TemplateValues v = run;
        if (b.kind != Plain)
            v.set(QStringLiteral("VIEW"), name).flag(QStringLiteral("dated"), b.kind == Dated);
        views << routineFrom(Routine::Kind::View, name, QStringLiteral("userquery"),
                             b.file ? QLatin1String(b.file) : name, v);
    }
    qsizetype next = 0;
    for (const Block &b : blocks) {
        if (b.kind == Retired) {
            const QString name = QLatin1String(b.view);
            runUnit(conn, name, QStringLiteral("DROP VIEW IF EXISTS ") + name, result);
        } else if (b.kind != TemplateOnly) {
            replaceRoutine(conn, views, next++, result);
        }
        if (b.templateID)
            uq::writeTemplate(conn, b.templateID, vc, result);
    }
    return result;
}

} // namespace quiv::routines
