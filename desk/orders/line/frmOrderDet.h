#pragma once

#include "desk/common/FormControlsFwd.h"
#include "desk/common/LogicForm.h"
#include "desk/orders/line/OrderDetLogic.h"

#include <array>
#include <memory>

class QKeyEvent;
class QModelIndex;

namespace quiv::grid {
class RecordsetModel;
class TypeAheadRows;
class clsExtendedMatching;
} // namespace quiv::grid

namespace quiv::desk::orders::line {

// "Maintain Order Detail": the widgets of one order line over OrderDetLogic. The order form
// opens it by name ("frmOrderDet") with PassSelected ("NewOrderDet" or the line's key) and the
// Pass values "PassSelectedOrder" and "PassSelectedWarehouse", and shows it modally.
class frmOrderDet : public common::LogicForm<OrderDetLogic>
{
    Q_OBJECT
    // The line's key, for the main window's context menu.
    Q_PROPERTY(qlonglong PassSelected READ passSelected)

public:
    explicit frmOrderDet(OrderDetLogic::Services services, QWidget *parent = nullptr);
    ~frmOrderDet() override;

    // Pop_frmForm with the Pass values of the request; false when it must not be shown.
    bool open(const Variant &selected, const Variant &order, const Variant &warehouse);

    // Controls, by their roles, for the window's own wiring and for tests.
    QLineEdit *productBox() const { return m_product; }
    QLineEdit *quantityBox() const { return m_txt[kQuantity]; }
    QLineEdit *serviceFeeBox() const { return m_txt[kServiceFee]; }
    QLineEdit *unitPriceBox() const { return m_txt[kUnitPrice]; }
    QLineEdit *weightBox() const { return m_txt[kWeight]; }
    QLineEdit *weightPerUnitBox() const { return m_txt[kWeightPerUnit]; }
    QPlainTextEdit *notesBox() const { return m_notes; }
    QLabel *noticeLabel() const { return m_notice; }
    QTableWidget *quickEntry() const { return m_quick; }
    QTabWidget *tabs() const { return m_tabs; }
    QTableView *pieces() const { return m_pieces; }
    qlonglong passSelected() const { return m_logic.lineKey(); }
    // The keys of the line of the window shown now, for the main window's Find commands: its
    // product and category as the line's logic holds them, and the order's warehouse. False
    // while no line window is shown or no product is chosen in it.
    static bool shownLineProduct(long &productID, long &productCatID, long &warehouseID);
    // The receipt pieces list shown again (after the context command "AdjustLog").
    Q_INVOKABLE void refreshLogs()
    {
        const int page = m_logic.currentPage();
        if (page == 2 || page == 3 || page == 5)
            loadPieces(page);
    }
    // Pushes the logic's boxes into the widgets.
    void refresh() override;
    // The quick-entry grid: one row per product available to the order.
    void showQuickEntry(bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    // Puts the focus in the box a refused save names, when the clerk can type in it.
    void focusRefusedBox(const OrderDetLogic::FocusRequest &refused);
    void pull() override;
    After command(int index) override;
    bool unload() override;
    void activated() override;
    void loadLines();
    void openLine(long orderDetID);
    // The product box left (or Enter in it): the typed or scanned text brings its product in.
    void productLeft();
    // The quick-entry grid's steps; quickSave is false when a typed quantity was refused.
    bool quickSave(int row);
    void quickCellChanged(const QModelIndex &current, const QModelIndex &previous);
    void quickNextCell();
    bool quickKey(QKeyEvent *key);
    void loadQuickLayout();
    void saveQuickLayout();
    void pageChanged(int page);
    void loadPieces(int page);

    bool m_filling = false;
    std::array<QLineEdit *, 3> m_header{};
    QLineEdit *m_product = nullptr;
    QPushButton *m_pick = nullptr;
    QLabel *m_notice = nullptr;
    std::array<QLineEdit *, 8> m_txt{};
    QPlainTextEdit *m_notes = nullptr;
    std::array<QCheckBox *, 2> m_zero{};
    QLabel *m_weightLabel = nullptr, *m_eqLabel = nullptr;
    QTabWidget *m_tabs = nullptr;
    QTableView *m_lines = nullptr;
    grid::RecordsetModel *m_linesModel = nullptr;
    std::array<QLabel *, 8> m_facts{};
    std::array<QWidget *, 6> m_pages{};
    QTableView *m_pieces = nullptr;
    grid::RecordsetModel *m_piecesModel = nullptr;
    bool m_pageGuard = false;
    std::array<QLineEdit *, 10> m_totals{};
    QTableWidget *m_quick = nullptr;
    std::unique_ptr<grid::TypeAheadRows> m_quickRows;
    grid::clsExtendedMatching *m_matching = nullptr;
    bool m_quickFilling = false;
    bool m_quickSearch = false; // keys go to the type-ahead search
};

} // namespace quiv::desk::orders::line
