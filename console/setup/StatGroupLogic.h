#pragma once

#include "console/setup/SetupServices.h"
#include "grid/EditableTreeModel.h"

#include <QString>

#include <array>
#include <functional>

namespace quiv::console::setup {

// "Agency Stat Groups" without its widgets: the statistics groups (codes of type AgStatGroup)
// with, under each, the statistic categories its agencies' surveys ask for, each line active or
// not.
class StatGroupLogic
{
public:
    static inline const QString kCaption = QStringLiteral("Agency Stat Groups");
    static constexpr int kButtons = 7;
    // The grid's layout, written when the window closes.
    static inline const QString kLayoutFile = QStringLiteral("StatGroup.ugd");

    struct View
    {
        std::function<void()> editActiveCell;
        std::function<void()> commitEdit;
    };

    explicit StatGroupLogic(SetupServices services);

    grid::EditableTreeModel &grid() { return m_grid; }
    void setView(View view) { m_view = std::move(view); }
    QString buttonCaption(int index) const;

    // Loading: the groups with every line, inactive ones too.
    void Form_Load();
    // Binds the grid with the current filter and builds the category list.
    void ShowStatGroups();
    bool hidingInactive() const { return !m_filter.isEmpty(); }

    // 0 New Group, 1 Add Stat, 2 Save and Close, 3 Delete, 4 Hide/Show Inactive, 5 Expand,
    // 6 Collapse. True when the window is to close.
    bool cmdAction_Click(int index);
    // Writes every pending row; false when one was refused.
    bool saveAll();
    // The active row is about to change: true cancels (its row could not be written).
    bool BeforeRowDeactivate();
    void DblClick(const QModelIndex &row);
    // The selected row's deletion after its checks; true when deleted.
    bool deleteSelected();

private:
    Dialogs &dlg() const;
    // The column that holds the row's code: the group's, or the category of a group's line.
    QString codeColumn(const QModelIndex &row) const;
    bool beforeCellUpdate(const QModelIndex &row, const QString &key, const Variant &value);
    // Writes a pending row; refused (false, and told) while it has no code.
    bool writeRow(const QModelIndex &row);
    void afterRowInsert(const QModelIndex &row);

    SetupServices m_s;
    grid::EditableTreeModel m_grid;
    View m_view;
    QString m_filter;
};

} // namespace quiv::console::setup
