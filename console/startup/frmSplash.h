#pragma once

#include "client/SplashWindow.h"

class QLabel;

namespace quiv::console {

// The splash form: the program's revision while it starts, and the upgrade's progress.
class frmSplash : public client::SplashOf<frmSplash>
{
    Q_OBJECT

public:
    explicit frmSplash(QWidget *parent = nullptr);

    // The upgrade's connection and step lines; repaints at once.
    void showProgress(const QString &connection, const QString &status);
    // As the About box: the program's name and version, and the database it works on.
    void showAbout(const QString &database);

    QLabel *lblStatus; // the status line above lblConnection
    QLabel *lblConnection;
};

} // namespace quiv::console
