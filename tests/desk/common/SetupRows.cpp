#include "tests/desk/common/SetupRows.h"

#include "console/setup/CodeFormLogic.h"
#include "console/setup/SetupCatalogue.h"

#include <gtest/gtest.h>

namespace quiv::test {

void addInSetup(clsDataServer &data, ScriptedDialogs &dialogs, const QString &key,
                const QList<std::pair<QString, Variant>> &cells, const QString &parentColumn,
                const QString &parent)
{
    SCOPED_TRACE(key.toStdString());
    const auto shown = [&dialogs] { return dialogs.texts().join(QLatin1Char('|')).toStdString(); };
    console::setup::SetupServices s;
    s.data = &data;
    s.dialogs = &dialogs;
    s.userName = QStringLiteral("admin");
    s.printers = [] { return QStringList{QStringLiteral("dock")}; };
    s.journal = [](const QString &) {};
    console::setup::CodeFormLogic form(s);
    ASSERT_TRUE(console::setup::configureCodeForm(form, key));
    grid::EditableTreeModel &g = form.grid();
    if (parentColumn.isEmpty()) {
        form.cmdAction_Click(2);
    } else {
        QModelIndex under;
        for (const QModelIndex &row : g.allRows())
            if (g.bandOf(row) == 0
                && g.value(row, parentColumn).toString().compare(parent, Qt::CaseInsensitive) == 0)
                under = row;
        ASSERT_TRUE(under.isValid()) << parent.toStdString();
        g.setActiveRow(under);
        g.setSelectedRows({under});
        form.cmdAction_Click(4);
    }
    const QModelIndex row = g.activeRow();
    ASSERT_TRUE(row.isValid()) << shown();
    for (const auto &[column, value] : cells)
        EXPECT_TRUE(g.editValue(row, column, value)) << column.toStdString() << shown();
    EXPECT_TRUE(form.saveStep()) << shown();
    EXPECT_FALSE(form.writeFailed()) << shown();
}

} // namespace quiv::test
