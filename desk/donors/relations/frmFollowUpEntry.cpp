/*
 * Shows one reminder for editing and connects its widgets to the boxes of FollowUpLogic. A request
 * for "NewReminders" gets a separate window, while other requests share one kept window whose
 * present reminder must be settled by leaveShown before open loads the next. Refresh paints the
 * logic's view and pull reads the widgets back, with m_filling set whenever code rather than the
 * user changes them. A right click records its window among the kept windows, from which the
 * reminder commands learn the reminder to act on.
 */
#include "desk/donors/relations/frmFollowUpEntry.h"

#include "desk/common/ClientContext.h"
#include "desk/common/DatePicker.h"
#include "desk/common/KeptWindows.h"
#include "desk/lists/CorrespondenceLists.h"
#include "desk/shell/ContextCommands.h"
#include "desk/shell/FormRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>

namespace quiv::desk::donors::relations {
namespace {

// The names the shared reminder window and the window that raised the reminder commands last
// are kept under.
const QString kShared = QStringLiteral("frmFollowUpEntry");
const QString kRaising = QStringLiteral("reminder window raising commands");

} // namespace

FollowUpLogic::Services frmFollowUpEntry::servicesFrom(common::ClientContext &context)
{
    FollowUpLogic::Services s;
    s.common = context.services();
    // Captures a copy of the common services, since `s` is a local and a reference to its member
    // would dangle once this function returns. The openParty lambda refers to the context instead,
    // which must outlive the window.
    s.setSelectedID = [program = s.common](long id) { program.choose(id); };
    s.popUpMenu = [](const QString &menu) { LetsPopUpMenu(menu); };
    s.openParty = [&context](long partyID, const QString &kind) {
        lists::Open_AgencyOrDonor(lists::searchServices(context), Variant(qint64(partyID)), kind);
    };
    return s;
}

frmFollowUpEntry::frmFollowUpEntry(FollowUpLogic::Services services, QWidget *parent)
    : ClosingForm(std::move(services), QStringLiteral("frmFollowUpEntry"),
                  QStringLiteral("Follow Entry"), Lifetime::Closes, parent)
{
    // Qt deletes the window once a close is accepted, so a pointer to it must not be used after
    // that.
    setAttribute(Qt::WA_DeleteOnClose);
    auto *top = new QVBoxLayout(this);
    top->addWidget(commandBar(
        {{FollowUpLogic::kEdit, QStringLiteral("&Edit Entity"), QStyle::SP_FileDialogDetailedView},
         {FollowUpLogic::kSave, QStringLiteral("&Save and Close"), QStyle::SP_DialogSaveButton},
         {FollowUpLogic::kDelete, QStringLiteral("&Delete"), QStyle::SP_TrashIcon}},
        BarStyle::Buttons));

    auto *grid = new QGridLayout;
    auto label = [this](const QString &text) { return new QLabel(text, this); };
    m_date = new common::DatePicker(QStringLiteral("MM/dd/yyyy"), this, false);
    m_date->setObjectName(QStringLiteral("dtpFields_0"));
    m_action = new QComboBox(this);
    m_action->setObjectName(QStringLiteral("cmbFields_0"));
    m_noteTo = new QComboBox(this);
    m_noteTo->setObjectName(QStringLiteral("cmbFields_1"));
    m_ccTo = new QLineEdit(this);
    m_ccTo->setObjectName(QStringLiteral("txtFields_2"));
    // Qt applies this limit to text set by code as well as to typed text.
    m_ccTo->setMaxLength(255);
    m_ccChooser = new QListWidget(this);
    m_ccChooser->setObjectName(QStringLiteral("lstFields_0"));
    m_ccChooser->setSelectionMode(QAbstractItemView::MultiSelection);
    // The list sorts itself, so its rows need not follow the order of view().users; eventFilter
    // therefore passes on names and not row numbers.
    m_ccChooser->setSortingEnabled(true);
    m_synopsis = new QLineEdit(this);
    m_synopsis->setObjectName(QStringLiteral("txtFields_0"));
    m_comment = new QPlainTextEdit(this);
    m_comment->setObjectName(QStringLiteral("txtFields_1"));
    m_completed = new QCheckBox(QStringLiteral("Completed"), this);
    m_completed->setObjectName(QStringLiteral("chkFields_0"));

    QLabel *noteTo = label(QStringLiteral("Note To"));
    QLabel *synopsis = label(QStringLiteral("Synopsis"));
    QLabel *comments = label(QStringLiteral("Comments for this Follow Up:"));
    m_hideable = {noteTo, synopsis, comments};
    grid->addWidget(label(QStringLiteral("Follow Up on")), 0, 0);
    grid->addWidget(m_date, 0, 1);
    grid->addWidget(label(QStringLiteral("Action")), 1, 0);
    grid->addWidget(m_action, 1, 1);
    grid->addWidget(noteTo, 2, 0);
    grid->addWidget(m_noteTo, 2, 1);
    grid->addWidget(label(QStringLiteral("CC To")), 3, 0);
    grid->addWidget(m_ccTo, 3, 1);
    grid->addWidget(m_completed, 4, 1);
    grid->addWidget(label(QStringLiteral("Choose CC To")), 0, 2);
    grid->addWidget(m_ccChooser, 1, 2, 4, 1);
    grid->addWidget(synopsis, 5, 0);
    grid->addWidget(m_synopsis, 5, 1, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);
    top->addLayout(grid);
    top->addWidget(comments);
    top->addWidget(m_comment, 1);
    setFrameMinimumSize(QSize(564, 381));

    for (QWidget *w : std::initializer_list<QWidget *>{m_action, m_noteTo, m_ccTo, m_synopsis,
                                                       m_completed, m_date->edit})
        watchBox(w);
    watchBox(m_comment, SelectOnFocus);
    // The chooser has no edit signal connected. Its selection is read in eventFilter when the list
    // loses the focus.
    m_ccChooser->installEventFilter(this);

    // The combo boxes, the check box and the comment also signal when code changes them, so
    // filling the lists or painting a reminder would count as an edit without the m_filling test.
    auto edited = [this] {
        if (!m_filling)
            m_logic.changed();
    };
    connect(m_date, &common::DatePicker::edited, this, edited);
    connect(m_action, &QComboBox::currentIndexChanged, this, edited);
    connect(m_noteTo, &QComboBox::currentIndexChanged, this, edited);
    connect(m_ccTo, &QLineEdit::textEdited, this, edited);
    connect(m_synopsis, &QLineEdit::textEdited, this, edited);
    connect(m_comment, &QPlainTextEdit::textChanged, this, edited);
    connect(m_completed, &QCheckBox::toggled, this, edited);
}

// A hidden window has no reminder to settle and answers true at once. Otherwise the widgets are
// pulled first, so that Form_Unload judges the edits by what is on screen now. `left` starts as
// false, so a step that ends early keeps the reminder shown.
bool frmFollowUpEntry::leaveShown()
{
    if (!isVisible())
        return true;
    pull();
    bool left = false;
    step(QStringLiteral("frmFollowUpEntry.Form_Unload"), [&] { left = m_logic.Form_Unload(); });
    return left;
}

bool frmFollowUpEntry::open(const OpenRequest &request)
{
    FollowUpLogic &l = m_logic;
    const QVariantMap &p = request.pass;
    // Properties the request does not name keep the value the logic already holds, so a reused
    // window can carry over, for example, the PassPeople of its previous opening.
    FollowUpLogic::Opening o = l.opening();
    o.PassSelected = request.selected;
    if (p.contains(QStringLiteral("PassTrans")))
        o.PassTrans = long(p.value(QStringLiteral("PassTrans")).toLongLong());
    if (p.contains(QStringLiteral("PassPeople")))
        o.PassPeople = long(p.value(QStringLiteral("PassPeople")).toLongLong());
    if (p.contains(QStringLiteral("PassDate")))
        o.PassDate = p.value(QStringLiteral("PassDate")).toDateTime();
    if (p.contains(QStringLiteral("PassChoice")))
        o.PassChoice = p.value(QStringLiteral("PassChoice")).toString();
    bool opened = false;
    step(QStringLiteral("frmFollowUpEntry.Pop_frmForm"), [&] {
        // The lists are filled before Pop_frmForm, because refresh finds the action and the user
        // by searching these items and would otherwise fall back to the blank one.
        l.loadLists();
        m_filling = true;
        m_action->clear();
        // The blank item must stay at index 0: refresh selects index 0 when a value is not found,
        // and pull reads the item's missing data as an empty text.
        m_action->addItem(QString());
        // The second part of each pair is shown and the first is kept as item data, which is the
        // value that refresh looks up and pull returns.
        for (const auto &a : l.view().actions)
            m_action->addItem(a.second, a.first);
        m_noteTo->clear();
        m_noteTo->addItem(QString());
        m_ccChooser->clear();
        for (const QString &u : l.view().users) {
            m_noteTo->addItem(u, u);
            m_ccChooser->addItem(u);
        }
        // Cleared before Pop_frmForm, so that edits and pulls count again once the lists stand.
        m_filling = false;
        opened = l.Pop_frmForm(o);
    });
    return opened;
}

void frmFollowUpEntry::refresh()
{
    m_filling = true;
    const FollowUpLogic::View &l = m_logic.view();
    const FollowUpLogic::Boxes &b = l.box;
    m_date->setValue(b.date);
    // findData gives -1 when nothing matches, and max turns that into the blank item 0.
    // MatchFixedString ignores case, so a stored "CALL" selects an item kept as "Call", and the
    // next pull returns the item's spelling.
    m_action->setCurrentIndex(
        std::max(0, m_action->findData(b.action, Qt::UserRole, Qt::MatchFixedString)));
    // A user no longer on file still shows as the one the reminder is for.
    int noteTo = m_noteTo->findData(b.noteTo, Qt::UserRole, Qt::MatchFixedString);
    // The added item goes last: with the blank and three users the count grows from 4 to 5 and
    // index 4 is selected. It stays in the box until open fills the list again.
    if (noteTo < 0 && !b.noteTo.isEmpty()) {
        m_noteTo->addItem(b.noteTo, b.noteTo);
        noteTo = m_noteTo->count() - 1;
    }
    m_noteTo->setCurrentIndex(std::max(0, noteTo));
    if (m_ccTo->text() != b.ccTo)
        m_ccTo->setText(b.ccTo);
    if (m_synopsis->text() != b.synopsis)
        m_synopsis->setText(b.synopsis);
    if (m_comment->toPlainText() != b.comment)
        m_comment->setPlainText(b.comment);
    m_completed->setChecked(b.completed);

    // Either condition alone disables all the inputs, whereas the labels in m_hideable depend on
    // inputsEnabled only. A read-only reminder thus keeps its labels.
    const bool editable = !l.readOnly && l.inputsEnabled;
    for (QLineEdit *t : {m_ccTo, m_synopsis})
        t->setReadOnly(l.readOnly);
    m_comment->setReadOnly(l.readOnly);
    for (QWidget *w : std::initializer_list<QWidget *>{m_date, m_action, m_noteTo, m_completed,
                                                       m_ccChooser, m_ccTo, m_synopsis, m_comment})
        w->setEnabled(editable);
    for (QLabel *label : m_hideable)
        label->setVisible(l.inputsEnabled);
    if (!l.caption.isEmpty())
        setWindowTitle(l.caption);
    m_filling = false;
}

void frmFollowUpEntry::pull()
{
    if (m_filling)
        return;
    // Works on a copy of the current boxes and hands it over in one piece. The chooser is left
    // out, since its selection reaches the logic through ccChosen.
    FollowUpLogic::Boxes b = m_logic.view().box;
    b.date = m_date->value();
    b.action = m_action->currentData().toString();
    b.noteTo = m_noteTo->currentData().toString();
    b.ccTo = m_ccTo->text();
    b.synopsis = m_synopsis->text();
    b.comment = m_comment->toPlainText();
    b.completed = m_completed->isChecked();
    m_logic.setBoxes(b);
}

common::EntryForm::After frmFollowUpEntry::command(int index)
{
    const FollowUpLogic::After after = m_logic.cmdAction_Click(index);
    QWidget *target = nullptr;
    // The focus is read after the click, because handling the command may set it, for instance to
    // a box that still needs a value. It is followed only when the window stays open.
    switch (m_logic.view().focus) {
    case FollowUpLogic::Focus::Action:
        target = m_action;
        break;
    case FollowUpLogic::Focus::NoteTo:
        target = m_noteTo;
        break;
    case FollowUpLogic::Focus::CCTo:
        target = m_ccTo;
        break;
    default:
        break;
    }
    if (after == FollowUpLogic::After::Stay && target)
        target->setFocus();
    return after == FollowUpLogic::After::Close ? After::Close : After::Stay;
}

void frmFollowUpEntry::rightClick(QWidget *)
{
    // The reminder commands act on the reminder of the window that raised them.
    m_logic.entryServices().keptWindows().put(kRaising, this);
    // Comes after the window is kept under kRaising, so a command started from the menu already
    // finds this window through reminderOfRaisingWindow.
    step(QStringLiteral("frmFollowUpEntry.Form_MouseUp"), [this] { m_logic.rightClick(); });
}

// Reads the key from the opening of the window clicked last, so the commands follow that window
// even when several reminders are open.
long frmFollowUpEntry::reminderOfRaisingWindow(const common::KeptWindows &windows)
{
    const auto *raising = windows.find<frmFollowUpEntry>(kRaising);
    return raising ? raising->m_logic.opening().PassTrans : 0;
}

bool frmFollowUpEntry::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_ccChooser && event->type() == QEvent::FocusOut) {
        QStringList chosen;
        for (int i = 0; i < m_ccChooser->count(); ++i) {
            if (m_ccChooser->item(i)->isSelected())
                chosen.append(m_ccChooser->item(i)->text());
        }
        // Pulled before ccChosen so that the logic has the text now in the other boxes; the
        // refresh below would otherwise paint older values over it. With nothing selected,
        // ccChosen receives an empty list.
        pull();
        m_logic.ccChosen(chosen);
        refresh();
        // The event is only observed: returning false lets the list handle its own loss of focus.
        return false;
    }
    return EntryForm::eventFilter(watched, event);
}

void registerFollowUpForm(common::ClientContext &context)
{
    context.forms().add(
        QStringLiteral("frmFollowUpEntry"), [&context](const OpenRequest &request) -> QWidget * {
            // A new reminder of a list's context command gets a window of its own.
            if (request.selected.toString() == QLatin1String("NewReminders")) {
                auto *form = new frmFollowUpEntry(frmFollowUpEntry::servicesFrom(context));
                if (form->open(request))
                    return form;
                // A window that refused to open is not handed to the caller, so it is deleted here
                // or it would leak.
                delete form;
                return nullptr;
            }
            frmFollowUpEntry *form =
                context.keptWindows().keep<frmFollowUpEntry>(kShared, [&context] {
                    return new frmFollowUpEntry(frmFollowUpEntry::servicesFrom(context));
                });
            // When the user keeps the present reminder, the request ends here and the shared
            // window stays as it was.
            if (!form->leaveShown())
                return nullptr;
            if (form->open(request))
                return form;
            // The former reminder was settled by leaveShown and the new one did not load, so the
            // window has nothing left to show.
            form->close();
            return nullptr;
        });
}

} // namespace quiv::desk::donors::relations
