// Every window the staff client registers opens inside the main window's work area of a main
// window of 1280 x 1000, a margin from its edges.
#include "desk/shell/FormRegistry.h"
#include "desk/shell/Globals.h"
#include "desk/shell/MainLogic.h"
#include "desk/shell/frmMain.h"
#include "desk/windows/Windows.h"
#include "platform/settings/Settings.h"
#include "platform/ui/WindowPlace.h"
#include "tests/desk/common/ProgramContext.h"
#include "tests/desk/shell/DeskFixture.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QTimer>

namespace quiv::test {
namespace {

using desk::FormRegistry;
using desk::frmMain;

class EveryWindow : public DeskTest
{
protected:
    void SetUp() override
    {
        settings::setConfigRoot(db.configDir());
        addUser(QStringLiteral("ann"), QStringLiteral("Secret1"));
        db.sys_db().execute(QStringLiteral("INSERT INTO tblMenuGroup (GroupID, MenuID, SysID) "
                                           "SELECT 'CLERKS', MenuID, 1 FROM tblMenu"));
        // The client's own values, as sign-in leaves them for the windows.
        desk::Globals &gl = desk::g();
        gl.gConnectSys = db.sysConnect();
        gl.gSysServer = std::make_unique<clsSYSServer>();
        gl.gSysServer->OpenCon_SYS();
        gl.gDataServer = std::make_unique<clsDataServer>();
        gl.gDataServer->setDialogs(&dialogs);
        gl.gDataServer->OpenCon_Data();
        gl.gConnectData = gl.gDataServer->Connect_String();
        gl.gUserName = QStringLiteral("ann");
        gl.gWarehouseID = 1;
        gl.gWarehouseName = QStringLiteral("Main");
        gl.rstFoodBank = db.data_db().query(QStringLiteral("SELECT * FROM tblFoodBank"));
        QDir().mkpath(db.configDir() + QStringLiteral("/userfolder"));
        setDialogs(&dialogs);
        desk::windows::registerWindows(test::programContext());
        desk::windows::wireHooks(test::programContext());
    }
    void TearDown() override
    {
        main.reset();
        desk::g().gDataServer.reset();
        desk::g().gSysServer.reset();
        setDialogs(nullptr);
    }

    void openMainWindow(const QSize &size)
    {
        frmMain::Services s;
        s.logic.data = desk::g().gDataServer.get();
        s.logic.sys = desk::g().gSysServer.get();
        s.logic.dialogs = &dialogs;
        s.logic.userName = QStringLiteral("ann");
        s.logic.sysID = 1;
        s.logic.userFolder = [this] { return db.configDir() + QStringLiteral("/userfolder"); };
        s.logic.autoVoidRunning = [] { return false; };
        s.globals = &desk::g();
        s.hasPermission = [](const QString &) { return true; };
        main = std::make_unique<frmMain>(std::move(s));
        // As the program's start-up hands it to the windows.
        programContext().claimMainWindow(main.get());
        ASSERT_TRUE(main->Form_Load());
        main->setGeometry(QRect(QPoint(0, 0), size));
        main->show();
        QCoreApplication::processEvents();
    }

    std::unique_ptr<frmMain> main;
};

// A form that opens a window of its own while it is asked to open (a question, a pick list) is
// answered by closing that window, as a clerk would press Esc.
void closeWhatWaits()
{
    if (QWidget *modal = QApplication::activeModalWidget())
        modal->close();
    if (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
}

TEST_F(EveryWindow, OpensInsideTheMainWindowsAreaAMarginFromItsEdges)
{
    openMainWindow(QSize(1280, 1000));
    QTimer esc;
    QObject::connect(&esc, &QTimer::timeout, &esc, &closeWhatWaits);
    esc.start(100);

    const int m = ui::kWindowMargin;
    QStringList names = FormRegistry::instance().names();
    names.sort();
    QStringList opened;
    for (const QString &name : std::as_const(names)) {
        // Each as a new record would open: the "New" verbs the forms know, else no key.
        QWidget *form = nullptr;
        for (const char *verb : {"New", "NewOrder", "NewProduct", "NewDonor", "NewAgency", ""}) {
            desk::OpenRequest request;
            if (*verb)
                request.selected = Variant(QString::fromLatin1(verb));
            try {
                form = FormRegistry::instance().create(name, request);
            } catch (const std::exception &) {
                // Refused without a record to show, as the command guard would report it.
                form = nullptr;
            }
            if (form)
                break;
        }
        if (!form)
            continue;
        opened << name;
        // Hosted in the work area, as the menus open windows.
        FormRegistry::instance().host(form);
        QCoreApplication::processEvents();
        if (auto *sub = qobject_cast<QMdiSubWindow *>(form->parentWidget())) {
            const QRect area = main->mdiArea->viewport()->rect();
            EXPECT_TRUE(area.adjusted(m, m, -m, -m).contains(sub->geometry()))
                << name.toStdString() << " at " << sub->geometry().x() << "," << sub->geometry().y()
                << " " << sub->geometry().width() << "x" << sub->geometry().height();
            sub->close();
        } else if (form->isWindow()) {
            const QRect screen = form->screen()->availableGeometry();
            EXPECT_TRUE(screen.contains(form->frameGeometry())) << name.toStdString();
            form->close();
        }
        QCoreApplication::processEvents();
    }
    // The windows a site's first week goes through are among them.
    for (const char *name :
         {"frmProduct", "frmOrder", "frmReceipt", "frmReceiptDet", "frmAgency", "frmDonor"})
        EXPECT_TRUE(opened.contains(QString::fromLatin1(name), Qt::CaseInsensitive)) << name;
    EXPECT_GE(opened.size(), 25) << opened.join(QLatin1Char(' ')).toStdString();
}

} // namespace
} // namespace quiv::test
