/*
 * Builds the Food Bank setup window, a header above fifteen tab pages, and carries values between
 * its controls and FoodBankLogic, which holds the record. Controls sit in arrays by number, and
 * that number finds their binding and their place in the record. A load goes from Pop_frmForm()
 * through the logic to display(); an edit goes back through the handlers made in wire(). Two flags
 * keep these paths apart: m_showing silences handlers while code fills the boxes, and m_switching
 * lets code change the page without the checks of tabChanged(). build() must run before wire(),
 * which uses the controls it made. ShowFoodBank() creates the window or brings back the kept one.
 */
#include "console/settings/frmFoodBank.h"

#include "client/KeptWindows.h"
#include "client/RecordCommand.h"
#include "client/Twips.h"
#include "console/settings/OptionalDateEdit.h"
#include "dataserver/DataServerError.h"
#include "grid/GridView.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/settings/Paths.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/CommandGuard.h"
#include "platform/ui/WindowPlace.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace quiv::console {

using namespace foodbank;

namespace {

// The least size of the window when it is first loaded.
constexpr int kLeastWidth = 8190 / client::kTwipsPerPixel;
constexpr int kLeastHeight = 5715 / client::kTwipsPerPixel;
// The one window's name among the kept windows.
const QString kKeptName = QStringLiteral("frmFoodBank");

// The position in this list is the page number: page() builds its controls by it, focusControl()
// compares it with the page in a field's binding, and kAuditPage and kClosedDatesPage are such
// numbers too. A page put in the middle therefore shifts the ones after it in those places as
// well. The ampersand marks the Alt key of a tab.
const char *const kPageCaptions[] = {"General &1 ", "&Ranges ",     "&Agency ",      "Re&ceipt ",
                                     "&Invoice ",   "General &2 ",  "General &3 ",   "General &4 ",
                                     "&5 Accting",  "OOL",          "&Email Server", "Audit",
                                     "Scheduling",  "Closed Dates", "Data Limits"};
// Must equal the number of captions above, as build() reads the list up to this bound.
constexpr int kPages = 15;

// These text fields get a box of several lines. The choice made here decides which of lineEdit()
// and memo() finds the field later; the other one returns null for it.
bool isMemo(int index) { return index == 23 || index == 24 || index == 25 || index == 45; }

// A box wide enough for `chars` characters of its font.
void fitWidth(QWidget *w, int chars)
{
    // Two spare characters and 12 pixels leave room for the frame. With digits 8 pixels wide, a
    // box for 4 characters becomes 8 * 6 + 12 = 60 pixels.
    const int em = w->fontMetrics().horizontalAdvance(QLatin1Char('0'));
    w->setFixedWidth(em * (chars + 2) + 12);
}

} // namespace

frmFoodBank::frmFoodBank(FoodBankLogic::Services services, QWidget *parent)
    : EntryWindow(parent), m_logic(std::move(services))
{
    setObjectName(QStringLiteral("frmFoodBank"));
    setWindowTitle(QStringLiteral("Food Bank Setup"));
    build();
    wire();
    // Window load: the lists, the combo boxes without text.
    m_logic.Form_Load();
    // The handlers are already connected, and filling a combo box changes its text; without the
    // flag these changes would reach the logic as edits of a record that is not loaded yet.
    QScopedValueRollback guard(m_showing, true);
    cmbFields1[kState]->addItems(m_logic.stateList());
    for (int i = 1; i < kCmbFields; ++i)
        for (const char *entry : comboEntries(i))
            cmbFields1[i]->addItem(QString::fromUtf8(entry));
    // A combo box selects its first entry as soon as one is added. The selection is taken back
    // here, so that the window does not open with values nobody chose.
    for (QComboBox *c : cmbFields1) {
        c->setCurrentIndex(-1);
        if (c->isEditable())
            c->setEditText(QString());
    }
}

QLineEdit *frmFoodBank::lineEdit(int index) const
{
    // Null for a memo field and for a number without a control, so callers can use the result as
    // the test for the kind of box.
    return qobject_cast<QLineEdit *>(txtFields[size_t(index)]);
}

QPlainTextEdit *frmFoodBank::memo(int index) const
{
    return qobject_cast<QPlainTextEdit *>(txtFields[size_t(index)]);
}

QString frmFoodBank::auditLayoutPath()
{
    // The program folder is read-only: the layout goes to the user's data folder.
    return paths::userDataDir() + QStringLiteral("/frmFoodBankTab11.ugd");
}

QString frmFoodBank::captionOf(ControlSet set, int index) const
{
    // A control without a binding gives an empty caption, and addRow() then leaves the label out.
    const FieldBinding *b = bindingOf(set, index);
    return b ? QString::fromUtf8(b->caption) : QString();
}

void frmFoodBank::addTxt(int index, QWidget *parent)
{
    QWidget *box = nullptr;
    if (isMemo(index)) {
        auto *memo = new QPlainTextEdit(parent);
        // Without this, Tab would put a tab character into the text and the keyboard could not
        // leave the box with it.
        memo->setTabChangesFocus(true);
        box = memo;
    } else {
        auto *line = new QLineEdit(parent);
        const FieldBinding *b = bindingOf(ControlSet::Txt, index);
        if (b && b->width > 0)
            line->setMaxLength(b->width);
        // The closed date's reason has its length set here, after the binding's width, so 50 holds
        // whatever a binding might say.
        if (index == 64)
            line->setMaxLength(50);
        if (b && b->load == LoadRule::Secret)
            line->setEchoMode(QLineEdit::Password);
        // Short fields get a fixed width and longer ones stretch with the page: a width of 10 is
        // fixed, 11 is not. addRow() recognizes the fixed ones by their maximum width and keeps
        // them at the left.
        if (b && b->width > 0 && b->width <= 10)
            fitWidth(line, b->width);
        box = line;
    }
    box->setObjectName(QStringLiteral("txtFields_%1").arg(index));
    // The filter lets eventFilter() turn Enter into a move to the next control.
    box->installEventFilter(this);
    txtFields[size_t(index)] = box;
}

void frmFoodBank::addChk(int index, QWidget *parent)
{
    const FieldBinding *b = bindingOf(ControlSet::Chk, index);
    auto *box = new QCheckBox(b ? QString::fromUtf8(b->caption) : QString(), parent);
    box->setObjectName(QStringLiteral("chkFields_%1").arg(index));
    if (b && b->toolTip)
        box->setToolTip(QString::fromUtf8(b->toolTip));
    // A read-only setting is greyed, yet it stays in chkFields, so display() still shows its
    // value.
    if (b && (b->flags & FieldBinding::ReadOnly))
        box->setEnabled(false);
    box->installEventFilter(this);
    chkFields[size_t(index)] = box;
}

void frmFoodBank::addCmb(int index, QWidget *parent, bool editable)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("cmbFields1_%1").arg(index));
    box->setEditable(editable);
    box->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    box->setMinimumContentsLength(index == 0 ? 4 : 16);
    const FieldBinding *b = bindingOf(ControlSet::Cmb, index);
    if (b && (b->flags & FieldBinding::ReadOnly))
        box->setEnabled(false);
    cmbFields1[size_t(index)] = box;
}

void frmFoodBank::addDate(ControlSet set, int index, QWidget *parent)
{
    OptionalDateEdit *box = nullptr;
    // The number alone is not enough to pick the kind of box, since times and dates are counted
    // separately: time 1 goes to DTPicker1[1], date 1 to dtpFields[1]. Among the dates, number 4
    // also shows the time of day.
    if (set == ControlSet::Time) {
        box = new OptionalDateEdit(OptionalDateEdit::Kind::Time, QStringLiteral("HH:mm"), parent);
        box->setObjectName(QStringLiteral("DTPicker1_%1").arg(index));
        DTPicker1[size_t(index)] = box;
    } else if (index == 4) {
        box = new OptionalDateEdit(OptionalDateEdit::Kind::DateTime,
                                   QStringLiteral("MM/dd/yy hh:mm AP"), parent);
        box->setObjectName(QStringLiteral("dtpFields_%1").arg(index));
        dtpFields[size_t(index)] = box;
    } else {
        // Month first, as the program reads a date typed into a box, whatever the region.
        box = new OptionalDateEdit(OptionalDateEdit::Kind::Date, QStringLiteral("MM/dd/yyyy"),
                                   parent);
        box->setObjectName(QStringLiteral("dtpFields_%1").arg(index));
        dtpFields[size_t(index)] = box;
    }
    // As wide as its longest value, not as the page.
    box->setMaximumWidth(box->sizeHint().width() + 24);
    if (const FieldBinding *b = bindingOf(set, index); b && (b->flags & FieldBinding::ReadOnly)) {
        // Disabling the outer widget is enough: OptionalDateEdit keeps its editor disabled as long
        // as the widget around it is, even when a loaded value ticks the box.
        box->setEnabled(false);
        box->setToolTip(b->toolTip ? QString::fromUtf8(b->toolTip) : QString());
    }
    // The keyboard focus is on the inner editor or check box, not on the widget around them, so
    // Enter can only be caught on those two.
    if (set == ControlSet::Dtp) {
        box->editor()->installEventFilter(this);
        box->checkBox()->installEventFilter(this);
    }
}

void frmFoodBank::addRow(QGridLayout *grid, int row, int column, QWidget *field,
                         const QString &caption)
{
    // The buddy makes an Alt key in the caption lead to the field. The label shares the field's
    // parent, so the field must already have one when it gets here.
    if (!caption.isEmpty()) {
        auto *label = new QLabel(caption, field->parentWidget());
        label->setBuddy(field);
        label->setWordWrap(caption.size() > 40);
        grid->addWidget(label, row, column);
    }
    // A field whose maximum width was limited, by fitWidth() or addDate(), is set at the left of
    // its cell. The others get no alignment, which in a grid layout means they fill the cell.
    const bool wide = field->maximumWidth() >= QWIDGETSIZE_MAX;
    grid->addWidget(field, row, column + 1, wide ? Qt::Alignment() : Qt::AlignLeft);
}

QWidget *frmFoodBank::buildHeader()
{
    auto *header = new QWidget(this);
    auto *grid = new QGridLayout(header);
    grid->setContentsMargins(8, 4, 8, 4);
    for (int i = 0; i <= 7; ++i)
        addTxt(i, header);
    addCmb(0, header, true);
    for (int i = 0; i < kMskFields; ++i) {
        auto *box = new QLineEdit(header);
        box->setObjectName(QStringLiteral("mskFields_%1").arg(i));
        // The zeros take digits but do not demand them, so a number may be left incomplete; the
        // underscore marks a free place. The mask shows 13 characters, which is the width given
        // below.
        box->setInputMask(QStringLiteral("(000)000-0000;_"));
        fitWidth(box, 13);
        box->installEventFilter(this);
        mskFields[size_t(i)] = box;
    }
    const auto txt = [this](int i) { return txtFields[size_t(i)]; };
    addRow(grid, 0, 0, txt(kNumber), QStringLiteral("Number"));
    addRow(grid, 0, 2, txt(kName), QStringLiteral("Name"));
    addRow(grid, 1, 0, txt(kAddress1), QStringLiteral("Address 1"));
    addRow(grid, 1, 2, mskFields[kPhone], QStringLiteral("Phone"));
    addRow(grid, 2, 0, txt(kAddress2), QStringLiteral("Address 2"));
    addRow(grid, 2, 2, mskFields[kFax], QStringLiteral("Fax #"));

    addRow(grid, 3, 0, txt(kCity), QStringLiteral("City"));
    // State and zip share one cell of the grid. Both were made as children of the header, so they
    // are moved to this widget, whose own row then lays them out.
    auto *place = new QWidget(header);
    auto *placeRow = new QHBoxLayout(place);
    placeRow->setContentsMargins(0, 0, 0, 0);
    cmbFields1[kState]->setParent(place);
    txt(kZip)->setParent(place);
    cmbFields1[kState]->setMinimumContentsLength(4);
    auto *zipLabel = new QLabel(QStringLiteral("Zip"), place);
    zipLabel->setBuddy(txt(kZip));
    placeRow->addWidget(cmbFields1[kState]);
    placeRow->addSpacing(12);
    placeRow->addWidget(zipLabel);
    placeRow->addWidget(txt(kZip));
    placeRow->addStretch();
    auto *stateLabel = new QLabel(QStringLiteral("State"), header);
    stateLabel->setBuddy(cmbFields1[kState]);
    grid->addWidget(stateLabel, 3, 2);
    grid->addWidget(place, 3, 3);
    addRow(grid, 4, 0, txt(kEmail), QStringLiteral("E Mail"));
    grid->addWidget(txt(7), 4, 3); // the contact, without a label
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(3, 2);
    // Tab follows the address as it is read and written, whatever order the boxes were made in.
    const QList<QWidget *> order = {
        txt(kNumber),    txt(kName),         txt(kAddress1), txt(kAddress2),
        txt(kCity),      cmbFields1[kState], txt(kZip),      mskFields[kPhone],
        mskFields[kFax], txt(kEmail),        txt(7)};
    // The pairs chain the boxes one by one, number to name, name to the first address line and so
    // on. Each pair starts where the last one ended, so the order of the list is the order of the
    // Tab key.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    return header;
}

QWidget *frmFoodBank::page(int index)
{
    // Every combo box, date box and time box must be made by the header or by one of these pages:
    // wire() and display() use those arrays without testing for null. Moving a control to another
    // page is fine, leaving one out is not. For the text and check boxes wire() skips a number
    // that has no control.
    auto *content = new QWidget;
    content->setObjectName(QStringLiteral("SSTab1_page_%1").arg(index));
    auto *grid = new QGridLayout(content);
    grid->setContentsMargins(10, 10, 10, 10);
    grid->setHorizontalSpacing(12);
    const auto txt = [this](int i) { return txtFields[size_t(i)]; };
    const auto chk = [this](int i) { return chkFields[size_t(i)]; };
    const auto cap = [this](ControlSet s, int i) { return captionOf(s, i); };
    // Controls the window loads and saves but never shows.
    const auto hidden = [&](std::initializer_list<int> txts, std::initializer_list<int> chks) {
        for (int i : txts) {
            addTxt(i, content);
            txt(i)->hide();
        }
        for (int i : chks) {
            addChk(i, content);
            chk(i)->hide();
        }
    };
    // A column of check boxes from `row` down.
    const auto checks = [&](std::initializer_list<int> list, int row, int column) {
        for (int i : list) {
            addChk(i, content);
            grid->addWidget(chk(i), row++, column, 1, 2);
        }
        // The first free row goes back to the caller, so that further fields can follow a list of
        // any length.
        return row;
    };
    const auto field = [&](int i, int row, int column) {
        addTxt(i, content);
        addRow(grid, row, column, txt(i), cap(ControlSet::Txt, i));
    };
    int row = 0;

    switch (index) {
    case 0:
        checks({28, 29, 30, 31, 34, 33, 61, 44, 43, 52}, 0, 0);
        checks({35, 57, 67, 37, 40, 39, 48, 36, 49, 68, 69}, 0, 2);
        // The columns above hold 10 and 11 boxes, so row 11 is the first one free in both.
        field(47, 11, 0);
        hidden({26, 27, 28}, {53, 1, 2, 3});
        break;
    case 1: {
        // The three lists run in parallel, one position for each range: at k = 0, box 8 is the
        // start, 13 the end and 18 the current number. An entry added to one list needs its
        // partners in the other two, and the loop bound must follow.
        const int from[] = {8, 9, 10, 11, 12, 38};
        const int to[] = {13, 14, 15, 16, 17, 39};
        const int current[] = {18, 19, 20, 21, 22, 40};
        auto *toLabel = new QLabel(QStringLiteral("TO"), content);
        toLabel->hide();
        grid->addWidget(new QLabel(QStringLiteral("Current"), content), 0, 2);
        for (int k = 0; k < 6; ++k) {
            field(from[k], k + 1, 0);
            addTxt(to[k], content);
            // The end of the range is hidden like its heading, but the box exists, so it is still
            // filled by display() and connected by wire().
            txt(to[k])->hide();
            addTxt(current[k], content);
            grid->addWidget(txt(current[k]), k + 1, 2, Qt::AlignLeft);
        }
        // The pallet counter has no range of its own: its current number only.
        addTxt(kPalletID, content);
        auto *pallet = new QLabel(cap(ControlSet::Txt, kPalletID), content);
        pallet->setBuddy(txt(kPalletID));
        grid->addWidget(pallet, 7, 0);
        grid->addWidget(txt(kPalletID), 7, 2, Qt::AlignLeft);
        auto *note = new QLabel(
            QStringLiteral("** NOTE : Put a -1 in the from to turn off auto assign of references"),
            content);
        note->setWordWrap(true);
        grid->addWidget(note, 8, 0, 1, 4);
        grid->setColumnStretch(3, 1);
        break;
    }
    case 2:
        field(55, 0, 0);
        addTxt(23, content);
        grid->addWidget(new QLabel(cap(ControlSet::Txt, 23), content), 1, 0, 1, 2);
        grid->addWidget(txt(23), 2, 0, 1, 4);
        // The memo takes the spare height here, which is why this page is left out of the general
        // row stretch at the end.
        grid->setRowStretch(2, 1);
        break;
    case 3:
    case 4: {
        // Both pages have the same shape, a caption over one large memo; only the field number
        // differs.
        const int i = index == 3 ? 24 : 25;
        addTxt(i, content);
        grid->addWidget(new QLabel(cap(ControlSet::Txt, i), content), 0, 0);
        grid->addWidget(txt(i), 1, 0);
        grid->setRowStretch(1, 1);
        break;
    }
    case 5: {
        checks({5, 8, 66, 38, 42, 45, 46}, 0, 0);
        addCmb(kPickupTimeDefault, content, false);
        addRow(grid, 0, 2, cmbFields1[kPickupTimeDefault],
               cap(ControlSet::Cmb, kPickupTimeDefault));
        field(29, 1, 2);
        field(46, 2, 2);
        field(50, 3, 2);
        hidden({}, {4, 6, 7});
        break;
    }
    case 6: {
        // Four boxes fill rows 0 to 3, so the call returns 4 and the next field goes to row 4.
        row = checks({10, 15, 16, 41}, 0, 0);
        field(56, row, 0);
        // The caption of check box 11 serves as the heading of the three boxes below it; the box
        // itself is among the hidden ones.
        auto *heading = new QLabel(cap(ControlSet::Chk, 11), content);
        grid->addWidget(heading, 0, 2, 1, 2);
        checks({12, 13, 14}, 1, 2);
        field(32, 4, 2);
        hidden({30, 31}, {9, 11, 25, 26, 32, 51, 59});
        break;
    }
    case 7:
        field(33, 0, 0);
        checks({27, 0, 50, 54, 58}, 1, 0);
        checks({60, 62, 64, 65}, 1, 2);
        field(48, 6, 0);
        addTxt(49, content);
        // This field has its caption above the box instead of beside it. The four check boxes in
        // this column end at row 4, so the caption takes row 5 and the box row 6.
        grid->addWidget(new QLabel(cap(ControlSet::Txt, 49), content), 5, 2, 1, 2);
        grid->addWidget(txt(49), 6, 2, 1, 2);
        hidden({}, {17, 18, 19, 20, 21, 22});
        break;
    case 8:
        checks({23}, 0, 0);
        field(34, 1, 0);
        field(35, 2, 0);
        checks({24}, 3, 0);
        field(37, 4, 0);
        field(36, 5, 0);
        field(57, 6, 0);
        field(41, 7, 0);
        addCmb(kUseARConfirmedDate, content, false);
        addRow(grid, 8, 0, cmbFields1[kUseARConfirmedDate],
               cap(ControlSet::Cmb, kUseARConfirmedDate));
        // This combo box can be typed in, so its value need not be one of its entries; the one
        // above accepts only what its list offers.
        addCmb(kGrantPostDate, content, true);
        addRow(grid, 9, 0, cmbFields1[kGrantPostDate], cap(ControlSet::Cmb, kGrantPostDate));
        addDate(ControlSet::Dtp, kTransCloseDate, content);
        addRow(grid, 10, 0, dtpFields[kTransCloseDate], cap(ControlSet::Dtp, kTransCloseDate));
        addDate(ControlSet::Dtp, kTransEndDate, content);
        addRow(grid, 11, 0, dtpFields[kTransEndDate], cap(ControlSet::Dtp, kTransEndDate));
        break;
    case 9:
        field(42, 0, 0);
        field(43, 1, 0);
        field(44, 2, 0);
        addTxt(45, content);
        grid->addWidget(new QLabel(cap(ControlSet::Txt, 45), content), 3, 0, Qt::AlignTop);
        grid->addWidget(txt(45), 3, 1);
        grid->setRowStretch(3, 1);
        break;
    case 10:
        field(51, 0, 0);
        field(52, 1, 0);
        field(53, 2, 0);
        field(54, 3, 0);
        checks({47}, 4, 0);
        break;
    case kAuditPage: {
        // The grid starts without rows. They are read by showAudit() when the page is chosen, so
        // opening the window does not wait for them.
        gridOpen = new grid::GridView(content);
        gridOpen->setObjectName(QStringLiteral("gridOpen"));
        grid->setContentsMargins(2, 2, 2, 2);
        grid->addWidget(gridOpen, 0, 0);
        break;
    }
    case 12:
        for (int i : {0, 1, 2, 3}) {
            addDate(ControlSet::Time, i, content);
            addRow(grid, row++, 0, DTPicker1[size_t(i)], cap(ControlSet::Time, i));
        }
        // The loop above leaves `row` at 4, the first row below the four times.
        checks({kOpenSaturdays, kOpenSundays}, row, 0);
        break;
    case kClosedDatesPage: {
        addDate(ControlSet::Dtp, kClosedDate, content);
        addRow(grid, 0, 0, dtpFields[kClosedDate], QStringLiteral("Closed Date"));
        addTxt(kClosedReason, content);
        addRow(grid, 1, 0, txt(kClosedReason), QStringLiteral("Closed Reason"));
        addDate(ControlSet::Dtp, kClosedThroughDate, content);
        addRow(grid, 2, 0, dtpFields[kClosedThroughDate], QStringLiteral("Closed Through Date"));
        auto *buttons = new QHBoxLayout;
        auto *nav = new QHBoxLayout;
        // The order must follow the button numbers from First to Next, as the loop takes the
        // caption by distance from First. The first two are only starting texts:
        // displayClosedDates() replaces them as the user begins or ends an entry.
        const char *captions[] = {"Edit", "New", "Delete", "< Back", "Next >"};
        for (int i = ClosedDatesLogic::First; i <= ClosedDatesLogic::Next; ++i) {
            auto *b = new QPushButton(QString::fromLatin1(captions[i - ClosedDatesLogic::First]),
                                      content);
            b->setObjectName(QStringLiteral("cmdAction_%1").arg(i));
            // The room is measured for "Update", so a button does not change its size when its
            // caption is swapped for one no longer than that.
            b->setMinimumWidth(b->fontMetrics().horizontalAdvance(QStringLiteral("Update")) + 40);
            cmdAction[size_t(i)] = b;
        }
        buttons->addWidget(cmdAction[ClosedDatesLogic::First]);
        buttons->addWidget(cmdAction[ClosedDatesLogic::Second]);
        buttons->addWidget(cmdAction[ClosedDatesLogic::Delete]);
        buttons->addStretch();
        positionLabel = new QLabel(content);
        positionLabel->setObjectName(QStringLiteral("Label1_97"));
        positionLabel->setAlignment(Qt::AlignCenter);
        // Measured for three-digit numbers, so that the Next button stays in its place while the
        // user steps from record 9 to record 10.
        positionLabel->setMinimumWidth(
            positionLabel->fontMetrics().horizontalAdvance(QStringLiteral("Record 999 of 999"))
            + 10);
        nav->addWidget(cmdAction[ClosedDatesLogic::Back]);
        nav->addWidget(positionLabel);
        nav->addWidget(cmdAction[ClosedDatesLogic::Next]);
        nav->addStretch();
        grid->addLayout(buttons, 3, 1);
        grid->addLayout(nav, 4, 1);
        grid->setColumnStretch(2, 1);
        break;
    }
    case 14:
        field(59, 0, 0);
        field(60, 1, 0);
        field(61, 2, 0);
        field(62, 3, 0);
        field(63, 4, 0);
        field(65, 5, 0);
        field(66, 6, 0);
        field(67, 7, 0);
        field(58, 0, 2);
        addCmb(kAgencyPickupReviewDay, content, false);
        addRow(grid, 1, 2, cmbFields1[kAgencyPickupReviewDay],
               cap(ControlSet::Cmb, kAgencyPickupReviewDay));
        checks({63}, 2, 2);
        addDate(ControlSet::Dtp, kAgencyPickupLastReviewed, content);
        addRow(grid, 3, 2, dtpFields[kAgencyPickupLastReviewed],
               cap(ControlSet::Dtp, kAgencyPickupLastReviewed));
        break;
    default:
        break;
    }
    // An empty row below the last one takes the spare height and keeps the fields together at the
    // top: with rows 0 to 4 in use, rowCount() is 5 and row 5 stretches. The pages named here have
    // a memo or the grid to take the height instead.
    if (index != kAuditPage && index != 2 && index != 3 && index != 4 && index != 9)
        grid->setRowStretch(grid->rowCount(), 1);
    // The field columns take the width; narrow boxes keep theirs at the left.
    for (int column : {1, 3})
        if (column < grid->columnCount())
            grid->setColumnStretch(column, 1);
    // The grid page is handed over bare; the other pages go into a scroll area, so that a small
    // window can still reach their lowest fields.
    if (index == kAuditPage)
        return content;
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content grow with the page; scroll bars appear only once the page is smaller than
    // the content needs. The scroll area takes ownership of the content.
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    return scroll;
}

void frmFoodBank::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    auto *commands = new QHBoxLayout;
    cmdAction[client::kSaveAndClose] =
        new QPushButton(style()->standardIcon(QStyle::SP_DialogSaveButton),
                        QStringLiteral("       &Save and Close"), this);
    QIcon undo = QIcon::fromTheme(QStringLiteral("edit-undo"));
    // Where the icon theme has no such icon, or there is no theme, the style's back arrow stands
    // in.
    if (undo.isNull())
        undo = style()->standardIcon(QStyle::SP_ArrowBack);
    cmdAction[client::kUndo] = new QPushButton(undo, QStringLiteral("    &UnDo"), this);
    for (int i : {client::kSaveAndClose, client::kUndo}) {
        cmdAction[size_t(i)]->setObjectName(QStringLiteral("cmdAction_%1").arg(i));
        commands->addWidget(cmdAction[size_t(i)]);
    }
    commands->addStretch();
    layout->addLayout(commands);
    layout->addWidget(buildHeader());

    SSTab1 = new QTabWidget(this);
    SSTab1->setObjectName(QStringLiteral("SSTab1"));
    SSTab1->setUsesScrollButtons(true);
    // Pages are added in the order of their numbers, so tab index and page number agree. Adding
    // the first one already sends currentChanged, which goes unheard because wire() connects it
    // later.
    for (int i = 0; i < kPages; ++i)
        SSTab1->addTab(page(i), QString::fromUtf8(kPageCaptions[i]));
    layout->addWidget(SSTab1, 1);
}

void frmFoodBank::wire()
{
    for (int i = 0; i < kTxtFields; ++i) {
        const auto store = [this, i](const QString &text) {
            if (m_showing)
                return;
            // The reason belongs to the closed date being entered, not to the bank's record, so it
            // goes to the closed dates' own logic.
            if (i == 64) {
                m_logic.closedDates().closedReason_Change(text);
                return;
            }
            m_logic.txtFields_Change(i, text);
        };
        if (QLineEdit *line = lineEdit(i))
            connect(line, &QLineEdit::textChanged, this, store);
        else if (QPlainTextEdit *box = memo(i))
            connect(box, &QPlainTextEdit::textChanged, this,
                    [box, store] { store(box->toPlainText()); });
    }
    for (int i = 0; i < kChkFields; ++i) {
        if (!chkFields[size_t(i)])
            continue;
        // `clicked` comes from the user and not from setChecked(), so filling the boxes in
        // display() raises nothing here.
        connect(chkFields[size_t(i)], &QCheckBox::clicked, this, [this, i](bool on) {
            if (m_showing)
                return;
            m_logic.chkFields_Click(i, on);
        });
    }
    for (int i = 0; i < kCmbFields; ++i) {
        QComboBox *box = cmbFields1[size_t(i)];
        // `activated` is sent when the user picks an entry, even the one already chosen, and not
        // when code sets the index.
        connect(box, &QComboBox::activated, this, [this, box, i](int item) {
            if (m_showing)
                return;
            m_logic.cmbFields1_Change(i, box->itemText(item));
        });
        // Typed text is an edit like a chosen entry: closing right after it asks to save.
        if (box->isEditable())
            connect(box, &QComboBox::editTextChanged, this, [this, i](const QString &text) {
                if (m_showing)
                    return;
                m_logic.cmbFields1_Change(i, text);
            });
    }
    for (int i = 0; i < kMskFields; ++i)
        connect(mskFields[size_t(i)], &QLineEdit::textChanged, this, [this, i](const QString &t) {
            if (m_showing)
                return;
            // The text comes with the signs of the mask, so a full number arrives in the form
            // (123)456-7890, not as ten bare digits.
            m_logic.mskFields_Change(i, t);
        });
    for (int i = 0; i < kDtpFields; ++i) {
        OptionalDateEdit *box = dtpFields[size_t(i)];
        connect(box, &OptionalDateEdit::valueEdited, this, [this, box, i] {
            if (m_showing)
                return;
            ClosedDatesLogic &closed = m_logic.closedDates();
            // Dates 2 and 3 belong to the closed date being entered, the others to the record. An
            // unticked box gives an invalid date, which tells the logic that the field is empty.
            if (i == 2)
                closed.closedDate_Change(box->value().date());
            else if (i == 3)
                closed.closedThroughDate_Change(box->value().date());
            else
                m_logic.dtpFields_Change(i, box->value());
        });
        // A press of the mouse on a date box already counts as a change, before any value is
        // different.
        connect(box, &OptionalDateEdit::clicked, this, [this] {
            if (!m_showing)
                m_logic.setChanged();
        });
    }
    for (int i = 0; i < kTimeFields; ++i) {
        OptionalDateEdit *box = DTPicker1[size_t(i)];
        connect(box, &OptionalDateEdit::valueEdited, this, [this, box, i] {
            if (m_showing)
                return;
            // An unticked box is passed on as an invalid time, so that "no time" and midnight stay
            // two different things.
            m_logic.DTPicker1_Change(i, box->hasValue() ? box->value().time() : QTime());
        });
    }
    // The array may have numbers without a button; these are null and skipped. The others share
    // one handler, which tells them apart by their number.
    for (int i = 0; i < int(cmdAction.size()); ++i)
        if (cmdAction[size_t(i)])
            connect(cmdAction[size_t(i)], &QPushButton::clicked, this,
                    ui::guarded(QStringLiteral("cmdAction(%1)").arg(i),
                                [this, i] { cmdAction_Click(i); }));
    // Connected after the pages are built, so tabChanged() hears page switches and not the
    // building of the window.
    connect(SSTab1, &QTabWidget::currentChanged, this, &frmFoodBank::tabChanged);
    connect(gridOpen, &grid::GridView::userLayoutChanged, this, [this] {
        const QString path = auditLayoutPath();
        // The folder may not exist before the first layout is saved, and saving does not have to
        // create it this way.
        QDir().mkpath(QFileInfo(path).absolutePath());
        gridOpen->saveLayout(path); // a layout that cannot be kept changes nothing else
    });
}

bool frmFoodBank::Pop_frmForm()
{
    // The caller must set PassSelected first; while it is null nothing is loaded. When the logic
    // fails to load, the boxes keep what they showed.
    if (PassSelected.isNull())
        return false;
    const ui::BusyCursor busy;
    if (!m_logic.Pop_frmForm())
        return false;
    display();
    return true;
}

void frmFoodBank::display()
{
    // Some 160 controls change: the window repaints once, afterwards.
    setUpdatesEnabled(false);
    const auto thaw = qScopeGuard([this] { setUpdatesEnabled(true); });
    {
        // The setters below send the same signals as typing. Without the flag each filled box
        // would be handed back to the logic as an edit.
        QScopedValueRollback guard(m_showing, true);
        const FoodBankRecord &bank = m_logic.record();
        for (int i = 0; i < kTxtFields; ++i) {
            const QString &value =
                i == 64 ? m_logic.closedDates().entry().closedReason : bank.txtFields[size_t(i)];
            if (QLineEdit *line = lineEdit(i)) {
                // setText() moves the cursor to the end and clears the undo history even when the
                // text is the same, so a box that already shows the value is left alone.
                if (line->text() != value)
                    line->setText(value);
            } else if (QPlainTextEdit *box = memo(i)) {
                if (box->toPlainText() != value)
                    box->setPlainText(value);
            }
        }
        for (int i = 0; i < kChkFields; ++i)
            if (QCheckBox *box = chkFields[size_t(i)])
                box->setChecked(bank.chkFields[size_t(i)]);
        chkFields[kInvAdjByProdCat]->setEnabled(bank.chk53Enabled);
        // A greyed setting says why.
        chkFields[kInvAdjByProdCat]->setToolTip(
            bank.chk53Enabled
                ? QString()
                : QStringLiteral("Only where inventory goes to the ledger: tick \"Post Purchased "
                                 "Inventory to GL\" or \"Post Donated Inventory to GL\" first."));
        for (int i = 0; i < kCmbFields; ++i) {
            QComboBox *box = cmbFields1[size_t(i)];
            const QString &value = bank.cmbFields1[size_t(i)];
            if (box->isEditable()) {
                // A value missing from the list gives index -1, which empties the text. The text
                // must therefore be set afterwards, or a typed value would vanish from the box.
                box->setCurrentIndex(box->findText(value, Qt::MatchExactly));
                box->setEditText(value);
            } else {
                // An empty value selects nothing, even if the list has an empty entry. A value the
                // list does not know also shows as blank, as findText() then returns -1.
                box->setCurrentIndex(value.isEmpty() ? -1 : box->findText(value, Qt::MatchExactly));
            }
        }
        for (int i = 0; i < kMskFields; ++i) {
            // The mask is taken off and put back so that the box shows an empty number.
            QLineEdit *box = mskFields[size_t(i)];
            const QString mask = box->inputMask();
            box->setInputMask(QString());
            box->clear();
            box->setInputMask(mask);
            box->setText(bank.mskFields[size_t(i)]);
        }
        // Dates 2 and 3 are left out: they come from the closed date entry and are filled by
        // displayClosedDates().
        for (int i : {0, 1, 4})
            dtpFields[size_t(i)]->setValue(bank.dtpFields[size_t(i)]);
        for (int i = 0; i < kTimeFields; ++i) {
            // The box takes a date and time, so the time is put on the same fixed day that
            // OptionalDateEdit uses for times: 08:30 goes in as 2000-01-01 08:30. An invalid time
            // empties the box.
            const QTime t = bank.DTPicker1[size_t(i)];
            DTPicker1[size_t(i)]->setValue(t.isValid() ? naiveDateTime(QDate(2000, 1, 1), t)
                                                       : QDateTime());
        }
    }
    // The load gives the focus to the name, not to the closed days' blank entry.
    displayClosedDates(false);
    // Runs after the closed dates are drawn and after the flag is lowered, so the focus the logic
    // asked for is the last one set.
    applyFocus();
}

void frmFoodBank::displayClosedDates(bool withFocus)
{
    QScopedValueRollback guard(m_showing, true);
    ClosedDatesLogic &closed = m_logic.closedDates();
    const ClosedDateEntry &entry = closed.entry();
    // An invalid date is passed as an invalid date and time, which unticks the box.
    dtpFields[kClosedDate]->setValue(entry.closedDate.isValid() ? naiveDateTime(entry.closedDate)
                                                                : QDateTime());
    lineEdit(kClosedReason)->setText(entry.closedReason);
    dtpFields[kClosedThroughDate]->setValue(
        entry.closedThroughDate.isValid() ? naiveDateTime(entry.closedThroughDate) : QDateTime());
    for (QWidget *input : {static_cast<QWidget *>(dtpFields[kClosedDate]), txtFields[kClosedReason],
                           static_cast<QWidget *>(dtpFields[kClosedThroughDate])}) {
        // The entry is only for reading until the user presses Edit or New; the tool tip says so
        // while the boxes are greyed.
        input->setEnabled(closed.inputsEnabled());
        input->setToolTip(closed.inputsEnabled()
                              ? QString()
                              : QStringLiteral("Press Edit to change this closed date, or New to "
                                               "add one."));
    }
    cmdAction[ClosedDatesLogic::First]->setText(closed.firstCaption());
    cmdAction[ClosedDatesLogic::Second]->setText(closed.secondCaption());
    for (int i : {ClosedDatesLogic::Delete, ClosedDatesLogic::Back, ClosedDatesLogic::Next}) {
        // Visible and enabled are two questions: the buttons may be shown but greyed while an
        // entry is being made, and the tool tip then tells how to get them back.
        cmdAction[size_t(i)]->setVisible(closed.navigationVisible());
        cmdAction[size_t(i)]->setEnabled(closed.navigationEnabled());
        cmdAction[size_t(i)]->setToolTip(
            closed.navigationEnabled()
                ? QString()
                : QStringLiteral("Save the closed date being entered, or Cancel it, first."));
    }
    positionLabel->setText(closed.positionText());
    positionLabel->setVisible(closed.positionVisible());
    // The request is taken even when `withFocus` is false, so that a full redraw uses it up
    // instead of leaving it for a later call.
    const ClosedDatesLogic::Focus focus = closed.takeFocus();
    if (!withFocus)
        return;
    switch (focus) {
    case ClosedDatesLogic::Focus::ClosedDate:
        focusControl(ControlSet::Dtp, kClosedDate);
        break;
    case ClosedDatesLogic::Focus::Reason:
        focusControl(ControlSet::Txt, kClosedReason);
        break;
    case ClosedDatesLogic::Focus::None:
        break;
    }
}

void frmFoodBank::applyFocus()
{
    // Without a request from the logic the focus stays where it is.
    if (const auto f = m_logic.takeFocus())
        focusControl(f->set, f->index);
}

void frmFoodBank::focusControl(ControlSet set, int index)
{
    QWidget *w = nullptr;
    switch (set) {
    case ControlSet::Txt:
        w = txtFields[size_t(index)];
        break;
    case ControlSet::Chk:
        w = chkFields[size_t(index)];
        break;
    case ControlSet::Cmb:
        w = cmbFields1[size_t(index)];
        break;
    case ControlSet::Msk:
        w = mskFields[size_t(index)];
        break;
    case ControlSet::Dtp:
        w = dtpFields[size_t(index)];
        break;
    case ControlSet::Time:
        w = DTPicker1[size_t(index)];
        break;
    }
    // Some numbers may have no control, so a request for one of them is dropped.
    if (!w)
        return;
    // A box on another page is brought into view first, without the save of a page switch.
    int page = -1;
    if (set == ControlSet::Dtp && (index == 2 || index == 3))
        page = kClosedDatesPage;
    else if (set == ControlSet::Txt && index == 64)
        page = kClosedDatesPage;
    else if (const FieldBinding *b = bindingOf(set, index))
        page = b->page;
    // The page stays -1 for a control without a binding, and the tab is then left alone. The flag
    // matters for the switch: tabChanged() would otherwise ask the logic about it, possibly while
    // the logic is just reporting a problem with this very field.
    if (page >= 0 && SSTab1->currentIndex() != page) {
        QScopedValueRollback guard(m_switching, true);
        SSTab1->setCurrentIndex(page);
    }
    // Controls that page() hid cannot take the focus. The test is made relative to this window, so
    // it also works during the first load, when the window itself is not on the screen yet.
    if (w->isVisibleTo(this))
        w->setFocus(Qt::OtherFocusReason);
}

void frmFoodBank::cmdAction_Click(int index)
{
    if (index == client::kSaveAndClose) {
        // True means that the window may go. Its frame in the MDI area is hidden, since hiding the
        // form alone would leave an empty frame behind. On false the window stays, and display()
        // shows what the logic now holds and moves the focus to the field it names.
        if (m_logic.cmdAction_Click(client::kSaveAndClose)) {
            // Hidden, still loaded: the menu command reads the rows again.
            if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
                sub->hide();
            else
                hide();
            return;
        }
        display();
        return;
    }
    m_logic.cmdAction_Click(index);
    // Undo can touch any field, so everything is drawn again. The other buttons work on the closed
    // dates, and there a redraw of that page's controls is enough.
    if (index == client::kUndo)
        display();
    else
        displayClosedDates(true);
}

void frmFoodBank::tabChanged(int page)
{
    if (m_switching)
        return;
    // The tab has already switched when this runs, so a refusal cannot hold it back. display()
    // fills the boxes again, and if the logic names a control for the focus, focusControl() brings
    // that control's page to the front.
    if (!m_logic.pageChosen(page)) {
        display();
        return;
    }
    if (page == kAuditPage)
        showAudit();
    else
        applyFocus();
}

void frmFoodBank::showAudit()
{
    const ui::BusyCursor busy;
    // The rows are read anew on each visit to the page. Without a result the grid keeps what it
    // had.
    const std::optional<Recordset> rows = m_logic.auditRows();
    if (!rows)
        return;
    gridOpen->setUpdatesEnabled(false);
    const auto thaw = qScopeGuard([this] { gridOpen->setUpdatesEnabled(true); });
    // The rows come first, because the captions and the layout apply to the columns they bring.
    gridOpen->setRecordset(*rows);
    gridOpen->spellCaptions(FoodBankLogic::auditStatement());
    // A saved layout takes the place of the default look. If there is no file, or it cannot be
    // loaded, the lines below apply.
    if (QFileInfo::exists(auditLayoutPath()) && gridOpen->loadLayout(auditLayoutPath()))
        return;
    // The default look: the key column hidden, the others as wide as what they hold.
    gridOpen->setColumnHidden(gridOpen->columnIndex(QStringLiteral("FoodbankAuditID")), true);
    gridOpen->resizeColumnsToContents();
    gridOpen->setFocus();
}

bool frmFoodBank::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only the plain key is caught; with Shift or Ctrl held it goes on to the control as
        // usual.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && key->modifiers() == Qt::NoModifier) {
            // Enter moves on as Tab does; in a memo box it still starts a new line.
            if (auto *box = qobject_cast<QPlainTextEdit *>(watched))
                box->insertPlainText(QStringLiteral("\n"));
            focusNextChild();
            // The key counts as handled, so the control does not act on it a second time.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// False keeps the window open.
bool frmFoodBank::mayClose() { return m_logic.QueryUnload(); }

// The boxes are filled again from the logic, and the focus goes to the field it asks for.
void frmFoodBank::closeRefused() { display(); }

void frmFoodBank::subWindowActivated(QMdiSubWindow *window)
{
    auto *mine = qobject_cast<QMdiSubWindow *>(parentWidget());
    if (!mine)
        return;
    // The area reports each change of its active window here, so the window must work out for
    // itself whether it gained or lost that place. Going from this window to B runs the code below
    // once; going on from B to C finds m_active false and does nothing.
    if (window == mine) {
        m_active = true;
        if (QWidget *name = txtFields[kName])
            name->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
    if (!window || !m_active)
        return; // the program lost the focus, or this window was not the active one
    // Lowered before the call, so that another activation arriving while Form_Deactivate() runs
    // does not start it again.
    m_active = false;
    m_logic.Form_Deactivate();
    {
        // The request is dropped before display(), whose applyFocus() would otherwise pull the
        // keyboard back into this window.
        QScopedValueRollback guard(m_showing, true);
        m_logic.takeFocus(); // the other window keeps the focus
    }
    display();
}

frmFoodBank *ShowFoodBank(QMdiArea &area, client::KeptWindows &kept,
                          FoodBankLogic::Services services)
{
    const ui::BusyCursor busy;
    // Waiting events, repaints among them, are handled before building and loading hold up the
    // event loop.
    QCoreApplication::processEvents();

    // There is one such window. Save and Close merely hides it, so a later call can find it here
    // and just load it again; `services` is used only when a new one is made.
    frmFoodBank *form = kept.find<frmFoodBank>(kKeptName);
    const bool created = !form;
    if (created) {
        form = new frmFoodBank(std::move(services));
        QMdiSubWindow *sub = area.addSubWindow(form);
        // A real close destroys the frame together with the form inside it.
        sub->setAttribute(Qt::WA_DeleteOnClose, true);
        // Wide enough for every page tab where the area allows, tall enough for the longest
        // page; never below the least size of the original.
        const int tabsWidth = form->SSTab1->tabBar()->sizeHint().width() + 40;
        // The order matters: the wishes come first and the limit of the area last. A hint of 800
        // by 600 with tabs 1200 wide asks for 1200 by 720; an area of 1600 by 900 grants that, one
        // of 1100 by 700 cuts it to 1100 by 700. The limit itself is not allowed below the least
        // size.
        sub->resize(sub->sizeHint()
                        .expandedTo(QSize(kLeastWidth, kLeastHeight))
                        .expandedTo(QSize(std::max(1000, tabsWidth), 720))
                        .boundedTo(area.size().expandedTo(QSize(kLeastWidth, kLeastHeight))));
        // With the form as the receiver, the connection ends when the form is destroyed.
        QObject::connect(&area, &QMdiArea::subWindowActivated, form,
                         &frmFoodBank::subWindowActivated);
    }
    // Must be set before the load, which does nothing while this is null.
    form->PassSelected = 99;
    // When the load fails, a window made just now is removed and was not yet put among the kept
    // ones. One that existed before stays as it was; the caller gets null in both cases.
    if (!form->Pop_frmForm()) {
        if (created)
            form->parentWidget()->deleteLater();
        return nullptr;
    }
    kept.put(kKeptName, form);
    auto *sub = qobject_cast<QMdiSubWindow *>(form->parentWidget());
    form->show();
    // show() would leave a minimized window minimized, so that one is restored instead.
    if (sub->isMinimized())
        sub->showNormal();
    else
        sub->show();
    // Wholly inside the work area, as the area would cascade it from another child window.
    if (!sub->isMaximized())
        sub->setGeometry(ui::placedInside(sub->geometry(),
                                          sub->minimumSize().expandedTo(sub->minimumSizeHint()),
                                          area.viewport()->rect()));
    sub->raise();
    area.setActiveSubWindow(sub);
    return form;
}

} // namespace quiv::console
