#pragma once

#include "desk/receiving/placement/PlacementLogic.h"
#include "desk/shell/FormRegistry.h"

#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quiv::desk::receiving::placement {

// "Location Maintenance": one placement of a receipt line. Layout and wiring only;
// PlacementLogic does the work. Modal.
class frmLogDetDet : public QWidget
{
    Q_OBJECT
public:
    explicit frmLogDetDet(PlacementLogic::Services services, QWidget *parent = nullptr);

    PlacementLogic &logic() { return m_logic; }
    // Takes the Pass properties of the request and opens; false when it must not be shown.
    bool Pop_frmForm(const OpenRequest &request);
    void cmdAction_Click(int index);

    std::array<QLineEdit *, PlacementLogic::kTexts> txtFields{};
    std::array<QComboBox *, 2> cmbFields{};
    QCheckBox *chkOnHold = nullptr;
    QCheckBox *chkExpire = nullptr; // the expiry date holds a date
    QDateEdit *dtpExpire = nullptr;
    std::array<QPushButton *, 6> cmdAction{};
    std::array<QLabel *, 30> Label1{};

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void toWidgets();
    void fromWidgets();
    void applyFocus();

    PlacementLogic m_logic;
    bool m_filling = false;
    bool m_closing = false;
};

} // namespace quiv::desk::receiving::placement
