#pragma once

// pgbench's TPC-B transaction on the benchmark's own cluster, as the yardstick of a write path:
// short runs taken right beside the operation measured, so that both meet the machine as it is
// at that moment. pgbench comes from the server's own folder (pg_config --bindir).
#include "dataserver/PgConnection.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

namespace quiv::bench {

// The server's folder, where pgbench lives on Debian.
inline QString pgBin()
{
    QProcess p;
    p.start(QStringLiteral("pg_config"), {QStringLiteral("--bindir")});
    p.waitForFinished();
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// The average latency in milliseconds of a pgbench TPC-B transaction on the cluster `admin` is
// connected to, one client, just now: over `transactions` transactions, or over three seconds
// when 0; its database is made at the first call. 0 when pgbench gave no figure.
inline double pgbenchMs(PgConnection &admin, int transactions = 0)
{
    static const QString bin = pgBin() + QStringLiteral("/pgbench");
    static const QString name = QStringLiteral("quiv_pgbench");
    if (admin.query(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = $1"), {name})
            .eof()) {
        admin.execute(QStringLiteral("CREATE DATABASE quiv_pgbench"));
        QProcess init;
        init.start(bin, {QStringLiteral("-i"), QStringLiteral("-q"), QStringLiteral("-s"),
                         QStringLiteral("1"), name});
        init.waitForFinished(-1);
    }
    QProcess run;
    run.start(bin,
              {QStringLiteral("-n"), QStringLiteral("-c"), QStringLiteral("1"),
               transactions > 0 ? QStringLiteral("-t") : QStringLiteral("-T"),
               transactions > 0 ? QString::number(transactions) : QStringLiteral("3"), name});
    run.waitForFinished(-1);
    static const QRegularExpression latency(QStringLiteral("latency average = ([0-9.]+) ms"));
    const auto m = latency.match(QString::fromLocal8Bit(run.readAllStandardOutput()));
    return m.hasMatch() ? m.captured(1).toDouble() : 0;
}

} // namespace quiv::bench
