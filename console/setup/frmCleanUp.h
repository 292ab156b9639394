#pragma once

#include "console/setup/CleanUpLogic.h"

#include <QWidget>

#include <array>

class QComboBox;
class QListWidget;
class QPushButton;

namespace quiv::console::setup {

// "Clean Up Codes": the two lists with the move buttons between them, the target box and
// "Process". Layout and wiring only.
class frmCleanUp : public QWidget
{
    Q_OBJECT

public:
    explicit frmCleanUp(SetupServices services, QWidget *parent = nullptr);

    CleanUpLogic &logic() { return m_logic; }
    void showLists();

    QComboBox *cmbCodeToChange = nullptr;
    QListWidget *lstAvailableCodes = nullptr;
    QListWidget *lstCodesToChange = nullptr;
    QComboBox *cmbChangeTo = nullptr;
    std::array<QPushButton *, 5> cmdAction1{};

private:
    void cmdAction1_Click(int index);

    CleanUpLogic m_logic;
};

} // namespace quiv::console::setup
