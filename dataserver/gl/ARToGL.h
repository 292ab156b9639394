#pragma once

#include "dataserver/ServersFwd.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

namespace quiv::gl {

// Where a register goes: the report routine's mode ("Preview", "Print with Dialog" or
// "Export") and, for "Export", the file the clerk named.
struct RegisterOutput
{
    QString mode;
    QString exportFile;
};

// What the run needs of the program around it.
struct ARToGLContext
{
    DataServerCore &ds;
    Dialogs &dlg;
    QString userName;
    QString machine;
    QDate today;
    QDateTime now;
    // Runs a report file with a selection formula to an output and returns once the clerk has
    // it (a preview: once it is closed); false after the report routine has shown its own
    // error.
    std::function<bool(const QString &file, const QString &formula, const RegisterOutput &out)>
        runReport;
    // Opens an order on its credit tab.
    std::function<void(long orderID)> openCreditTab;
    // The register mode chosen last; kept by the caller from run to run.
    QString *reportMode = nullptr;
    // Asks where the register `file` goes; `keptMode` "Export" asks only for the file's name.
    // Nothing when the clerk cancelled. Unset: the preview.
    std::function<std::optional<RegisterOutput>(const QString &file, const QString &keptMode)>
        chooseOutput;
};

// The day proposed as the cut-off: the last day of the month of `today`.
QDate proposedCutOff(const QDate &today);
// The cut-off date typed at the prompt ("03/31/2026", "3/31/2026" or "2026-03-31"); an invalid
// date, with why it is refused in `why` ("February 2026 has 28 days.").
QDate typedCutOff(const QString &text, QString &why);

// Checks that every payment account of unposted picked-up orders exists in the ledger; shows
// the order on its credit tab and gives false when one does not.
bool Check_Credit_Accounts(ARToGLContext &ctx);

// The AR to GL run: takes the posting flag, prepares the orders, stages the journal lines of
// receivables, grants and credits up to a cut-off day the user gives, offers the registers and
// posts entry by entry, each entry's ledger rows and the marking of its source rows in one
// transaction, so that a run repeated after a failure posts nothing twice. False when it
// failed or was refused.
bool PostARToGL(ARToGLContext &ctx);

} // namespace quiv::gl
