#pragma once

#include <QDateTime>
#include <QModelIndex>
#include <QString>

namespace quiv {
class PgConnection;
namespace grid {
class BandTreeModel;
struct GridLayout;
} // namespace grid
} // namespace quiv

// The "Actions" tab of the donor and agency forms: the party itself; under it its follow-ups,
// each with the correspondence sent for it (newest first); beside them its correspondence that
// belongs to no follow-up (oldest first). Read-only, over three bands.
namespace quiv::desk::common {

struct ActionsParty
{
    const char *table;     // tblDonor, tblAgency
    const char *keyColumn; // DonorID, AgencyID
    const char *nameColumn;
    const char *band; // name of the top band
};

QString actionsStatement(const ActionsParty &party, qint64 key);

// Binds the tab's rows with the user's saved layout (column order, hidden columns, sorts), key
// columns hidden and dates shown as dates. Throws the server's error when the rows cannot be
// read.
void bindActions(grid::BandTreeModel &actions, PgConnection &conn, const QString &statement,
                 const QString &layoutFile);
// The tab's layout as it stands, for saving.
grid::GridLayout captureActionsLayout(const grid::BandTreeModel &actions);

// What a double click on a row of the tab opens.
struct ActionTarget
{
    enum class Kind { Nothing, PartyRow, FollowUp, Correspondence };
    Kind kind = Kind::Nothing;
    QDateTime followUpOn;
    long followUpID = 0;
    long correspondenceID = 0;
};
ActionTarget actionTargetOf(const grid::BandTreeModel &actions, const QModelIndex &row);

} // namespace quiv::desk::common
