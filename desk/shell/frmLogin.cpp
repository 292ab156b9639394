/*
 * Builds the sign-in form and passes what the user types or picks to m_logic, which decides the
 * outcome. Form_Load fills the window: it lets m_logic load first, then sets the lists and starts
 * the version check. Login mode and change mode share one layout, in which two stacked rows swap
 * the lists for the new password's boxes; the caption of cmdChange tells which mode is on. The
 * version text comes from the local file at once and is shown anew when a background fetch brings
 * a copy that is accepted.
 */
#include "desk/shell/frmLogin.h"

#include "desk/shell/HttpFetch.h"
#include "desk/shell/LoginFields.h"
#include "desk/shell/VersionCheck.h"
#include "platform/settings/Paths.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/CommandGuard.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>
#include <QTextBrowser>
#include <QTextEdit>
#include <QVBoxLayout>

namespace quiv::desk {
namespace {

// The version file and the news page are fetched separately, each with its own limit of 8000 ms.
constexpr int kFetchTimeoutMs = 8000;
// showVersionStatus compares the start of the status text with this, so the wording has to agree
// with what VersionCheck::status returns; otherwise a current program is shown in red and gets no
// news page.
const QString kUpToDate = QStringLiteral("You have the latest release");

QLineEdit *passwordBox(QWidget *parent, const char *name)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    box->setEchoMode(QLineEdit::Password);
    return box;
}

} // namespace

frmLogin::frmLogin(LoginLogic::Services services, QWidget *parent)
    : SignInWindow(QStringLiteral("Orvindale Login"),
                   Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                       | Qt::MSWindowsFixedSizeDialogHint,
                   QStringLiteral("txtUserID"), parent),
      txtUserID(userBox()), m_logic(std::move(services))
{
    txtPassword1 = passwordBox(this, "txtPassword1");
    txtPassword2 = passwordBox(this, "txtPassword2");
    for (int i = 0; i < 2; ++i) {
        cmbFields[i] = new QComboBox(this);
        cmbFields[i]->setObjectName(QStringLiteral("cmbFields_%1").arg(i));
        cmbFields[i]->setMinimumContentsLength(24);
    }
    // Label i takes caption i, so the order here has to agree with the caption indexes that place
    // the labels in the grid below.
    const char *const captions[] = {"&User Name:", "&Password:", "Warehouse", "Database"};
    for (int i = 0; i < 4; ++i) {
        lblLabels[i] = new QLabel(QLatin1String(captions[i]), this);
        lblLabels[i]->setObjectName(QStringLiteral("lblLabels_%1").arg(i));
    }
    // Wide enough for the change mode's captions, so the window keeps its size.
    lblLabels[kUserNameCaption]->setMinimumWidth(
        lblLabels[kUserNameCaption]->fontMetrics().horizontalAdvance(QStringLiteral("New Password"))
        + 8);
    lblLabels[kUserNameCaption]->setBuddy(txtUserID);
    lblLabels[kPasswordCaption]->setBuddy(txtPassword);

    // The new password's boxes take the places of the two lists in change mode.
    auto *row2 = new QStackedWidget(this);
    // The first page added is the one shown, so the window starts in login mode. addWidget also
    // makes the stack the parent of its page; the mode changes rely on that when they cast
    // parentWidget() to QStackedWidget, so nothing may be put between a box and its stack.
    row2->addWidget(cmbFields[kWarehouse]);
    row2->addWidget(txtPassword1);
    auto *row3 = new QStackedWidget(this);
    row3->addWidget(cmbFields[kDatabase]);
    row3->addWidget(txtPassword2);
    for (QStackedWidget *row : {row2, row3})
        row->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdChange = new QPushButton(QStringLiteral("Change Password"), this);
    cmdChange->setObjectName(QStringLiteral("cmdChange"));
    // Push buttons in a dialog are auto-default and would take the Enter key once focused; with
    // this off here and on cmdCancel, Enter stays with the default button.
    cmdChange->setAutoDefault(false);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);

    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    txtVersion = new QTextEdit(this);
    txtVersion->setObjectName(QStringLiteral("txtVersion"));
    txtVersion->setReadOnly(true);
    txtVersion->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Kept out of the Tab order, as is WebBrowser1, so Tab moves among the fields and buttons
    // only.
    txtVersion->setFocusPolicy(Qt::NoFocus);
    WebBrowser1 = new QTextBrowser(this);
    WebBrowser1->setObjectName(QStringLiteral("WebBrowser1"));
    // A click on a link in the news page does not load another page into this small pane.
    WebBrowser1->setOpenLinks(false);
    WebBrowser1->setFocusPolicy(Qt::NoFocus);
    auto *status = new QStackedWidget(this);
    status->addWidget(txtVersion);
    status->addWidget(WebBrowser1);
    // Both pages get the same height, so the window does not change size when the news replaces
    // the status text.
    status->setFixedHeight(96);

    auto *form = new QGridLayout;
    form->addWidget(lblLabels[kUserNameCaption], 0, 0);
    form->addWidget(txtUserID, 0, 1);
    form->addWidget(lblLabels[kPasswordCaption], 1, 0);
    form->addWidget(txtPassword, 1, 1);
    form->addWidget(lblLabels[kWarehouseCaption], 2, 0);
    form->addWidget(row2, 2, 1);
    form->addWidget(lblLabels[kDatabaseCaption], 3, 0);
    form->addWidget(row3, 3, 1);
    form->setColumnStretch(1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdChange);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    layout->addWidget(lblVersion);
    layout->addWidget(status);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    setMinimumWidth(440);

    connect(cmdOK, &QPushButton::clicked, this,
            ui::guarded(QStringLiteral("cmdOK"), [this] { cmdOK_Click(); }));
    connect(cmdCancel, &QPushButton::clicked, this,
            ui::guarded(QStringLiteral("cmdCancel"), [this] { cmdCancel_Click(); }));
    connect(cmdChange, &QPushButton::clicked, this,
            ui::guarded(QStringLiteral("cmdChange"), [this] { cmdChange_Click(); }));
    // activated is sent for the user's choice only, not for setCurrentIndex. With
    // currentIndexChanged, filling the list or setting it back after a failure would try to open a
    // database again.
    connect(cmbFields[kDatabase], &QComboBox::activated, this, [this](int index) {
        ui::runCommand(QStringLiteral("cmbFields"),
                       [this, index] { cmbDatabase_Activated(index); });
    });
}

// Defined here because the header only declares VersionCheck, and unique_ptr needs the complete
// type to delete it.
frmLogin::~frmLogin() = default;

// Refills the list from m_logic and selects its current warehouse. The ID is stored with each
// entry as qlonglong and searched for in the same type; with IDs 3 and 7 and 7 chosen, index 1 is
// selected. An ID not in the list gives -1 from findData, the same as no choice.
void frmLogin::fillWarehouses()
{
    QComboBox *warehouses = cmbFields[kWarehouse];
    warehouses->clear();
    for (const WarehouseChoice &w : m_logic.warehouses())
        warehouses->addItem(w.name, qlonglong(w.id));
    const std::optional<long> chosen = m_logic.selectedWarehouseID();
    warehouses->setCurrentIndex(chosen ? warehouses->findData(qlonglong(*chosen)) : -1);
}

void frmLogin::Form_Load()
{
    // Has to come first: the connections, stored user name and selected IDs read below are taken
    // from m_logic after its own load.
    m_logic.Form_Load();
    QComboBox *databases = cmbFields[kDatabase];
    databases->clear();
    for (const ConnectionChoice &c : m_logic.connections())
        databases->addItem(c.name, qlonglong(c.sysID));
    txtUserID->setText(m_logic.storedUserName());
    const std::optional<long> sysID = m_logic.selectedSysID();
    databases->setCurrentIndex(sysID ? databases->findData(qlonglong(*sysID)) : -1);
    fillWarehouses();
    if (!txtUserID->text().isEmpty())
        txtPassword->setFocus();
    lblVersion->setText(m_logic.versionLabel());

    // The download function is left unset, because this window fetches the file itself with
    // fetchAsync and uses only prepare, status and store.
    VersionCheck::Services services;
    services.dialogs = &m_logic.dlg();
    services.revision = m_logic.revision();
    services.host = VersionCheck::hostSetting();
    services.fallbackFolder = paths::userStateDir();
    services.today = nowLocal().date();
    m_versionCheck = std::make_unique<VersionCheck>(services);
    m_versionCheck->prepare(VersionCheck::kFileName, m_logic.sharedFolder(), false);
    showVersionStatus(m_versionCheck->status());
    // Fetched in the background: the window does not wait for the maker's server.
    if (m_versionCheck->downloadDue())
        fetchAsync(this, m_versionCheck->fileUrl(), kFetchTimeoutMs,
                   [this](bool ok, const QByteArray &body) {
                       // After a failed fetch or a body that store rejects, the status shown from
                       // the local copy stays.
                       if (ok && m_versionCheck->store(body))
                           showVersionStatus(m_versionCheck->status());
                   });

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        // The size must be final before the window is centred. On a free area of 1920 x 1040 at
        // the origin, a window of 440 x 300 goes to (959 - 219, 519 - 149) = (740, 370).
        adjustSize();
        move(screen->availableGeometry().center() - rect().center());
    }
}

// Shows the status, in red when it is neither empty nor the up-to-date text, and asks for the news
// page only when the program is current. It can run twice, at load and after a stored download, so
// it sets colour and page afresh.
void frmLogin::showVersionStatus(const QString &text)
{
    const bool upToDate = text.startsWith(kUpToDate);
    // Starting from the window's own palette drops the red of an earlier call.
    QPalette pal = palette();
    if (!upToDate && !text.isEmpty())
        pal.setColor(QPalette::Text, Qt::red);
    txtVersion->setPalette(pal);
    txtVersion->setPlainText(text);
    static_cast<QStackedWidget *>(txtVersion->parentWidget())->setCurrentWidget(txtVersion);
    const QUrl news = m_versionCheck ? m_versionCheck->newsUrl() : QUrl();
    if (!upToDate || news.isEmpty())
        return;
    fetchAsync(this, news, kFetchTimeoutMs, [this](bool ok, const QByteArray &body) {
        if (!ok)
            return;
        WebBrowser1->setHtml(QString::fromUtf8(body));
        static_cast<QStackedWidget *>(WebBrowser1->parentWidget())->setCurrentWidget(WebBrowser1);
    });
}

std::optional<long> frmLogin::chosenSysID() const
{
    const QComboBox *databases = cmbFields[kDatabase];
    if (databases->currentIndex() < 0)
        return std::nullopt;
    return long(databases->currentData().toLongLong());
}

void frmLogin::cmbDatabase_Activated(int index)
{
    if (index < 0)
        return;
    QComboBox *databases = cmbFields[kDatabase];
    const long sysID = long(databases->itemData(index).toLongLong());
    // The warehouses belong to the database, so they are listed again only after it has really
    // been opened.
    if (m_logic.cmbDatabase_Change(sysID)) {
        fillWarehouses();
        return;
    }
    // Not opened: the list shows the database still in use.
    const std::optional<long> current = m_logic.selectedSysID();
    databases->setCurrentIndex(current ? databases->findData(qlonglong(*current)) : -1);
}

void frmLogin::cmdOK_Click()
{
    const QComboBox *warehouses = cmbFields[kWarehouse];
    // Stays empty when no warehouse is selected; m_logic then decides what follows.
    std::optional<WarehouseChoice> warehouse;
    if (warehouses->currentIndex() >= 0)
        warehouse = WarehouseChoice{long(warehouses->currentData().toLongLong()),
                                    warehouses->currentText()};
    afterOK(m_logic.cmdOK(txtUserID->text(), txtPassword->text(), chosenSysID(), warehouse));
}

void frmLogin::focusWarehouse() { cmbFields[kWarehouse]->setFocus(); }

// The button's caption is the only record of the mode, so this text must stay equal to the one set
// in cmdChange_Click.
bool frmLogin::inChangeMode() const { return cmdChange->text() == QLatin1String("Confirm Change"); }

// The first press asks m_logic for leave and switches to change mode; the second submits the old
// password and both new ones. A refused change clears the boxes and stays in change mode, while a
// successful one returns to login mode before m_logic is told.
void frmLogin::cmdChange_Click()
{
    if (!inChangeMode()) {
        if (!m_logic.beginPasswordChange(chosenSysID())) {
            endProgram();
            return;
        }
        lblLabels[kPasswordCaption]->setText(QStringLiteral("Old Password"));
        lblLabels[kWarehouseCaption]->setText(QStringLiteral("New Password"));
        lblLabels[kDatabaseCaption]->setText(QStringLiteral("Confirm New"));
        lblLabels[kWarehouseCaption]->setBuddy(txtPassword1);
        lblLabels[kDatabaseCaption]->setBuddy(txtPassword2);
        // The password typed for signing in is dropped, so the old one has to be entered again.
        clearPasswords();
        for (QLineEdit *box : {txtPassword1, txtPassword2})
            static_cast<QStackedWidget *>(box->parentWidget())->setCurrentWidget(box);
        cmdChange->setText(QStringLiteral("Confirm Change"));
        cmdOK->hide();
        // OK is hidden now, so Enter has to confirm the change instead.
        cmdChange->setDefault(true);
        txtPassword->setFocus();
        return;
    }

    switch (m_logic.confirmPasswordChange(txtUserID->text(), txtPassword->text(),
                                          txtPassword1->text(), txtPassword2->text(),
                                          chosenSysID())) {
    case LoginLogic::ChangeResult::Refused:
        clearPasswords();
        txtPassword->setFocus();
        break;
    case LoginLogic::ChangeResult::Changed:
        Show_LoginMode();
        m_logic.passwordChanged();
        break;
    case LoginLogic::ChangeResult::EndProgram:
        endProgram();
        break;
    }
}

void frmLogin::Show_LoginMode()
{
    lblLabels[kPasswordCaption]->setText(QStringLiteral("Password"));
    lblLabels[kWarehouseCaption]->setText(QStringLiteral("Warehouse"));
    lblLabels[kDatabaseCaption]->setText(QStringLiteral("Database"));
    for (QComboBox *combo : cmbFields)
        static_cast<QStackedWidget *>(combo->parentWidget())->setCurrentWidget(combo);
    cmdChange->setText(QStringLiteral("Change Password"));
    cmdChange->setDefault(false);
    cmdOK->show();
    cmdOK->setDefault(true);
    clearPasswords();
    txtPassword->setFocus();
}

void frmLogin::clearPasswords()
{
    for (QLineEdit *box : {txtPassword, txtPassword1, txtPassword2})
        box->clear();
}

void frmLogin::cmdCancel_Click()
{
    // In change mode Cancel only goes back to signing in; a second press then ends the program.
    if (inChangeMode()) {
        Show_LoginMode();
        return;
    }
    endProgram();
}

void frmLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Above the splash form from the start.
    raise();
    activateWindow();
}

void frmLogin::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    // ActivationChange is sent on losing activation as well, which needs no action here.
    if (!isActiveWindow())
        return;
    ui::restorePointer();
    // In change mode the focus is left alone, or coming back from another window would pull the
    // user out of a new password box.
    if (!txtUserID->text().isEmpty() && !inChangeMode())
        txtPassword->setFocus();
}

} // namespace quiv::desk
