#pragma once

#include "desk/common/FormControlsFwd.h"
#include "desk/common/LogicForm.h"
#include "desk/receiving/line/LogDetLogic.h"
#include "grid/GridFwd.h"

#include <array>

namespace quiv::desk::receiving {

// "Receipt Detail Maintenance": one receipt line above its tabs (general fields, placements,
// service fees, markups, adjustments) and the bar of commands.
class frmLogDet : public common::LogicForm<LogDetLogic>
{
    Q_OBJECT

public:
    explicit frmLogDet(LogDetLogic::Services services, QWidget *parent = nullptr);
    ~frmLogDet() override;

    // Takes the opener's Pass properties and runs the opening; true when the form is to be shown.
    bool open(const OpenRequest &request);

    QLineEdit *txtFields(int index) const { return m_txt[index]; }
    QComboBox *cmbFields(int index) const { return m_cmb[index]; }
    QTabWidget *SSTab1() const { return m_tabs; }

    // Shows the logic's values in the controls.
    void refresh() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    After command(int index) override;
    bool unload() override { return m_logic.Form_Unload(width(), height(), isMinimized()); }
    void rightClick(QWidget *where) override;

    void build();
    QWidget *field(int label, QWidget *control);
    QLineEdit *line(int index);
    QComboBox *combo(int index);
    QDateEdit *date(int index);
    void tabChanged(int tab);
    void feeCommand(bool markup, int what);
    void applyFocus();
    void fillCombo(int index);

    std::array<QLineEdit *, LogDetLogic::kTexts> m_txt{};
    std::array<QComboBox *, LogDetLogic::kCombos> m_cmb{};
    std::array<QCheckBox *, LogDetLogic::kChecks> m_chk{};
    std::array<QDateEdit *, LogDetLogic::kDates> m_dtp{};
    std::array<QLabel *, LogDetLogic::kLabels> m_label{};
    QComboBox *m_cmb2 = nullptr;
    QTabWidget *m_tabs = nullptr;
    grid::GridView *m_gridPlacements = nullptr;
    grid::GridView *m_gridFees = nullptr;
    grid::GridView *m_gridMarkups = nullptr;
    grid::GridView *m_gridAdjust = nullptr;
    QListWidget *m_list0 = nullptr;
    QListWidget *m_list1 = nullptr;
    std::array<QComboBox *, 2> m_level{};
    std::array<QLineEdit *, 2> m_amount{};
    QPushButton *m_addLocation = nullptr;
    bool m_filling = false;
    bool m_loadedLists = false;
};

} // namespace quiv::desk::receiving
