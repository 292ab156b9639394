#pragma once

#include "desk/common/RecordChanges.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <utility>

namespace quiv::test {

// The tables of the notices that the client's writers publish while one is held: what the open
// lists would read again.
class HeardChanges
{
public:
    HeardChanges()
    {
        QObject::connect(&desk::common::RecordChanges::instance(),
                         &desk::common::RecordChanges::changed, &m_listener,
                         [this](const QList<desk::common::RecordChange> &changes) {
                             m_heard.unite(desk::common::RecordChanges::tablesOf(changes));
                         });
    }

    // The tables told since the last call, in lower case.
    QSet<QString> told()
    {
        desk::common::RecordChanges::instance().flush();
        return std::exchange(m_heard, {});
    }

private:
    QSet<QString> m_heard;
    QObject m_listener;
};

} // namespace quiv::test
