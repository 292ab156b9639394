/*
 * Shows the state held by m_logic and passes button clicks to it, keeping no cycle state of its
 * own. The logic's changed signal leads to refresh(), which copies countdown, status and button
 * state into the widgets. Whether the window may close is also the logic's decision, asked through
 * mayClose() and reject().
 */
#include "console/maintenance/weborders/frmWEBOrderProcess.h"

#include "client/Twips.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

namespace quiv::console::weborders {

frmWEBOrderProcess::frmWEBOrderProcess(WebOrderProcessLogic::Services services, QWidget *parent)
    : EntryWindow(parent), m_logic(std::move(services))
{
    setObjectName(QStringLiteral("frmWEBOrderProcess"));
    setWindowTitle(WebOrderProcessLogic::kCaption);
    setModal(true);

    auto *grid = new QGridLayout(this);
    const char *texts[3] = {"Time To Next Cycle:", "", "Processing Order"};
    // The order of the texts must match kCountdownCaption, kCountdown and kStatus, which index
    // Label1 below.
    for (int i = 0; i < 3; ++i) {
        Label1[i] = new QLabel(QString::fromLatin1(texts[i]), this);
        Label1[i]->setObjectName(QStringLiteral("Label1_%1").arg(i));
    }
    QPalette red = Label1[WebOrderProcessLogic::kCountdown]->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label1[WebOrderProcessLogic::kCountdown]->setPalette(red);
    grid->addWidget(Label1[WebOrderProcessLogic::kCountdownCaption], 0, 0);
    grid->addWidget(Label1[WebOrderProcessLogic::kCountdown], 0, 1);
    grid->addWidget(Label1[WebOrderProcessLogic::kStatus], 1, 0, 1, 3);
    grid->setColumnStretch(2, 1);
    grid->setRowStretch(2, 1);

    cmdAction = new QPushButton(WebOrderProcessLogic::kProcess, this);
    cmdAction->setObjectName(QStringLiteral("cmdAction"));
    // Without this, Enter in the dialog could press the button and start or stop the cycles.
    cmdAction->setAutoDefault(false);
    grid->addWidget(cmdAction, 3, 2, Qt::AlignRight);

    connect(cmdAction, &QPushButton::clicked, this, [this] { m_logic.cmdAction_Click(); });
    connect(&m_logic, &WebOrderProcessLogic::changed, this, &frmWEBOrderProcess::refresh);
    connect(&m_logic, &WebOrderProcessLogic::closeRequested, this, [this] { close(); });
    resize(4680 / client::kTwipsPerPixel, 3195 / client::kTwipsPerPixel);
}

bool frmWEBOrderProcess::Form_Load()
{
    const bool ok = m_logic.Form_Load();
    // The signal may not have fired during loading, so the widgets are filled once by hand.
    refresh();
    return ok;
}

void frmWEBOrderProcess::refresh()
{
    Label1[WebOrderProcessLogic::kCountdown]->setText(m_logic.countdown());
    Label1[WebOrderProcessLogic::kStatus]->setText(m_logic.status());
    cmdAction->setText(m_logic.buttonCaption());
    cmdAction->setEnabled(m_logic.buttonEnabled());
}

bool frmWEBOrderProcess::mayClose() { return m_logic.canClose(); }

// Stops the countdown with the window, so that no tick starts work behind a closed form.
void frmWEBOrderProcess::closing() { m_logic.timer().stop(); }

void frmWEBOrderProcess::reject()
{
    // Esc closes as the close box does, and not while a cycle runs.
    if (m_logic.canClose())
        QDialog::reject();
}

void ShowWebOrderProcess(QWidget *parent, WebOrderProcessLogic::Services services)
{
    // The form lives on the stack: exec() blocks until it closes, and the logic is destroyed with
    // it.
    frmWEBOrderProcess form(std::move(services), parent);
    if (!form.Form_Load())
        return;
    form.exec();
}

} // namespace quiv::console::weborders
