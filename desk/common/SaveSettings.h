#pragma once

#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace quiv::desk::common {

// The columns of the settings row that a save decides on (the transaction period, the value and
// cost limits, the switches that change what it writes), as they stand when it writes.
//
// A save reads them as it starts (read()), makes its checks and asks its questions by them, and
// holds them in its transaction (hold(), or holdStatements() and confirm() in a round trip of
// its own): under the settings lock, taken shared, a change of the settings waits for the save,
// and the columns read again must be those the save decided on. When another workstation changed
// one in between, the save is refused (SettingsChanged) and rolls back: it never writes by a
// period, a limit or a switch that no longer stands.
//
// A window laid out by a switch (bar coding changes what its boxes mean) reads it as it opens
// instead (Since::Opening): its saves then refuse a switch changed since, as the window no longer
// shows what the settings ask for.
class SaveSettings
{
public:
    enum class Since { Save, Opening };

    SaveSettings() = default;
    explicit SaveSettings(const QStringList &columns);

    // Reads the columns as they stand now; a missing settings row reads as every column null.
    void read(PgConnection &c, Since since = Since::Save);
    bool isRead() const { return m_read; }
    // Goes by a settings row read before, as if read() had found it (a run that reads the row
    // once for all its saves).
    void adopt(const Recordset &row, Since since = Since::Save);

    // The statements that take the settings lock and read the columns again, for a round trip
    // of the save's transaction; confirm() takes the rows of the last of them.
    QList<PgConnection::Statement> holdStatements() const;
    // Throws SettingsChanged when `again` differs from what read() found.
    void confirm(const Recordset &again) const;
    // Both, in a round trip of their own; a save that did not read the columns first reads
    // them here, under the lock, and goes by what it finds.
    void hold(PgConnection &c);

    Variant value(const QString &column) const;
    // A flag: on when it holds a number other than 0.
    bool on(const QString &column) const;
    // A date column; invalid when null.
    QDateTime date(const QString &column) const;
    const Recordset &row() const { return m_row; }

private:
    QStringList m_columns;
    QString m_select;
    Recordset m_row;
    Since m_since = Since::Save;
    bool m_read = false;
};

// Thrown inside the save's transaction when the settings it decided on changed; `text` tells
// the clerk, once the transaction is rolled back.
struct SettingsChanged
{
    QString text;
};

// The refusals: settings changed while the save asked its questions and wrote; a switch changed
// since the window opened.
extern const QString kSettingsChangedWhileSaving;
extern const QString kSettingsChangedSinceOpening;

} // namespace quiv::desk::common
