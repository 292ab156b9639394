#pragma once

#include "desk/shell/ContextCommands.h"

#include <QString>

namespace quiv {
class Recordset;
}

namespace quiv::desk {

// The find commands of the context menus: ask for a reference, look the record up and open the
// window that shows it. A typed reference enters the statement only as a literal.
class FindCommands
{
public:
    explicit FindCommands(const ContextServices &services);

    static bool handles(const QString &key);
    bool available(const QString &key) const;
    void run(const QString &key, ContextRoute route);

private:
    struct Lookup
    {
        const char *key;
        const char *title;
        const char *prompt;
        const char *window;
        const char *mode;
        const char *notFound;
    };
    static const Lookup *lookupOf(const QString &key);

    // The statement of a reference look-up; empty when the typed text cannot be one.
    QString lookupStatement(const QString &key, const QString &typed, ContextRoute route) const;
    bool open(const QString &statement, Recordset &rows) const;
    void notFound(const QString &message) const;
    void findByReference(const Lookup &lookup, ContextRoute route);
    void boxFind();
    void adjustLog();

    const ContextServices &m_s;
};

} // namespace quiv::desk
