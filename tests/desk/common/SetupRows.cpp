/*
 * Lets a test fill setup tables through the logic of the Setup windows instead of by SQL, so the
 * rows go through the form's own editing and saving. Both entry points open the form for a
 * catalogue key, settle on a row, type the cells in the order given and save once. A failed ASSERT
 * leaves only the helper, so the calling test runs on after it.
 */
#include "tests/desk/common/SetupRows.h"

#include "console/setup/CodeFormLogic.h"
#include "console/setup/SetupCatalogue.h"

#include <gtest/gtest.h>

#include <memory>

namespace quiv::test {

namespace {

std::string shownBy(const ScriptedDialogs &dialogs)
{
    return dialogs.texts().join(QLatin1Char('|')).toStdString();
}

// The window of a catalogue key as the administrator opens it.
std::unique_ptr<console::setup::CodeFormLogic>
openSetup(clsDataServer &data, ScriptedDialogs &dialogs, const QString &key)
{
    console::setup::SetupServices s;
    s.data = &data;
    s.dialogs = &dialogs;
    s.userName = QStringLiteral("admin");
    s.printers = [] { return QStringList{QStringLiteral("dock")}; };
    s.journal = [](const QString &) {};
    // The key is checked with EXPECT, since ASSERT cannot be used in a function that returns a
    // value; the form is returned even if the key is not configured.
    auto form = std::make_unique<console::setup::CodeFormLogic>(s);
    EXPECT_TRUE(console::setup::configureCodeForm(*form, key));
    return form;
}

// The first-band row whose column holds the value, chosen as the user chooses it; invalid when
// there is none.
QModelIndex choose(grid::EditableTreeModel &g, const QString &column, const QString &value)
{
    // The match ignores case and the first one wins, so 'ret' finds 'RET'; rows of other bands are
    // passed over.
    for (const QModelIndex &row : g.allRows())
        if (g.bandOf(row) == 0
            && g.value(row, column).toString().compare(value, Qt::CaseInsensitive) == 0) {
            g.setActiveRow(row);
            g.setSelectedRows({row});
            return row;
        }
    return {};
}

void typeAndSave(console::setup::CodeFormLogic &form, const QModelIndex &row,
                 const QList<std::pair<QString, Variant>> &cells, const ScriptedDialogs &dialogs)
{
    grid::EditableTreeModel &g = form.grid();
    // A refused edit does not stop the loop, so one run reports all refused cells before the save
    // is tried.
    for (const auto &[column, value] : cells)
        EXPECT_TRUE(g.editValue(row, column, value)) << column.toStdString() << shownBy(dialogs);
    EXPECT_TRUE(form.saveStep()) << shownBy(dialogs);
    EXPECT_FALSE(form.writeFailed()) << shownBy(dialogs);
}

} // namespace

void addInSetup(clsDataServer &data, ScriptedDialogs &dialogs, const QString &key,
                const QList<std::pair<QString, Variant>> &cells, const QString &parentColumn,
                const QString &parent)
{
    SCOPED_TRACE(key.toStdString());
    const auto form = openSetup(data, dialogs, key);
    grid::EditableTreeModel &g = form->grid();
    if (parentColumn.isEmpty()) {
        form->cmdAction_Click(2); // New
    } else {
        ASSERT_TRUE(choose(g, parentColumn, parent).isValid()) << parent.toStdString();
        form->cmdAction_Click(4); // New Code
    }
    // The command leaves the row it added active; that is the one to type in.
    const QModelIndex row = g.activeRow();
    ASSERT_TRUE(row.isValid()) << shownBy(dialogs);
    typeAndSave(*form, row, cells, dialogs);
}

void changeInSetup(clsDataServer &data, ScriptedDialogs &dialogs, const QString &key,
                   const QString &column, const QString &value,
                   const QList<std::pair<QString, Variant>> &cells)
{
    SCOPED_TRACE(key.toStdString());
    const auto form = openSetup(data, dialogs, key);
    const QModelIndex row = choose(form->grid(), column, value);
    ASSERT_TRUE(row.isValid()) << value.toStdString();
    typeAndSave(*form, row, cells, dialogs);
}

} // namespace quiv::test
