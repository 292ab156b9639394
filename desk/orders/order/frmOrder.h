#pragma once

#include "desk/common/FormControlsFwd.h"
#include "desk/common/SelectedForm.h"
#include "desk/lists/PickListLogic.h"
#include "desk/orders/order/OrderLogic.h"
#include "grid/GridFwd.h"

#include <array>

namespace quiv::desk::orders {

// "Order Entry": the header, the bar of commands, the totals row and eight tabs, two of them
// with header fields, six sharing one grid. One instance serves the whole run.
class frmOrder : public common::ClosingForm<OrderLogic>
{
    Q_OBJECT
    // The order on screen, read by the main window's context commands.
    Q_PROPERTY(qlonglong PassSelected READ passSelected)

public:
    explicit frmOrder(OrderLogic::Services services, QWidget *parent = nullptr);
    ~frmOrder() override;

    // Takes the opener's request and runs the opening; true when the form is to be shown.
    bool open(const OpenRequest &request);

    QLineEdit *txtFields(int index) const { return m_txt[index]; }
    QPlainTextEdit *notes() const { return m_notes; }
    QComboBox *cmbFields(int index) const { return m_cmb[index]; }
    QCheckBox *chkFields(int index) const { return m_chk[index]; }
    QDateTimeEdit *dtpFields(int index) const { return m_dtp[index]; }
    QLabel *status() const { return m_status; }
    QTabWidget *SSTab1() const { return m_tabs; }
    grid::EditableTreeView *grid() const { return m_grid; }
    QPushButton *addButton() const { return m_add; }

    // Shows the logic's values in the controls.
    void refresh() override;
    qlonglong passSelected() const { return m_logic.orderID(); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    After command(int index) override;
    void activated() override;
    void rightClick(QWidget *where) override;
    // The logic asked to close the form (a refused sign-in, an abandoned credit memo).
    After closingAsked();

    void build();
    QWidget *buildGeneral();
    QWidget *buildNotes();
    QLineEdit *line(int index, bool readOnly = false);
    QComboBox *combo(int index);
    QCheckBox *check(int index, const QString &caption);
    QDateTimeEdit *date(int index);
    QAbstractButton *button(int index);
    void tabChanged(int tab);
    void placeGrid();
    void applyFocus();
    // The agency box, left empty, lets the focus go only when the clerk leaves the window.
    bool agencyMayStayEmpty() const;
    void afterLogic();

    // Takes the shared pick list's choice while the form is open.
    lists::PickTarget m_pick{QStringLiteral("frmOrder"),
                             [this](const lists::PickWrite &w) {
                                 if (w.control != QLatin1String("cmbFields")
                                     || w.property != lists::PickWrite::Property::BoundValue)
                                     return false;
                                 const bool written =
                                     m_logic.pickListWrite(w.index, Variant(w.value));
                                 refresh();
                                 return written;
                             },
                             m_logic.entryServices().pickTargets};
    std::array<QLineEdit *, OrderLogic::kTexts> m_txt{};
    QPlainTextEdit *m_notes = nullptr;
    std::array<QComboBox *, OrderLogic::kCombos> m_cmb{};
    std::array<QCheckBox *, OrderLogic::kChecks> m_chk{};
    std::array<QDateTimeEdit *, OrderLogic::kDates> m_dtp{};
    QLabel *m_status = nullptr;
    QLabel *m_cashAndCarry = nullptr;
    QLabel *m_creditLimit = nullptr;
    QTabWidget *m_tabs = nullptr;
    QWidget *m_gridBox = nullptr;
    grid::EditableTreeView *m_grid = nullptr;
    QPushButton *m_add = nullptr;
    int m_shownTab = 0;
    bool m_filling = false;
};

} // namespace quiv::desk::orders
