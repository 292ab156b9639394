#pragma once

#include <cstddef>
#include <utility>

namespace quiv::desk::common {

// A window hands its logic what was typed, ticked or chosen in one box of a control array by
// the box's index. The value goes into the logic's array of that box kind when the index names
// one of its boxes; any other index changes nothing. True when the value was stored.
template<class Boxes, class Value>
bool storeInBox(Boxes &boxes, int index, Value &&value)
{
    if (index < 0 || std::size_t(index) >= boxes.size())
        return false;
    boxes[std::size_t(index)] = std::forward<Value>(value);
    return true;
}

} // namespace quiv::desk::common
