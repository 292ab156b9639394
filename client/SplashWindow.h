#pragma once

#include <QList>
#include <QMargins>
#include <QSize>
#include <QWidget>

#include <functional>

class QLabel;
class QLayout;
class QProgressBar;
class QPushButton;

namespace quiv::client {

// The frame of both programs' splash forms: the revision line, the progress bar and the OK button
// that closes it, white text, its layout from top to bottom, its size and place in the middle of
// the screen, and the one shown during start-up until the program unloads it (found among the
// application's windows, which hold it until its closing deletes it). Each program adds its own
// parts (SplashOf) and says where they go.
class SplashWindow : public QWidget
{
    Q_OBJECT

public:
    // Unloads the start-up splash form, if it is still there.
    static void unload();

    // Its size, which `place` gives it.
    static constexpr QSize kSize{480, 300};

    QLabel *Label1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QPushButton *cmdSplash = nullptr;

protected:
    // Where a program's own parts go around the shared ones, top to bottom: `top`, the revision
    // line, `middle`, the free space, `lower`, the progress bar, then `buttons` (none: the OK
    // button alone, centred).
    struct Frame
    {
        QMargins margins;
        QList<QWidget *> top;
        QList<QWidget *> middle;
        QList<QWidget *> lower;
        QLayout *buttons = nullptr;
        bool okShown = true; // false: hidden until a caller shows it
    };

    // A frameless splash form; `flags` adds to that.
    explicit SplashWindow(Qt::WindowFlags flags, QWidget *parent);

    // The first one made is the start-up one; null once it is gone.
    static SplashWindow *startup();

    // The shared parts in their tab order: the revision line (centred), the progress bar
    // (hidden until a step shows it), the program's own parts (`ownParts`), "&OK" (closes the
    // form).
    void makeParts(const std::function<void()> &ownParts = {});
    // Lays the parts out, then places the form.
    void layOut(const Frame &frame);
    // Its size, in the middle of the screen; the first one placed is the start-up one.
    void place();

private:
    // The start-up one: the first placed while no other start-up one was there.
    bool m_startup = false;
};

// The base of a program's splash class: the start-up one as that class.
template<class Splash>
class SplashOf : public SplashWindow
{
public:
    // The one shown during start-up; null when there is none.
    static Splash *current() { return qobject_cast<Splash *>(startup()); }

protected:
    using SplashWindow::SplashWindow;
};

} // namespace quiv::client
