#pragma once

#include <QKeyEvent>
#include <QStyledItemDelegate>

#include <functional>

namespace quiv::desk::agencies::limits {

inline bool isEnter(const QKeyEvent *k)
{
    return k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
}

// Enter in a cell being typed: the cell is written and the window moves the cursor on.
class EnterDelegate : public QStyledItemDelegate
{
public:
    EnterDelegate(std::function<void()> onEnter, QObject *parent)
        : QStyledItemDelegate(parent), m_onEnter(std::move(onEnter))
    {}

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QWidget *>(object);
        if (editor && event->type() == QEvent::KeyPress
            && isEnter(static_cast<QKeyEvent *>(event))) {
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            m_onEnter();
            return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    std::function<void()> m_onEnter;
};

} // namespace quiv::desk::agencies::limits
