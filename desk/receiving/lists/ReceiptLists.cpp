/*
 * Builds the receipt, pre-receipt and purchase order lists as search windows whose tabs are SQL
 * statements with captions. A Show function finds or makes its window, fills the list properties,
 * sets the tab buttons and then has present load the grid, so the properties must be in place
 * before present runs. Most windows are kept by name and get their statements only when they are
 * made, while the inquiry makes a new window for each log. Menu commands and form openings lead to
 * these same functions through registerReceiptLists.
 */
#include "desk/receiving/lists/ReceiptLists.h"

#include "client/ActionStrip.h"
#include "dataserver/Recordset.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/ClientContext.h"
#include "desk/common/FrontFrame.h"
#include "desk/common/InventoryQueries.h"
#include "desk/common/KeptWindows.h"
#include "desk/lists/frmSearch.h"
#include "desk/receiving/lists/ReceiptViews.h"
#include "desk/receiving/lists/Registration.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/MenuCommands.h"
#include "platform/dialogs/Dialogs.h"

#include <QCoreApplication>
#include <QPointer>
#include <QPushButton>

namespace quiv::desk::receiving {
namespace {

// The parentheses keep the OR together. Without them a DebitMemo would pass whatever the
// conditions before it said, because AND binds tighter than OR.
const QString kTypes =
    QStringLiteral("AND (tblLog.LogType = 'Receipt' OR tblLog.LogType = 'DebitMemo')");
// A voided header's comment begins "DELETED"; a header without a comment is not voided.
const QString kNotVoided = QStringLiteral("COALESCE(LEFT(CAST(tblLog.Comment AS text), 7), '') "
                                          "<> 'DELETED'");

// Builds a parent and child statement for a grid with expandable rows. With parent P named A,
// child C named B and relation R, the result is SHAPE {P} AS A APPEND ({C} AS B RELATE R) AS B.
// The fields named in the relation must be among the columns of both statements.
QString shape(const QString &parent, const QString &parentName, const QString &child,
              const QString &childName, const QString &relation)
{
    return QStringLiteral("SHAPE {") + parent + QStringLiteral("} AS ") + parentName
           + QStringLiteral(" APPEND ({") + child + QStringLiteral("} AS ") + childName
           + QStringLiteral(" RELATE ") + relation + QStringLiteral(") AS ") + childName;
}

// The window of a kind, made on first use; `created` says whether it is new.
lists::frmSearch *ensure(const QString &kind, const lists::SearchServices &s, QWidget *parent,
                         bool &created)
{
    // The factory runs only when no window of this kind is kept, so a window is hosted once. A
    // window given a parent is not handed to the registry.
    return s.keptWindows().keep<lists::frmSearch>(
        kind,
        [&] {
            auto *made = new lists::frmSearch(s, parent);
            if (!parent)
                s.registry().host(made);
            return made;
        },
        &created);
}

// Sets what the kept lists share and leaves captions and statements alone, so the caller still has
// to fill those.
void common(lists::ListProperties &l, const QString &name, const lists::SearchServices &s)
{
    l.PassName = name;
    l.PassColID = QStringLiteral("LogID");
    l.PassConnect = s.connectData;
    l.PassForm = kReceiptForm;
}

// The last step of opening a list. It loads the grid from the current properties, brings the
// window forward and ends the busy pointer that the caller switched on.
void present(lists::frmSearch *w, const lists::SearchServices &s)
{
    const common::FrontFrame front(w);
    w->Setup_Grid();
    front.raise();
    s.setPointer(false);
}

// The tab buttons from the first, the others hidden with their separators, and the New button.
void setTabs(lists::frmSearch *w, const QStringList &tabs, const QString &newRecord)
{
    // The four tab positions are walked whatever the number of captions given. With two tabs,
    // positions 0 and 1 get their text, and 2 and 3 are hidden with their separators.
    for (int i = 0; i < 4; ++i) {
        if (i < tabs.size()) {
            w->setAction(i, true, tabs[i]);
            continue;
        }
        w->setAction(i, false);
        if (w->cmdSeparator[size_t(i)])
            w->cmdSeparator[size_t(i)]->setVisible(false);
    }
    w->setAction(client::ActionStrip::kNewRecord, true, newRecord);
}

// A kept list of headers of one type: its tabs are the header view under each condition.
struct HeaderList
{
    QString window; // the kept window's name
    QString name;   // PassName
    QStringList captions;
    // Runs parallel to captions: entry i belongs to caption i, so it needs at least as many
    // entries as captions.
    QStringList conditions; // each after the header view's own
    QStringList tabs;       // the tab buttons
    QString newRecord;
};

// Opens a kept header list on its first tab. Captions and statements are built only for a new
// window; a later call reuses them and loads the grid again.
lists::frmSearch *showHeaderList(const HeaderList &list, const lists::SearchServices &s,
                                 QWidget *parent)
{
    s.setPointer(true);
    // Handles waiting events, so the busy pointer and pending repaints can show before the queries
    // hold up the thread.
    QCoreApplication::processEvents();
    bool created = false;
    lists::frmSearch *w = ensure(list.window, s, parent, created);
    if (created) {
        lists::ListProperties l = w->logic().list();
        common(l, list.name, s);
        const QString base = Get_ReceiptSQL(s.dataServer(), QStringLiteral("LogHdrSum"));
        // Both arrays are emptied first, so tabs beyond the given captions have no caption or
        // statement.
        l.PassCAP = {};
        l.PassSQL = {};
        for (qsizetype i = 0; i < list.captions.size(); ++i) {
            l.PassCAP[size_t(i)] = list.captions[i];
            l.PassSQL[size_t(i)] = base + list.conditions[i];
        }
        w->logic().setList(l);
        w->setWindowTitle(l.PassCAP[0]);
    }
    // A kept window may have been left on another tab, so it is put back on the first before the
    // grid is loaded.
    w->logic().setQueryIndex(0);
    setTabs(w, list.tabs, list.newRecord);
    present(w, s);
    return w;
}

} // namespace

// Replaces only the captions and statements; name, key column, connection and form stay as the
// list had them. The three confirmed tabs split by age without overlap: a receipt 90 days old is
// in the second tab, one of 91 or 180 days in the third, one of 181 or 365 days in the fourth, and
// one of 366 days in none. Open receipts have no date limit.
void setReceiptTabs(lists::SearchLogic &logic, clsDataServer &data, const QDate &today)
{
    lists::ListProperties l = logic.list();
    const QString base = Get_ReceiptSQL(data, QStringLiteral("LogHdrSum"));
    // Gives the date that many days before today as an SQL literal. The same value serves as the
    // lower bound of one tab and the excluded upper bound of the next, which leaves no gap between
    // them.
    const auto since = [&](int days) { return sql::date(today.addDays(-days)); };
    l.PassCAP = {QStringLiteral("Open Receipts"), QStringLiteral("Receipts Last 90 Days"),
                 QStringLiteral("Receipts 91 - 180 Days"),
                 QStringLiteral("Receipts 181 - 365 Days")};
    l.PassSQL = {base + QStringLiteral(" AND tblLog.LogConfirmed = 0 ") + kTypes,
                 base + QStringLiteral(" AND tblLog.LogConfirmed = 1 ")
                     + QStringLiteral(" AND LogDate >= ") + since(90) + QLatin1Char(' ') + kTypes,
                 base + QStringLiteral(" AND tblLog.LogConfirmed = 1 ")
                     + QStringLiteral(" AND LogDate >= ") + since(180)
                     + QStringLiteral(" AND LogDate < ") + since(90) + QLatin1Char(' ') + kTypes,
                 base + QStringLiteral(" AND tblLog.LogConfirmed = 1 ")
                     + QStringLiteral(" AND LogDate >= ") + since(365)
                     + QStringLiteral(" AND LogDate < ") + since(180) + QLatin1Char(' ') + kTypes};
    logic.setList(std::move(l));
}

// Turns a mode name and a record key into the caption, statement and list name to show. An empty
// mode succeeds with everything empty, meaning the ordinary receipt tabs. An unknown mode or a key
// without a record is told to the user and gives false, and out must then not be used.
bool receiptModeOf(clsDataServer &data, Dialogs &dlg, const QString &mode, long key,
                   ReceiptMode &out)
{
    out = {};
    if (mode.isEmpty())
        return true;
    QString lookup;
    QString kind;
    if (mode == QLatin1String("DonorReceipts")) {
        lookup = QStringLiteral("SELECT DonorName AS Name, DonorRef AS Ref FROM tblDonor "
                                "WHERE DonorID = ");
        kind = QStringLiteral("Receipts for Donor : ");
        out.listName = mode;
        // The key's position among the arguments decides what it filters: donor first, then log,
        // then product, then agency. The agency and product modes below therefore pass zeros ahead
        // of it.
        out.query = Get_ReceiptSQL(data, QStringLiteral("LogHdrSum"), key);
    } else if (mode == QLatin1String("ViewAgencyPickup")) {
        lookup = QStringLiteral("SELECT AgencyName AS Name, AgencyRef AS Ref FROM tblAgency "
                                "WHERE AgencyID = ");
        kind = QStringLiteral("Receipts for Agency : ");
        out.listName = mode;
        out.query = Get_ReceiptSQL(data, QStringLiteral("AgencyPickupLogHdrSum"), 0, 0, 0, key);
    } else if (mode == QLatin1String("ProductReceipts") || mode == QLatin1String("ProductInventory")
               || mode == QLatin1String("ProductAdjustments")) {
        lookup = QStringLiteral("SELECT ProductName AS Name, ProductRef AS Ref FROM tblProduct "
                                "WHERE ProductID = ");
        // This mode leaves listName empty, so Show_ReceiptSearch does not change the window's
        // PassName for it.
        if (mode == QLatin1String("ProductReceipts")) {
            kind = QStringLiteral("Receipts for Product : ");
            out.query = Get_ReceiptSQL(data, mode, 0, 0, key);
        } else if (mode == QLatin1String("ProductInventory")) {
            kind = QStringLiteral("Receipts - Inventory for Product : ");
            out.listName = mode;
            // One parent row for each warehouse summary of the product, with its placements
            // beneath. The relation needs both keys, so a placement appears only under the row of
            // its own warehouse and product.
            out.query =
                shape(common::InventorySummarySQL(QStringLiteral("InvWarehouseSum"), key),
                      QStringLiteral("InvWarehouseSum"),
                      Get_ReceiptSQL(data, QStringLiteral("LogLocations"), 0, 0, key),
                      QStringLiteral("LogLocationsIDID"),
                      QStringLiteral("'WarehouseID' TO 'WarehouseID', 'ProductID' TO 'ProductID'"));
        } else {
            kind = QStringLiteral("Receipts - Adjustments for Product : ");
            out.listName = mode;
            out.query = common::InventoryAdjustmentSQL(key, 0, 0);
        }
    } else {
        dlg.inform(QStringLiteral("The receipt list has no mode \"%1\".").arg(mode), {},
                   Dialogs::Icon::Warning);
        return false;
    }
    // The statement above has only been put together so far. This lookup proves that the record
    // exists and supplies the caption, for example "Receipts for Donor : " followed by the
    // reference, " - " and the name.
    Recordset r;
    data.GetRst_Static(lookup + sql::number(key), r);
    if (r.eof()) {
        dlg.inform(QStringLiteral("Record not on file!"), {}, Dialogs::Icon::Warning);
        return false;
    }
    out.caption = kind + r.Fields(QStringLiteral("Ref")).toString() + QStringLiteral(" - ")
                  + r.Fields(QStringLiteral("Name")).toString();
    return true;
}

// Fills two tabs for one log: its headers with their lines, and its lines with the orders that
// draw on them. When the log is not found, the user is told and the logic's list stays as it was.
bool setInquiryTabs(lists::SearchLogic &logic, clsDataServer &data, Dialogs &dlg, long logID)
{
    lists::ListProperties l = logic.list();
    Recordset r;
    // The outer join keeps a log without a donor in the result; an inner join would report it as
    // not on file.
    data.GetRst_Static(QStringLiteral("SELECT tblLog.LogRef, tblLog.DonorID, tblDonor.DonorName "
                                      "FROM tblLog LEFT OUTER JOIN tblDonor ON tblLog.DonorID = "
                                      "tblDonor.DonorID WHERE tblLog.LogID = ")
                           + sql::number(logID),
                       r);
    if (r.eof()) {
        dlg.inform(QStringLiteral("Log not on file!"), {}, Dialogs::Icon::Warning);
        return false;
    }
    const QString ref = r.Fields(QStringLiteral("LogRef")).toString();
    const QString name = r.Fields(QStringLiteral("DonorName")).toString();
    // Headers and lines are chosen by reference, not by LogID, so every log that carries the same
    // reference is listed.
    const QString byRef = QStringLiteral(" AND tblLog.LogRef = ") + sql::text(ref);
    const QString headers = Get_ReceiptSQL(data, QStringLiteral("LogHdrSum")) + byRef;
    const QString lines = Get_ReceiptSQL(data, QStringLiteral("LogDetSum")) + byRef;
    // The inner joins leave only placements tied to an order line, so stock not committed to an
    // order does not appear. The location is joined on warehouse and location together.
    const QString committed =
        QStringLiteral(
            "SELECT tblLogDetDet.LogID, tblLogDetDet.ProductID, tblLogDetDet.ProductCatID, "
            "tblOrder.OrderRef, tblOrder.EnteredDate, tblOrder.PickUpDate, tblOrder.PickedUp AS "
            "\"Confirmed\", tblAgency.AgencyName, tblOrderDet.OrderDetID, tblOrderDet.OrderID, "
            "tblLogDetDet.Quantity, tblLocation.LocationName, tblWarehouse.WarehouseName "
            "FROM tblLogDetDet INNER JOIN tblLocation ON tblLogDetDet.WarehouseID = "
            "tblLocation.WarehouseID AND tblLogDetDet.LocationID = tblLocation.LocationID "
            "INNER JOIN tblWarehouse ON tblLogDetDet.WarehouseID = tblWarehouse.WarehouseID "
            "INNER JOIN tblOrderDet ON tblLogDetDet.OrderDetID = tblOrderDet.OrderDetID "
            "INNER JOIN tblOrder ON tblOrderDet.OrderID = tblOrder.OrderID "
            "INNER JOIN tblAgency ON tblOrder.AgencyID = tblAgency.AgencyID "
            "WHERE tblLogDetDet.LogID = ")
        + sql::number(logID);
    l.PassName = QStringLiteral("Receipt");
    l.PassColID = QStringLiteral("LogID");
    l.PassForm = kReceiptForm;
    l.PassCAP = {QStringLiteral("Receipts Inquiry for Log : ") + ref + QStringLiteral(" - ") + name,
                 QStringLiteral("Receipts With Orders for Log : ") + ref + QStringLiteral(" - ")
                     + name,
                 {},
                 {}};
    // The first tab relates lines to headers by LogID alone. The second also needs ProductID and
    // ProductCatID, because a log can hold several products and each line should show only its own
    // orders.
    l.PassSQL = {shape(headers, QStringLiteral("LogHdr"), lines, QStringLiteral("LogDetIDID"),
                       QStringLiteral("'LogID' TO 'LogID'")),
                 shape(lines, QStringLiteral("LogDet"), committed, QStringLiteral("LogDetDetIDID"),
                       QStringLiteral("'LogID' TO 'LogID', 'ProductID' TO 'ProductID', "
                                      "'ProductCatID' TO 'ProductCatID'")),
                 {},
                 {}};
    logic.setList(std::move(l));
    return true;
}

lists::frmSearch *Show_ReceiptSearch(const lists::SearchServices &s, const QString &mode,
                                     long selectedID, const QDate &today, QWidget *parent)
{
    // The mode is resolved before the pointer changes or a window is made, so a refused mode
    // leaves the screen as it was and returns null.
    ReceiptMode m;
    if (!receiptModeOf(s.dataServer(), s.dlg(), mode, selectedID, m))
        return nullptr;
    s.setPointer(true);
    QCoreApplication::processEvents();
    bool created = false;
    lists::frmSearch *w = ensure(QStringLiteral("Receipts"), s, parent, created);
    lists::SearchLogic &l = w->logic();
    // The common properties are stored before setReceiptTabs, which works on a copy of the stored
    // list. Storing them afterwards would overwrite the new tabs with the older copy.
    if (created) {
        lists::ListProperties list = l.list();
        common(list, QStringLiteral("Receipt"), s);
        l.setList(std::move(list));
        setReceiptTabs(l, s.dataServer(), today);
        w->setWindowTitle(l.list().PassCAP[0]);
    }
    setTabs(w,
            {QStringLiteral("   &1   Open"), QStringLiteral("   &2   90 Days"),
             QStringLiteral("   &3   91-180"), QStringLiteral("   &4   181-365")},
            QStringLiteral("   &New Receipt"));
    if (!mode.isEmpty()) {
        w->setWindowTitle(m.caption);
        if (!m.listName.isEmpty())
            l.setPassName(m.listName);
        // The mode's rows show in place of the current tab; the tab buttons lead back to the
        // four receipt tabs.
        const size_t tab = size_t(l.queryIndex());
        // The mode borrows the current tab's slot: its old statement and caption are saved, the
        // mode's are put in, and the grid is loaded from them. With tab index 2 current, only
        // entry 2 changes and the other three tabs stay as they are.
        lists::ListProperties shown = l.list();
        const QString kept = shown.PassSQL[tab];
        const QString keptCaption = shown.PassCAP[tab];
        shown.PassSQL[tab] = m.query;
        shown.PassCAP[tab] = m.caption;
        l.setList(std::move(shown));
        present(w, s);
        // The list is read again after loading, so only the two borrowed entries are set back and
        // any other change made meanwhile is kept. Restoring before present would load the
        // ordinary tab instead of the mode's rows.
        lists::ListProperties back = l.list();
        back.PassSQL[tab] = kept;
        back.PassCAP[tab] = keptCaption;
        l.setList(std::move(back));
        return w;
    }
    l.setQueryIndex(0);
    present(w, s);
    return w;
}

// Makes a separate window on each call, so inquiries for several logs can be open side by side.
lists::frmSearch *Show_ReceiptInquiry(const lists::SearchServices &s, long logID, QWidget *parent)
{
    s.setPointer(true);
    auto *w = new lists::frmSearch(s, parent);
    // Filled before it is hosted, so a window for a log not on file can simply be deleted without
    // ever having been registered or shown.
    if (!setInquiryTabs(w->logic(), s.dataServer(), s.dlg(), logID)) {
        delete w;
        s.setPointer(false);
        return nullptr;
    }
    w->logic().setPassConnect(s.connectData);
    if (!parent)
        s.registry().host(w);
    w->setWindowTitle(w->logic().list().PassCAP[0]);
    setTabs(w, {QStringLiteral("   &1 Inquiry"), QStringLiteral("   &2 With Orders")},
            QStringLiteral("   &New Receipt"));
    present(w, s);
    return w;
}

// One tab of pre-receipts whose comment does not mark them as voided, confirmed or not.
lists::frmSearch *Show_PreReceipts(const lists::SearchServices &s, QWidget *parent)
{
    return showHeaderList({QStringLiteral("PreReceipts"),
                           QStringLiteral("PreReceipt"),
                           {QStringLiteral("Pre-Receipts")},
                           {QStringLiteral("AND tblLog.LogType = 'PreReceipt' AND ") + kNotVoided},
                           {QStringLiteral("    &1 Pre-Receipts")},
                           QStringLiteral("     &New PreReceipt")},
                          s, parent);
}

lists::frmSearch *Show_POs(const lists::SearchServices &s, QWidget *parent)
{
    // The second condition is the exact opposite of the first, so a PO with a Closed value is in
    // one tab and not the other: a voided PO with Closed = 0 goes to the closed tab. The outer
    // parentheses keep the type test in force for both halves of the OR; without them, closed
    // receipts of other types would be listed too.
    const QString po = QStringLiteral("AND tblLog.LogType = 'PO' AND ");
    // The closed tab gets a caption of its own, so that choosing it names what it shows.
    return showHeaderList(
        {QStringLiteral("POs"),
         QStringLiteral("PO"),
         {QStringLiteral("PO"), QStringLiteral("PO Closed")},
         {po + kNotVoided + QStringLiteral(" AND tblLog.Closed = 0"),
          po + QStringLiteral("(NOT (") + kNotVoided + QStringLiteral(") OR tblLog.Closed <> 0)")},
         {QStringLiteral("    &1 PO"), QStringLiteral(" &2 Closed")},
         QStringLiteral("     &New PO")},
        s, parent);
}

// Lists POs that are not approved, voided or closed. It has its own window name, so it can stay
// open beside the ordinary PO list.
lists::frmSearch *Show_POApproval(const lists::SearchServices &s, QWidget *parent)
{
    return showHeaderList(
        {QStringLiteral("POApproval"),
         QStringLiteral("POApproval"),
         {QStringLiteral("PO Approval Needed")},
         {QStringLiteral("AND tblLog.LogType = 'PO' AND tblLog.Approved <> 1 AND ") + kNotVoided
          + QStringLiteral(" AND tblLog.Closed <> 1")},
         {QStringLiteral("    &1 PO Approval")},
         QStringLiteral("     &New PO")},
        s, parent);
}

namespace {

// The mode and the selected key come from the open request; today's date and the parent are left
// to their defaults.
QWidget *openSearch(common::ClientContext &context, const OpenRequest &r)
{
    Show_ReceiptSearch(lists::searchServices(context),
                       r.pass.value(QStringLiteral("Mode")).toString(), long(r.selected.toLong()));
    return nullptr; // the kept window is shown already
}

QWidget *openInquiry(common::ClientContext &context, const OpenRequest &r)
{
    Show_ReceiptInquiry(lists::searchServices(context), long(r.selected.toLong()));
    return nullptr;
}

} // namespace

// The stored functions hold the context by reference, so it must outlive the form registry and
// menu entries. The search services are built from it anew at each opening.
void registerReceiptLists(common::ClientContext &context)
{
    FormRegistry &forms = context.forms();
    forms.add(QStringLiteral("Show_ReceiptSearch"),
              [&context](const OpenRequest &r) { return openSearch(context, r); });
    forms.add(QStringLiteral("Show_ReceiptInquiry"),
              [&context](const OpenRequest &r) { return openInquiry(context, r); });
    MenuCommands &commands = context.menu();
    commands.add(QStringLiteral("mnuMaintReceiptRec"),
                 [&context] { Show_ReceiptSearch(lists::searchServices(context)); });
    commands.add(QStringLiteral("mnuMaintReceiptPre"),
                 [&context] { Show_PreReceipts(lists::searchServices(context)); });
    commands.add(QStringLiteral("mnuMaintReceiptPO"),
                 [&context] { Show_POs(lists::searchServices(context)); });
    commands.add(QStringLiteral("mnuMaintPOApproval"),
                 [&context] { Show_POApproval(lists::searchServices(context)); });
}

} // namespace quiv::desk::receiving
