/*
 * Puts the receipt header, its lines and its commands on screen and passes what the user does to
 * m_logic, which holds the values and makes the decisions. Input goes from a widget's signal to
 * the matching m_logic method, and display() copies the header and its look back into the widgets.
 * While display() runs, m_showing is true and the handlers ignore the changes it causes. build()
 * must create the widgets before the tabs place them, and m_built tells the event filter and the
 * line-form callback that they exist. Registration at the end makes one such window available by
 * name and from the menu.
 */
#include "desk/receiving/receipt/frmReceipt.h"

#include "client/Twips.h"
#include "dataserver/DataServerError.h"
#include "desk/common/Access.h"
#include "desk/common/ClientContext.h"
#include "desk/common/RecordCommands.h"
#include "desk/common/WindowRegistration.h"
#include "desk/lists/PickList.h"
#include "desk/receiving/receipt/ReceiptFields.h"
#include "desk/receiving/receipt/ReceiptShared.h"
#include "desk/receiving/receipt/Registration.h"
#include "desk/shell/ContextCommands.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/MenuCommands.h"
#include "grid/GridView.h"
#include "grid/clsExtendedMatching.h"
#include "platform/dialogs/Dialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QEventLoop>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTabWidget>
#include <QTextCursor>
#include <QTimer>
#include <QVBoxLayout>

#include <functional>
#include <memory>
#include <utility>

namespace quiv::desk::receiving {

using namespace receipt;

namespace {

// The receipt line form, shown modally; false when it refused to open or is not there.
bool runLineForm(FormRegistry &registry, const OpenRequest &request)
{
    // The name in window::kReceiptLine is preferred when it is registered; otherwise the request
    // goes to "frmLogDet".
    const QString name = registry.has(QLatin1String(window::kReceiptLine))
                             ? QString::fromLatin1(window::kReceiptLine)
                             : QStringLiteral("frmLogDet");
    return registry.openModal(name, request);
}

// `showHeader` puts the header on screen before a line form opens over it: a new receipt's first
// line is started by the save that drew its reference.
ReceiptLogic::Services withWidgets(ReceiptLogic::Services s, std::function<void()> showHeader)
{
    // Fills in the services the caller left empty and keeps those it supplied, so a caller can put
    // its own line form or pick list in place. The pointer is copied out because the lambdas
    // outlive this local `s`.
    FormRegistry *forms = s.common.forms;
    if (!s.openLine)
        s.openLine = [forms](const OpenRequest &request) {
            return forms && runLineForm(*forms, request);
        };
    // The wrapper goes around a supplied openLine as well as the default one. The inner function
    // is copied into the capture before the assignment replaces it; a reference to s.openLine
    // would make the wrapper call itself without end.
    s.openLine = [open = s.openLine,
                  showHeader = std::move(showHeader)](const OpenRequest &request) {
        showHeader();
        return open(request);
    };
    if (!s.hasLineForm)
        s.hasLineForm = [forms] {
            return forms
                   && (forms->has(QLatin1String(window::kReceiptLine))
                       || forms->has(QStringLiteral("frmLogDet")));
        };
    // Without a form registry there is nothing to show the list in, and the pick counts as 0.
    if (!s.pickList)
        s.pickList = [base = s.common](const QString &name, const QString &statement) {
            return base.forms ? lists::ShowPickList(base, name, statement) : 0L;
        };
    return s;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    return l;
}

} // namespace

// ---- ReceiptDatePicker

ReceiptDatePicker::ReceiptDatePicker(const QString &format, bool optional, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    if (optional) {
        m_box = new QCheckBox(this);
        m_box->setToolTip(QStringLiteral("Date set"));
        row->addWidget(m_box);
        // The `clicked` signal comes from the user and not from setChecked. Ticking sets the
        // present moment and clearing sets an invalid date, and `edited` is emitted by hand
        // because setValue mutes the editor's own signal.
        connect(m_box, &QCheckBox::clicked, this, [this](bool on) {
            if (m_setting)
                return;
            setValue(on ? QDateTime::currentDateTime() : QDateTime());
            emit edited(value());
        });
    }
    m_edit = new QDateTimeEdit(this);
    m_edit->setDisplayFormat(format);
    m_edit->setCalendarPopup(true);
    row->addWidget(m_edit, 1);
    setFocusProxy(m_edit);
    // QDateTimeEdit also emits this when the program sets a date, so m_setting keeps setValue from
    // being reported as an edit.
    connect(m_edit, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!m_setting)
            emit edited(value());
    });
}

// With a check box, an invalid value means "no date": the box is cleared and the editor disabled,
// though it still shows its previous date. Without a check box there is no empty state, so an
// invalid value leaves the editor's date unchanged.
void ReceiptDatePicker::setValue(const QDateTime &value)
{
    QScopedValueRollback guard(m_setting, true);
    if (m_box)
        m_box->setChecked(value.isValid());
    m_edit->setEnabled(value.isValid() || !m_box);
    if (value.isValid())
        m_edit->setDateTime(value);
}

// A cleared check box must be tested first, because the editor beneath it still holds a date.
QDateTime ReceiptDatePicker::value() const
{
    if (m_box && !m_box->isChecked())
        return {};
    return m_edit->dateTime();
}

// ---- frmReceipt

ReceiptLogic::Services programReceiptServices(common::ClientContext &context,
                                              const ReceiptHooks &hooks)
{
    // openLine, hasLineForm and pickList are left empty here on purpose of the constructor, where
    // withWidgets supplies them. The lambdas keep a reference to the context, which therefore has
    // to outlive the form.
    ReceiptLogic::Services s;
    s.common = context.services();
    s.transDatesOverride = s.common.transDatesOverride;
    // With no user row loaded, deleting lines is not allowed.
    s.allowDeleteLogDet = s.common.user && receipt::flagOf(*s.common.user, "UserAllowDeleteLogDet");
    s.openForm = [&context](const QString &name, const OpenRequest &request) {
        return context.forms().open(name, request) != nullptr;
    };
    s.hasForm = [&context](const QString &name) { return context.forms().has(name); };
    s.confirmReceipt = hooks.confirmReceipt;
    s.createPreReceipt = hooks.createPreReceipt;
    s.sendReceiptEMail = hooks.sendReceiptEMail;
    s.createOrderFromReceipt = hooks.createOrderFromReceipt;
    return s;
}

// The callback is handed to the base class before this class has any widgets, hence the test of
// m_built: display() would otherwise work on boxes not yet created.
frmReceipt::frmReceipt(ReceiptLogic::Services services, QWidget *parent)
    : ClosingForm(withWidgets(std::move(services),
                              [this] {
                                  if (m_built)
                                      display();
                              }),
                  QStringLiteral("frmReceipt"), QStringLiteral("Receipt Maintenance"),
                  Lifetime::Closes, parent)
{
    build();
}

// Creates all boxes first, in index order, and then places them, because header and tabs pick them
// by index from the same arrays. The index of a box is also its index in m_logic's header and
// look, so the arrays here must keep that numbering.
void frmReceipt::build()
{
    auto *outer = new QVBoxLayout(this);

    // The command bar; the other commands sit on the tabs.
    const auto commandOf = [this](int i) -> Command {
        return {i, m_logic.look().cmdCaption[i].trimmed()};
    };
    QList<Command> bar;
    for (int i = common::kSaveAndClose; i <= kPrintReceipt; ++i)
        bar.append(commandOf(i));
    outer->addWidget(commandBar(bar));
    // These buttons are created without a place; the tabs fetch them later with cmdAction(i).
    for (int i = kReceive; i < ReceiptLogic::kCmd; ++i)
        commandButton(commandOf(i));

    for (int i = 0; i < ReceiptLogic::kTxt; ++i) {
        txtFields[i] = new QLineEdit(this);
        txtFields[i]->setMaxLength(50);
        watchBox(txtFields[i], i == kComments ? 0 : SelectOnFocus); // Enter: the logic decides
        connect(txtFields[i], &QLineEdit::textEdited, this, [this, i](const QString &t) {
            if (!m_showing)
                m_logic.txtFields_Change(i, t);
        });
    }
    // The comments need several lines, so this editor stands in for the line edit at kComments,
    // which stays hidden to keep the numbering whole. Unlike textEdited, textChanged also fires
    // when the program sets the text, so the m_showing test is what stops display() from marking
    // the header as changed.
    comments = new QPlainTextEdit(this);
    comments->installEventFilter(this);
    connect(comments, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing)
            m_logic.txtFields_Change(kComments, comments->toPlainText());
    });
    txtFields[kComments]->hide();
    for (int i = 0; i < ReceiptLogic::kChk; ++i) {
        chkFields[i] = new QCheckBox(this);
        watchBox(chkFields[i], EnterMovesOn);
        connect(chkFields[i], &QCheckBox::clicked, this, [this, i](bool on) {
            if (m_showing)
                return;
            step(QStringLiteral("frmReceipt.chkFields_Click"),
                 [&] { m_logic.chkFields_Click(i, on ? 1 : 0); });
        });
    }
    for (int i = 0; i < ReceiptLogic::kCmb; ++i) {
        cmbFields[i] = new QComboBox(this);
        watchBox(cmbFields[i], EnterMovesOn);
        // The donor is typed, so each keystroke goes to the logic as text and is resolved when the
        // box is left. The other boxes are picked from a list and pass on the key stored with the
        // row.
        if (i == kDonor) {
            cmbFields[i]->setEditable(true);
            watchBox(cmbFields[i]->lineEdit(), EnterMovesOn);
            connect(cmbFields[i]->lineEdit(), &QLineEdit::textEdited, this,
                    [this](const QString &t) {
                        if (!m_showing)
                            m_logic.cmbFields_Change(kDonor, t);
                    });
        } else {
            connect(cmbFields[i], &QComboBox::activated, this, [this, i](int row) {
                if (m_showing)
                    return;
                const QString key = cmbFields[i]->itemData(row).toString();
                step(QStringLiteral("frmReceipt.cmbFields_Click"),
                     [&] { m_logic.cmbFields_Click(i, key); });
            });
        }
    }
    for (int i = 0; i < ReceiptLogic::kCmb1; ++i) {
        cmbFields1[i] = new QComboBox(this);
        // These boxes have no keys; the text of the row is the value itself.
        connect(cmbFields1[i], &QComboBox::activated, this, [this, i](int row) {
            if (!m_showing)
                step(QStringLiteral("frmReceipt.cmbFields1_Change"),
                     [&] { m_logic.cmbFields1_Change(i, cmbFields1[i]->itemText(row)); });
        });
    }
    cmbFields1[kReceiptType]->addItems(ReceiptLogic::types());
    // display() sets the type but does not enable the box again, so the user sees the type and
    // cannot change it here.
    cmbFields1[kReceiptType]->setEnabled(false);
    cmbFields1[kDeliveryStatus]->addItems(ReceiptLogic::deliveryStatuses());
    const QString pickerFormat = QStringLiteral("MM/dd/yy hh:mm AP");
    dtpFields[kReceiptDate] = new ReceiptDatePicker(QStringLiteral("MM/dd/yyyy"), false, this);
    // From kContainerDropoff on, a picker has the check box and can be empty. The ones before it
    // always give a date.
    for (int i = 1; i < ReceiptLogic::kDtp; ++i)
        dtpFields[i] = new ReceiptDatePicker(pickerFormat, i >= kContainerDropoff, this);
    for (int i = 0; i < ReceiptLogic::kDtp; ++i)
        connect(dtpFields[i], &ReceiptDatePicker::edited, this, [this, i](const QDateTime &v) {
            if (!m_showing)
                m_logic.dtpFields_Change(i, v);
        });
    txtFields[kTotalFreight]->setAlignment(Qt::AlignRight);

    // The header, outside the tabs.
    auto *head = new QGridLayout;
    head->addWidget(caption(QStringLiteral("Type"), this), 0, 0);
    head->addWidget(cmbFields1[kReceiptType], 0, 1);
    head->addWidget(caption(QStringLiteral("Date"), this), 0, 2);
    head->addWidget(dtpFields[kReceiptDate], 0, 3);
    head->addWidget(caption(QStringLiteral("Receipt Ref"), this), 0, 4);
    head->addWidget(txtFields[kReceiptRef], 0, 5);
    head->addWidget(caption(QStringLiteral("Warehouse"), this), 1, 0);
    head->addWidget(cmbFields[kWarehouse], 1, 1);
    head->addWidget(caption(QStringLiteral("Donor No (?)"), this), 1, 2);
    head->addWidget(cmbFields[kDonor], 1, 3);
    head->addWidget(txtFields[kDonorName], 1, 4, 1, 2);
    head->addWidget(caption(QStringLiteral("Originated:"), this), 2, 0);
    head->addWidget(cmbFields[kOriginated], 2, 1);
    m_status = new QLabel(this);
    m_status->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    head->addWidget(m_status, 2, 2, 1, 4);
    outer->addLayout(head);
    txtFields[kEnteredBy]->hide();

    SSTab1 = new QTabWidget(this);
    outer->addWidget(SSTab1, 1);

    // Tab 0: General.
    auto *general = new QWidget;
    auto *g0 = new QGridLayout(general);
    int row = 0;
    // Places a caption and its box side by side in the current row, which is captured by
    // reference. Column 0 is the left half and column 2 the right half.
    auto pair = [&](const QString &text, QWidget *w, int col = 0) {
        g0->addWidget(caption(text, general), row, col);
        g0->addWidget(w, row, col + 1);
    };
    pair(QStringLiteral("Donation Type"), cmbFields[kDonationType]);
    pair(QStringLiteral("City of Origin"), txtFields[kCityOfOrigin], 2);
    ++row;
    pair(QStringLiteral("Receipt PU/D"), cmbFields1[kDeliveryStatus]);
    g0->addWidget(dtpFields[kExpectedDate], row, 2, 1, 2);
    ++row;
    pair(QStringLiteral("Delivered By"), cmbFields[kDeliveredByCode]);
    g0->addWidget(txtFields[kDeliveredBy], row, 2, 1, 2);
    ++row;
    pair(QStringLiteral("Total Freight"), txtFields[kTotalFreight]);
    pair(QStringLiteral("FA # / VDO / Other"), txtFields[kFaNumber], 2);
    ++row;
    const char *checks[] = {"From OFF Site",         "Receipt Printed", "Notice Printed",
                            "FA Blue Printed (DNR)", "Closed",          "Approved",
                            "Blue Email to FA"};
    auto *boxes = new QHBoxLayout;
    // The captions go by position, so their order must match the check box indexes 0 to 6.
    for (int i = 0; i <= 6; ++i) {
        chkFields[i]->setText(QLatin1String(checks[i]));
        boxes->addWidget(chkFields[i]);
    }
    m_approvedBy = caption(QStringLiteral("Approved by"), general);
    // 18 is the number under which the logic's look addresses this label, both for its caption and
    // for hiding it.
    m_labels.insert(18, m_approvedBy);
    boxes->addWidget(m_approvedBy);
    boxes->addWidget(txtFields[kApprovedBy]);
    boxes->addStretch();
    g0->addLayout(boxes, row++, 0, 1, 4);
    auto *totals = new QGroupBox(general);
    auto *tl = new QGridLayout(totals);
    m_totalsHeading = new QLabel(totals);
    tl->addWidget(m_totalsHeading, 0, 0, 1, 6);
    const std::pair<const char *, int> totalBoxes[] = {
        {"FB Cost", kTotalFbCost},  {"Base Price", kTotalBasePrice}, {"LBS", kTotalLbs},
        {"Pallets", kTotalPallets}, {"Quantity", kTotalQuantity},    {"Cases", kTotalCases}};
    int t = 0;
    // Three pairs to a row beneath the heading. Quantity, with t = 4, lands in row 1 + 4 / 3 = 2,
    // its caption in column (4 % 3) * 2 = 2 and its box in column 3.
    for (const auto &[text, index] : totalBoxes) {
        tl->addWidget(caption(QLatin1String(text), totals), 1 + t / 3, (t % 3) * 2);
        tl->addWidget(txtFields[index], 1 + t / 3, (t % 3) * 2 + 1);
        ++t;
    }
    txtFields[kTotalPallets]->setToolTip(QStringLiteral("** means there are unassigned"));
    txtFields[kTotalQuantity]->setToolTip(QStringLiteral("includes by the pound product"));
    txtFields[kTotalCases]->setToolTip(QStringLiteral("does not include by the pound product"));
    g0->addWidget(totals, row++, 0, 1, 4);
    auto *flow = new QHBoxLayout;
    for (int i : {8, 9, 6, 12, 10, 7})
        flow->addWidget(cmdAction(i));
    flow->addStretch();
    g0->addLayout(flow, row++, 0, 1, 4);
    g0->setRowStretch(row, 1);
    SSTab1->addTab(general, QStringLiteral("General &1 "));

    // Tab 1: Comments.
    auto *notes = new QWidget;
    auto *nl = new QVBoxLayout(notes);
    nl->addWidget(caption(QStringLiteral("Comments"), notes));
    nl->addWidget(comments, 1);
    nl->addWidget(caption(QStringLiteral("(CTRL + Enter for a new line)"), notes));
    SSTab1->addTab(notes, QStringLiteral("&Comments "));

    SSTab1->addTab(buildDetailsTab(), QStringLiteral("De&tails "));
    SSTab1->addTab(buildOperationsTab(), QStringLiteral("&Operations"));
    // The boxes the layout gave no place.
    for (int i : {kComments, kEnteredBy})
        txtFields[i]->setParent(this), txtFields[i]->hide();

    watchRightClick(SSTab1->tabBar());
    m_built = true;
    // Connected after the tabs are added, because QTabWidget already reports a change when the
    // first tab goes in. m_shownTab filters out a report for the tab the form is already on.
    connect(SSTab1, &QTabWidget::currentChanged, this, [this](int tab) {
        if (m_showing || tab == m_shownTab)
            return;
        m_shownTab = tab;
        // The save that this switch runs checks the freight itself: one message, not two.
        if ((tab == 2 || tab == 3) && m_logic.isChanged())
            m_freightLeavePending = false;
        step(QStringLiteral("frmReceipt.SSTab1_Click"), [&] { m_logic.SSTab1_Click(tab); });
        // The index is asked again and not taken from `tab`, as the logic may have sent the user
        // back to another tab, for instance when the save was refused.
        if (SSTab1->currentIndex() == 2)
            showLines();
    });
}

// The receipt's lines, and the button that adds one.
QWidget *frmReceipt::buildDetailsTab()
{
    auto *details = new QWidget;
    auto *dl = new QVBoxLayout(details);
    gridLogDets = new grid::GridView(details);
    gridLogDets->setObjectName(QStringLiteral("gridLogDets"));
    gridLogDets->installEventFilter(this);
    dl->addWidget(gridLogDets, 1);
    connect(gridLogDets, &grid::GridView::userLayoutChanged, this,
            [this] { gridLogDets->saveLayout(layoutPath()); });
    addLine = new QPushButton(QStringLiteral("&Add Log Detail"), details);
    dl->addWidget(addLine, 0, Qt::AlignLeft);
    connect(addLine, &QPushButton::clicked, this, [this] {
        step(QStringLiteral("frmReceipt.addLine"), [&] { m_logic.addLine(); });
        showLines();
    });
    // The grid reports the row as displayed, and sourceRow turns it into the row of the recordset
    // that the logic works with. On a purchase order, opening a row asks for the quantity to
    // receive; an empty answer changes nothing.
    connect(gridLogDets, &grid::GridView::rowOpened, this, [this](int viewRow) {
        const int r = gridLogDets->sourceRow(viewRow);
        if (m_logic.logType() == QLatin1String("PO")) {
            const QString typed = m_logic.dialogs().input(QStringLiteral("QtyToReceive"),
                                                          QStringLiteral("Receipt Maintenance"));
            if (!typed.isEmpty())
                step(QStringLiteral("frmReceipt.editQtyToReceive"),
                     [&] { m_logic.editQtyToReceive(r, typed); });
        } else {
            step(QStringLiteral("frmReceipt.openLine"), [&] { m_logic.openLine(r); });
        }
        showLines();
    });
    return details;
}

// Pickup, food drive and the containers' counts.
QWidget *frmReceipt::buildOperationsTab()
{
    auto *ops = new QWidget;
    auto *ol = new QGridLayout(ops);
    chkFields[kRetailPickup]->setText(QStringLiteral("Retail Pickup"));
    chkFields[kFoodDrive]->setText(QStringLiteral("Food Drive"));
    ol->addWidget(chkFields[kRetailPickup], 0, 0);
    ol->addWidget(cmdAction(11), 0, 1);
    // 33 is this label's number in the logic's look, like 18 for the approval label.
    m_labels.insert(33, caption(QStringLiteral("Entered By"), ops));
    ol->addWidget(m_labels.value(33), 0, 2);
    ol->addWidget(txtFields[kEnteredByShown], 0, 3);
    m_order = new QLabel(ops);
    m_order->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    ol->addWidget(m_order, 1, 2, 1, 2);
    ol->addWidget(chkFields[kFoodDrive], 2, 0);
    ol->addWidget(cmbFields1[kFoodDriveName], 2, 1);
    ol->addWidget(caption(QStringLiteral("Container Dropoff:"), ops), 3, 0);
    ol->addWidget(dtpFields[kContainerDropoff], 3, 1);
    const char *counts[] = {"Barrels", "Cans", "Boxes", "Totes", "Bags", "Money Box"};
    // Relies on the six count boxes following kBarrels without a gap and in the order of the
    // captions. "Totes", at i = 3, goes into row 4 + 3 / 2 = 5 with its caption in column 2 and
    // its box in column 3.
    for (int i = 0; i < 6; ++i) {
        ol->addWidget(caption(QLatin1String(counts[i]), ops), 4 + i / 2, (i % 2) * 2);
        ol->addWidget(txtFields[kBarrels + i], 4 + i / 2, (i % 2) * 2 + 1);
        txtFields[kBarrels + i]->setToolTip(
            QStringLiteral("does not include by the pound product"));
    }
    ol->addWidget(caption(QStringLiteral("Donation Amount"), ops), 7, 0);
    ol->addWidget(txtFields[kDonationAmount], 7, 1);
    ol->addWidget(caption(QStringLiteral("End Date"), ops), 7, 2);
    ol->addWidget(dtpFields[kFoodDriveEnd], 7, 3);
    ol->setRowStretch(8, 1);
    return ops;
}

// The order matters: display() enables and shows the boxes, and a widget that is disabled cannot
// take the focus.
void frmReceipt::refresh()
{
    display();
    applyFocus();
}

void frmReceipt::Form_Load()
{
    step(QStringLiteral("frmReceipt.Form_Load"), [&] { m_logic.Form_Load(); });
    // expandedTo keeps the larger of each dimension, so the window may grow to these sizes but is
    // not shrunk. A minimized or maximized window is left alone.
    const QSize least(8190 / client::kTwipsPerPixel, 5715 / client::kTwipsPerPixel);
    if (!isMinimized() && !isMaximized())
        resize(size().expandedTo(least).expandedTo(QSize(900, 640)));
}

// Refills the lists only when the logic reports a new version, since display() calls this each
// time. Clearing a box loses its selection, so this has to run before display() selects the rows.
void frmReceipt::fillLists()
{
    if (m_listsVersion == m_logic.listsVersion())
        return;
    m_listsVersion = m_logic.listsVersion();
    for (int i : {kWarehouse, kDonationType, kDeliveredByCode, kOriginated}) {
        QComboBox *c = cmbFields[i];
        c->clear();
        // The blank first row stands for "nothing chosen"; display() falls back to row 0 for a key
        // it cannot find.
        c->addItem(QString(), QString());
        for (const queries::ListRow &r : m_logic.list(i))
            c->addItem(r.text, r.key);
    }
    cmbFields1[kFoodDriveName]->clear();
    cmbFields1[kFoodDriveName]->addItem(QString());
    for (const queries::ListRow &r : m_logic.foodDrives())
        cmbFields1[kFoodDriveName]->addItem(r.text);
}

// Copies the logic's state into the widgets and reads nothing back. The guard covers the whole
// method, including the list refill, and is released on each way out.
void frmReceipt::display()
{
    QScopedValueRollback guard(m_showing, true);
    fillLists();
    const ReceiptLogic &l = m_logic;
    const ReceiptHeader &h = l.header();
    const ReceiptLook &look = l.look();
    for (int i = 0; i < ReceiptLogic::kTxt; ++i) {
        // Text that is already right is not set again, because setText moves the cursor to the end
        // and would disturb a user who is typing.
        if (txtFields[i]->text() != h.txtFields[i])
            txtFields[i]->setText(h.txtFields[i]);
        // The totals boxes stay enabled though read-only, so their text can still be selected and
        // copied.
        txtFields[i]->setReadOnly(!look.txtEnabled[i]);
        txtFields[i]->setEnabled(look.txtEnabled[i] || i == kTotalLbs
                                 || (i >= kTotalBasePrice && i <= kTotalCases));
    }
    // Comes after the loop because the reference box has its own switch, which overrides what the
    // loop set.
    txtFields[kReceiptRef]->setEnabled(look.referenceEnabled);
    txtFields[kApprovedBy]->setVisible(look.txtVisible[kApprovedBy]);
    if (comments->toPlainText() != h.txtFields[kComments])
        comments->setPlainText(h.txtFields[kComments]);
    for (int i = 0; i < ReceiptLogic::kChk; ++i) {
        chkFields[i]->setChecked(h.chkFields[i] == 1);
        chkFields[i]->setVisible(look.chkVisible[i]);
        chkFields[i]->setEnabled(look.chkEnabled[i]);
    }
    // Captions and hiding apply to just the labels the look names. A label hidden here is not
    // shown again by this loop; the approval label gets its visibility from the lines that follow.
    for (auto it = m_labels.cbegin(); it != m_labels.cend(); ++it) {
        if (look.labelCaption.contains(it.key()))
            it.value()->setText(look.labelCaption.value(it.key()));
        if (look.labelHidden.contains(it.key()))
            it.value()->hide();
    }
    m_approvedBy->setVisible(look.approvedByLabelVisible && !look.labelHidden.contains(18));
    m_approvedBy->setEnabled(look.approvedByLabelEnabled);
    for (int i = 0; i < ReceiptLogic::kCmb; ++i) {
        QComboBox *c = cmbFields[i];
        if (i == kDonor) {
            if (c->currentText() != h.cmbFields[kDonor].text)
                c->setEditText(h.cmbFields[kDonor].text);
        } else {
            // A key missing from the list, like an empty one, shows the blank row 0. The header
            // keeps its key, since setting the index here does not reach the logic.
            const int at = h.cmbFields[i].bound.isEmpty() ? -1 : c->findData(h.cmbFields[i].bound);
            c->setCurrentIndex(at >= 0 ? at : 0);
        }
        c->setEnabled(h.cmbFields[i].enabled);
    }
    // findText gives -1 for a text that is not in the list, and the box then shows no selection.
    for (int i = 0; i < ReceiptLogic::kCmb1; ++i)
        cmbFields1[i]->setCurrentIndex(cmbFields1[i]->findText(h.cmbFields1[i]));
    for (int i = 0; i < ReceiptLogic::kDtp; ++i) {
        dtpFields[i]->setValue(h.dtpFields[i]);
        dtpFields[i]->setVisible(look.dtpVisible[i]);
    }
    for (int i = 0; i < ReceiptLogic::kCmd; ++i) {
        QAbstractButton *button = cmdAction(i);
        button->setText(QString(look.cmdCaption[i]).trimmed());
        // Button 1 must pass a second condition, deleteVisible, beyond the one shared by the
        // others.
        button->setVisible(look.cmdVisible[i] && (i != 1 || look.deleteVisible));
        button->setEnabled(look.cmdEnabled[i] && l.commandAvailable(i));
    }
    addLine->setEnabled(m_logic.lineFormAvailable());
    m_status->setText(look.status);
    m_status->setVisible(!look.status.isEmpty());
    m_order->setText(look.order);
    m_order->setVisible(!look.order.isEmpty());
    m_totalsHeading->setText(look.totalsHeading);
    // The change handler returns early while m_showing is set, so m_shownTab has to be brought up
    // to date here. Left stale, it would make a later click on that tab look like no change.
    if (SSTab1->currentIndex() != h.currentTab) {
        SSTab1->setCurrentIndex(h.currentTab);
        m_shownTab = h.currentTab;
    }
}

void frmReceipt::showLines()
{
    const Recordset &lines = m_logic.lines();
    // When no lines are open, an empty recordset clears the rows of the receipt shown before.
    gridLogDets->setRecordset(lines.isOpen() ? lines : Recordset());
    gridLogDets->hideIdColumns();
    gridLogDets->spellCaptions(queries::linesQuery(m_logic.logType(), QString(), true));
    // Money as money, dates without their time of day.
    grid::RecordsetModel *model = gridLogDets->recordsetModel();
    // Any column with "date" in its key, in either case, is shown as a date; the three money
    // columns must match by their full name.
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString key = model->columnKey(c);
        if (key.contains(QLatin1String("date"), Qt::CaseInsensitive))
            model->setDisplayFormat(c, grid::DisplayFormat::Date);
        else if (key.compare(QLatin1String("Base Price"), Qt::CaseInsensitive) == 0
                 || key.compare(QLatin1String("Food Bank Cost"), Qt::CaseInsensitive) == 0
                 || key.compare(QLatin1String("VAP Value"), Qt::CaseInsensitive) == 0)
            model->setDisplayFormat(c, grid::DisplayFormat::Currency);
    }
    // The user's stored layout is applied last, once the columns it refers to exist.
    gridLogDets->loadLayout(layoutPath());
}

// The layout belongs to the user and to the name the logic gives for the lines shown. Saving and
// loading both go through here, so they use the same path.
QString frmReceipt::layoutPath() const
{
    return common::Get_UserFolder(m_logic.entryServices().userName) + QLatin1Char('/')
           + m_logic.linesLayoutName();
}

// Carries out the focus the logic asked for, for example the box named by a refused save. An
// unknown array name or an index out of range asks for nothing, and the comments index leads to
// the visible editor and not to the hidden line edit.
void frmReceipt::applyFocus()
{
    const ReceiptLogic::Focus f = m_logic.takeFocusRequest();
    QWidget *w = nullptr;
    if (f.array == QLatin1String("txtFields") && f.index >= 0 && f.index < ReceiptLogic::kTxt)
        w = f.index == kComments ? static_cast<QWidget *>(comments) : txtFields[f.index];
    else if (f.array == QLatin1String("cmbFields") && f.index >= 0 && f.index < ReceiptLogic::kCmb)
        w = cmbFields[f.index];
    else if (f.array == QLatin1String("gridLogDets"))
        w = gridLogDets;
    if (!w)
        return;
    // A box on a tab not shown comes forward with its tab.
    for (int tab = 0; tab < SSTab1->count(); ++tab) {
        // A box in the header belongs to no tab, so the loop ends without switching.
        if (tab != SSTab1->currentIndex() && SSTab1->widget(tab)->isAncestorOf(w)) {
            // Muted so that the switch does not count as a click by the user, which would run
            // SSTab1_Click and the save that can come with it. The logic and m_shownTab are
            // therefore told directly.
            QScopedValueRollback guard(m_showing, true);
            m_logic.showTab(tab);
            SSTab1->setCurrentIndex(tab);
            m_shownTab = tab;
            break;
        }
    }
    w->setFocus();
    if (w == comments)
        comments->moveCursor(QTextCursor::End); // typing goes on after the comments
}

// `shown` starts as false, so a request that fails before the logic answers counts as not shown.
bool frmReceipt::Pop_frmForm(const OpenRequest &request)
{
    bool shown = false;
    step(QStringLiteral("frmReceipt.Pop_frmForm"), [&] { shown = m_logic.Pop_frmForm(request); });
    return shown;
}

// Translates the logic's answer into the base form's. Anything but Unload leaves the window open.
common::EntryForm::After frmReceipt::closing(ReceiptLogic::After a)
{
    if (a != ReceiptLogic::After::Unload)
        return After::Stay;
    // The form has been through its closing questions already.
    m_logic.closeAsked();
    return After::Close;
}

common::EntryForm::After frmReceipt::command(int index)
{
    // A command saves or drops the header first: a freight check still waiting is its to say.
    m_freightLeavePending = false;
    const ReceiptLogic::After a = m_logic.cmdAction_Click(index);
    // A command may have changed the lines, and display() does not fill the grid.
    if (SSTab1->currentIndex() == 2)
        showLines();
    return closing(a);
}

bool frmReceipt::unload()
{
    m_freightLeavePending = false; // the closing questions save (and check) or drop the edits
    return m_logic.Form_Unload();
}

void frmReceipt::activated()
{
    step(QStringLiteral("frmReceipt.Form_Activate"), [&] { m_logic.Form_Activate(); });
}

void frmReceipt::rightClick(QWidget *)
{
    bool show = false;
    step(QStringLiteral("frmReceipt.Form_MouseUp"), [&] { show = m_logic.contextMenu(); });
    if (!show)
        return;
    // The lines' commands act on the receipt shown and the line under the pointer.
    const common::Services &program = m_logic.entryServices();
    // The receipt is chosen first by itself, so the menu has a valid choice even when no line is
    // active. If the lines tab has an active row and a ProductID column, the choice is made again
    // with that product.
    program.choose(long(m_logic.logID()));
    const bool lines = SSTab1->currentIndex() == 2;
    if (lines && gridLogDets->activeRow() >= 0) {
        const int column = gridLogDets->columnIndex(QStringLiteral("ProductID"));
        if (column >= 0)
            program.choose(long(m_logic.logID()),
                           long(gridLogDets->cellValue(gridLogDets->activeRow(), column).toLong()));
    }
    LetsPopUpMenu(lines ? QStringLiteral("AReceiptDet") : QStringLiteral("Receipt"));
}

// Gives the box's index, or -1 for any other widget. The comments editor answers to the index of
// the line edit it replaces.
int frmReceipt::txtIndex(QObject *o) const
{
    if (o == comments)
        return kComments;
    for (int i = 0; i < ReceiptLogic::kTxt; ++i)
        if (txtFields[i] == o)
            return i;
    return -1;
}

bool frmReceipt::eventFilter(QObject *watched, QEvent *event)
{
    // Filters are installed while build() is still creating widgets, and the code below reaches
    // for the donor box's line edit, which may not exist yet.
    if (!m_built)
        return false;
    const int txt = txtIndex(watched);
    // Qt hands an editable box's focus events to the box or to its line edit.
    const bool donorBox = watched == cmbFields[kDonor]->lineEdit() || watched == cmbFields[kDonor];
    if (event->type() == QEvent::FocusOut && !m_showing) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        // Opening a popup or switching to another window takes the focus away without the user
        // leaving the box, so no check runs.
        if (reason == Qt::PopupFocusReason || reason == Qt::ActiveWindowFocusReason)
            return false;
        if (txt == kTotalFreight || txt == kComments) {
            if (txt == kTotalFreight)
                m_freightLeavePending = true;
            // Put off until the event loop runs again, so that a message from the check does not
            // open in the middle of Qt's focus change. Passing `this` as context drops the call if
            // the form is gone by then.
            QTimer::singleShot(0, this, [this, txt] {
                // exchange reads and clears the mark in one go. If a command, a tab switch or the
                // closing has cleared it meanwhile, that action checks the freight itself and this
                // call does nothing; two queued calls for one mark likewise check once.
                if (txt == kTotalFreight && !std::exchange(m_freightLeavePending, false))
                    return;
                step(QStringLiteral("frmReceipt.txtFields_LostFocus"),
                     [&] { m_logic.txtFields_LostFocus(txt); });
            });
        } else if (donorBox && !m_donorLeavePending) {
            // The combo box and its line edit can each report the same departure. The first report
            // sets the mark, and the second finds it set and queues nothing.
            m_donorLeavePending = true;
            QTimer::singleShot(0, this, [this] {
                m_donorLeavePending = false;
                ReceiptLogic::After a = ReceiptLogic::After::Stay;
                step(QStringLiteral("frmReceipt.cmbFields_LostFocus"),
                     [&] { a = m_logic.cmbFields_LostFocus(kDonor); });
                // Leaving the donor box can end in closing the form, so the answer takes the same
                // way out as a command's.
                finish(closing(a));
            });
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == gridLogDets)
            return gridKey(key);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && txt >= 0) {
            // Tab is the fallback: if the logic gives no answer, Enter still moves on to the next
            // box.
            ReceiptLogic::Enter e = ReceiptLogic::Enter::Tab;
            step(QStringLiteral("frmReceipt.txtFields_KeyPress"), [&] {
                e = m_logic.txtFields_Enter(txt, key->modifiers() == Qt::ControlModifier);
            });
            if (e == ReceiptLogic::Enter::NewLine) {
                // The insertion raises textChanged, and through it the logic learns of the new
                // line.
                comments->insertPlainText(QStringLiteral("\n"));
                return true;
            }
            if (e == ReceiptLogic::Enter::Tab)
                focusNextChild();
            else if (SSTab1->currentIndex() == 2)
                showLines();
            // The key is used up here in each case, so the comments editor does not add a line
            // break of its own on a plain Enter.
            return true;
        }
    }
    return EntryForm::eventFilter(watched, event);
}

// Keys in the lines: Enter opens the line (a purchase order's lines are edited in place);
// typing finds the first row whose active column starts with the letters typed.
bool frmReceipt::gridKey(QKeyEvent *key)
{
    const bool po = m_logic.logType() == QLatin1String("PO");
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // False hands the key back to the grid, which edits a purchase order's line in place.
        if (po || gridLogDets->activeRow() < 0)
            return false;
        // Takes the same path as opening a row with the mouse, so both go through the one handler
        // in buildDetailsTab.
        emit gridLogDets->rowOpened(gridLogDets->activeRow());
        return true;
    }
    if (key->key() == Qt::Key_Escape)
        return true; // the grid stays where it is
    if (po)
        return false;
    // The matcher sees the key code before the tests below, so it also learns of keys that produce
    // no letter, such as the arrows.
    m_typeAhead.ProcessKeycode(grid::clsExtendedMatching::keyCodeOf(key->key()));
    const QString text = key->text();
    if (text.isEmpty() || key->modifiers() == Qt::ControlModifier
        || m_logic.lines().RecordCount() == 0)
        return false;
    // Converted to UCS-4 so that a character outside the basic plane counts as one. "a" (97) goes
    // on to the search, while Backspace (8) and Delete (127) are left to the grid.
    const char32_t ch = text.toUcs4().value(0);
    if (ch < 32 || ch == 127)
        return false;
    m_typeAhead.ProcessKeypress(*gridLogDets, int(ch));
    return true;
}

// ---- One window for the whole run, opened by name and from the menu.

namespace {

// The verb travels as the request's selection and tells Pop_frmForm which kind of new receipt to
// start.
void openNew(FormRegistry &forms, const QString &verb)
{
    OpenRequest r;
    r.selected = Variant(verb);
    forms.open(QStringLiteral("frmReceipt"), r);
}

} // namespace

void registerReceiptForm(common::ClientContext &context, const ReceiptHooks &hooks)
{
    // Both names lead to the same single window, whose requests all arrive through Pop_frmForm.
    // The hooks are copied into the factory, but the context is held by reference and must outlive
    // the registration.
    common::registerSingleWindow<frmReceipt>(
        context, {QStringLiteral("frmReceipt"), QStringLiteral("frmLog")},
        [&context, hooks] {
            auto *form = new frmReceipt(programReceiptServices(context, hooks));
            form->setAttribute(Qt::WA_DeleteOnClose);
            // Loaded before the form is returned, so its lists and settings are in place when the
            // first request reaches Pop_frmForm.
            form->Form_Load();
            return form;
        },
        [](frmReceipt &form, const OpenRequest &request) { return form.Pop_frmForm(request); });
    MenuCommands &commands = context.menu();
    // This key asks newReceiptAllowed before it opens the form; the two below open it directly.
    commands.add(QStringLiteral("mnuActionsReceipt"), [&context] {
        if (ReceiptLogic::newReceiptAllowed(context.services()))
            openNew(context.forms(), QStringLiteral("NewLog"));
    });
    commands.add(QStringLiteral("mnuActionsPreReceipt"),
                 [&context] { openNew(context.forms(), QStringLiteral("NewPreLog")); });
    commands.add(QStringLiteral("mnuActionsDebitMemo"),
                 [&context] { openNew(context.forms(), QStringLiteral("NewDebitMemo")); });
}

} // namespace quiv::desk::receiving
