#pragma once

#include <QApplication>

namespace quiv::ui {

// The desktop programs' application object: the last net under the command guard. An exception
// that an event handler lets escape (one no command wrapped) is reported as runCommand reports
// it, instead of ending the program. Its date boxes take dates typed in one go (DateTyping.h).
class GuardedApplication : public QApplication
{
public:
    GuardedApplication(int &argc, char **argv);

    bool notify(QObject *receiver, QEvent *event) override;
};

} // namespace quiv::ui
