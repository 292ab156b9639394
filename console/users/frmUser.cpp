/*
 * Shows one user record from UserLogic and reports edits back as they are made, so the logic and
 * not the widgets holds the user being edited. Commands run in the logic first, then display()
 * writes every field again. Line edits and check boxes report through signals that only the user's
 * own action raises, while the menu group box also signals program changes and needs m_showing to
 * tell them apart. Form_Load() must run once before the form has anything to show, and closing is
 * put to the logic through mayClose().
 */
#include "console/users/frmUser.h"

#include "client/CoolBar.h"
#include "client/Twips.h"
#include "console/core/ClientContext.h"
#include "console/core/WindowHost.h"
#include "console/users/NameChooser.h"
#include "console/users/ShowKept.h"
#include "platform/ui/CommandGuard.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace quiv::console {
namespace {

// Members of Services not set here keep their defaults.
UserLogic::Services programServices(const ClientValues &v)
{
    UserLogic::Services s;
    s.sys = v.sys;
    s.data = v.data;
    s.userName = v.userName;
    s.sysID = v.sysID;
    return s;
}

} // namespace

frmUser::frmUser(ClientContext &context, QWidget *parent)
    : frmUser(programServices(context.values()), parent)
{
}

// The argument is moved from before the body runs, so the body may work only with m_logic. build()
// makes the widgets but leaves them empty until Form_Load().
frmUser::frmUser(UserLogic::Services services, QWidget *parent)
    : EntryWindow(parent), m_logic(std::move(services))
{
    setObjectName(QStringLiteral("frmUser"));
    setWindowTitle(QStringLiteral("User Maintenance"));
    build();
}

void frmUser::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    client::addRecordBar(*this, *layout, cmdAction, QStringLiteral("New User"),
                         [this](int i) { cmdAction_Click(i); });

    auto *body = new QWidget(this);
    auto *form = new QFormLayout(body);
    form->setContentsMargins(8, 4, 8, 8);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);

    // The user-name box takes the chooser's place while a new user is entered.
    m_name = new NameChooser(
        QStringLiteral("UserName"), m_showing,
        [this](const QString &name) {
            // Another name means another record, so all fields are shown again. Typing a new name,
            // below, changes only that one value and must not rewrite the box under the cursor.
            m_logic.cmbUserName_Click(name);
            display();
        },
        [this](const QString &t) { m_logic.txtUserName_Change(t); }, body);
    cmbUserName = m_name->chooser();
    txtUserName = m_name->box();
    form->addRow(QStringLiteral("User Name"), m_name);

    txtPassword = new QLineEdit(body);
    txtPassword->setObjectName(QStringLiteral("txtPassword"));
    txtPassword->setEchoMode(QLineEdit::Password);
    form->addRow(QStringLiteral("Password"), txtPassword);
    // textEdited is raised by typing but not by setText(), so the refill in display() does not
    // come back as an edit and no test of m_showing is needed.
    connect(txtPassword, &QLineEdit::textEdited, this,
            [this](const QString &t) { m_logic.txtPassword_Change(t); });

    cmbGroupID = new QComboBox(body);
    cmbGroupID->setObjectName(QStringLiteral("cmbGroupID"));
    cmbGroupID->setEditable(true);
    // As wide as the other boxes: a group's whole name shows.
    cmbGroupID->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    form->addRow(QStringLiteral("Menu Group"), cmbGroupID);
    // This signal also follows clear(), addItems() and setEditText(). Without the test, the
    // clear() in display() would be reported as the user emptying the group.
    connect(cmbGroupID, &QComboBox::currentTextChanged, this, [this](const QString &t) {
        if (m_showing)
            return;
        m_logic.cmbGroupID_Change(t);
    });

    // Carried along for the user, not shown.
    cmbWarehouse = new QComboBox(body);
    cmbWarehouse->setObjectName(QStringLiteral("cmbWarehouse"));
    form->addRow(QStringLiteral("On Line Warehouse"), cmbWarehouse);
    form->setRowVisible(cmbWarehouse, false);
    connect(cmbWarehouse, &QComboBox::activated, this, [this](int index) {
        if (m_showing)
            return;
        // The id travels as the entry's item data, so the logic does not depend on the list's
        // order. An entry without data is passed on as null.
        const QVariant id = cmbWarehouse->itemData(index);
        m_logic.cmbWarehouse_Click(id.isValid() ? Variant(id.toLongLong()) : Variant::null());
    });

    txtFullName = new QLineEdit(body);
    txtFullName->setObjectName(QStringLiteral("txtFullName"));
    form->addRow(QStringLiteral("Full Name"), txtFullName);
    connect(txtFullName, &QLineEdit::textEdited, this,
            [this](const QString &t) { m_logic.txtFullName_Change(t); });

    txtEmail = new QLineEdit(body);
    txtEmail->setObjectName(QStringLiteral("txtEmail"));
    form->addRow(QStringLiteral("EMail"), txtEmail);
    connect(txtEmail, &QLineEdit::textEdited, this,
            [this](const QString &t) { m_logic.txtEmail_Change(t); });

    // One index ties together the caption, the check box and the record's flag, so the three must
    // stay in the same order. clicked, unlike toggled, is not raised by setChecked().
    for (int i = 0; i < UserLogic::kFlags; ++i) {
        auto *c = new QCheckBox(QString::fromLatin1(UserLogic::kFlagCaptions[i]), body);
        c->setObjectName(QStringLiteral("chkFields_%1").arg(i));
        connect(c, &QCheckBox::clicked, this,
                [this, i](bool on) { m_logic.chkFields_Click(i, on); });
        chkFields[i] = c;
        form->addRow(QString(), c);
    }

    lblSignInFailures = new QLabel(body);
    lblSignInFailures->setObjectName(QStringLiteral("lblSignInFailures"));
    form->addRow(QStringLiteral("Failed Sign-ins"), lblSignInFailures);
    layout->addWidget(body, 1);
}

void frmUser::display()
{
    // Must be set before the first box is touched and hold until the last is filled.
    const QScopedValueRollback showing(m_showing, true);
    const UserRecord &user = m_logic.record();
    m_name->fill(m_logic.userNames(), user.cmbUserName, m_logic.enteringNewUser(),
                 user.txtUserName);
    txtPassword->setText(user.txtPassword);

    // The box is editable, so setEditText() shows the user's group even when it is not among the
    // listed ones.
    cmbGroupID->clear();
    cmbGroupID->addItems(m_logic.groups());
    cmbGroupID->setEditText(user.cmbGroupID);

    cmbWarehouse->clear();
    for (const UserLogic::Warehouse &w : m_logic.warehouses())
        cmbWarehouse->addItem(w.name, QVariant::fromValue(w.id));
    // With listed ids 5 and 12, a record holding 12 selects index 1. An id that is not listed
    // makes findData() return -1, which like a null or empty one leaves nothing selected.
    cmbWarehouse->setCurrentIndex(
        user.cmbWarehouse.isNull() || user.cmbWarehouse.isEmpty()
            ? -1
            : cmbWarehouse->findData(QVariant::fromValue(qint64(user.cmbWarehouse.toLong()))));

    txtFullName->setText(user.txtFullName);
    txtEmail->setText(user.txtEmail);
    for (int i = 0; i < UserLogic::kFlags; ++i)
        chkFields[i]->setChecked(user.chkFields[i]);
    lblSignInFailures->setText(QString::number(user.signInFailures));
    // The user name wins when both boxes are asked for. With neither wanted, the focus stays where
    // it is.
    if (m_logic.wantsUserNameFocus())
        txtUserName->setFocus();
    else if (m_logic.wantsGroupFocus())
        cmbGroupID->setFocus();
}

void frmUser::Form_Load()
{
    m_logic.Form_Load();
    display();
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    // Inside the main window the frame is what the user resizes, so the minimum belongs there. The
    // form must already sit in its frame when this runs, or the limit goes to the form itself.
    QWidget *frame = sub ? static_cast<QWidget *>(sub) : this;
    frame->setMinimumSize(5600 / client::kTwipsPerPixel, 3840 / client::kTwipsPerPixel);
}

void frmUser::cmdAction_Click(int index)
{
    // The logic decides whether the command ends in closing. Closing comes last, so that no widget
    // is touched after it.
    const bool close = m_logic.cmdAction_Click(index);
    display();
    if (close)
        closeWindow();
}

// Closes the surrounding frame if there is one, and the form itself when it stands alone.
void frmUser::closeWindow()
{
    if (auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget()))
        sub->close();
    else
        close();
}

bool frmUser::mayClose()
{
    // QueryUnload() may change the record, so the fields are shown again whether or not the window
    // may close.
    const bool ok = m_logic.QueryUnload();
    display();
    return ok;
}

void ShowUserMaintenance(WindowHost &host)
{
    showLoadedOnce<frmUser>(host, QStringLiteral("frmUser"));
}

} // namespace quiv::console
