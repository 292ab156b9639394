#pragma once

#include "client/EntryWindow.h"
#include "console/setup/CodeFormLogic.h"
#include "grid/GridFwd.h"

#include <QWidget>

#include <array>

class QPushButton;

namespace quiv::console::setup {

// "Code Maintenance": the button band over the editable grid of one setup table. Layout and
// wiring only; CodeFormLogic holds the rest.
class frmCode : public client::EntryWindow<QWidget>
{
    Q_OBJECT

public:
    explicit frmCode(SetupServices services, QWidget *parent = nullptr);
    ~frmCode() override;

    CodeFormLogic &logic() { return m_logic; }
    // Shows the logic's caption and buttons.
    void refresh();
    // The designed least size of the window, in pixels.
    static QSize leastSize();

    grid::EditableTreeView *gridCode = nullptr;
    std::array<QPushButton *, CodeFormLogic::kButtons> cmdAction{};

protected:
    bool mayClose() override;
    bool event(QEvent *event) override;

private:
    void build();
    void cmdAction_Click(int index);

    CodeFormLogic m_logic;
    grid::clsExtendedMatching *m_matching = nullptr;
};

} // namespace quiv::console::setup
