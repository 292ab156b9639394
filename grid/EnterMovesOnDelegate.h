#pragma once

#include <QStyledItemDelegate>

namespace quiv::grid {

// A delegate whose cell editors take Enter as Tab: the value is stored and the next cell opens,
// as in the grids of the data-entry windows.
class EnterMovesOnDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    bool eventFilter(QObject *editor, QEvent *event) override;
};

} // namespace quiv::grid
