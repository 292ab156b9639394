#pragma once

#include "desk/common/ClientContextFwd.h"
#include "desk/common/FormControlsFwd.h"
#include "desk/finance/cash/CashReceiptLogic.h"
#include "desk/shell/FormRegistry.h"
#include "grid/GridFwd.h"

#include <QWidget>

#include <array>

class QMdiSubWindow;

namespace quiv::desk::finance::cash {

// "Cash Receipt": one check of one bank deposit and its distribution over the agency's invoices.
class frmARDeposit : public QWidget
{
public:
    frmARDeposit(common::ClientContext &context, CashServices s, QWidget *parent = nullptr);

    bool Pop_frmForm(const OpenRequest &request);
    CashReceiptLogic &logic() { return m_logic; }

    // The commands after the bar's shared ones (common::RecordCommand up to Search Grid).
    enum Command { kPrintSlip = 5, kAutoApply = 6, kMiscCash = 7, kCommands = 8 };
    void cmdAction_Click(int index);
    // "&Add Disbursement": a new row of the distribution, its invoice cell open for typing.
    void addDisbursement(bool miscCash = false);
    // The agency box is left: the look-up, or misc cash when it is empty.
    void agencyLookup();
    // "Find Invoice": true when the check has its agency; otherwise the invoice's agency is
    // taken and the agency box gets the focus.
    bool agencyChosen(long agencyID);
    // Where the grid's layout is kept (written, never read back).
    QString layoutFile() const;

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void headerToLogic();
    void closeWindow();
    // The grid's edit is taken and a new row written; false keeps the user in the row.
    bool commitGrid();
    void gridKey(int character);
    // The rules of a header box the user left.
    void leftBox(QWidget *box);
    void showCheck();
    // A new check starts where the clerk types first: the reference of a new deposit, with its
    // default selected so typing replaces it, else the agency.
    void focusFirstBox();
    void Show_Totals();
    // The totals as the check stands, without reading the header boxes.
    void refreshTotals();
    void printSlip();
    // The user went to another window: a changed check that does not balance says so, and the
    // user goes all the same.
    void leave();

    // The client the window was made for: the report and folder of its user.
    common::ClientContext &m_context;
    CashReceiptLogic m_logic;
    std::array<QLineEdit *, 3> txtFields{};
    QLineEdit *m_agency = nullptr;
    QLabel *m_agencyName = nullptr;
    QDateEdit *m_date = nullptr;
    QLabel *m_depositTotal = nullptr;
    QLabel *m_balance = nullptr;
    std::array<QPushButton *, kCommands> cmdAction{};
    grid::EditableTreeView *gridOpen = nullptr;
    QMdiSubWindow *m_hooked = nullptr;
    bool m_leaving = false;
};

} // namespace quiv::desk::finance::cash
