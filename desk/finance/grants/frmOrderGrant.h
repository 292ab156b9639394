#pragma once

#include "desk/common/FormControlsFwd.h"
#include "desk/finance/grants/OrderGrantLogic.h"

#include <QDialog>

#include <array>
#include <memory>

namespace quiv::grid {
class BandTreeModel;
class BandTreeView;
class GridView;
} // namespace quiv::grid

namespace quiv::desk::finance::grants {

// "Grant Application", modal over the order form: the order's lines (or misc charges) with the
// grants applied to them above, the grants open to the agency below, and the entry of one
// application. The order form opens it by name ("frmOrderGrant") with the Pass values
// "PassSelectedOrder" and "PassType" ("OrderDet" or "OrderMisc").
class frmOrderGrant : public QDialog
{
    Q_OBJECT

public:
    explicit frmOrderGrant(common::Services services, QWidget *parent = nullptr);
    ~frmOrderGrant() override;
    OrderGrantLogic &logic() { return m_logic; }

    // Reads the order and fills both grids; false when the order is not on file.
    bool Pop_frmForm(long orderID, const QString &type);
    // The command buttons: 0 close, 1 save, 2 remove all.
    void cmdAction_Click(int index);

    grid::BandTreeView *orderGrid() const { return m_orderView; }
    grid::GridView *grantGrid() const { return m_grants; }
    QLineEdit *amountBox() const { return m_txt[kGrantAmount]; }
    QComboBox *coversList() const { return m_covers; }

private:
    void refresh();
    void orderRowActivated(const QModelIndex &row);
    void grantRowActivated(int row);
    Variant listedBalance(long grantID) const;

    OrderGrantLogic m_logic;
    std::unique_ptr<grid::BandTreeModel> m_orderModel;
    grid::BandTreeView *m_orderView = nullptr;
    grid::GridView *m_grants = nullptr;
    std::array<QLineEdit *, 3> m_header{};
    std::array<QLineEdit *, 6> m_txt{};
    std::array<QLabel *, 6> m_labels{};
    QLabel *m_coversLabel = nullptr;
    QComboBox *m_covers = nullptr;
    bool m_loading = false;
};

} // namespace quiv::desk::finance::grants
