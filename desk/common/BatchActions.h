#pragma once

#include <QHash>
#include <QString>

#include <functional>

class QWidget;

namespace quiv::desk::common {

// Batch routines of the lists, registered by the folder that builds them and started by the
// list buttons with the list window: true when the run was done (the list may close). The
// client context owns the routines of the run.
class BatchActions
{
public:
    using Routine = std::function<bool(QWidget *list)>;
    void add(const QString &key, Routine routine);
    bool has(const QString &key) const;
    bool run(const QString &key, QWidget *list) const;

private:
    QHash<QString, Routine> m_routines;
};

} // namespace quiv::desk::common
