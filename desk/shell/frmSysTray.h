#pragma once

#include <QIcon>
#include <QString>
#include <QWidget>

namespace quiv::desk {

// The tray form: the client's one icon in the notification area, its pop-up menu whose items the
// owner adds, and the timed job that voids expired web-portal orders. It is never shown; the main
// window creates it for users who may review web-portal orders and receives its events.
class frmSysTray : public QWidget
{
    Q_OBJECT

public:
    explicit frmSysTray(QWidget *parent = nullptr);
    ~frmSysTray() override;

    // The item's index; the first call fills the item that exists from the start.
    int AddMenuItem(const QString &caption, const QString &key, bool isDefault = false);
    void EnableMenuItem(int index, bool enabled);
    void RemoveMenuItem(int index);
    int DefaultMenuIndex() const;
    void setDefaultMenuIndex(int index);
    void ShowMenu();
    QString ToolTip() const;
    void setToolTip(const QString &tip);
    QIcon IconHandle() const;
    void setIconHandle(const QIcon &icon);
    void ShowBalloonTip(const QString &message, const QString &title, int icon, int timeOutMs);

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
    // Removes the icon (the form's query-unload).
    void closeEvent(QCloseEvent *event) override;
};

} // namespace quiv::desk
