#pragma once

#include "console/users/MenuGroupLogic.h"

#include <QWidget>

#include <array>

class QAction;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace quiv::console {

class NameChooser;
class ClientContext;
class WindowHost;

// "Menu Group Maintenance": what each menu group of the current connection may use. Its work
// is done by MenuGroupLogic; the lists are read again whenever the window becomes active.
class frmMenuGroup : public QWidget
{
    Q_OBJECT

public:
    explicit frmMenuGroup(ClientContext &context, QWidget *parent = nullptr);
    explicit frmMenuGroup(MenuGroupLogic::Services services, QWidget *parent = nullptr);

    MenuGroupLogic &logic() { return m_logic; }

    void Form_Activate();
    void cmdAction1_Click(int index);
    void cmdAction_Click(int index);

    QComboBox *cmbGroupID = nullptr;
    QLineEdit *txtGroupID = nullptr;
    QListWidget *lstAvailMenus = nullptr;
    QListWidget *lstMenus = nullptr;
    std::array<QPushButton *, 4> cmdAction1{};
    std::array<QAction *, 3> cmdAction{}; // [1] "Delete Group", [2] "New Group"

private:
    void build();
    void display();

    MenuGroupLogic m_logic;
    NameChooser *m_group = nullptr;
    bool m_showing = false;
};

// Opens "Menu Group Maintenance" in the main window, or brings the open one to the front.
void ShowMenuGroups(WindowHost &host);

} // namespace quiv::console
