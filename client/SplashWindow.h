#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace quiv::client {

// The frame of both programs' splash forms: the revision line, the progress bar and the OK button
// that closes it, its size and place in the middle of the screen, and the one shown during
// start-up until the program unloads it (found among the application's windows, which hold it
// until its closing deletes it). Each program makes the parts in its own order (which is
// the tab order), adds its own and lays them out.
class SplashWindow : public QWidget
{
    Q_OBJECT

public:
    ~SplashWindow() override;

    // Unloads the start-up splash form, if it is still there.
    static void unload();

    QLabel *Label1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *cmdSplash = nullptr;

protected:
    // A frameless splash form; `flags` adds to that.
    explicit SplashWindow(Qt::WindowFlags flags, QWidget *parent);

    // The first one made is the start-up one; null once it is gone.
    static SplashWindow *startup();

    // The program's revision, centred.
    void makeRevisionLabel();
    // Hidden until a step shows it.
    void makeProgressBar();
    // "&OK": closes the form.
    void makeOKButton();
    // Its size, in the middle of the screen; the first one made is the start-up one.
    void place();

private:
    // The start-up one: the first placed while no other start-up one was there.
    bool m_startup = false;
};

} // namespace quiv::client
