/*
 * Shows one logged contact in a window and moves its values between the widgets and the boxes held
 * by CorrespondenceLogic. Opening copies the request's Pass properties into the logic, which then
 * loads the entry; refresh paints the logic's view and pull carries the widgets back into it.
 * Button presses go to the logic, whose answer decides whether the window stays, hides or closes.
 * The m_filling flag is shared by these paths: while refresh writes the widgets, their signals are
 * not counted as edits and nothing is pulled back.
 */
#include "desk/donors/relations/frmCorrespondenceEntry.h"

#include "desk/common/ClientContext.h"
#include "desk/common/DatePicker.h"
#include "desk/common/WindowRegistration.h"
#include "desk/lists/CorrespondenceLists.h"
#include "desk/lists/ReminderLists.h"
#include "desk/shell/FormRegistry.h"

#include <QAbstractButton>
#include <QDateTimeEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace quiv::desk::donors::relations {

// The two lambdas keep a reference to the context and run long after this returns, so the context
// must outlive every window built from these services.
CorrespondenceLogic::Services frmCorrespondenceEntry::servicesFrom(common::ClientContext &context)
{
    CorrespondenceLogic::Services s;
    s.common = context.services();
    s.openParty = [&context](long partyID, const QString &kind) {
        lists::Open_AgencyOrDonor(lists::searchServices(context), Variant(qint64(partyID)), kind);
    };
    s.showFollowUp = [&context](long partyID, const QDateTime &date, long followUpID,
                                const QString &kind) {
        lists::Show_FollowUpEntry(lists::searchServices(context), partyID, date, followUpID, kind);
    };
    return s;
}

frmCorrespondenceEntry::frmCorrespondenceEntry(CorrespondenceLogic::Services services,
                                               QWidget *parent)
    : ClosingForm(std::move(services), QStringLiteral("frmCorrespondenceEntry"),
                  QStringLiteral("Donation Entry"), Lifetime::HiddenForRun, parent)
{
    auto *top = new QVBoxLayout(this);
    top->addWidget(commandBar(
        {{CorrespondenceLogic::kEdit, QStringLiteral("&Edit Entity"),
          QStyle::SP_FileDialogDetailedView},
         {CorrespondenceLogic::kSave, QStringLiteral("&Save and Close"),
          QStyle::SP_DialogSaveButton},
         {CorrespondenceLogic::kTrans, QStringLiteral("Show Reminder"),
          QStyle::SP_FileDialogContentsView},
         {CorrespondenceLogic::kDelete, QStringLiteral("&Delete"), QStyle::SP_TrashIcon}},
        BarStyle::Buttons));
    auto *form = new QFormLayout;
    m_action = new QLineEdit(this);
    m_action->setObjectName(QStringLiteral("txtFields_0"));
    m_document = new QLineEdit(this);
    m_document->setObjectName(QStringLiteral("txtFields_1"));
    m_document->setReadOnly(true);
    m_recordedOn = new common::DatePicker(QStringLiteral("MM/dd/yyyy hh:mm AP"), this, false);
    m_recordedOn->setObjectName(QStringLiteral("dtpFields_1"));
    m_enteredBy = new QLineEdit(this);
    m_enteredBy->setObjectName(QStringLiteral("txtFields_3"));
    m_comment = new QPlainTextEdit(this);
    m_comment->setObjectName(QStringLiteral("txtFields_2"));
    form->addRow(QStringLiteral("Action"), m_action);
    form->addRow(QStringLiteral("Document Template"), m_document);
    form->addRow(QStringLiteral("Recorded On"), m_recordedOn);
    form->addRow(QStringLiteral("Entered By"), m_enteredBy);
    top->addLayout(form);
    top->addWidget(new QLabel(QStringLiteral("Comments for this Correspondence/Action"), this));
    top->addWidget(m_comment, 1);
    setFrameMinimumSize(QSize(564, 381));

    for (QWidget *w :
         std::initializer_list<QWidget *>{m_action, m_document, m_enteredBy, m_recordedOn->edit})
        watchBox(w);
    watchBox(m_comment, SelectOnFocus);
    // setPlainText emits textChanged just as typing does, so without the m_filling test each
    // refresh of the comment would mark the entry as edited. textEdited of the line edits comes
    // from the user's typing alone.
    auto edited = [this] {
        if (!m_filling)
            m_logic.changed();
    };
    connect(m_action, &QLineEdit::textEdited, this, edited);
    connect(m_enteredBy, &QLineEdit::textEdited, this, edited);
    connect(m_comment, &QPlainTextEdit::textChanged, this, edited);
    connect(m_recordedOn, &common::DatePicker::edited, this, edited);
}

bool frmCorrespondenceEntry::open(const OpenRequest &request)
{
    // The entry shown is settled first: its edits asked about, its lock given back.
    const bool shown = isVisible();
    if (shown) {
        // Starts as false, so a step that ends before Form_Unload has answered counts as the user
        // keeping the entry, and the new one is not loaded over it.
        bool left = false;
        step(QStringLiteral("frmCorrespondenceEntry.Form_Unload"),
             [&] { left = m_logic.Form_Unload(); });
        if (!left)
            return false;
    }
    CorrespondenceLogic &l = m_logic;
    const QVariantMap &p = request.pass;
    // Starts from the opening the logic already holds and overwrites only the properties the
    // request names. A request with PassTrans alone therefore leaves PassPeople and the others as
    // they were. A named property that is no number becomes 0, as toLongLong gives 0 for it.
    CorrespondenceLogic::Opening o = l.opening();
    o.PassSelected = request.selected;
    auto number = [&](const char *name, long &property) {
        if (p.contains(QLatin1String(name)))
            property = long(p.value(QLatin1String(name)).toLongLong());
    };
    auto text = [&](const char *name, QString &property) {
        if (p.contains(QLatin1String(name)))
            property = p.value(QLatin1String(name)).toString();
    };
    number("PassPeople", o.PassPeople);
    number("PassTargetTrans", o.PassTargetTrans);
    number("PassTrans", o.PassTrans);
    text("PassTransType", o.PassTransType);
    text("PassTransDesc", o.PassTransDesc);
    text("PassChoice", o.PassChoice);
    bool opened = false;
    step(QStringLiteral("frmCorrespondenceEntry.Pop_frmForm"), [&] { opened = l.Pop_frmForm(o); });
    // When the load fails, a window that was visible has already given up its old entry through
    // Form_Unload, so it must not stay on screen with it. One that was hidden needs nothing.
    if (opened)
        m_comment->setFocus();
    else if (shown)
        hideForm(); // the entry it showed is settled and no longer held
    return opened;
}

void frmCorrespondenceEntry::refresh()
{
    // Stays set until the last widget is written; a pull in between would store a mix of new
    // values and leftovers of the previous entry in the logic.
    m_filling = true;
    const CorrespondenceLogic &l = m_logic;
    const CorrespondenceLogic::Boxes &b = l.view().box;
    // The text is set only when it differs, because setText moves the cursor to the end and drops
    // the selection and undo history, which would disturb a user who is still typing. The comment
    // below is treated the same way.
    if (m_action->text() != b.action)
        m_action->setText(b.action);
    m_document->setText(b.document);
    m_recordedOn->setValue(b.recordedOn);
    m_enteredBy->setText(b.enteredBy);
    if (m_comment->toPlainText() != b.comment)
        m_comment->setPlainText(b.comment);
    // A view-only entry makes the text boxes read-only rather than disabled, so their text can
    // still be selected and copied. The date picker is disabled instead, and fieldsEnabled false
    // disables all the boxes.
    for (QLineEdit *t : {m_action, m_enteredBy})
        t->setReadOnly(l.view().viewOnly);
    m_comment->setReadOnly(l.view().viewOnly);
    m_recordedOn->setEnabled(!l.view().viewOnly && l.view().fieldsEnabled);
    for (QWidget *w : std::initializer_list<QWidget *>{m_action, m_document, m_comment})
        w->setEnabled(l.view().fieldsEnabled);
    // The user recorded on a new entry is the signed-in one.
    m_enteredBy->setEnabled(l.view().fieldsEnabled && !l.addingNew());
    cmdAction(CorrespondenceLogic::kTrans)->setVisible(l.view().transVisible);
    if (!l.view().caption.isEmpty())
        setWindowTitle(l.view().caption);
    if (l.view().actionFocus)
        m_action->setFocus();
    m_filling = false;
}

void frmCorrespondenceEntry::pull()
{
    if (m_filling)
        return;
    // Begins with a copy of the current boxes, so the document name, which this window never
    // edits, goes back unchanged.
    CorrespondenceLogic::Boxes b = m_logic.view().box;
    b.action = m_action->text();
    b.recordedOn = m_recordedOn->value();
    b.enteredBy = m_enteredBy->text();
    b.comment = m_comment->toPlainText();
    m_logic.setBoxes(b);
}

common::EntryForm::After frmCorrespondenceEntry::command(int index)
{
    switch (m_logic.cmdAction_Click(index)) {
    case CorrespondenceLogic::After::Hide:
        return After::Hide;
    case CorrespondenceLogic::After::Close:
        return After::Close;
    // Any other answer, such as a refused save, keeps the window open.
    default:
        return After::Stay;
    }
}

void registerCorrespondenceForm(common::ClientContext &context)
{
    common::registerSingleWindow<frmCorrespondenceEntry>(
        context, {QStringLiteral("frmCorrespondenceEntry")}, [&context] {
            return new frmCorrespondenceEntry(frmCorrespondenceEntry::servicesFrom(context));
        });
}

} // namespace quiv::desk::donors::relations
