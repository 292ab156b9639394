#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"
#include "desk/common/Services.h"
#include "desk/donors/relations/RelationsShared.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

namespace quiv::desk::donors::relations {

// "Follow Entry" without its widgets: one reminder (tblFollowUp) of a donor or an agency for a
// user, with its copies for the users named in CC To and, once completed, its correspondence
// row. A save is one transaction; afterwards the window holds the row it wrote.
class FollowUpLogic : public StoredEntryLogic
{
public:
    struct Services
    {
        common::Services common;
        // gSelectedID of the context commands follows the reminder shown.
        std::function<void(long id)> setSelectedID;
        // The main window's pop-up menu of a context.
        std::function<void(const QString &context)> popUpMenu;
        // The donor or agency form of the party.
        std::function<void(long partyID, const QString &partyKind)> openParty;
    };

    // The commands of the bar, by index.
    enum Command { kEdit = 0, kSave = 1, kDelete = 2 };
    enum class After { Stay, Close };
    // The control a check sends the focus to.
    enum class Focus { None, Action, NoteTo, Synopsis, CCTo };

    struct Boxes
    {
        QDateTime date;
        QString action; // CodeID
        QString noteTo;
        QString ccTo;
        QString synopsis;
        QString comment;
        bool completed = false;
    };

    explicit FollowUpLogic(Services services);

    // Pass properties of the openers; an opening keeps those the opener does not name.
    struct Opening
    {
        QDateTime PassDate;
        long PassPeople = 0;
        QString PassChoice;
        Variant PassSelected;
        long PassTrans = 0;
    };
    // What the window shows.
    struct View
    {
        Boxes box;
        QList<QPair<QString, QString>> actions; // CodeID, CodeName
        QStringList users;
        QString caption;
        bool readOnly = false;     // another user holds the lock
        bool inputsEnabled = true; // false on a reminder another user entered
        Focus focus = Focus::None;
    };

    const Opening &opening() const { return m_pass; }
    const View &view() const { return m_v; }
    // The boxes as the user left them, taken from the window before each step; changed() says
    // that they changed.
    void setBoxes(const Boxes &boxes) { m_v.box = boxes; }

    // The action codes and the users of the connection, for the combos and the CC chooser.
    void loadLists();
    // Loads what the Pass properties name, or prepares a new reminder; false (after a message)
    // when a key names no reminder.
    bool Pop_frmForm(const Opening &opening);
    void AddNewFollowUp();
    void LoadFollowUp();
    bool SaveFollowUp();
    After cmdAction_Click(int index);
    // The right button: a save and, when it stands, the reminder commands' menu.
    void rightClick();
    // The CC chooser lost the focus with these users chosen (in list order).
    void ccChosen(const QStringList &chosen);
    bool Form_Unload() { return unloadEntry(); }
    void changed() { booChanged = true; }

    long recordKey() const { return m_key; }
    bool addingNewReminder() const { return addingNew(); }
    bool saveEntry() override { return SaveFollowUp(); }
    const common::Services &entryServices() const override { return m_s.common; }

private:
    After deleteFollowUp();
    void setSelected(long id);
    void refuse(const QString &message, Focus focusTo);

    Services m_s;
    Opening m_pass;
    View m_v;
    bool m_completedAtLoad = false;
};

} // namespace quiv::desk::donors::relations
