#pragma once

#include <QString>

#include <array>
#include <functional>

class QHBoxLayout;
class QPushButton;
class QWidget;

namespace quiv::desk::queries {

// The indexes of the row's buttons.
enum OkCancelButton : int { kOk = 0, kCancel = 1 };

// The OK and Cancel buttons at the foot of a query dialog, "cmdAction_0" (the default) and
// "cmdAction_1", to the right of their row; a click hands `clicked` the button's index.
QHBoxLayout *okCancelRow(QWidget *owner, const QString &ok, const QString &cancel,
                         std::array<QPushButton *, 2> &buttons,
                         const std::function<void(int index)> &clicked);

} // namespace quiv::desk::queries
