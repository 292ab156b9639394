#pragma once

// The keyboard path through a window, walked with real Tab keys as a user walks it.

#include <QString>
#include <QStringList>

class QWidget;

namespace quiv::test {

// The name a box goes by in a keyboard walk: its own object name, or that of the combo box,
// date picker or other named control it is the inner part of.
QString controlName(const QWidget *widget);

// Shows `window` as the active window and puts the focus on `from`.
void focusIn(QWidget *window, QWidget *from);

// The controls the Tab key visits from `from` (which comes first), by controlName(), in the
// order a user meets them, until Tab comes back to `from` or after `limit` keys. Each key goes
// to the widget that has the focus, as a user's does.
QStringList tabWalk(QWidget *window, QWidget *from, int limit = 60);

// The names of `path` that `expected` lists, each once, in the order the walk met them: a walk
// that visits those fields in that order gives `expected` back.
QStringList inOrderOf(const QStringList &path, const QStringList &expected);

// The first control of `window` that Tab reaches (after showing it).
QWidget *firstFocusable(QWidget *window);

} // namespace quiv::test
