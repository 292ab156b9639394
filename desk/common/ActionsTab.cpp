/*
 * Builds and reads the tree of follow-ups and correspondence kept for one party. actionsStatement
 * writes the nested query, bindActions loads it into the model and applies the saved layout,
 * captureActionsLayout turns the model's state back into such a layout, and actionTargetOf tells
 * what a chosen row stands for. The column names in the statement are the link between them: the
 * layout, the relations and the row lookup all go by those names, so renaming one affects all
 * three.
 */
#include "desk/common/ActionsTab.h"

#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"
#include "grid/BandTreeModel.h"
#include "grid/GridLayout.h"

#include <QStringList>

namespace quiv::desk::common {

QString actionsStatement(const ActionsParty &party, qint64 key)
{
    const QString table = QLatin1String(party.table);
    const QString id = QLatin1String(party.keyColumn);
    // A follow-up shows the name of its action, so one whose action is not on file is not
    // listed.
    const QString followUps = QStringLiteral(
        "SELECT f.FollowUpID AS \"FollowUpID\", f.TransDate AS \"FollowUpOn\", "
        "a.CodeName AS \"Action\", f.%2 AS \"%2\", "
        "f.FollowUpUser AS \"FollowUpUser\", f.Completed AS \"Completed\", "
        "f.Synopsis AS \"Synopsis\", f.UserID AS \"EnteredBy\", f.Comment AS \"Comment\", "
        "f.RealDate AS \"RealDate\", 'FollowUp' AS \"TypeID\" "
        "FROM tblFollowUp f JOIN tblCode a ON a.CodeTypeID = 'FollowUpAction' "
        "AND a.CodeID = f.ActionID WHERE f.%2 = %1 ORDER BY f.TransDate DESC");
    // TransactionID is renamed to FollowUpID because the inner RELATE pairs answers with their
    // follow-up by that name. The subquery limits them to this party's follow-ups: with key 42 and
    // AgencyID, those WHERE AgencyID = 42.
    const QString answers = QStringLiteral(
        "SELECT c.TransactionID AS \"FollowUpID\", c.CorrespondenceID AS "
        "\"CorrespondenceID\", 'Correspondence' AS \"TypeID\", c.SentOn AS \"SentOn\", "
        "c.UserID AS \"SentBy\", c.FunctionID AS \"Action\", c.Document AS \"Doc Template\", "
        "c.Comment AS \"Comment\" FROM tblCorrespondence c WHERE c.TransactionTypeID = "
        "'FollowUp' AND c.TransactionID IN (SELECT FollowUpID FROM tblFollowUp "
        "WHERE %2 = %1) ORDER BY c.SentOn DESC");
    const QString others = QStringLiteral(
        "SELECT c.CorrespondenceID AS \"CorrespondenceID\", c.SentOn AS \"SentOn\", "
        "c.UserID AS \"SentBy\", c.TransactionTypeID AS \"TypeID\", c.Document AS "
        "\"Document\", c.Comment AS \"Comment\", c.%2 AS \"%2\" "
        "FROM tblCorrespondence c WHERE c.%2 = %1 AND c.TransactionTypeID = '' "
        "ORDER BY c.SentOn");
    const QString k = QString::number(key);
    // The party row is the top level; follow-ups, with their answers nested inside, and other
    // correspondence hang below it through the party's key column. That is why both inner queries
    // select %2 as well as filter on it.
    return QStringLiteral("SHAPE {SELECT %5 AS \"%5\", %6 AS \"%6\" FROM %7 WHERE %5 = %1} AS "
                          "%8 APPEND ((SHAPE {%2} AS FollowUpInfo APPEND ({%3} AS CorInfo "
                          "RELATE 'FollowUpID' TO 'FollowUpID') AS MoreInfo3) AS Reminders "
                          "RELATE '%5' TO '%5'), ({%4} AS Correspond RELATE '%5' TO '%5') AS "
                          "Correspondences")
        .arg(k, followUps.arg(k, id), answers.arg(k, id), others.arg(k, id), id,
             QLatin1String(party.nameColumn), table, QLatin1String(party.band));
}

namespace {

// Compares the last two letters without regard to case, so "AgencyID" matches, and so does "Paid".
bool endsInID(const QString &caption)
{
    return caption.right(2).compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0;
}

} // namespace

void bindActions(grid::BandTreeModel &a, PgConnection &conn, const QString &statement,
                 const QString &layoutFile)
{
    // The connection must be set before bind, and bind must come before the layout, which can only
    // be matched to columns that exist.
    a.setConnection(&conn);
    a.bind(statement);
    a.beginColumnChanges();
    const grid::GridLayout layout = grid::GridLayout::load(layoutFile);
    // Stops at the shorter of the two: a layout of 2 bands on a tree of 4 sets the first 2. Saved
    // columns the data no longer has are passed over.
    for (int band = 0; band < layout.bands.size() && band < a.bandCount(); ++band) {
        QStringList order;
        for (const grid::GridLayout::Column &c : layout.bands[band].columns)
            if (a.columnIndex(band, c.key) >= 0) {
                order.append(c.key);
                a.setColumnHidden(band, c.key, c.hidden);
            }
        a.setColumnOrder(band, order);
    }
    // Runs after the saved layout, so ID columns are hidden even where the layout shows them.
    for (int band = 0; band < a.bandCount(); ++band)
        for (int c = 0; c < a.bandColumnCount(band); ++c) {
            const grid::BandTreeModel::Column *col = a.columnAt(band, c);
            if (endsInID(col->caption))
                a.setColumnHidden(band, col->key, true);
            // The name test catches dates delivered as another type, such as RealDate. Booleans
            // are excluded because a flag called "Updated" contains "date" too.
            const bool date = col->kind == Recordset::FieldKind::Date
                              || col->key.contains(QLatin1String("DATE"), Qt::CaseInsensitive);
            if (date && col->kind != Recordset::FieldKind::Boolean)
                a.setDisplayFormat(band, c, grid::DisplayFormat::DateOnly);
        }
    a.endColumnChanges();
    // A saved sort column that is not in the data gives a negative index, and the band is not
    // sorted here.
    for (int band = 0; band < layout.bands.size() && band < a.bandCount(); ++band) {
        const int column = a.columnIndex(band, layout.bands[band].sortColumn);
        if (column >= 0)
            a.sortBand(band, column, layout.bands[band].sortDescending);
    }
}

grid::GridLayout captureActionsLayout(const grid::BandTreeModel &a)
{
    grid::GridLayout layout;
    for (int band = 0; band < a.bandCount(); ++band) {
        grid::GridLayout::Band b;
        // Columns are written in display order, since bindActions rebuilds the order from their
        // position in the list.
        for (int c : a.columnOrder(band)) {
            const grid::BandTreeModel::Column *col = a.columnAt(band, c);
            b.columns.append({col->key, -1, col->hidden, {}});
        }
        const int sorted = a.sortColumn(band);
        b.sortColumn = sorted >= 0 ? a.columnKey(band, sorted) : QString();
        b.sortDescending = a.sortDescending(band);
        layout.bands.append(b);
    }
    return layout;
}

ActionTarget actionTargetOf(const grid::BandTreeModel &a, const QModelIndex &row)
{
    ActionTarget t;
    if (!row.isValid())
        return t;
    if (a.bandOf(row) == 0) {
        t.kind = ActionTarget::Kind::PartyRow;
        return t;
    }
    // TypeID is a fixed word in the follow-up and answer queries, which lets one lookup tell the
    // bands apart. Any other text leaves the target at its default kind.
    const Variant type = a.value(row, QStringLiteral("TypeID"));
    const QString kind = type.toString();
    if (kind == QLatin1String("FollowUp")) {
        t.kind = ActionTarget::Kind::FollowUp;
        t.followUpOn = a.value(row, QStringLiteral("FollowUpOn")).toDate();
        t.followUpID = long(a.value(row, QStringLiteral("FollowUpID")).toLong());
    } else if (kind.isEmpty() || kind == QLatin1String("Correspondence")) {
        t.kind = ActionTarget::Kind::Correspondence;
        t.correspondenceID = long(a.value(row, QStringLiteral("CorrespondenceID")).toLong());
    }
    return t;
}

} // namespace quiv::desk::common
