#pragma once

#include "desk/finance/cash/FinanceChargeLogic.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quiv::grid {
class GridView;
}

namespace quiv::desk::finance::cash {

// "Finance Charges": calculates the charges of overdue balances and turns them into orders.
class frmFinanceCharge : public QWidget
{
public:
    explicit frmFinanceCharge(FinanceChargeServices s, QWidget *parent = nullptr);

    enum Command { kSaveClose, kDelete, kNewProcess, kGenerate, kPrintRegister, kCommands };
    void cmdAction_Click(int index);
    FinanceChargeLogic &logic() { return m_logic; }
    QString gridMode() const { return m_mode; }

    std::array<QLineEdit *, 3> txtFields{};
    QDateEdit *dtpFields = nullptr;
    QCheckBox *chkExisting = nullptr;
    // The due date instead of the pickup date; the window never shows it.
    QCheckBox *chkDueDate = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void New_Process();
    void Load_GeneratedGrid();
    void openOrder();
    // The context menu of the active row's agency.
    void agencyMenu();

    FinanceChargeLogic m_logic;
    QString m_mode;
    QLabel *m_percent = nullptr;
    std::array<QPushButton *, kCommands> cmdAction{};
    grid::GridView *gridOpen = nullptr;
};

} // namespace quiv::desk::finance::cash
