#include "desk/shell/ContextMenu.h"

#include "desk/shell/ContextMenuLogic.h"
#include "desk/shell/FormRegistry.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/CommandGuard.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QEventLoop>
#include <QMenu>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

namespace quiv::desk {
namespace {

// The open entry form of a name: a visible widget with that object name.
QWidget *openForm(const QString &name)
{
    for (QWidget *w : QApplication::allWidgets()) {
        if (w->objectName() == name && w->isVisible())
            return w;
    }
    return nullptr;
}

} // namespace

ContextMenu::ContextMenu(QWidget *mainWindow, MenuAction menuAction, Source source)
    : QObject(mainWindow), m_mainWindow(mainWindow), m_menuAction(std::move(menuAction)),
      m_source(std::move(source))
{
    setContextMenuHandler([this](const QString &context) { LetsPopUpMenu(context); });
    setInteropMenuStripHandler([this](const QString &key) { InteropMenuStrip(key); });
    setInteropStripItemsHandler([this](const QString &listKey, const QString &keyColumn) {
        return interopStripItems(listKey, keyColumn);
    });
}

ContextMenu::~ContextMenu()
{
    setContextMenuHandler({});
    setInteropMenuStripHandler({});
    setInteropStripItemsHandler({});
}

std::vector<ContextMenuItem> ContextMenu::interopStripItems(const QString &listKey,
                                                            const QString &keyColumn) const
{
    ContextMenuLogic logic(services());
    return logic.interopStrip(listKey, keyColumn);
}

ContextServices ContextMenu::services() const
{
    ContextServices s = m_source();
    s.menuAction = m_menuAction;
    s.pointer = [](bool busy) { busy ? ui::showHourglass() : ui::restorePointer(); };
    s.showModal = [](QWidget *form) { desk::showModal(form); };
    s.passSelected = [](const QString &form) -> long {
        const QWidget *w = openForm(form);
        return w ? long(w->property("PassSelected").toLongLong()) : 0;
    };
    s.formCommand = [](const QString &form, int index) {
        if (QWidget *w = openForm(form))
            QMetaObject::invokeMethod(w, "cmdAction_Click", Q_ARG(int, index));
    };
    return s;
}

bool ContextMenu::available(const QString &key) const
{
    return ContextCommands(services()).available(key);
}

void ContextMenu::LetsPopUpMenu(const QString &context)
{
    ContextMenuLogic logic(services());
    logic.fill(context);

    delete m_menu;
    m_menu = new QMenu(QStringLiteral("RightClick"), m_mainWindow);
    m_menu->setObjectName(QStringLiteral("mnuRightClick"));
    QList<QAction *> actions;
    for (int i = 0; i < ContextMenuLogic::kItems; ++i) {
        const ContextMenuItem &item = logic.items()[size_t(i)];
        QAction *a = item.caption == QLatin1String("-") ? m_menu->addSeparator()
                                                        : m_menu->addAction(item.caption);
        a->setObjectName(QStringLiteral("mnuRightClick1_%1").arg(i));
        a->setVisible(item.visible);
        a->setEnabled(item.enabled);
        actions.append(a);
    }
    QAction *chosen = m_menu->exec(QCursor::pos());
    const int index = int(actions.indexOf(chosen));
    if (index < 0)
        return;
    ui::runCommand(QStringLiteral("mnuRightClick1_Click"),
                   [&logic, index] { logic.mnuRightClick1_Click(index); });
    // A command that ends in a window of its own leaves the pointer to it; none keeps it busy.
    ui::restorePointer();
}

void ContextMenu::InteropMenuStrip(const QString &key)
{
    ContextMenuLogic logic(services());
    logic.InteropMenuStrip(key);
    ui::restorePointer();
}

void ContextMenu::runEditFind(const QString &findKey)
{
    ContextMenuLogic logic(services());
    ui::runCommand(QStringLiteral("mnuRightClick1_Click"),
                   [&logic, &findKey] { logic.runEditFind(findKey); });
    ui::restorePointer();
}

} // namespace quiv::desk
