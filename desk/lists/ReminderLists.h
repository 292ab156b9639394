#pragma once

#include "desk/lists/SearchLogic.h"

#include <QDate>
#include <QDateTime>

namespace quiv::desk::lists {

class frmSearchIrop;

// Sets the four queries of the open-reminder list ("My Current", "All Current", "My Active",
// "All Active") for a user on a day: current means due by tomorrow at midnight.
void setReminderQueries(ListProperties &list, const QString &userName, const QDate &today);
// The two queries of the completed-reminder list ("My Complete", "All Complete").
void setCompletedReminderQueries(ListProperties &list, const QString &userName);
// Every completed reminder, with its comment and completed flag.
QString allCompletedRemindersQuery();

// The open reminders in the interop list window kept for the program run, showing "My Current".
// The queries are built afresh at every call, so a window opened after midnight lists the new
// day.
frmSearchIrop *Show_Reminders(const SearchServices &services,
                              const QDate &today = QDate::currentDate(), QWidget *parent = nullptr);
frmSearchIrop *Show_CompletedReminders(const SearchServices &services, QWidget *parent = nullptr);

// A new reminder in a new follow-up entry form for the donor ("NewDonorReminder") or agency
// ("NewAgencyReminder") of a context command. Nothing for party 0, another key or a party that
// is not on file; nullptr then or when the form refused.
QWidget *Show_NewReminder(const SearchServices &services, const QString &key, long partyID);

// The follow-up entry form on reminder `followUpID` of a party, or on a new reminder of the
// party when it is 0. `choice` is the party's kind, "Donor" or "Agency".
QWidget *Show_FollowUpEntry(const SearchServices &services, long partyID, const QDateTime &date,
                            long followUpID, const QString &choice);

} // namespace quiv::desk::lists
