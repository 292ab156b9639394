#pragma once

#include "dataserver/Recordset.h"
#include "platform/money/Money.h"

#include <QString>

namespace quiv::desk::orders::line {

// One order line as the form edits it: what its boxes show, the product chosen in it, what that
// product offers the order, and the line as stored when the form read it. The logic owns it;
// the window reads it and changes it only through the logic's commands.
struct OrderLineDraft
{
    // What the line's boxes hold; the window shows it and writes typed text back.
    struct Boxes
    {
        QString agencyRef, agencyName, orderRef; // header
        QString product;                         // cmbFields(0) text
        bool productEnabled = true;
        QString description, category;
        long categoryTag = 0;
        QString quantity;
        bool quantityEnabled = true;
        QString weightPerUnit, weight; // txtFields(7), txtFields(6)
        bool weightVisible = false;
        QString serviceFee, unitPrice; // txtFields(3), txtFields(4)
        bool feeEnabled = true, priceEnabled = true;
        QString feeTag, priceTag; // Label3(0).Tag, Label3(1).Tag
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
