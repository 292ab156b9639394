#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"
#include "desk/common/EntryLogic.h"
#include "desk/common/FieldLayout.h"
#include "desk/common/MasterRecord.h"
#include "desk/common/MasterRecordQueries.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <utility>

namespace quiv::desk::common {

// What the logic of a master-record form (agency, donor) holds alike: the record as the form's
// controls hold it (`Record`, with the sizes of its control arrays), the lists of its combos,
// the site's layout of the form, and the box that wants the focus after a step.
template<class Record>
class MasterRecordLogic : public EntryLogic
{
public:
    // The sizes of the form's control arrays.
    static constexpr int kTxt = Record::kTexts;
    static constexpr int kChk = Record::kChecks;
    static constexpr int kCmb = Record::kCombos;
    static constexpr int kMsk = Record::kMasked;
    static constexpr int kDtp = Record::kDates;

    // The record as the form's controls hold it, by the indexes of its control arrays.
    const Record &record() const { return m_r; }

    // The list behind a code combo; the states' list.
    const QList<ListRow> &list(int combo) const { return m_lists[std::size_t(combo)]; }
    const QStringList &stateList() const { return m_states; }
    // Rises whenever a list is read again.
    int listsVersion() const { return m_listsVersion; }
    // Whether the user may type the record's reference: not when the counter gives them.
    bool referenceEnabled() const { return m_referenceEnabled; }

    // Per-site relabelling and hiding, read when the form loads.
    using FieldChange = common::FieldChange;
    const QList<FieldChange> &fieldChanges() const { return m_fieldChanges; }

    // The control that wants the focus after a step; empty array: none.
    using Focus = FocusRequest;
    Focus takeFocusRequest() { return std::exchange(m_focus, {}); }

    // What the opening was asked for: the record's key, or the form's word for a new record
    // ("NewAgency", "NewDonor") until the new one is saved.
    const Variant &selected() const { return PassSelected; }

protected:
    MasterRecordLogic() = default;

    void requestFocus(const QString &array, int index) { m_focus = {array, index}; }

    Record m_r;
    // What the opening list passed: the record's key, and the list, band and row it was
    // opened from.
    Variant PassSelected;
    long PassInteropIndex = 0;
    long PassInteropBand = 0;
    long PassInteropID = 0;
    std::array<QList<ListRow>, std::size_t(kCmb)> m_lists;
    QStringList m_states;
    QList<FieldChange> m_fieldChanges;
    Recordset m_settings; // the site's settings row (tblFoodBank)
    bool m_referenceEnabled = true;
    int m_listsVersion = 0;
    Focus m_focus;
};

} // namespace quiv::desk::common
