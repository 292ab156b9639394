// The hub of stored records: notices published from several threads at once are all handed out,
// once each, on the hub's own thread at the next turn of its event loop.
#include "desk/common/RecordChanges.h"

#include <QCoreApplication>
#include <QSet>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using quiv::desk::common::RecordChange;
using quiv::desk::common::RecordChanges;

namespace {

TEST(RecordChangesHub, NoticesFromSeveralThreadsAtOnceAreEachHandedOutOnce)
{
    RecordChanges &hub = RecordChanges::instance();
    hub.flush();
    QObject spy;
    QList<QList<RecordChange>> batches;
    QList<QThread *> deliveredOn;
    QObject::connect(&hub, &RecordChanges::changed, &spy, [&](const QList<RecordChange> &changes) {
        batches.append(changes);
        deliveredOn.append(QThread::currentThread());
    });

    // Each writer stores records of a table of its own and the same records of a shared one.
    constexpr int kWriters = 4;
    constexpr int kKeys = 500;
    std::vector<std::thread> writers;
    for (int w = 0; w < kWriters; ++w)
        writers.emplace_back([w] {
            const QString own = QStringLiteral("tblWriter%1").arg(w);
            for (int k = 1; k <= kKeys; ++k) {
                quiv::desk::common::recordChanged(own, k);
                quiv::desk::common::recordChanged(QStringLiteral("tblShared"), k);
            }
        });
    for (std::thread &t : writers)
        t.join();
    EXPECT_TRUE(hub.pending());
    EXPECT_TRUE(batches.isEmpty()); // nothing before the event loop turns

    QCoreApplication::processEvents();
    ASSERT_EQ(batches.size(), 1);
    EXPECT_EQ(deliveredOn, QList<QThread *>{hub.thread()});
    EXPECT_FALSE(hub.pending());
    QSet<QString> seen;
    for (const RecordChange &c : batches[0])
        seen.insert(c.table + QLatin1Char('|') + QString::number(c.key));
    EXPECT_EQ(batches[0].size(), seen.size()); // none twice
    EXPECT_EQ(seen.size(), (kWriters + 1) * kKeys);
    for (int w = 0; w < kWriters; ++w)
        EXPECT_TRUE(seen.contains(QStringLiteral("tblwriter%1|%2").arg(w).arg(kKeys))) << w;
    EXPECT_TRUE(seen.contains(QStringLiteral("tblshared|1")));

    // A notice after the hand-out is scheduled again, here from a thread with no event loop.
    std::thread([] { quiv::desk::common::recordChanged(QStringLiteral("tblLate"), 7); }).join();
    QCoreApplication::processEvents();
    ASSERT_EQ(batches.size(), 2);
    ASSERT_EQ(batches[1].size(), 1);
    EXPECT_EQ(batches[1][0].table, QStringLiteral("tbllate"));
    EXPECT_EQ(batches[1][0].key, 7);
}

} // namespace
