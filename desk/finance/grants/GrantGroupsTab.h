#pragma once

#include "desk/common/Services.h"
#include "grid/GridFwd.h"

#include <QWidget>

#include <memory>

class QPushButton;

namespace quiv::desk::lists {
class UserDefinedGroupsTab;
}

namespace quiv::desk::finance::grants {

// The grant form's "User Defined Groups" tab: the groups linked to the grant with their dated
// values, read-only in place; links and values change through the user-defined field editor,
// and are deleted here.
class GrantGroupsTab : public QWidget
{
    Q_OBJECT

public:
    explicit GrantGroupsTab(common::Services services, QWidget *parent = nullptr);
    ~GrantGroupsTab() override;

    // Reads the grant's groups and values.
    void show(qint64 grantID);
    // Band 0: links a group; band 1: a dated entry under the active row's group.
    void add(int band);
    void openActive();
    void removeSelected();

    grid::EditableTreeModel &grid() { return *m_grid; }
    // frmGrantTab7.ugd in the user's folder.
    QString layoutFile() const;
    grid::EditableTreeView *gridOpen = nullptr;
    QPushButton *addGroupButton = nullptr;
    QPushButton *addEntryButton = nullptr;

private:
    void requery();

    common::Services m_s;
    std::unique_ptr<grid::EditableTreeModel> m_grid;
    std::unique_ptr<lists::UserDefinedGroupsTab> m_groups;
    qint64 m_grantID = 0;
    bool m_binding = false;
};

} // namespace quiv::desk::finance::grants
