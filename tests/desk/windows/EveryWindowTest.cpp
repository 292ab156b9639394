// Every window the staff client registers opens inside the main window's work area of a main
// window of 1280 x 1000, a margin from its edges, and gives each Alt key to one control; the lists
// tell their counts in its status pane.
#include "desk/shell/FormRegistry.h"
#include "desk/shell/Globals.h"
#include "desk/shell/MainLogic.h"
#include "desk/shell/MenuCommands.h"
#include "desk/shell/frmMain.h"
#include "desk/windows/Windows.h"
#include "platform/settings/Settings.h"
#include "platform/ui/WindowPlace.h"
#include "tests/desk/common/ProgramContext.h"
#include "tests/desk/shell/DeskFixture.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QHash>
#include <QMap>
#include <QGroupBox>
#include <QKeySequence>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>

#include <algorithm>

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
        s.forms = &programContext().forms();
        s.menu = &programContext().menu();
        main = std::make_unique<frmMain>(std::move(s));
        // As the program's start-up hands it to the windows.
        programContext().claimMainWindow(main.get());
        ASSERT_TRUE(main->Form_Load());
        main->setGeometry(QRect(QPoint(0, 0), size));
        main->show();
        QCoreApplication::processEvents();
    }

    // A registered window as a new record would open: with the "New" verbs the forms know,
    // else with no key; nullptr when it does not open so.
    static QWidget *openAsNew(const QString &name)
    {
        for (const char *verb : {"New", "NewOrder", "NewProduct", "NewDonor", "NewAgency", ""}) {
            desk::OpenRequest request;
            if (*verb)
                request.selected = Variant(QString::fromLatin1(verb));
            try {
                if (QWidget *form = programContext().forms().create(name, request))
                    return form;
            } catch (const std::exception &) {
                // Refused without a record to show, as the command guard would report it.
            }
        }
        return nullptr;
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

// The pages a widget is on, by their tab control: it can be reached while each of them is the
// current page. False when it cannot be reached at all (hidden, or on a hidden tab).
bool pagesOf(QWidget *widget, const QWidget *window, QHash<const QTabWidget *, int> &pages)
{
    for (QWidget *w = widget; w && w != window; w = w->parentWidget()) {
        auto *stack = qobject_cast<QStackedWidget *>(w->parentWidget());
        auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(w) >= 0) {
            const int page = tabs->indexOf(w);
            if (!tabs->isTabVisible(page))
                return false;
            pages.insert(tabs, page);
        } else if (auto *bar = qobject_cast<QToolBar *>(w->parentWidget())) {
            // A tool bar shows its buttons as it lays itself out; its action says whether.
            const QList<QAction *> actions = bar->actions();
            if (std::none_of(actions.cbegin(), actions.cend(), [&](QAction *a) {
                    return bar->widgetForAction(a) == w && a->isVisible();
                }))
                return false;
        } else if (w->isHidden()) {
            return false;
        }
    }
    return true;
}

// The captions of a window's controls that share an Alt key with another control the user
// can reach at the same time: buttons, check and option boxes, labels of a box, frames, tabs.
QStringList altKeyClashes(QWidget *window)
{
    struct Key
    {
        QString caption;
        QHash<const QTabWidget *, int> pages;
    };
    QMap<QString, QList<Key>> keys;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        QStringList captions;
        if (auto *button = qobject_cast<QAbstractButton *>(w))
            captions << button->text();
        else if (auto *label = qobject_cast<QLabel *>(w); label && label->buddy())
            captions << label->text();
        else if (auto *frame = qobject_cast<QGroupBox *>(w))
            captions << frame->title();
        else if (auto *bar = qobject_cast<QTabBar *>(w))
            for (int i = 0; i < bar->count(); ++i)
                if (bar->isTabVisible(i))
                    captions << bar->tabText(i);
        QHash<const QTabWidget *, int> pages;
        if (captions.isEmpty() || !pagesOf(w, window, pages))
            continue;
        for (const QString &caption : std::as_const(captions)) {
            const QKeySequence key = QKeySequence::mnemonic(caption);
            if (!key.isEmpty())
                keys[key.toString()].append({caption.trimmed(), pages});
        }
    }
    QStringList clashes;
    for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
        const QList<Key> &same = it.value();
        for (qsizetype i = 0; i < same.size(); ++i)
            for (qsizetype j = i + 1; j < same.size(); ++j) {
                // Apart when they are on different pages of one tab control.
                bool apart = false;
                for (auto p = same[i].pages.cbegin(); p != same[i].pages.cend(); ++p)
                    apart = apart || same[j].pages.value(p.key(), p.value()) != p.value();
                if (!apart)
                    clashes << it.key() + QStringLiteral(": \"") + same[i].caption
                                   + QStringLiteral("\" and \"") + same[j].caption
                                   + QStringLiteral("\"");
            }
    }
    return clashes;
}

TEST_F(EveryWindow, GivesEachAltKeyToOneControl)
{
    openMainWindow(QSize(1280, 1000));
    QTimer esc;
    QObject::connect(&esc, &QTimer::timeout, &esc, &closeWhatWaits);
    esc.start(100);

    QStringList names = programContext().forms().names();
    names.sort();
    int walked = 0;
    for (const QString &name : std::as_const(names)) {
        QWidget *form = openAsNew(name);
        if (!form)
            continue;
        programContext().forms().host(form);
        QCoreApplication::processEvents();
        ++walked;
        QStringList clashes = altKeyClashes(form);
        // Pages that change the window's buttons as they are shown: each page of the tab
        // control on top.
        if (auto *tabs = form->findChild<QTabWidget *>(); tabs && tabs->isVisible())
            for (int page = 0; page < tabs->count(); ++page) {
                if (!tabs->isTabEnabled(page) || !tabs->isTabVisible(page))
                    continue;
                tabs->setCurrentIndex(page);
                QCoreApplication::processEvents();
                for (const QString &clash : altKeyClashes(form))
                    if (!clashes.contains(clash))
                        clashes << clash;
            }
        // Captions the windows are given as they stand, each Alt key with them.
        static const QStringList given = {
            QStringLiteral("frmagency Alt+U: \"&UnDo\" and \"&User Defined Groups\""),
            QStringLiteral("frmlog Alt+N: \"&New Receipt\" and \"&Notice\""),
            QStringLiteral("frmreceipt Alt+N: \"&New Receipt\" and \"&Notice\""),
            // The list window's own captions, which each list that it shows replaces.
            QStringLiteral("show_palletinquiry Alt+S: \"&Search\" and \"&Search\"")};
        clashes.removeIf([&](const QString &clash) {
            return given.contains(name.toLower() + QLatin1Char(' ') + clash);
        });
        EXPECT_TRUE(clashes.isEmpty())
            << name.toStdString() << ": " << clashes.join(QStringLiteral("; ")).toStdString();
        if (auto *sub = qobject_cast<QMdiSubWindow *>(form->parentWidget()))
            sub->close();
        else
            form->close();
        QCoreApplication::processEvents();
    }
    EXPECT_GE(walked, 25);
}

TEST_F(EveryWindow, OpensInsideTheMainWindowsAreaAMarginFromItsEdges)
{
    openMainWindow(QSize(1280, 1000));
    QTimer esc;
    QObject::connect(&esc, &QTimer::timeout, &esc, &closeWhatWaits);
    esc.start(100);

    const int m = ui::kWindowMargin;
    QStringList names = programContext().forms().names();
    names.sort();
    QStringList opened;
    for (const QString &name : std::as_const(names)) {
        QWidget *form = openAsNew(name);
        if (!form)
            continue;
        opened << name;
        // Hosted in the work area, as the menus open windows.
        programContext().forms().host(form);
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

TEST_F(EveryWindow, AListsCountShowsInTheStatusPaneOfTheMainWindow)
{
    openMainWindow(QSize(1280, 1000));
    auto *pane = main->findChild<QLabel *>(QStringLiteral("Status"));
    ASSERT_NE(pane, nullptr);
    ASSERT_TRUE(programContext().menu().run(QStringLiteral("mnuMaintDonor")));
    QCoreApplication::processEvents();
    ASSERT_EQ(main->mdiArea->subWindowList().size(), 1);
    EXPECT_EQ(pane->text(), QStringLiteral("0 Records"));
}

} // namespace
} // namespace quiv::test
