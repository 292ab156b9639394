#pragma once

#include <QString>

namespace quiv::updater {

struct UpdateResult
{
    bool ok = false;
    QString message; // what the user is told
};

// Puts the new program `source` (a quivdesk in the shared program folder) in place of `target`
// in one step: copied beside the target, made executable, then renamed over it, so a failure
// leaves the old program whole. Only a file of the target's own name is taken.
UpdateResult replaceProgram(const QString &source, const QString &target);

} // namespace quiv::updater
