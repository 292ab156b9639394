/*
 * Signs an administrator in: the form collects a user name, a password and a database row, and
 * LoginLogic checks them and returns a Result that the form turns into focus, a close or the end
 * of the program. Form_Load has to succeed before the form is shown, because it opens the system
 * database and fills the list. A successful OK writes the user and system to the shared Globals,
 * stores the choice in the settings, opens the data connection and then the main window. The
 * password prompt and the main window reach the logic as callbacks, so it holds no widget.
 */
#include "console/frmLogin.h"

#include "console/frmMain.h"
#include "console/frmSplash.h"
#include "console/modMain.h"
#include "dataserver/DataServerError.h"
#include "dataserver/PasswordHash.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SharedConnections.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/settings/Settings.h"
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
#include <QVBoxLayout>

namespace quiv::console {
namespace {

const QString kAdministrator = QStringLiteral("ADMINISTRATOR");
// The query in cmdOK returns this same text when the hash matches; the literal there and this
// constant have to change together, or no password is accepted.
const QString kPasswordRight = QStringLiteral("WwbnDtLa");

} // namespace

// Globals and Dialogs are held by reference, so both must outlive this object.
LoginLogic::LoginLogic(Globals &g, Dialogs &dialogs, QString programDir)
    : m_g(g), m_dialogs(dialogs), m_programDir(std::move(programDir))
{}

// Fails only when the system database cannot be opened. A failed read of the list is reported and
// still returns true, so the window comes up without choices.
bool LoginLogic::Form_Load()
{
    if (!OpenSystemDatabase(m_g, m_dialogs, m_programDir))
        return false;
    m_connections.clear();
    try {
        // The order of these rows becomes the order of the combo box, which lets preselectedIndex
        // return a position in m_connections as a combo row.
        const Recordset rows = openShared(m_g.gConnectSys, 0)->query(QStringLiteral(
            "SELECT SysID, ConnectionName FROM tblSystem1 WHERE Inactive = 0 ORDER BY SysID"));
        for (int i = 0; i < rows.RecordCount(); ++i)
            m_connections.append({long(rows.value(i, 0).toLong()), rows.value(i, 1).toString()});
    } catch (const DataServerError &e) {
        // An empty list: OK then says that no connection was chosen.
        m_dialogs.inform(e.display(), kProgramTitle, Dialogs::Icon::Warning);
    }
    return true;
}

// The start-up system counts only when nothing is stored. With systems 3, 7 and 9 listed, a stored
// "7" gives row 1; a stored "8" or "abc" gives -1 and does not fall back to gSysID.
int LoginLogic::preselectedIndex() const
{
    const QString stored = settings::getSetting(QStringLiteral("QUIVDataServer"),
                                                QStringLiteral("Default"),
                                                QStringLiteral("CurrentSystemID"));
    bool ok = false;
    long key = stored.trimmed().toLong(&ok);
    if (stored.isEmpty())
        key = m_g.gSysID;
    else if (!ok)
        return -1;
    for (int i = 0; i < m_connections.size(); ++i)
        if (m_connections[i].sysID == key)
            return i;
    return -1;
}

QString LoginLogic::quickSignInUser()
{
    return settings::getSetting(kProgramTitle, QStringLiteral("Settings"),
                                QStringLiteral("QuickSignInUser"));
}

// Runs inside the try block of cmdOK, after the old password was accepted, and relies on
// gSysServer being set there. A missing callback, a cancelled dialog and an empty password are all
// refused alike, and nothing is written.
bool LoginLogic::changePassword(const QString &userName, long sysID)
{
    QString newPassword;
    if (!askNewPassword || !askNewPassword(newPassword) || newPassword.isEmpty()) {
        m_dialogs.inform(QStringLiteral("You must choose a new password before you can sign "
                                        "in."),
                         QStringLiteral("Login"), Dialogs::Icon::None);
        return false;
    }
    // The new hash and the cleared flag go in one statement, so the user is not asked again at the
    // next sign-in. A database error is left to the catch in cmdOK.
    m_g.gSysServer->connection().execute(
        QStringLiteral("UPDATE tblUser SET HashPassword = $1, PasswordChangeRequired = 0, "
                       "LastPasswordChange = LOCALTIMESTAMP(0) "
                       "WHERE UserName = $2 AND SysID = $3"),
        {passwordHash(newPassword), userName, qint64(sysID)});
    return true;
}

LoginLogic::Result LoginLogic::cmdOK(const QString &userName, const QString &password,
                                     std::optional<long> sysID)
{
    // Both boxes empty ends the program without a message. If just one is empty the checks below
    // run as usual and refuse in their own words.
    if (userName.isEmpty() && password.isEmpty())
        return Result::EndProgram;

    try {
        // These two throws land in the catch below, so a missing database choice shows its message
        // and then ends the program instead of asking again.
        if (!sysID)
            throw DataServerError(err::InvalidUseOfNull, kProgramTitle,
                                  QStringLiteral("Invalid use of Null (no database chosen)"));
        if (!m_g.gSysServer)
            throw DataServerError(err::ConnectionFailed, kProgramTitle,
                                  QStringLiteral("The system database is not open."));
        // The hash is compared by the database, so the password itself goes nowhere.
        const Recordset user = m_g.gSysServer->connection().query(
            QStringLiteral("SELECT UserName, GroupID, UserDisabled, PasswordChangeRequired, "
                           "CASE WHEN HashPassword = $3 THEN 'WwbnDtLa' "
                           "ELSE 'PasswordWrong' END AS Password "
                           "FROM tblUser WHERE UserName = $1 AND SysID = $2"),
            {userName, qint64(*sysID), passwordHash(password)});
        if (user.eof()) {
            m_dialogs.inform(QStringLiteral("Username not on file. See System Administrator!"),
                             kProgramTitle, Dialogs::Icon::Warning);
            return Result::RetryUserName;
        }
        // Before the password: the group is told whatever was typed as password.
        if (user.Fields(QStringLiteral("GroupID")).toString() != kAdministrator) {
            m_dialogs.inform(QStringLiteral("You are not an ADMINISTRATOR, try again!"),
                             QStringLiteral("ADMINISTRATOR Failure"), Dialogs::Icon::None);
            return Result::RetryUserName;
        }
        if (user.Fields(QStringLiteral("Password")).toString() != kPasswordRight) {
            m_dialogs.inform(QStringLiteral("Invalid Password, try again!"),
                             QStringLiteral("Login"), Dialogs::Icon::None);
            return Result::RetryPassword;
        }
        // Tested after the password, so only someone who typed the right one learns that the
        // account is disabled. The forced password change comes last for the same reason: it needs
        // the old password first.
        if (user.Fields(QStringLiteral("UserDisabled")).toBool()) {
            m_dialogs.inform(QStringLiteral("Your account is disabled. Please see your system "
                                            "Administrator"),
                             kProgramTitle, Dialogs::Icon::None);
            return Result::EndProgram;
        }
        if (user.Fields(QStringLiteral("PasswordChangeRequired")).toBool()
            && !changePassword(userName, *sysID))
            return Result::RetryPassword;

        m_g.gUserName = userName;
        m_g.gSysID = *sysID;
        const QString key = QString::number(*sysID);
        // Saved under "Default" and under the user's name; preselectedIndex reads the "Default"
        // entry, so the last sign-in by anyone decides the preselected row.
        settings::saveSetting(QStringLiteral("QUIVDataServer"), QStringLiteral("Default"),
                              QStringLiteral("CurrentSystemID"), key);
        settings::saveSetting(QStringLiteral("QUIVDataServer"), userName,
                              QStringLiteral("CurrentSystemID"), key);
    } catch (const DataServerError &e) {
        m_dialogs.inform(QStringLiteral("%1 %2\nUser Login").arg(e.number()).arg(e.description()),
                         kProgramTitle, Dialogs::Icon::None);
        return Result::EndProgram;
    }

    // Uses the gSysID set just above, so this block has to stay after it. The clsDataServer is
    // made once and reused if it already exists. On failure the user name and system stay in
    // Globals, but the caller is told to end the program.
    try {
        if (!m_g.gDataServer) {
            m_g.gDataServer = std::make_unique<clsDataServer>();
            m_g.gDataServer->setDialogs(&m_dialogs);
        }
        m_g.gDataServer->Set_SysID(m_g.gSysID);
        m_g.gDataServer->OpenCon_Data();
        m_g.gConnectData = m_g.gDataServer->Connect_String();
    } catch (const DataServerError &e) {
        m_dialogs.inform(e.display(), kProgramTitle, Dialogs::Icon::Critical);
        return Result::EndProgram;
    }
    // Opened again now that gSysID holds the chosen system; the main window is shown only after
    // this and the data connection have both succeeded.
    if (!OpenSystemDatabase(m_g, m_dialogs, m_programDir))
        return Result::EndProgram;
    if (showMainWindow)
        showMainWindow();
    return Result::SignedIn;
}

// When the two entries differ, the second box is cleared and the dialog runs again until they
// match or the user cancels. Two empty boxes do match and return true with an empty password,
// which changePassword then refuses. newPassword is written only on success.
bool askNewPasswordDialog(QWidget *parent, QString &newPassword)
{
    QDialog dialog(parent);
    dialog.setWindowTitle(QStringLiteral("Change Password"));
    auto *first = new QLineEdit(&dialog);
    auto *second = new QLineEdit(&dialog);
    first->setEchoMode(QLineEdit::Password);
    second->setEchoMode(QLineEdit::Password);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel,
                                         &dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    auto *form = new QFormLayout(&dialog);
    form->addRow(new QLabel(QStringLiteral("Your password must be changed before you sign in."),
                            &dialog));
    form->addRow(QStringLiteral("&New Password:"), first);
    form->addRow(QStringLiteral("&Confirm Password:"), second);
    form->addRow(buttons);
    while (dialog.exec() == QDialog::Accepted) {
        if (first->text() == second->text()) {
            newPassword = first->text();
            return true;
        }
        second->clear();
        second->setFocus();
    }
    return false;
}

// Builds the widgets and wires them to the logic, but reads no data; the list stays empty until
// Form_Load is called. The form deletes itself, so it must be created with new.
frmLogin::frmLogin(Globals &g, Dialogs &dialogs, const QString &programDir, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
                          | Qt::WindowCloseButtonHint),
      m_logic(g, dialogs, programDir)
{
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("Login"));
    setAttribute(Qt::WA_DeleteOnClose);

    txtUserName = new QLineEdit(this);
    txtUserName->setObjectName(QStringLiteral("txtUserName"));
    txtPassword = new QLineEdit(this);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    cmbFields[0] = new QComboBox(this);
    cmbFields[0]->setObjectName(QStringLiteral("cmbFields_0"));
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
    databaseLabel->setBuddy(cmbFields[0]);
    form->addRow(userLabel, txtUserName);
    form->addRow(passwordLabel, txtPassword);
    form->addRow(databaseLabel, cmbFields[0]);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    setMinimumWidth(360);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The guard's name identifies the command; the work itself is in cmdOK_Click.
    connect(cmdOK, &QPushButton::clicked, this,
            ui::guarded(QStringLiteral("cmdOK_Click"), [this] { cmdOK_Click(); }));
    connect(cmdCancel, &QPushButton::clicked, this,
            ui::guarded(QStringLiteral("cmdCancel_Click"), [this] { cmdCancel_Click(); }));

    m_logic.askNewPassword = [this](QString &pw) { return askNewPasswordDialog(this, pw); };
    // The main window gets no parent, so it survives the deletion of this form, and it frees
    // itself when closed. The lambda keeps a reference to g, which must outlive the form.
    m_logic.showMainWindow = [&g] {
        auto *main = new frmMain;
        main->setAttribute(Qt::WA_DeleteOnClose);
        g.mainWindow = main;
        main->show();
    };
}

frmLogin::~frmLogin() = default;

// On false the form has not been shown and the caller still owns it.
bool frmLogin::Form_Load()
{
    if (!m_logic.Form_Load())
        return false;
    cmbFields[0]->clear();
    for (const ConnectionChoice &c : m_logic.connections())
        cmbFields[0]->addItem(c.name, qlonglong(c.sysID));
    // An index of -1 leaves the box without a selection, and cmdOK_Click then passes no system at
    // all.
    cmbFields[0]->setCurrentIndex(m_logic.preselectedIndex());
    // The splash form may be gone already, hence the test.
    if (frmSplash *splash = frmSplash::current())
        splash->lblConnection->clear();
    return true;
}

void frmLogin::cmdOK_Click()
{
    std::optional<long> sysID;
    // The system number travels as the item's data, so the displayed name plays no part in the
    // choice.
    if (cmbFields[0]->currentIndex() >= 0)
        sysID = long(cmbFields[0]->currentData().toLongLong());
    switch (m_logic.cmdOK(txtUserName->text(), txtPassword->text(), sysID)) {
    case LoginLogic::Result::SignedIn:
        // Lets the new main window paint before the splash form and this window disappear.
        QCoreApplication::processEvents();
        frmSplash::unload();
        hide();
        // Deletion waits for the event loop, because this code runs inside the click signal of a
        // button the form owns; deleting at once would destroy the sender during its own signal.
        deleteLater();
        break;
    case LoginLogic::Result::RetryUserName:
        txtUserName->setFocus();
        txtUserName->selectAll();
        break;
    case LoginLogic::Result::RetryPassword:
        txtPassword->setFocus();
        txtPassword->selectAll();
        break;
    case LoginLogic::Result::EndProgram:
        endProgram();
        hide();
        deleteLater();
        break;
    }
}

void frmLogin::cmdCancel_Click()
{
    endProgram();
    hide();
    deleteLater();
}

void frmLogin::quickSignIn()
{
    // Fills the remembered user name; the password is typed, never kept.
    const QString user = LoginLogic::quickSignInUser();
    // Without the setting, F8 leaves both boxes as they are.
    if (user.isEmpty())
        return;
    txtUserName->setText(user);
    txtPassword->setFocus();
    // Selected so that typing replaces whatever was in the box.
    txtPassword->selectAll();
}

void frmLogin::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F8) {
        ui::runCommand(QStringLiteral("F8"), [this] { quickSignIn(); });
        return;
    }
    // The base class turns Enter into the default button, OK, and Esc into reject, so other keys
    // have to reach it.
    QDialog::keyPressEvent(event);
}

// Esc and the title bar's close button both arrive here in a QDialog; without this override they
// would only hide the form and leave the program running with no window.
void frmLogin::reject() { cmdCancel_Click(); }

} // namespace quiv::console
