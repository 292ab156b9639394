#pragma once

#include "dataserver/ServersFwd.h"
#include "dataserver/Variant.h"
#include "grid/GridFwd.h"

#include <QModelIndex>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace quiv::desk::agencies::inventory {

// The lines grid of an agency inventory report: one row per tblAgencyInvDet line of the report,
// its six counts and comment edited in place, each accepted edit written at once by the line's
// key. Lines are added only by the report's prefill and the line editor.
class AgencyInvLines
{
public:
    struct Services
    {
        std::function<PgConnection &()> conn;
        Dialogs *dialogs = nullptr;
        // The shared pick list: the chosen key, 0 when none was chosen.
        std::function<long(const QString &name, const QString &sql)> pickList;
        std::function<void(bool busy)> pointer;
    };

    explicit AgencyInvLines(Services services);
    ~AgencyInvLines();

    grid::EditableTreeModel &grid() { return *m_grid; }

    // Binds the grid to the report's lines (0: none) and builds the product list of the
    // "Product Ref" column; raises DataServerError when the lines cannot be read.
    void bind(qint64 agencyInvID, qint64 agencyID, qint64 categoryID);
    // Reads the lines again (after the line editor closed).
    void requery();

    // What a typed value becomes before it is written, or a refusal with its message.
    struct Checked
    {
        Variant value;
        QString refusal;
    };
    static Checked check(const QString &key, const Variant &typed);
    // A count: a number from 0 to 9999, halves going to the even whole number.
    static Checked checkCount(const QString &text);
    static bool isEditable(const QString &key);

    // The pick list of the "Product Ref" cell (Shift and "/"): the line takes the chosen
    // product, refused when the product is already on the report. True when a product was set.
    bool lookupProduct();
    // The delete key: one line after a question, refused for several.
    bool deleteRows();

private:
    bool beforeCellUpdate(const QModelIndex &row, const QString &key, const Variant &value);
    PgConnection &conn() const { return m_s.conn(); }
    Dialogs &dlg() const { return *m_s.dialogs; }
    void busy(bool on) const
    {
        if (m_s.pointer)
            m_s.pointer(on);
    }
    void reportFailure(const QString &text);

    Services m_s;
    std::unique_ptr<grid::EditableTreeModel> m_grid;
    qint64 m_report = 0;
    qint64 m_agency = 0;
    qint64 m_category = 0;
};

} // namespace quiv::desk::agencies::inventory
