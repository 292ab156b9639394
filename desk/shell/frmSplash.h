#pragma once

#include "client/SplashWindow.h"

#include <QImage>
#include <QString>

#include <array>
#include <functional>
#include <thread>

class QFont;
class QLabel;
class QLineEdit;

namespace quiv::desk {

// The start-up splash form's picture (the maker's and the product's names over the gradient),
// painted on a worker while the program goes on starting, so that the form's first paint copies
// it instead of setting up its three fonts then. For the program's start, after its application
// object; the end waits for the worker, which is long done by then.
class SplashPicture
{
public:
    SplashPicture();
    ~SplashPicture();
    SplashPicture(const SplashPicture &) = delete;
    SplashPicture &operator=(const SplashPicture &) = delete;

    // The picture, once painted, when it was painted for `form` as it is (its size, pixel ratio,
    // dots per inch) and its `font`; else (or once taken) null, and the form paints its own.
    QImage take(const QWidget &form, const QFont &font);

private:
    std::thread m_worker;
    QImage m_image;
    QString m_font;
};

// The splash form: the program's picture and revision while it starts and signs in; the main
// window's load steps its progress bar and unloads it. The About box shows the same form with its
// buttons and the help comments path made visible. As the start-up splash it takes no input and
// no focus, so it never comes over the sign-in window. `picture`: the start-up one's picture
// painted ahead, if any.
class frmSplash : public client::SplashOf<frmSplash>
{
    Q_OBJECT

public:
    explicit frmSplash(QWidget *parent = nullptr, SplashPicture *picture = nullptr);

    void cmdActDelUGD_Click();

    // The user folder whose layout files "Delete UGD Files" deletes; set by the About command.
    std::function<QString()> userFolder;

    QPushButton *cmdActDelUGD;
    QLabel *Label2;
    std::array<QLineEdit *, 1> txtFields{};

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    SplashPicture *m_ahead;
    QImage m_picture;
};

} // namespace quiv::desk
