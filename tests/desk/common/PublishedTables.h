#pragma once

#include "desk/common/RecordChanges.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <utility>

namespace quiv::test {

// The tables whose changes the client told its open windows about while this lives.
class PublishedTables
{
public:
    PublishedTables()
    {
        m_watch = QObject::connect(&desk::common::RecordChanges::instance(),
                                   &desk::common::RecordChanges::changed,
                                   [this](const QList<desk::common::RecordChange> &changes) {
                                       m_told += desk::common::RecordChanges::tablesOf(changes);
                                   });
    }
    ~PublishedTables() { QObject::disconnect(m_watch); }
    PublishedTables(const PublishedTables &) = delete;
    PublishedTables &operator=(const PublishedTables &) = delete;

    // What was told since the last call, in lower case; what is waiting is handed out first.
    QSet<QString> take()
    {
        desk::common::RecordChanges::instance().flush();
        return std::exchange(m_told, {});
    }

private:
    QMetaObject::Connection m_watch;
    QSet<QString> m_told;
};

} // namespace quiv::test
