#pragma once

#include <QApplication>

namespace quiv::ui {

// The desktop programs' application object: the last net under the command guard. An exception
// that an event handler lets escape (one no command wrapped) is reported as runCommand reports
// it, instead of ending the program.
class GuardedApplication : public QApplication
{
public:
    using QApplication::QApplication;

    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace quiv::ui
