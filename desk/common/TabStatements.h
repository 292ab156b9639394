#pragma once

#include <QString>

#include <span>

// The statements of a master record's detail tabs that show one table's rows of the record.
namespace quiv::desk::common {

// A tab that lists a table's rows of the record as they stand, in the given order (none: as
// the server returns them).
struct TabTable
{
    int tab;
    const char *table;
    const char *orderBy = nullptr;
};

// "SELECT * FROM <table> WHERE <keyColumn> = <id>" with its ORDER BY, for the tab's entry of
// `tables`; empty text when the tab has none.
QString tabTableStatement(std::span<const TabTable> tables, int tab, const char *keyColumn,
                          qint64 id);

} // namespace quiv::desk::common
