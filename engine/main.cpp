// quivengine: the data-server classes for the other programs of the user's session, on the
// session bus as org.quiv.Engine. "quivengine --register" makes the bus start it on demand.
#include "dataserver/EngineBuild.h"
#include "engine/Engine.h"
#include "engine/Interfaces.h"
#include "engine/JournalDialogs.h"
#include "engine/Registration.h"
#include "engine/ServerObjects.h"
#include "engine/Wire.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QSet>

#include <cstdio>
#include <malloc.h>

namespace {

void say(FILE *to, const QString &text) { std::fputs(qPrintable(text + QLatin1Char('\n')), to); }

// Every member a class implements is in its interface's XML, and the other way round.
bool membersMatchInterfaces()
{
    using namespace quiv::engine;
    const struct
    {
        const char *interface;
        QStringList members;
    } classes[] = {{"_clsDataServer", dataServerMembers()},
                   {"_clsReportServer", reportServerMembers()},
                   {"_clsSYSServer", sysServerMembers()}};
    bool ok = true;
    for (const auto &c : classes) {
        const Interface &iface = servedInterface(QLatin1String(c.interface));
        const QSet<QString> declared(iface.order.cbegin(), iface.order.cend());
        const QSet<QString> built(c.members.cbegin(), c.members.cend());
        if (declared != built || iface.order.size() != declared.size()) {
            say(stderr, QStringLiteral("quivengine: %1 declares %2 members and builds %3")
                            .arg(iface.name)
                            .arg(iface.order.size())
                            .arg(built.size()));
            ok = false;
        }
    }
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    // An answer's columns take blocks of up to megabytes, answer after answer: the memory an
    // answer freed is kept for the next one, not given back to the system and faulted in anew.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 128 << 20);
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quivengine"));
    const QStringList args = app.arguments().mid(1);

    if (args == QStringList{QStringLiteral("--register")}) {
        try {
            const quiv::engine::Registration r =
                quiv::engine::registerEngine(QCoreApplication::applicationFilePath());
            if (!r.systemService.isEmpty()) {
                QString text = QStringLiteral("%1 names this program: the session bus starts it "
                                              "without files of the user's.")
                                   .arg(r.systemService);
                for (const QString &removed : r.removed)
                    text += QStringLiteral("\nremoved %1").arg(removed);
                say(stdout, text);
            } else {
                say(stdout, QStringLiteral("wrote %1\nwrote %2").arg(r.busService, r.userUnit));
            }
            return 0;
        } catch (const std::exception &e) {
            say(stderr, QStringLiteral("quivengine: ") + QString::fromLocal8Bit(e.what()));
            return 1;
        }
    }
    if (!args.isEmpty()) {
        say(stderr, QStringLiteral("usage: quivengine [--register]"));
        return 2;
    }

    quiv::setEngineBuild();
    static quiv::engine::JournalDialogs journal;
    quiv::setDialogs(&journal);
    quiv::engine::registerWireTypes();
    if (!membersMatchInterfaces())
        return 1;

    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        say(stderr, QStringLiteral("quivengine: no session bus: ") + bus.lastError().message());
        return 1;
    }
    quiv::engine::Engine engine(bus);
    QString error;
    if (!engine.start(error)) {
        say(stderr, QStringLiteral("quivengine: ") + error);
        return 1;
    }
    // The engine lives as long as the session's bus.
    bus.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"), &app,
                SLOT(quit()));
    return app.exec();
}
