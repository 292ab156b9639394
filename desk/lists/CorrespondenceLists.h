#pragma once

#include "desk/lists/SearchLogic.h"

namespace quiv::desk::lists {

class frmSearch;

// The plain correspondence of one agency ("ViewAgeCorrespondence") or one donor
// ("ViewDonCorrespondence") in a new list window without buttons; nullptr for another kind.
frmSearch *Show_Correspondence(const SearchServices &services, const QString &kind, long id,
                               QWidget *parent = nullptr);

// Opens the correspondence entry form on a row (its CorrespondenceID) or on
// "NewCorrespondence", for a donor or an agency and optionally a transaction such as a
// reminder. An empty party kind leaves PassChoice to the caller (in `extra`).
void Show_CorrespondenceEntry(const SearchServices &services, long partyID,
                              const Variant &selection, const QString &transType, long targetTrans,
                              const QString &transDesc, const QString &partyKind,
                              const QVariantMap &extra = {});

// Opens the donor or agency form on one record; another kind does nothing.
void Open_AgencyOrDonor(const SearchServices &services, const Variant &partyID,
                        const QString &partyKind);

} // namespace quiv::desk::lists
