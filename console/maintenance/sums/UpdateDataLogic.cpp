#include "console/maintenance/sums/UpdateDataLogic.h"

#include "console/maintenance/MaintenanceRun.h"
#include "console/maintenance/sums/SumsQueries.h"
#include "console/maintenance/sums/UpdateSums.h"
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/CommandGuard.h"

#include <QLocale>
#include <QScopedValueRollback>
#include <QStringList>

#include <cmath>

namespace quiv::console::sums {
namespace {

using text::kCrLf;

struct RowRun
{
    const char *caption; // the window's while it runs
    const char *counted; // the closing message's line: "<counted>: changed of visited"
    bool usesDate;
    Changed (*withDate)(MaintenanceRun &, const QDate &, qsizetype);
    Changed (*withoutDate)(MaintenanceRun &, qsizetype);
};

const std::array<RowRun, UpdateDataLogic::kRows> kRuns = {{
    {"Update Agency", "Agencies changed", false, nullptr, &UpdateAgencySums},
    {"Update Order", "Orders changed", true, &UpdateOrderSums, nullptr},
    {"Update Donor", "Donors given a receipt type", false, nullptr, &UpdateDonorReceiptTypes},
    {"Update Receipt", "Receipts changed", true, &UpdateReceiptSums, nullptr},
    {"Update Grants", "Grants changed", false, nullptr, &UpdateGrantSums},
    {"Update Product", "Products changed", true, &UpdateProductSums, nullptr},
}};

// The closing message's lines of the routines that ran.
QStringList countLines(const QList<std::pair<int, Changed>> &done)
{
    QStringList lines;
    for (const auto &[row, changed] : done) {
        lines << QStringLiteral("%1: %2 of %3")
                     .arg(QLatin1String(kRuns[row].counted))
                     .arg(changed.changed)
                     .arg(changed.visited);
        if (row == UpdateDataLogic::kDonor && changed.left > 0)
            lines.last() += QStringLiteral("; %1 left without one: there is no receipt type "
                                           "to give them (names beginning with \"*\" are "
                                           "passed over). Add one in Setup, Receipt Type "
                                           "(Originated), and run Donor again.")
                                .arg(changed.left);
    }
    return lines;
}

QString describe(std::exception_ptr failure, const QString &where)
{
    try {
        std::rethrow_exception(failure);
    } catch (const RoutineFailed &e) {
        return e.message();
    } catch (const DataServerError &) {
        return stoppedMessage(QStringLiteral("Update Data"), where, failure);
    } catch (...) {
        return ui::describeFailure(failure);
    }
}

// A whole number of days from the input box, halves to the even neighbour; false when the
// answer is no number in the range.
bool daysOf(const QString &answer, int &days)
{
    const QString text = answer.trimmed();
    bool ok = false;
    double value = QLocale::c().toDouble(text, &ok);
    if (!ok)
        value = QLocale().toDouble(text, &ok);
    if (!ok || !std::isfinite(value))
        return false;
    value = std::nearbyint(value);
    if (value < -32768 || value > 32767)
        return false;
    days = int(value);
    return true;
}

} // namespace

const std::array<const char *, UpdateDataLogic::kRows> UpdateDataLogic::kCaptions = {
    "Agency", "Order", "Donor", "Receipt", "Grants", "Product"};

bool UpdateDataLogic::confirmOpen(Dialogs &dialogs)
{
    return dialogs.askYesNo(QStringLiteral("This action is only used after a conversion!!") + kCrLf
                            + kCrLf + QStringLiteral("Do you want to run update summary fields?"));
}

UpdateDataLogic::UpdateDataLogic(Services services) : m_s(std::move(services)) {}

void UpdateDataLogic::Form_Load()
{
    m_f.chkFields.fill(true);
    m_f.dtpFields.fill(QDate(1991, 1, 1));
}

void UpdateDataLogic::showProgressIn(std::function<void(const QString &)> caption,
                                     std::function<void(const QString &)> status)
{
    m_onCaption = std::move(caption);
    m_onStatus = std::move(status);
}

void UpdateDataLogic::caption(const QString &text) const
{
    if (m_onCaption)
        m_onCaption(text);
}

bool UpdateDataLogic::cmdAction_Click()
{
    if (m_running)
        return false;
    const QScopedValueRollback running(m_running, true);
    const auto ticked = m_f.chkFields;
    const auto dates = m_f.dtpFields;
    const qsizetype slice = m_s.slice;
    const auto show = m_onCaption;
    QList<std::pair<int, Changed>> done; // the routines that ran to their end, with their counts
    const ui::RunOutcome outcome = runOnWorker(
        *m_s.data, QStringLiteral("Update Data"), QStringLiteral("Update Data ..."),
        [&](MaintenanceRun &run) {
            for (int i = 0; i < kRows; ++i) {
                if (!ticked[i])
                    continue;
                const QString text = QLatin1String(kRuns[i].caption);
                run.progress().setMaximum(0);
                run.progress().setLabel(text + QStringLiteral(" ..."));
                if (show)
                    MaintenanceRun::post([show, text] { show(text); });
                done.append({i, kRuns[i].usesDate ? kRuns[i].withDate(run, dates[i], slice)
                                                  : kRuns[i].withoutDate(run, slice)});
            }
        },
        m_onStatus);

    const QStringList counts = countLines(done);
    const QString changed = counts.isEmpty() ? QString() : kCrLf + kCrLf + counts.join(kCrLf);
    switch (outcome.status) {
    case ui::RunOutcome::Status::Done:
        caption(QStringLiteral("Update Data"));
        m_s.dialogs->inform(QStringLiteral("Update Data Complete!") + changed, {},
                            Dialogs::Icon::None);
        return true;
    case ui::RunOutcome::Status::Failed:
        m_s.dialogs->inform(
            describe(outcome.failure, QStringLiteral("the summary fields")) + changed, {},
            Dialogs::Icon::Warning);
        return true;
    case ui::RunOutcome::Status::Cancelled:
        break;
    }
    caption(QStringLiteral("Update Data"));
    m_s.dialogs->inform(QStringLiteral("Update Data was cancelled. What was updated before the "
                                       "cancel stays updated; run it again to finish.")
                            + changed,
                        {}, Dialogs::Icon::Information);
    return false;
}

bool UpdateDataLogic::Form_DblClick()
{
    if (m_running)
        return false;
    const QString corrupted = QStringLiteral("This procedure is only intended to update demo "
                                             "databases!! ")
                              + kCrLf + kCrLf + QStringLiteral("Do you want to continue?");
    if (!m_s.dialogs->askYesNoDefaultNo(
            QStringLiteral("This procedure changes all of the dates in the database. "
                           "When it is complete your live data will be corrupted. ")
            + corrupted))
        return false;
    if (!m_s.dialogs->askYesNoDefaultNo(QStringLiteral("This is no joke. When this procedure is "
                                                       "complete your live data will be "
                                                       "corrupted. ")
                                        + corrupted))
        return false;
    const QString answer = m_s.dialogs->input(
        QStringLiteral("Enter the number of days."),
        QStringLiteral("Move dates forward on a DEMO database."), QStringLiteral("30"));
    if (answer.trimmed().isEmpty())
        return false;
    int days = 0;
    if (!daysOf(answer, days)) {
        m_s.dialogs->inform(QStringLiteral("This is not a valid number of days! Enter a whole "
                                           "number from -32768 to 32767."));
        return false;
    }
    if (days == 0)
        return false;

    const QScopedValueRollback running(m_running, true);
    const auto show = m_onCaption;
    // Every column or none: one transaction, so that a column that cannot move leaves all of
    // them as they were.
    const ui::RunOutcome outcome =
        runOnWorker(*m_s.data, QStringLiteral("Update Dates"), QStringLiteral("Updating dates ..."),
                    [&](MaintenanceRun &run) {
                        PgConnection &c = run.connection();
                        QStringList tables;
                        QList<QStringList> columns;
                        for (Recordset r = c.query(queries::kDateColumns); !r.eof(); r.MoveNext()) {
                            const QString table = r.Fields(0).toString();
                            if (tables.isEmpty() || tables.constLast() != table) {
                                tables.append(table);
                                columns.append(QStringList());
                            }
                            columns.last().append(r.Fields(1).toString());
                        }
                        run.progress().setMaximum(tables.size());
                        perform(c, [&] {
                            for (qsizetype i = 0; i < tables.size(); ++i) {
                                run.progress().checkpoint();
                                const QString text = QStringLiteral("Updating ") + tables.at(i)
                                                     + QStringLiteral(" - ")
                                                     + columns.at(i).join(QStringLiteral(", "));
                                run.progress().setLabel(text);
                                if (show)
                                    MaintenanceRun::post([show, text] { show(text); });
                                c.execute(queries::shiftDates(tables.at(i), columns.at(i)), {days});
                                run.progress().setValue(i + 1);
                            }
                            run.progress().checkpoint();
                        });
                    });

    switch (outcome.status) {
    case ui::RunOutcome::Status::Done:
        m_s.dialogs->inform(QStringLiteral("Date fields have been update! If this was your live "
                                           "data, it is now corrupted!"),
                            QStringLiteral("Update Dates"), Dialogs::Icon::Critical);
        return true;
    case ui::RunOutcome::Status::Failed:
        caption(QStringLiteral("Update Data"));
        m_s.dialogs->inform(describe(outcome.failure, QStringLiteral("the dates")) + kCrLf + kCrLf
                                + QStringLiteral("No date was changed."),
                            QStringLiteral("Update Dates"), Dialogs::Icon::Warning);
        return false;
    case ui::RunOutcome::Status::Cancelled:
        break;
    }
    caption(QStringLiteral("Update Data"));
    m_s.dialogs->inform(QStringLiteral("Update Dates was cancelled. No date was changed."),
                        QStringLiteral("Update Dates"), Dialogs::Icon::Information);
    return false;
}

} // namespace quiv::console::sums
