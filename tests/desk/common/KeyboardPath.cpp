/*
 * Sends Tab keys to whichever widget has the focus and gathers the names of the controls reached,
 * for a test to compare with the order it expects. tabWalk starts through focusIn and names each
 * stop with controlName; inOrderOf then cuts such a path down to the names of interest.
 * firstFocusable can supply the widget to start from.
 */
#include "tests/desk/common/KeyboardPath.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QWidget>

namespace quiv::test {

QString controlName(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        const QWidget *parent = w->parentWidget();
        // The line of an editable combo box or of a date box is part of it.
        if (parent && (qobject_cast<const QComboBox *>(parent)
                       || qobject_cast<const QAbstractSpinBox *>(parent)))
            continue;
        // Qt names its own inner widgets with "qt_" in front, so such a name is passed over and
        // the parent is tried. With no usable name up to the window, the result is empty.
        const QString name = w->objectName();
        if (!name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            return name;
    }
    return {};
}

void focusIn(QWidget *window, QWidget *from)
{
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    (void)QTest::qWaitForWindowActive(window, 2000);
    // The window is made active first, because a widget in an inactive window does not receive the
    // keyboard focus.
    from->setFocus(Qt::OtherFocusReason);
    QApplication::processEvents();
}

QStringList tabWalk(QWidget *window, QWidget *from, int limit)
{
    focusIn(window, from);
    QStringList path{controlName(from)};
    for (int i = 0; i < limit; ++i) {
        QWidget *now = QApplication::focusWidget();
        if (!now)
            break;
        QTest::keyClick(now, Qt::Key_Tab);
        QApplication::processEvents();
        QWidget *next = QApplication::focusWidget();
        // The name is compared as well as the pointer: the focus may come back to the inner line
        // of `from`, which is another widget with the same control name.
        if (!next || next == from || controlName(next) == path.first())
            break;
        path << controlName(next);
    }
    return path;
}

QStringList inOrderOf(const QStringList &path, const QStringList &expected)
{
    // With B and A expected, the path A, X, B, A gives A, B, so a wrong order stays visible.
    QStringList seen;
    for (const QString &name : path)
        if (expected.contains(name) && !seen.contains(name))
            seen << name;
    return seen;
}

QWidget *firstFocusable(QWidget *window)
{
    window->show();
    QApplication::processEvents();
    // The focus chain is a ring, so meeting `window` again ends the search. isVisible() holds only
    // after the show above.
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            return w;
    return window;
}

} // namespace quiv::test
