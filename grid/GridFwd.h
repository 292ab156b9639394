#pragma once

// The grid library's views, models and matcher by name only, for the windows' headers that
// hold them by pointer or take them by reference without their definitions.

namespace quiv::grid {
class EditableTreeModel;
class EditableTreeView;
class GridView;
class FrozenColumns;
class clsExtendedMatching;
} // namespace quiv::grid
