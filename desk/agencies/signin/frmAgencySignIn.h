#pragma once

#include "desk/agencies/signin/AgencySignInLogic.h"
#include "desk/common/ClientContextFwd.h"
#include "desk/common/FormControlsFwd.h"

#include <QDialog>

#include <array>

class QStackedWidget;
class QTabBar;

namespace quiv::grid {
class BandTreeModel;
class BandTreeView;
} // namespace quiv::grid

namespace quiv::desk::agencies::signin {

// "Agency Sign In": the agency that has just signed in at the desk, shown modally by the
// sign-in. Nothing typed into it is stored; every activation reads it afresh.
class frmAgencySignIn : public QDialog
{
    Q_OBJECT

public:
    explicit frmAgencySignIn(AgencySignInLogic::Services services, QWidget *parent = nullptr);
    ~frmAgencySignIn() override;

    AgencySignInLogic &logic() { return m_logic; }
    void setPassSelected(const Variant &agency) { m_logic.setSelected(agency); }

    // Reads the agency and the current tab's list again.
    void Form_Load();
    // Shows a tab; a list tab reads its list anew.
    void showTab(int tab);
    int currentTab() const;

    std::array<QLineEdit *, AgencySignInLogic::kTxt> txtFields{};
    std::array<QCheckBox *, AgencySignInLogic::kChk> chkFields{};
    QPlainTextEdit *txtComments = nullptr; // txtFields(30)
    QComboBox *cmbFields1 = nullptr;
    std::array<QLineEdit *, 2> mskFields{};
    QTabBar *SSTab1 = nullptr;
    grid::BandTreeView *gridOpen = nullptr;
    grid::BandTreeModel *gridModel() const { return m_rows; }

protected:
    bool event(QEvent *event) override;

private:
    QWidget *buildHours();
    void bindList(int tab);

    AgencySignInLogic m_logic;
    QStackedWidget *m_pages = nullptr;
    grid::BandTreeModel *m_rows = nullptr;
    bool m_loading = false;
};

// The window "frmAgencySignIn", opened by name with the agency's key as PassSelected.
void registerAgencySignIn(common::ClientContext &context);

} // namespace quiv::desk::agencies::signin
