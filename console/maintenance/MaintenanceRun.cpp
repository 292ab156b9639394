#include "console/maintenance/MaintenanceRun.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/CommandGuard.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>

#include <mutex>

namespace quiv::console {

// The worker's members talk to nobody: a question takes No, a notice is kept for the report.
class MaintenanceRun::Notices : public Dialogs
{
public:
    bool askYesNo(const QString &, const QString &) override { return false; }
    Answer askYesNoCancel(const QString &, const QString &) override { return Answer::Cancel; }
    void inform(const QString &text, const QString &, Icon) override
    {
        const std::lock_guard lock(m_mutex);
        m_last = text;
    }
    QString input(const QString &, const QString &, const QString &) override { return {}; }

    QString last() const
    {
        const std::lock_guard lock(m_mutex);
        return m_last;
    }

private:
    mutable std::mutex m_mutex;
    QString m_last;
};

MaintenanceRun::MaintenanceRun(const clsDataServer &data, ui::RunProgress &progress)
    : m_notices(std::make_unique<Notices>()), m_progress(progress)
{
    m_data = data.openWorker(*m_notices);
    m_progress.setCanceller(m_data->connection().canceller());
}

MaintenanceRun::~MaintenanceRun() = default;

clsDataServer &MaintenanceRun::data() { return *m_data; }

PgConnection &MaintenanceRun::connection() { return m_data->connection(); }

void MaintenanceRun::status(const QString &text)
{
    m_progress.setLabel(text);
    if (onStatus)
        post([show = onStatus, text] { show(text); });
}

void MaintenanceRun::post(std::function<void()> f)
{
    // The window's thread takes posted work while it waits for the run (ui::runLong), and all
    // of it before the run is reported as ended.
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        f();
    else
        QMetaObject::invokeMethod(app, std::move(f), Qt::QueuedConnection);
}

void MaintenanceRun::forEachSlice(qsizetype rows, qsizetype slice,
                                  const std::function<void(qsizetype, qsizetype)> &work,
                                  const std::function<void(qsizetype)> &done)
{
    forEachSlice(sliceEnds(rows, qMax<qsizetype>(slice, 1)), work, done);
}

void MaintenanceRun::forEachSlice(const QList<qsizetype> &ends,
                                  const std::function<void(qsizetype, qsizetype)> &work,
                                  const std::function<void(qsizetype)> &done)
{
    PgConnection &c = connection();
    qsizetype first = 0;
    for (const qsizetype end : ends) {
        m_progress.checkpoint();
        perform(c, [&] { work(first, end - first); });
        if (done)
            done(end);
        first = end;
    }
    m_progress.checkpoint();
}

QList<qsizetype> sliceEnds(qsizetype rows, qsizetype slice, const QList<qint64> &weights,
                           qint64 budget)
{
    QList<qsizetype> ends;
    if (slice > 0 || weights.size() != rows) {
        slice = qMax<qsizetype>(slice, 1);
        for (qsizetype first = 0; first < rows; first += slice)
            ends.append(qMin(first + slice, rows));
        return ends;
    }
    qint64 weight = 0;
    for (qsizetype i = 0; i < rows; ++i) {
        const qint64 w = qMax<qint64>(weights.at(i), 1);
        if (weight > 0 && weight + w > budget) {
            ends.append(i);
            weight = 0;
        }
        weight += w;
    }
    if (rows > 0)
        ends.append(rows);
    return ends;
}

QString MaintenanceRun::lastNotice() const { return m_notices->last(); }

void journalFailure(const QString &what, std::exception_ptr failure, const QString &statement)
{
    QString details;
    QString last = statement;
    try {
        std::rethrow_exception(failure);
    } catch (const DataServerError &e) {
        details = e.display();
        if (!e.statement().isEmpty())
            last = e.statement();
    } catch (...) {
        details = ui::describeFailure(failure);
    }
    ui::journal(QStringLiteral("%1: %2%3")
                    .arg(what, details,
                         last.isEmpty() ? QString() : QStringLiteral(" | ") + last.simplified()));
}

QString stoppedMessage(const QString &run, const QString &where, std::exception_ptr failure,
                       const QString &statement)
{
    QString cause;
    try {
        std::rethrow_exception(failure);
    } catch (const DataServerError &e) {
        if (e.kind() == ErrorKind::ConnectionLost)
            cause = QStringLiteral("the connection to the database server was lost");
        else if (e.kind() == ErrorKind::Retryable)
            cause = QStringLiteral("another workstation was changing the same records at the "
                                   "same time");
        else if (hasPlainDescription(e))
            cause = e.display();
    } catch (...) {
        // None a user could read: the journal has it.
    }
    journalFailure(QStringLiteral("%1 stopped at %2").arg(run, where), failure, statement);
    if (cause.isEmpty())
        return QStringLiteral("%1 stopped at %2; the system journal holds the details.")
            .arg(run, where);
    // "A value is outside ..." reads on after the colon in small letters.
    if (cause.size() > 1 && cause[0].isUpper() && !cause[1].isUpper())
        cause[0] = cause[0].toLower();
    if (!cause.endsWith(QLatin1Char('.')))
        cause += QLatin1Char('.');
    return QStringLiteral("%1 stopped at %2: %3").arg(run, where, cause);
}

Variant keyArray(const QList<qint64> &keys, qsizetype first, qsizetype count)
{
    if (count < 0 || first + count > keys.size())
        count = keys.size() - first;
    QStringList parts;
    parts.reserve(count);
    for (qsizetype i = first; i < first + count; ++i)
        parts.append(QString::number(keys.at(i)));
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

QList<qsizetype> groupsLeft(const QList<qint64> &groups)
{
    // Each group counted at its last row, from the end.
    QList<qsizetype> left(groups.size() + 1, 0);
    for (qsizetype i = groups.size() - 1; i >= 0; --i)
        left[i] =
            left[i + 1] + ((i + 1 == groups.size() || groups.at(i) != groups.at(i + 1)) ? 1 : 0);
    return left;
}

ui::RunOutcome runOnWorker(const clsDataServer &data, const QString &title, const QString &label,
                           const std::function<void(MaintenanceRun &)> &work,
                           const std::function<void(const QString &)> &onStatus)
{
    return ui::runLong(title, label, [&](ui::RunProgress &progress) {
        MaintenanceRun run(data, progress);
        run.onStatus = onStatus;
        progress.checkpoint();
        work(run);
    });
}

} // namespace quiv::console
