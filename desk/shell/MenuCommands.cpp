#include "desk/shell/MenuCommands.h"

#include "platform/ui/UpdateLock.h"

#include <QCoreApplication>

namespace quiv::desk {

void MenuCommands::add(const QString &key, Action action)
{
    m_actions.insert(key, std::move(action));
    m_enabled.remove(key);
}

void MenuCommands::add(const QString &key, Action action, std::function<bool()> enabled)
{
    m_actions.insert(key, std::move(action));
    m_enabled.insert(key, std::move(enabled));
}

void MenuCommands::addPrefix(const QString &prefix, KeyAction action)
{
    m_prefixes.append({prefix, std::move(action)});
}

const MenuCommands::KeyAction *MenuCommands::prefixAction(const QString &key) const
{
    for (const auto &p : m_prefixes)
        if (key.startsWith(p.first, Qt::CaseSensitive))
            return &p.second;
    return nullptr;
}

bool MenuCommands::has(const QString &key) const
{
    if (m_actions.contains(key)) {
        const auto on = m_enabled.constFind(key);
        return on == m_enabled.cend() || !on.value() || on.value()();
    }
    return prefixAction(key);
}

bool MenuCommands::run(const QString &key) const
{
    const auto it = m_actions.constFind(key);
    const KeyAction *family = it == m_actions.cend() ? prefixAction(key) : nullptr;
    if (it == m_actions.cend() && !family)
        return false;
    // A menu entry's menus have closed by now, but the window system's requests to draw where
    // they were are still waiting; once the lock holds they would be dropped, and a command that
    // shows a modal window would leave the closed menus standing over the window until that
    // window closes. Input waits, so no other command starts in between.
    if (m_window && m_window->isVisible() && m_window->updatesEnabled()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        m_window->repaint();
    }
    const ui::UpdateLock lock(m_window);
    if (family)
        (*family)(key);
    else
        (*it)();
    return true;
}

} // namespace quiv::desk
