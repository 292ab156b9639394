/*
 * Lists the user-defined groups linked to one entity and handles adding, opening and deleting them
 * and their dated entries. statement gives a two-band query, and the band of a row steers the
 * rest: band 0 is a group link, band 1 a value of an entry. add and open turn the grid's rows into
 * an OpenRequest for the modal editor, while remove asks and then deletes in the database itself.
 * The entity type in m_type goes into the query, the requests and the group delete, so they
 * concern the same kind of entity. None of the methods reads the grid again; a true result leaves
 * that to the caller.
 */
#include "desk/lists/UserDefinedGroupsTab.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/SqlLiteral.h"
#include "desk/common/Services.h"
#include "desk/common/SqlText.h"
#include "grid/EditableTreeModel.h"
#include "platform/dialogs/Dialogs.h"

namespace quiv::desk::lists {

UserDefinedGroupsTab::UserDefinedGroupsTab(QString entityType, Services services)
    : m_type(std::move(entityType)), m_s(std::move(services))
{}

std::unique_ptr<UserDefinedGroupsTab> UserDefinedGroupsTab::ofForm(
    QString entityType, const common::Services &program,
    std::function<bool(const QString &name, const OpenRequest &request)> showModal)
{
    // Inside this class Services means the nested struct, not common::Services. It holds plain
    // pointers to the program's dialogs and connection, so both must outlive the tab.
    Services s;
    s.dialogs = &program.dlg();
    s.showModal = std::move(showModal);
    try {
        // Inside the try because getting the connection can throw; conn then keeps its null
        // default. Exceptions of other types pass on to the caller.
        s.conn = &program.dataServer().connection();
    } catch (const DataServerError &) {
        // Without a connection the tab shows nothing and adds nothing.
    }
    return std::make_unique<UserDefinedGroupsTab>(std::move(entityType), std::move(s));
}

QString UserDefinedGroupsTab::statement(const QString &entityType, qint64 entityID)
{
    const QString entity = sql::number(entityID);
    const QString type = sql::text(entityType);
    // The outer case turns '0' into False, the inner one '1' into True, and anything else shows as
    // stored. The data type is tested in both, so a '1' in a field of another type stays 1.
    const QString value = common::Case_When(
        QStringLiteral("tblUserDefined.UDDataType = 'TRUE FALSE' AND "
                       "tblUserDefinedDet.DataValue = '0'"),
        QStringLiteral("'False'"),
        common::Case_When(QStringLiteral("tblUserDefined.UDDataType = 'TRUE FALSE' AND "
                                         "tblUserDefinedDet.DataValue = '1'"),
                          QStringLiteral("'True'"), QStringLiteral("tblUserDefinedDet.DataValue")));
    // Details has one row per value, not per entry: an entry with three values gives three rows
    // with the same UserDefinedHDRID. An entry without values gives none, because of the inner
    // join. Only the parent tests Inactive; values of a group without an active link find no
    // parent row to appear under. The three-argument arg replaces all markers in one pass, so a
    // percent sign within an inserted text is not taken for a marker.
    return QStringLiteral(
               "SHAPE {SELECT tblUserDefinedGroup.GroupName, tblUserDefinedGroup.Priority AS "
               "GroupPriority, tblUserDefinedGroup.MoreThanOneEntry, tblUserDefinedGroup.AutoAdd, "
               "tblUserDefinedGroup.SubmitVIAOOL, tblEntityXUserDefinedGroup.EntityID, "
               "tblEntityXUserDefinedGroup.UserDefinedGroupID, "
               "tblEntityXUserDefinedGroup.Inactive "
               "FROM tblEntityXUserDefinedGroup INNER JOIN tblUserDefinedGroup ON "
               "tblEntityXUserDefinedGroup.UserDefinedGroupID = "
               "tblUserDefinedGroup.UserDefinedGroupID "
               "WHERE tblEntityXUserDefinedGroup.EntityID = %1 AND "
               "tblEntityXUserDefinedGroup.Inactive = 0 AND "
               "tblEntityXUserDefinedGroup.UserDefinedType = %2} AS GROUPS "
               "APPEND ({SELECT tblUserDefinedHdr.EntityID, tblUserDefinedHdr.HDRDate, "
               "tblUserDefinedHdr.UserDefinedHDRID, tblUserDefinedDet.UserDefinedDetID, "
               "tblUserDefined.CodeName, %3 AS DataValue, tblUserDefinedDet.UserDefinedID, "
               "tblUserDefinedDet.Comment, tblUserDefined.UserDefinedGroupID "
               "FROM tblUserDefinedHdr INNER JOIN tblUserDefinedDet ON "
               "tblUserDefinedHdr.UserDefinedHDRID = tblUserDefinedDet.UserDefinedHDRID "
               "INNER JOIN tblUserDefined ON tblUserDefinedDet.UserDefinedID = "
               "tblUserDefined.UserDefinedID WHERE tblUserDefinedHdr.EntityID = %1 "
               "AND tblUserDefined.UserDefinedType = %2} AS Details "
               "RELATE 'UserDefinedGroupID' TO 'UserDefinedGroupID') AS Details")
        .arg(entity, type, value);
}

// Collects what add and open have in common. hdrOrDet is "Header" for a group link or "Detail" for
// an entry, and editMode is "AddNew" or "Update". The entity type goes in twice, as the selected
// value and as PassSelected.
OpenRequest UserDefinedGroupsTab::request(qint64 entityID, const QString &hdrOrDet,
                                          const QString &editMode) const
{
    OpenRequest r;
    r.selected = Variant(m_type);
    r.pass.insert(QStringLiteral("PassSelected"), m_type);
    r.pass.insert(QStringLiteral("PassSelectedID"), entityID);
    r.pass.insert(QStringLiteral("PassHdrOrDet"), hdrOrDet);
    r.pass.insert(QStringLiteral("PassEditMode"), editMode);
    return r;
}

namespace {

// A group row's cells that the editor reads.
void passGroup(OpenRequest &r, const grid::EditableTreeModel &g, const QModelIndex &group)
{
    // The row must be of band 0: callers standing on an entry pass its parent row.
    r.pass.insert(QStringLiteral("GroupName"),
                  g.value(group, QStringLiteral("GroupName")).toString());
    r.pass.insert(QStringLiteral("UserDefinedGroupID"),
                  qint64(g.value(group, QStringLiteral("UserDefinedGroupID")).toLong()));
}

} // namespace

// Band 0 needs no active row, since the new link belongs to the entity. For another band the
// active row, a group or one of its entries, tells which group gets the entry.
bool UserDefinedGroupsTab::add(grid::EditableTreeModel &g, int band, qint64 entityID)
{
    if (!m_s.showModal)
        return false;
    OpenRequest r;
    if (band == 0) {
        r = request(entityID, QStringLiteral("Header"), QStringLiteral("AddNew"));
    } else {
        const QModelIndex active = g.activeRow();
        if (!active.isValid())
            return false;
        const bool onEntry = g.bandOf(active) == 1;
        const QModelIndex group = onEntry ? g.parentRow(active) : active;
        const Variant more = g.value(group, QStringLiteral("MoreThanOneEntry"));
        // Only a stored 0 limits the group to one entry; null or empty sets no limit and is ruled
        // out before the number is read.
        const bool single = !more.isNull() && !more.isEmpty() && more.toLong() == 0;
        // Standing on an entry already proves the group has one, so children are counted only when
        // the group row itself is active. A limited group with no child rows still accepts its
        // first entry.
        if (single && (onEntry || g.childRowCount(group) > 0)) {
            m_s.dialogs->inform(QStringLiteral("You can only have one entry for this group!"), {},
                                Dialogs::Icon::Warning);
            return false;
        }
        r = request(entityID, QStringLiteral("Detail"), QStringLiteral("AddNew"));
        passGroup(r, g, group);
    }
    m_s.showModal(QStringLiteral("frmUserDefined"), r);
    return true;
}

// Works on the row passed in, not on the grid's active row.
bool UserDefinedGroupsTab::open(grid::EditableTreeModel &g, const QModelIndex &row, qint64 entityID)
{
    if (!m_s.showModal || !row.isValid())
        return false;
    const bool entry = g.bandOf(row) == 1;
    OpenRequest r = request(entityID, entry ? QStringLiteral("Detail") : QStringLiteral("Header"),
                            QStringLiteral("Update"));
    passGroup(r, g, entry ? g.parentRow(row) : row);
    // Names the dated entry to edit. Since the value rows of one entry share this key, opening any
    // of them leads to the same entry.
    if (entry)
        r.pass.insert(QStringLiteral("UserDefinedHDRID"),
                      qint64(g.value(row, QStringLiteral("UserDefinedHDRID")).toLong()));
    m_s.showModal(QStringLiteral("frmUserDefined"), r);
    return true;
}

bool UserDefinedGroupsTab::remove(grid::EditableTreeModel &g, qint64 entityID)
{
    const QModelIndex active = g.activeRow();
    if (!active.isValid())
        return false;
    Dialogs &dlg = *m_s.dialogs;
    PgConnection &conn = *m_s.conn;
    const bool detail = g.bandOf(active) == 1;
    // The delete works from the active row alone, so a wider selection is refused rather than
    // partly carried out. Two selected value rows of the same entry are refused as well.
    if (g.selectedRows().size() > 1) {
        dlg.inform(QStringLiteral("Must delete only 1 ")
                       + (detail ? QStringLiteral("Detail") : QStringLiteral("Group"))
                       + QStringLiteral(" at a time!"),
                   {}, Dialogs::Icon::None);
        return false;
    }
    if (detail) {
        // The key of the entry, not of the single value: deleting from one value row removes all
        // values of that entry, as the question says.
        const Variant entry = g.value(active, QStringLiteral("UserDefinedHDRID"));
        if (!dlg.askYesNo(QStringLiteral("Do you want to delete all User Defined data for HDRDate ")
                          + g.text(active, QStringLiteral("HDRDate"))
                          + QStringLiteral(" under this group? ")))
            return false;
        // Both deletes share one transaction, so a failure in the second does not leave an entry
        // stripped of its values. The values go before the header row they point to.
        perform(conn, [&] {
            conn.execute(
                QStringLiteral("DELETE FROM tblUserDefinedDet WHERE UserDefinedHDRID = $1"),
                {entry});
            conn.execute(
                QStringLiteral("DELETE FROM tblUserDefinedHdr WHERE UserDefinedHDRID = $1"),
                {entry});
        });
        return true;
    }
    const Variant group = g.value(active, QStringLiteral("UserDefinedGroupID"));
    if (!dlg.askYesNo(
            QStringLiteral("Do you want to delete this Group? All related data will be lost.")))
        return false;
    const Variant entity(entityID);
    // The group's values under the entity, the entries that held them and the link, as one.
    perform(conn, [&] {
        // In PostgreSQL the parts of a WITH statement see the same snapshot, so the last DELETE
        // still finds the entries through vals although dets removes the values. dets runs even
        // though nothing reads from it. Split into separate statements, the values would be gone
        // before their entries could be looked up. An entry that held two of the group's values is
        // in vals twice but is deleted once.
        conn.execute(
            QStringLiteral("WITH vals AS (SELECT d.UserDefinedDetID, h.UserDefinedHdrID "
                           "FROM tblUserDefinedHdr h JOIN tblUserDefinedDet d ON "
                           "d.UserDefinedHDRID = h.UserDefinedHdrID JOIN tblUserDefined f ON "
                           "f.UserDefinedID = d.UserDefinedID WHERE f.UserDefinedGroupID = $1 "
                           "AND f.UserDefinedType = $3 AND h.EntityID = $2), "
                           "dets AS (DELETE FROM tblUserDefinedDet WHERE UserDefinedDetID IN "
                           "(SELECT UserDefinedDetID FROM vals)) "
                           "DELETE FROM tblUserDefinedHdr WHERE UserDefinedHdrID IN "
                           "(SELECT UserDefinedHdrID FROM vals)"),
            {group, entity, m_type});
        // The type belongs in the condition because EntityID alone does not tell a donor from an
        // agency with the same number. The link goes whether or not it is marked inactive.
        conn.execute(QStringLiteral("DELETE FROM tblEntityXUserDefinedGroup WHERE "
                                    "UserDefinedGroupID = $1 AND EntityID = $2 AND "
                                    "UserDefinedType = $3"),
                     {group, entity, m_type});
    });
    return true;
}

} // namespace quiv::desk::lists
