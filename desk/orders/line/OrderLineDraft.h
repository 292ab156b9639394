#pragma once

#include "dataserver/Recordset.h"
#include "platform/money/Money.h"

#include <QString>

#include <optional>
#include <utility>

namespace quiv::desk::orders::line {

// How the line's number boxes read what a clerk types: the whole text, either sign; nothing for
// a blank box or for a text that is no number of its kind.
namespace reading {
// A count of units, taken to the nearest whole number (halves to even).
inline std::optional<long> quantity(const QString &text)
{
    return numbers::wholeQuantity(text, numbers::Sign::Any);
}
inline std::optional<double> weight(const QString &text)
{
    return numbers::weight(text, numbers::Sign::Any);
}
// Any number of decimals: the service fee per pound and the weight per unit.
inline std::optional<double> rate(const QString &text)
{
    return numbers::rate(text, numbers::Sign::Any);
}
// At most four decimals, exact.
inline std::optional<Money> money(const QString &text) { return Money::parse(text); }
} // namespace reading

// A number box of the line: the value the line goes by and the text the box shows. A typed text
// is read once, as the form hands it over, by the box's own reading (`Read`); a value the line
// puts in the box comes with the text it is shown as. A text that is no number of the box's
// kind (blank, letters, too many decimals) holds no value: it stays as typed, and the save's
// checks refuse it with their message.
template <typename T, std::optional<T> (*Read)(const QString &)>
class NumberBox
{
public:
    NumberBox() = default;
    NumberBox(T value, QString shown) : m_value(std::move(value)), m_shown(std::move(shown)) {}
    static NumberBox typed(QString text)
    {
        NumberBox box;
        box.m_value = Read(text);
        box.m_shown = std::move(text);
        return box;
    }

    const std::optional<T> &value() const { return m_value; }
    // The value, or `otherwise` for a box that holds none.
    T valueOr(T otherwise) const { return m_value.value_or(std::move(otherwise)); }
    const QString &shown() const { return m_shown; }
    bool isEmpty() const { return m_shown.isEmpty(); }
    // Empty or only blanks.
    bool isBlank() const { return m_shown.trimmed().isEmpty(); }
    void clear() { *this = NumberBox(); }

    friend bool operator==(const NumberBox &box, const QString &text)
    {
        return box.m_shown == text;
    }

private:
    std::optional<T> m_value;
    QString m_shown;
};

using QuantityBox = NumberBox<long, &reading::quantity>;
using WeightBox = NumberBox<double, &reading::weight>;
using RateBox = NumberBox<double, &reading::rate>;
using MoneyBox = NumberBox<Money, &reading::money>;

// One order line as the form edits it: what its boxes show, the product chosen in it, what that
// product offers the order, and the line as stored when the form read it. The logic owns it;
// the window reads it and changes it only through the logic's commands.
struct OrderLineDraft
{
    // What the line's boxes hold; the window shows it and hands typed text back.
    struct Boxes
    {
        QString agencyRef, agencyName, orderRef; // header
        QString product;                         // cmbFields(0) text
        bool productEnabled = true;
        QString description, category;
        long categoryTag = 0;
        QuantityBox quantity;
        bool quantityEnabled = true;
        RateBox weightPerUnit; // txtFields(7)
        WeightBox weight;      // txtFields(6)
        bool weightVisible = false;
        RateBox serviceFee; // txtFields(3), per pound
        MoneyBox unitPrice; // txtFields(4)
        bool feeEnabled = true, priceEnabled = true;
        // The fee and price boxes as the product's prices were loaded (Label3(0).Tag,
        // Label3(1).Tag): a save that finds them changed stores its own.
        RateBox feeTag;
        MoneyBox priceTag;
        QString notes;
        bool priceZero = false, feeZero = false; // "Price = $0", "Service = $0"
        bool zeroBoxesVisible = true;
        bool deleteEnabled = true;
        bool printLabelVisible = false;
        // A warning about the product entered, shown on the form beside it: a message box
        // would take the quantity the clerk types next.
        QString notice;
        // Details tab: Label3(0..7) and the Item/Order totals txtFields1(0..9), by
        // OrderDetFact and OrderDetTotal
        QString facts[8];
        QString totals[10];
    };
    Boxes box;

    // The product chosen in the product box (its bound ProductID), 0 while none is. The one
    // place the line's product is kept: it is handed on from here to the product's facts,
    // availability and prices and to the save.
    long productID = 0;

    // The product as loaded and what the order may take of it.
    Recordset rstProduct;
    long lngAvailableQty = 0;
    double dblAvailableWeight = 0;
    bool booAllocLimit = false;
    long lngAllocLimitQty = -1;
    long lngLimitQty = 0;
    // Whether distribution limit rows were read (no allocation limit applies).
    bool limitsLoaded = false;
    // On a credit memo, the product's line on the credited order.
    Recordset rstCreditedLine;

    // The line as stored, and its figures as the form read them (the audit's before-image).
    Recordset rstOrderDet;
    // Its key, 0 while the line is not stored.
    long lineKey() const
    {
        return rstOrderDet.isOpen() && !rstOrderDet.eof() ? long(rstOrderDet["OrderDetID"].toLong())
                                                          : 0;
    }
    long lngOldQuantity = 0;
    double dblLoadedWeight = 0;
    double dblOldWeight = 0;
    Money dblOldPCost, dblOldSFee; // SumPCost, SumSFee
    // The stored sums per pound and per unit, unrounded quotients: rates, not amounts.
    double dblSFeePerLb = 0;
    double dblUnitPrice = 0;
    double dblDonorValue = 0;

    // A scanned case tag of a mixed product: the tag, its weight and its receipt.
    QString strScannedTag;
    double dblScannedWeight = 0;
    long lngScannedLogID = 0;
    // "LOC" or "PAL" while a scanned location or pallet adds its free pieces line by line.
    QString strScanMode;
};

} // namespace quiv::desk::orders::line
