#pragma once

#include "dataserver/Variant.h"
#include "desk/products/ProductQueries.h"

#include <QString>

#include <array>

namespace quiv::desk::products {

// The product the form edits: its controls' values as loaded or typed, indexed as the form's
// control arrays (ProductFields.h), and which of the controls take input. ProductLogic owns
// it; the window shows it through ProductLogic::draft() and changes it through the logic's
// field events.
struct ProductDraft
{
    static constexpr int kTexts = 21;
    static constexpr int kChecks = 18;
    static constexpr int kCombos = ProductQueries::kCombos;

    std::array<QString, kTexts> txtFields;
    std::array<bool, kChecks> chkFields{};
    std::array<Variant, kCombos> cmbFields; // the chosen entry's key; Null when none
    QString cmbFields2;                     // "Meets Nutrition Policy:"
    QString unitWeightTag;                  // the unit weight as loaded
    std::array<bool, kTexts> txtEnabled;
    std::array<bool, kChecks> chkEnabled;
    std::array<bool, kCombos> cmbEnabled;
    QString strProductRef; // the product number as stored, to compare a typed one with
};

} // namespace quiv::desk::products
