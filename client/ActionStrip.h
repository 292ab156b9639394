#pragma once

#include <array>
#include <functional>

class QPushButton;
class QWidget;

namespace quiv::client {

// The button strip over the list windows of both programs: the new-record button, then four
// query or batch buttons, each after a narrow separator (the first shows the record count).
// Openers replace the captions and hide what their list does not use.
struct ActionStrip
{
    // The administration program's strip keeps its height; the staff client's buttons grow with
    // their captions in a strip a little higher, filled with its own colour.
    enum class Height { Fixed, Grows };
    // The indexes of the buttons (actions) and of the separator before each query button
    // (separators, by the index of its button).
    enum Button : int { kQuery1 = 0, kQuery2 = 1, kQuery3 = 2, kQuery4 = 3, kNewRecord = 4 };

    QWidget *picture = nullptr;
    std::array<QPushButton *, 5> actions{};
    std::array<QPushButton *, 4> separators{};

    // Builds the strip on `owner`; clicks reach the two handlers with the button's index.
    static ActionStrip build(QWidget *owner, Height height,
                             const std::function<void(int)> &actionClicked,
                             const std::function<void(int)> &separatorClicked);
};

} // namespace quiv::client
