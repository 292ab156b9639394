#pragma once

#include "desk/products/phyinv/PhyInvLogic.h"

#include "desk/common/FormControlsFwd.h"
#include "desk/common/GridDialog.h"
#include "desk/lists/SearchLogic.h"
#include "grid/GridFwd.h"

#include <QPersistentModelIndex>

#include <array>

class QKeyEvent;
class QGroupBox;

namespace quiv::desk::products::phyinv {

// "Physical Inventory": the six steps of a warehouse count, the selection of step 2 and the
// grid of the count file. Layout and wiring only; PhyInvLogic does the work. Shown modally.
class frmPhyInv : public common::GridDialog
{
    Q_OBJECT
public:
    explicit frmPhyInv(PhyInvLogic::Services services, QWidget *parent = nullptr);

    PhyInvLogic &logic() { return m_logic; }
    void cmdAction_Click(int index);

    // The count grid's cells (view indexes): which input one takes, and a typed value stored.
    PhyInvLogic::CountCell cellKindAt(const QModelIndex &index) const;
    void storeCell(const QModelIndex &index, const QString &text);

    std::array<QComboBox *, 4> cmbFields{}; // From, TO, warehouse, category
    std::array<QPushButton *, 11> cmdAction{};
    std::array<QCheckBox *, 1> chkFields{};
    std::array<QRadioButton *, 8> Option1{};
    std::array<QRadioButton *, 3> Option2{};
    std::array<QRadioButton *, 3> Option3{};
    std::array<QLineEdit *, 1> txtFields{};
    std::array<QLabel *, 5> Label1{};
    QGroupBox *frmSelect = nullptr;
    QGroupBox *Frame1 = nullptr;
    QGroupBox *Frame2 = nullptr;

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *buildSteps();
    QWidget *buildSelection();
    int bindGrid(const QString &query, bool editable);
    PhyInvQueries::CountKey keyOfRow(int viewRow) const;
    void showStored(int viewRow, const PhyInvLogic::Stored &stored);
    void gridCellChanged(const QModelIndex &current, const QModelIndex &previous);
    QModelIndex nextInputCell(const QModelIndex &from, bool forward) const;
    void keepProductInView(const QModelIndex &cell);
    bool gridKey(QKeyEvent *key);
    void toWidgets();
    void fromWidgets();
    void applyFocus();

    PhyInvLogic m_logic;
    QWidget *m_selection = nullptr;          // everything above the grid's button row
    grid::FrozenColumns *m_frozen = nullptr; // the product, kept in view beside its count
    bool m_filling = false;
    bool m_binding = false;
    // The count or weight cell the user is in, and whether a value was stored in it since.
    QPersistentModelIndex m_entered;
    bool m_enteredStored = false;
    bool m_startingCell = false; // moving on from the cell the grid started on by itself
    bool m_storing = false;      // a typed value is being stored (or refused with a message)
    lists::GridFind m_find;
};

} // namespace quiv::desk::products::phyinv
