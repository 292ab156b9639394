#pragma once

#include <QString>

#include <functional>

namespace quiv {

class Dialogs;

// A program's single-instance guard: a lock file named after the application in the user's
// runtime folder, held while the program runs. A crashed holder's lock is taken over.
class SingleInstance
{
public:
    explicit SingleInstance(const QString &lockDir = {});
    ~SingleInstance();
    SingleInstance(const SingleInstance &) = delete;
    SingleInstance &operator=(const SingleInstance &) = delete;

    // False, after "I'm already running!", when another copy holds the lock; `refused` runs
    // before that message.
    bool acquire(Dialogs &dialogs, const std::function<void()> &refused = {});

private:
    struct Impl;
    Impl *d;
};

} // namespace quiv
