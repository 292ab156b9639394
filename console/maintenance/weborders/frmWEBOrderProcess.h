#pragma once

#include "client/EntryWindow.h"
#include "console/maintenance/weborders/WebOrderProcessLogic.h"

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;

namespace quiv::console::weborders {

// "Orvindale WEB Order Processing": the countdown, the status line and the one button that
// starts the cycles and, once they run, stops them. Layout and wiring only.
class frmWEBOrderProcess : public client::EntryWindow<QDialog>
{
    Q_OBJECT

public:
    explicit frmWEBOrderProcess(WebOrderProcessLogic::Services services, QWidget *parent = nullptr);

    WebOrderProcessLogic &logic() { return m_logic; }
    // False (after its message) when the window must not open.
    bool Form_Load();

    // 0: "Time To Next Cycle:", 1: the time left, 2: the status line.
    std::array<QLabel *, 3> Label1{};
    QPushButton *cmdAction = nullptr;

protected:
    bool mayClose() override;
    void closing() override;
    void reject() override;

private:
    void refresh();

    WebOrderProcessLogic m_logic;
};

// "&Process Orders": the window, modal over `parent`, until it closes.
void ShowWebOrderProcess(QWidget *parent, WebOrderProcessLogic::Services services);

} // namespace quiv::console::weborders
