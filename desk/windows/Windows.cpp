#include "desk/windows/Windows.h"

#include "dataserver/facade/clsDataServer.h"
#include "desk/agencies/Registration.h"
#include "desk/agencies/inventory/Registration.h"
#include "desk/agencies/limits/frmLimit.h"
#include "desk/agencies/lists/AgencyLists.h"
#include "desk/agencies/schedule/Registration.h"
#include "desk/agencies/signin/frmAgencySignIn.h"
#include "desk/batch/Registration.h"
#include "desk/common/CodeWatch.h"
#include "desk/donors/Registration.h"
#include "desk/donors/fooddrives/Registration.h"
#include "desk/donors/letters/Registration.h"
#include "desk/donors/relations/Registration.h"
#include "desk/finance/cash/Registration.h"
#include "desk/finance/grants/Registration.h"
#include "desk/lists/Registration.h"
#include "desk/orders/credits/Registration.h"
#include "desk/orders/foodbox/Registration.h"
#include "desk/orders/line/Registration.h"
#include "desk/orders/lists/Registration.h"
#include "desk/orders/order/Registration.h"
#include "desk/orders/recurring/Registration.h"
#include "desk/orders/review/Registration.h"
#include "desk/products/ProductList.h"
#include "desk/products/Registration.h"
#include "desk/products/invsetup/Registration.h"
#include "desk/products/phyinv/Registration.h"
#include "desk/products/recall/Registration.h"
#include "desk/products/transform/Registration.h"
#include "desk/queries/Registration.h"
#include "desk/receiving/common/ReceiptServices.h"
#include "desk/receiving/common/ReceiptToOrder.h"
#include "desk/receiving/common/Receipts.h"
#include "desk/receiving/import/Registration.h"
#include "desk/receiving/line/Registration.h"
#include "desk/receiving/lists/ReceiptViews.h"
#include "desk/receiving/lists/Registration.h"
#include "desk/receiving/placement/Registration.h"
#include "desk/receiving/receipt/ReceiptLogic.h"
#include "desk/receiving/receipt/Registration.h"
#include "desk/receiving/transfer/Registration.h"
#include "desk/shell/Globals.h"
#include "desk/shell/Registration.h"

namespace quiv::desk::windows {

void registerWindows()
{
    registerLaunchCommands();
    registerMenuTree();

    lists::registerPickLists();
    lists::registerUserDefined();
    lists::registerSearchHooks();
    lists::registerContextHooks();
    lists::registerReportGroups();

    products::registerProductList();
    products::registerProductForm();
    products::registerProductLabel();
    products::recall::registerRecallList();
    products::recall::registerRecallForm();
    products::transform::registerTransformForm();
    products::phyinv::registerPhyInv();
    products::invsetup::registerInventorySetup();

    agencies::registerAgencyForm();
    agencies::lists::registerAgencyLists();
    agencies::limits::registerLimitWindows();
    agencies::schedule::registerScheduleWindow();
    agencies::signin::registerAgencySignIn();
    agencies::inventory::registerAgencyInventory();

    donors::registerDonorForm();
    donors::registerDonorList();
    donors::relations::registerRelations();
    donors::letters::registerLetters();
    donors::fooddrives::registerFoodDriveList();
    donors::fooddrives::registerFoodDriveForm();

    finance::grants::registerOrderGrantForm();
    finance::grants::registerGrantList();
    finance::grants::registerGrantForm();
    finance::cash::registerCashReceipts();

    orders::registerOrderForm();
    orders::registerOrderLists();
    orders::registerCreditHooks();
    orders::registerOnlineOrderList();
    orders::line::registerOrderMiscForm();
    orders::line::registerOrderLineForm();
    orders::foodbox::registerBOMForm();
    orders::foodbox::registerFBOForm();
    orders::foodbox::registerFoodBoxLists();
    orders::foodbox::registerFoodBoxStock();
    orders::recurring::registerROForm();
    orders::recurring::registerROList();

    receiving::registerReceiptForm();
    receiving::registerReceiptLineForm();
    receiving::registerReceiptLists();
    receiving::registerMealConnectMenu();
    receiving::placement::registerPalletInquiry();
    receiving::placement::registerPlacementForm();
    receiving::placement::registerProductMove();
    receiving::transfer::registerTransferForm();

    queries::registerUserQueries();
    batch::registerBatchActions();
}

void wireHooks()
{
    // The setup codes are followed on the signed-in user's business connection: looked at when
    // the user comes back to the program and before a form opens.
    common::CodeWatch &codes = common::CodeWatch::instance();
    codes.setConnection([]() -> PgConnection * {
        clsDataServer *data = g().gDataServer.get();
        return data && data->isOpen() ? &data->connection() : nullptr;
    });
    codes.lookOnActivation();

    // The receipt form's workflow buttons run the shared receipt routines.
    receiving::ReceiptHooks &h = receiving::ReceiptHooks::instance();
    h.confirmReceipt = [](qint64 logID, const QDateTime &when) {
        receiving::Confirm_Receipt(receiving::receiptServicesFromGlobals(), long(logID), when);
    };
    h.createPreReceipt = [](const Recordset &purchaseOrder) {
        return receiving::Create_PreReceipt(
            receiving::receiptServicesFromGlobals(),
            long(purchaseOrder.Fields(QStringLiteral("LogID")).toLong()));
    };
    h.sendReceiptEMail = [](qint64 logID) {
        receiving::SendReceiptEMail(receiving::receiptServicesFromGlobals(), long(logID));
    };
    h.createOrderFromReceipt = [](const QString &mode, qint64 logID, const QDateTime &when,
                                  qint64 agencyID, int confirm, const QString &text) {
        QString notes = text;
        return receiving::Create_OrderFromReceipt(receiving::receiptServicesFromGlobals(), mode,
                                                  long(logID), when, long(agencyID),
                                                  confirm != 0, notes);
    };
    // The product inquiry lists a product's placements through the receipt statements.
    products::setReceiptSQL([](const QString &key, long donorID, long logID, long productID) {
        return receiving::Get_ReceiptSQL(*g().gDataServer, key, donorID, logID, productID);
    });
}

} // namespace quiv::desk::windows
