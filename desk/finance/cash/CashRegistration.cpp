/*
 * Connects the cash receipt screens to the desk shell: registration stores factories and menu
 * handlers, and nothing opens until one of them is called. The receipts command gets a kept list
 * window, whose tabs run nested queries over deposits, checks and applied rows, and refreshes its
 * look before showing it. The deposit form and the finance charge form are built on demand from
 * the client context's current services. The stored handlers hold the context by reference, so it
 * must outlive them.
 */
#include "dataserver/DataServerError.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/gl/GLLookups.h"
#include "desk/common/ClientContext.h"
#include "desk/common/EntryForm.h"
#include "desk/common/FrontFrame.h"
#include "desk/common/KeptWindows.h"
#include "desk/common/Reports.h"
#include "desk/common/SelectedForm.h"
#include "desk/common/Services.h"
#include "desk/common/WindowRegistration.h"
#include "desk/finance/cash/ARQueries.h"
#include "desk/finance/cash/ARToGLRun.h"
#include "desk/finance/cash/Registration.h"
#include "desk/finance/cash/frmARDeposit.h"
#include "desk/finance/cash/frmFinanceCharge.h"
#include "desk/lists/PickList.h"
#include "desk/lists/frmSearch.h"
#include "desk/shell/ContextCommands.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/MenuCommands.h"
#include "grid/BandTreeModel.h"

#include <QCoreApplication>
#include <QPointer>

namespace quiv::desk::finance::cash {
namespace {

// The name the cash receipt list is kept under.
const QString kCashReceipts = QStringLiteral("Cash Receipts");

CashServices cashServices(common::ClientContext &context)
{
    const common::Services s = context.services();
    // The values are matched by position: the members of CashDesk come first, then
    // transDatesOverride, today and pickList. Reordering either struct means reordering this list.
    // The pick list lambda keeps its own copy of the services because the local one ends with this
    // call.
    return {
        s.data,
        &s.dlg(),
        s.userName,
        s.warehouseID,
        s.transDatesOverride,
        QDate::currentDate(),
        [s](const QString &name, const QString &sql) { return lists::ShowPickList(s, name, sql); }};
}

// The three levels of the list: deposits, their checks and the rows that apply each check.
QString cashReceiptsSQL(int tab, bool grantsProjects, const QDate &today)
{
    // One filter serves all three levels, so a deposit, its checks and their applied rows are
    // chosen by the same tab and day. The inner RELATE ties applied rows to a check by date,
    // deposit, check number and agency; the outer one ties checks to a deposit by date, number and
    // cash account.
    const QString f = cashReceiptsFilter(tab, today);
    return QStringLiteral("SHAPE {") + ARListSQL(QStringLiteral("ARDeposit"), f, false, today)
           + QStringLiteral("} AS Deposit APPEND (( SHAPE {")
           + ARListSQL(QStringLiteral("ARDepositChecks"), f, false, today)
           + QStringLiteral("} AS Checks APPEND ({")
           + ARListSQL(QStringLiteral("ARDepositApply"), f, grantsProjects, today)
           + QStringLiteral("} AS Apply RELATE 'Deposit Date' TO 'DateID', 'Deposit No' TO "
                            "'DepositID', 'Check No' TO 'CheckID', 'AgencyID' TO 'AgencyID') AS "
                            "Apply) RELATE 'Deposit Date' TO 'Deposit Date', 'Deposit No' TO "
                            "'Deposit No', 'Cash Account' TO 'Cash Account') AS Checks ");
}

} // namespace

void lookOfCashReceipts(grid::BandTreeModel &tree, PgConnection &c)
{
    // A posted row shows a ticked box.
    tree.setCheckBoxColumn(QStringLiteral("ARClosed"));
    // The payment rows name their ledger grant and project, read afresh at every opening.
    const bool grantsProjects = gl::Use_GLGrantsProjects(c);
    for (const auto &[list, column] :
         {std::pair{"GLGrants", "Grant"}, std::pair{"GLProjects", "Project"}}) {
        QString name = QString::fromLatin1(list);
        gl::ValueList items;
        if (grantsProjects) {
            try {
                items = gl::ledgerValueList(c, name);
            } catch (const DataServerError &) {
                // A list that cannot be read leaves the keys shown.
            }
        }
        // Runs for both columns even when the ledger has no grants and projects or the read
        // failed; the column then gets an empty list.
        tree.setColumnValueList(QString::fromLatin1(column), items);
    }
}

namespace {

void Show_CashReceipts(common::ClientContext &context)
{
    const lists::SearchServices services = lists::searchServices(context);
    services.setPointer(true);
    // Lets the changed pointer show before the queries below block the event loop.
    QCoreApplication::processEvents();
    lists::frmSearch *w = services.keptWindows().keep<lists::frmSearch>(kCashReceipts, [&] {
        auto *made = new lists::frmSearch(services);
        lists::ListProperties l = made->logic().list();
        // Read inside the factory, so the tabs' queries keep the day on which the window was made.
        const QDate today = QDate::currentDate();
        const bool grantsProjects = gl::Use_GLGrantsProjects(services.dataServer().connection());
        l.PassName = QStringLiteral("Cash Receipts");
        l.PassColID = QStringLiteral("Deposit No");
        l.PassCAP = {QStringLiteral("Unposted Deposits"), QStringLiteral("90 Days"),
                     QStringLiteral("91-180 Days"), QStringLiteral("180-365 Days")};
        // Parallel to PassCAP: the tab number passed is the caption's index, so tab 2 fills
        // "91-180 Days".
        l.PassSQL = {
            cashReceiptsSQL(0, grantsProjects, today), cashReceiptsSQL(1, grantsProjects, today),
            cashReceiptsSQL(2, grantsProjects, today), cashReceiptsSQL(3, grantsProjects, today)};
        l.PassConnect = services.connectData;
        l.PassForm = QStringLiteral("frmARDeposit");
        made->logic().setList(std::move(l));
        return made;
    });
    const char *const captions[] = {"   &1 Unposted", "   &2 90 Days", "   &3 180 Days",
                                    "   &4 365 Days", "   &New Deposit"};
    for (int i = 0; i < 5; ++i)
        w->setAction(i, true, QString::fromLatin1(captions[i]));
    // A kept window that already has a parent is not hosted a second time.
    if (!w->parentWidget())
        services.registry().host(w);
    // Done outside the factory, so a kept window also gets current grant and project names.
    lookOfCashReceipts(*w->treeModel(), services.dataServer().connection());
    common::showInFront(w, [w] { w->Setup_Grid(); });
    services.setPointer(false);
}

} // namespace

void registerCashReceipts(common::ClientContext &context)
{
    // The reference matters: its address is captured below, so the registered object must live as
    // long as that service.
    const auto &deposit = common::registerSelectedWindow<frmARDeposit>(
        context, QStringLiteral("frmARDeposit"),
        [&context] { return new frmARDeposit(context, cashServices(context)); });
    common::registerSingleWindow<frmFinanceCharge>(
        context, {QStringLiteral("frmFinanceCharge")},
        [&context] {
            // Read when the form is built, so it gets the user and warehouse of that moment, not
            // those at registration.
            const common::Services s = context.services();
            return new frmFinanceCharge(context, {s.data, &s.dlg(), s.userName, s.warehouseID});
        },
        [](frmFinanceCharge &, const OpenRequest &) { return true; });
    addContextServices([window = &deposit](ContextServices &s) {
        // True when no deposit form exists or it is hidden; only a visible form can answer false,
        // through agencyChosen.
        s.depositAgencyChosen = [window](long agencyID) {
            frmARDeposit *shown = window->current();
            return !shown || !shown->isVisible() || shown->agencyChosen(agencyID);
        };
    });
    MenuCommands &commands = context.menu();
    commands.add(QStringLiteral("mnuActionsOPCash"), [&context] { Show_CashReceipts(context); });
    commands.add(QStringLiteral("mnuActionsFinCharges"),
                 [&context] { context.forms().open(QStringLiteral("frmFinanceCharge")); });
    commands.add(QStringLiteral("mnuActionsARToGL"), [&context] { Post_ARToGL(context); });
}

} // namespace quiv::desk::finance::cash
