#pragma once

#include <QString>

#include <functional>
#include <memory>

namespace quiv {
class PgConnection;
}

namespace quiv::schema {

// Serialises the programs that change one database's schemas (upgrades of the administration
// program, the first run of a new site): each holds it from before it reads what needs doing
// until it is done, so a second one finds the work done instead of doing it again on what it
// read before. Held on a connection of its own, so a program that is killed lets it go.
class UpgradeLock
{
public:
    // Waits for the lock; `waiting` is called once, before the wait, when another holds it.
    explicit UpgradeLock(const QString &connect, const std::function<void()> &waiting = {});
    ~UpgradeLock();
    UpgradeLock(const UpgradeLock &) = delete;
    UpgradeLock &operator=(const UpgradeLock &) = delete;

private:
    std::unique_ptr<PgConnection> m_conn;
};

} // namespace quiv::schema
