#pragma once

#include <QHash>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace quiv::desk {

// The menu keys' commands (Menu_Command). The main window handles its own File, Edit, View,
// Window, Help and find keys and hands every other key here; so does the menu tree for a clicked
// leaf. The folder that builds a key's window registers the key's action; a key nobody
// registered has no command yet and its menu entry is greyed.
class MenuCommands
{
public:
    using Action = std::function<void()>;
    // A command for a family of keys, given the whole key ("mnuQuery" + query number).
    using KeyAction = std::function<void(const QString &key)>;

    // The prefix of the user-query keys: a key no fixed command matches and that begins with it
    // goes whole to the user queries.
    static inline const QString kUserQueryPrefix = QStringLiteral("mnuQuery");

    void add(const QString &key, Action action);
    // A command that can be off for a while (its menu entry greyed while `enabled` is false).
    void add(const QString &key, Action action, std::function<bool()> enabled);
    // Keys beginning with `prefix` (case counts) that have no command of their own.
    void addPrefix(const QString &prefix, KeyAction action);
    // Keys are compared whole and exactly. False too for a command that is off now.
    bool has(const QString &key) const;
    // Runs the key's command with the main window's drawing stopped until it returns, also when
    // it fails (its exception goes on to the caller), the window drawn afresh just before: false
    // when the key has none.
    bool run(const QString &key) const;

    // The window whose drawing a command stops: the main window sets itself when it is made;
    // none, no drawing stops.
    void setLockedWindow(QWidget *window) { m_window = window; }

private:
    const KeyAction *prefixAction(const QString &key) const;

    QHash<QString, Action> m_actions;
    QHash<QString, std::function<bool()>> m_enabled;
    QList<QPair<QString, KeyAction>> m_prefixes;
    QPointer<QWidget> m_window;
};

} // namespace quiv::desk
