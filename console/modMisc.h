#pragma once

#include "dataserver/Variant.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>

#include <functional>

class QTableView;
class QTreeView;

namespace quiv {
class clsDataServer;
class Dialogs;
} // namespace quiv

namespace quiv::console {

struct Globals;

// Dialect routines of the business database; gDBType "Access" selects the file database's forms,
// anything else the server's. Dates are always written with a fixed layout, never the
// workstation's regional one.
QString SQLDate(const Globals &g, const QDateTime &date, bool includeTime = false);
QString SQLDate(const Globals &g, const QDate &date, bool includeTime = false);
QString SQLIif(const Globals &g, const QString &condition, const QString &whenTrue,
               const QString &whenFalse);
// Only -1 (True) is true.
short SQLBoolean(const Globals &g, short flag);
// After a schema change or a save on the file database: about a second, window messages running.
void AccessPause(const Globals &g);

// Hides every column whose header caption ends in "ID" (any letter case).
void HideIDColumns(QTableView *grid);
void HideIDColumns(QTreeView *grid);

// Opens a web page in the desktop's browser.
void OpenURL(const QString &address);

// Load FA Donors: FADonorIDs.txt of the program's folder (reference TAB name per line) into
// tblFADonor, new references inserted, known ones renamed, in one transaction.
void LoadFADonors(clsDataServer &dataServer, Dialogs &dialogs, const QString &programDir);

// Print Location Labels: asks for the kind, warehouse, order and bounds, builds the label query
// with every typed text as a literal and hands it to the label printer (the data server's
// Print_Label, given by the caller).
using PrintLabelFn = std::function<bool(const QString &userName, const QString &labelKind,
                                        const QString &query)>;
void PrintLocationLabels(Dialogs &dialogs, const QString &userName, const PrintLabelFn &printLabel);
// The label query of the answers (kind "1" schedule locations, "2" warehouse locations).
QString locationLabelQuery(const QString &kind, const QString &warehouseRef, bool byName,
                           const QString &from, const QString &to);

// "Update tblProductXWH2" of the Actions menu: does nothing.
void UpdateProductXWH2();

} // namespace quiv::console
