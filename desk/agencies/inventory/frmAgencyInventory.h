#pragma once

#include "desk/agencies/inventory/AgencyInvLogic.h"
#include "desk/common/ClientContextFwd.h"
#include "desk/common/FormControlsFwd.h"
#include "grid/GridFwd.h"

#include <QDialog>

#include <array>

namespace quiv::desk::agencies::inventory {

// "Agency Inventory": one agency inventory report, shown modally by the agency form.
class frmAgencyInventory : public QDialog
{
    Q_OBJECT

public:
    explicit frmAgencyInventory(AgencyInvLogic::Services services, QWidget *parent = nullptr);

    AgencyInvLogic &logic() { return m_logic; }
    // The opening protocol: the agency, then the report key or "NewAgencyInv".
    void setPassSelectedAgency(qint64 agencyID) { m_logic.setPassSelectedAgency(agencyID); }
    void setPassSelectedAgencyInv(const Variant &key) { m_logic.setPassSelectedAgencyInv(key); }
    bool Pop_frmForm();
    // The logic's values into the widgets.
    void display();

    std::array<QLineEdit *, 1> txtFields{};     // Agency
    QPlainTextEdit *txtComment = nullptr;       // txtFields(2)
    QComboBox *cmbFields1 = nullptr;            // Product Category
    std::array<QDateTimeEdit *, 4> dtpFields{}; // Report Date, Submitted, Begin, End
    std::array<QLabel *, 4> dtpLabels{};
    QLabel *Label1 = nullptr;        // status
    QPushButton *Command1 = nullptr; // Add Inventory
    QWidget *Picture1 = nullptr;     // the button bar
    std::array<QPushButton *, 6> cmdAction{};
    grid::EditableTreeView *gridOpen = nullptr;

    static constexpr int kDesignedWidth = 11955; // twips
    static constexpr int kDesignedHeight = 5385;

protected:
    void reject() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void run(const QString &name, const std::function<void()> &work);
    void act(AgencyInvLogic::After after);
    void storeSize();
    void showLineEditor(qint64 agencyInvID, qint64 agencyID);

    AgencyInvLogic m_logic;
    bool m_showing = false;
    bool m_closing = false;
};

// "frmAgencyInventory": pass["PassSelectedAgency"] and pass["PassSelectedAgencyInv"] (a report
// key or "NewAgencyInv"), shown modally by the caller.
void registerAgencyInventory(common::ClientContext &context);

} // namespace quiv::desk::agencies::inventory
