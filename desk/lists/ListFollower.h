#pragma once

#include "desk/common/RecordChanges.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace quiv {
class PgConnection;
}

namespace quiv::desk::lists {

class SearchLogic;

// How a list window follows what the client stores (RecordChanges): a notice of a table its
// rows come from reads them again, at once when the window is on screen and no command of its
// own runs over its rows (a batch action walking them, a row being opened), otherwise once it
// shows again or the command has ended. Both list windows keep one.
class ListFollower : public QObject
{
public:
    // `shown` gives the statement the window shows now (empty: nothing bound yet); `refresh`
    // reads the rows again, keeping the user's place.
    ListFollower(QWidget *window, const SearchLogic &logic, std::function<QString()> shown,
                 std::function<void()> refresh);

    // New rows were bound: they are as fresh as the statement.
    void bound() { m_stale = false; }
    // The window shows again: rows older than a change are read again, unless the opener binds
    // them anew at once.
    void shown() { refreshLater(); }
    bool stale() const { return m_stale; }

    // While one is held the rows stay as they are; a change that came meanwhile is read once
    // the last one goes.
    class Busy
    {
    public:
        explicit Busy(ListFollower &follower);
        ~Busy();
        Busy(const Busy &) = delete;
        Busy &operator=(const Busy &) = delete;

    private:
        QPointer<ListFollower> m_follower;
    };

private:
    void changed(const QList<common::RecordChange> &changes);
    bool canRefresh() const { return m_stale && m_window->isVisible() && m_busy == 0; }
    void refreshLater();

    QWidget *m_window;
    const SearchLogic &m_logic;
    std::function<QString()> m_shown;
    std::function<void()> m_refresh;
    bool m_stale = false;
    int m_busy = 0;
};

// The connection a list reads on: `kept` while it is open on `connect`, else a new one.
std::shared_ptr<PgConnection> listConnection(std::shared_ptr<PgConnection> kept,
                                             const QString &connect);

} // namespace quiv::desk::lists
