#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"

#include <QList>
#include <QString>

#include <type_traits>

namespace quiv::desk::common {

// One entry of a combo's list: the key the choice stands for and the text the user sees.
template<class Key>
struct KeyedText
{
    Key key{};
    QString text;
};

// The rows' first column as keys and their second as texts, in the rows' order, from the first
// row on. A key of type long reads a null as 0, one of type QString as empty.
template<class Key>
QList<KeyedText<Key>> keyedTexts(Recordset rows)
{
    QList<KeyedText<Key>> out;
    for (rows.MoveFirst(); !rows.eof(); rows.MoveNext()) {
        if constexpr (std::is_same_v<Key, long>)
            out.append({long(rows.Fields(0).toLong()), rows.Fields(1).toString()});
        else if constexpr (std::is_same_v<Key, QString>)
            out.append({rows.Fields(0).toString(), rows.Fields(1).toString()});
        else
            out.append({rows.Fields(0), rows.Fields(1).toString()});
    }
    return out;
}

} // namespace quiv::desk::common
