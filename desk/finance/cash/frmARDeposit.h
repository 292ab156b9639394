#pragma once

#include "desk/finance/cash/CashReceiptLogic.h"
#include "desk/shell/FormRegistry.h"

#include <QWidget>

#include <array>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quiv::grid {
class GridView;
}

namespace quiv::desk::finance::cash {

// "Cash Receipt": one check of one bank deposit and its distribution over the agency's invoices.
class frmARDeposit : public QWidget
{
public:
    explicit frmARDeposit(CashServices s, QWidget *parent = nullptr);

    bool Pop_frmForm(const OpenRequest &request);
    CashReceiptLogic &logic() { return m_logic; }

    enum Command { kSaveClose, kDelete, kNewCheck, kUnDo, kSearchGrid, kPrintSlip, kAutoApply,
                   kMiscCash, kCommands };
    void cmdAction_Click(int index);
    // Applies the check to what was typed in the invoice box (a reference, an order key,
    // "AUTO" or "MISC").
    void applyTyped();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void headerToLogic();
    void showCheck();
    void Show_Totals();
    void printSlip();

    CashReceiptLogic m_logic;
    std::array<QLineEdit *, 3> txtFields{};
    QLineEdit *m_agency = nullptr;
    QLabel *m_agencyName = nullptr;
    QDateEdit *m_date = nullptr;
    QLineEdit *m_invoice = nullptr;
    QLineEdit *m_amount = nullptr;
    QLabel *m_depositTotal = nullptr;
    QLabel *m_balance = nullptr;
    std::array<QPushButton *, kCommands> cmdAction{};
    grid::GridView *gridOpen = nullptr;
};

} // namespace quiv::desk::finance::cash
