#pragma once

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

#include <initializer_list>
#include <mutex>

namespace quiv::desk::common {

// A record this client saved, deleted or received, or a code table that changed.
struct RecordChange
{
    QString table;  // as the statements name it, in lower case ("tbldonor")
    qint64 key = 0; // the record's key; 0 for rows of the table at large
};

// The one way the windows of the client learn what the others wrote: a form publishes the table
// and key of what its save, delete or receive stored, and every open list that reads that table
// reads its rows again (and a form that lists codes, its codes). Notices are gathered and
// handed out once the event loop runs again, after the writer's transaction has ended, so a
// list reads what was committed and reads it once for a burst of notices. Any thread may publish
// (a save may run on a worker); the notices are handed out on the hub's own thread.
class RecordChanges : public QObject
{
    Q_OBJECT

public:
    static RecordChanges &instance();

    void publish(const QString &table, qint64 key = 0);
    // Hands out what is waiting now instead of at the next turn of the event loop.
    void flush();
    bool pending() const;

    // The tables of a batch of notices, in lower case.
    static QSet<QString> tablesOf(const QList<RecordChange> &changes);

signals:
    void changed(const QList<quiv::desk::common::RecordChange> &changes);

private:
    RecordChanges() = default;
    void deliverWhenIdle();
    static constexpr int kRetryMs = 200;

    mutable std::mutex m_lock; // guards the two below
    QList<RecordChange> m_waiting;
    bool m_scheduled = false;
};

// Short for RecordChanges::instance().publish(): what a form calls after its write committed.
void recordChanged(const QString &table, qint64 key = 0);
// Several tables changed, no key: the open lists of each read their rows again.
void recordsChanged(std::initializer_list<const char *> tables);

} // namespace quiv::desk::common
