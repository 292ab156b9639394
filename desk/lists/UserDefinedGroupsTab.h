#pragma once

#include "desk/shell/FormRegistry.h"

#include <QModelIndex>
#include <QString>

#include <functional>
#include <memory>

namespace quiv {
class Dialogs;
class PgConnection;
namespace grid {
class EditableTreeModel;
}
} // namespace quiv

namespace quiv::desk::common {
struct Services;
}

namespace quiv::desk::lists {

// The "User Defined Groups" tab of an entity form (donor, agency, grant, product): the entity's
// active group links, each with the values of its dated entries, in the form's editable grid.
// Rows are added, opened and deleted only through the user-defined field editor and the rules
// here; the grid itself neither inserts nor deletes them.
class UserDefinedGroupsTab
{
public:
    struct Services
    {
        Dialogs *dialogs = nullptr;
        PgConnection *conn = nullptr;
        // Shows a window modally (the editor "frmUserDefined"); false when it could not open.
        std::function<bool(const QString &name, const OpenRequest &request)> showModal;
    };

    // entityType: "UserDefDonor", "UserDefAgency", "UserDefGrant" or "UserDefProduct".
    UserDefinedGroupsTab(QString entityType, Services services);
    // The tab of a master-record form, on the program's business database; without a
    // connection it shows nothing and adds nothing.
    static std::unique_ptr<UserDefinedGroupsTab>
    ofForm(QString entityType, const common::Services &program,
           std::function<bool(const QString &name, const OpenRequest &request)> showModal);

    // Band GROUPS (the active links) with band Details under each group: a value of a
    // 'TRUE FALSE' field shows as True or False.
    QString statement(qint64 entityID) const { return statement(m_type, entityID); }
    static QString statement(const QString &entityType, qint64 entityID);

    // Band 0: links a group through the editor. Band 1: a dated entry under the active row's
    // group, refused with "You can only have one entry for this group!" when the group takes one
    // and has it. True when the editor was shown (the rows are then to be read again).
    bool add(grid::EditableTreeModel &grid, int band, qint64 entityID);
    // A double click: the group or the entry opens in the editor. True when it was shown.
    bool open(grid::EditableTreeModel &grid, const QModelIndex &row, qint64 entityID);
    // The delete key: one dated entry with its values, or a whole group with its values, its
    // entries and its link, each after its question; each in one transaction. True when rows
    // went (the rows are then to be read again).
    bool remove(grid::EditableTreeModel &grid, qint64 entityID);

private:
    OpenRequest request(qint64 entityID, const QString &hdrOrDet, const QString &editMode) const;

    QString m_type;
    Services m_s;
};

} // namespace quiv::desk::lists
