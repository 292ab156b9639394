#pragma once

// Shared by the files of the user-query creator; not part of the library's interface.

#include "database/routines/Creators.h"

#include <QString>

namespace quiv::routines::uq {

// What the view texts of one run depend on, already in SQL form.
struct ViewContext
{
    bool kelm = false;       // customer type "KELM" (exact)
    bool wlb = false;        // customer type "WLB" (exact)
    bool useBarCode = false;
    QString cutoff;          // date literal 547 days before the upgrade day
    QString userTable;       // the system schema's user table, quoted
    QString sysID;           // connection key as a number literal

    bool standard() const { return !kelm && !wlb; }
};

ViewContext makeViewContext(const RoutineContext &ctx);

// Replaces query template `id`, its pick-list rows and its standard query.
void writeTemplate(PgConnection &conn, int id, const ViewContext &vc, CreatorResult &result);

// View bodies (the SELECT after AS).
QString qrySAgency();
QString qrySDonor();
QString uqryAgencyBasic(const ViewContext &vc);
QString uqryAgencyMembershipFee();
QString uqryAgencyContacts();
QString uqryAgencyProdCats();
QString uqryAgencyStats(const ViewContext &vc);
QString uqryDonorsBasic(const ViewContext &vc);
QString uqryGrantsBasic();
QString uqryGrantsAgencies();

QString uqryProductsBasic(const ViewContext &vc);
QString uqryInventory(const ViewContext &vc);
QString uqryInventoryAdjustments(const ViewContext &vc, bool dated);
QString uqryPhysInvHist();
QString uqryAllocations(const ViewContext &vc);

QString uqryReceiptsReceipts(const ViewContext &vc);
QString uqryReceiptsReceiptDet(const ViewContext &vc, bool dated);
QString uqryReceiptToOrder(const ViewContext &vc);
QString uqryOrdersBasic();
QString uqryOrderDetails(const ViewContext &vc);
QString uqryOrderDetailsWCosts(const ViewContext &vc);
QString uqryOrderDetailsWoDates();

} // namespace quiv::routines::uq
