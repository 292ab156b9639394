/*
 * Puts the connection editor on screen and passes every action to its logic object, which owns the
 * values. Pop_frmForm loads the record and copies it into the widgets; typing and clicks go
 * straight back to the logic, so nothing is collected from the boxes when saving. Where the logic
 * can change a check box by itself, the form redraws the checks afterwards. Closing runs through
 * mayClose, and a refused close returns the focus to the box that caused it.
 */
#include "console/shell/frmCheckCon.h"

#include "client/CoolBar.h"
#include "client/RecordCommand.h"
#include "client/Twips.h"
#include "console/core/ClientContext.h"
#include "console/shell/CheckConFields.h"
#include "console/shell/frmMain.h"
#include "console/shell/frmSearch.h"
#include "console/upgrade/SystemDatabase.h"
#include "platform/ui/BusyCursor.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVBoxLayout>

namespace quiv::console {

using namespace checkcon;

namespace {

// Server, strings and user are copied once, when the form is made, but the system check asks the
// context again at each call. Dialogs and openConnection stay unset; without the latter
// CheckConnection connects through PgConnection itself.
CheckConLogic::Services programServices(ClientContext &context)
{
    const ClientValues v = context.values();
    CheckConLogic::Services s;
    s.sys = v.sys;
    s.connectSys = v.connectSys;
    s.userName = v.userName;
    s.sysID = v.sysID;
    // Holds a reference, so the context must outlive the form.
    s.checkSystemDatabase = [&context] { CheckSystemDatabase(context.values().connectSys); };
    return s;
}

} // namespace

frmCheckCon::frmCheckCon(ClientContext &context, QWidget *parent)
    : frmCheckCon(programServices(context), parent)
{}

frmCheckCon::frmCheckCon(CheckConLogic::Services services, QWidget *parent)
    : EntryWindow(parent), m_logic(std::move(services))
{
    setObjectName(QStringLiteral("frmCheckCon"));
    setWindowTitle(m_logic.caption());
    build();
    // Lets validate move the focus before it shows its message. The callback holds this form,
    // which is sound because the logic is its member and ends with it.
    m_logic.setFocusBox([this](int i) {
        if (i >= 0 && i < CheckConLogic::kTexts && txtFields[i])
            txtFields[i]->setFocus();
    });
}

void frmCheckCon::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    client::addCoolBar(*this, *layout, cmdAction,
                       {{client::kSaveAndClose, QStringLiteral("Save and Close")},
                        {kCheckConnection, QStringLiteral("Check Connection")}},
                       [this](int i) { cmdAction_Click(i); });

    auto *body = new QWidget(this);
    auto *form = new QFormLayout(body);
    form->setContentsMargins(8, 4, 8, 8);
    form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    auto heading = [&](const QString &text) {
        auto *l = new QLabel(text, body);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        form->addRow(l);
    };
    auto text = [&](int i) {
        auto *e = new QLineEdit(body);
        e->setObjectName(QStringLiteral("txtFields_%1").arg(i));
        // textEdited fires for the user's typing only, not for setText, so display() neither marks
        // the record changed nor sends the masks back.
        connect(e, &QLineEdit::textEdited, this,
                [this, i](const QString &t) { m_logic.textEdited(i, t); });
        txtFields[i] = e;
        form->addRow(QString::fromLatin1(CheckConLogic::kTextLabels[i]), e);
    };
    auto check = [&](int i, const QString &caption) {
        auto *c = new QCheckBox(caption, body);
        c->setObjectName(QStringLiteral("chkFields_%1").arg(i));
        // clicked is likewise not raised by setChecked, so redrawing the checks cannot start
        // another update of the users' rows.
        connect(c, &QCheckBox::clicked, this, [this, i](bool on) {
            m_logic.checkClicked(i, on);
            displayChecks();
        });
        chkFields[i] = c;
        form->addRow(QString(), c);
    };

    heading(QStringLiteral("Server"));
    // Rows follow the reading order, not the indexes. Every index must be built once here or
    // below, because display() uses all the pointers without a test.
    for (int i : {kFileDSNPath, kDBPath, kProvider})
        text(i);
    heading(QStringLiteral("Client"));
    for (int i : {kClientFileDSNPath, kClientDBPath, kReportsPath, kCustomReportsPath, kWebDSNPath,
                  kReportsDSN, kCurrentVersion, kEXEPath})
        text(i);
    check(kInactive, QStringLiteral("Inactive"));
    heading(QStringLiteral("Passwords"));
    text(kPasswordMinChars);
    text(kPasswordCaps);
    check(kRequirePasswordChange, QStringLiteral("Require Password Change"));
    for (int i : {kPasswordSpecialChars, kPasswordNumbers, kPasswordChangeDays})
        text(i);
    // The box exists so that its value is loaded and shown like the rest, but the user does not
    // see it; validate therefore lets it be blank.
    form->setRowVisible(txtFields[kReportsDSN], false);
    layout->addWidget(body, 1);
}

void frmCheckCon::display()
{
    for (int i = 0; i < CheckConLogic::kTexts; ++i)
        txtFields[i]->setText(CheckConLogic::displayText(i, m_logic.text(i)));
    displayChecks();
    setWindowTitle(m_logic.caption());
}

void frmCheckCon::displayChecks()
{
    for (int i = 0; i < CheckConLogic::kChecks; ++i)
        chkFields[i]->setChecked(m_logic.check(i));
}

void frmCheckCon::setPassParent(frmSearch *parent) { m_passParent = parent; }

bool frmCheckCon::Pop_frmForm()
{
    // An exception from the read passes on to the caller before anything is redrawn.
    const bool ok = m_logic.Pop_frmForm();
    display();
    ui::restorePointer();
    return ok;
}

void frmCheckCon::showForm()
{
    // Inside the main window the frame around the form is what must be sized and raised; without
    // one the form is its own frame.
    auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
    QWidget *frame = sub ? static_cast<QWidget *>(sub) : this;
    frame->setMinimumSize(8190 / client::kTwipsPerPixel, 7000 / client::kTwipsPerPixel);
    // Placed on the first showing only, so later openings keep the position the user chose. The
    // minimum set above exceeds both fixed sizes here, so Qt enlarges a smaller result to it.
    if (!m_placed) {
        m_placed = true;
        if (!frame->isMaximized()) {
            frame->move(0, 0);
            frame->resize(qMax(7620 / client::kTwipsPerPixel, frame->sizeHint().width()),
                          qMax(5985 / client::kTwipsPerPixel, frame->sizeHint().height()));
        }
    }
    show();
    if (frame->isMinimized())
        frame->showNormal();
    else
        frame->show();
    frame->raise();
    if (sub && sub->mdiArea())
        sub->mdiArea()->setActiveSubWindow(sub);
}

void frmCheckCon::cmdAction_Click(int index)
{
    if (index == client::kSaveAndClose) {
        m_logic.SaveConnection();
        // The save may have set or cleared Inactive after testing the connection.
        displayChecks();
        if (m_logic.focusField() >= 0)
            txtFields[m_logic.focusField()]->setFocus();
        // Closing follows a refused save too. The record is then still marked changed, so
        // queryUnload asks, and the window can stay open; after a good save it closes without a
        // question.
        auto *sub = qobject_cast<QMdiSubWindow *>(parentWidget());
        if (sub)
            sub->close();
        else
            close();
    } else if (index == kCheckConnection) {
        m_logic.CheckConnection(false);
    }
}

bool frmCheckCon::mayClose() { return m_logic.queryUnload(); }

void frmCheckCon::closeRefused()
{
    // A save tried during the closing may have changed Inactive and may have been refused over a
    // box.
    displayChecks();
    if (m_logic.focusField() >= 0)
        txtFields[m_logic.focusField()]->setFocus();
}

} // namespace quiv::console
