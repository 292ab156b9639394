#pragma once

#include "client/EntryWindow.h"
#include "console/maintenance/sums/UpdateDataLogic.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QDateEdit;
class QLabel;
class QPushButton;

namespace quiv::console::sums {

// "Update Data": a check box and a start date per recomputation, Process and the status line.
// A double-click on the window's surface, outside its controls, starts the date shift. Its
// work is done by UpdateDataLogic.
class frmUpdateData : public client::EntryWindow<QDialog>
{
    Q_OBJECT

public:
    explicit frmUpdateData(UpdateDataLogic::Services services, QWidget *parent = nullptr);

    UpdateDataLogic &logic() { return m_logic; }

    std::array<QCheckBox *, UpdateDataLogic::kRows> chkFields{};
    std::array<QDateEdit *, UpdateDataLogic::kRows> dtpFields{};
    QPushButton *cmdAction = nullptr;
    QLabel *Label1 = nullptr;

    void cmdAction_Click();
    void Form_DblClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    bool mayClose() override;
    void reject() override;

private:
    // The logic's values from the controls.
    void takeValues();

    UpdateDataLogic m_logic;
};

// Actions > Update Summary Fields: after its question, the window, modal over `owner`.
void UpdateSummaryFields(QWidget *owner, const UpdateDataLogic::Services &services);

} // namespace quiv::console::sums
