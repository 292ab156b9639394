#pragma once

#include <QMainWindow>

class QMdiArea;

namespace quiv::desk {

struct Globals;

// The main window as far as the sign-in needs one: the multiple-document area that hosts the
// client's forms, the caption with the warehouse and the signed-in user, and File > Exit. Its
// menus from the menu rows, bars, menu tree, tray and orderly shut-down are built on this class.
class frmMain : public QMainWindow
{
    Q_OBJECT

public:
    explicit frmMain(Globals &g, QWidget *parent = nullptr);
    ~frmMain() override;

    QMdiArea *mdiArea;

protected:
    void showEvent(QShowEvent *event) override;
};

} // namespace quiv::desk
