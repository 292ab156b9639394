/*
 * Shows the menu groups and the two menu lists held by MenuGroupLogic and passes clicks and typing
 * on to it. The logic keeps the state: a command goes to it first, then display() fills the
 * widgets again from what it now holds. Typing a group name is the exception and goes to the logic
 * without a refill. m_showing is true while display() runs, to mark changes made by the program
 * and not by the user. ShowMenuGroups() hooks the form to window activation, which has the logic
 * run Form_Activate() and refreshes the lists.
 */
#include "console/users/frmMenuGroup.h"

#include "client/CoolBar.h"
#include "client/KeptWindows.h"
#include "client/Twips.h"
#include "console/core/ClientContext.h"
#include "console/core/WindowHost.h"
#include "console/users/NameChooser.h"
#include "platform/ui/CommandGuard.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QVBoxLayout>

namespace quiv::console {
namespace {

// Whatever is not set here keeps the default that Services gives it. The constructor taking
// Services directly lets a caller use the window without a ClientContext.
MenuGroupLogic::Services programServices(const ClientValues &v)
{
    MenuGroupLogic::Services s;
    s.sys = v.sys;
    s.sysID = v.sysID;
    return s;
}

// The logic gets the entries' names, not their row numbers, in the order selectedItems() yields
// them, which need not be the order on screen.
QStringList selectedTexts(const QListWidget *list)
{
    QStringList out;
    for (const QListWidgetItem *item : list->selectedItems())
        out.append(item->text());
    return out;
}

void fill(QListWidget *list, const QStringList &items)
{
    list->clear();
    list->addItems(items);
}

} // namespace

frmMenuGroup::frmMenuGroup(ClientContext &context, QWidget *parent)
    : frmMenuGroup(programServices(context.values()), parent)
{
}

frmMenuGroup::frmMenuGroup(MenuGroupLogic::Services services, QWidget *parent)
    : QWidget(parent), m_logic(services)
{
    setObjectName(QStringLiteral("frmMenuGroup"));
    setWindowTitle(QStringLiteral("Menu Group Maintenance"));
    build();
}

void frmMenuGroup::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    // The number in each pair is the button's index as cmdAction_Click() gets it, not its place in
    // the braces. No pair uses 0.
    client::addCoolBar(*this, *layout, cmdAction,
                       {{2, QStringLiteral("New Group")}, {1, QStringLiteral("Delete Group")}},
                       [this](int i) { cmdAction_Click(i); });

    auto *body = new QWidget(this);
    auto *grid = new QGridLayout(body);
    grid->setContentsMargins(8, 4, 8, 8);

    grid->addWidget(new QLabel(QStringLiteral("Group Name"), body), 0, 0);
    m_group = new NameChooser(
        QStringLiteral("GroupID"), m_showing,
        [this](const QString &group) {
            // A chosen group changes both lists, so everything is shown again. The typing handler
            // below leaves that out, since a refill at each keystroke would rewrite the box being
            // typed in.
            m_logic.cmbGroupID_Click(group);
            display();
        },
        [this](const QString &t) { m_logic.txtGroupID_Change(t); }, body);
    cmbGroupID = m_group->chooser();
    txtGroupID = m_group->box();
    grid->addWidget(m_group, 1, 0);

    QFont fixed(QStringLiteral("Fixedsys"), 9);
    // Asks for another typewriter face where Fixedsys is not installed.
    fixed.setStyleHint(QFont::TypeWriter);
    auto makeList = [&](const char *name) {
        auto *list = new QListWidget(body);
        list->setObjectName(QLatin1String(name));
        list->setSelectionMode(QAbstractItemView::ExtendedSelection);
        list->setFont(fixed);
        return list;
    };
    lstAvailMenus = makeList("lstAvailMenus");
    lstMenus = makeList("lstMenus");
    grid->addWidget(new QLabel(QStringLiteral("Available Menus"), body), 2, 0);
    grid->addWidget(new QLabel(QStringLiteral("Menus in this Group"), body), 2, 2);
    grid->addWidget(lstAvailMenus, 3, 0);
    grid->addWidget(lstMenus, 3, 2);

    auto *buttons = new QVBoxLayout;
    const std::array<const char *, 4> captions = {">", ">>", "<", "<<"};
    buttons->addStretch();
    // Each lambda copies i, so a button keeps its own index: ">" reports 0, ">>" 1, "<" 2 and "<<"
    // 3. The object name is set before connect because the guard is given it.
    for (int i = 0; i < 4; ++i) {
        cmdAction1[i] = new QPushButton(QString::fromLatin1(captions[i]), body);
        cmdAction1[i]->setObjectName(QStringLiteral("cmdAction1_%1").arg(i));
        cmdAction1[i]->setFixedWidth(40);
        connect(cmdAction1[i], &QPushButton::clicked, this,
                ui::guarded(cmdAction1[i]->objectName(), [this, i] { cmdAction1_Click(i); }));
        buttons->addWidget(cmdAction1[i]);
    }
    buttons->addStretch();
    grid->addLayout(buttons, 3, 1);
    grid->setRowStretch(3, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(2, 1);
    layout->addWidget(body, 1);
}

void frmMenuGroup::display()
{
    // The flag returns to its former value on leaving the function, also when something below
    // throws. The lists must be filled before the widths are measured further down.
    const QScopedValueRollback showing(m_showing, true);
    m_group->fill(m_logic.groups(), m_logic.chosenGroup(), m_logic.namingNewGroup(),
                  m_logic.txtGroupID());
    fill(lstAvailMenus, m_logic.lstAvailMenus());
    fill(lstMenus, m_logic.lstMenus());
    // Wide enough for the longest entry's whole name, whichever list holds it.
    const int widest = qMax(lstAvailMenus->sizeHintForColumn(0), lstMenus->sizeHintForColumn(0))
                       + lstAvailMenus->verticalScrollBar()->sizeHint().width()
                       + 2 * lstAvailMenus->frameWidth() + 4;
    lstAvailMenus->setMinimumWidth(widest);
    lstMenus->setMinimumWidth(widest);
    if (m_logic.namingNewGroup())
        txtGroupID->setFocus();
}

void frmMenuGroup::Form_Activate()
{
    m_logic.Form_Activate();
    display();
}

// Both selections are read before display() runs, because refilling the lists clears them.
void frmMenuGroup::cmdAction1_Click(int index)
{
    m_logic.cmdAction1_Click(index, selectedTexts(lstAvailMenus), selectedTexts(lstMenus));
    display();
}

void frmMenuGroup::cmdAction_Click(int index)
{
    m_logic.cmdAction_Click(index);
    display();
}

void ShowMenuGroups(WindowHost &host)
{
    bool made = false;
    auto *form = host.keptWindows().keep<frmMenuGroup>(
        QStringLiteral("frmMenuGroup"), [&host] { return new frmMenuGroup(host.context()); }, &made);
    // A window that was already open has its activation handler, so returning here keeps it from
    // being connected a second time.
    if (!made) {
        host.bringToFront(form);
        return;
    }
    QMdiSubWindow *sub = host.addChild(form, true);
    if (!sub->isMaximized())
        sub->resize(8000 / client::kTwipsPerPixel, 5500 / client::kTwipsPerPixel);
    // Every activation reads the groups and both lists again.
    QObject::connect(host.mdiArea(), &QMdiArea::subWindowActivated, form,
                     [form, sub](QMdiSubWindow *active) {
                         if (active == sub)
                             form->Form_Activate();
                     });
    host.bringToFront(form);
    // If another window is still the active one, the handler above had no activation to answer,
    // and the lists are loaded here instead.
    if (host.mdiArea()->activeSubWindow() != sub)
        form->Form_Activate();
    // The lists have their entries now: wide enough to show whole names. Their new minimum
    // widths reach the window's size hint only once the pending layout requests have run.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // Only ever enlarges: a window of 533 by 360 whose hint is 600 by 300 becomes 600 by 360. A
    // maximized one keeps its size.
    if (!sub->isMaximized())
        sub->resize(sub->size().expandedTo(sub->minimumSizeHint()));
}

} // namespace quiv::console
