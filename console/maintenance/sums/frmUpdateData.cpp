/*
 * Binds the window's controls to an UpdateDataLogic, which does the work. The constructor builds a
 * row of controls per recomputation, gives the logic two callbacks for title and status, and then
 * fills the controls from its fields. Process copies the controls back into the logic before
 * running it, and a true result closes the window. While the logic reports that it is running, a
 * second start and both ways of closing are refused, so an event that arrives during a run cannot
 * disturb it.
 */
#include "console/maintenance/sums/frmUpdateData.h"

#include "platform/ui/BusyCursor.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

namespace quiv::console::sums {
namespace {

// Places of the original's design in pixels (twips / 15); the date boxes a little wider, so
// that a date and the calendar button both fit.
constexpr int kRowTop = 16;
constexpr int kRowStep = 32;

} // namespace

frmUpdateData::frmUpdateData(UpdateDataLogic::Services services, QWidget *parent)
    : EntryWindow(parent), m_logic(std::move(services))
{
    setObjectName(QStringLiteral("frmUpdateData"));
    setWindowTitle(QStringLiteral("Update Data"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(312, 256);

    for (int i = 0; i < UpdateDataLogic::kRows; ++i) {
        chkFields[i] = new QCheckBox(QString::fromLatin1(UpdateDataLogic::kCaptions[i]), this);
        chkFields[i]->setObjectName(QStringLiteral("chkFields%1").arg(i));
        // Row 1 has its date box at 16 + 32 = 48 and its check box at 52; the 4 pixels centre a
        // height of 17 against one of 25.
        chkFields[i]->setGeometry(8, kRowTop + i * kRowStep + 4, 73, 17);
        dtpFields[i] = new QDateEdit(this);
        dtpFields[i]->setObjectName(QStringLiteral("dtpFields%1").arg(i));
        dtpFields[i]->setDisplayFormat(QStringLiteral("M/d/yyyy"));
        dtpFields[i]->setCalendarPopup(true);
        dtpFields[i]->setGeometry(88, kRowTop + i * kRowStep, 112, 25);
    }
    cmdAction = new QPushButton(QStringLiteral("Process"), this);
    cmdAction->setObjectName(QStringLiteral("cmdAction"));
    cmdAction->setGeometry(216, 216, 89, 25);
    Label1 = new QLabel(QStringLiteral("Status"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(8, 216, 201, 25);
    QFont font = Label1->font();
    font.setPointSize(12);
    Label1->setFont(font);
    QPalette red = Label1->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label1->setPalette(red);

    connect(cmdAction, &QPushButton::clicked, this, &frmUpdateData::cmdAction_Click);
    // The callbacks hold a QPointer and not a bare this, so a text that arrives after the window
    // has gone is dropped.
    const QPointer<frmUpdateData> self(this);
    m_logic.showProgressIn(
        [self](const QString &text) {
            if (self)
                self->setWindowTitle(text);
        },
        [self](const QString &text) {
            if (self)
                self->Label1->setText(text);
        });

    // The loop below shows whatever fields() holds at that moment, so Form_Load has to come first.
    m_logic.Form_Load();
    for (int i = 0; i < UpdateDataLogic::kRows; ++i) {
        chkFields[i]->setChecked(m_logic.fields().chkFields[i]);
        dtpFields[i]->setDate(m_logic.fields().dtpFields[i]);
    }
}

void frmUpdateData::takeValues()
{
    // Unticked rows are copied too, so the logic sees their dates and the cleared ticks, not
    // values of an earlier run.
    for (int i = 0; i < UpdateDataLogic::kRows; ++i) {
        const auto row = UpdateDataLogic::Row(i);
        m_logic.setTicked(row, chkFields[i]->isChecked());
        m_logic.setStartDate(row, dtpFields[i]->date());
    }
}

void frmUpdateData::cmdAction_Click()
{
    if (m_logic.running())
        return;
    takeValues();
    cmdAction->setEnabled(false);
    bool close = false;
    {
        // The inner block limits the busy cursor to the run itself; it ends before the button is
        // enabled again or the window closes.
        const ui::BusyCursor busy;
        close = m_logic.cmdAction_Click();
    }
    cmdAction->setEnabled(true);
    if (close)
        accept();
}

// Unlike Process, this takes nothing from the controls first: the logic works with the values it
// already has.
void frmUpdateData::Form_DblClick()
{
    if (m_logic.running())
        return;
    if (m_logic.Form_DblClick())
        accept();
}

void frmUpdateData::mouseDoubleClickEvent(QMouseEvent *event)
{
    // Only the window's own surface: a double-click on a control (the status line among them)
    // reaches here too when the control passes it on.
    if (event->button() == Qt::LeftButton && !childAt(event->position().toPoint())) {
        event->accept();
        Form_DblClick();
        return;
    }
    QDialog::mouseDoubleClickEvent(event);
}

bool frmUpdateData::mayClose() { return !m_logic.running(); }

// Escape reaches a QDialog as reject(), so the rule of mayClose() has to hold here as well.
void frmUpdateData::reject()
{
    if (!m_logic.running())
        QDialog::reject();
}

void UpdateSummaryFields(QWidget *owner, const UpdateDataLogic::Services &services)
{
    // The order of the tests matters: confirmOpen dereferences dialogs, and the question is not
    // put when there is no data to work on.
    if (!services.data || !services.dialogs || !UpdateDataLogic::confirmOpen(*services.dialogs))
        return;
    frmUpdateData window(services, owner);
    window.exec();
}

} // namespace quiv::console::sums
