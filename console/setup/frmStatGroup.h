#pragma once

#include "client/EntryWindow.h"
#include "console/setup/StatGroupLogic.h"

#include <QWidget>

#include <array>

class QPushButton;

namespace quiv::grid {
class EditableTreeView;
}

namespace quiv::console::setup {

// "Agency Stat Groups": the button band over the groups and their lines. Layout and wiring only.
class frmStatGroup : public client::EntryWindow<QWidget>
{
    Q_OBJECT

public:
    explicit frmStatGroup(SetupServices services, QWidget *parent = nullptr);

    StatGroupLogic &logic() { return m_logic; }
    void refresh();

    grid::EditableTreeView *gridOpen = nullptr;
    std::array<QPushButton *, StatGroupLogic::kButtons> cmdAction{};

protected:
    void closing() override;

private:
    void cmdAction_Click(int index);

    StatGroupLogic m_logic;
};

} // namespace quiv::console::setup
