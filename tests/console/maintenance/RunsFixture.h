#pragma once

#include "tests/console/AdminFixture.h"

#include <QStringList>

#include <ostream>
#include <QTimer>

#include <functional>
#include <memory>
#include <mutex>

inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '{';
    for (qsizetype i = 0; i < l.size(); ++i) {
        if (i > 0)
            *os << ", ";
        PrintTo(l.at(i), os);
    }
    *os << '}';
}

namespace quiv::test {

// The business schema as the upgrades leave it, the data server open on it, scripted dialogs;
// rows go in through exec(), figures come back as text through text().
class RunsDb : public AdminDb
{
protected:
    void SetUp() override;
    void TearDown() override;

    void exec(const QString &sql, const QList<Variant> &params = {});
    QString text(const QString &sql, const QList<Variant> &params = {});
    qint64 number(const QString &sql, const QList<Variant> &params = {});

    // The notices shown, without the questions and input boxes.
    QStringList informs() const;

    // Another session of the test's database, e.g. a clerk holding a row.
    std::shared_ptr<PgConnection> otherSession();

    // The lines the runs wrote to the journal, from any thread.
    QStringList journalLines() const;

private:
    mutable std::mutex m_journalLock;
    QStringList m_journal;
};

// Runs `act` once, on the window's thread, as soon as another session of the test's database
// waits for a lock (a run's worker stopped at a row some session holds); `act` gets its
// process number. It watches while it lives.
class OnLockWait
{
public:
    OnLockWait(PgConnection &watcher, std::function<void(qint64 pid)> act);
    bool fired() const { return m_fired; }

private:
    QTimer m_timer;
    bool m_fired = false;
};

// Clicks Cancel on the visible progress dialog of a run; false when there is none yet.
bool cancelRun();

} // namespace quiv::test
