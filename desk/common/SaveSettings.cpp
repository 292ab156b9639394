/*
 * Keeps the settings a save decides on and proves, inside its transaction, that they still stand.
 * read() or adopt() remembers a row; hold() takes the shared lock, reads the same columns again
 * and lets confirm() compare the two, throwing on a difference.
 */
#include "desk/common/SaveSettings.h"

#include "dataserver/SettingsLock.h"

namespace quiv::desk::common {

const QString kSettingsChangedWhileSaving = QStringLiteral(
    "The settings were changed on another workstation while this was being saved (the "
    "transaction period, a limit or an option); nothing was saved. Please save again.");
const QString kSettingsChangedSinceOpening = QStringLiteral(
    "The settings were changed on another workstation since this window was opened; nothing was "
    "saved. Close the window and open it again.");

// Columns A and B give "SELECT A, B FROM tblFoodBank ORDER BY FoodBankID LIMIT 1"; read() and
// holdStatements() share this text, so both look at the same row and columns.
SaveSettings::SaveSettings(const QStringList &columns)
    : m_columns(columns),
      // One fixed text per save, so that the session plans it once.
      m_select(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", "))
               + QStringLiteral(" FROM tblFoodBank ORDER BY FoodBankID LIMIT 1"))
{}

void SaveSettings::read(PgConnection &c, Since since)
{
    m_row = c.queryPrepared(m_select);
    m_since = since;
    m_read = true;
}

void SaveSettings::adopt(const Recordset &row, Since since)
{
    m_row = row;
    m_since = since;
    m_read = true;
}

QList<PgConnection::Statement> SaveSettings::holdStatements() const
{
    // The lock must come first: a row read before it could still change. The select must stay
    // last, as hold() takes the last result.
    return {settingsSharedLock(), {m_select, {}}};
}

void SaveSettings::confirm(const Recordset &again) const
{
    // Two missing rows count as equal, a row that appeared or vanished as a change; the loop then
    // stops before touching a field.
    bool same = m_row.eof() == again.eof();
    for (const QString &column : m_columns) {
        if (!same)
            break;
        same = m_row.eof() || m_row.Fields(column) == again.Fields(column);
    }
    if (!same)
        throw SettingsChanged{m_since == Since::Opening ? kSettingsChangedSinceOpening
                                                        : kSettingsChangedWhileSaving};
}

void SaveSettings::hold(PgConnection &c)
{
    const Recordset again = c.queryPreparedEach(holdStatements()).last();
    if (m_read) {
        confirm(again);
        return;
    }
    // Nothing was decided earlier, so there is nothing to compare; a later hold() checks against
    // this row.
    m_row = again;
    m_read = true;
}

Variant SaveSettings::value(const QString &column) const
{
    return m_row.isOpen() && !m_row.eof() ? m_row.Fields(column) : Variant::null();
}

bool SaveSettings::on(const QString &column) const
{
    const Variant v = value(column);
    // Any number but 0 is on, so -1 counts like 1.
    return !v.isNull() && !v.isEmpty() && v.toDouble() != 0;
}

QDateTime SaveSettings::date(const QString &column) const
{
    const Variant v = value(column);
    return v.isNull() || v.isEmpty() ? QDateTime() : v.toDate();
}

} // namespace quiv::desk::common
