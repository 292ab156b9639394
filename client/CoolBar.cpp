/*
 * Fills a text-only tool bar from a list of captions and indexes, and reports each triggered
 * action to one handler by its index. The record bar is the same routine with four fixed buttons.
 */
#include "client/CoolBar.h"

#include "platform/ui/CommandGuard.h"

#include <QAction>
#include <QBoxLayout>
#include <QToolBar>

namespace quiv::client {

QToolBar *addCoolBar(QWidget &form, QBoxLayout &layout, std::span<QAction *> actions,
                     std::initializer_list<CoolButton> buttons,
                     const std::function<void(int index)> &clicked)
{
    auto *coolBar = new QToolBar(&form);
    coolBar->setObjectName(QStringLiteral("CoolBar1"));
    coolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    for (const CoolButton &button : buttons) {
        QAction *action = coolBar->addAction(button.caption);
        action->setObjectName(QStringLiteral("cmdAction_%1").arg(button.index));
        QObject::connect(
            action, &QAction::triggered, &form,
            ui::guarded(action->objectName(), [clicked, i = button.index] { clicked(i); }));
        // The list order sets the place on the bar, the index sets the slot. The span is not
        // range-checked, so it must reach past the highest index passed.
        actions[size_t(button.index)] = action;
    }
    layout.addWidget(coolBar);
    return coolBar;
}

QToolBar *addRecordBar(QWidget &form, QBoxLayout &layout, std::span<QAction *> actions,
                       const QString &newCaption, const std::function<void(int index)> &clicked)
{
    // Just the first caption varies; the caller's span needs slots for all four of these indexes.
    return addCoolBar(form, layout, actions,
                      {{kNewRecord, newCaption},
                       {kSaveAndClose, QStringLiteral("&Save and Close")},
                       {kDelete, QStringLiteral("Delete")},
                       {kUndo, QStringLiteral("Undo")}},
                      clicked);
}

} // namespace quiv::client
