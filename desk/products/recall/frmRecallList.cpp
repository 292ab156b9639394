/*
 * Builds the recall window, wires its controls to RecallLogic and registers it under the name
 * "frmRecallList". Data runs two ways: pull() copies the widgets into the logic and refresh()
 * copies the logic's draft back, then sets colours, enabled states and focus. While refresh()
 * writes, m_filling is set so that what it changes is not taken for the user's own edits. Typing
 * and date changes reach the logic as a bare edited() notice, while clicks on the check boxes and
 * opening a recall run as steps. The lock turns the window into a scanning station where Enter
 * runs the check.
 */
#include "desk/products/recall/frmRecallList.h"

#include "desk/common/BoxTable.h"
#include "desk/common/ClientContext.h"
#include "desk/common/FocusTarget.h"
#include "desk/common/RecordCommands.h"
#include "desk/common/Reports.h"
#include "desk/lists/RecordServices.h"
#include "desk/lists/SearchLogic.h"
#include "desk/products/recall/RecallFields.h"
#include "desk/products/recall/RecallList.h"
#include "desk/products/recall/Registration.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace quiv::desk::products::recall {
namespace {

// The lambdas for printing and for opening the window keep a reference to the context, so the
// context has to outlive every window built from these services.
RecallLogic::Services programServices(common::ClientContext &context)
{
    auto s = lists::listedServices<RecallLogic::Services>(
        context, [](const lists::SearchServices &list) { Show_RecallList(list); });
    s.printReport = [&context](const QString &formula) {
        common::Run_Report(context.services(), QStringLiteral("Print with Dialog"),
                           QStringLiteral("rptRecallList.rpt"), formula);
    };
    return s;
}

// Qt's mask for the box's "(###)###-####".
const QString kQtPhoneMask = QStringLiteral("(000)000-0000;_");

// Qt tells the main Return key from the keypad's Enter, and a scanner may be set to send either,
// so both count.
bool isEnter(QEvent *event)
{
    // The type test comes before the cast, since other events are no QKeyEvent. It also leaves key
    // releases out, so one press of Enter does not run the check twice.
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

} // namespace

// A QDateEdit cannot be without a date, so the tick carries that fact and the minimum date,
// 01/01/1753, serves as the placeholder while there is none.
RecallDatePicker::RecallDatePicker(QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    box = new QCheckBox(this);
    box->setToolTip(QStringLiteral("Date set"));
    edit = new QDateEdit(this);
    edit->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    edit->setCalendarPopup(true);
    // No date shows as an empty box, not as a date.
    edit->setMinimumDate(QDate(1753, 1, 1));
    // Qt shows this text in place of the minimum date. It has to be a blank, because an empty text
    // turns the feature off and 01/01/1753 would show.
    edit->setSpecialValueText(QStringLiteral(" "));
    edit->setDate(edit->minimumDate());
    edit->setEnabled(false);
    row->addWidget(box);
    row->addWidget(edit, 1);
    // clicked comes from the user's click and not from setChecked(), so setValue() does not pass
    // through here. Unticking leaves the date in the edit: a second tick brings it back, and today
    // is filled in only over the placeholder.
    connect(box, &QCheckBox::clicked, this, [this](bool on) {
        edit->setEnabled(on);
        if (on && edit->date() == edit->minimumDate())
            edit->setDate(QDate::currentDate());
        emit edited();
    });
    // dateChanged is also raised by setDate() in code. It counts as an edit only while the field
    // has the focus or its calendar is open, the second test covering a date picked in the popup.
    connect(edit, &QDateEdit::dateChanged, this, [this] {
        if (edit->hasFocus() || edit->calendarWidget()->isVisible())
            emit edited();
    });
}

// Blocking the edit's signals keeps a value set by code from being reported as an edit. The tick
// needs no block, as only its clicked signal is connected.
void RecallDatePicker::setValue(const QDate &value)
{
    const QSignalBlocker block(edit);
    box->setChecked(value.isValid());
    edit->setEnabled(value.isValid() && isEnabled());
    edit->setDate(value.isValid() ? value : edit->minimumDate());
}

// The tick decides: an unticked picker gives an invalid date whatever the edit still holds, which
// is also the form setValue() takes for "no date".
QDate RecallDatePicker::value() const { return box->isChecked() ? edit->date() : QDate(); }

frmRecallList::frmRecallList(RecallLogic::Services services, QWidget *parent)
    : ClosingForm(std::move(services), QStringLiteral("frmRecallList"),
                  QStringLiteral("Recall Maintenance"), Lifetime::Closes, parent)
{
    QList<Command> commands =
        recordCommands(QStringLiteral("&New Recall"), NewAt::First, 5, {common::kUnDo});
    // This must run before Print is appended below, because last() would then be the Print
    // command.
    commands.last().icon = QStyle::SP_FileDialogDetailedView; // Search Grid
    toolBar = commandBar(commands << Command{kPrint, QStringLiteral("     &Print"),
                                             QStyle::SP_FileDialogContentsView});

    for (size_t i = 0; i < txtFields.size(); ++i) {
        txtFields[i] = new QLineEdit(this);
        txtFields[i]->setMaxLength(100);
    }
    txtFields[kUPC]->setMaxLength(25);
    mskFields = new QLineEdit(this);
    // In a Qt mask "0" takes a digit but does not demand one, so a partly typed or empty phone
    // number can stand in the box, its open places shown as underscores.
    mskFields->setInputMask(kQtPhoneMask);
    for (auto &p : DTPFields)
        p = new RecallDatePicker(this);
    chkFields[kInactive] = new QCheckBox(QStringLiteral("Inactive"), this);
    chkFields[kLockScreen] = new QCheckBox(QStringLiteral("Lock Screen"), this);

    QLineEdit *result = txtFields[kResult];
    result->setReadOnly(true);
    // The result is for reading. Without a focus policy neither Tab nor a click can put the cursor
    // here, where a scanned code would be lost.
    result->setFocusPolicy(Qt::NoFocus);
    result->setAlignment(Qt::AlignCenter);
    result->setMinimumHeight(90);
    QFont big = result->font();
    big.setBold(true);
    big.setPointSize(36);
    result->setFont(big);

    auto *record = new QGridLayout;
    const auto label = [this](const QString &text) { return new QLabel(text, this); };
    common::layGrid(*record, this,
                    {{"UPC", txtFields[kUPC], 0, 1},
                     {chkFields[kInactive], 0, 3},
                     {"Description", txtFields[kDescription], 1, 1, 3},
                     {"Manufacturer", txtFields[kManufacturer], 2, 1, 3},
                     {"Phone", mskFields, 3, 1},
                     {"Email", txtFields[kEmail], 3, 3},
                     {"Production", DTPFields[kProductionDate], 4, 1},
                     {"Use By", DTPFields[kUseByDate], 4, 3},
                     {"Recall", DTPFields[kRecallDate], 5, 1},
                     {"Expiration", DTPFields[kExpireDate], 5, 3}});
    record->setColumnStretch(1, 1);
    record->setColumnStretch(3, 1);

    auto *scan = new QHBoxLayout;
    scan->addWidget(label(QStringLiteral("Scan UPC")));
    scan->addWidget(txtFields[kScan], 1);
    scan->addWidget(commandButton({6, QStringLiteral("Process")}));
    scan->addWidget(chkFields[kLockScreen]);

    auto *top = new QVBoxLayout(this);
    top->addWidget(toolBar);
    top->addLayout(record);
    top->addLayout(scan);
    top->addWidget(result);
    top->addStretch(1);
    resize(640, 420);

    // Tab follows the record as it reads, then the scanning station.
    const QList<QWidget *> order{txtFields[kUPC],
                                 txtFields[kDescription],
                                 txtFields[kManufacturer],
                                 mskFields,
                                 txtFields[kEmail],
                                 DTPFields[kProductionDate]->box,
                                 DTPFields[kProductionDate]->edit,
                                 DTPFields[kUseByDate]->box,
                                 DTPFields[kUseByDate]->edit,
                                 DTPFields[kRecallDate]->box,
                                 DTPFields[kRecallDate]->edit,
                                 DTPFields[kExpireDate]->box,
                                 DTPFields[kExpireDate]->edit,
                                 chkFields[kInactive],
                                 txtFields[kScan],
                                 cmdAction(6),
                                 chkFields[kLockScreen]};
    // setTabOrder() links one pair at a time and has to be called in sequence, so the 17 widgets
    // make 16 links, each starting where the last one ended.
    for (qsizetype i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    // textEdited is raised by typing and not by setText(), so filling the boxes does not mark the
    // recall as changed. The scan box is left out: a scan is no edit of the recall.
    for (int i : {kUPC, kDescription, kManufacturer, kEmail}) {
        watchBox(txtFields[size_t(i)]);
        connect(txtFields[size_t(i)], &QLineEdit::textEdited, this, [this] { edited(); });
    }
    watchBox(mskFields);
    connect(mskFields, &QLineEdit::textEdited, this, [this] { edited(); });
    for (RecallDatePicker *p : DTPFields)
        connect(p, &RecallDatePicker::edited, this, [this] { edited(); });
    // Both boxes go to the logic as a step of their own and not through edited(), because a click
    // on either is handled by chkFields_Click() with the box's index.
    for (int i = 0; i < 2; ++i)
        connect(chkFields[size_t(i)], &QCheckBox::clicked, this, [this, i] {
            if (!m_filling)
                step(QStringLiteral("frmRecallList.chkFields_Click"),
                     [this, i] { m_logic.chkFields_Click(i); });
        });
    // A scanner ends its code with Enter: that runs the check.
    txtFields[kScan]->installEventFilter(this);
    chkFields[kLockScreen]->installEventFilter(this);
    m_logic.setShowNow([this] { refresh(); });
}

void frmRecallList::edited()
{
    if (!m_filling)
        m_logic.edited();
}

// The logic gets the selection before it loads. opened starts as false, so unless the logic
// reports success passed() keeps the request of the last recall that did open.
bool frmRecallList::Pop_frmForm(const OpenRequest &request)
{
    m_logic.setSelected(request.selected);
    bool opened = false;
    step(QStringLiteral("frmRecallList.Pop_frmForm"), [&] { opened = m_logic.Pop_frmForm(); });
    if (opened)
        m_passed = request;
    return opened;
}

common::EntryForm::After frmRecallList::command(int index)
{
    return m_logic.cmdAction_Click(index) ? After::Close : After::Stay;
}

// Enter in the scan box runs the check at any time, but on the lock box only while the station is
// locked. Returning true uses the key up, so that nothing else acts on it.
bool frmRecallList::eventFilter(QObject *watched, QEvent *event)
{
    const bool station =
        watched == txtFields[kScan] || (watched == chkFields[kLockScreen] && m_logic.locked());
    if (station && isEnter(event)) {
        cmdAction_Click(kProcess);
        return true;
    }
    return common::EntryForm::eventFilter(watched, event);
}

// Boxes are written only where they differ from the draft, because setText() moves the cursor to
// the end and drops the selection, which would disturb someone still typing.
void frmRecallList::refresh()
{
    const QScopedValueRollback filling(m_filling, true);
    const RecallLogic &l = m_logic;
    const RecallDraft &d = l.draft();
    for (size_t i = 0; i < txtFields.size(); ++i)
        if (txtFields[i]->text() != d.txtFields[i])
            txtFields[i]->setText(d.txtFields[i]);
    // The draft holds the phone as displayed, with brackets and underscores. text() leaves the
    // open places out, so comparing with it would find a difference for an incomplete number.
    if (mskFields->displayText() != d.mskPhone)
        mskFields->setText(d.mskPhone);
    for (size_t i = 0; i < DTPFields.size(); ++i)
        if (DTPFields[i]->value() != d.DTPFields[i])
            DTPFields[i]->setValue(d.DTPFields[i]);
    for (size_t i = 0; i < chkFields.size(); ++i)
        chkFields[i]->setChecked(d.chkFields[i]);

    QLineEdit *result = txtFields[kResult];
    switch (l.result()) {
    case RecallLogic::Result::Idle:
        result->setStyleSheet(QStringLiteral("background: white;"));
        break;
    case RecallLogic::Result::Good:
        result->setStyleSheet(QStringLiteral("background: #00c000; color: black;"));
        break;
    case RecallLogic::Result::Recall:
        result->setStyleSheet(QStringLiteral("background: #ff0000; color: white;"));
        break;
    }

    // The scanning station: only the scan box and the lock itself can be used.
    const bool open = !l.locked();
    for (int i : {kUPC, kDescription, kManufacturer, kEmail})
        txtFields[size_t(i)]->setEnabled(open);
    mskFields->setEnabled(open);
    for (RecallDatePicker *p : DTPFields) {
        p->setEnabled(open);
        // The edit needs its own call after the picker's: on an open recall a date without a tick
        // stays closed, and setValue() above may have run while the picker was still disabled.
        p->edit->setEnabled(open && p->box->isChecked());
    }
    chkFields[kInactive]->setEnabled(open);
    toolBar->setEnabled(open);
    cmdAction(4)->setEnabled(l.canSearch());
    cmdAction(5)->setEnabled(l.canPrint());
    txtFields[kScan]->setEnabled(true);

    // The focus is settled after the enabling above, since Qt gives no focus to a disabled widget.
    QWidget *target = common::focusTarget(m_logic.takeFocusRequest(),
                                          {{"txtFields(0)", txtFields[kUPC]},
                                           {"txtFields(1)", txtFields[kDescription]},
                                           {"txtFields(5)", txtFields[kScan]},
                                           {"DTPFields(2)", DTPFields[kProductionDate]->box}});
    // The UPC takes the focus only while the recall is open.
    if (target && (target != txtFields[kUPC] || open))
        target->setFocus();
    // On a locked station the focus returns to the scan box, so that the next scan lands there.
    // The lock box may keep it, or the station could not be unlocked by keyboard.
    if (!open && !txtFields[kScan]->hasFocus() && !chkFields[kLockScreen]->hasFocus())
        txtFields[kScan]->setFocus();
}

// The result box is skipped because it is output: its text belongs to the logic. The phone is read
// with displayText(), the same form refresh() compares with.
void frmRecallList::pull()
{
    RecallLogic &l = m_logic;
    for (size_t i = 0; i < txtFields.size(); ++i)
        if (i != kResult)
            l.setText(int(i), txtFields[i]->text());
    l.setPhone(mskFields->displayText());
    for (size_t i = 0; i < DTPFields.size(); ++i)
        l.setDate(int(i), DTPFields[i]->value());
    for (size_t i = 0; i < chkFields.size(); ++i)
        l.setCheck(int(i), chkFields[i]->isChecked());
}

void registerRecallForm(common::ClientContext &context)
{
    common::registerSelectedWindow<frmRecallList>(
        context, QStringLiteral("frmRecallList"),
        [&context] { return new frmRecallList(programServices(context)); });
}

} // namespace quiv::desk::products::recall
