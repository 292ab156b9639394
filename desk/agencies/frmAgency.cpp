/*
 * Builds the agency maintenance window and joins its widgets to AgencyLogic, which holds the
 * record and takes the decisions. Input goes to m_logic through change handlers, with commands
 * wrapped in step(); the refresh after a step runs display(), which copies the record back into
 * the widgets, and then applyFocus(). While the form writes to its own widgets m_showing is true,
 * so handlers that check it do not take the writing for user input. The list tabs share one grid
 * box, which placeGrid() moves to the page on view. The constructor builds all widgets first,
 * because Form_Load(), fillLists() and display() index the field arrays without checking for gaps.
 */
#include "desk/agencies/frmAgency.h"

#include "client/Twips.h"
#include "dataserver/DataServerError.h"
#include "desk/agencies/AgencyFields.h"
#include "desk/agencies/Registration.h"
#include "desk/agencies/tabs/AgencyGrantsTab.h"
#include "desk/common/ClientContext.h"
#include "desk/common/MasterRecordWidgets.h"
#include "desk/lists/RecordServices.h"
#include "desk/shell/ContextCommands.h"
#include "desk/shell/FormRegistry.h"
#include "grid/BandTreeModel.h"
#include "grid/BandTreeView.h"
#include "grid/EditableTreeModel.h"
#include "grid/EditableTreeView.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/CommandGuard.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMetaObject>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace quiv::desk::agencies {
namespace {

// The logic's services in the running client.
AgencyLogic::Services programServices(common::ClientContext &context)
{
    // The shared record services come under the name "Agency"; the way to open a modal window is
    // added here because it needs the client context.
    auto s = lists::recordServices<AgencyLogic::Services>(context, QStringLiteral("Agency"));
    s.openModal = common::modalOpener(context);
    return s;
}

// These are the names of the field arrays, used in label keys and by control(). AgencyLogic has
// members with the same short names, but those are the array sizes: kTxt is a name,
// AgencyLogic::kTxt a count.
const QString &kTxt = common::kTxtFields;
const QString &kChk = common::kChkFields;
const QString &kCmb = common::kCmbFields;
const QString &kMsk = common::kMskFields;
const QString &kDtp = common::kDtpFields;

// The colon keeps array name and index apart. Array "cmbFields1" with index 0 gives
// "cmbFields1:0"; without the colon it would be "cmbFields10", the same as array "cmbFields" with
// index 10.
QString key(const QString &array, int index)
{
    return array + QLatin1Char(':') + QString::number(index);
}

using common::inputMaskOf;

// The shared pick list, shown modally. Its choice comes back through the list's write-back
// into AgencyLogic::pickListWrite.
void showPickList(FormRegistry &forms, const QString &name, const QString &statement)
{
    // The list gets its title and SQL statement through the request's pass values, so these must
    // be set before the form is created.
    OpenRequest request;
    request.pass.insert(QStringLiteral("PassName"), name);
    request.pass.insert(QStringLiteral("PassSQL0"), statement);
    // The unique_ptr owns the list for this one showing and deletes it once exec() returns. A
    // created widget that is no QDialog is deleted without being shown.
    std::unique_ptr<QWidget> list(forms.create(QStringLiteral("frmInquiry"), request));
    if (auto *dialog = qobject_cast<QDialog *>(list.get()))
        dialog->exec();
}

// Fills in the services that need real windows, and only where the caller left them empty, so a
// caller can hand in its own pick list or menu and keep it. Both lambdas hold their own copies of
// what they capture, since s is returned by value and the local one is gone when they run.
AgencyLogic::Services withWindows(AgencyLogic::Services s)
{
    if (!s.pickList)
        s.pickList = [forms = s.common.forms](const QString &name, const QString &statement) {
            // The form registry may be null; asking for a pick list then does nothing.
            if (forms)
                showPickList(*forms, name, statement);
        };
    if (!s.popUpMenu)
        s.popUpMenu = [program = s.common](const QString &menu, long agencyID, long detailID) {
            // The menu's agency commands act on the agency the form shows, not on a record
            // another window pointed at last; its audit trail on the row.
            program.choose(agencyID, detailID);
            LetsPopUpMenu(menu);
        };
    return s;
}

// In Qt's date formats capital MM is the month and small mm the minutes, so the case matters here.
const QString kDateFormat = QStringLiteral("MM/dd/yyyy");

// A tab page's grid.
QGridLayout *grid(QWidget *page)
{
    // Giving the page to the constructor installs the layout on it, so each page may go through
    // this function just once.
    auto *g = new QGridLayout(page);
    g->setContentsMargins(10, 10, 10, 10);
    g->setHorizontalSpacing(10);
    g->setVerticalSpacing(6);
    return g;
}

// The column counts label and box pairs, not grid columns. Pair 0 takes grid columns 0 and 1, pair
// 2 takes 4 and 5. The boxes therefore stand in the odd columns, which is why the pages stretch
// columns 1, 3 and 5. The span widens the box only, not its label.
void pair(QGridLayout *g, int row, int col, QLabel *l, QWidget *w, int span = 1)
{
    g->addWidget(l, row, col * 2);
    g->addWidget(w, row, col * 2 + 1, 1, span);
}

// Here columns counts grid columns, unlike the pair number in pair(): a page with two pairs passes
// 4, one with three pairs passes 6. The boxes sit side by side in one cell, so their widths do not
// disturb the columns above.
void checks(QGridLayout *g, int row, int columns, std::initializer_list<QWidget *> boxes)
{
    g->addWidget(common::sideBySide(boxes, 16), row, 0, 1, columns);
}

} // namespace

// ---- frmAgency

frmAgency::frmAgency(common::ClientContext &context, QWidget *parent)
    : frmAgency(programServices(context), parent)
{}

frmAgency::frmAgency(AgencyLogic::Services services, QWidget *parent)
    : MasterRecordForm(QStringLiteral("frmAgency"), QStringLiteral("Agency Maintenance"), parent),
      m_logic(withWindows(std::move(services)))
{
    // Must run after m_logic is made, since the builders ask it for lengths, lists, tab states and
    // the grid models.
    build();
    // Codes set up meanwhile (in the administration program) are offered at once.
    connect(&common::RecordChanges::instance(), &common::RecordChanges::changed, this,
            [this](const QList<common::RecordChange> &changes) {
                // Changes that touch no code list are ignored, so ordinary saves elsewhere do not
                // cause the lists to be read again. After a reread, display() notices the new list
                // version and refills the boxes.
                if (common::CodeWatch::touches(changes))
                    step(QStringLiteral("frmAgency.rereadLists"), [&] { m_logic.rereadLists(); });
            });
}

// Makes a caption and files it under its array and index, so that captionLabel() can find it
// later. A second label for the same pair would replace the first in the map.
QLabel *frmAgency::label(const QString &caption, const QString &array, int index)
{
    auto *l = new QLabel(caption);
    labels.insert(key(array, index), l);
    return l;
}

// The order of the steps matters. The hidden holder comes before the header, which puts a box into
// it; the pages come before the tab signal is connected; the stat group's label and box come
// before buildGrid(), which places them; and the command buttons are enabled last, when all of
// them exist.
void frmAgency::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    m_hidden = new QWidget(this);
    m_hidden->hide();

    layout->addWidget(
        commandBar(recordCommands(QStringLiteral("&New Agency"), NewAt::First) << hardCopyCommand(),
                   BarStyle::ToolBar));

    layout->addWidget(buildHeader());

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->setUsesScrollButtons(true);
    watchRightClick(SSTab1->tabBar());
    // The position of each caption is its tab number, so the order must agree with the tab
    // constants in AgencyLogic and in this class. The loop reads captions[t] for each t below
    // AgencyLogic::kTabs, so the list must not be shorter than that.
    const QStringList captions = {
        "General &1 ",          "General &2 ", "Status &3 ",       "&Hours ",
        "&Contacts ",           "Addr&esses ", "&Memo ",           "Product Categor&y ",
        "A&lternates ",         "Gran&ts ",    "Use&r Defined ",   "Statistics &4 ",
        "Programs &5",          "Acc&ounting", "Recurring Orders", "Actions",
        "&User Defined Groups", "Inventory",   "Documents",        "Agency Pickup Donors",
        "Misc Charges",         "County"};
    std::array<QWidget *, AgencyLogic::kTabs> pages{};
    for (int t = 0; t < AgencyLogic::kTabs; ++t) {
        pages[t] = new QWidget;
        SSTab1->addTab(pages[t], captions[t]);
        // Tabs whose lists are not built yet stay greyed.
        SSTab1->setTabEnabled(t, AgencyLogic::isShownTab(t));
    }
    m_grants = new tabs::AgencyGrantsTab(m_logic.entryServices(), pages[AgencyLogic::kGrantsTab]);
    (new QVBoxLayout(pages[AgencyLogic::kGrantsTab]))->addWidget(m_grants);
    // These builders fill the field arrays between them. An index that no builder creates stays
    // without a widget, and fillLists() or display() would fail on it.
    buildGeneral1(pages[kGeneral1Tab]);
    buildGeneral2(pages[kGeneral2Tab]);
    buildStatus3(pages[kStatus3Tab]);
    buildHours(pages[kHoursTab]);
    buildAccounting(pages[kAccountingTab]);
    // The statistics tab's "Stat Group", shown in that tab's frame (buildGrid): it decides the
    // categories of the agency's new surveys.
    m_statGroupLabel = label(QStringLiteral("Stat Group"), kCmb, kStatGroup);
    // The returned box is not used here; the call fills cmbFields[kStatGroup], which buildGrid()
    // reads when it sets up the statistics frame.
    combo(kStatGroup);

    // Connected only after the tabs have been added, because QTabWidget reports a current tab as
    // soon as it gets its first page, and that is no choice by the user.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int tab) {
        if (m_showing)
            return;
        // The page chosen shows once the change is allowed (the refresh after the step shows
        // it): a refusal's message stands over the page left, so nothing of a tab the user may
        // not open is drawn.
        if (const int left = m_logic.record().currentTab;
            left != tab && left >= 0 && left < SSTab1->count()) {
            // Setting the index back raises currentChanged again; with m_showing on, that inner
            // call returns at once. Say the record is on tab 0 and the user clicks tab 5: the
            // widget goes back to 0, SSTab1_Click(5) decides, and if the record's tab is now 5,
            // display() moves the widget there. The guard ends with this block, so the step that
            // follows runs with m_showing off.
            const QScopedValueRollback quiet(m_showing, true);
            SSTab1->setCurrentIndex(left);
        }
        // The grants page loads its own data, so it is told of the agency here. It waits until the
        // logic has really moved to that tab, and an agency ID of 0 loads nothing.
        step(QStringLiteral("frmAgency.SSTab1_Click"), [&] {
            m_logic.SSTab1_Click(tab);
            // Entered with its right (a refusal went back to the tab before).
            if (tab == AgencyLogic::kGrantsTab && m_logic.record().currentTab == tab
                && m_logic.agencyID() != 0)
                m_grants->ShowAgencyGrants(m_logic.agencyID());
        });
    });
    layout->addWidget(SSTab1, 1);
    buildGrid();

    // Button 11 is made in buildGeneral2(), not in the command bar, so this loop has to follow the
    // page builders. display() goes through the same numbers; a new command has to be added in
    // both places.
    for (int index : {0, 1, 2, 3, 4, 5, 11})
        cmdAction(index)->setEnabled(m_logic.commandAvailable(index));
    resize(980, 640);
}

// The header stands above the tabs and stays in view whichever page is open. Its six grid columns
// are three label and box pairs; name, second address and e-mail span three columns to reach the
// right edge.
QWidget *frmAgency::buildHeader()
{
    auto *header = new QWidget(this);
    auto *h = new QGridLayout(header);
    h->setContentsMargins(8, 4, 8, 4);
    h->setHorizontalSpacing(8);
    h->setVerticalSpacing(4);
    h->addWidget(label(QStringLiteral("Agency"), kTxt, kAgencyRef), 0, 0);
    h->addWidget(line(kAgencyRef, 18), 0, 1);
    h->addWidget(label(QStringLiteral("Name"), kTxt, kAgencyName), 0, 2);
    h->addWidget(line(kAgencyName), 0, 3, 1, 3);
    h->addWidget(label(QStringLiteral("Addr 1"), kTxt, kAddress1), 1, 0);
    h->addWidget(line(kAddress1), 1, 1);
    h->addWidget(label(QStringLiteral("Addr 2"), kTxt, kAddress2), 1, 2);
    h->addWidget(line(kAddress2), 1, 3, 1, 3);
    h->addWidget(label(QStringLiteral("City"), kTxt, kCity), 2, 0);
    h->addWidget(line(kCity), 2, 1);
    h->addWidget(label(QStringLiteral("State"), QStringLiteral("cmbFields1"), 0), 2, 2);
    // The state box belongs to no index of cmbFields and has its own text in the record. It is
    // editable, so a state missing from the list can be typed, and NoInsert keeps such text from
    // being added to the list.
    cmbFields1 = new QComboBox(this);
    cmbFields1->setObjectName(QStringLiteral("cmbFields1"));
    cmbFields1->setEditable(true);
    cmbFields1->setInsertPolicy(QComboBox::NoInsert);
    cmbFields1->setMinimumContentsLength(4);
    watchBox(cmbFields1, EnterMovesOn);
    // This signal comes for typing, for a pick and also when fillLists() or display() set the
    // text. Without the m_showing check, showing a record would count as a change to it.
    connect(cmbFields1, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        if (!m_showing)
            m_logic.cmbFields1_Change(t);
    });
    h->addWidget(cmbFields1, 2, 3);
    h->addWidget(label(QStringLiteral("Zip"), kTxt, kZip), 2, 4);
    h->addWidget(line(kZip, 10), 2, 5);
    h->addWidget(label(QStringLiteral("Phone"), kMsk, kPhone), 3, 0);
    h->addWidget(masked(kPhone), 3, 1);
    h->addWidget(label(QStringLiteral("Fax #"), kMsk, kFax), 3, 2);
    h->addWidget(masked(kFax), 3, 3);
    h->addWidget(label(QStringLiteral("Contact"), kTxt, kContact), 4, 0);
    h->addWidget(line(kContact), 4, 1);
    h->addWidget(label(QStringLiteral("E Mail"), kTxt, kEmail), 4, 2);
    h->addWidget(line(kEmail), 4, 3, 1, 3);
    h->setColumnStretch(1, 2);
    h->setColumnStretch(3, 2);
    h->setColumnStretch(5, 1);
    // line() still enters the box in txtFields, so display() treats it like the others. Moving it
    // under m_hidden keeps it out of sight and gives it an owner.
    line(kStateAsTyped)->setParent(m_hidden); // the state as typed on older rows; never shown
    return header;
}

// Makes a one-line box, limits it to the length the logic gives for this index, and enters it in
// txtFields. The array also holds the multi-line boxes of multi(), so code that reads it must ask
// which kind it has, as display() does.
QLineEdit *frmAgency::line(int i, int width)
{
    auto *e = lineBox(QStringLiteral("txtFields"), i, {AgencyLogic::maxLength(i), width},
                      [this, i](const QString &t) { m_logic.txtFields_Change(i, t); });
    txtFields[i] = e;
    return e;
}

// The counterpart of line() for longer texts, in the same index range. setPlainText() in display()
// raises the change signal too, so the handler checks m_showing before passing the text on.
QPlainTextEdit *frmAgency::multi(int i)
{
    auto *e = multiBox(QStringLiteral("txtFields"), i, 3, [this, i](const QString &t) {
        if (!m_showing)
            m_logic.txtFields_Change(i, t);
    });
    txtFields[i] = e;
    return e;
}

// A click runs as a step because the logic may react with more than the one value; the refresh
// afterwards shows whatever it changed, or puts the tick back if the record did not take it.
QCheckBox *frmAgency::check(int i, const QString &caption)
{
    chkFields[i] =
        checkBox(QStringLiteral("chkFields"), i, caption, EnterMovesOn, [this, i](bool on) {
            step(QStringLiteral("frmAgency.chkFields_Click"),
                 [&] { m_logic.chkFields_Click(i, on); });
        });
    return chkFields[i];
}

QComboBox *frmAgency::combo(int i)
{
    cmbFields[i] = comboBox(QStringLiteral("cmbFields"), i, 14, [this, i](int row) {
        // The logic gets the row's key, kept in the item data, and not the name on display. The
        // empty first row gives an empty key.
        const QString k = cmbFields[i]->itemData(row).toString();
        step(QStringLiteral("frmAgency.cmbFields_Click"), [&] { m_logic.cmbFields_Click(i, k); });
    });
    return cmbFields[i];
}

// No input mask is set here: the mask is part of the record, and display() applies it before the
// text.
QLineEdit *frmAgency::masked(int i)
{
    mskFields[i] = lineBox(QStringLiteral("mskFields"), i, {0, 15, false, EnterMovesOn},
                           [this, i](const QString &t) { m_logic.mskFields_Change(i, t); });
    return mskFields[i];
}

DatePicker *frmAgency::picker(int i, const QString &format)
{
    dtpFields[i] = pickerBox(QStringLiteral("dtpFields"), i, format, true,
                             [this, i](const QDateTime &v) { m_logic.dtpFields_Change(i, v); });
    return dtpFields[i];
}

// Caption and picker share one index, so the label can be found from the field. With column 2, as
// for "Last Monitored", they land in grid columns 4 and 5.
void frmAgency::datePair(QGridLayout *g, int row, int col, const QString &caption, int i)
{
    pair(g, row, col, label(caption, kDtp, i), picker(i, kDateFormat));
}

void frmAgency::buildGeneral1(QWidget *page)
{
    QGridLayout *g = grid(page);
    pair(g, 0, 0, label(QStringLiteral("Service Fee"), kCmb, kServiceFee), combo(kServiceFee));
    pair(g, 0, 1, label(QStringLiteral("Markup"), kCmb, kMarkup), combo(kMarkup));
    pair(g, 1, 0, label(QStringLiteral("Agency Size"), kCmb, kAgencySize), combo(kAgencySize));
    pair(g, 1, 1, label(QStringLiteral("Pantry Size"), kCmb, kPantrySize), combo(kPantrySize));
    pair(g, 2, 0, label(QStringLiteral("On Site Size"), kCmb, kOnSiteSize), combo(kOnSiteSize));
    pair(g, 2, 1, label(QStringLiteral("Group ID"), kCmb, kGroup), combo(kGroup));
    pair(g, 3, 0, label(QStringLiteral("Type ID"), kCmb, kType), combo(kType));
    pair(g, 3, 1, label(QStringLiteral("Locales Served"), kTxt, kLocalesServed),
         line(kLocalesServed));
    pair(g, 4, 0, label(QStringLiteral("Def Ship Via"), kCmb, kDefaultShipVia),
         combo(kDefaultShipVia));
    pair(g, 4, 1, label(QStringLiteral("Def. WHSE"), kCmb, kDefaultWarehouse),
         combo(kDefaultWarehouse));
    pair(g, 5, 0, label(QStringLiteral("Def. Pickup"), kCmb, kDefaultPickup),
         combo(kDefaultPickup));
    // The project box is built although it stays hidden, because fillLists() and display() go
    // through each index of cmbFields and use the box without a null check.
    QLabel *project = label(QStringLiteral("Def. Project"), kCmb, kDefaultProject);
    pair(g, 5, 1, project, combo(kDefaultProject));
    project->hide();
    cmbFields[kDefaultProject]->hide();
    checks(g, 6, 4,
           {check(kFoodRescue, QStringLiteral("Food Rescue")),
            check(kRetailPickup, QStringLiteral("Retail Pickup")),
            check(kAgencyPickup, QStringLiteral("Agency Pickup"))});
    checks(g, 7, 4,
           {check(kDefaultRetailPickup, QStringLiteral("Default Retail Pickup")),
            check(kDefaultMobilePantryDrop, QStringLiteral("Default Mobile Pantry Drop"))});
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setRowStretch(8, 1);
}

void frmAgency::buildGeneral2(QWidget *page)
{
    QGridLayout *g = grid(page);
    pair(g, 0, 0, label(QStringLiteral("Carrier Route"), kTxt, kCarrierRoute),
         line(kCarrierRoute, 6));
    // The box shows dots for the characters. NoContextMenu leaves a right click to the parent
    // widget instead of opening the edit menu.
    auto *password = line(kPortalPassword);
    password->setEchoMode(QLineEdit::Password);
    password->setContextMenuPolicy(Qt::NoContextMenu);
    pair(g, 0, 1, label(QStringLiteral("On Line Password"), kTxt, kPortalPassword), password);
    pair(g, 1, 0, label(QStringLiteral("City Code"), kCmb, kCityCode), combo(kCityCode));
    pair(g, 1, 1, label(QStringLiteral("County Code"), kCmb, kCountyCode), combo(kCountyCode));
    pair(g, 2, 0, label(QStringLiteral("State District"), kCmb, kStateDistrict),
         combo(kStateDistrict));
    pair(g, 2, 1, label(QStringLiteral("Fed Distict"), kCmb, kFedDistrict), combo(kFedDistrict));
    pair(g, 3, 0, label(QStringLiteral("State Senator"), kCmb, kStateSenator),
         combo(kStateSenator));
    pair(g, 3, 1, label(QStringLiteral("Activity"), kCmb, kActivity), combo(kActivity));
    pair(g, 4, 0, label(QStringLiteral("Assigned To"), kCmb, kAssignedTo), combo(kAssignedTo));
    pair(g, 4, 1, label(QStringLiteral("City Rep"), kCmb, kCityRep), combo(kCityRep));
    pair(g, 5, 0, label(QStringLiteral("County Rep"), kCmb, kCountyRep), combo(kCountyRep));
    g->addWidget(check(kIsWarehouse, QStringLiteral("Agency Is a Warehouse")), 5, 2, 1, 2);
    auto *comments = new QWidget;
    auto *c = new QVBoxLayout(comments);
    c->setContentsMargins(0, 0, 0, 0);
    c->addWidget(label(QStringLiteral("Order Comments:"), kTxt, kOrderComments));
    auto *hint = new QLabel(QStringLiteral("(CTRL + Enter for a new line)"));
    hint->setEnabled(false);
    c->addWidget(hint);
    c->addStretch(1);
    g->addWidget(comments, 6, 0);
    g->addWidget(multi(kOrderComments), 6, 1, 1, 3);
    // The button carries command number 11, so a click goes the same way as the command bar's, and
    // cmdAction(11) finds it when commands are enabled or greyed.
    QAbstractButton *schedule = commandButton(
        {11, QStringLiteral("Schedule"), QStyle::SP_FileDialogInfoView}, BarStyle::ToolBar);
    g->addWidget(schedule, 7, 0);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setRowStretch(6, 1);
}

void frmAgency::buildStatus3(QWidget *page)
{
    QGridLayout *g = grid(page);
    g->addWidget(check(kSuspended, QStringLiteral("Suspended")), 0, 0);
    auto *reason = line(kSuspendReason);
    reason->setPlaceholderText(QStringLiteral("Reason"));
    g->addWidget(reason, 0, 1, 1, 3);
    g->addWidget(label(QStringLiteral("on Date"), kDtp, kSuspendedOn), 0, 4);
    g->addWidget(picker(kSuspendedOn, kDateFormat), 0, 5);
    checks(g, 1, 6,
           {check(kInactive, QStringLiteral("Inactive")), check(kOnSite, QStringLiteral("On Site")),
            check(kOffSite, QStringLiteral("Off Site")),
            check(kFreeFoodOnly, QStringLiteral("Free Food Only"))});
    checks(g, 2, 6,
           {check(kCashAndCarryOnly, QStringLiteral("C and C  Only")),
            check(kStatisticsRequired, QStringLiteral("Statistics Required")),
            check(kRecurringOrder, QStringLiteral("Recurring Order"))});
    pair(g, 3, 0, label(QStringLiteral("Sched Pickup"), kTxt, kSchedPickup), line(kSchedPickup));
    // These two boxes hold plain texts without keys, and display() finds their rows by text. When
    // a text is not found it selects row 0, which is why the offset list gets an empty entry
    // first.
    cmbFields2[kRecurringPickupDay] = new QComboBox(this);
    cmbFields2[kRecurringOffsetDays] = new QComboBox(this);
    cmbFields2[kRecurringPickupDay]->addItems(AgencyLogic::pickupDays());
    cmbFields2[kRecurringOffsetDays]->addItem(QString());
    cmbFields2[kRecurringOffsetDays]->addItems(AgencyLogic::offsetDays());
    for (int i = 0; i < 2; ++i) {
        cmbFields2[i]->setObjectName(QStringLiteral("cmbFields2_%1").arg(i));
        QComboBox *c = cmbFields2[i];
        // Qt sends activated only when the user picks a row, not when code sets the index, so this
        // handler needs no m_showing check.
        connect(c, &QComboBox::activated, this,
                [this, i, c](int row) { m_logic.cmbFields2_Click(i, c->itemText(row)); });
    }
    pair(g, 3, 1, label(QStringLiteral("Pickup Day"), QStringLiteral("cmbFields2"), 0),
         cmbFields2[kRecurringPickupDay]);
    pair(g, 3, 2, label(QStringLiteral("Pickup Time"), kDtp, kPickupTime),
         picker(kPickupTime, QStringLiteral("hh:mm AP")));
    datePair(g, 4, 0, QStringLiteral("Last Pickup"), kLastPickup);
    datePair(g, 4, 1, QStringLiteral("Next Monitored"), kNextMonitored);
    datePair(g, 4, 2, QStringLiteral("Last Monitored"), kLastMonitored);
    datePair(g, 5, 0, QStringLiteral("Last Site Visit"), kLastSiteVisit);
    pair(g, 5, 1, label(QStringLiteral("RO Offset Days"), QStringLiteral("cmbFields2"), 1),
         cmbFields2[kRecurringOffsetDays]);
    pair(g, 5, 2, label(QStringLiteral("Schedule Location"), kCmb, kScheduleLocation),
         combo(kScheduleLocation));
    for (int c : {1, 3, 5})
        g->setColumnStretch(c, 1);
    g->setRowStretch(6, 1);
}

// One row for each day, numbered from Sunday as 0. A field's index is its Sunday constant plus the
// day: Tuesday is day 2, so its morning box is kAmSunday + 2 and stands in grid row 3, below the
// headings. Each of the four Sunday constants must therefore begin a run of seven indexes in week
// order.
void frmAgency::buildHours(QWidget *page)
{
    QGridLayout *g = grid(page);
    const QStringList heads = {"AM", "PM", "From", "To"};
    for (int c = 0; c < 4; ++c) {
        auto *head = new QLabel(heads[c]);
        head->setAlignment(Qt::AlignCenter);
        g->addWidget(head, 0, c + 1);
    }
    const QStringList days = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                              "Thursday", "Friday", "Saturday"};
    for (int d = 0; d < 7; ++d) {
        g->addWidget(new QLabel(days[d]), d + 1, 0);
        QCheckBox *am = check(kAmSunday + d, {});
        QCheckBox *pm = check(kPmSunday + d, {});
        // The boxes carry no caption of their own, only the column heading, so a screen reader
        // needs a name such as "Tuesday AM".
        am->setAccessibleName(days[d] + QStringLiteral(" AM"));
        pm->setAccessibleName(days[d] + QStringLiteral(" PM"));
        g->addWidget(am, d + 1, 1, Qt::AlignCenter);
        g->addWidget(pm, d + 1, 2, Qt::AlignCenter);
        g->addWidget(line(kHoursFromSunday + d, 10), d + 1, 3);
        g->addWidget(line(kHoursToSunday + d, 10), d + 1, 4);
    }
    g->addWidget(check(kOpen24Hours, QStringLiteral("Open 24 Hours")), 8, 0, 1, 3);
    auto *side = new QGridLayout;
    side->setHorizontalSpacing(10);
    side->setVerticalSpacing(6);
    side->addWidget(check(kGetFood, QStringLiteral("Get Food")), 0, 0);
    side->addWidget(check(kGiveFood, QStringLiteral("Give Food")), 0, 1);
    side->addWidget(check(kHomeDelivery, QStringLiteral("Home Delivery")), 0, 2);
    side->addWidget(label(QStringLiteral("Latitude"), kTxt, kLatitude), 1, 0);
    side->addWidget(line(kLatitude, 12), 1, 1, 1, 2);
    side->addWidget(label(QStringLiteral("Longitude"), kTxt, kLongitude), 2, 0);
    side->addWidget(line(kLongitude, 12), 2, 1, 1, 2);
    side->addWidget(label(QStringLiteral("Hours Comments"), kTxt, kHoursComments), 3, 0);
    side->addWidget(multi(kHoursComments), 3, 1, 1, 2);
    side->addWidget(label(QStringLiteral("Donation Hours"), kTxt, kDonationHours), 4, 0);
    side->addWidget(multi(kDonationHours), 4, 1, 1, 2);
    side->setColumnStretch(2, 1);
    g->addLayout(side, 0, 5, 10, 1); // to the stretch row, so the day rows stay together
    g->setColumnStretch(5, 1);
    g->setRowStretch(9, 1);
}

void frmAgency::buildAccounting(QWidget *page)
{
    QGridLayout *g = grid(page);
    pair(g, 0, 0, label(QStringLiteral("Branch ID"), kCmb, kBranch), combo(kBranch));
    pair(g, 0, 1, label(QStringLiteral("Parent (?)"), kCmb, kParent), combo(kParent));
    datePair(g, 1, 0, QStringLiteral("Acct Opened"), kAcctOpened);
    datePair(g, 1, 1, QStringLiteral("Last Order"), kLastOrder);
    datePair(g, 2, 0, QStringLiteral("Last Payment"), kLastPayment);
    pair(g, 2, 1, label(QStringLiteral("Credit Limit"), kTxt, kCreditLimit), line(kCreditLimit));
    // The balance is shown from the record and cannot be typed over here. It still sits in
    // txtFields, so display() fills it like any other box.
    auto *balance = line(kArBalance);
    balance->setReadOnly(true);
    balance->setEnabled(false);
    pair(g, 3, 0, label(QStringLiteral("A/R Balance"), kTxt, kArBalance), balance);
    pair(g, 3, 1, label(QStringLiteral("Monthly Credit Limit"), kTxt, kMonthlyCreditLimit),
         line(kMonthlyCreditLimit));
    pair(g, 4, 0, label(QStringLiteral("Monthly Weight Limit"), kTxt, kMonthlyWeightLimit),
         line(kMonthlyWeightLimit));
    pair(g, 4, 1, label(QStringLiteral("EIN"), kMsk, kEin), masked(kEin));
    QLabel *deliveries =
        label(QStringLiteral("Allocations Max Deliveries per Period"), kTxt, kMaxDeliveries);
    deliveries->setWordWrap(true);
    pair(g, 5, 0, deliveries, line(kMaxDeliveries));
    checks(g, 6, 4,
           {check(kGetStatements, QStringLiteral("Get Statements")),
            check(kLateCharges, QStringLiteral("Late Charges"))});
    // The cast is unchecked, so each of these indexes must have been made by line(), not multi(),
    // and must exist by now. That also ties this loop to buildAccounting() being the last of the
    // page builders.
    for (int i : {18, 19, 31, 32, 37})
        static_cast<QLineEdit *>(txtFields[i])->setAlignment(Qt::AlignRight);
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    g->setRowStretch(7, 1);
}

// Sets up the box with the two views, the editable grid and the actions grid, and wires it to the
// models owned by m_logic.tabs(). It is built once; afterwards placeGrid() only moves it and
// changes its buttons. The handlers fetch m_logic.tabs() when they run, so they act on whichever
// tab is bound at that moment.
void frmAgency::buildGrid()
{
    tabs::AgencyTabs &t = m_logic.tabs();
    GridBoxSteps steps;
    // Called while buildGridBox() puts the box together, when m_gridBox already exists. Frame1 and
    // the extra buttons are made here and must be there when that call returns, as the code below
    // uses them. Only the two returned buttons go in with the box's own; Frame1 is placed
    // separately.
    steps.moreButtons = [this] {
        passwordButton = new QPushButton(QStringLiteral("Set &Password..."), m_gridBox);
        passwordButton->setObjectName(QStringLiteral("cmdSetPassword"));
        // The statistics tab's frame: the agency's stat group, and a new survey on a date.
        Frame1 = new QWidget(m_gridBox);
        Frame1->setObjectName(QStringLiteral("Frame1"));
        auto *frame = new QHBoxLayout(Frame1);
        frame->setContentsMargins(0, 0, 0, 0);
        frame->addWidget(m_statGroupLabel);
        frame->addWidget(cmbFields[kStatGroup]);
        frame->addSpacing(12);
        cmdAddStat = new QPushButton(QStringLiteral("&Add Statistic"), Frame1);
        cmdAddStat->setObjectName(QStringLiteral("cmdAddStat"));
        dtpStatDate = new QDateTimeEdit(QDateTime(QDate::currentDate(), QTime(0, 0)), Frame1);
        dtpStatDate->setObjectName(QStringLiteral("dtpStat_0"));
        dtpStatDate->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
        dtpStatDate->setCalendarPopup(true);
        frame->addWidget(dtpStatDate);
        frame->addWidget(cmdAddStat);
        addChildButton = new QPushButton(m_gridBox);
        addChildButton->setObjectName(QStringLiteral("cmdAddChildRow"));
        return QList<QWidget *>{addChildButton, passwordButton};
    };
    steps.openRow = [this](const QModelIndex &cell) { m_logic.gridDoubleClick(cell); };
    steps.openAction = [this] { m_logic.tabs().openAction(m_logic.tabs().actions().activeRow()); };
    steps.saveLayout = [this] { m_logic.tabs().saveLayout(); };
    QVBoxLayout *box = buildGridBox(t.grid(), t.actions(), steps);
    gridOpen->installEventFilter(this); // Ctrl+F
    // Both views live in the same box; placeGrid() shows one and hides the other.
    gridActions->hide();
    // The frame lies in the strip below the grid, at its right.
    auto *strip = new QHBoxLayout;
    strip->addStretch(1);
    strip->addWidget(Frame1);
    box->addLayout(strip);
    // Lets the tab logic ask for the text of a cell still being edited to be put into the model
    // before it works with the rows. With no editor open it does nothing.
    t.commitEdit = [this] {
        if (gridOpen->isEditing())
            gridOpen->commitEdit();
    };

    connect(addButton, &QPushButton::clicked, this, [this] {
        step(QStringLiteral("frmAgency.AddRow"), [&] { m_logic.tabs().addRow(); });
        grid::EditableTreeModel &g = m_logic.tabs().grid();
        // The editor opens only when the step really left a new row active. If the add was
        // refused, the active row may be an old one, and editing must not start in it. The groups
        // tab is left out altogether.
        if (m_logic.tabs().tab() != tabs::AgencyTabs::kGroups && g.activeRow().isValid()
            && g.isNewRow(g.activeRow()))
            gridOpen->editActiveCell();
    });
    connect(passwordButton, &QPushButton::clicked, this, [this] {
        step(QStringLiteral("frmAgency.SetPassword"), [&] { m_logic.tabs().askContactPassword(); });
    });
    // Level 1 stands for the child rows, matching addCaption(1) and canAddRows(1) in placeGrid();
    // the plain add button uses the default level.
    connect(addChildButton, &QPushButton::clicked, this, [this] {
        step(QStringLiteral("frmAgency.AddRow"), [&] { m_logic.tabs().addRow(1); });
    });
    connect(cmdAddStat, &QPushButton::clicked, this, [this] {
        step(QStringLiteral("frmAgency.cmdAddStat_Click"),
             [&] { m_logic.cmdAddStat_Click(dtpStatDate->date()); });
    });
    connect(gridOpen, &grid::EditableTreeView::deleteKeyPressed, this, [this] {
        step(QStringLiteral("frmAgency.gridOpen_BeforeRowsDeleted"),
             [&] { m_logic.tabs().deleteRows(); });
    });
    // Saves a row as the user leaves it. The view learns through the cancel pointer whether it may
    // move on, so the pointer must be set before this handler returns; a queued connection would
    // not do.
    connect(gridOpen, &grid::EditableTreeView::rowLeaving, this, [this](bool *cancel) {
        const QModelIndex row = m_logic.tabs().grid().activeRow();
        bool written = true;
        // runCommand is used instead of step, so the form is not refreshed after each row that
        // saves well; only a failed write leads to display().
        ui::runCommand(QStringLiteral("frmAgency.gridOpen_AfterRowUpdate"),
                       [&] { written = m_logic.tabs().writeRow(row); });
        *cancel = !written;
        if (!written)
            display(); // the tab was read again
    });
    common::DetailGridLayout layout;
    // Tells the grid wiring when its signals are not the user's doing: while the form fills its
    // widgets, or when no tab is bound and there is no layout to save.
    layout.quiet = [this] { return m_showing || !m_logic.tabs().isBound(); };
    layout.saveLayout = [this] { m_logic.tabs().saveLayout(); };
    layout.moveColumns = [this](const QStringList &order) {
        step(QStringLiteral("frmAgency.gridOpen_AfterColPosChanged"),
             [&] { m_logic.tabs().moveColumn(order); });
    };
    layout.sortColumn = [this](const QString &column, bool descending) {
        step(QStringLiteral("frmAgency.gridOpen_AfterSortChange"),
             [&] { m_logic.tabs().sortColumn(column, descending); });
    };
    // The layout is moved into the wiring and must not be used after this call.
    common::wireDetailGrid(*gridOpen, t.grid(), std::move(layout));
}

// Fits the shared grid box to the tab on view: page, buttons, frame and view. It reads the tab
// widget's current index, so display() calls it only after setting the tab.
void frmAgency::placeGrid()
{
    const int tab = SSTab1->currentIndex();
    tabs::AgencyTabs &t = m_logic.tabs();
    // The bound rows may belong to another tab than the one on view, or there may be none, as on a
    // page of plain fields. Hiding the box keeps one tab's rows from appearing on another's page.
    if (!t.isBound() || t.tab() != tab) {
        m_gridBox->hide();
        return;
    }
    moveGridBoxTo(SSTab1->widget(tab));
    addButton->setText(t.addCaption());
    // An empty caption means the tab has no such button, so it is hidden; a tab that has one but
    // takes no rows just now shows it greyed.
    addButton->setVisible(!t.addCaption().isEmpty());
    addButton->setEnabled(t.canAddRows());
    passwordButton->setVisible(tab == tabs::AgencyTabs::kContacts);
    addChildButton->setText(t.addCaption(1));
    addChildButton->setVisible(!t.addCaption(1).isEmpty());
    addChildButton->setEnabled(t.canAddRows(1));
    Frame1->setVisible(tab == tabs::AgencyTabs::kStatistics);
    cmdAddStat->setEnabled(m_logic.canShowStat());
    const bool actions = t.actionsShown();
    // Exactly one of the two views is visible, and only that one has its columns laid out.
    gridOpen->setVisible(!actions);
    gridActions->setVisible(actions);
    if (!actions)
        gridOpen->fitColumns(true);
    else
        layOutActions(t.actions().generation());
    m_gridBox->show();
}

// Finds a field by array name and index, as the logic names it in a focus request. An unknown name
// or an index out of range gives null, which applyFocus() takes as nothing to do. The state box
// and the cmbFields2 pair are not reachable this way.
QWidget *frmAgency::control(const QString &array, int index) const
{
    if (array == kTxt && index >= 0 && index < AgencyLogic::kTxt)
        return txtFields[index];
    if (array == kChk && index >= 0 && index < AgencyLogic::kChk)
        return chkFields[index];
    if (array == kCmb && index >= 0 && index < AgencyLogic::kCmb)
        return cmbFields[index];
    if (array == kMsk && index >= 0 && index < AgencyLogic::kMsk)
        return mskFields[index];
    if (array == kDtp && index >= 0 && index < AgencyLogic::kDtp)
        return dtpFields[index];
    return nullptr;
}

// Returns -1 for a widget on no page, such as the header's fields; applyFocus() then leaves the
// tab as it is. Widgets in the grid box count for the page that holds the box at that time.
int frmAgency::tabOf(QWidget *w) const
{
    for (int t = 0; t < SSTab1->count(); ++t)
        if (SSTab1->widget(t)->isAncestorOf(w))
            return t;
    return -1;
}

int frmAgency::txtIndex(QObject *o) const { return common::indexIn(txtFields, o); }

int frmAgency::cmbIndex(QObject *o) const { return common::indexIn(cmbFields, o); }

// The focus comes last, because display() may enable the box that is to get it, and Qt ignores
// setFocus() on a disabled widget.
void frmAgency::refresh()
{
    display();
    applyFocus();
}

// Loads the logic first, because the lists, the field changes and the state of the reference box
// all come from it. The closing display() is needed since fillLists() has cleared the selections.
void frmAgency::Form_Load()
{
    step(QStringLiteral("frmAgency.Form_Load"), [&] { m_logic.Form_Load(); });
    fillLists();
    applyFieldChanges(m_logic.fieldChanges());
    txtFields[kAgencyRef]->setEnabled(m_logic.referenceEnabled());
    // The smallest size the form was laid out for.
    const QSize least(11295 / client::kTwipsPerPixel, 5715 / client::kTwipsPerPixel);
    // expandedTo takes the larger of each side, so a window is only ever enlarged. At 15 twips to
    // the pixel the minimum is 753 by 381, and the 980 by 640 set in build() would stay as it is.
    // A minimized or maximized window is left alone.
    if (!isMinimized() && !isMaximized())
        resize(size().expandedTo(least));
    display();
}

// Refills each list from the logic and remembers which version was shown. Clearing the boxes loses
// their selection, so display() must follow, as it does in both places that call this.
void frmAgency::fillLists()
{
    // Clearing and filling raise change signals; without the guard the state box would report an
    // empty text as typed.
    QScopedValueRollback guard(m_showing, true);
    for (int i = 0; i < AgencyLogic::kCmb; ++i) {
        QComboBox *c = cmbFields[i];
        c->clear();
        // Every agency belongs to a stat group: that list offers no empty entry.
        if (i != kStatGroup)
            c->addItem(QString(), QString());
        // The name is what the user sees; the key goes into the item data, where display() and the
        // click handler look for it.
        for (const queries::ListRow &row : m_logic.list(i))
            c->addItem(row.name, row.key);
    }
    cmbFields[kDefaultProject]->setEnabled(m_logic.projectEnabled());
    // clear() also empties the edit line of an editable box, so the text is kept aside and put
    // back after the list is filled.
    const QString state = cmbFields1->currentText();
    cmbFields1->clear();
    cmbFields1->addItem(QString());
    cmbFields1->addItems(m_logic.stateList());
    cmbFields1->setEditText(state);
    m_listsShown = m_logic.listsVersion();
}

// Gives null when no label was filed for that array and index, so callers have to check.
QLabel *frmAgency::captionLabel(const QString &array, int index) const
{
    return labels.value(key(array, index));
}

// Copies the whole record into the widgets, in that direction only. It can be called at any time,
// and boxes that already show the right text are left untouched.
void frmAgency::display()
{
    // Has to come before the fields, since a refill drops the selections that the loops below set.
    if (m_listsShown != m_logic.listsVersion())
        fillLists();
    QScopedValueRollback guard(m_showing, true);
    for (int i = 0; i < AgencyLogic::kTxt; ++i) {
        const QString &v = m_logic.record().txtFields[i];
        if (auto *e = qobject_cast<QLineEdit *>(txtFields[i])) {
            // setText() would move the cursor to the end even for the same text, which would
            // disturb a user in the middle of typing.
            if (e->text() != v)
                e->setText(v);
        } else if (auto *p = qobject_cast<QPlainTextEdit *>(txtFields[i])) {
            if (p->toPlainText() != v)
                p->setPlainText(v);
        }
    }
    for (int i = 0; i < AgencyLogic::kChk; ++i)
        chkFields[i]->setChecked(m_logic.record().chkFields[i].value);
    for (int i = 0; i < AgencyLogic::kCmb; ++i) {
        QComboBox *c = cmbFields[i];
        const AgencyLogic::Combo &v = m_logic.record().cmbFields[i];
        // An empty key means row 0, the blank entry. The stat group list has no blank entry, so
        // its key is looked up even when empty. A key the list does not hold gives -1.
        int row = v.bound.isEmpty() && i != kStatGroup ? 0 : c->findData(v.bound);
        if (row < 0) {
            // A key its list lacks: shown as it stands, in a row of its own at the end.
            const int last = c->count() - 1;
            // The extra row is marked under Qt::UserRole + 1, as Qt::UserRole holds the key. In a
            // list with rows 0 to 3, a first unknown key adds row 4; the next unknown key finds
            // the mark on row 4 and overwrites it, so there is at most one such row. With an empty
            // list the last row is -1, which has no mark, so a row is added.
            if (c->itemData(last, Qt::UserRole + 1).toBool()) {
                c->setItemText(last, v.text);
                c->setItemData(last, v.bound);
            } else {
                c->addItem(v.text, v.bound);
                c->setItemData(c->count() - 1, true, Qt::UserRole + 1);
            }
            row = c->count() - 1;
        }
        c->setCurrentIndex(row);
        // When projects are not enabled, the project box keeps the greyed state set by
        // fillLists(), whatever the record says.
        if (i != kDefaultProject || m_logic.projectEnabled())
            c->setEnabled(v.enabled);
    }
    for (int i = 0; i < AgencyLogic::kMsk; ++i) {
        QLineEdit *e = mskFields[i];
        const QString mask = inputMaskOf(m_logic.record().mskFields[i].mask);
        // The mask must be in place before the text, because it decides which characters the box
        // accepts, and setting it alters what the box holds. It is set only when it differs.
        if (e->inputMask() != mask)
            e->setInputMask(mask);
        // A masked box keeps its fixed characters in text() even when nothing is entered, so
        // comparing it with an empty string would not show that it is blank. It is cleared
        // directly.
        if (m_logic.record().mskFields[i].text.isEmpty())
            e->clear();
        else if (e->text() != m_logic.record().mskFields[i].text)
            e->setText(m_logic.record().mskFields[i].text);
    }
    for (int i = 0; i < AgencyLogic::kDtp; ++i)
        if (dtpFields[i]->value() != m_logic.record().dtpFields[i])
            dtpFields[i]->setValue(m_logic.record().dtpFields[i]);
    if (cmbFields1->currentText() != m_logic.record().cmbFields1)
        cmbFields1->setEditText(m_logic.record().cmbFields1);
    for (int i = 0; i < 2; ++i) {
        const int row = cmbFields2[i]->findText(m_logic.record().cmbFields2[i]);
        // A text not in the list gives -1, which becomes row 0.
        cmbFields2[i]->setCurrentIndex(qMax(row, 0));
    }
    // Runs with m_showing on, so the tab handler does not take it for a click. A greyed tab is not
    // opened even if the record names it.
    if (SSTab1->currentIndex() != m_logic.record().currentTab
        && SSTab1->isTabEnabled(m_logic.record().currentTab))
        SSTab1->setCurrentIndex(m_logic.record().currentTab);
    for (int index : {0, 1, 2, 3, 4, 5, 11})
        cmdAction(index)->setEnabled(m_logic.commandAvailable(index));
    placeGrid();
}

// Carries out the logic's request to put the cursor in a field, for instance after a check was
// refused. An empty or unknown request, or a form not on screen, ends here without a change.
void frmAgency::applyFocus()
{
    const AgencyLogic::Focus f = m_logic.takeFocusRequest();
    QWidget *w = control(f.array, f.index);
    if (!w || !isVisible())
        return;
    const int tab = tabOf(w);
    if (tab >= 0 && tab != SSTab1->currentIndex()) {
        // The tab is changed by the form itself, so the guard keeps SSTab1_Click() from running.
        // The logic still has to know which tab is open, or the next display() would switch back;
        // tabShown() tells it.
        QScopedValueRollback guard(m_showing, true);
        SSTab1->setCurrentIndex(tab);
        m_logic.tabShown(tab);
    }
    w->setFocus(Qt::OtherFocusReason);
}

// Opens the form for a request and reports whether it is shown. The result starts as false, so a
// step that breaks off before the logic answers also leaves the form hidden.
bool frmAgency::Pop_frmForm(const OpenRequest &request)
{
    PassParent = request.parent;
    bool shown = false;
    step(QStringLiteral("frmAgency.Pop_frmForm"), [&] { shown = m_logic.Pop_frmForm(request); });
    if (!shown)
        hideForm();
    return shown;
}

// Receives the choice made in the pick list and passes it to the logic inside a step, so the field
// shows the new value at once. It returns false unless the logic reports the value as written.
bool frmAgency::pickListWrite(const QString &control, int index, bool held, const QString &value)
{
    bool written = false;
    step(QStringLiteral("frmAgency.pickListWrite"),
         [&] { written = m_logic.pickListWrite(control, index, held, value); });
    return written;
}

common::EntryForm::After frmAgency::command(int index)
{
    return common::formAfter(m_logic.cmdAction_Click(index));
}

void frmAgency::activated()
{
    // Inside the main window the form keeps the focus where the user puts it.
    if (!frame())
        step(QStringLiteral("frmAgency.Form_Activate"), [&] { m_logic.Form_Activate(); });
}

void frmAgency::rightClick(QWidget *where)
{
    // Mouse events in a scrolling view arrive at its viewport, not at the view, so the viewports
    // are compared.
    if (where == gridOpen->viewport() || where == gridActions->viewport()) {
        step(QStringLiteral("frmAgency.gridOpen_MouseUp"), [&] { m_logic.tabs().rightClick(); });
        gridOpen->setEnabled(true);
        return;
    }
    bool show = false;
    // The logic is told whether the click was on the tab bar and decides if the menu is to appear;
    // the menu opens after the step has ended.
    step(QStringLiteral("frmAgency.Form_MouseUp"),
         [&] { show = m_logic.contextMenu(where == SSTab1->tabBar()); });
    if (show)
        showContextMenu();
}

void frmAgency::showContextMenu()
{
    // Must come before the menu opens, so that its commands work on the agency in this form and
    // not on one chosen earlier in another window.
    m_logic.entryServices().choose(long(m_logic.agencyID()));
    // The main window's shared context menu; the agency context acts on gSelectedID.
    LetsPopUpMenu(QStringLiteral("Agency"));
}

void frmAgency::boxLeft(QObject *box)
{
    // Only leaving the agency name has a follow-up; all other boxes are ignored.
    if (txtIndex(box) != kAgencyName)
        return;
    m_logic.txtFields_LostFocus(kAgencyName);
    // The focus is still on its way to the next widget while this runs, and that move would
    // override a focus set now. The zero timer waits until it is done. With the form as context,
    // the call is dropped if the form is deleted first.
    QTimer::singleShot(0, this, [this] { applyFocus(); });
}

bool frmAgency::boxKey(QObject *box, const QKeyEvent &key)
{
    // Ctrl alone with F; Ctrl+Shift+F and the like do nothing.
    if (box != gridOpen || key.key() != Qt::Key_F
        || (key.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier))
               != Qt::ControlModifier)
        return false;
    // The search dialog gets the window's title. Returning true marks the key as used; all other
    // keys return false above and go their normal way.
    step(QStringLiteral("frmAgency.gridOpen_KeyDown"), [&] { m_logic.tabs().find(windowTitle()); });
    return true;
}

// Offers the pick list for the boxes of cmbFields only; for the state box, the cmbFields2 pair and
// anything else it returns false. The logic builds the statement and calls the pickList service,
// and the choice comes back through pickListWrite() while the list is still open.
bool frmAgency::openPickList(QObject *box)
{
    const int combo = cmbIndex(box);
    if (combo < 0)
        return false;
    step(QStringLiteral("frmAgency.cmbFields_KeyDown"), [&] { m_logic.openPickList(combo); });
    return true;
}

// ---- One window for the whole run, opened by name.

void registerAgencyForm(common::ClientContext &context)
{
    // Ties the name "frmAgency" to this class, so that requests to open it by name arrive at
    // Pop_frmForm().
    common::registerRecordForm(context, QStringLiteral("frmAgency"), &frmAgency::Pop_frmForm);
}

} // namespace quiv::desk::agencies
