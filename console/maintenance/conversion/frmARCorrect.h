#pragma once

#include "console/maintenance/conversion/ARCorrectLogic.h"
#include "dataserver/ServersFwd.h"
#include "grid/GridFwd.h"

#include <QWidget>

#include <array>
#include <memory>

class QDateEdit;
class QGroupBox;
class QLineEdit;
class QMdiArea;
class QPushButton;

namespace quiv::console::conversion {

// "Make AR Corrections": the cut-off date, the order reference with its balance and the
// amount, the three buttons and the order grid that "?" lays over the window. Layout and
// wiring only; ARCorrectLogic holds the rest.
class frmARCorrect : public QWidget
{
    Q_OBJECT

public:
    explicit frmARCorrect(ARCorrectLogic::Services services, QWidget *parent = nullptr);
    ~frmARCorrect() override;

    ARCorrectLogic &logic() { return m_logic; }
    // Shows the logic's values.
    void refresh();

    QDateEdit *DTPicker1 = nullptr;
    std::array<QLineEdit *, 3> Text1{};
    QGroupBox *gridFrame = nullptr; // "Orders"
    grid::GridView *gridOrders = nullptr;
    std::array<QPushButton *, 3> Command1{};

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // What the user typed and chose, into the logic.
    void pull();
    void showGrid(bool on);
    void placeGrid();
    void pickActiveRow();

    ARCorrectLogic m_logic;
    std::shared_ptr<PgConnection> m_gridConnection;
    grid::clsExtendedMatching *m_matching = nullptr;
    bool m_leaving = false;
};

// The "AR Corrections" entry: after its question, the window as a child of the main window.
void ShowARCorrect(QMdiArea &mdi, Dialogs &dialogs, ARCorrectLogic::Services services);

} // namespace quiv::console::conversion
