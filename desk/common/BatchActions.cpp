/*
 * Keeps callbacks in a hash by key and runs one on request; a key without a routine reports false.
 */
#include "desk/common/BatchActions.h"

namespace quiv::desk::common {

void BatchActions::add(const QString &key, Routine routine)
{
    // Adding a key again replaces its earlier routine.
    m_routines.insert(key, std::move(routine));
}

bool BatchActions::has(const QString &key) const { return m_routines.contains(key); }

bool BatchActions::run(const QString &key, QWidget *list) const
{
    const auto it = m_routines.constFind(key);
    return it != m_routines.cend() && (*it)(list);
}

} // namespace quiv::desk::common
