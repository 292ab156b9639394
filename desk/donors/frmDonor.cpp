/*
 * Builds the donor window, with a command bar, a header of name, address and phones, and tabs that
 * share a single grid box, and connects it to m_logic, which holds the record. A box reports the
 * user's change to the logic at once, and refresh copies the record back into the boxes. While
 * that copy runs, m_showing is set so that the signals it causes are not taken for the user's. The
 * constructor makes the widgets, the first open runs Form_Load to fill the lists, and open then
 * has the logic load the requested donor.
 */
#include "desk/donors/frmDonor.h"

#include "client/Twips.h"
#include "desk/common/ClientContext.h"
#include "desk/common/DetailGrid.h"
#include "desk/common/MasterRecordWidgets.h"
#include "desk/donors/DonorFields.h"
#include "desk/donors/DonorList.h"
#include "desk/donors/Registration.h"
#include "desk/lists/PickList.h"
#include "desk/lists/RecordServices.h"
#include "desk/lists/SearchLogic.h"
#include "desk/shell/ContextCommands.h"
#include "desk/shell/FormRegistry.h"
#include "grid/BandTreeModel.h"
#include "grid/BandTreeView.h"
#include "grid/EditableTreeModel.h"
#include "grid/EditableTreeView.h"
#include "platform/ui/CommandGuard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace quiv::desk::donors {
namespace {

// The logic's services in the running client.
DonorLogic::Services programServices(common::ClientContext &context)
{
    auto s = lists::recordServices<DonorLogic::Services>(context, QStringLiteral("Donor"));
    s.showModal = common::modalOpener(context);
    // Captures a copy of s.common, since s is a local that is gone by the time a menu opens. The
    // choice is set before the menu is shown, because the menu's commands work on it.
    s.popUpMenu = [program = s.common](const QString &menu, long donorID, long detailID,
                                       const QString &code) {
        // The main window's context commands act on these.
        program.choose(donorID, detailID, code);
        LetsPopUpMenu(menu);
    };
    s.showDonorList = [&context] { ShowDonorList(lists::searchServices(context)); };
    return s;
}

// Short names for the control arrays; control() compares the array name it is given with these.
const QString &kTxt = common::kTxtFields;
const QString &kChk = common::kChkFields;
const QString &kCmb = common::kCmbFields;
const QString &kCmb1 = common::kCmbFields1;

using common::inputMaskOf;

DonorLogic::Services withPickList(DonorLogic::Services s)
{
    // A pick list supplied by the caller is kept. The default does nothing when there are no forms
    // to open it with.
    if (!s.pickList)
        s.pickList = [base = s.common](const QString &name, const QString &statement) {
            if (base.forms)
                lists::ShowPickList(base, name, statement);
        };
    return s;
}

// The grid a tab page is laid out on, with the spacing all the donor's pages share.
QGridLayout *pageGrid(QWidget *page)
{
    auto *g = new QGridLayout(page);
    g->setContentsMargins(10, 8, 10, 8);
    g->setHorizontalSpacing(10);
    g->setVerticalSpacing(5);
    return g;
}

} // namespace

// Derives the services from the client and leaves the rest to the other constructor, which can
// also be called with services put together by hand.
frmDonor::frmDonor(common::ClientContext &context, QWidget *parent)
    : frmDonor(programServices(context), parent)
{}

frmDonor::frmDonor(DonorLogic::Services services, QWidget *parent)
    : MasterRecordForm(QStringLiteral("frmDonor"), QStringLiteral("Donor Maintenance"), parent),
      m_logic(withPickList(std::move(services)))
{
    // The sizes are in twips, 1440 to the inch. At 15 twips a pixel the minimum is 546 by 453
    // pixels.
    setFrameMinimumSize(QSize(8190 / client::kTwipsPerPixel, 6795 / client::kTwipsPerPixel));
    build();
    // Lets the logic have a cell that is still being typed in written to the grid before it goes
    // on. Without this the typed text would exist only in the open editor.
    m_logic.setEditCommitter([this] {
        if (gridOpen->isEditing())
            gridOpen->commitEdit();
    });
}

frmDonor::~frmDonor() = default;

// ---------------------------------------------------------------------------------- layout

QLabel *frmDonor::label(int index, const QString &caption)
{
    auto *l = new QLabel(caption, this);
    l->setObjectName(QStringLiteral("Label1_%1").arg(index));
    // captionLabel finds a caption by this index, so an index must be used once in the whole
    // window: a second label with the same one would replace the first in Label1.
    Label1.insert(index, l);
    return l;
}

QLineEdit *frmDonor::line(int index)
{
    // The box is stored under its index, which is also the index in the logic's record; refresh
    // relies on the two agreeing.
    auto *e = lineBox(QStringLiteral("txtFields"), index, {DonorLogic::maxLength(index)},
                      [this, index](const QString &t) { m_logic.txtFields_Change(index, t); });
    txtFields[size_t(index)] = e;
    return e;
}

QPlainTextEdit *frmDonor::multi(int index)
{
    // QPlainTextEdit has no signal for typing alone: textChanged also comes when refresh sets the
    // text, hence the test of m_showing. The array holds both kinds of box, which is why refresh
    // casts its entries.
    auto *e = multiBox(QStringLiteral("txtFields"), index, 4, [this, index](const QString &t) {
        if (!m_showing)
            m_logic.txtFields_Change(index, t);
    });
    txtFields[size_t(index)] = e;
    return e;
}

QCheckBox *frmDonor::check(int index, const QString &caption)
{
    auto *c = checkBox(QStringLiteral("chkFields"), index, caption, EnterMovesOn,
                       [this, index](bool on) { m_logic.chkFields_Click(index, on); });
    chkFields[size_t(index)] = c;
    return c;
}

QComboBox *frmDonor::combo(int index)
{
    // The row's item data is the key that fillLists stored with the name, and the logic gets that
    // key. The refresh then shows what the logic made of the choice.
    auto *c = comboBox(QStringLiteral("cmbFields1"), index, 16, [this, index](int row) {
        m_logic.cmbFields1_Click(index, cmbFields1[size_t(index)]->itemData(row).toString());
        refresh();
    });
    cmbFields1[size_t(index)] = c;
    if (index == kParentDonor) {
        // The parent donor may be typed by name.
        c->setEditable(true);
        // Without NoInsert, Enter would add the typed name to the list as a row that has no key.
        c->setInsertPolicy(QComboBox::NoInsert);
        // In an editable combo the inner line edit receives the keys, so it needs the filter
        // itself; comboIndex accepts it as the combo for this reason.
        c->lineEdit()->installEventFilter(this);
        connect(c->lineEdit(), &QLineEdit::textEdited, this,
                [this](const QString &t) { m_logic.cmbFields1_Change(kParentDonor, t); });
    }
    return c;
}

common::DatePicker *frmDonor::picker(int index, bool canBeEmpty)
{
    auto *p =
        pickerBox(QStringLiteral("dtpFields"), index, QStringLiteral("MM/dd/yyyy"), canBeEmpty,
                  [this, index](const QDateTime &v) { m_logic.dtpFields_Change(index, v); });
    dtpFields[size_t(index)] = p;
    return p;
}

void frmDonor::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(
        commandBar(recordCommands(QStringLiteral("&New Donor"), NewAt::First) << hardCopyCommand(),
                   BarStyle::ToolBar));

    // Header: five rows, the name and address on the left, the number and phones on the right.
    auto *header = new QWidget(this);
    auto *h = new QGridLayout(header);
    h->setContentsMargins(8, 4, 8, 4);
    h->setHorizontalSpacing(8);
    h->setVerticalSpacing(4);
    // Makes a box of the mskFields array. Its input mask is not set here; refresh takes it from
    // the record.
    auto masked = [this](int i) {
        auto *e = lineBox(QStringLiteral("mskFields"), i, {0, 15, false, EnterMovesOn},
                          [this, i](const QString &t) { m_logic.mskFields_Change(i, t); });
        mskFields[size_t(i)] = e;
        return e;
    };
    // The first four rows alike: a field across the left columns, one at the right edge.
    struct HeaderRow {
        int label;
        const char *caption;
        int field;
        int rightLabel;
        const char *rightCaption;
        int rightField;
        // Decides which array rightField points into: mskFields for phone and fax, txtFields for
        // the donor's number and the contact.
        bool rightMasked;
    };
    static const HeaderRow rows[] = {
        {5, "Name", kDonorName, 0, "Donor", kDonorRef, false},
        {6, "Address 1", kAddress1, 11, "Phone", kPhone, true},
        {7, "Address 2", kAddress2, 13, "Fax #", kFax, true},
        {8, "City", kCity, 14, "Contact", kContact, false},
    };
    // The table's index is also the layout row, so its four entries fill rows 0 to 3 and the
    // state's row is placed at 4. A new entry would need that row moved down.
    for (int r = 0; r < int(std::size(rows)); ++r) {
        const HeaderRow &row = rows[r];
        h->addWidget(label(row.label, QString::fromLatin1(row.caption)), r, 0);
        // The left field spans columns 1 to 5. The state's row divides the same columns among
        // state, zip and e-mail.
        h->addWidget(line(row.field), r, 1, 1, 5);
        h->addWidget(label(row.rightLabel, QString::fromLatin1(row.rightCaption)), r, 6);
        h->addWidget(row.rightMasked ? masked(row.rightField) : line(row.rightField), r, 7);
    }
    h->addWidget(label(9, QStringLiteral("State")), 4, 0);
    cmbFields = new QComboBox(this);
    cmbFields->setObjectName(QStringLiteral("cmbFields_0"));
    cmbFields->setMinimumContentsLength(4);
    watchBox(cmbFields, EnterMovesOn);
    // activated is emitted for the user's choice and not for setCurrentIndex, so refresh causes no
    // report. The state has no separate key; its text is the value.
    connect(cmbFields, &QComboBox::activated, this,
            [this](int row) { m_logic.cmbFields_Change(cmbFields->itemText(row)); });
    h->addWidget(cmbFields, 4, 1);
    h->addWidget(label(10, QStringLiteral("Zip")), 4, 2);
    h->addWidget(line(kZip), 4, 3);
    h->addWidget(label(15, QStringLiteral("E Mail")), 4, 4);
    h->addWidget(line(kEmail), 4, 5, 1, 3);
    h->setColumnStretch(1, 1);
    h->setColumnStretch(3, 1);
    h->setColumnStretch(5, 2);
    h->setColumnStretch(7, 2);
    // Tab goes down the name and address first, then the number and phones on the right: the
    // address is typed after the name, never into the donor's number.
    QWidget *const chain[] = {txtFields[kDonorName],
                              txtFields[kAddress1],
                              txtFields[kAddress2],
                              txtFields[kCity],
                              cmbFields,
                              txtFields[kZip],
                              txtFields[kEmail],
                              txtFields[kDonorRef],
                              mskFields[kPhone],
                              mskFields[kFax],
                              txtFields[kContact]};
    // Links each box to the one before it, eleven boxes in ten pairs. The boxes must all exist by
    // now, so this follows the filling of the header.
    for (size_t i = 1; i < std::size(chain); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    layout->addWidget(header);
    auto *rule = new QFrame(this);
    rule->setObjectName(QStringLiteral("Line1"));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    layout->addWidget(rule);

    SSTab1 = recordTabs({buildGeneral(), buildComments()}, DonorLogic::kTabCaptions, 2);
    SSTab1->setUsesScrollButtons(true);
    // Connected after the pages are in, because a tab widget also emits currentChanged when it
    // gets its first page.
    connect(SSTab1, &QTabWidget::currentChanged, this, &frmDonor::tabChanged);
    layout->addWidget(SSTab1, 1);
    buildGrids();

    // Never shown nor saved, kept for the control array's sake.
    line(kUnused)->hide();
    // Button 11 is made by buildGeneral, so this loop has to come after the tabs. Refresh sets the
    // same seven buttons again.
    for (int index : {0, 1, 2, 3, 4, 5, 11})
        cmdAction(index)->setEnabled(m_logic.commandAvailable(index));
    // At 15 twips a pixel this gives 544 + 160 = 704 by 423 + 120 = 543 pixels.
    resize(8160 / client::kTwipsPerPixel + 160, 6345 / client::kTwipsPerPixel + 120);
}

QWidget *frmDonor::buildGeneral()
{
    auto *page = new QWidget;
    QGridLayout *g = pageGrid(page);
    // Puts several widgets side by side in one holder, so that a row of check boxes can span the
    // page without widening the label and field columns below.
    auto strip = [](std::initializer_list<QWidget *> widgets) {
        return common::sideBySide(widgets, 14);
    };
    auto *reason = line(kSuspendedReason);
    reason->setPlaceholderText(QStringLiteral("Reason"));
    g->addWidget(strip({check(kSuspended, QStringLiteral("Suspended")), reason,
                        label(26, QStringLiteral("as of")), picker(kDateSuspended)}),
                 0, 0, 1, 4);
    g->addWidget(strip({check(kAnonymous, QStringLiteral("Anonymous Donations")),
                        check(kSendThankYous, QStringLiteral("Send Thank You's")),
                        check(kSendParentThankYous, QStringLiteral("Send Parent Thank You's")),
                        check(kSendToFA, QStringLiteral("Send To FA"))}),
                 1, 0, 1, 4);
    g->addWidget(strip({check(kFoodRescue, QStringLiteral("Food Rescue")),
                        check(kRetailPickup, QStringLiteral("Retail Pickup")),
                        check(kAgencyPickup, QStringLiteral("Agency Pickup")),
                        check(kDefaultRetailPickup, QStringLiteral("Default Retail Pickup")),
                        check(kDefaultFoodDrive, QStringLiteral("Default Food Drive")),
                        check(kInactive, QStringLiteral("Inactive"))}),
                 2, 0, 1, 4);
    // Turns a pair's column into two layout columns: pair 0 takes 0 and 1, pair 1 takes 2 and 3.
    auto pair = [&](int row, int col, QLabel *l, QWidget *w) {
        g->addWidget(l, row, col * 2);
        g->addWidget(w, row, col * 2 + 1);
    };
    pair(3, 0, label(19, QStringLiteral("Default Originated")), combo(kDefaultOriginated));
    pair(3, 1, label(22, QStringLiteral("County")), combo(kCounty));
    pair(4, 0, label(1, QStringLiteral("Parent Donor (?)")), combo(kParentDonor));
    // Shown for information and filled by refresh; the user cannot type into it.
    auto *last = line(kLastDonation);
    last->setEnabled(false);
    pair(4, 1, label(3, QStringLiteral("Last Donation")), last);
    pair(5, 0, label(4, QStringLiteral("Next Donation")), picker(kNextDonation));
    pair(5, 1, label(21, QStringLiteral("Last Visit")), picker(kLastVisit));
    auto *faName = line(kFADonorName);
    faName->setEnabled(false);
    // The number is typed and the name beside it only shown. A "?" as the number opens the pick
    // list through boxKey, which is what the caption's (?) tells the user.
    auto *fa = strip({line(kFADonorID), faName});
    // The casts rely on sideBySide using a QHBoxLayout. Index 1 is the name, which takes the spare
    // width.
    static_cast<QHBoxLayout *>(fa->layout())->setStretch(1, 1);
    static_cast<QHBoxLayout *>(fa->layout())->setSpacing(4);
    pair(6, 0, label(2, QStringLiteral("FA Donor ID (?)")), fa);
    pair(6, 1, label(18, QStringLiteral("Donor Class of Trade")), combo(kClassOfTrade));
    // The created date is the one picker on this page that cannot be empty.
    pair(7, 0, label(23, QStringLiteral("Created Date")), picker(kCreatedDate, false));
    pair(7, 1, label(28, QStringLiteral("Default Donation Type")), combo(kDonationType));
    pair(8, 1, label(29, QStringLiteral("Default Del/Pu By")), combo(kDeliveredBy));
    QAbstractButton *letter =
        commandButton({11, QStringLiteral("Letter (Word)"), QStyle::SP_FileDialogDetailedView},
                      BarStyle::ToolBar);
    g->addWidget(letter, 8, 0, 1, 2, Qt::AlignLeft);
    // Two buttons of the original's first tab that do nothing; they stay hidden.
    commandButton({9, QStringLiteral("    Open"), common::EntryForm::kNoIcon, false})->hide();
    commandButton({10, QStringLiteral("      Analyze Receipts"), common::EntryForm::kNoIcon, false})
        ->hide();
    g->setColumnStretch(1, 1);
    g->setColumnStretch(3, 1);
    // Row 9 is empty and takes the spare height, so the rows above keep together at the top.
    g->setRowStretch(9, 1);
    return page;
}

QWidget *frmDonor::buildComments()
{
    auto *page = new QWidget;
    QGridLayout *g = pageGrid(page);
    // Builds a caption with its hint below. The hint is disabled to appear grey, and the stretch
    // at the end keeps both at the top beside the tall text box.
    auto caption = [&](int captionIndex, int hintIndex, const QString &text) {
        auto *box = new QWidget;
        auto *v = new QVBoxLayout(box);
        v->setContentsMargins(0, 0, 0, 0);
        v->addWidget(label(captionIndex, text));
        QLabel *hint = label(hintIndex, QStringLiteral("(CTRL + Enter for a new line)"));
        hint->setEnabled(false);
        hint->setWordWrap(true);
        v->addWidget(hint);
        v->addStretch(1);
        return box;
    };
    g->addWidget(caption(16, 27, QStringLiteral("Receipt Comments")), 0, 0);
    g->addWidget(multi(kReceiptComments), 0, 1, 1, 5);
    g->addWidget(caption(17, 20, QStringLiteral("Solicitors Comments")), 1, 0);
    g->addWidget(multi(kSolicitorsComments), 1, 1, 1, 5);
    g->addWidget(label(12, QStringLiteral("Carrier Route")), 2, 0);
    g->addWidget(line(kCarrierRoute), 2, 1);
    g->addWidget(label(24, QStringLiteral("Route")), 2, 2);
    g->addWidget(line(kRoute), 2, 3);
    g->addWidget(label(25, QStringLiteral("Stop Number")), 2, 4);
    g->addWidget(line(kStopNumber), 2, 5);
    // The three short boxes share the width equally, and the comment boxes above span all of these
    // columns.
    for (int c : {1, 3, 5})
        g->setColumnStretch(c, 1);
    g->setRowStretch(0, 1);
    g->setRowStretch(1, 1);
    return page;
}

void frmDonor::buildGrids()
{
    // The first callback creates the extra button while the box is being built, since it belongs
    // inside m_gridBox. The connection to addEntryButton below therefore has to come after this
    // call.
    buildGridBox(m_logic.grid(), m_logic.actions(),
                 {[this] {
                      addEntryButton = new QPushButton(QStringLiteral("Add Entr&y"), m_gridBox);
                      addEntryButton->setObjectName(QStringLiteral("cmdAddEntry"));
                      return QList<QWidget *>{addEntryButton};
                  },
                  [this](const QModelIndex &cell) { m_logic.gridDoubleClick(cell); },
                  [this] { m_logic.gridDoubleClick(m_logic.actions().activeRow()); },
                  [this] { m_logic.saveLayout(); }});

    connect(addButton, &QPushButton::clicked, this, [this] {
        step(QStringLiteral("frmDonor.AddRow"), [&] { m_logic.addRow(0); });
        // The logic may have added nothing, so the editor opens only when the active row is really
        // a new one. On the groups tab a new row is not opened for typing.
        if (m_logic.gridTab() != kGroupsTab && m_logic.grid().activeRow().isValid()
            && m_logic.grid().isNewRow(m_logic.grid().activeRow()))
            gridOpen->editActiveCell();
    });
    connect(addEntryButton, &QPushButton::clicked, this,
            [this] { step(QStringLiteral("frmDonor.AddEntry"), [&] { m_logic.addRow(1); }); });
    connect(gridOpen, &grid::EditableTreeView::deleteKeyPressed, this,
            [this] { step(QStringLiteral("frmDonor.gridDelete"), [&] { m_logic.gridDelete(); }); });
    // The row being left is still the active one when this signal comes. Setting cancel when the
    // write is refused keeps the user on that row, so its input is not lost.
    connect(gridOpen, &grid::EditableTreeView::rowLeaving, this, [this](bool *cancel) {
        const QModelIndex row = m_logic.grid().activeRow();
        bool written = true;
        ui::runCommand(QStringLiteral("frmDonor.gridOpen_AfterRowUpdate"),
                       [&] { written = m_logic.writeGridRow(row); });
        *cancel = !written;
    });
    common::DetailGridLayout layout;
    // Column moves and sorts made by the program while it shows a record, or while the grid does
    // not hold rows, must not be handled as the user's.
    layout.quiet = [this] { return m_showing || m_logic.gridKind() != DonorLogic::GridKind::Rows; };
    layout.saveLayout = [this] { m_logic.saveLayout(); };
    layout.moveColumns = [this](const QStringList &order) { m_logic.moveColumn(0, order); };
    layout.sortColumn = [this](const QString &column, bool descending) {
        step(QStringLiteral("frmDonor.gridOpen_AfterSortChange"),
             [&] { m_logic.sortColumn(0, column, descending); });
    };
    common::wireDetailGrid(*gridOpen, m_logic.grid(), std::move(layout));
}

// ---------------------------------------------------------------------------------- state

void frmDonor::Form_Load()
{
    // The logic loads first, because the lists and field changes are read from it afterwards.
    step(QStringLiteral("frmDonor.Form_Load"), [&] { m_logic.Form_Load(); });
    m_loaded = true;
    fillLists();
    applyFieldChanges(m_logic.fieldChanges());
    // Set after the field changes, so the logic's word on the reference box is the last one.
    // Refresh does not touch this setting.
    txtFields[kDonorRef]->setEnabled(m_logic.referenceEnabled());
}

bool frmDonor::open(const OpenRequest &request)
{
    // The lists are loaded at the first open and not in the constructor; m_loaded keeps later
    // opens from doing it again.
    if (!m_loaded)
        Form_Load();
    bool shown = false;
    step(QStringLiteral("frmDonor.Pop_frmForm"), [&] { shown = m_logic.Pop_frmForm(request); });
    if (!shown)
        hideForm();
    return shown;
}

// A value chosen in a pick list comes back here, addressed by control array and index. The result
// stays false unless the logic reports that it took the value.
bool frmDonor::pickListWrite(const QString &control, int index, const QString &value)
{
    bool written = false;
    step(QStringLiteral("frmDonor.pickListWrite"),
         [&] { written = m_logic.pickListWrite(control, index, value); });
    return written;
}

void frmDonor::fillLists()
{
    // Clearing and filling a combo changes its current row, which must not reach the logic as a
    // choice.
    QScopedValueRollback guard(m_showing, true);
    for (int i = 0; i < DonorLogic::kCmb; ++i) {
        QComboBox *c = cmbFields1[size_t(i)];
        c->clear();
        // The empty first row stands for no choice; refresh selects row 0 when the record has
        // neither key nor text.
        c->addItem(QString(), QString());
        for (const queries::ListRow &row : m_logic.list(i))
            c->addItem(row.name, row.key);
    }
    cmbFields->clear();
    cmbFields->addItem(QString());
    cmbFields->addItems(m_logic.stateList());
    // Remembers which version is shown, so refresh fills the lists again only when the logic has
    // newer ones.
    m_listsShown = m_logic.listsVersion();
}

QLabel *frmDonor::captionLabel(const QString &array, int index) const
{
    Q_UNUSED(array) // the donor's captions are one array of labels
    return Label1.value(index);
}

// Finds a widget by array name and index. An unknown name or an index out of range gives null,
// which applyFocus takes as no request.
QWidget *frmDonor::control(const QString &array, int index) const
{
    if (array == kTxt && index >= 0 && index < DonorLogic::kTxt)
        return txtFields[size_t(index)];
    if (array == kChk && index >= 0 && index < DonorLogic::kChk)
        return chkFields[size_t(index)];
    if (array == kCmb && index == 0)
        return cmbFields;
    if (array == kCmb1 && index >= 0 && index < DonorLogic::kCmb)
        return cmbFields1[size_t(index)];
    return nullptr;
}

void frmDonor::refresh()
{
    // The lists come before the record, because the record's keys are looked up in them below and
    // a refill clears the selection.
    if (m_listsShown != m_logic.listsVersion())
        fillLists();
    {
        // The guard ends with this block, before applyFocus, so whatever follows the move of the
        // focus is handled as usual.
        QScopedValueRollback guard(m_showing, true);
        const DonorLogic &l = m_logic;
        for (int i = 0; i < DonorLogic::kTxt; ++i) {
            const QString &v = l.record().txtFields[size_t(i)];
            // With a limit of 30 and a stored text of 42 characters the box accepts 42; the next
            // short text brings the limit back to 30. A limit of 0 leaves the box's own length
            // alone.
            if (auto *e = qobject_cast<QLineEdit *>(txtFields[size_t(i)])) {
                // A stored text longer than the box's limit is shown whole, so no save cuts it.
                if (const int limit = DonorLogic::maxLength(i))
                    e->setMaxLength(std::max(limit, int(v.size())));
                // Setting an equal text would still send the cursor to the end, and refresh also
                // runs while the user is at work in a box.
                if (e->text() != v)
                    e->setText(v);
            } else if (auto *p = qobject_cast<QPlainTextEdit *>(txtFields[size_t(i)])) {
                if (p->toPlainText() != v)
                    p->setPlainText(v);
            }
        }
        for (int i = 0; i < DonorLogic::kChk; ++i)
            chkFields[size_t(i)]->setChecked(l.record().chkFields[size_t(i)]);
        for (int i = 0; i < DonorLogic::kMsk; ++i) {
            QLineEdit *e = mskFields[size_t(i)];
            // The mask goes in before the text, since the box fits a text to the mask it has at
            // that moment.
            const QString mask = inputMaskOf(l.record().mskFields[size_t(i)].mask);
            if (e->inputMask() != mask)
                e->setInputMask(mask);
            // An empty number is cleared without comparing. Under a mask such as (999) 999-9999 an
            // empty box still returns its separators, "() -", which would not equal the empty
            // text.
            if (l.record().mskFields[size_t(i)].text.isEmpty())
                e->clear();
            else if (e->text() != l.record().mskFields[size_t(i)].text)
                e->setText(l.record().mskFields[size_t(i)].text);
        }
        for (int i = 0; i < DonorLogic::kCmb; ++i) {
            QComboBox *c = cmbFields1[size_t(i)];
            const DonorLogic::Combo &v = l.record().cmbFields1[size_t(i)];
            // Three cases: neither key nor text selects the empty row 0; a text without a key,
            // such as a parent donor typed by name, gives -1 and no row; a key is looked up and
            // gives -1 when the list lacks it.
            int row = v.bound.isEmpty() ? (v.text.isEmpty() ? 0 : -1) : c->findData(v.bound);
            if (row < 0 && !v.bound.isEmpty()) {
                // A key its list lacks: shown as it stands, in a row of its own at the end.
                c->addItem(v.text, v.bound);
                row = c->count() - 1;
            }
            if (row >= 0)
                c->setCurrentIndex(row);
            // Follows setCurrentIndex, which puts the row's own name into the edit box. For a
            // typed name without a row this line is what shows it.
            if (c->isEditable() && c->currentText() != v.text)
                c->setEditText(v.text);
        }
        int state = cmbFields->findText(l.record().cmbFields);
        // A stored state that the list lacks gets a row of its own, so that showing the donor does
        // not replace it with another state.
        if (state < 0) {
            cmbFields->addItem(l.record().cmbFields);
            state = cmbFields->count() - 1;
        }
        cmbFields->setCurrentIndex(state);
        for (int i = 0; i < DonorLogic::kDtp; ++i)
            if (dtpFields[size_t(i)]->value() != l.record().dtpFields[size_t(i)])
                dtpFields[size_t(i)]->setValue(l.record().dtpFields[size_t(i)]);
        // This emits currentChanged; tabChanged ignores it because m_showing is set.
        if (SSTab1->currentIndex() != l.currentTab())
            SSTab1->setCurrentIndex(l.currentTab());
        for (int index : {0, 1, 2, 3, 4, 5, 11})
            cmdAction(index)->setEnabled(l.commandAvailable(index));
        // Comes after the tab has been set, since it reads the current tab, and inside the guard,
        // since laying out the grid can report column changes.
        placeGrid();
    }
    applyFocus();
}

void frmDonor::placeGrid()
{
    const DonorLogic::GridKind kind = m_logic.gridKind();
    const int tab = SSTab1->currentIndex();
    // The box shows only on the tab its rows were read for. If the visible tab and the logic's
    // grid tab differ, it is hidden and does not show another tab's rows.
    const bool shown =
        kind != DonorLogic::GridKind::None && tab >= kContactsTab && tab == m_logic.gridTab();
    if (!shown) {
        m_gridBox->hide();
        return;
    }
    // There is one grid box for all tabs, and it is moved to the page that needs it.
    moveGridBoxTo(SSTab1->widget(tab));
    const bool rows = kind == DonorLogic::GridKind::Rows;
    // The box holds two views, of which one is visible: gridOpen for rows, gridActions for the
    // other kind.
    gridOpen->setVisible(rows);
    gridActions->setVisible(!rows);
    const bool groups = rows && m_logic.gridTab() == kGroupsTab;
    // The groups tab has two buttons, one for a group and one for an entry. On other tabs the
    // logic gives the caption, and an empty caption hides the button.
    addButton->setText(groups ? QStringLiteral("&Add Group") : m_logic.addCaption());
    addButton->setVisible(rows && !addButton->text().isEmpty());
    addButton->setEnabled(m_logic.canAddRows());
    addEntryButton->setVisible(groups);
    addEntryButton->setEnabled(groups && m_logic.canAddRows());
    if (rows) {
        gridOpen->fitColumns(true);
        common::showBandSort(*gridOpen->header(), m_logic.grid());
    } else {
        layOutActions(m_logic.actions().generation());
    }
    m_gridBox->show();
}

void frmDonor::applyFocus()
{
    // The request is taken even if it cannot be met, for instance because the box is disabled;
    // then the focus stays where it is.
    const DonorLogic::Focus f = m_logic.takeFocusRequest();
    QWidget *w = control(f.array, f.index);
    if (!w || !w->isEnabled())
        return;
    if (!isVisible()) {
        // Opened hidden: the box takes the focus once the window shows.
        m_pendingFocus = w;
        return;
    }
    w->setFocus(Qt::OtherFocusReason);
}

void frmDonor::showEvent(QShowEvent *event)
{
    EntryForm::showEvent(event);
    if (!m_pendingFocus)
        return;
    // After the frame has taken the focus it keeps for the window.
    QTimer::singleShot(0, this, [this, w = m_pendingFocus] {
        // The window may have changed before the timer fires, so the box is checked again. The
        // lambda holds its own copy of the pointer, as the member is cleared right below.
        if (w && w->isVisible() && w->isEnabled())
            w->setFocus(Qt::OtherFocusReason);
    });
    // Cleared so that showing the window again later does not pull the focus back to this box.
    m_pendingFocus = nullptr;
}

common::EntryForm::After frmDonor::command(int index)
{
    return common::formAfter(m_logic.cmdAction_Click(index));
}

void frmDonor::tabChanged(int tab)
{
    if (m_showing)
        return;
    step(QStringLiteral("frmDonor.SSTab1_Click"), [&] { m_logic.SSTab1_Click(tab); });
}

void frmDonor::rightClick(QWidget *where)
{
    // Mouse events of an item view arrive at its viewport, so the comparison is with the viewports
    // and not the views. A click elsewhere opens the form's own menu.
    if (where == gridOpen->viewport() || where == gridActions->viewport()) {
        step(QStringLiteral("frmDonor.gridOpen_MouseUp"), [&] { m_logic.gridRightClick(); });
        return;
    }
    step(QStringLiteral("frmDonor.Form_MouseUp"), [&] { m_logic.contextMenu(); });
}

int frmDonor::txtIndex(QObject *o) const { return common::indexIn(txtFields, o); }

int frmDonor::comboIndex(QObject *o) const
{
    // An editable combo's keys and focus belong to its inner line edit, so either object counts as
    // the combo. For the others lineEdit() is null and matches no object.
    for (int i = 0; i < DonorLogic::kCmb; ++i)
        if (cmbFields1[size_t(i)] == o || cmbFields1[size_t(i)]->lineEdit() == o)
            return i;
    return -1;
}

void frmDonor::boxLeft(QObject *box)
{
    const int txt = txtIndex(box);
    // Only the FA number and the donor's name have work to do when they are left.
    if (txt != kFADonorID && txt != kDonorName)
        return;
    // After the focus has gone where it was going: the look-up may ask or move it.
    QTimer::singleShot(0, this, [this, txt] {
        step(QStringLiteral("frmDonor.txtFields_LostFocus"),
             [&] { m_logic.txtFields_LostFocus(txt); });
    });
}

bool frmDonor::boxKey(QObject *box, const QKeyEvent &key)
{
    // Typing is reported to the logic at once, so the record already holds "?" when the next key
    // arrives, and that key opens the list.
    if (txtIndex(box) != kFADonorID || m_logic.record().txtFields[kFADonorID] != QLatin1String("?"))
        return false;
    bool opened = false;
    step(QStringLiteral("frmDonor.txtFields_KeyDown"), [&] { opened = m_logic.faDonorPickList(); });
    // Enter still moves on.
    const bool enter = key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter;
    // True marks the key as used up. If the list did not open, the key keeps its usual effect.
    return opened && !enter;
}

bool frmDonor::openPickList(QObject *box)
{
    const int combo = comboIndex(box);
    // A combo without a pick list leaves the key to its normal handling.
    if (combo < 0 || !DonorLogic::pickListOf(combo))
        return false;
    step(QStringLiteral("frmDonor.cmbFields1_KeyDown"), [&] { m_logic.openPickList(combo); });
    return true;
}

void registerDonorForm(common::ClientContext &context)
{
    // Registers open as the way in, so a request for "frmDonor" passes through the first load and
    // the logic's check before the window is shown.
    common::registerRecordForm(context, QStringLiteral("frmDonor"), &frmDonor::open);
}

} // namespace quiv::desk::donors
