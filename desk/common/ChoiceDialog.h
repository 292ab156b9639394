#pragma once

#include <array>
#include <functional>

class QDialog;
class QHBoxLayout;
class QPushButton;
class QWidget;

// The pieces of a small modal window that asks the user for one choice (a merge document, a
// file to save as).
namespace quiv::desk::common {

// "&OK" and "&Cancel" of `owner` ("cmdAct_0", "cmdAct_1"), which Enter does not press, at the
// right of the row of buttons given back.
QHBoxLayout *okCancelRow(QWidget *owner, std::array<QPushButton *, 2> &buttons);

// Shows `dialog` through `exec` (a test's), or modally with its own exec() when there is none.
void runChoice(QDialog &dialog, const std::function<void(QDialog &)> &exec);

} // namespace quiv::desk::common
