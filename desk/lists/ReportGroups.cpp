/*
 * Connects menu commands to the report component and to two list windows. Registration binds a
 * lambda to each menu key; choosing a report key loads the shared component with the user's
 * connection and folders and starts it as a preview. The receivables statements take another path:
 * the clerk is first asked where the output goes, then a fixed report file is handed to the common
 * report routine. The lambdas fetch the services when a command runs, not at registration, so they
 * work with the context's state at that moment.
 */
#include "desk/lists/ReportGroups.h"

#include "desk/common/ClientContext.h"
#include "desk/common/ReportOutput.h"
#include "desk/common/Reports.h"
#include "desk/lists/Registration.h"
#include "desk/lists/ReminderLists.h"
#include "desk/lists/SearchLogic.h"
#include "desk/lists/TransferLists.h"
#include "desk/shell/KeyedTable.h"
#include "desk/shell/MenuCommands.h"
#include "platform/dialogs/Dialogs.h"
#include "reports/ReportComponent.h"
#include "reports/ReportError.h"
#include "reports/ReportPreview.h"

#include <QApplication>
#include <QDir>

#include <utility>

namespace quiv::desk::lists {
namespace {

struct KeyGroup
{
    const char *key;
    const char *group;
};

// Registration walks this table to add the commands and reportGroupOfKey searches it, so one new
// row serves both.
constexpr KeyGroup kReportGroups[] = {
    {"mnuReportsAgencyAgency", "Agency"},
    {"mnuReportsAgencyDS", "Agency Data Sheet"},
    {"mnuReportsAR", "Accounts Receivable"},
    {"mnuReportsDisty", "Distribution Summary"},
    {"mnuReportsCompDisty", "Comparative Distribution"},
    {"mnuReportsDonorDonor", "Donor"},
    {"mnuReportsDonorReceipt", "Donor Receipt"},
    {"mnuReportsDonorCR", "Comparative Receipts"},
    {"mnuReportsGrant", "Grant"},
    {"mnuReportsOrder", "Order"},
    {"mnuReportsPI", "Inventory"},
    {"mnuReportsProduct", "Product"},
    {"mnuReportsSetup", "Setup"},
    {"mnuReportsFoodBox", "Food Box"},
    {"mnuReportsDonorRI", "Receipt Inquiry"},
    {"mnuReportsOrderSched", "Order Scheduling"},
    {"mnuReportsRO", "Recurring Orders"},
    {"mnuReportsDist", "Distribution"},
    {"mnuReportsAlloc", "Allocations"},
    {"mnuReportsAccounting", "Accounting"},
    {"mnuReportsAnalysis", "Analysis"},
};

// The pointer comes back on every path, also when the component fails.
struct Hourglass
{
    // Keeps a reference, not a copy, so the services must outlive this object; a local in the
    // function that received them satisfies that.
    explicit Hourglass(const common::Services &services) : s(services) { s.setPointer(true); }
    ~Hourglass() { s.setPointer(false); }
    const common::Services &s;
};

} // namespace

void Show_ReportPreview(const common::Services &s, const QString &reportGroup)
{
    const Hourglass busy(s);
    // Pending events are handled after the hourglass is set and before the run starts, so windows
    // can repaint first.
    QApplication::processEvents();
    if (!s.report)
        throw reports::ReportError(reports::ReportError::FileNotFound,
                                   QStringLiteral("Crystal Reports 2008 Runtime is not properly "
                                                  "installed on this PC! Please contact "
                                                  "technical support!"));
    reports::ReportComponent &r = *s.report;
    r.applicationName = QStringLiteral("Orvindale");
    r.connection = s.connectData;
    r.userName = s.userName;
    r.copies = 1;
    r.reportGroup = reportGroup;
    r.outputMode = QStringLiteral("Preview");
    // The component is reused between runs, so a file name left from an earlier one must go: the
    // group's list appears when no file is set.
    r.reportFile.clear();
    r.reportsFolder = s.reportsPath;
    r.customReportsFolder = s.customReportsPath;
    // Without a dialogs object the component keeps the one it already has.
    if (s.dialogs)
        r.dialogs = s.dialogs;
    r.run();
}

// "mnuReportsAR" gives "Accounts Receivable"; a key that is not in the table makes entryOf return
// null and the result an empty string.
QString reportGroupOfKey(const QString &key)
{
    const KeyGroup *k = entryOf(kReportGroups, key);
    return k ? QString::fromLatin1(k->group) : QString();
}

bool generateARStatements(const common::Services &s, const common::ReportOutputServices &outputs)
{
    const std::optional<common::ReportOutput> out = common::askReportOutput(
        outputs, QStringLiteral("AR Statements"),
        QDir(reports::documentsFolder()).filePath(QStringLiteral("ARStatements.PDF")));
    if (!out)
        return false;
    // The group here is "AR", not the menu table's "Accounts Receivable", and the report file is
    // fixed.
    if (!common::Run_Report(s, QStringLiteral("Orvindale"), s.connectData, s.userName, 1,
                            QStringLiteral("AR"), out->mode, QStringLiteral("rptARStatements.rpt"),
                            s.reportsPath, s.customReportsPath, QString(), out->exportFile))
        return false;
    // A file is said where it went.
    if (out->mode == QLatin1String("Export"))
        s.dlg().inform(QStringLiteral("The AR statements were written to ")
                           + QDir::toNativeSeparators(s.report->lastOutput()) + QLatin1Char('.'),
                       QStringLiteral("Generate AR Statements"), Dialogs::Icon::Information);
    return true;
}

// The lambdas hold the context by reference, so it must outlive the commands registered here.
void registerReportGroups(common::ClientContext &context)
{
    // The menu keys whose windows live in this folder.
    MenuCommands &commands = context.menu();
    for (const KeyGroup &k : kReportGroups) {
        // Converted outside the lambda and captured by value, so each command carries its own
        // group text.
        const QString group = QString::fromLatin1(k.group);
        commands.add(QString::fromLatin1(k.key),
                     [&context, group] { Show_ReportPreview(context.services(), group); });
    }
    // The Edit bar's "MyReports": the user's own report group.
    commands.add(QStringLiteral("EditMyReports"), [&context] {
        Show_ReportPreview(context.services(), QStringLiteral("**My Reports"));
    });
    commands.add(QStringLiteral("mnuGenerateARStatements"), [&context] {
        common::ReportOutputServices outputs;
        // Looked up when the command runs, so the question belongs to the window the clerk is
        // working in then.
        outputs.parent = QApplication::activeWindow();
        generateARStatements(context.services(), outputs);
    });
    commands.add(QStringLiteral("mnuActionsInvWhseTrans"),
                 [&context] { Show_WarehouseTransfers(searchServices(context)); });
    commands.add(QStringLiteral("mnuActionsRemindersMaint"),
                 [&context] { Show_Reminders(searchServices(context)); });
}

} // namespace quiv::desk::lists
