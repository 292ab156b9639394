#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>

namespace quiv {
class DataServerCore;
class Dialogs;
} // namespace quiv

namespace quiv::gl {

// What the run needs of the program around it.
struct ARToGLContext
{
    DataServerCore &ds;
    Dialogs &dlg;
    QString userName;
    QString machine;
    QDate today;
    QDateTime now;
    // Runs a report file with a selection formula in a mode; false after the report routine
    // has shown its own error.
    std::function<bool(const QString &file, const QString &formula, const QString &mode)>
        runReport;
    // Opens an order on its credit tab.
    std::function<void(long orderID)> openCreditTab;
    // The register mode chosen last; kept by the caller from run to run.
    QString *reportMode = nullptr;
};

// The day proposed as the cut-off: the last day of the month of `today`.
QDate proposedCutOff(const QDate &today);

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
