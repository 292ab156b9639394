/*
 * Builds the statements of the donor list and shows them in one kept window. Menu commands and the
 * form registry both lead to ShowDonorList, which creates the window on first use, gives it its
 * queries and row menu, then picks the active donors or a single donor and brings it to the front.
 * The row menu hands its donors to the commands through state shared in the program's services, so
 * that state must be filled before a command runs.
 */
#include "desk/donors/DonorList.h"

#include "client/ActionStrip.h"
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/ClientContext.h"
#include "desk/common/KeptWindows.h"
#include "desk/donors/Registration.h"
#include "desk/lists/InteropListLogic.h"
#include "desk/lists/ListFront.h"
#include "desk/lists/frmSearch.h"
#include "desk/lists/frmSearchIrop.h"
#include "desk/receiving/lists/ReceiptViews.h"
#include "desk/shell/ContextCommands.h"
#include "desk/shell/ContextMenuLogic.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/MenuCommands.h"
#include "grid/GridView.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/BusyCursor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QPointer>

namespace quiv::desk::donors {
namespace {

const QString kAddressColumns = QStringLiteral(
    "tblDonor.DonorID, tblDonor.DonorRef, tblDonor.DonorName, tblDonor.Addr1, tblDonor.Addr2, "
    "tblDonor.City, tblDonor.State, tblDonor.Zip, tblDonor.Phone, tblDonor.FaxNumber, "
    "tblDonor.Contact, tblDonor.EMail");

void showList(common::ClientContext &context) { ShowDonorList(lists::searchServices(context)); }

// The donors the flat list shows (its filter applied); none while it shows its bands.
QList<long> shownDonors(lists::frmSearch &w)
{
    QList<long> keys;
    if (w.showsBands())
        return keys;
    grid::GridView &grid = *w.gridSearch;
    // Loads the remaining rows first, so that the loop covers the whole list and not just the part
    // fetched so far.
    grid.fetchAll();
    // Without a DonorID column the index is negative, the loop does not run and the result is
    // empty.
    const int column = grid.columnIndex(QStringLiteral("DonorID"));
    for (int r = 0; column >= 0 && r < grid.rowCount(); ++r)
        keys << long(grid.cellValue(r, column).toString().toLongLong());
    return keys;
}

// The donors of the list's selected rows, in the list's order.
QList<long> selectedDonors(lists::frmSearch &w)
{
    QList<long> keys;
    if (w.showsBands())
        return keys;
    grid::GridView &grid = *w.gridSearch;
    const int column = grid.columnIndex(QStringLiteral("DonorID"));
    for (int r : grid.selectedRows())
        if (column >= 0)
            keys << long(grid.cellValue(r, column).toString().toLongLong());
    return keys;
}

// A row's menu in the donor list is the donor strip of the main window: its commands act on
// the donor under the pointer, which the list has just made the selected record, whether or
// not a donor form is open.
void donorRowMenu(const QPointer<lists::frmSearch> &w, const common::Services &program)
{
    // This reference points into the window's own logic, so it is used only before the menu opens;
    // the window may be gone afterwards.
    const lists::ListProperties &l = w->logic().list();
    const std::vector<ContextMenuItem> items = interopStripItems(l.PassName, l.PassColID);
    if (items.empty())
        return;
    QMenu menu;
    lists::fillStripMenu(menu, items, true);
    // Set before the menu opens, from all the donors shown and not just the selected ones, so that
    // a command chosen from it finds the condition ready.
    if (program.interopCondition)
        *program.interopCondition =
            lists::InteropListLogic::filterCondition(l.PassColID, shownDonors(*w));
    // With no selection to read, the party's key is 0.
    lists::followUpParty() = {program.selection ? *program.selection : 0, l.PassName};
    // The menu runs its own event loop, in which the window can be closed and deleted. The
    // QPointer then turns null, and the test below stops before the list is read again.
    const QAction *chosen = menu.exec(QCursor::pos());
    if (!chosen || !w)
        return;
    // A letter goes to every donor selected with the one under the pointer.
    if (program.selectionList)
        *program.selectionList = selectedDonors(*w);
    // The action's data carries the command's name, and the command finds its donors in the
    // selection list filled just above.
    InteropMenuStrip(chosen->data().toString());
    // Emptied again so that a later command started elsewhere does not act on these donors.
    if (program.selectionList)
        program.selectionList->clear();
    ui::restorePointer();
}

QWidget *openFromRegistry(common::ClientContext &context, const OpenRequest &request)
{
    // A request without a "Mode" gives empty text here, which leads to the active donors.
    ShowDonorList(lists::searchServices(context),
                  request.pass.value(QStringLiteral("Mode")).toString(),
                  lists::requestedKey(request));
    return nullptr; // the kept window is shown already
}

} // namespace

QString activeDonorsSQL(const Variant &customerType)
{
    const QString type = customerType.isNull() ? QString() : customerType.toString();
    // The comparison is exact, letter case included: "KELM" leaves the placeholder empty, while
    // "kelm" brings in both extra columns.
    const bool faColumns =
        !customerType.isNull() && type != QLatin1String("KELM") && type != QLatin1String("WLB");
    // The test on CodeTypeID stands in the join and not in the WHERE clause, where it would drop
    // the donors that have no matching code, since their tblCode columns are null.
    return QStringLiteral(
               "SELECT tblDonor.DonorID, tblDonor.DonorRef, tblDonor.LastDonation, "
               "tblDonor.CreatedDate, %1tblDonor.NextDonation, tblDonor.DonorName, "
               "tblDonor.Addr1, tblDonor.Addr2, tblDonor.City, tblDonor.State, tblDonor.Zip, "
               "tblDonor.Phone, tblDonor.FaxNumber, tblDonor.CarrierRoute, tblDonor.Contact, "
               "tblDonor.EMail, tblDonor.Suspended, tblDonor.AnonymousDonations, "
               "tblDonor.Comments, tblDonor.SolicitorsNote, tblDonor.SendThankYous, "
               "tblDonor.SendParentThankYous, tblDonor.OFR, tblDonor.LastVisit, "
               "tblDonor.CountyID AS \"County\", tblCode.CodeName AS \"Donor Class of Trade\", "
               "tblReceiptType.ReceiptTypeName AS \"Default Originated\", tblDonor.OFRRoute, "
               "tblDonor.StopNumber AS \"Stop Number\" "
               "FROM tblDonor LEFT JOIN tblReceiptType "
               "ON tblReceiptType.ReceiptTypeID = tblDonor.ReceiptTypeID "
               "LEFT JOIN tblCode ON tblCode.CodeID = tblDonor.DonorCOT_Code "
               "AND tblCode.CodeTypeID = 'DonorCOT_Code' "
               "WHERE tblDonor.Suspended = 0 AND tblDonor.Inactive = 0")
        .arg(faColumns ? QStringLiteral("tblDonor.ASHDonorID AS \"FA Donor Ref\", "
                                        "tblDonor.SendtoSecHarv, ")
                       : QString());
}

QString donorsAndReceiptsSQL(const QString &receiptHeaders, const QString &receiptLines)
{
    // The inner shape hangs lines on receipts by LogID and the outer one hangs receipts on donors
    // by DonorID. The header statement must therefore select both keys and the line statement
    // LogID. Donors are not filtered here, so suspended and inactive ones appear too.
    return QStringLiteral("SHAPE {SELECT DonorID, DonorRef, DonorName, Addr1, Addr2, City, "
                          "State, Zip, Phone, FaxNumber, Contact, EMail FROM tblDonor} "
                          "APPEND ((SHAPE {%1} APPEND ({%2} AS ReceiptsDetIDID "
                          "RELATE 'LogID' TO 'LogID')) AS ReceiptsHdrIDID "
                          "RELATE 'DonorID' TO 'DonorID')")
        .arg(receiptHeaders, receiptLines);
}

QString suspendedDonorsSQL()
{
    // Inactive is not looked at, so a donor that is both suspended and inactive shows up in this
    // list and in the inactive one.
    return QStringLiteral("SELECT %1, tblDonor.Suspended, tblDonor.LastDonation FROM tblDonor "
                          "WHERE Suspended <> 0")
        .arg(kAddressColumns);
}

QString inactiveDonorsSQL()
{
    return QStringLiteral("SELECT %1, tblDonor.Suspended, tblDonor.LastDonation FROM tblDonor "
                          "WHERE Inactive <> 0")
        .arg(kAddressColumns);
}

QString donorInquirySQL(long donorID)
{
    // No condition on the donor's state, so an inquiry also finds a suspended or inactive donor.
    return QStringLiteral("SELECT %1, tblDonor.Suspended FROM tblDonor WHERE DonorID = %2")
        .arg(kAddressColumns, sql::number(qint64(donorID)));
}

void setDonorListProperties(lists::SearchLogic &logic, clsDataServer &data,
                            const QString &connectData)
{
    // Works on a copy that is put back as a whole at the end, so properties not set here keep
    // their values and a failing query leaves the list as it was.
    lists::ListProperties l = logic.list();
    const Recordset site = data.connection().query(
        QStringLiteral("SELECT CustomerType FROM tblFoodBank ORDER BY FoodBankID LIMIT 1"));
    l.PassName = QStringLiteral("Donor");
    l.PassColID = QStringLiteral("DonorID");
    // Captions and statements are matched by position: index 0 is the active donors in both, index
    // 3 the inactive ones. A query added to one list needs its partner at the same place in the
    // other.
    l.PassCAP = {QStringLiteral("Active Donors"), QStringLiteral("Donors and Receipts"),
                 QStringLiteral("Suspended Donors"), QStringLiteral("Inactive Donors")};
    // With no settings row the customer type counts as null, which leaves out the two extra
    // columns.
    l.PassSQL = {activeDonorsSQL(site.eof() ? Variant::null() : site.Fields(0)),
                 donorsAndReceiptsSQL(receiving::Get_ReceiptSQL(data, QStringLiteral("LogHdrSum")),
                                      receiving::Get_ReceiptSQL(data, QStringLiteral("LogDetSum"))),
                 suspendedDonorsSQL(), inactiveDonorsSQL()};
    l.PassConnect = connectData;
    l.PassForm = QStringLiteral("frmDonor");
    l.leadColumn = QStringLiteral("DonorName");
    logic.setList(std::move(l));
}

lists::frmSearch *ShowDonorList(const lists::SearchServices &services, const QString &mode,
                                long donorID, QWidget *parent)
{
    services.setPointer(true);
    // Lets waiting events run, so that the busy pointer can show before the queries hold up the
    // thread.
    QCoreApplication::processEvents();
    bool created = false;
    lists::frmSearch *w = nullptr;
    try {
        w = services.keptWindows().keep<lists::frmSearch>(
            QStringLiteral("frmDonorList"),
            [&] {
                // A copy, because the menu handler is replaced for this window alone and the
                // caller's services must stay as they are.
                lists::SearchServices s = services;
                // The list names itself the window of the menu before it asks for one.
                s.popUpMenu = [kept = &services.keptWindows(),
                               program = common::Services(services)](const QString &) {
                    if (lists::frmSearch *list = lists::frmSearch::menuList(*kept))
                        donorRowMenu(list, program);
                };
                auto *made = new lists::frmSearch(s, parent);
                // The settings as they read now decide the columns for the rest of the run.
                setDonorListProperties(made->logic(), services.dataServer(), services.connectData);
                return made;
            },
            &created);
    } catch (const DataServerError &e) {
        // Without a window there is nothing to show, so the pointer is reset before the message
        // and the caller gets null.
        services.setPointer(false);
        showError(services.dlg(), e, Dialogs::Icon::Warning);
        return nullptr;
    }
    QString statement;
    if (mode == QLatin1String("DonorInquiry")) {
        try {
            const Recordset d = services.dataServer().connection().query(
                QStringLiteral("SELECT DonorName, DonorRef FROM tblDonor WHERE DonorID = $1"),
                {Variant(qint64(donorID))});
            // For an unknown donor the title stays as it was and the statement stays empty, yet
            // the window is still shown.
            if (!d.eof()) {
                w->setWindowTitle(QStringLiteral("Donors - ") + d.Fields("DonorRef").toString()
                                  + QStringLiteral(" - ") + d.Fields("DonorName").toString());
                statement = donorInquirySQL(donorID);
            }
        } catch (const DataServerError &e) {
            // Unlike a failure to create the window, this one does not return: after the message
            // the list still comes to the front, with an empty statement.
            services.setPointer(false);
            showError(services.dlg(), e, Dialogs::Icon::Warning);
        }
    } else {
        // The active donors again, under their own caption, whichever list was shown before.
        w->logic().setQueryIndex(0);
        // Read after the index is set, since the caption is that of the current query.
        w->setWindowTitle(w->logic().currentCaption());
    }
    // The buttons are set at each call, for a kept window as well as a new one; the four query
    // buttons follow the order of the captions and statements in the list properties.
    w->setAction(client::ActionStrip::kQuery1, true, QStringLiteral("     &1 Active"));
    w->setAction(client::ActionStrip::kQuery2, true, QStringLiteral("     &2 Receipts"));
    w->setAction(client::ActionStrip::kQuery3, true, QStringLiteral("     &3 Suspended"));
    w->setAction(client::ActionStrip::kQuery4, true, QStringLiteral("     &4 Inactive"));
    w->setAction(client::ActionStrip::kNewRecord, true, QStringLiteral("   &New Donor"));
    // The statement is empty except for an inquiry that found its donor; `created` tells whether
    // this call made the window.
    lists::showListInFront(w, services, created, parent, statement);
    return w;
}

void registerDonorList(common::ClientContext &context)
{
    // The handlers here and below hold the context by reference, so it must outlive both the form
    // registry and the menu commands.
    context.forms().add(QLatin1String(window::kDonorList),
                        [&context](const OpenRequest &r) { return openFromRegistry(context, r); });
    MenuCommands &commands = context.menu();
    // Both menu entries open the same list without a mode, and so start with the active donors.
    commands.add(QStringLiteral("mnuMaintDonor"), [&context] { showList(context); });
    commands.add(QStringLiteral("mnuActionsDonation"), [&context] { showList(context); });
}

} // namespace quiv::desk::donors
