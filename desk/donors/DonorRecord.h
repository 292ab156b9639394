#pragma once

#include "desk/common/MasterRecord.h"

#include <QDateTime>
#include <QString>

#include <array>

namespace quiv::desk::donors {

// One donor as the controls of "Donor Maintenance" hold it, by the indexes of DonorFields.h.
struct DonorRecord
{
    // The sizes of the control arrays.
    static constexpr int kTexts = 18, kChecks = 11, kMasked = 2, kCombos = 6, kDates = 4;

    struct Combo
    {
        QString bound; // key of the chosen row; empty: none
        QString text;  // what the combo shows
    };
    std::array<QString, kTexts> txtFields;
    std::array<bool, kChecks> chkFields{};
    std::array<common::MaskedBox, kMasked> mskFields;
    std::array<Combo, kCombos> cmbFields1;
    std::array<QDateTime, kDates> dtpFields; // invalid: no date
    QString cmbFields;                       // State
};

} // namespace quiv::desk::donors
