#pragma once

#include "dataserver/Variant.h"
#include "desk/common/ClientContextFwd.h"
#include "desk/lists/SearchLogic.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

class QWidget;

namespace quiv::desk::lists {
class frmSearch;
}

// The batch actions of the Actions menu: a list of the records that wait for one step of their
// workflow, with a check column the clerk ticks, and a run of the step over the ticked rows.
//
// What every batch list and run is made of:
//  - BatchServices: what the lists and runs need of the program (batchServices).
//  - BatchListDef and openBatchList: the list window of one kind, made at its first opening and
//    kept for the program run; its query is built once, then. Every opening shows it again with
//    its buttons, queries it afresh, adds the check column (once) and sets the initial ticks.
//  - tickedRows: the ticked top-level rows in the order shown, with the cells a run needs, read
//    before the run writes anything; a row whose key cannot be read is left out.
//  - withinRowLimit: the limit of 200 rows of the runs that print one report for all of them,
//    checked before anything is done.
//  - runBatch (BatchRun.h): the run on a worker with a connection of its own, one transaction
//    per item, a progress dialog with Cancel, and the report of what was done.
// To add a batch: a List_ routine that fills a BatchListDef and calls openBatchList; a Run_
// routine that asks its questions first, takes tickedRows, calls runBatch with an item that is
// one operation re-reading the state it changes (perform, ItemClaim where the item asks the user
// or calls routines that do), prints after the run and ends with its "Done" message when the
// run finished. Register the menu key and the run in Registration.cpp; the list window's buttons
// reach a run through lists::BatchActions by the routine names of lists::SearchLogic's routing
// table, which also says whether the list closes afterwards.
namespace quiv::desk::batch {

struct BatchServices
{
    // The list windows' services: the program's data server, dialogs, user and folders.
    lists::SearchServices list;
    // gTransDatesOverride: the user may work in a closed period (with an audit row).
    bool transDatesOverride = false;
    // The clock; empty: the workstation's.
    std::function<QDateTime()> now;
    // Prints a report "Print with Dialog" with a selection formula; true only when it was
    // printed (a cancelled print dialog prints nothing). Empty: the report component.
    std::function<bool(const QString &reportFile, const QString &formula)> printReport;
    // Reads the program's copy of the settings row again (rstFoodBank); empty: none kept.
    std::function<void()> reloadSettings;
    // A right check with its refusal message; empty: the permission catalogue.
    std::function<bool(const QString &key)> checkPermission;

    const common::Services &common() const { return list; }
    QDateTime currentTime() const { return now ? now() : QDateTime::currentDateTime(); }
    bool print(const QString &reportFile, const QString &formula) const;
    bool permitted(const QString &key) const;
};

// The running client's services.
BatchServices batchServices(common::ClientContext &context);

// One kind of batch list.
struct BatchListDef
{
    QString name;      // PassName: the list key, which also routes its buttons
    QString keyColumn; // PassColID
    QString caption;   // PassCAP0, the window caption
    QString form;      // PassForm: what a double click opens with the row's key
    // PassSQL0, built when the window is made (a date in it keeps the day it was built).
    std::function<QString()> query;
    // PassSQL1 to PassSQL3 and PassCAP1 to PassCAP3 of the lists that have more views, built
    // with PassSQL0; an empty text leaves the view unset.
    std::function<std::array<QString, 3>()> moreQueries;
    std::array<QString, 3> moreCaptions;
    // Captions of action buttons 1 to 5; an empty caption hides the button.
    std::array<QString, 5> buttons;
    QString checkCaption; // header of the check column; empty: the list has none
    // The query is built anew at every opening (its rows depend on a question asked first).
    bool freshQuery = false;
    // Every row ticked (true) or unticked (false) at each opening; none: cells left empty.
    std::optional<bool> initialTicks;
    // A layout file of a fixed name deleted from the user's folder before the list opens.
    QString layoutFile;
    bool hideConfirmed = false; // the column "Confirmed"
    // Told when the list opens empty: what makes a row appear in it.
    QString emptyHint;
};

// Opens the list of a kind, or brings its window forward again, as the steps of a batch list
// go; `parent` (tests) keeps the window out of the main window.
lists::frmSearch *openBatchList(const BatchListDef &def, const lists::SearchServices &s,
                                QWidget *parent = nullptr);
// The kept window of a kind among `windows`; nullptr before its first opening or once it is
// gone.
lists::frmSearch *batchList(const common::KeptWindows &windows, const QString &name);
// Forgets every kind's window among `windows` and every kind's query, as a new start of the
// program does (tests).
void forgetBatchLists(common::KeptWindows &windows);

// A ticked row as a run reads it.
struct TickedRow
{
    qint64 key = 0;
    QHash<QString, Variant> cells; // by column key, as asked for
    QString label;                 // the reference the user knows the row by
};

// The ticked top-level rows of the list in the order shown (a sort the user made counts), with
// the named cells; `labelColumn` names the row to the user.
QList<TickedRow> tickedRows(lists::frmSearch &list, const QString &keyColumn,
                            const QString &labelColumn, const QStringList &cells = {});

// A report's selection formula over the rows of a run, one condition per key joined by " OR ":
// "{tblLog.LogID} = 12 OR {tblLog.LogID} = 15".
QString selectionFormula(const QString &column, const QList<qint64> &keys);

// Runs that print one report for all their rows take at most this many a run.
constexpr int kRowLimit = 200;
// False, after "Cannot process more than 200 <records> at a time! ... Please unselect N
// <rows>", when more than the limit are ticked; the rows are named as the records unless told.
bool withinRowLimit(Dialogs &dialogs, qsizetype ticked, const QString &records,
                    const QString &rows = {});

} // namespace quiv::desk::batch
