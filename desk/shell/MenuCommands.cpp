#include "desk/shell/MenuCommands.h"

namespace quiv::desk {

MenuCommands &MenuCommands::instance()
{
    static MenuCommands commands;
    return commands;
}

void MenuCommands::add(const QString &key, Action action)
{
    m_actions.insert(key, std::move(action));
}

bool MenuCommands::has(const QString &key) const { return m_actions.contains(key); }

bool MenuCommands::run(const QString &key) const
{
    const auto it = m_actions.constFind(key);
    if (it == m_actions.cend())
        return false;
    (*it)();
    return true;
}

MenuCommandRegistration::MenuCommandRegistration(const QString &key, MenuCommands::Action action)
{
    MenuCommands::instance().add(key, std::move(action));
}

} // namespace quiv::desk
