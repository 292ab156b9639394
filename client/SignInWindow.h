#pragma once

#include "client/SignInLogic.h"

#include <QDialog>

class QLineEdit;

namespace quiv::client {

// The frame of both programs' sign-in windows: the user-name and password boxes (first in the tab
// order), what the window does with the outcome of OK, and Cancel and Escape, which end the
// program. Each program adds its own boxes, buttons and layout and wires its OK.
class SignInWindow : public QDialog
{
    Q_OBJECT

public:
    ~SignInWindow() override;

    // Cancel: ends the program.
    virtual void cmdCancel_Click();

    QLineEdit *txtPassword;

protected:
    SignInWindow(const QString &title, Qt::WindowFlags flags, const QString &userBoxName,
                 QWidget *parent);

    QLineEdit *userBox() const { return m_userBox; }
    // Focus and selection to the box a refusal names, or the window goes.
    void afterOK(SignInResult result);
    // Ends the program; the window goes.
    void endProgram();
    void reject() override;

    // What a program does once signed in, before the window goes; nothing unless it has a step.
    virtual void signedIn();
    // Focus to the warehouse after its refusal, in a window that has one.
    virtual void focusWarehouse();

private:
    void leave();

    QLineEdit *m_userBox;
};

} // namespace quiv::client
