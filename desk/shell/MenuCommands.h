#pragma once

#include <QHash>
#include <QString>

#include <functional>

namespace quiv::desk {

// The menu keys' commands. The main window handles its own File, Edit, View, Window, Help and
// find keys and hands every other key here; so does the menu tree for a clicked leaf. The folder
// that builds a key's window registers the key's action; a key nobody registered has no command
// yet and its menu entry is greyed.
class MenuCommands
{
public:
    using Action = std::function<void()>;

    static MenuCommands &instance();

    void add(const QString &key, Action action);
    // Keys are compared whole and exactly.
    bool has(const QString &key) const;
    // Runs the key's command: false when the key has none.
    bool run(const QString &key) const;

private:
    QHash<QString, Action> m_actions;
};

// Registers a key at load time: `static const MenuCommandRegistration reg{"mnuMaintAgency", f};`.
struct MenuCommandRegistration
{
    MenuCommandRegistration(const QString &key, MenuCommands::Action action);
};

} // namespace quiv::desk
