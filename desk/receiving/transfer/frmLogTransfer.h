#pragma once

#include "desk/receiving/transfer/TransferLogic.h"
#include "desk/shell/FormRegistry.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quiv::grid {
class GridView;
class clsExtendedMatching;
} // namespace quiv::grid

namespace quiv::desk::receiving::transfer {

// "Warehouse Transfer": the header of one transfer, the stock of the from-warehouse below and the
// lines of the transfer above it. Layout and wiring only; TransferLogic does the work. One
// window serves every transfer.
class frmLogTransfer : public QWidget
{
    Q_OBJECT
public:
    explicit frmLogTransfer(TransferLogic::Services services, QWidget *parent = nullptr);

    static frmLogTransfer *instance();
    TransferLogic &logic() { return m_logic; }
    bool Pop_frmForm(const OpenRequest &request);
    void cmdAction_Click(int index);
    // Double-click or Enter on a row of the stock grid, double-click on a line.
    void gridFrom_Open();
    void gridList_Open();

    std::array<QComboBox *, 3> cmbFields{};
    std::array<QLineEdit *, 4> txtFields{};
    std::array<QCheckBox *, 2> chkFields{};
    std::array<QPushButton *, 8> cmdAction{};
    QLabel *lblPallets = nullptr;
    grid::GridView *gridFrom = nullptr;
    grid::GridView *gridList = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void toWidgets();
    void fromWidgets();
    void run(const std::function<void()> &command);

    TransferLogic m_logic;
    bool m_filling = false;
    int m_boundGeneration = -1;
    grid::clsExtendedMatching *m_typeAhead = nullptr;
};

} // namespace quiv::desk::receiving::transfer
