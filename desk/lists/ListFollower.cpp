/*
 * Turns notices of stored changes into re-reads of a list window's rows. A relevant notice marks
 * the rows stale, and the mark stays until bound() clears it, so a refresh that is not possible
 * now can be made up for later.
 */
#include "desk/lists/ListFollower.h"

#include "dataserver/PgConnection.h"
#include "desk/lists/SearchLogic.h"

#include <QTimer>

namespace quiv::desk::lists {
namespace {

// Seconds a list waits for its connection, as the data control did.
constexpr int kConnectTimeout = 15;

} // namespace

ListFollower::ListFollower(QWidget *window, const SearchLogic &logic,
                           std::function<QString()> shown, std::function<void()> refresh)
    : QObject(window), m_window(window), m_logic(logic), m_shown(std::move(shown)),
      m_refresh(std::move(refresh))
{
    connect(&common::RecordChanges::instance(), &common::RecordChanges::changed, this,
            &ListFollower::changed);
}

void ListFollower::changed(const QList<common::RecordChange> &changes)
{
    const QString statement = m_shown();
    if (statement.isEmpty()
        || !m_logic.follows(statement, common::RecordChanges::tablesOf(changes)))
        return;
    // Set before the check, so a change that arrives while the window is hidden or busy is
    // remembered.
    m_stale = true;
    if (canRefresh())
        m_refresh();
}

void ListFollower::refreshLater()
{
    // Deferred to the event loop, where the state is tested again: if the opener has bound new
    // rows by then, nothing is read twice.
    if (m_stale)
        QTimer::singleShot(0, this, [this] {
            if (canRefresh())
                m_refresh();
        });
}

ListFollower::Busy::Busy(ListFollower &follower) : m_follower(&follower) { ++follower.m_busy; }

ListFollower::Busy::~Busy()
{
    // The pointer is null once the follower has gone with its window. With two holders the count
    // goes 2, 1, 0 and only the last triggers the re-read.
    if (m_follower && --m_follower->m_busy == 0)
        m_follower->refreshLater();
}

std::shared_ptr<PgConnection> listConnection(std::shared_ptr<PgConnection> kept,
                                             const QString &connect)
{
    if (kept && kept->connectionString() == connect && kept->isOpen())
        return kept;
    return PgConnection::connect(connect, kConnectTimeout);
}

} // namespace quiv::desk::lists
