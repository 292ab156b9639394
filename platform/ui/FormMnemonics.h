#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace quiv::ui {

// The Alt keys of the windows in a main window's work area. Alt and a letter that a button, tab
// or label of the focused window underlines presses that button (selects the tab, goes to the
// label's box) before the main window's menu of the same letter opens: "&Save and Close" wins
// over the menu bar's "&Setup" while a form has the focus. Where several controls of the window
// underline the letter, each press goes on to the next of them, as Qt does within one window.
// A letter the window does not underline still opens the menu. Installed on the application.
class FormMnemonics : public QObject
{
public:
    explicit FormMnemonics(QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Whether the window that holds `focus` (a subwindow of a work area) underlines the key; the
    // control to act on is kept for the key press that follows.
    bool claim(QWidget *focus, int key);
    void act();

    int m_key = 0;
    QPointer<QWidget> m_target;
    int m_tab = -1;     // the tab of m_target (a tab bar) to select; -1 for another control
    bool m_several = false; // more controls underline the key: focus the next, press none
};

} // namespace quiv::ui
