#pragma once

#include "desk/lists/SearchLogic.h"

#include <QDate>

namespace quiv::desk::lists {

class frmSearch;

// The three queries of the warehouse transfer list, each a transfer with its lines beneath:
// dated 7 days ago or later (with bar codes also every open transfer), 30 to 8 days ago and 365 to
// 31 days ago, counted from `today`. A reference that is not a number is listed without one.
void setTransferQueries(ListProperties &list, bool useBarcode, const QDate &today);

// The warehouse transfer list in the window kept for the program run, showing query 0. The
// queries are built afresh at every call, so a window opened after midnight lists the new day.
frmSearch *Show_WarehouseTransfers(const SearchServices &services,
                                   const QDate &today = QDate::currentDate(),
                                   QWidget *parent = nullptr);

} // namespace quiv::desk::lists
