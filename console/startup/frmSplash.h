#pragma once

#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

namespace quiv::console {

// The splash form: the program's revision while it starts, and the upgrade's progress.
class frmSplash : public QWidget
{
    Q_OBJECT

public:
    explicit frmSplash(QWidget *parent = nullptr);
    ~frmSplash() override;

    // The one shown during start-up, until sign-in succeeds; null when there is none.
    static frmSplash *current();

    // The upgrade's connection and step lines; repaints at once.
    void showProgress(const QString &connection, const QString &status);
    // Unloads the start-up splash form, if it is still there.
    static void unload();
    // As the About box: the program's name and version, and the database it works on.
    void showAbout(const QString &database);

    QLabel *Label1;
    QLabel *lblStatus; // the status line above lblConnection
    QLabel *lblConnection;
    QProgressBar *ProgressBar1;
    QPushButton *cmdSplash;
};

} // namespace quiv::console
