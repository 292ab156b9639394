/*
 * Reads the interface descriptions built into the program and turns them into the signature tables
 * that calls are checked against. servedInterface loads each suffix on first request and keeps it,
 * under a mutex because it may be asked from several threads.
 */
#include "engine/Interfaces.h"

#include "platform/diag/Diag.h"

#include <QFile>
#include <QMutex>
#include <QXmlStreamReader>

#include <map>

namespace quiv::engine {
namespace {

Interface load(const QString &name)
{
    Interface iface;
    iface.name = name;
    QFile file(QStringLiteral(":/interfaces/%1.xml").arg(name));
    const bool opened = file.open(QIODevice::ReadOnly);
    QUIV_ASSERT(opened, return iface);
    const QString text = QString::fromUtf8(file.readAll());
    // Cuts out the bare element, from the first opening tag to the end of the last closing one,
    // since introspection wants it without whatever surrounds it in the file.
    const qsizetype from = text.indexOf(QLatin1String("<interface"));
    const QString closing = QStringLiteral("</interface>");
    const qsizetype to = text.lastIndexOf(closing);
    QUIV_ASSERT(from >= 0 && to > from, return iface);
    iface.xml = text.mid(from, to + closing.size() - from);

    QXmlStreamReader xml(text);
    // Points into the hash, whose entries may move on insertion; it is set anew at each method
    // element, so it is not used across one.
    Interface::Method *method = nullptr;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes a = xml.attributes();
        if (xml.name() == QLatin1String("method")) {
            const QString member = a.value(QLatin1String("name")).toString();
            iface.order << member;
            method = &iface.methods[member];
        } else if (xml.name() == QLatin1String("arg") && method) {
            // Types are joined in document order: in arguments "s" and "i" give "si". An argument
            // without a direction counts as in.
            const QString type = a.value(QLatin1String("type")).toString();
            if (a.value(QLatin1String("direction")) == QLatin1String("out"))
                method->out += type;
            else
                method->in += type;
        }
    }
    QUIV_CHECK(!xml.hasError());
    return iface;
}

} // namespace

const Interface &servedInterface(const QString &suffix)
{
    static QMutex mutex;
    // A std::map never moves its nodes, so references handed out earlier stay valid while further
    // interfaces are loaded.
    static std::map<QString, Interface> loaded;
    QMutexLocker lock(&mutex);
    auto it = loaded.find(suffix);
    if (it == loaded.end())
        it = loaded.emplace(suffix, load(QStringLiteral("org.quiv.Engine.") + suffix)).first;
    return it->second;
}

} // namespace quiv::engine
