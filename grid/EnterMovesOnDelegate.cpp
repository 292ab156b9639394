/*
 * Hands Return and keypad Enter in a cell editor to the base filter as a plain Tab, without held
 * modifiers, so it commits and moves to the next item.
 */
#include "grid/EnterMovesOnDelegate.h"

#include <QKeyEvent>

namespace quiv::grid {

bool EnterMovesOnDelegate::eventFilter(QObject *editor, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            return QStyledItemDelegate::eventFilter(editor, &tab);
        }
    }
    return QStyledItemDelegate::eventFilter(editor, event);
}

} // namespace quiv::grid
