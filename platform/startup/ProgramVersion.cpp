/*
 * Builds the version text from three build macros and reads such texts back into lists of numbers.
 * One parser serves both the validity test and the comparison, so the two agree on what a version
 * is.
 */
#include "platform/startup/ProgramVersion.h"

#include <QList>
#include <QStringList>

#ifndef QUIV_VERSION_MAJOR
#define QUIV_VERSION_MAJOR 1
#define QUIV_VERSION_MINOR 0
#define QUIV_VERSION_PATCH 0
#endif

namespace quiv {
namespace {

// An empty item fails the conversion, so "1..2" and "" are refused. On false, parts may already
// hold the items before the bad one.
bool parseVersion(const QString &text, QList<qint64> &parts)
{
    const QStringList items = text.trimmed().split(QLatin1Char('.'));
    for (const QString &item : items) {
        bool ok = false;
        const qint64 n = item.toLongLong(&ok);
        if (!ok || n < 0)
            return false;
        parts.append(n);
    }
    return !parts.isEmpty();
}

} // namespace

QString formatVersion(int major, int minor, int revision)
{
    return (major == 0 ? QString() : QString::number(major)) + QLatin1Char('.')
           + QStringLiteral("%1").arg(minor, 2, 10, QLatin1Char('0')) + QLatin1Char('.')
           + QStringLiteral("%1").arg(revision, 4, 10, QLatin1Char('0'));
}

QString programVersion()
{
    return formatVersion(QUIV_VERSION_MAJOR, QUIV_VERSION_MINOR, QUIV_VERSION_PATCH);
}

QString revisionLabel() { return QStringLiteral("REV ") + programVersion(); }

bool isVersion(const QString &text)
{
    QList<qint64> parts;
    return parseVersion(text, parts);
}

int compareVersions(const QString &a, const QString &b)
{
    QList<qint64> x, y;
    const bool okA = parseVersion(a, x);
    const bool okB = parseVersion(b, y);
    if (!okA || !okB) {
        // Two unreadable texts can still be equal: they give 0 when they match after trimming.
        if (okA != okB)
            return okA ? 1 : -1;
        return a.trimmed() == b.trimmed() ? 0 : -1;
    }
    // Missing parts count as zero, so "1.9" equals "1.9.0", and the loop below can index both
    // lists.
    while (x.size() < y.size())
        x.append(0);
    while (y.size() < x.size())
        y.append(0);
    for (int i = 0; i < x.size(); ++i)
        if (x[i] != y[i])
            return x[i] < y[i] ? -1 : 1;
    return 0;
}

} // namespace quiv
