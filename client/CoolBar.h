#pragma once

#include "client/RecordCommand.h"

#include <QString>

#include <functional>
#include <initializer_list>
#include <span>

class QAction;
class QBoxLayout;
class QToolBar;
class QWidget;

namespace quiv::client {

// One text button of a form's tool bar: its index in the form's cmdAction array, its caption.
struct CoolButton
{
    int index;
    QString caption;
};

// The bar of text buttons across the top of a form ("CoolBar1"), added to the form's layout: the
// buttons left to right as listed, each kept in `actions` at its index and named
// "cmdAction_<index>", a click a guarded command that reaches `clicked` with the index.
QToolBar *addCoolBar(QWidget &form, QBoxLayout &layout, std::span<QAction *> actions,
                     std::initializer_list<CoolButton> buttons,
                     const std::function<void(int index)> &clicked);

// The bar of a form that shows one record at a time, left to right as designed: `newCaption`
// ("New User"), "&Save and Close", "Delete" and "Undo", at their RecordCommand indexes.
QToolBar *addRecordBar(QWidget &form, QBoxLayout &layout, std::span<QAction *> actions,
                       const QString &newCaption, const std::function<void(int index)> &clicked);

} // namespace quiv::client
