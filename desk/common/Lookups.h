#pragma once

#include "dataserver/Variant.h"
#include "desk/common/Services.h"

#include <QString>

// Records found by the references printed on paper, labels and scanners. The typed reference
// reaches the database only as a parameter.
namespace quiv::desk::common {

// The donor of a reference: its DonorRef, an alternate reference ("AltRef" user code), or the
// number padded to six digits. An empty reference is true at once, the key untouched. Refusals
// set `message` ("Donor Not On File!", "Donor is Suspended!" with the key written) and show
// nothing.
bool Find_Donor(const Services &s, const Variant &reference, Variant &donorKey, QString &message);

// The product of a reference: its ProductRef, its UPC or an alternate identifier; several
// matches are offered for a choice. Mode "ProductFind" accepts an inactive product found by
// its reference; "NoMsgs" keeps quiet when nothing is found and sets the mode to "NOF".
bool Find_Product(const Services &s, const QString &reference, long &productKey, QString &mode);
// True, after telling the user, when a typed product text cannot be looked up at all (it holds
// a NUL character); Find_Product refuses such a text the same way, with the mode "BAD".
bool refusedProductText(const Services &s, const QString &reference);

// The agency of a reference: a number padded to five digits first, then the reference as typed,
// then an alternate reference; inactive agencies and agencies that stand for a warehouse are
// refused with a warning.
bool Find_Agency(const Services &s, const QString &reference, long &agencyKey);

} // namespace quiv::desk::common
