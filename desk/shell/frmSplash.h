#pragma once

#include "client/SplashWindow.h"

#include <array>
#include <functional>

class QLabel;
class QLineEdit;

namespace quiv::desk {

// The splash form: the program's picture and revision while it starts and signs in; the main
// window's load steps its progress bar and unloads it. The About box shows the same form with its
// buttons and the help comments path made visible. As the start-up splash it takes no input and
// no focus, so it never comes over the sign-in window.
class frmSplash : public client::SplashOf<frmSplash>
{
    Q_OBJECT

public:
    explicit frmSplash(QWidget *parent = nullptr);

    void cmdActDelUGD_Click();

    // The user folder whose layout files "Delete UGD Files" deletes; set by the About command.
    std::function<QString()> userFolder;

    QPushButton *cmdActDelUGD;
    QLabel *Label2;
    std::array<QLineEdit *, 1> txtFields{};

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace quiv::desk
