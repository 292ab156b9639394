#pragma once

#include <QString>

namespace quiv::grid {

// The rows of a grid as type-ahead walks them, in view order.
class TypeAheadRows
{
public:
    virtual ~TypeAheadRows() = default;
    virtual int activeRow() const = 0; // -1 when none
    virtual int rowCount() const = 0;
    virtual int searchColumn() const = 0; // -1 when the grid shows no column
    virtual QString cellText(int row, int column) const = 0;
    // Makes the row the active one and marks it.
    virtual void activateAndMark(int row) = 0;
};

} // namespace quiv::grid
