#pragma once

#include "desk/lists/SearchLogic.h"

class QWidget;

namespace quiv {
class clsDataServer;
}

namespace quiv::desk::lists {
class frmSearch;
}

namespace quiv::desk::donors {

// The active donors (neither suspended nor inactive). A site whose customer type is set and is
// neither "KELM" nor "WLB" also sees the national network's donor number and the "send to"
// flag. Outer joins: a donor without a receipt type or class of trade is listed all the same.
QString activeDonorsSQL(const Variant &customerType);
// The donors, each with its receipts and each receipt with its lines.
QString donorsAndReceiptsSQL(const QString &receiptHeaders, const QString &receiptLines);
QString suspendedDonorsSQL();
QString inactiveDonorsSQL();
// The one donor of the inquiry.
QString donorInquirySQL(long donorID);

// The list key, key column, the four donor queries with their captions and the entry form of the
// donor list; the settings row as it reads now decides the columns of the active donors.
void setDonorListProperties(lists::SearchLogic &list, clsDataServer &data,
                            const QString &connectData);

// The donor list in the window kept for the program run: its four queries behind the first four
// buttons, a new donor behind the fifth. The mode "DonorInquiry" shows the one donor `donorID`
// under "Donors - " + reference + " - " + name instead; the buttons bring the lists back.
lists::frmSearch *ShowDonorList(const lists::SearchServices &services, const QString &mode = {},
                                long donorID = 0, QWidget *parent = nullptr);

} // namespace quiv::desk::donors
