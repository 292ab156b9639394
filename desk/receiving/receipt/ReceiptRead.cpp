/*
 * Copies a stored header row into the form's boxes, mostly by walking tables that pair a box with
 * a column, so a further plain box needs just one more entry. It has to run after the donor
 * look-up, whose values stay only where a guarded column is null.
 */
#include "desk/receiving/receipt/ReceiptRead.h"

#include "dataserver/Recordset.h"
#include "desk/receiving/receipt/ReceiptFields.h"
#include "desk/receiving/receipt/ReceiptShared.h"
#include "grid/ColumnLook.h"
#include "platform/text/TextFormats.h"

#include <utility>

namespace quiv::desk::receiving::receipt {
namespace {

// Each box with the column it shows.
using Column = std::pair<int, const char *>;

// EnteredBy fills two boxes, so a change to that column's name has to be made in both entries.
constexpr Column kTexts[] = {
    {kDeliveredBy, "DeliveredBy"}, {kFaNumber, "SecHarvNo"},    {kComments, "Comment"},
    {kEnteredBy, "EnteredBy"},     {kApprovedBy, "ApprovedBy"}, {kEnteredByShown, "EnteredBy"},
};

constexpr Column kChecks[] = {
    {kFromOffSite, "FromOffSite"},     {kReceiptPrinted, "PrintedReceipt"},
    {kNoticePrinted, "PrintedNotice"}, {kFaBluePrinted, "PrintedSHBlue"},
    {kApproved, "Approved"},           {kClosed, "Closed"},
    {kRetailPickup, "RetailPUD"},      {kFoodDrive, "FoodDrive"},
};

constexpr Column kDates[] = {
    {kReceiptDate, "LogDate"},
    {kExpectedDate, "ExpectedDate"},
    {kContainerDropoff, "ContainerPUDDate"},
    {kFoodDriveEnd, "FoodDriveEndDate"},
};

} // namespace

void readStoredBoxes(const Recordset &r, ReceiptHeader &h)
{
    // An empty column leaves the box as the donor look-up filled it.
    if (!fieldOf(r, "OriginCity").isNull())
        h.txtFields[kCityOfOrigin] = textOf(r, "OriginCity");
    if (!fieldOf(r, "TotalFreight").isNull())
        h.txtFields[kTotalFreight] = text::fixedNumber(fieldOf(r, "TotalFreight").toDouble(), 2);
    // Written without a null test, unlike the amounts around it, so an earlier text does not
    // survive.
    h.txtFields[kTotalLbs] = grid::weightText(fieldOf(r, "TotalPounds"));
    if (!fieldOf(r, "DonationAmount").isNull())
        h.txtFields[kDonationAmount] =
            text::groupedNumber(fieldOf(r, "DonationAmount").toDouble(), 2);
    // These texts replace what the box held even when the column is null.
    for (const auto &[box, column] : kTexts)
        h.txtFields[box] = textOf(r, column);
    for (const Container &c : kContainers)
        h.txtFields[c.box] = textOf(r, c.column);
    for (const auto &[box, column] : kChecks)
        h.chkFields[box] = flagOf(r, column);
    // Null dates are skipped, so the box keeps its earlier date.
    for (const auto &[box, column] : kDates)
        if (!fieldOf(r, column).isNull())
            h.dtpFields[box] = fieldOf(r, column).toDate();
}

} // namespace quiv::desk::receiving::receipt
