#include "console/startup/frmLogin.h"

#include "console/core/Program.h"
#include "console/core/WindowHost.h"
#include "console/startup/LoginFields.h"
#include "console/startup/frmSplash.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/CommandGuard.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace quiv::console {

bool askNewPasswordDialog(QWidget *parent, QString &newPassword, QString &confirmation)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Change Password"));
    auto *first = new QLineEdit(&dialog);
    auto *second = new QLineEdit(&dialog);
    first->setEchoMode(QLineEdit::Password);
    second->setEchoMode(QLineEdit::Password);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *form = new QFormLayout(&dialog);
    form->addRow(
        new QLabel(QStringLiteral("Your password must be changed before you sign in."), &dialog));
    form->addRow(QStringLiteral("&New Password:"), first);
    form->addRow(QStringLiteral("&Confirm New:"), second);
    form->addRow(buttons);
    // Over the sign-in window, clear of the splash form above it.
    if (parent) {
        dialog.adjustSize();
        const QRect p = parent->frameGeometry();
        dialog.move(p.center().x() - dialog.width() / 2, p.top());
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    newPassword = first->text();
    confirmation = second->text();
    return true;
}

frmLogin::frmLogin(Globals &g, Dialogs &dialogs, const QString &programDir, QWidget *parent)
    : SignInWindow(QStringLiteral("Login"),
                   // Only the hints named: without the customize hint the window system
                   // adds its default buttons, minimise and maximise among them.
                   Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint
                       | Qt::WindowTitleHint | Qt::WindowCloseButtonHint,
                   QStringLiteral("txtUserName"), parent),
      txtUserName(userBox()), m_logic(g, dialogs, programDir)
{
    cmbFields[kDatabase] = new QComboBox(this);
    cmbFields[kDatabase]->setObjectName(QStringLiteral("cmbFields_0"));
    cmdOK = new QPushButton(QStringLiteral("OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));

    auto *form = new QFormLayout;
    auto *userLabel = new QLabel(QStringLiteral("&User Name:"), this);
    userLabel->setBuddy(txtUserName);
    auto *passwordLabel = new QLabel(QStringLiteral("&Password:"), this);
    passwordLabel->setBuddy(txtPassword);
    auto *databaseLabel = new QLabel(QStringLiteral("&Database:"), this);
    databaseLabel->setBuddy(cmbFields[kDatabase]);
    form->addRow(userLabel, txtUserName);
    form->addRow(passwordLabel, txtPassword);
    form->addRow(databaseLabel, cmbFields[kDatabase]);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(360);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdOK, &QPushButton::clicked, this,
            ui::guarded(QStringLiteral("cmdOK_Click"), [this] { cmdOK_Click(); }));
    connect(cmdCancel, &QPushButton::clicked, this,
            ui::guarded(QStringLiteral("cmdCancel_Click"), [this] { cmdCancel_Click(); }));

    m_logic.setAskNewPassword([this](QString &pw, QString &confirmation) {
        return askNewPasswordDialog(this, pw, confirmation);
    });
    m_logic.setShowMainWindow([] { openWindow(QStringLiteral("frmMain")); });
}

frmLogin::~frmLogin() = default;

bool frmLogin::Form_Load()
{
    if (!m_logic.Form_Load())
        return false;
    QComboBox *databases = cmbFields[kDatabase];
    databases->clear();
    for (const ConnectionChoice &c : m_logic.connections())
        databases->addItem(c.name, qlonglong(c.sysID));
    databases->setCurrentIndex(m_logic.preselectedIndex());
    if (frmSplash *splash = frmSplash::current())
        splash->lblConnection->clear();
    return true;
}

void frmLogin::cmdOK_Click()
{
    const QComboBox *databases = cmbFields[kDatabase];
    std::optional<long> sysID;
    if (databases->currentIndex() >= 0)
        sysID = long(databases->currentData().toLongLong());
    afterOK(m_logic.cmdOK(txtUserName->text(), txtPassword->text(), sysID));
}

void frmLogin::signedIn()
{
    QCoreApplication::processEvents();
    frmSplash::unload();
}

void frmLogin::quickSignIn()
{
    // Fills the remembered user name; the password is typed, never kept.
    const QString user = LoginLogic::quickSignInUser();
    if (user.isEmpty())
        return;
    txtUserName->setText(user);
    txtPassword->setFocus();
    txtPassword->selectAll();
}

void frmLogin::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F8) {
        ui::runCommand(QStringLiteral("F8"), [this] { quickSignIn(); });
        return;
    }
    QDialog::keyPressEvent(event);
}

void frmLogin::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Below the splash form, which stays open behind it until the sign-in succeeds; above it
    // when the screen has no room below.
    const frmSplash *splash = frmSplash::current();
    const QScreen *screen = splash ? splash->screen() : nullptr;
    if (!splash || !splash->isVisible() || !screen)
        return;
    const QRect area = screen->availableGeometry();
    const QRect s = splash->frameGeometry();
    const QSize me = frameGeometry().size();
    QPoint at(s.center().x() - me.width() / 2, s.bottom() + 12);
    if (at.y() + me.height() > area.bottom())
        at.setY(s.top() - 12 - me.height());
    at.setX(qBound(area.left(), at.x(), area.right() - me.width()));
    at.setY(qBound(area.top(), at.y(), area.bottom() - me.height()));
    move(at);
}

} // namespace quiv::console
