#pragma once

#include "dataserver/Variant.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <array>

namespace quiv::desk::receiving {

// One receipt line as the form's controls hold it, by the indexes of LogDetFields.h.
struct LogDetLine
{
    // The sizes of the control arrays.
    static constexpr int kTexts = 22, kChecks = 4, kCombos = 5, kDates = 4;

    std::array<QString, kTexts> txtFields;
    std::array<QString, kTexts> txtTag; // what a box held when it was loaded
    std::array<bool, kChecks> chkFields{};
    std::array<Variant, kCombos> cmbFields; // the chosen entry's key; Null when none
    QString cmbFields2;                     // "Meets Nutrition Policy"
    std::array<QDate, kDates> dtpFields;    // null: no date
};

// What the receipt line window shows and hides; the opening and the product's kind set it.
struct LogDetLook
{
    static constexpr int kLabels = 32;
    std::array<bool, LogDetLine::kTexts> txtEnabled;
    std::array<bool, LogDetLine::kTexts> txtVisible;
    std::array<bool, LogDetLine::kChecks> chkVisible;
    std::array<bool, LogDetLine::kCombos> cmbEnabled;
    std::array<bool, LogDetLine::kCombos> cmbVisible;
    bool cmbFields2Visible = true;
    std::array<bool, LogDetLine::kDates> dtpEnabled;
    std::array<QString, kLabels> Label1;
    std::array<bool, kLabels> labelVisible;
    QString chkCaption2;
    bool deleteVisible = false;
    bool printVisible = true;
    // The fee lists beside the fee grid.
    QStringList List1_0, List1_1;
};

} // namespace quiv::desk::receiving
