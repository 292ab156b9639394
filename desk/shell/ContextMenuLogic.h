#pragma once

#include "desk/shell/ContextCommands.h"

#include <QString>

#include <array>
#include <functional>
#include <vector>

namespace quiv::desk {

// One item of the shared pop-up menu.
struct ContextMenuItem
{
    QString caption; // "&" marks the access key; "-" is the separator
    QString tag;     // the command key of an option item
    bool visible = true;
    bool enabled = true;
};

// The shared context menu of the main window without widgets: which options a context offers
// and what a chosen item runs. Items 0 to 4 are fixed (Cut, Copy, Copy Grid Data to Excel,
// Paste, separator); items 5 to 20 are the sixteen option items a context fills.
class ContextMenuLogic
{
public:
    static constexpr int kItems = 21;
    static constexpr int kFirstOption = 5;

    explicit ContextMenuLogic(ContextServices services);

    const std::array<ContextMenuItem, kItems> &items() const { return mnuRightClick1; }
    ContextCommands &commands() { return m_commands; }

    // Fills the option items for a context name (compared exactly); any other name leaves only
    // the fixed items. An option whose command does not exist yet is shown greyed.
    void fill(const QString &context);
    // The Click of item `index`: the fixed keys go to the main window's standard commands, an
    // option runs the command key kept with it.
    void mnuRightClick1_Click(int index);
    // The interop grid's menu strip: its clipboard keys mapped to the standard ones, any other
    // key run as received.
    void InteropMenuStrip(const QString &key);
    // The items of the interop grid's menu strip over a list (its list key and key column),
    // without running anything: the four clipboard items under the strip's keys, a separator,
    // the options the pop-up menu offers for the list key, then the commands only the strip
    // has (the group e-mail of an agency or donor list, the completed reminders, a user query's
    // columns and membership fee). An item whose command is not there is greyed.
    std::vector<ContextMenuItem> interopStrip(const QString &listKey, const QString &keyColumn);
    // The Edit menu's find commands: the find key goes into item 5 and runs as its Click would,
    // without the menu showing.
    void runEditFind(const QString &findKey);

private:
    void setOption(int item, const char *caption, const char *key);

    ContextCommands m_commands;
    std::array<ContextMenuItem, kItems> mnuRightClick1;
};

// The interop strip's items for a list key and key column, from the main window's menu; empty
// before the main window has its menu.
std::vector<ContextMenuItem> interopStripItems(const QString &listKey, const QString &keyColumn);
void setInteropStripItemsHandler(
    std::function<std::vector<ContextMenuItem>(const QString &listKey, const QString &keyColumn)>
        handler);

} // namespace quiv::desk
