#pragma once

#include "desk/common/FormControlsFwd.h"
#include "desk/common/SelectedForm.h"
#include "desk/receiving/transfer/TransferLogic.h"
#include "grid/GridFwd.h"

#include <array>

namespace quiv::desk::receiving::transfer {

// "Warehouse Transfer": the header of one transfer, the stock of the from-warehouse below and the
// lines of the transfer above it. Layout and wiring only; TransferLogic does the work. One
// window serves every transfer.
class frmLogTransfer : public common::ClosingForm<TransferLogic>
{
    Q_OBJECT
public:
    explicit frmLogTransfer(TransferLogic::Services services, QWidget *parent = nullptr);

    bool Pop_frmForm(const OpenRequest &request);
    // Double-click or Enter on a row of the stock grid, double-click on a line.
    void gridFrom_Open();
    void gridList_Open();

    std::array<QComboBox *, 3> cmbFields{};
    std::array<QLineEdit *, 4> txtFields{};
    std::array<QCheckBox *, 2> chkFields{};
    QLabel *lblPallets = nullptr;
    grid::GridView *gridFrom = nullptr;
    grid::GridView *gridList = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh() override;
    void pull() override;
    After command(int index) override;
    // A step of the user's, not one of the window's own filling.
    void run(const QString &name, const std::function<void()> &command);

    bool m_filling = false;
    int m_boundGeneration = -1;
    grid::clsExtendedMatching *m_typeAhead = nullptr;
};

} // namespace quiv::desk::receiving::transfer
