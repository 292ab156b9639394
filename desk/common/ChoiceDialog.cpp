/*
 * Builds the button pair of a small dialog and runs the dialog; no click is connected here, so the
 * buttons do nothing until the owner connects them.
 */
#include "desk/common/ChoiceDialog.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace quiv::desk::common {

QHBoxLayout *okCancelRow(QWidget *owner, std::array<QPushButton *, 2> &buttons)
{
    buttons[0] = new QPushButton(QStringLiteral("&OK"), owner);
    buttons[1] = new QPushButton(QStringLiteral("&Cancel"), owner);
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        buttons[i]->setObjectName(QStringLiteral("cmdAct_%1").arg(i));
        // In a QDialog a push button is auto-default unless told otherwise, and Enter would press
        // it.
        buttons[i]->setAutoDefault(false);
        row->addWidget(buttons[i]);
    }
    return row;
}

void runChoice(QDialog &dialog, const std::function<void(QDialog &)> &exec)
{
    if (exec)
        exec(dialog);
    else
        dialog.exec();
}

} // namespace quiv::desk::common
