#include "desk/queries/OkCancelRow.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace quiv::desk::queries {

QHBoxLayout *okCancelRow(QWidget *owner, const QString &ok, const QString &cancel,
                         std::array<QPushButton *, 2> &buttons,
                         const std::function<void(int index)> &clicked)
{
    buttons[0] = new QPushButton(ok, owner);
    buttons[1] = new QPushButton(cancel, owner);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    for (int i = 0; i < 2; ++i) {
        QPushButton *b = buttons[size_t(i)];
        b->setObjectName(QStringLiteral("cmdAction_%1").arg(i));
        row->addWidget(b);
        QObject::connect(b, &QPushButton::clicked, owner, [clicked, i] { clicked(i); });
    }
    buttons[0]->setDefault(true);
    return row;
}

} // namespace quiv::desk::queries
