#pragma once

#include <span>

namespace quiv::grid {

// A column as the table definitions of both databases write it: its name as spelled there and
// the type that follows it. In the order of the definitions: the system database's files, then
// the business database's, each folder in name order, and in a file the columns of its CREATE
// TABLE statements before those of its ADD COLUMN clauses.
struct DefinedColumn
{
    const char *name;
    const char *type;
};

// Read from the definitions when the program is built (ColumnCaptionsGenerator.cpp), so the
// widgets need not carry the definitions or the upgrade engine that owns them.
std::span<const DefinedColumn> definedColumns();

} // namespace quiv::grid
