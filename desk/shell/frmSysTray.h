#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

#include <memory>

namespace quiv::desk {

struct Globals;

// The tray form: the client's one icon in the notification area, its pop-up menu whose items the
// owner adds, and the timed job that voids expired web-portal orders. It is never shown; the main
// window creates it as its child for users who may review web-portal orders and receives its
// events.
class frmSysTray : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kTimerInterval = 25000; // ms between two runs of the job

    // The job works on the signed-in user's values in `globals`, which outlive the form.
    explicit frmSysTray(Globals &globals, QWidget *parent = nullptr);
    ~frmSysTray() override;

    // The item's index; the first call fills the item that exists from the start. A caption "-"
    // makes a separator line.
    int AddMenuItem(const QString &caption, const QString &key, bool isDefault = false);
    // Indexes outside the menu do nothing.
    void EnableMenuItem(int index, bool enabled);
    // Index 0 only clears its caption; any other index moves the later items up one place. The
    // default index is not adjusted.
    void RemoveMenuItem(int index);
    int DefaultMenuIndex() const;
    // An index outside the menu stores 0.
    void setDefaultMenuIndex(int index);
    void ShowMenu();
    QString ToolTip() const;
    // Cut to 127 characters where balloon tips are available, else to 63.
    void setToolTip(const QString &tip);
    QIcon IconHandle() const;
    // The same picture again sends nothing to the shell.
    void setIconHandle(const QIcon &icon);
    // Does nothing where balloon tips are not available.
    void ShowBalloonTip(const QString &message, const QString &title, int icon, int timeOutMs);
    bool balloonTipsAvailable() const;

    // What the shell reports about the icon, by the notification's message number (512 mouse
    // move, 514 left button up, 515 left double click, 516 right button down, 517 right button
    // up, 518 right double click, 1026 to 1029 balloon shown, hidden, timed out, clicked); any
    // other number raises nothing.
    void shellNotification(int message);

    // The main window's two pictures: the normal one and the one shown while finished web-portal
    // orders await review. Each tick of the job puts the right one on the main window and the
    // icon. Unless they are set, the normal one is the picture the owner put on the icon before
    // the first tick, and the other a plain picture of the tray's own.
    void setPictures(const QIcon &normal, const QIcon &onlineOrders);

public slots:
    // One run of the timed job; the timer calls it every 25 seconds.
    void Timer1();

signals:
    void SysTrayMouseDown(int button); // 1 left, 2 right
    void SysTrayMouseUp(int button);
    void SysTrayMouseMove();
    void SysTrayDoubleClick(int button);
    void MenuClick(int index, const QString &key);
    void BalloonShow();
    void BalloonHide();
    void BalloonTimeOut();
    void BalloonClicked();

protected:
    // Removes the icon and stops the job (the form's query-unload); never refuses.
    void closeEvent(QCloseEvent *event) override;

private:
    void menuChosen(int index);
    // The exit item: the main window's orderly shut-down, which refuses while a voiding run of
    // this client is going on.
    void exitProgram();
    // The window of the owner; nullptr for a tray made without one.
    QWidget *mainWindow() const;

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace quiv::desk
