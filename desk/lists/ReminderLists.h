#pragma once

#include "desk/lists/SearchLogic.h"

#include <QDate>

namespace quiv::desk::lists {

class frmSearch;

// Sets the four queries of the open-reminder list ("My Current", "All Current", "My Active",
// "All Active") for a user on a day: current means due by tomorrow at midnight.
void setReminderQueries(SearchLogic &list, const QString &userName, const QDate &today);
// The two queries of the completed-reminder list ("My Complete", "All Complete").
void setCompletedReminderQueries(SearchLogic &list, const QString &userName);
// Every completed reminder, with its comment and completed flag.
QString allCompletedRemindersQuery();

// The open reminders in the window kept for the program run, showing "My Current". The
// queries are built afresh at every call, so a window opened after midnight lists the new day.
frmSearch *Show_Reminders(const SearchServices &services, const QDate &today = QDate::currentDate(),
                          QWidget *parent = nullptr);
frmSearch *Show_CompletedReminders(const SearchServices &services, QWidget *parent = nullptr);

} // namespace quiv::desk::lists
