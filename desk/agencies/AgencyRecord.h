#pragma once

#include "desk/common/MasterRecord.h"

#include <QDateTime>
#include <QString>

#include <array>

namespace quiv::desk::agencies {

// One agency as the controls of "Agency Maintenance" hold it, by the indexes of AgencyFields.h.
struct AgencyRecord
{
    // The sizes of the control arrays.
    static constexpr int kTexts = 38, kChecks = 34, kCombos = 24, kMasked = 3, kDates = 9;

    struct Check
    {
        bool value = false;
        QString tag;
    };
    using Combo = common::CodeCombo;
    std::array<QString, kTexts> txtFields;
    std::array<Check, kChecks> chkFields;
    std::array<Combo, kCombos> cmbFields;
    std::array<common::MaskedBox, kMasked> mskFields;
    std::array<QDateTime, kDates> dtpFields; // invalid: no date
    QString cmbFields1;                      // State
    std::array<QString, 2> cmbFields2;       // Pickup Day, RO Offset Days
    int currentTab = 0;
};

} // namespace quiv::desk::agencies
