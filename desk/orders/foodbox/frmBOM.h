#pragma once

#include "desk/common/FormControlsFwd.h"
#include "desk/common/SelectedForm.h"
#include "desk/orders/foodbox/BOMLogic.h"
#include "grid/GridFwd.h"

#include <array>

namespace quiv::desk::orders::foodbox {

// "Bill of Materials Maintenance": the parent product's reference and name, the command bar and
// the two-level grid of lines and component choices. Layout and wiring only; BOMLogic does the
// work. One window serves every bill.
class frmBOM : public common::SelectedForm<BOMLogic>
{
    Q_OBJECT
public:
    explicit frmBOM(BOMLogic::Services services, QWidget *parent = nullptr);

    std::array<QLineEdit *, kBOMTexts> txtFields{};
    grid::EditableTreeView *gridBOM = nullptr;
    QPushButton *cmdAddLine = nullptr;
    QPushButton *cmdAddProduct = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh() override;
    void pull() override;
    After command(int index) override;
    // Adds a row through the logic and opens its first cell for typing.
    void addRow(bool choice);

    bool m_filling = false;
    QObject *m_headerArea = nullptr; // the grid header's viewport, watched for drags
    bool m_headerHeld = false;    // a mouse button is down on the grid's header
    bool m_widthsChanged = false; // the user resized a column while it was
};

} // namespace quiv::desk::orders::foodbox
