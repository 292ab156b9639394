#pragma once

#include "desk/common/ClientContextFwd.h"
#include "desk/common/FormControlsFwd.h"
#include "desk/lists/SearchLogic.h"
#include "desk/products/transform/TransformLogic.h"
#include "grid/GridFwd.h"

#include <QWidget>

#include <array>

namespace quiv::desk {
struct OpenRequest;
}

namespace quiv::desk::products::transform {

// "Transform / Move  Product": the FROM stock on the left, the TO product and location on the
// right. Layout and wiring only; TransformLogic does the work. One window at a time.
class frmProductTransform : public QWidget
{
    Q_OBJECT
public:
    explicit frmProductTransform(TransformLogic::Services services, long warehouseID,
                                 QWidget *parent = nullptr);

    // The open window, made with the client's services when there is none.
    static frmProductTransform *instance(common::ClientContext &context, bool *made = nullptr);
    TransformLogic &logic() { return m_logic; }
    // Opening for a replenishment row; false when the window must not be shown.
    bool Pop_frmForm(const OpenRequest &request);
    // The window became the active one.
    void Form_Activate();

    std::array<QLineEdit *, 20> txtFields{};
    std::array<QComboBox *, 5> cmbFields{};
    std::array<QComboBox *, 3> cmbFields2{}; // [2]: the FROM product
    std::array<QCheckBox *, 6> chkFields{};
    std::array<QRadioButton *, 3> Option1{};
    std::array<QPushButton *, 4> cmdAction{};
    QDateEdit *dtpFields0 = nullptr;
    grid::GridView *gridProduct = nullptr;
    QLabel *sourceLabel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void build();
    void wire();
    // Runs a handler of the logic inside the command guard, then shows what it left.
    void run(const QString &name, const std::function<void()> &handler);
    void toWidgets();
    void showGrid();
    void placeGrid();
    void applyFocus();
    void gridKey(QKeyEvent *key, bool &handled);
    void chooseGridRow();
    QWidget *control(const QString &name) const;

    TransformLogic m_logic;
    grid::clsExtendedMatching *m_typeAhead = nullptr;
    lists::GridFind m_find;
    std::array<int, 5> m_generation{-1, -1, -1, -1, -1};
    int m_fromGeneration = -1;
    QList<QLabel *> m_palletLabels;
    QList<QLabel *> m_tiHiLabels;
    QLabel *m_vapLabel = nullptr;
    bool m_busy = false;
    QObject *m_subWindow = nullptr;
};

} // namespace quiv::desk::products::transform
