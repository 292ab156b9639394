#pragma once

#include "desk/common/ClientContext.h"
#include "desk/common/EntryForm.h"
#include "desk/common/MasterRecord.h"
#include "desk/common/WindowRegistration.h"

#include <QString>
#include <QStringList>

#include <array>
#include <cstddef>
#include <functional>
#include <initializer_list>

class QKeyEvent;
class QObject;
class QWidget;

namespace quiv::grid {
class BandTreeModel;
class BandTreeView;
class EditableTreeModel;
class EditableTreeView;
} // namespace quiv::grid

// What the agency and donor windows build alike: their masked boxes, their keys and the grids
// of their detail tabs.
namespace quiv::desk::common {

// The index of `o` in a form's control array; -1 when it is none of its boxes.
template<class Box, std::size_t N>
int indexIn(const std::array<Box *, N> &boxes, const QObject *o)
{
    for (std::size_t i = 0; i < N; ++i)
        if (boxes[i] == o)
            return int(i);
    return -1;
}

// A form's mask ("#" a digit that may be left out) as a line edit's input mask; empty: none.
QString inputMaskOf(const QString &mask);

// "?" (or Shift+"/"): the key that opens a combo's pick list.
bool isPickListKey(const QKeyEvent &key);
// Ctrl+Enter in a multi-line box breaks the line there instead of moving on; true when it did.
bool breakLineOnCtrlEnter(QObject *watched, const QKeyEvent &key);

// `widgets` side by side in a strip of their own, `spacing` apart, the strip's room to spare
// after them.
QWidget *sideBySide(std::initializer_list<QWidget *> widgets, int spacing);

// The Actions tab's grid of follow-ups and correspondence, over `model`, word-wrapped.
grid::BandTreeView *actionsGrid(QWidget *parent, grid::BandTreeModel &model);

// What the detail grid's header does to the tab's layout: a column widened, moved or sorted by
// the user is kept, while the tab shows rows of its own.
struct DetailGridLayout
{
    // The header is being set up, or the tab shows no rows of its own: nothing is kept.
    std::function<bool()> quiet;
    std::function<void()> saveLayout;
    std::function<void(const QStringList &order)> moveColumns;
    std::function<void(const QString &column, bool descending)> sortColumn;
};

// Typing over a cell starts its edit with what was typed; a pick from a cell's list moves on as
// Enter does; the header's columns move and sort, and what the user does to them goes to the
// layout.
void wireDetailGrid(grid::EditableTreeView &view, grid::EditableTreeModel &model,
                    DetailGridLayout layout);

// What the window does once its logic has run a command of the bar.
EntryForm::After formAfter(RecordAfter after);

// The one window of a master-record form for the whole run, opened by `name`: made with the
// client context and loaded at the first opening, deleted when it closes; `open` shows the
// record a request names (false: the window is not shown).
template<class Form>
void registerRecordForm(ClientContext &context, const QString &name,
                        bool (Form::*open)(const OpenRequest &))
{
    registerSingleWindow<Form>(
        context, {name},
        [&context] {
            auto *form = new Form(context);
            form->setAttribute(Qt::WA_DeleteOnClose);
            form->Form_Load();
            return form;
        },
        [open](Form &form, const OpenRequest &request) { return (form.*open)(request); });
}

} // namespace quiv::desk::common
