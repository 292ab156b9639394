/*
 * Lets the controls of the focused subwindow answer an Alt key before any shortcut does. Such a
 * key passes the filter twice. At ShortcutOverride, claim() searches the subwindow and stores its
 * choice in m_key, m_target and m_tab; the accepted event then comes back as a KeyPress, where
 * act() carries out the stored choice. When no control matches, the event passes on untouched.
 */
#include "platform/ui/FormMnemonics.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMdiSubWindow>
#include <QTabBar>

namespace quiv::ui {
namespace {

bool underlines(const QString &text, int key)
{
    // A text without a mnemonic gives an empty sequence, which equals no Alt key; "&Save" gives
    // Alt+S.
    return QKeySequence::mnemonic(text) == QKeySequence(Qt::ALT | Qt::Key(key));
}

bool usable(const QWidget *w) { return w->isVisible() && w->isEnabled(); }

// Alt with a letter or a digit, no other modifier.
int altKey(const QKeyEvent &e)
{
    const int key = e.key();
    const bool letterOrDigit =
        (key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9);
    // The keypad flag is dropped so that Alt with a keypad digit counts as that digit; Alt+Shift+S
    // still gives 0.
    const Qt::KeyboardModifiers mods = e.modifiers() & ~Qt::KeypadModifier;
    return letterOrDigit && mods == Qt::AltModifier ? key : 0;
}

} // namespace

FormMnemonics::FormMnemonics(QObject *parent) : QObject(parent) {}

bool FormMnemonics::claim(QWidget *focus, int key)
{
    QWidget *window = nullptr;
    // The walk ends at the first real window, so focus in a dialog opened over a form claims
    // nothing.
    for (QWidget *w = focus; w && !w->isWindow(); w = w->parentWidget())
        if (auto *sub = qobject_cast<QMdiSubWindow *>(w)) {
            window = sub->widget();
            break;
        }
    if (!window)
        return false;
    // found and tabs run in step: each control added needs its entry in tabs, -1 when it is not a
    // tab.
    QList<QWidget *> found;
    QList<int> tabs;
    for (QAbstractButton *b : window->findChildren<QAbstractButton *>())
        if (usable(b) && underlines(b->text(), key)) {
            found << b;
            tabs << -1;
        }
    for (QTabBar *bar : window->findChildren<QTabBar *>())
        if (usable(bar))
            for (int i = 0; i < bar->count(); ++i)
                if (bar->isTabEnabled(i) && bar->isTabVisible(i) && underlines(bar->tabText(i), key)) {
                    found << bar;
                    tabs << i;
                }
    for (QLabel *label : window->findChildren<QLabel *>())
        if (usable(label) && label->buddy() && usable(label->buddy())
            && underlines(label->text(), key)) {
            found << label->buddy();
            tabs << -1;
        }
    if (found.isEmpty())
        return false;
    m_key = key;
    m_several = found.size() > 1;
    // Of several, the one after the control that has the focus.
    qsizetype next = 0;
    // With three matches and the focus in the last, next is (2 + 1) % 3 = 0, the first again. The
    // ancestor test covers a control whose inner child has the focus. When none has it, the first
    // match is taken.
    if (m_several)
        for (qsizetype i = 0; i < found.size(); ++i)
            if (found[i] == focus || found[i]->isAncestorOf(focus)) {
                next = (i + 1) % found.size();
                break;
            }
    m_target = found[next];
    m_tab = tabs[next];
    return true;
}

void FormMnemonics::act()
{
    QWidget *target = m_target;
    // A claim serves one key press. The target may have been deleted since, which leaves the
    // QPointer null.
    m_key = 0;
    if (!target)
        return;
    if (m_tab >= 0) {
        static_cast<QTabBar *>(target)->setCurrentIndex(m_tab);
        return;
    }
    auto *button = qobject_cast<QAbstractButton *>(target);
    // The focus moves before the click, so the control being left gets its focus-out before the
    // button's handlers run.
    if (target->focusPolicy() != Qt::NoFocus)
        target->setFocus(Qt::ShortcutFocusReason);
    if (button && !m_several)
        button->click();
}

bool FormMnemonics::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress)
        return false;
    auto *e = static_cast<QKeyEvent *>(event);
    const int key = altKey(*e);
    if (key == 0 || !watched->isWidgetType())
        return false;
    if (type == QEvent::ShortcutOverride) {
        // Taken here, the key comes as a key press instead of as the menu's shortcut.
        if (!claim(static_cast<QWidget *>(watched), key))
            return false;
        e->accept();
        return true;
    }
    if (key != m_key)
        return false;
    act();
    return true;
}

} // namespace quiv::ui
