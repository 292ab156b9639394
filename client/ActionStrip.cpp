/*
 * Creates the buttons of the strip, wires their clicks to the two handlers and hands back plain
 * pointers to them. The buttons are children of the strip and the strip is a child of the owner,
 * so Qt deletes them with it and the pointers must not be used after that. One index serves as
 * array slot, object name suffix and handler argument; the order on screen is set apart from it,
 * at the end.
 */
#include "client/ActionStrip.h"

#include "client/Twips.h"
#include "platform/ui/CommandGuard.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QStyle>

namespace quiv::client {
ActionStrip ActionStrip::build(QWidget *owner, Height height,
                               const std::function<void(int)> &actionClicked,
                               const std::function<void(int)> &separatorClicked)
{
    const bool grows = height == Height::Grows;
    const auto setButtonHeight = [grows](QPushButton *button) {
        if (grows)
            button->setMinimumHeight(325 / kTwipsPerPixel);
        else
            button->setFixedHeight(325 / kTwipsPerPixel);
    };
    ActionStrip strip;
    strip.picture = new QWidget(owner);
    strip.picture->setObjectName(QStringLiteral("Picture1"));
    strip.picture->setFixedHeight(390 / kTwipsPerPixel + (grows ? 4 : 0));
    if (grows)
        strip.picture->setAutoFillBackground(true);
    auto *bar = new QHBoxLayout(strip.picture);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(0);

    const QIcon newIcon = owner->style()->standardIcon(QStyle::SP_FileDialogNewFolder);
    const QIcon searchIcon = owner->style()->standardIcon(QStyle::SP_FileDialogContentsView);
    // Indexed by Button, so the new-record caption stands last although its button is laid out
    // first.
    const std::array<QString, 5> captions = {
        QStringLiteral("       &Search"), QStringLiteral("   &Search"),
        QStringLiteral("   &Search"), QStringLiteral("   &Search"),
        QStringLiteral("   &New Thing")};
    for (int i = 0; i < 5; ++i) {
        auto *b = new QPushButton(captions[size_t(i)], strip.picture);
        b->setObjectName(QStringLiteral("cmdAction_%1").arg(i));
        b->setMinimumWidth(1530 / kTwipsPerPixel);
        setButtonHeight(b);
        // The picture beside the caption is part of the button: a click on it is a click.
        b->setIcon(i == kNewRecord ? newIcon : searchIcon);
        b->setIconSize(QSize(14, 14));
        // The handler is captured by value because the reference parameter may be gone by the time
        // of a click. The object name must be set before this, as the guard is given it.
        QObject::connect(b, &QPushButton::clicked, owner,
                         ui::guarded(b->objectName(), [actionClicked, i] { actionClicked(i); }));
        strip.actions[size_t(i)] = b;
    }
    for (int i = 0; i < 4; ++i) {
        auto *s = new QPushButton(strip.picture);
        s->setObjectName(QStringLiteral("cmdSeparator_%1").arg(i));
        s->setFixedWidth(75 / kTwipsPerPixel);
        setButtonHeight(s);
        s->setFocusPolicy(Qt::NoFocus);
        // Separators 0 and 1 can be clicked; 2 and 3 start disabled, and Qt emits no click from a
        // disabled button.
        s->setEnabled(i < 2);
        QObject::connect(
            s, &QPushButton::clicked, owner,
            ui::guarded(s->objectName(), [separatorClicked, i] { separatorClicked(i); }));
        strip.separators[size_t(i)] = s;
    }
    // From the left: action 4, then separator 0, action 0, separator 1, action 1 and so on; the
    // stretch takes the spare width on the right.
    bar->addWidget(strip.actions[kNewRecord]);
    for (int i = 0; i < 4; ++i) {
        bar->addWidget(strip.separators[size_t(i)]);
        bar->addWidget(strip.actions[size_t(i)]);
    }
    bar->addStretch(1);
    return strip;
}

} // namespace quiv::client
