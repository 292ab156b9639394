#pragma once

#include "desk/lists/ListWindowsFwd.h"

#include <QString>

namespace quiv::desk::receiving::placement {

// The statements of the pallet and location inquiries (n: the pallet number or LocationID).
struct InquiryQueries
{
    static QString palletStock(long n);
    static QString palletHistory(long n);
    static QString palletAdjustments(long n);
    static QString locationStock(long n);
};

// What lies on a pallet ("PalletInquiry") or at a location ("LocationInquiry") in the list window
// kept for the program run; a placement row opens in Location Maintenance. Any other mode shows
// the window as it stands.
lists::frmSearch *Show_PalletInquiry(const lists::SearchServices &services, const QString &mode,
                                     long n);

} // namespace quiv::desk::receiving::placement
