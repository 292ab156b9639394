#include "desk/common/RecordChanges.h"

#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <utility>

namespace quiv::desk::common {

RecordChanges &RecordChanges::instance()
{
    static RecordChanges hub;
    return hub;
}

void RecordChanges::publish(const QString &table, qint64 key)
{
    const RecordChange change{table.toLower(), key};
    {
        const std::lock_guard hold(m_lock);
        for (const RecordChange &c : std::as_const(m_waiting))
            if (c.table == change.table && c.key == change.key)
                return;
        m_waiting.append(change);
        if (std::exchange(m_scheduled, true))
            return;
    }
    // Posted to the hub's thread, also from a thread with no event loop of its own.
    QMetaObject::invokeMethod(this, &RecordChanges::deliverWhenIdle, Qt::QueuedConnection);
}

bool RecordChanges::pending() const
{
    const std::lock_guard hold(m_lock);
    return !m_waiting.isEmpty();
}

void RecordChanges::deliverWhenIdle()
{
    // Inside a question or a modal window the code that opened it is still running over the
    // windows that would read their rows again: they wait until it has returned.
    if (QThread::currentThread()->loopLevel() > 1) {
        QTimer::singleShot(kRetryMs, this, &RecordChanges::deliverWhenIdle);
        return;
    }
    flush();
}

void RecordChanges::flush()
{
    QList<RecordChange> batch;
    {
        const std::lock_guard hold(m_lock);
        m_scheduled = false;
        batch = std::exchange(m_waiting, {});
    }
    if (!batch.isEmpty())
        emit changed(batch);
}

QSet<QString> RecordChanges::tablesOf(const QList<RecordChange> &changes)
{
    QSet<QString> tables;
    for (const RecordChange &c : changes)
        tables.insert(c.table);
    return tables;
}

void recordChanged(const QString &table, qint64 key)
{
    RecordChanges::instance().publish(table, key);
}

void recordsChanged(std::initializer_list<const char *> tables)
{
    for (const char *table : tables)
        recordChanged(QLatin1String(table));
}

} // namespace quiv::desk::common
