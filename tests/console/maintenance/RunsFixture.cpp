#include "tests/console/maintenance/RunsFixture.h"

#include "platform/ui/CommandGuard.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>

namespace quiv::test {

void RunsDb::SetUp()
{
    prepare(true);
    ui::setJournalSink([this](const QString &line) {
        const std::lock_guard<std::mutex> locked(m_journalLock);
        m_journal.append(line);
    });
}

void RunsDb::TearDown() { ui::setJournalSink({}); }

QStringList RunsDb::journalLines() const
{
    const std::lock_guard<std::mutex> locked(m_journalLock);
    return m_journal;
}

void RunsDb::exec(const QString &sql, const QList<Variant> &params)
{
    db.data_db().execute(sql, params);
}

QString RunsDb::text(const QString &sql, const QList<Variant> &params)
{
    return dataValue(sql, params).toString();
}

qint64 RunsDb::number(const QString &sql, const QList<Variant> &params)
{
    return dataValue(sql, params).toLong();
}

QStringList RunsDb::informs() const
{
    QStringList texts;
    for (const ScriptedDialogs::Shown &shown : dialogs.shown())
        if (shown.kind == ScriptedDialogs::Shown::Inform)
            texts << shown.text;
    return texts;
}

std::shared_ptr<PgConnection> RunsDb::otherSession()
{
    return PgConnection::connect(db.dataConnect());
}

OnLockWait::OnLockWait(PgConnection &watcher, std::function<void(qint64)> act)
{
    m_timer.setInterval(20);
    QObject::connect(&m_timer, &QTimer::timeout, [this, &watcher, act] {
        if (m_fired)
            return;
        const Recordset r = watcher.query(
            QStringLiteral("SELECT pid FROM pg_stat_activity WHERE datname = current_database() "
                           "AND wait_event_type = 'Lock' AND pid <> pg_backend_pid() LIMIT 1"));
        if (r.eof())
            return;
        m_fired = true;
        act(r.Fields(0).toLong());
    });
    m_timer.start();
}

bool cancelRun()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *progress = qobject_cast<QProgressDialog *>(w);
        if (!progress || !progress->isVisible())
            continue;
        if (auto *cancel = progress->findChild<QPushButton *>()) {
            cancel->click();
            return true;
        }
    }
    return false;
}

} // namespace quiv::test
