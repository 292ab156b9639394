#pragma once

#include <array>
#include <functional>

class QPushButton;
class QWidget;

namespace quiv::desk::lists {

// The button strip over the two list windows: the new-record button, then four query or batch
// buttons, each after a narrow separator (the first shows the record count). Openers replace the
// captions and hide what their list does not use.
struct ActionStrip
{
    QWidget *picture = nullptr;
    std::array<QPushButton *, 5> actions{};
    std::array<QPushButton *, 4> separators{};

    // Builds the strip on `owner`; clicks reach the two handlers with the button's index.
    static ActionStrip build(QWidget *owner, const std::function<void(int)> &actionClicked,
                             const std::function<void(int)> &separatorClicked);
};

} // namespace quiv::desk::lists
