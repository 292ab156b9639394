#pragma once

#include "desk/products/ProductLabelLogic.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace quiv::desk::products {

// "Product Information Label": the label texts and options of one product and its tag printing.
// Layout and wiring only; ProductLabelLogic does the work.
class frmProductLabel : public QWidget
{
    Q_OBJECT
public:
    explicit frmProductLabel(common::Services services, QWidget *parent = nullptr);

    ProductLabelLogic &logic() { return m_logic; }
    // Opens the product's label; false when the window must not be shown.
    bool Pop_frmForm(long productID);
    void cmdAction_Click(int index);

    QLineEdit *txtHeader = nullptr;
    QPlainTextEdit *txtDetail1 = nullptr;
    QPlainTextEdit *txtDetail2 = nullptr;
    QLineEdit *txtQuantity = nullptr;
    QComboBox *cmbPrinter = nullptr;
    std::array<QCheckBox *, 6> chkFields{};
    std::array<QPushButton *, 6> cmdAction{};

protected:
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void toWidgets();
    void fromWidgets();
    void applyFocus();

    ProductLabelLogic m_logic;
    bool m_filling = false;
    int m_busy = 0; // a command or a question of the window's own runs
};

} // namespace quiv::desk::products
