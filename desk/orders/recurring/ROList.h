#pragma once

#include "desk/lists/ListWindowsFwd.h"
#include "desk/lists/SearchLogic.h"

#include <QDate>

class QWidget;

namespace quiv::desk::orders::recurring {

// The list key, key column, queries with their captions and the entry form of the list of
// batches; the order queries count their days back from `today`.
void setROListProperties(lists::SearchLogic &list, const QString &connectData,
                         const QDate &today = QDate::currentDate());

// The open and the closed batches, each with its lines, in the list window kept for the program
// run; a later call brings the same window back, reloaded.
lists::frmSearch *ShowROList(const lists::SearchServices &services, QWidget *parent = nullptr);

} // namespace quiv::desk::orders::recurring
