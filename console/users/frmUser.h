#pragma once

#include "client/EntryWindow.h"
#include "console/users/UserLogic.h"

#include <QWidget>

#include <array>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace quiv::console {

class NameChooser;
class ClientContext;
class WindowHost;

// "User Maintenance": the users of the current connection, one at a time. Its work is done by
// UserLogic; the widget shows the logic's values and hands edits and commands to it.
class frmUser : public client::EntryWindow<QWidget>
{
    Q_OBJECT

public:
    // Services default to the program's: servers, dialogs, signed-in user and connection.
    explicit frmUser(ClientContext &context, QWidget *parent = nullptr);
    explicit frmUser(UserLogic::Services services, QWidget *parent = nullptr);

    UserLogic &logic() { return m_logic; }

    // Loads the lists and shows the first user.
    void Form_Load();
    void cmdAction_Click(int index);

    QComboBox *cmbUserName = nullptr;
    QLineEdit *txtUserName = nullptr;
    QLineEdit *txtPassword = nullptr;
    QComboBox *cmbGroupID = nullptr;
    QComboBox *cmbWarehouse = nullptr;
    QLineEdit *txtFullName = nullptr;
    QLineEdit *txtEmail = nullptr;
    QLabel *lblSignInFailures = nullptr; // wrong passwords in a row, set back by a right one
    std::array<QCheckBox *, UserLogic::kFlags> chkFields{};
    std::array<QAction *, 4> cmdAction{};

protected:
    bool mayClose() override;

private:
    void build();
    void display();
    void closeWindow();

    UserLogic m_logic;
    NameChooser *m_name = nullptr;
    bool m_showing = false; // the widgets are being filled: their signals are not edits
};

// Opens "User Maintenance" in the main window, or brings the open one to the front.
void ShowUserMaintenance(WindowHost &host);

} // namespace quiv::console
