#include "desk/common/RecordChanges.h"

#include <QThread>
#include <QTimer>

namespace quiv::desk::common {

RecordChanges &RecordChanges::instance()
{
    static RecordChanges hub;
    return hub;
}

void RecordChanges::publish(const QString &table, qint64 key)
{
    const RecordChange change{table.toLower(), key};
    for (const RecordChange &c : std::as_const(m_waiting))
        if (c.table == change.table && c.key == change.key)
            return;
    m_waiting.append(change);
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, &RecordChanges::deliverWhenIdle);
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
    m_scheduled = false;
    if (m_waiting.isEmpty())
        return;
    const QList<RecordChange> batch = std::exchange(m_waiting, {});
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

} // namespace quiv::desk::common
