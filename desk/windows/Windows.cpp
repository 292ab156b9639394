/*
 * Connects the client's feature folders to one client context. registerWindows calls the
 * registration functions of each area with that context, and receiptHooks supplies the receipt
 * form with the shared receipt routines. wireHooks ties together parts that do not call each other
 * directly: the code watch with the business connection, and the product inquiry with the receipt
 * statements. The lambdas made here keep a reference to the context and ask it for its services
 * when they run, so the context has to outlive whatever holds them.
 */
#include "desk/windows/Windows.h"

#include "dataserver/facade/clsDataServer.h"
#include "desk/agencies/Registration.h"
#include "desk/agencies/inventory/Registration.h"
#include "desk/agencies/limits/frmLimit.h"
#include "desk/agencies/lists/AgencyLists.h"
#include "desk/agencies/schedule/Registration.h"
#include "desk/agencies/signin/frmAgencySignIn.h"
#include "desk/batch/Registration.h"
#include "desk/common/ClientContext.h"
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
#include "desk/shell/Registration.h"
#include "desk/windows/ProgramServices.h"

namespace quiv::desk::windows {
namespace {

// The receipt form's workflow buttons run the shared receipt routines.
receiving::ReceiptHooks receiptHooks(common::ClientContext &context)
{
    // Each hook calls receiptServices(context) anew, so it works with the services of the moment
    // the button is pressed and not with those of registration. The form's qint64 numbers are cast
    // to the long that the routines take.
    receiving::ReceiptHooks h;
    h.confirmReceipt = [&context](qint64 logID, const QDateTime &when) {
        receiving::Confirm_Receipt(receiving::receiptServices(context), long(logID), when);
    };
    // Only LogID is taken from the purchase order, so the recordset must stand on the order's row
    // when the hook is called.
    h.createPreReceipt = [&context](const Recordset &purchaseOrder) {
        return receiving::Create_PreReceipt(
            receiving::receiptServices(context),
            long(purchaseOrder.Fields(QStringLiteral("LogID")).toLong()));
    };
    // Passes the receipt's number alone; the form hands over none of its other data.
    h.sendReceiptEMail = [&context](qint64 logID) {
        receiving::SendReceiptEMail(receiving::receiptServices(context), long(logID));
    };
    h.createOrderFromReceipt = [&context](const QString &mode, qint64 logID, const QDateTime &when,
                                          qint64 agencyID, int confirm, const QString &text) {
        // The routine gets a copy of its own, because `text` is const. Whatever it does to the
        // notes stays in this copy and does not come back to the form.
        QString notes = text;
        // The form's confirm is a number and the routine takes a yes or no: 0 is no, any other
        // value, -1 included, is yes.
        return receiving::Create_OrderFromReceipt(receiving::receiptServices(context), mode,
                                                  long(logID), when, long(agencyID), confirm != 0,
                                                  notes);
    };
    return h;
}

} // namespace

// Hands the same context to each registration, one folder after another. A window or hook whose
// registration function is not called here, directly or through one of these functions, is not
// registered by this function.
void registerWindows(common::ClientContext &context)
{
    // Adds the launch commands and the menu tree, whose services are built from the program-wide
    // values at the time of use.
    registerShellCommands(context);

    // This block adds hooks for searching and for the context menu as well as lists, so it is more
    // than a set of windows.
    lists::registerPickLists(context);
    lists::registerUserDefined(context);
    lists::registerSearchHooks(context);
    lists::registerContextHooks(context);
    lists::registerReportGroups(context);

    products::registerProductList(context);
    products::registerProductForm(context);
    products::registerProductLabel(context);
    products::recall::registerRecallList(context);
    products::recall::registerRecallForm(context);
    products::transform::registerTransformForm(context);
    products::phyinv::registerPhyInv(context);
    products::invsetup::registerInventorySetup(context);

    agencies::registerAgencyForm(context);
    agencies::lists::registerAgencyLists(context);
    agencies::limits::registerLimitWindows(context);
    agencies::schedule::registerScheduleWindow(context);
    agencies::signin::registerAgencySignIn(context);
    agencies::inventory::registerAgencyInventory(context);

    donors::registerDonorForm(context);
    donors::registerDonorList(context);
    donors::relations::registerRelations(context);
    donors::letters::registerLetters(context);
    donors::fooddrives::registerFoodDriveList(context);
    donors::fooddrives::registerFoodDriveForm(context);

    finance::grants::registerOrderGrantForm(context);
    finance::grants::registerGrantList(context);
    finance::grants::registerGrantForm(context);
    finance::cash::registerCashReceipts(context);

    // The order lists, forms and credit hooks lie directly in the orders namespace although their
    // headers come from several folders; the other parts have namespaces of their own.
    orders::registerOrderForm(context);
    orders::registerOrderLists(context);
    orders::registerCreditHooks(context);
    orders::registerOnlineOrderList(context);
    orders::line::registerOrderMiscForm(context);
    orders::line::registerOrderLineForm(context);
    orders::foodbox::registerBOMForm(context);
    orders::foodbox::registerFBOForm(context);
    orders::foodbox::registerFoodBoxLists(context);
    orders::foodbox::registerFoodBoxStock(context);
    orders::recurring::registerROForm(context);
    orders::recurring::registerROList(context);

    // The receipt form is the one registration here that takes a second argument. Its hooks are
    // built at this point, but the services they use are fetched only when they are called.
    receiving::registerReceiptForm(context, receiptHooks(context));
    receiving::registerReceiptLineForm(context);
    receiving::registerReceiptLists(context);
    receiving::registerMealConnectMenu(context);
    receiving::placement::registerPalletInquiry(context);
    receiving::placement::registerPlacementForm(context);
    receiving::placement::registerProductMove(context);
    receiving::transfer::registerTransferForm(context);

    queries::registerUserQueries(context);
    batch::registerBatchActions(context);
}

// Sets up links between areas through functions handed over at run time, so that neither side has
// to include the other's headers.
void wireHooks(common::ClientContext &context)
{
    // The setup codes are followed on the signed-in user's business connection: looked at when
    // the user comes back to the program and before a form opens.
    common::CodeWatch &codes = context.codeWatch();
    // The watch gets a way to find the connection, not the connection itself, because the data
    // server may be absent, closed or replaced between two looks. In the first two cases the
    // function returns null.
    codes.setConnection([&context]() -> PgConnection * {
        clsDataServer *data = context.services().data;
        // The pointer belongs to the data server and is good only as long as that server lives,
        // which is why it is asked for each time.
        return data && data->isOpen() ? &data->connection() : nullptr;
    });
    // Comes after setConnection, so the watch already knows where to find its connection when the
    // first activation arrives.
    codes.lookOnActivation();
    // The product inquiry lists a product's placements through the receipt statements.
    products::setReceiptSQL(
        context, [&context](const QString &key, long donorID, long logID, long productID) {
            // The data server is taken from the context at each call, so a statement is built with
            // the server in use at that time. The key and the three numbers go through unchanged
            // and in the same order.
            return receiving::Get_ReceiptSQL(context.services().dataServer(), key, donorID, logID,
                                             productID);
        });
}

} // namespace quiv::desk::windows
