#pragma once

#include "console/users/MenuLogic.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <array>

class QAction;
class QTableView;

namespace quiv::console {

class ClientContext;
class WindowHost;

// The catalogue rows as an editable table over MenuLogic.
class MenuModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit MenuModel(MenuLogic &logic, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void refresh();

private:
    MenuLogic &m_logic;
};

// "Menu Maintenance": the menu catalogue in one editable grid. A row is written when the grid
// leaves it or on "&Save and Close" and "New Menu".
class frmMenu : public QWidget
{
    Q_OBJECT

public:
    explicit frmMenu(ClientContext &context, QWidget *parent = nullptr);
    explicit frmMenu(MenuLogic::Services services, QWidget *parent = nullptr);

    MenuLogic &logic() { return m_logic; }

    void Form_Load();
    void cmdAction_Click(int index);

    QTableView *gridMenu = nullptr;
    std::array<QAction *, 4> cmdAction{};

private:
    void build();
    int activeRow() const;
    void setActiveRow(int row);

    MenuLogic m_logic;
    MenuModel *m_model = nullptr;
    bool m_moving = false;
};

// Opens "Menu Maintenance" in the main window, or brings the open one to the front.
void ShowMenuMaintenance(WindowHost &host);

} // namespace quiv::console
