#include "desk/shell/frmMain.h"

#include "desk/shell/FormRegistry.h"
#include "desk/shell/Globals.h"
#include "desk/shell/frmSplash.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>

namespace quiv::desk {

frmMain::frmMain(Globals &g, QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("ZARN Orvindale - %1 - %2").arg(g.gWarehouseName, g.gUserName));
    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    setCentralWidget(mdiArea);
    resize(960, 660);

    QMenu *file = menuBar()->addMenu(QStringLiteral("&File"));
    QAction *exit = file->addAction(QStringLiteral("E&xit"));
    exit->setObjectName(QStringLiteral("FileExit"));
    connect(exit, &QAction::triggered, this, &QWidget::close);

    FormRegistry::instance().setHost(
        [this](QWidget *form) { mdiArea->addSubWindow(form)->show(); });
    g.mainWindow = this;
}

frmMain::~frmMain() = default;

void frmMain::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    frmSplash::unload();
    activateWindow();
}

} // namespace quiv::desk
