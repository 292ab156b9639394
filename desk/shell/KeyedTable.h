#pragma once

#include <QLatin1String>
#include <QString>

#include <iterator>

namespace quiv::desk {

// The entry of a table of cases (an array or list of structs, each with a `const char *key`)
// whose key is `key`, to the letter; nullptr when no entry has it.
//
//     const Option *o = entryOf(kOptions, QStringLiteral("ProductFind"));
template<typename Table>
auto entryOf(const Table &table, const QString &key) -> decltype(&*std::begin(table))
{
    for (const auto &entry : table) {
        if (key == QLatin1String(entry.key))
            return &entry;
    }
    return nullptr;
}

} // namespace quiv::desk
