#pragma once

#include "desk/common/FormControlsFwd.h"
#include "desk/common/SelectedForm.h"
#include "desk/donors/fooddrives/FoodDriveLogic.h"
#include "grid/GridFwd.h"

#include <array>

namespace quiv::desk::donors::fooddrives {

// "Food Drive Maintenance": the drive above, its receipts below, whose six container columns
// are the only cells that take input. Layout and wiring only; FoodDriveLogic does the work. One
// window serves every drive.
class frmFoodDrive : public common::ClosingForm<FoodDriveLogic>
{
    Q_OBJECT
public:
    explicit frmFoodDrive(FoodDriveLogic::Services services, QWidget *parent = nullptr);

    bool Pop_frmForm(const OpenRequest &request);
    // The Pass properties a list hands over, kept as they came.
    const OpenRequest &passed() const { return m_passed; }
    // A container count typed into a cell of the grid (view row, model column); false when it
    // was refused and the cell keeps its value.
    bool writeContainer(int viewRow, int column, const QString &text);
    bool isContainerColumn(int column) const; // a container count or an open weight
    bool isWeightColumn(int column) const;

    std::array<QLineEdit *, 2> txtFields{};
    std::array<common::DatePicker *, 2> DTPFields{};
    QCheckBox *chkInactive = nullptr;
    grid::GridView *gridFoodDrive = nullptr;

private:
    void refresh() override;
    void pull() override;
    After command(int index) override;
    void activated() override;
    void edited();
    void styleGrid();

    OpenRequest m_passed;
    bool m_filling = false;
    int m_shownRead = -1;
};

} // namespace quiv::desk::donors::fooddrives
