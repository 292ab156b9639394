#pragma once

#include "client/EntryWindow.h"
#include "console/settings/FoodBankLogic.h"

#include <QVariant>
#include <QWidget>

#include <array>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QMdiArea;
class QMdiSubWindow;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace quiv::client {
class KeptWindows;
}

namespace quiv::grid {
class GridView;
}

namespace quiv::console {

class OptionalDateEdit;

// "Food Bank Setup": the settings row, the appointment hours, the closed days and the settings
// audit on fifteen pages under the food bank's identity. Its work is done by FoodBankLogic; the
// widget shows the logic's values and hands edits and commands to it.
class frmFoodBank : public client::EntryWindow<QWidget>
{
    Q_OBJECT

public:
    static constexpr int kAuditPage = 11;
    static constexpr int kClosedDatesPage = 13;

    explicit frmFoodBank(FoodBankLogic::Services services, QWidget *parent = nullptr);

    FoodBankLogic &logic() { return m_logic; }

    // The opening request; the menu command sets 99.
    QVariant PassSelected;
    // Reads the rows and fills the window; false when it is not to be shown.
    bool Pop_frmForm();
    // 0 Save and Close, 3 UnDo, 9 to 13 the closed days' buttons.
    void cmdAction_Click(int index);

    // The control sets. txtFields(23), (24), (25) and (45) are memo boxes (memo()), the others
    // line edits (lineEdit()).
    std::array<QWidget *, kTxtFields> txtFields{};
    std::array<QCheckBox *, kChkFields> chkFields{};
    std::array<QComboBox *, kCmbFields> cmbFields1{};
    std::array<QLineEdit *, kMskFields> mskFields{};
    std::array<OptionalDateEdit *, kDtpFields> dtpFields{};
    std::array<OptionalDateEdit *, kTimeFields> DTPicker1{};
    std::array<QPushButton *, 14> cmdAction{};
    QLineEdit *lineEdit(int index) const;
    QPlainTextEdit *memo(int index) const;
    QTabWidget *SSTab1 = nullptr;
    grid::GridView *gridOpen = nullptr;
    QLabel *positionLabel = nullptr; // Label1(97) of the closed days

    // The layout file of the audit grid.
    static QString auditLayoutPath();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool mayClose() override;
    void closeRefused() override;

private:
    friend frmFoodBank *ShowFoodBank(QMdiArea &area, client::KeptWindows &kept,
                                     FoodBankLogic::Services services);

    void build();
    QWidget *buildHeader();
    QWidget *page(int index);
    void addTxt(int index, QWidget *parent);
    void addChk(int index, QWidget *parent);
    void addCmb(int index, QWidget *parent, bool editable);
    void addDate(ControlSet set, int index, QWidget *parent);
    void addRow(QGridLayout *grid, int row, int column, QWidget *field, const QString &caption);
    void wire();
    void display();
    void displayClosedDates(bool withFocus);
    void applyFocus();
    void focusControl(ControlSet set, int index);
    void tabChanged(int page);
    void showAudit();
    void subWindowActivated(QMdiSubWindow *window);
    QString captionOf(ControlSet set, int index) const;

    FoodBankLogic m_logic;
    bool m_showing = false;   // the controls are being filled: their signals are not edits
    bool m_switching = false; // the page is changed by the window itself
    bool m_active = false;
    std::array<QLabel *, kTxtFields> m_txtLabels{};
};

// Setup > "&Foodbank": opens the window in the MDI area, or reads the rows again into the open
// one, and brings it to the front.
frmFoodBank *ShowFoodBank(QMdiArea &area, client::KeptWindows &kept,
                          FoodBankLogic::Services services);

} // namespace quiv::console
