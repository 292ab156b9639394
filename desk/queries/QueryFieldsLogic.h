#pragma once

#include "desk/queries/UserQueryQueries.h"
#include "desk/queries/UserQueryServices.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace quiv::desk::queries {

// One column of the query's view in the columns window: whether the result shows it, and the
// range its rows are limited to, in the controls its kind offers.
struct FieldsRow
{
    enum Controls {
        TextBoxes,   // free text, From and To
        DataLists,   // the entries of a pick-list statement, From and To
        Choice,      // a fixed list or True/False, one box (the user may type)
        DatePickers, // date and time, each with its tick, From and To
    };

    QString column; // as offered and stored
    Controls controls = TextBoxes;
    QStringList items; // entries of the lists, without the empty one
    bool display = false;
    QString from;
    QString to;
    std::optional<QDateTime> fromDate; // a ticked picker
    std::optional<QDateTime> toDate;
};

// The display columns and run-time ranges of one query ("Query Fields") without its widgets.
class QueryFieldsLogic
{
public:
    explicit QueryFieldsLogic(UserQueryServices services);

    const UserQueryServices &services() const { return m_s; }

    // The menu key of the result window (PassUserQuery): "mnuQuery" + the query's key.
    void setUserQuery(const QString &menuKey) { m_userQuery = menuKey; }
    // True only after "&OK" wrote everything: the main window then runs the query again.
    bool PassOKPaintQuery() const { return m_okPaintQuery; }

    long userQueryID() const;
    // The rows of the view's columns but its first, with the stored display columns ticked
    // and the stored ranges filled in. False after a message when the query or its view is gone.
    bool load();
    const QList<FieldsRow> &rows() const { return m_rows; }
    // The clerk's entries in a row's controls (display, from, to and the dates) are taken from
    // `entry`; its column, kind and lists stay.
    void setEntry(int index, const FieldsRow &entry);

    // What "&OK" writes of the rows: the ticked columns in the view's order, and a range row
    // for every control that holds a value.
    static QStringList displayFieldsOf(const QList<FieldsRow> &rows);
    static QList<QueryRow> rangesOf(const QList<FieldsRow> &rows);
    // "&OK": the display columns and ranges replaced together; false after a message, the old
    // ones kept.
    bool ok();

private:
    void fillStored(const QueryView &view);

    UserQueryServices m_s;
    QString m_userQuery;
    bool m_okPaintQuery = false;
    QList<FieldsRow> m_rows;
};

} // namespace quiv::desk::queries
