#pragma once

#include "desk/common/FormControlsFwd.h"
#include "desk/common/Services.h"

#include <QDialog>

#include <array>
#include <functional>

namespace quiv::desk::finance::grants {

// "Grant - Agency Maintenance", modal over the grant form: one agency's allotment of the grant
// (agencyID 0: a new one). The grant form holds the grant's lock meanwhile.
class frmGrantAgency : public QDialog
{
    Q_OBJECT

public:
    // The shared pick list: shows a list modally and returns the key chosen (0: none).
    using PickList = std::function<long(const QString &name, const QString &sql)>;

    frmGrantAgency(common::Services services, long grantID, long agencyID,
                   QWidget *parent = nullptr, PickList pickList = {});

    // 0 Save and Close, 1 Delete, 2 New Agency.
    void cmdAction_Click(int index);
    // Checks and writes; true when the window may go on.
    bool SaveGrantAgency();
    // The agency box is left: "?..." opens the pick list of the active agencies; a typed
    // reference must be one of the list's.
    void agencyLeft();
    void LoadAgencyName(long agencyID);

    QComboBox *agencyBox() const { return m_agency; }
    std::array<QLineEdit *, 8> txtFields{};

private:
    void load(long agencyID);
    void done(int result) override;

    common::Services m_s;
    PickList m_pickList;
    long m_grantID = 0, m_agencyID = 0;
    bool m_pooled = false, m_changed = false;
    QComboBox *m_agency = nullptr;
    QCheckBox *m_eligible = nullptr;
    common::DatePicker *m_effective = nullptr, *m_expires = nullptr;
};

} // namespace quiv::desk::finance::grants
