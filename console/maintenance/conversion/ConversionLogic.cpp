/*
 * Runs the fixes that follow a data conversion, each behind a yes/no question. A command fills a
 * RunReport with its closing texts and hands runLongAndReport a lambda; inside it a MaintenanceRun
 * supplies the connection and perform() takes the statements. AfterConversion is held to a single
 * run by a row in tblFoodbankAudit, which it reads before the question, reads again under a lock
 * and writes after its last change. An exception that ends the work becomes a message through
 * report.describe.
 */
#include "console/maintenance/conversion/ConversionLogic.h"

#include "console/maintenance/MaintenanceRun.h"
#include "console/maintenance/conversion/ConversionQueries.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/stock/MaintenanceStock.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/CommandGuard.h"
#include "platform/ui/LongRun.h"

#include <stdexcept>

namespace quiv::console::conversion {
namespace {

using text::kCrLf;

// A run found the mark of an earlier one under its lock.
class AlreadyRun : public std::runtime_error
{
public:
    // The base class gets a fixed narrow text; the message for the user travels as a QString
    // beside it, so nothing is lost in a conversion to char.
    explicit AlreadyRun(QString text)
        : std::runtime_error("already run"), m_text(std::move(text))
    {}
    const QString &text() const { return m_text; }

private:
    QString m_text;
};

// Reads the current row of run, so the caller must have checked eof() first. With the user "admin"
// the first sentence ends in "by admin."; with an empty user name it ends after the time.
QString alreadyRunText(const Recordset &run)
{
    const QString when = run.Fields(QStringLiteral("TransactionDate"))
                             .toDate()
                             .toString(QStringLiteral("M/d/yyyy h:mm AP"));
    const QString who = run.Fields(QStringLiteral("UserName")).toString();
    // Both values go in through one arg() call: a "%1" or "%2" inside a user name is left as text
    // and not filled in again.
    return QStringLiteral("The After Conversion Process was already run on %1%2.")
               .arg(when, who.isEmpty() ? QString() : QStringLiteral(" by ") + who)
           + kCrLf + kCrLf
           + QStringLiteral("Each run shortens the order and receipt references again, so it "
                            "runs only once.");
}

// The failure of a run that changed nothing: what went wrong, then that it was undone.
QString failedText(std::exception_ptr failure, const QString &what)
{
    return ui::describeFailure(failure) + kCrLf + kCrLf + what;
}

} // namespace

// No mark is looked for or left here, unlike in AfterConversion. A repeat copies the network
// categories again as they stand at that moment.
void UpdateA2HProdCats(const Services &s)
{
    if (!s.dialogs->askYesNo(QStringLiteral("This Process should only be run once.") + kCrLf + kCrLf
                             + QStringLiteral("Are you sure you want to run it?")))
        return;
    const ui::BusyCursor busy;
    ui::RunReport report;
    report.doneText = QStringLiteral("Update A2H Product Categories in LogDet complete!");
    report.doneIcon = Dialogs::Icon::Information;
    report.describe = [](std::exception_ptr failure) {
        return failedText(failure, QStringLiteral("No receipt line was changed."));
    };
    ui::runLongAndReport(
        *s.dialogs, QStringLiteral("Update A2H Prod Cats"),
        QStringLiteral("Updating A2H product categories ..."),
        [&](ui::RunProgress &progress) {
            MaintenanceRun run(*s.data, progress);
            perform(run.connection(),
                    [&] { MaintenanceStock::copyNetworkCategories(run.connection()); });
        },
        report);
}

void AfterConversion(const Services &s)
{
    // Said before the question when it is plain already; looked for again under the run's lock.
    if (Recordset done = s.data->connection().query(queries::kAfterConversionRun); !done.eof()) {
        // The row found is the mark itself, so the message can name the time and the user of the
        // earlier run. Returning here spares the user a question whose answer would make no
        // difference.
        s.dialogs->inform(alreadyRunText(done), {}, Dialogs::Icon::Warning);
        return;
    }
    if (!s.dialogs->askYesNo(QStringLiteral("This Process should only be run once after a "
                                            "conversion.")
                             + kCrLf + kCrLf
                             + QStringLiteral("Are you sure you want to run it?")))
        return;
    const ui::BusyCursor busy;
    ui::RunReport report;
    report.doneText = QStringLiteral("After Conversion Complete!");
    // An exception_ptr can only be told apart by throwing it again. A refused run brings its own
    // full text, while other failures get their description followed by the rollback sentence.
    // AlreadyRun has to be caught ahead of the catch-all, or a refusal would read like a failed
    // run.
    report.describe = [](std::exception_ptr failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const AlreadyRun &e) {
            return e.text();
        } catch (...) {
            return failedText(failure, QStringLiteral("The After Conversion Process was rolled "
                                                      "back; no order or receipt was changed."));
        }
    };
    const long sysID = s.data->sysID();
    ui::runLongAndReport(
        *s.dialogs, QStringLiteral("After Conversion Process"),
        QStringLiteral("After Conversion Process ..."),
        [&](ui::RunProgress &progress) {
            MaintenanceRun run(*s.data, progress);
            PgConnection &c = run.connection();
            perform(c, [&] {
                // The lock comes before the look for the mark. The other way round, two runs
                // started together could both find no mark and both cut the references. Since the
                // lock lasts as long as the transaction, a second run waits here until the first
                // has committed or rolled back.
                c.execute(queries::kAfterConversionLock);
                if (Recordset done = c.query(queries::kAfterConversionRun); !done.eof())
                    throw AlreadyRun(alreadyRunText(done));
                // Orders before receipts, the order every writer takes them in.
                for (const QString *step : {&queries::kOrderRefs, &queries::kPostToGLDates,
                                            &queries::kVoidPickedUp, &queries::kReceiptRefs,
                                            &queries::kDeliveryCodes}) {
                    progress.checkpoint();
                    c.execute(*step);
                }
                // Written last and in the same transaction as the five updates, so the mark and
                // the changes stand or fall together. If a step throws, this line is not reached
                // and the process can be started again.
                c.execute(queries::kAfterConversionMark, {s.userName, qint64(sysID)});
            });
        },
        report);
}

void SetBarCodes() {}

} // namespace quiv::console::conversion
