#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

namespace quiv::engine {

// One served interface as its XML (engine/interfaces/, built into the program) declares it: the
// text that introspection returns and the signatures of each method.
struct Interface
{
    struct Method
    {
        QString in;  // signature of the in arguments, in order
        QString out; // the result, then the by-reference parameters
    };

    QString name;
    QString xml; // the <interface> element
    QHash<QString, Method> methods;
    QStringList order; // method names as the XML lists them
};

// The interface named "org.quiv.Engine.<suffix>" (Factory, _clsDataServer, _clsReportServer,
// _clsSYSServer), read once.
const Interface &servedInterface(const QString &suffix);

} // namespace quiv::engine
