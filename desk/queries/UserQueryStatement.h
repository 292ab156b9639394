#pragma once

#include "desk/queries/UserQueryQueries.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace quiv::desk::queries {

// The statement of a stored query, or why it cannot run.
struct QueryStatement
{
    QString sql;
    QString refusal; // the message naming the query and the part that failed its check

    bool ok() const { return refusal.isEmpty(); }
};

// Builds the statement of a query from its display columns, conditions and ranges. Only checked
// parts enter it: the view and every column as the catalog names them, the operators, brackets
// and join words from their fixed sets, and the values as literals. Nothing stored is pasted.
// `view` is the template's view, none when the business schema has no such view.
QueryStatement buildStatement(const QueryHeader &header, const std::optional<QueryView> &view,
                              const QStringList &displayFields, const QList<QueryRow> &rows);

// The entry form a result row of a query group opens; empty for a group without one.
QString entryFormOf(const QString &group);

} // namespace quiv::desk::queries
