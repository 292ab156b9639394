/*
 * Builds the order entry window and keeps its controls in step with OrderLogic, which holds the
 * order's values. A user's action calls the logic, then afterLogic copies the logic's header back
 * into the controls through refresh and carries out a close the logic asked for. While refresh
 * writes, m_filling is true, and the handlers that test it take no change for the user's. Requests
 * for a tab, a focus or a close wait in the logic until the form takes them. The free functions at
 * the top connect the logic and the workflow's commands to the rest of the program, and
 * registerOrderForm makes the window and its menu commands known.
 */
#include "desk/orders/order/frmOrder.h"

#include "dataserver/facade/clsDataServer.h"
#include "dataserver/grants/GrantApplication.h"
#include "desk/common/BoxTable.h"
#include "desk/common/ClientContext.h"
#include "desk/common/DetailGrid.h"
#include "desk/common/RecordCommands.h"
#include "desk/common/WindowRegistration.h"
#include "desk/lists/PickList.h"
#include "desk/orders/credits/CreditLogic.h"
#include "desk/orders/order/OrderFields.h"
#include "desk/orders/order/Registration.h"
#include "desk/orders/review/OrderMailLogic.h"
#include "desk/orders/workflow/OrderCommands.h"
#include "desk/orders/workflow/WorkflowGlobals.h"
#include "desk/shell/ContextCommands.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/MenuCommands.h"
#include "grid/EditableTreeModel.h"
#include "grid/EditableTreeView.h"
#include "platform/ui/CommandGuard.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QEventLoop>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quiv::desk::orders {

namespace {

OrderLogic::Services programServices(common::ClientContext &context)
{
    // The lambdas hold the context by reference, so it has to outlive the form that receives these
    // services.
    OrderLogic::Services s;
    s.common = context.services();
    s.transDatesOverride = s.common.transDatesOverride;
    s.openModal = common::modalOpener(context);
    s.pickList = [&context](const QString &name, const QString &sql) -> Variant {
        // An empty Variant stands both for a program without the inquiry window and for a list
        // left without a choice; a chosen key is above zero.
        if (!context.forms().has(QStringLiteral("frmInquiry")))
            return {};
        const long chosen = lists::ShowPickList(context.services(), name, sql);
        return chosen > 0 ? Variant(qint64(chosen)) : Variant();
    };
    s.popUpMenu = [program = s.common](const QString &menu, long key, long detailKey) {
        // The keys are handed over before the menu opens, because LetsPopUpMenu receives only the
        // menu's name.
        program.choose(key, detailKey);
        LetsPopUpMenu(menu);
    };
    return s;
}

// The schedule window, modal; the pickup date it leaves behind (with its time), read before the
// window is gone.
QDateTime scheduleOrder(FormRegistry &forms, long agencyID, long orderID, const QDateTime &shown)
{
    OpenRequest request;
    request.pass.insert(QStringLiteral("PassAgencyID"), qint64(agencyID));
    request.pass.insert(QStringLiteral("PassOrderID"), qint64(orderID));
    request.pass.insert(QStringLiteral("PassSchedDate"), shown);
    // A QPointer, since the window may be deleted while it runs modally. It then reads as null,
    // and the date passed in is returned instead of a read from a dead object.
    QPointer<QWidget> window = forms.create(QStringLiteral("frmOrderSchedNew"), request);
    if (!window)
        return shown;
    showModal(window);
    return window ? window->property("PassSchedDate").toDateTime() : shown;
}

// The workflow's command frame over the form's logic; it lives as long as the form.
OrderCommands::Services commandServices(common::ClientContext &context, OrderLogic &l)
{
    // Each lambda holds the logic by reference, so the command frame must not be used after the
    // form's logic is gone.
    OrderCommands::Services c;
    c.workflow = programWorkflowServices(context);
    c.orderID = [&l] { return l.orderID(); };
    c.isNew = [&l] { return l.holdsNewOrder(); };
    c.saveOrder = [&l] { return l.SaveOrder(); };
    c.reloadOrder = [&l] { l.reload(); };
    c.showStatus = [&l] { l.ShowOrderStatus(); };
    // The order's totals and, with its grants, the agency's.
    c.showTotals = [&l] {
        l.ShowOrderTotals();
        l.ShowAgencyTotals();
    };
    // The form unloads and hides itself when the command has returned.
    c.closeForm = [&l] { l.requestClose(); };
    c.hideForm = [&l] { l.requestClose(); };
    c.newOrder = [&l] { l.newOrder(); };
    c.setChanged = [&l](bool changed) { l.setChanged(changed); };
    c.busy = [&l] { return l.windowBusy(); };
    c.clearBusy = [&l] { l.clearBusy(); };
    c.enableActions = [&l](bool enabled) { enabled ? l.EnableActions() : l.DisableActions(); };
    c.setButtonEnabled = [&l](int index, bool enabled) { l.setCommandEnabled(index, enabled); };
    c.pickupDate = [&l] { return l.header().dtpFields[kDeliverPickup]; };
    // Only the day is replaced and the time shown is kept: 3/5 2:30 PM with a new date of 3/8
    // becomes 3/8 2:30 PM. When no valid date is shown the time is midnight.
    c.setPickupDate = [&l](const QDate &date) {
        const QDateTime shown = l.header().dtpFields[kDeliverPickup];
        l.setPickupDate(QDateTime(date, shown.isValid() ? shown.time() : QTime(0, 0)));
    };
    c.setPickupDateTime = [&l](const QDateTime &value) { l.setPickupDate(value); };
    c.setPickupDateEnabled = [&l](bool enabled) { l.setPickupDateEnabled(enabled); };
    c.pickupDateEnabled = [&l] { return l.header().dtpEnabled[kDeliverPickup]; };
    c.statusCaption = [&l] { return l.header().Label2; };
    c.setStatusCaption = [&l](const QString &text) { l.setStatusCaption(text); };
    c.setClerk = [&l](const QString &text) { l.setClerk(text); };
    c.orderLists = [&context](const QString &listKey) {
        OpenRequest request;
        request.pass.insert(QStringLiteral("Mode"), listKey);
        context.forms().open(QLatin1String(window::kOrderLists), request);
    };
    c.sendOrderEmail = [&context](long orderID) { SendOOLEmail(context, orderID); };
    // Set only when the grant list window is registered; otherwise the member keeps its default.
    // The schedule command below follows the same rule.
    if (context.forms().has(QLatin1String(window::kGrantList)))
        c.showGrantList = [&context](long agencyID) {
            OpenRequest request;
            request.selected = Variant(qint64(agencyID));
            request.pass.insert(QStringLiteral("Mode"), QStringLiteral("AgencyGrants"));
            context.forms().open(QLatin1String(window::kGrantList), request);
        };
    // The common services are copied into the lambda, because c is a local that is returned and a
    // reference to it would dangle. nowLocal() is read at each call, so the allocation carries the
    // time it was made and not the time the form was built.
    c.allocateGrants = [cs = c.workflow.common](long orderID, long agencyID, long orderDetID) {
        return grants::AllocateOrderGrants(cs.dataServer(), orderID, agencyID, orderDetID,
                                           {cs.userName, nowLocal()});
    };
    if (context.forms().has(QStringLiteral("frmOrderSchedNew")))
        c.schedule = [&context](long agencyID, long orderID, const QDateTime &shown) {
            return scheduleOrder(context.forms(), agencyID, orderID, shown);
        };
    return c;
}

// The workflow's buttons run through its frame, made once the form's logic exists.
frmOrder *makeForm(common::ClientContext &context)
{
    // The form needs its services to be constructed, while OrderCommands needs the logic of a form
    // that exists. The shared holder breaks that circle: the lambdas keep the holder, which stays
    // empty until the form is made and is filled afterwards. Until then runCommand does nothing
    // and commandOffered answers false, so both test the holder before using it.
    auto commands = std::make_shared<std::unique_ptr<OrderCommands>>();
    OrderLogic::Services s = programServices(context);
    s.runCommand = [commands](int index) {
        if (*commands)
            (*commands)->run(index);
        return false; // the frame shows the order again itself
    };
    s.commandOffered = [commands](int index) { return *commands && (*commands)->available(index); };
    s.sendOnlineEmail = [&context](long orderID) { SendOOLEmail(context, orderID); };
    // The workflow services are made afresh for each review. Without a reviewOrder among them the
    // answer is false, the same as for a review that did not succeed.
    s.reviewOnline = [&context](long orderID, bool commitProduct) {
        const OrderWorkflow::Services w = programWorkflowServices(context);
        return w.reviewOrder && w.reviewOrder(orderID, commitProduct, false, QString());
    };
    s.applyCredits = [&context](long orderID) {
        return CreditLogic(context.services()).ApplyCredits(orderID);
    };
    // The services are moved into the form, so s must not be read after this line. The command
    // frame can be made only now, from the new form's logic.
    auto *form = new frmOrder(std::move(s));
    *commands = std::make_unique<OrderCommands>(commandServices(context, form->logic()));
    return form;
}

void openNew(FormRegistry &forms, const QString &verb)
{
    // The verb travels in the field that otherwise carries the selected order, and frmOrder::open
    // passes it on to the logic unchanged.
    OpenRequest request;
    request.selected = Variant(verb);
    forms.open(QStringLiteral("frmOrder"), request);
}

int indexIn(const QString &control)
{
    // Takes the number between the brackets: for "txtFields(12)" the text after the bracket is
    // "12)", chopped to "12", which gives 12. The name has to end with the closing bracket, as the
    // last character is dropped unread.
    return control.mid(control.indexOf(QLatin1Char('(')) + 1).chopped(1).toInt();
}

} // namespace

frmOrder::frmOrder(OrderLogic::Services services, QWidget *parent)
    : ClosingForm(std::move(services), QStringLiteral("frmOrder"), QStringLiteral("Order Entry"),
                  Lifetime::HiddenForRun, parent)
{
    setFrameMinimumSize(QSize(546, 400));
    // The controls are built before the shower is set, because refresh writes to every box and
    // would meet null pointers earlier.
    build();
    // Gives the logic a way to have a cell still under edit written to the grid's model, where it
    // would otherwise miss the text being typed.
    m_logic.setEditCommitter([this] {
        if (m_grid->isEditing())
            m_grid->commitEdit();
    });
    m_logic.setShower([this] { refresh(); });
}

frmOrder::~frmOrder() = default;

bool frmOrder::open(const OpenRequest &request)
{
    // A form put away holds no new order to come back to: that one was dropped when closed.
    const bool onScreen = !common::isPutAway(this);
    if (!onScreen && m_logic.addingOrder())
        m_logic.dropOrder();
    // Starts as false, so only an m_logic.open that ran to its end and accepted the request can
    // make it true. A missing interop index or band is passed as -1.
    bool shown = false;
    ui::runCommand(QStringLiteral("frmOrder.Pop_frmForm"), [&] {
        shown = m_logic.open(request.selected,
                             request.pass.value(QStringLiteral("PassInteropIndex"), -1).toInt(),
                             request.pass.value(QStringLiteral("PassInteropBand"), -1).toInt());
    });
    if (!shown && !onScreen) {
        // Refused while put away: nothing of it may come back later, blank or unlocked.
        m_logic.dropOrder();
        hideForm();
    }
    // Refused while on screen, the order shown stays as it is, with its lock and its edits.
    refresh();
    // An opener may name the tab to show (the credit tab for a missing credit account).
    const int tab = request.pass.value(QStringLiteral("PassTab"), -1).toInt();
    // Done after refresh, which may itself switch to a tab the logic asked for, so the opener's
    // choice wins. As m_filling is false again, the switch also runs tabChanged and the logic
    // learns of it. Tab 0 and numbers beyond the last tab are ignored.
    if (shown && tab > 0 && tab < m_tabs->count())
        m_tabs->setCurrentIndex(tab);
    return shown;
}

// ---------------------------------------------------------------------------------- layout

QLineEdit *frmOrder::line(int index, bool readOnly)
{
    // The index is the box's place in m_txt and also in the header's txtFields, txtEnabled and
    // txtVisible, which is how refresh finds the value for each box.
    m_txt[index] =
        lineBox(QStringLiteral("txtFields"), index, {0, 0, readOnly, EnterMovesOn},
                [this, index](const QString &text) { m_logic.txtFields_Change(index, text); });
    return m_txt[index];
}

QComboBox *frmOrder::combo(int index)
{
    // The row is looked up in the logic's list and not in the box, which holds texts only. A row
    // outside the list, such as -1, sends an empty key together with the text in the box.
    auto *box = comboBox(QStringLiteral("cmbFields"), index, 12, [this, index](int row) {
        if (m_filling)
            return;
        const auto &list = m_logic.comboList(index);
        ui::runCommand(QStringLiteral("frmOrder.cmbFields_Click"), [&] {
            m_logic.cmbFields_Click(index,
                                    row >= 0 && row < list.size() ? list[row].key : Variant(),
                                    m_cmb[index]->currentText());
        });
        afterLogic();
    });
    box->setEditable(true);
    // Typed text must not become a new row: the rows of the box have to match comboList one for
    // one, since the row number is used to fetch the key.
    box->setInsertPolicy(QComboBox::NoInsert);
    m_cmb[index] = box;
    // textEdited reports typing only, while the choice of a row arrives through the handler above.
    // Typing does not run afterLogic, so the box is not rewritten under the user's cursor.
    connect(box->lineEdit(), &QLineEdit::textEdited, this, [this, index](const QString &text) {
        if (!m_filling)
            m_logic.cmbFields_Change(index, text);
    });
    return box;
}

QCheckBox *frmOrder::check(int index, const QString &caption)
{
    m_chk[index] =
        checkBox(QStringLiteral("chkFields"), index, caption, 0, [this, index](bool checked) {
            ui::runCommand(QStringLiteral("frmOrder.chkFields_Click"),
                           [&] { m_logic.chkFields_Click(index, checked); });
            afterLogic();
        });
    return m_chk[index];
}

QDateTimeEdit *frmOrder::date(int index)
{
    auto *edit = new QDateTimeEdit(this);
    edit->setObjectName(QStringLiteral("dtpFields_%1").arg(index));
    edit->setDisplayFormat(index == kPostGlDate ? QStringLiteral("M/d/yyyy")
                                                : QStringLiteral("M/d/yyyy h:mm AP"));
    edit->setCalendarPopup(true);
    // Dates are handled as plain wall-clock values: with UTC on both sides no daylight saving
    // change can move or forbid an hour.
    edit->setTimeSpec(Qt::UTC);
    // The edit cannot hold an empty date, so its minimum stands for one. refresh sets 1/1/1900 for
    // an invalid date, and the special text then shows a blank in its place.
    edit->setMinimumDateTime(QDateTime(QDate(1900, 1, 1), QTime(0, 0), Qt::UTC));
    edit->setSpecialValueText(QStringLiteral(" "));
    watchBox(edit, EnterMovesOn);
    m_dtp[index] = edit;
    // dateTimeChanged is also emitted when refresh calls setDateTime, so without the m_filling
    // test a mere display would reach the logic as a change by the user.
    connect(edit, &QDateTimeEdit::dateTimeChanged, this, [this, index](const QDateTime &value) {
        if (m_filling)
            return;
        m_logic.dtpFields_Change(index, QDateTime(value.date(), value.time(), Qt::UTC));
        afterLogic();
    });
    return edit;
}

QAbstractButton *frmOrder::button(int index)
{
    return commandButton({index, m_logic.header().cmdCaption[index]});
}

QWidget *frmOrder::buildGeneral()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    auto *left = new QFormLayout;
    common::addRows(*left, {{"Deliver/PU", date(kDeliverPickup)},
                            {"Ship Via", combo(kShipVia)},
                            {"Pick Up By", combo(kPickUpBy)},
                            {"Pickup WHSE", combo(kPickupWarehouse)},
                            {"Pallets", line(kPallets)}});
    auto *checks = new QHBoxLayout;
    checks->addWidget(check(kHandBill, QStringLiteral("Hand Bill")));
    checks->addWidget(check(kRetailPickup, QStringLiteral("Retail Pickup")));
    left->addRow(QString(), checks);
    grid->addLayout(left, 0, 0);

    auto *agency = new QGroupBox(QStringLiteral("-----   Agency Totals   -----"), page);
    auto *totals = new QFormLayout(agency);
    // The two labels are kept in members because refresh shows one or the other, by the header's
    // cashAndCarryShown.
    common::addRows(*totals, {{"Agency Size", line(kAgencySize, true)},
                              {"Pantry Size", line(kPantrySize, true)},
                              {"Site Size", line(kSiteSize, true)},
                              {m_creditLimit = new QLabel(QStringLiteral("Credit Limit"), this),
                               line(kCreditLimit, true)},
                              {m_cashAndCarry = new QLabel(QStringLiteral("Cash and Carry"), this)},
                              {"AR Balance", line(kArBalance, true)},
                              {"Total Grants", line(kTotalGrants, true)},
                              {"Used to Date", line(kGrantsUsed, true)},
                              {"Balance", line(kGrantBalance, true)}});
    m_cashAndCarry->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    // Has to follow the rows above, where line() creates these boxes and enters them in m_txt.
    for (int i : {kCreditLimit, kArBalance, kTotalGrants, kGrantsUsed, kGrantBalance})
        m_txt[i]->setAlignment(Qt::AlignRight);
    grid->addWidget(agency, 0, 1);

    auto *workflow = new QGridLayout;
    // Command indexes in the order they appear, two to a row: 16 is third, so n is 2 and it lands
    // in row 1, column 0. The fourteen buttons fill seven rows. Commands 17 and 20 have their
    // buttons on the notes page.
    const int buttons[] = {11, 13, 16, 7, 6, 8, 9, 10, 12, 14, 15, 5, 18, 19};
    int n = 0;
    for (int i : buttons) {
        workflow->addWidget(button(i), n / 2, n % 2);
        ++n;
    }
    grid->addLayout(workflow, 0, 2, Qt::AlignTop);
    grid->setRowStretch(1, 1);
    return page;
}

QWidget *frmOrder::buildNotes()
{
    auto *page = new QWidget;
    auto *grid = new QGridLayout(page);
    grid->addWidget(new QLabel(QStringLiteral("Notes / Special"), this), 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("(CTRL + Enter for a new line)"), this), 0, 1);
    // The notes have an editor of several lines of their own and no line box, so loops over m_txt
    // have to leave out kNotes. The event filter is what gives Enter its special meaning here.
    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("txtFields_%1").arg(kNotes));
    m_notes->installEventFilter(this);
    // textChanged is emitted for setPlainText as well as for typing, hence the m_filling test.
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_filling)
            m_logic.txtFields_Change(kNotes, m_notes->toPlainText());
    });
    grid->addWidget(m_notes, 1, 0, 1, 3);
    auto *side = new QFormLayout;
    QLabel *postGL = nullptr;
    common::addRows(*side,
                    {{"Project", combo(kProject)},
                     {postGL = new QLabel(QStringLiteral("Post GL Date"), this), date(kPostGlDate)},
                     {check(kMobilePantryDrop, QStringLiteral("Mobile Pantry Drop"))},
                     {button(17)},
                     {button(20)}});
    // Label and box are hidden once and stay so: refresh sets the value and enabled state of a
    // date but not its visibility.
    postGL->hide();
    m_dtp[kPostGlDate]->hide();
    grid->addLayout(side, 2, 0, 1, 3);
    return page;
}

void frmOrder::build()
{
    auto *outer = new QVBoxLayout(this);
    const auto commandOf = [this](int i) -> Command { return {i, m_logic.header().cmdCaption[i]}; };
    QList<Command> bar;
    // Both ends are included, so the bar holds each command from kSaveAndClose through
    // kSearchGrid, in index order.
    for (int i = common::kSaveAndClose; i <= common::kSearchGrid; ++i)
        bar.append(commandOf(i));
    outer->addWidget(commandBar(bar));

    auto *header = new QGridLayout;
    common::layGrid(*header, this,
                    {{"Invoice", line(kInvoice), 0, 1},
                     {"Clerk", line(kClerk), 0, 3},
                     {"Order Date", date(kOrderDate), 0, 5},
                     {"Warehouse", combo(kWarehouse), 1, 1},
                     {"Agency (?)", combo(kAgency), 1, 3},
                     {"Name:", line(kAgencyName, true), 1, 5},
                     {"Contact:", line(kContact), 2, 1, 3},
                     {m_status = new QLabel(this), 2, 4, 2}});
    m_txt[kInvoice]->setMaxLength(20);
    m_status->setObjectName(QStringLiteral("Label2"));
    m_status->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    outer->addLayout(header);

    auto *totals = new QGridLayout;
    const std::pair<int, const char *> boxes[] = {
        {kPriceAndFee, "Price + SF"}, {kMiscCost, "Misc Cost"},   {kGrantsProduct, "Grants Prod"},
        {kGrantsMisc, "Grants Misc"}, {kPayments, "Payments"},    {kBalance, "Balance"},
        {kWeight, "Weight"},          {kCaseCount, "Case Count"}, {kLastPayment, "Last Payment"}};
    int c = 0;
    for (const auto &[index, caption] : boxes) {
        totals->addWidget(new QLabel(QString::fromLatin1(caption), this), 0, c);
        totals->addWidget(line(index, true), 1, c);
        m_txt[index]->setAlignment(Qt::AlignRight);
        ++c;
    }
    outer->addLayout(totals);

    // Only the first two pages are built here. The tabs from index 2 on share a single grid, which
    // placeGrid moves onto the page being shown.
    m_tabs = recordTabs({buildGeneral(), buildNotes()}, OrderLogic::kTabCaptions);
    watchBox(m_tabs->tabBar(), EnterMovesOn);
    // Connected after the pages are in, because a tab widget already emits currentChanged when its
    // first page is added, and the logic would take that for a click.
    connect(m_tabs, &QTabWidget::currentChanged, this, &frmOrder::tabChanged);
    outer->addWidget(m_tabs, 1);
    // Boxes without a control of their own (the notes have a text box of several lines).
    hideUnplaced(m_txt, kNotes);

    const DetailBox detail = detailBox(m_logic.gridModel());
    m_gridBox = detail.box;
    m_add = detail.add;
    m_grid = detail.grid;
    m_grid->installEventFilter(this); // D on the payments: the discount
    connect(m_add, &QPushButton::clicked, this, [this] {
        ui::runCommand(QStringLiteral("frmOrder.AddRow"), [&] { m_logic.gridAdd(); });
        afterLogic();
    });
    // A double click may land on any column, so the index is moved to column 0 of the same row
    // before the logic opens it. Rows of the payments grid do not open.
    connect(m_grid, &grid::EditableTreeView::rowDoubleClicked, this,
            [this](const QModelIndex &index) {
                if (m_logic.gridIsPayments())
                    return;
                ui::runCommand(QStringLiteral("frmOrder.gridOpen_DblClick"),
                               [&] { m_logic.gridOpenRow(index.sibling(index.row(), 0)); });
                afterLogic();
            });
    // The second callback reports m_filling, which is true while refresh fits the columns, so
    // widths set by the program can be told from those the user drags.
    common::keepColumnWidths(
        *m_grid->header(), [this] { return m_logic.grid(); }, [this] { return m_filling; },
        [this] { m_logic.saveLayout(); });
    connect(m_grid, &grid::EditableTreeView::rowLeaving, this, [this](bool *cancel) {
        grid::EditableTreeModel *model = m_logic.grid();
        if (!model)
            return;
        // Only a pending row needs writing. If updateRow fails, cancel keeps the user on that row
        // and its edits are not left behind; refresh follows in either case, so the form shows
        // what the logic holds after the attempt.
        const QModelIndex row = model->activeRow();
        if (row.isValid() && model->isPending(row) && !model->updateRow(row))
            *cancel = true;
        refresh();
    });
    resize(1000, 700);
}

// ---------------------------------------------------------------------------------- state

void frmOrder::refresh()
{
    const OrderHeader &h = m_logic.header();
    // Stays true until all controls are written. An early return added below would have to reset
    // it, or the handlers that test it would ignore the user from then on.
    m_filling = true;
    setWindowTitle(h.caption.isEmpty() ? QStringLiteral("Order Entry") : h.caption);
    for (int i = 0; i < OrderLogic::kTexts; ++i) {
        if (i == kNotes) {
            // Written only when different, because setPlainText puts the cursor back at the start
            // and clears the undo history even for the same text. The line boxes below are
            // compared for a like reason.
            if (m_notes->toPlainText() != h.txtFields[kNotes])
                m_notes->setPlainText(h.txtFields[kNotes]);
            continue;
        }
        if (m_txt[i]->text() != h.txtFields[i])
            m_txt[i]->setText(h.txtFields[i]);
        m_txt[i]->setEnabled(h.txtEnabled[i]);
        if (m_txt[i]->parentWidget() != this || m_txt[i]->isVisibleTo(this))
            m_txt[i]->setVisible(h.txtVisible[i]);
    }
    for (int i = 0; i < OrderLogic::kCombos; ++i) {
        QComboBox *box = m_cmb[i];
        const auto &list = m_logic.comboList(i);
        // Rebuilt only when the count or a text differs. Keys are not compared and need not be:
        // they are read from comboList by row when a row is chosen.
        bool same = box->count() == list.size();
        for (int r = 0; same && r < list.size(); ++r)
            same = box->itemText(r) == list[r].text;
        if (!same) {
            box->clear();
            for (const auto &item : list)
                box->addItem(item.text);
        }
        const OrderLogic::Combo &value = h.cmbFields[i];
        // Keys are compared as text, so a number 12 and a string "12" match, and the first match
        // wins. An empty bound value or one not in the list leaves -1, no row.
        int at = -1;
        if (!value.bound.isNull() && !value.bound.isEmpty())
            for (int r = 0; r < list.size() && at < 0; ++r)
                if (list[r].key.toString() == value.bound.toString())
                    at = r;
        // The row has to be set before the text, because setCurrentIndex also replaces what the
        // edit line shows. With half-typed text and no bound key the row becomes -1, the line is
        // cleared, and setEditText puts the typed text back.
        box->setCurrentIndex(at);
        if (box->currentText() != value.text)
            box->setEditText(value.text);
        box->setEnabled(value.enabled);
        box->setVisible(value.visible);
    }
    // The site's relabelling: a field's label takes its caption and hides with it.
    const auto relabel = [this, &h](QWidget *field, const QString &key) {
        // The field may sit in any of the form layouts, and those that do not hold it return no
        // label. A field placed in a plain grid, like those of the header, has no such label and
        // is left as it is.
        for (QFormLayout *form : findChildren<QFormLayout *>()) {
            auto *label = qobject_cast<QLabel *>(form->labelForField(field));
            if (!label)
                continue;
            // A key without a caption leaves the label's present text alone.
            if (const auto it = h.fieldCaptions.constFind(key); it != h.fieldCaptions.cend())
                label->setText(*it);
            // isHidden is used and not isVisible, since a field on a tab that is not current is
            // invisible without being hidden and would lose its label. The loops above have
            // therefore to set each field's visibility before this runs.
            label->setVisible(!field->isHidden() && !h.fieldLabelHidden.contains(key));
            return;
        }
    };
    for (int i = 0; i < OrderLogic::kTexts; ++i)
        if (i != kNotes)
            relabel(m_txt[i], QStringLiteral("txtfields") + QString::number(i));
    for (int i = 0; i < OrderLogic::kCombos; ++i)
        relabel(m_cmb[i], QStringLiteral("cmbfields") + QString::number(i));
    for (int i = 0; i < OrderLogic::kChecks; ++i) {
        m_chk[i]->setChecked(h.chkFields[i]);
        m_chk[i]->setEnabled(h.chkEnabled[i]);
        m_chk[i]->setVisible(h.chkVisible[i]);
    }
    for (int i = 0; i < OrderLogic::kDates; ++i) {
        const QDateTime v = h.dtpFields[i];
        // The minimum is the blank date set up in date().
        m_dtp[i]->setDateTime(v.isValid() ? v : m_dtp[i]->minimumDateTime());
        m_dtp[i]->setEnabled(h.dtpEnabled[i]);
    }
    for (int i = 0; i < OrderLogic::kCommands; ++i) {
        cmdAction(i)->setText(h.cmdCaption[i]);
        cmdAction(i)->setEnabled(m_logic.commandAvailable(i));
        // A greyed command says why.
        const QString why = m_logic.whyUnavailable(i);
        // Set for available commands too, so a reason left from an earlier state of the order is
        // replaced.
        cmdAction(i)->setToolTip(why);
        cmdAction(i)->setStatusTip(why);
    }
    m_status->setText(h.Label2);
    m_cashAndCarry->setVisible(h.cashAndCarryShown);
    // Comes after the relabelling, which sets the visibility of this same label by its field; here
    // the cash and carry state has the last word.
    m_creditLimit->setVisible(!h.cashAndCarryShown);
    m_tabs->setEnabled(h.tabsEnabled);
    // Taking the request clears it, so a later refresh does not pull the user back to that tab. A
    // negative number means none was asked for.
    if (const int tab = m_logic.takeTabRequest(); tab >= 0 && m_tabs->currentIndex() != tab)
        m_tabs->setCurrentIndex(tab);
    // tabChanged returns early while m_filling is true, so a switch made just above has to be
    // noted here. Otherwise the next click would report the wrong previous tab.
    m_shownTab = m_tabs->currentIndex();
    placeGrid();
    // Reset before the focus moves, because the focus-out check of the agency box is skipped while
    // m_filling is true.
    m_filling = false;
    applyFocus();
}

void frmOrder::placeGrid()
{
    // Tabs 0 and 1 have no grid. On the others the tab shown must also be the one the logic has
    // loaded, or the rows of one tab would appear under the name of another.
    const bool shown = m_logic.grid() && m_tabs->currentIndex() >= 2
                       && m_tabs->currentIndex() == m_logic.currentTab();
    if (shown) {
        common::moveOntoPage(m_gridBox, m_tabs->currentWidget());
        m_add->setText(m_logic.addCaption());
        m_add->setEnabled(m_logic.addAvailable());
        m_grid->fitColumns(true);
    }
    m_gridBox->setVisible(shown);
}

void frmOrder::applyFocus()
{
    // A window still hidden (an order opened into it while it was put away) takes the focus
    // asked for when it shows.
    if (!isVisible())
        return;
    // Taken only once the window is visible. If the target then turns out hidden or disabled, the
    // request is dropped and not tried again.
    const QString focus = m_logic.takeFocusRequest();
    if (focus.isEmpty())
        return;
    const int index = indexIn(focus);
    QWidget *target = nullptr;
    if (focus.startsWith(QLatin1String("txt")))
        target = index == kNotes ? static_cast<QWidget *>(m_notes) : m_txt.at(index);
    else if (focus.startsWith(QLatin1String("cmb")))
        target = m_cmb.at(index);
    if (target && target->isVisible() && target->isEnabled())
        target->setFocus();
}

common::EntryForm::After frmOrder::closingAsked()
{
    // The request is consumed here, so one request closes the form once. Form_Unload runs before
    // the caller is told to hide the window.
    if (!m_logic.takeCloseRequest())
        return After::Stay;
    m_logic.Form_Unload();
    return After::Hide;
}

void frmOrder::afterLogic()
{
    // The controls are written first and the close comes last, so nothing is written to the form
    // after finish has acted on it.
    refresh();
    finish(closingAsked());
}

common::EntryForm::After frmOrder::command(int index)
{
    // The workflow's commands come back as false even when they want the form gone; they leave a
    // close request, which closingAsked picks up at once.
    return m_logic.cmdAction_Click(index) ? After::Close : closingAsked();
}

void frmOrder::tabChanged(int tab)
{
    if (m_filling)
        return;
    // Qt's signal names only the new tab, so the one being left comes from m_shownTab, which is
    // updated before the logic runs.
    const int previous = m_shownTab;
    m_shownTab = tab;
    ui::runCommand(QStringLiteral("frmOrder.SSTab1_Click"),
                   [&] { m_logic.SSTab1_Click(previous, tab); });
    afterLogic();
}

// ---------------------------------------------------------------------------------- events

bool frmOrder::eventFilter(QObject *watched, QEvent *event)
{
    // The agency is looked up when its box is left. Opening the drop-down list or switching to
    // another window also takes the focus away, and those two reasons are left out, as is a form
    // that is hidden or being filled.
    if (event->type() == QEvent::FocusOut && watched == m_cmb[kAgency] && !m_filling
        && isVisible()) {
        auto *focus = static_cast<QFocusEvent *>(event);
        if (focus->reason() != Qt::PopupFocusReason
            && focus->reason() != Qt::ActiveWindowFocusReason && !agencyMayStayEmpty()) {
            ui::runCommand(QStringLiteral("frmOrder.cmbFields_LostFocus"),
                           [&] { m_logic.cmbFields_LostFocus(kAgency); });
            // An agency found leaves the focus where the user's Tab or click put it, never back
            // on the clerk box above it; an agency refused still takes the focus back.
            if (m_logic.header().focusRequest == QLatin1String("txtFields(1)"))
                m_logic.takeFocusRequest();
            // Queued, because Qt is still moving the focus while this event is delivered.
            // Refreshing now could enable, disable or focus controls in the middle of that move.
            QMetaObject::invokeMethod(
                this, [this] { afterLogic(); }, Qt::QueuedConnection);
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // A question mark opens the pick list of the box and is swallowed, so it does not end up
        // in the text. In the agency box the key goes on to the base class's filter.
        for (int i = 0; i < OrderLogic::kCombos; ++i)
            if (watched == m_cmb[i] && key->key() == Qt::Key_Question && i != kAgency) {
                step(QStringLiteral("frmOrder.cmbFields_KeyDown"),
                     [&] { m_logic.cmbFields_PickList(i); });
                return true;
            }
        if (watched == m_grid && key->key() == Qt::Key_D && m_logic.gridIsPayments()) {
            step(QStringLiteral("frmOrder.gridPayments_KeyDown"),
                 [&] { m_logic.paymentDiscountKey(); });
            return true;
        }
        if (enter && watched == m_notes) {
            // Returning false hands the key straight to the text box and bypasses the base class's
            // filter. Enter without Ctrl goes on to the product tab instead, and that switch runs
            // tabChanged like a click.
            if (key->modifiers() & Qt::ControlModifier)
                return false;
            m_tabs->setCurrentIndex(kProductTab);
            return true;
        }
        // Carries the keyboard user from this box to the end of the existing notes, on the next
        // tab.
        if (enter && watched == m_cmb[kPickUpBy]) {
            m_tabs->setCurrentIndex(kNotesTab);
            m_notes->setFocus();
            m_notes->moveCursor(QTextCursor::End);
            return true;
        }
    }
    return EntryForm::eventFilter(watched, event);
}

bool frmOrder::agencyMayStayEmpty() const
{
    // With any text in the box the answer is false, so the lookup runs wherever the focus went;
    // only an empty box can be exempt.
    if (!m_logic.header().cmbFields[kAgency].text.isEmpty())
        return false;
    // The focus has moved on already: to another window of the program, to this one's frame,
    // or nowhere (a menu, another program). An order not started may always be left so.
    const QWidget *next = QApplication::focusWidget();
    if (!next || !isAncestorOf(next))
        return true;
    // Within the window the agency box cannot be left empty.
    return false;
}

void frmOrder::rightClick(QWidget *where)
{
    // A scrolling view receives its mouse events on the viewport, so comparing with m_grid itself
    // would not match a click on a row.
    if (where == m_grid->viewport())
        step(QStringLiteral("frmOrder.gridOpen_MouseUp"), [&] { m_logic.gridRightClick(); });
    else
        step(QStringLiteral("frmOrder.Form_MouseUp"), [&] { m_logic.Form_RightClick(); });
}

void frmOrder::activated()
{
    step(QStringLiteral("frmOrder.Form_Activate"), [&] { m_logic.Form_Activate(); });
}

void frmOrder::showEvent(QShowEvent *event)
{
    // The base class goes first. The window counts as visible by now, so applyFocus can serve a
    // request that was kept while the form was hidden.
    EntryForm::showEvent(event);
    applyFocus();
}

void registerOrderForm(common::ClientContext &context)
{
    // The factory and the menu commands keep a reference to the context, which has to outlive
    // them.
    common::registerSingleWindow<frmOrder>(context, {QStringLiteral("frmOrder")},
                                           [&context] { return makeForm(context); });
    MenuCommands &commands = context.menu();
    // Both commands open the same form and differ only in the verb, which is spelled like
    // kNewOrder and kNewCreditMemo in OrderShared.h; a change in one place has to be made in the
    // other.
    commands.add(QStringLiteral("mnuActionsOPOrder"),
                 [&context] { openNew(context.forms(), QStringLiteral("NewOrder")); });
    commands.add(QStringLiteral("mnuActionsCreditMemo"),
                 [&context] { openNew(context.forms(), QStringLiteral("NewCreditMemo")); });
}

} // namespace quiv::desk::orders
