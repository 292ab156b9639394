#pragma once

#include "desk/common/RecordChanges.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace quiv {
class PgConnection;
}

namespace quiv::desk::common {

// The setup codes that the forms list (codes, categories, units, receipt types, warehouses and
// their locations, printers, fees ...), followed while the client runs: whatever stores them,
// the administration program above all, the client sees the change the next time it looks, and
// hands each changed table on as a record change, so that lists read their rows again, open
// forms their code lists, and a form kept hidden for the run is made afresh at its next opening.
//
// It looks when the program becomes the active one again (the user comes back from the
// administration program) and before each opening of a form. A look is one statement: per table
// its row count and the sum of its rows' transaction numbers, which any insert, update or
// delete moves (a vacuum that freezes rows may too: that costs one needless reading, never a
// missed change).
class CodeWatch
{
public:
    CodeWatch() = default;
    ~CodeWatch();
    CodeWatch(const CodeWatch &) = delete;
    CodeWatch &operator=(const CodeWatch &) = delete;

    // The tables followed, as the statements name them.
    static const QStringList &tables();
    // Whether a batch of changes holds one of the code tables.
    static bool touches(const QList<RecordChange> &changes);

    // Where to look; empty (the start, and the tests of other windows): nothing is looked at.
    using Connection = std::function<PgConnection *()>;
    void setConnection(Connection connection);

    // Looks again. The first look only takes the stamps; a later one that finds a table changed
    // counts a new generation and publishes the table. True when something changed. A look
    // that cannot be made (no connection, a transaction running on it, a failure) changes
    // nothing.
    bool look();
    // Changes seen so far: a form made at one generation lists the codes of that generation.
    quint64 generation() const { return m_generation; }

    // Looks whenever the application becomes the active one again.
    void lookOnActivation();

private:
    Connection m_connection;
    QHash<QString, QString> m_stamps;
    quint64 m_generation = 0;
    bool m_looking = false;
    QMetaObject::Connection m_activation;
};

} // namespace quiv::desk::common
