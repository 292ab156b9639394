#pragma once

#include "desk/common/ClientContextFwd.h"
#include "desk/common/FormControlsFwd.h"
#include "desk/finance/cash/FinanceChargeLogic.h"
#include "grid/GridFwd.h"

#include <QWidget>

#include <QDate>

#include <array>

namespace quiv::desk::finance::cash {

// "Finance Charges": calculates the charges of overdue balances and turns them into orders.
class frmFinanceCharge : public QWidget
{
public:
    frmFinanceCharge(common::ClientContext &context, FinanceChargeServices s,
                     QWidget *parent = nullptr);

    // The commands after the bar's shared ones (common::RecordCommand up to UnDo).
    enum Command { kGenerate = 4, kPrintRegister = 5, kCommands = 6 };
    void cmdAction_Click(int index);
    FinanceChargeLogic &logic() { return m_logic; }
    QString gridMode() const { return m_mode; }
    QString gridCaption() const;
    QPushButton *button(int index) const { return cmdAction[index]; }

    std::array<QLineEdit *, 3> txtFields{};
    QDateEdit *dtpFields = nullptr;
    QCheckBox *chkExisting = nullptr;
    // The due date instead of the pickup date; the window never shows it.
    QCheckBox *chkDueDate = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    // What the boxes held at the last New Process or calculation: UnDo puts it back.
    struct Inputs
    {
        QDate asOf;
        QString rate, minimum, days;
        bool existing = false;
        bool operator==(const Inputs &) const = default;
    };
    Inputs inputs() const;
    void keepInputs(bool calculated);
    void UnDo();
    void updateUnDo();

    void New_Process();
    void Load_GeneratedGrid();
    void openOrder();
    // The context menu of the active row's agency.
    void agencyMenu();

    // The client the window was made for: the report and folder of its user.
    common::ClientContext &m_context;
    FinanceChargeLogic m_logic;
    QString m_mode;
    Inputs m_kept;
    bool m_keptCalculation = false; // the kept inputs are those of a calculation not generated
    bool m_restoring = false;
    QLabel *m_percent = nullptr;
    QLabel *m_gridCaption = nullptr; // what the grid lists: the calculation or the orders
    std::array<QPushButton *, kCommands> cmdAction{};
    grid::GridView *gridOpen = nullptr;
};

} // namespace quiv::desk::finance::cash
