#pragma once

#include "desk/shell/MenuTreeLogic.h"

#include <QWidget>

class QStandardItemModel;
class QTreeView;
class QModelIndex;

namespace quiv::desk {

// The menu tree ("Menu Tree"): the user's menu entries as a collapsible outline. A click on an
// entry with entries beneath it opens or closes it, a click or Enter on a leaf runs its key; a
// double click on the caption opens every level, the next closes them all.
class frmTree : public QWidget
{
    Q_OBJECT

public:
    explicit frmTree(MenuTreeLogic::Services services, QWidget *parent = nullptr);

    // Reads the user's entries; raises the system server's error when the statement fails.
    void load();
    // Shows the entries of the tree (a parent before its children).
    void setNodes(const QList<MenuNode> &nodes);

    QTreeView *treeMenu() const { return m_tree; }
    QStandardItemModel *model() const { return m_model; }
    MenuTreeLogic &logic() { return m_logic; }
    bool allExpanded() const { return m_allExpanded; }

    // What a click on a row does, and Enter.
    void activate(const QModelIndex &index);
    void toggleAll();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void widen(const QModelIndex &index, int sign);

    MenuTreeLogic m_logic;
    QTreeView *m_tree;
    QStandardItemModel *m_model;
    bool m_allExpanded = false;
    bool m_togglingAll = false;
};

} // namespace quiv::desk
