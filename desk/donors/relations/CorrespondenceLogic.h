#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"
#include "desk/common/Services.h"
#include "desk/donors/relations/RelationsShared.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace quiv::desk::donors::relations {

// The correspondence entry without its widgets: one logged contact (tblCorrespondence) with a
// donor or an agency, or a new phone call or meeting, possibly about one of its reminders.
class CorrespondenceLogic : public StoredEntryLogic
{
public:
    struct Services
    {
        common::Services common;
        // The donor or agency form of the party.
        std::function<void(long partyID, const QString &partyKind)> openParty;
        // The reminder entry form on a reminder (party, date, reminder key, party kind).
        std::function<void(long partyID, const QDateTime &date, long followUpID,
                           const QString &partyKind)>
            showFollowUp;
    };

    // The commands of the bar, by index.
    enum Command { kEdit = 0, kSave = 1, kTrans = 2, kDelete = 3 };
    enum class After { Stay, Hide, Close };

    struct Boxes
    {
        QString action;
        QString document;
        QDateTime recordedOn;
        QString enteredBy;
        QString comment;
    };

    explicit CorrespondenceLogic(Services services);

    // Pass properties of the openers; an opening keeps those the opener does not name.
    struct Opening
    {
        QDateTime PassDate;
        long PassPeople = 0;
        long PassTargetTrans = 0;
        long PassTrans = 0;
        QString PassTransType;
        QString PassTransDesc;
        Variant PassSelected;
        QString PassChoice;
    };
    // What the window shows.
    struct View
    {
        Boxes box;
        QString caption;
        bool viewOnly = false;     // another user holds the lock
        bool fieldsEnabled = true; // false on a row another user recorded
        bool transVisible = false; // "Show Reminder"
        bool actionFocus = false;  // a refused save sends the focus to the Action box
    };

    const Opening &opening() const { return m_pass; }
    const View &view() const { return m_v; }
    // The boxes as the user left them, taken from the window before each step; changed() says
    // that they changed.
    void setBoxes(const Boxes &boxes) { m_v.box = boxes; }

    // Loads what the Pass properties name, or starts a new entry; false (after a message) when
    // a key names no row.
    bool Pop_frmForm(const Opening &opening);
    void Start_NewCorrespondence();
    void Load_Correspondence();
    bool Save_Correspondence();
    After cmdAction_Click(int index);
    bool Form_Unload() { return unloadEntry(); }
    void changed() { booChanged = true; }

    long selectedKey() const { return m_key; }
    bool saveEntry() override { return Save_Correspondence(); }
    const common::Services &entryServices() const override { return m_s.common; }
    // Gives back the lock of the entry shown (Save and Close, or another entry opened).
    void releaseLock() { releaseEntryLock(); }

private:
    After deleteEntry();

    Services m_s;
    Opening m_pass;
    View m_v;
};

} // namespace quiv::desk::donors::relations
