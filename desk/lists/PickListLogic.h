#pragma once

#include "desk/common/PickTargets.h"
#include "desk/common/Services.h"
#include "desk/lists/SearchLogic.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quiv::desk::lists {

using common::PickTarget;
using common::PickTargets;
using common::PickWrite;

// Where the choice of a list goes; `column` is read from the chosen row.
struct WriteBackRule
{
    QString list;
    PickWrite::Property property;
    QString form;
    QString control;
    int index;
    QString column;
    bool interop; // the interop pick list serves it too
};
// The rules of a list name, in table order (two for "FA Donors"); empty when the choice goes to
// the selected-record key. Names match exactly, letter case included.
QList<WriteBackRule> writeBackRules(const QString &list, bool interop);

// Sends the group e-mail whose record-type condition is left in PassSQL0: the main window's
// Send_Email_Correspondence (party key 0, transaction type, transaction key, party kind, main
// contacts only).
using GroupEmailSender = std::function<void(long partyKey, const QString &transType, long transKey,
                                            const QString &partyKind, bool mainContact)>;
// The main window installs its sender here; without one "Send Email" is greyed.
void setGroupEmailSender(GroupEmailSender sender);
const GroupEmailSender &groupEmailSender();

struct PickListServices : common::Services
{
    // The list's own record and receipt choice; nullptr: the program's (selection and
    // selectionLog), or with neither the services' own.
    long *selectedID = nullptr;
    long *selectedLogID = nullptr;
    mutable long unchosen = 0;
    mutable long unchosenLog = 0;
    // Folder of the layout files; empty: the user folder.
    QString layoutFolder;
    GroupEmailSender sendEmail;     // empty: the one the main window installed

    long &selected() const;
    long &selectedLog() const;
};

// The pick lists' services in the running client, from its context.
PickListServices pickListServices(common::ClientContext &context);

// The record-type condition of the group e-mail chooser and whether anything is sent.
struct GroupEmailChoice
{
    QString condition;
    bool mainContact = false;
    bool send = false;
};

// What a pick list is opened with: the list name, its statement (with the group e-mail
// chooser: the record-type condition it leaves for the sender) and the look-up it starts from.
struct PickListOpening
{
    QString PassSQL0;
    QString PassName;
    QString PassLookup;
};

// The shared pick list's state and rules, without widgets. The properties keep their values from
// one use to the next, as the single shared window did.
class PickListLogic
{
public:
    explicit PickListLogic(PickListServices services);

    // The state every client pick list shares.
    static PickListLogic &shared();
    static PickListLogic &sharedInterop();

    // The opening properties; each set keeps the others.
    const PickListOpening &opening() const { return m_open; }
    void setPassName(const QString &name) { m_open.PassName = name; }
    void setPassSQL0(const QString &sql) { m_open.PassSQL0 = sql; }
    void setPassLookup(const QString &lookup) { m_open.PassLookup = lookup; }

    const PickListServices &services() const { return m_s; }
    void setServices(PickListServices services);

    static bool isGroupEmail(const QString &name);
    bool groupEmailMode() const { return isGroupEmail(m_open.PassName); }
    bool availableProducts() const;
    // "Parent Donor Inquiry"; "Group Email" for the chooser.
    QString caption() const;
    // <user folder>/frmInquiry<list name>.ugd; empty when there is no folder.
    QString layoutFilePath() const;
    // Columns the list hides, and the column it sorts on first (empty: none).
    QStringList hiddenColumns() const;
    QString sortColumn() const;

    // The agency of "Available Products", taken from the selected-record key, which is cleared.
    long takeAgency();
    // The agency's product categories; nullopt after telling the user it has none.
    std::optional<QSet<long>> agencyCategories(long agencyID);

    // Ctrl+F: the list window's text search, whose texts outlive one use.
    SearchLogic &finder() { return m_finder; }

    // The choice of a row of the list window (row -1: none): write-back or selected-record key.
    void choose(const SearchRows &rows, int row);
    // The choice of the interop pick list, which gives the key alone.
    void chooseKey(long key);

    static GroupEmailChoice groupEmailChoice(bool agency, bool allAvailable, bool mainContact,
                                             const QStringList &checkedTypes,
                                             const QString &interopFilter);
    // "Send Email": leaves the condition in PassSQL0 and sends when there is anything to send.
    void sendGroupEmail(bool allAvailable, bool mainContact, const QStringList &checkedTypes);
    bool canSendEmail() const;

private:
    PickListServices m_s;
    PickListOpening m_open;
    SearchLogic m_finder;
};

} // namespace quiv::desk::lists
