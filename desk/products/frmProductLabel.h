#pragma once

#include "desk/common/EntryForm.h"
#include "desk/common/FormControlsFwd.h"
#include "desk/products/ProductLabelLogic.h"

#include <array>

namespace quiv::desk::products {

// "Product Information Label": the label texts and options of one product and its tag printing.
// Layout and wiring only; ProductLabelLogic does the work.
class frmProductLabel : public common::EntryForm
{
    Q_OBJECT
public:
    explicit frmProductLabel(common::Services services, QWidget *parent = nullptr);

    ProductLabelLogic &logic() { return m_logic; }
    // Opens the product's label; false when the window must not be shown.
    bool Pop_frmForm(long productID);

    QLineEdit *txtHeader = nullptr;
    QPlainTextEdit *txtDetail1 = nullptr;
    QPlainTextEdit *txtDetail2 = nullptr;
    QLineEdit *txtQuantity = nullptr;
    QComboBox *cmbPrinter = nullptr;
    std::array<QCheckBox *, 6> chkFields{};

private:
    common::EntryLogic &entryLogic() override { return m_logic; }
    void refresh() override;
    void pull() override;
    After command(int index) override;
    bool unload() override;
    void applyFocus();

    ProductLabelLogic m_logic;
    bool m_filling = false;
};

} // namespace quiv::desk::products
