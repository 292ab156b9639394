#pragma once

#include <QList>
#include <QPointer>
#include <QString>

#include <functional>

class QMainWindow;

namespace quiv {
class Dialogs;
class Recordset;
class clsDataServer;
class clsSYSServer;
namespace reports {
class ReportComponent;
}
} // namespace quiv

namespace quiv::desk {
class FormRegistry;
class MenuCommands;
} // namespace quiv::desk

namespace quiv::desk::common {

class BatchActions;
class Desktop;
class KeptWindows;
class PickTargets;

// What the shared client routines need of the program: the servers, the signed-in user and a
// few hooks into the main window. The running client's come from its ClientContext
// (ClientContext.h); tests fill their own.
struct Services
{
    clsDataServer *data = nullptr;
    clsSYSServer *sys = nullptr;
    Dialogs *dialogs = nullptr;

    QString userName;
    long sysID = 1;
    long warehouseID = 0;
    QString warehouseName;
    QString machineName;

    // Report runs: the report component (gReport; nullptr when it could not be made) and what
    // the runs are given.
    reports::ReportComponent *report = nullptr;
    QString connectSys;
    QString connectData;
    QString reportsPath;
    QString customReportsPath;

    // The condition the interop list reports over its rows (gInteropFilter).
    QString interopFilter;

    // The food bank's settings row (tblFoodBank) as the program holds it, and the step that reads
    // it again from the data server; nullptr and empty in services a test filled without them.
    const Recordset *settings = nullptr;
    std::function<void()> reloadSettings;
    // The user may enter transactions dated on or before the close date (gTransDatesOverride).
    bool transDatesOverride = false;
    // The record and the receipt the last list choice pointed at (gSelectedID, gSelectedLogID),
    // which the context commands and the forms opened from a list read; nullptr in services a
    // test filled without them.
    long *selection = nullptr;
    long *selectionLog = nullptr;

    // Registry application of the client's own settings.
    QString programTitle = QStringLiteral("quivdesk");

    Desktop *desktop = nullptr; // nullptr: the program-wide one
    // The windows kept one of a kind (the list windows): the context's for services it made, a
    // test's own for services it filled. Every services that opens a list carries one.
    KeptWindows *windows = nullptr;
    // The program's main window (its drawing stops while a list is rebound); nullptr before it
    // is made, once it is gone, and in services a test filled without one.
    QPointer<QMainWindow> mainWindow;
    // The main window's mouse pointer: true the hourglass, false the default.
    std::function<void(bool busy)> pointer;
    // The current warehouse changed: the main window's caption follows it.
    std::function<void(long warehouseID, const QString &warehouseName)> warehouseChanged;

    Dialogs &dlg() const;
    Desktop &desk() const;
    // The owner in `windows`; services without one are a fault of their maker and throw
    // std::logic_error.
    KeptWindows &keptWindows() const;
    clsDataServer &dataServer() const;
    clsSYSServer &sysServer() const;
    void setPointer(bool busy) const
    {
        if (pointer)
            pointer(busy);
    }

    // The rest of what the forms read and write of the program: the detail row and the code of
    // the record the last choice pointed at (gSelectedDetailID, gSelectedCodeID), the records
    // chosen with it (gSelectedIDs), the condition the interop list sets (gInteropFilter), the
    // signed-in user's tblUser row with its rights flags (rstUser) and the program's closing
    // (gClosing); nullptr in services a test filled without them.
    long *selectionDetail = nullptr;
    QString *selectionCode = nullptr;
    QList<long> *selectionList = nullptr;
    QString *interopCondition = nullptr;
    const Recordset *user = nullptr;
    const bool *closing = nullptr;
    // Points the program's choice at a record (and its detail row, and its code), as a form does
    // before the main window's context menu acts on them; what is not given stays as it was.
    void choose(long id) const;
    void choose(long id, long detailID) const;
    void choose(long id, long detailID, const QString &code) const;
    bool isClosing() const { return closing && *closing; }
    // The forms opened by name, the menu keys' commands, the lists' batch routines and the entry
    // forms that take a pick list's choice: the context's for services it made, a test's own for
    // services it filled (nullptr: none). registry() and commands() throw std::logic_error on
    // services made without them, a fault of their maker.
    FormRegistry *forms = nullptr;
    MenuCommands *menu = nullptr;
    BatchActions *batchActions = nullptr;
    PickTargets *pickTargets = nullptr;
    FormRegistry &registry() const;
    MenuCommands &commands() const;
};

// gReport: the program-wide report component, made when the main window loads.
reports::ReportComponent *reportComponent();
void setReportComponent(reports::ReportComponent *component);

} // namespace quiv::desk::common
