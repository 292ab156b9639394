#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/ServersFwd.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace quiv::desk {

// The work that follows a good sign-in on the business database: this workstation's left-over
// record locks, empty placement rows, and the reminders that fall due (agency monitoring
// visits, the weekly agency pickup review). Each job is one transaction: it is done whole or
// not at all, and a second workstation signing in at the same moment cannot do it twice.
class SignInJobs
{
public:
    struct Services
    {
        clsDataServer *data = nullptr;
        clsSYSServer *sys = nullptr; // may be null; only names the session there too
        Dialogs *dialogs = nullptr;
        QString userName;    // the signed-in user
        QString machineName; // this workstation
        // Check_Permission without its refusal message.
        std::function<bool(const QString &key)> hasPermission;
        QDateTime now; // the sign-in's moment
    };

    explicit SignInJobs(Services services);

    // Names this program's database sessions after the user and the workstation, so that a
    // sign-in elsewhere can tell that this one is running.
    void identifySession();
    // Removes the user's record locks unless the user is signed in on another workstation that
    // is still running: the locks of a running client are never taken from it. Returns the count.
    int clearOwnRecordLocks();
    // Deletes placement rows of quantity 0 that carry no order line and no food-box line and
    // that nobody holds a lock on (their receipt, receipt line or placement). Returns the count.
    int removeEmptyPlacements();

    // frmLogin.Create_MonitoringReminders: a "Site Visit" reminder per agency of the user whose
    // next visit falls within the lead time of the settings row, once per planned visit date.
    // Returns the reminders written; a failure writes none and is shown ("Send Next Monitored").
    int Create_MonitoringReminders(const Recordset &settingsRow);

    // frmLogin.Review_AgencyPickups: on the review weekday, the first user with the right
    // "mnuAgencyPickupR2O" reviews the last seven days of agency pickups for everybody and
    // writes "Call" reminders. Returns the reminders written, -1 when the review did not run;
    // a failure writes none, leaves the review to the next sign-in and is shown.
    int Review_AgencyPickups();

    // Whether the user has reminders due by the start of tomorrow.
    bool hasDueReminders();

    // The session name that identifySession gives, and the part of it that names the user.
    static QString sessionName(const QString &userName, const QString &machineName);
    static QString sessionUserPrefix(const QString &userName);

private:
    Dialogs &dlg() const;
    void showFailure(long number, const QString &description, const QString &routine);

    Services m_s;
};

} // namespace quiv::desk
