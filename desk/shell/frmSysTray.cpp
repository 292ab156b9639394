/*
 * Puts the program's icon in the notification area and turns Qt's reports of clicks on it and its
 * balloons into numbered notifications, which shellNotification raises again as signals for the
 * owner. A choice in the pop-up menu takes a path of its own: menuChosen either ends the program
 * or passes on the item's index and key. Beside this a timer drives the order expiry job, whose
 * answer picks the picture for both the main window and the icon. All of it shares one Private
 * object, so pictures set between two ticks take effect at the next one.
 */
#include "desk/shell/frmSysTray.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/shell/Globals.h"
#include "desk/shell/OrderExpiryLogic.h"
#include "platform/dialogs/Dialogs.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenu>
#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QTimer>

namespace quiv::desk {

namespace {

// The notification messages of the shell, by number.
enum ShellMessage {
    MouseMove = 512,
    LeftButtonUp = 514,
    LeftDoubleClick = 515,
    RightButtonDown = 516,
    RightButtonUp = 517,
    RightDoubleClick = 518,
    BalloonShown = 1026,
    BalloonHidden = 1027,
    BalloonTimedOut = 1028,
    BalloonUserClick = 1029,
};

// A plain picture for when the owner gives none: a rounded square with a letter.
QIcon drawnPicture(const QColor &colour, QChar letter)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(colour);
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(1, 1, 30, 30), 6, 6);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(20);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(pixmap.rect(), Qt::AlignCenter, QString(letter));
    // The painter has to finish first, since the icon must not take the pixmap while it is still
    // being painted on.
    p.end();
    return QIcon(pixmap);
}

} // namespace

struct frmSysTray::Private
{
    explicit Private(Globals &values) : globals(values) {}

    Globals &globals;
    QSystemTrayIcon icon;
    QMenu *menu = nullptr; // mnuPopup, a child of the form
    QList<QAction *> items;
    // Stays true once AddMenuItem has filled the blank starting item, even after RemoveMenuItem(0)
    // clears its caption, so a later call appends an item instead of reusing that one.
    bool firstItemInUse = false;
    int defaultIndex = 0;
    bool balloons = QSystemTrayIcon::supportsMessages();
    QString tip;
    // The picture last put on the icon, kept so that setIconHandle can recognise a repeat and
    // Timer1 can adopt it as the normal one.
    QIcon shown;
    QIcon normalPicture;
    QIcon onlineOrdersPicture;
    QTimer timer;
    // The job holds a plain pointer to this connection. Members are destroyed in reverse order, so
    // it must stay declared before the job to outlive it.
    std::unique_ptr<clsDataServer> jobData; // the job's own connection
    std::unique_ptr<OrderExpiryLogic> job;
    bool jobUnavailableTold = false;
    bool picturesSet = false;

    bool inside(int index) const { return index >= 0 && index < items.size(); }
    int tipLimit() const { return balloons ? 127 : 63; }
};

frmSysTray::frmSysTray(Globals &globals, QWidget *parent)
    : QWidget(parent), d(std::make_unique<Private>(globals))
{
    setObjectName(QStringLiteral("frmSysTray"));
    setWindowTitle(QStringLiteral("Sys Tray Interface"));
    // Never shown, not even as a child of the main window.
    hide();

    d->normalPicture = drawnPicture(QColor(0x2e, 0x6b, 0x3a), QLatin1Char('O'));
    d->onlineOrdersPicture = drawnPicture(QColor(0xd0, 0x6a, 0x10), QLatin1Char('!'));
    d->menu = new QMenu(QStringLiteral("&Popup"), this);
    d->menu->setObjectName(QStringLiteral("mnuPopup"));
    // One blank item exists from the start, so the list is not empty when the first AddMenuItem
    // takes items.first().
    d->items.append(d->menu->addAction(QString()));

    connect(&d->icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                switch (reason) {
                case QSystemTrayIcon::Trigger:
                    shellNotification(LeftButtonUp);
                    break;
                // Qt reports a single context request, while the owner's signals tell press from
                // release, so it is passed on as both, press first.
                case QSystemTrayIcon::Context:
                    shellNotification(RightButtonDown);
                    shellNotification(RightButtonUp);
                    break;
                case QSystemTrayIcon::DoubleClick:
                    shellNotification(LeftDoubleClick);
                    break;
                default:
                    break;
                }
            });
    connect(&d->icon, &QSystemTrayIcon::messageClicked, this,
            [this] { shellNotification(BalloonUserClick); });
    connect(d->menu, &QMenu::triggered, this, [this](QAction *action) {
        // An action that is not in the list gives -1 and is dropped here, because menuChosen uses
        // the index without checking it.
        const auto index = d->items.indexOf(action);
        if (index >= 0)
            menuChosen(int(index));
    });

    // The icon: the form's own picture and the program's description.
    const QIcon own = windowIcon();
    d->shown = own.isNull() ? d->normalPicture : own;
    d->icon.setIcon(d->shown);
    setToolTip(QGuiApplication::applicationDisplayName());
    d->icon.show();

    d->timer.setInterval(kTimerInterval);
    connect(&d->timer, &QTimer::timeout, this, &frmSysTray::Timer1);
    // The first timeout comes a whole interval from now, which leaves the owner time to give its
    // pictures before Timer1 settles the normal one.
    d->timer.start();
}

frmSysTray::~frmSysTray() { d->icon.hide(); }

// The first call returns 0, the second 1 and so on. A later item marked as default takes over from
// an earlier one.
int frmSysTray::AddMenuItem(const QString &caption, const QString &key, bool isDefault)
{
    QAction *item = nullptr;
    if (!d->firstItemInUse) {
        d->firstItemInUse = true;
        item = d->items.first();
    } else {
        item = d->menu->addAction(QString());
        d->items.append(item);
    }
    item->setVisible(true);
    item->setData(key);
    item->setText(caption);
    item->setSeparator(caption == QLatin1String("-"));
    const int index = int(d->items.indexOf(item));
    if (isDefault)
        d->defaultIndex = index;
    return index;
}

void frmSysTray::EnableMenuItem(int index, bool enabled)
{
    if (d->inside(index))
        d->items.at(index)->setEnabled(enabled);
}

// The actions keep their places and only their contents move: with A, B, C, D, removing index 1
// writes C over B and D over C, then deletes the fourth action.
void frmSysTray::RemoveMenuItem(int index)
{
    if (!d->inside(index))
        return;
    // The first action is never deleted, because AddMenuItem and this branch take items.first()
    // without a check.
    if (index == 0) {
        d->items.first()->setText(QString());
        d->items.first()->setSeparator(false);
        return;
    }
    // Captions and keys move up one place; the last item goes.
    for (int i = index + 1; i < d->items.size(); ++i) {
        QAction *from = d->items.at(i);
        QAction *to = d->items.at(i - 1);
        to->setText(from->text());
        to->setData(from->data());
        to->setSeparator(from->isSeparator());
    }
    QAction *last = d->items.takeLast();
    d->menu->removeAction(last);
    delete last;
}

int frmSysTray::DefaultMenuIndex() const { return d->defaultIndex; }

void frmSysTray::setDefaultMenuIndex(int index) { d->defaultIndex = d->inside(index) ? index : 0; }

// The default index is checked again because RemoveMenuItem leaves it alone: with a default of 3
// and only three items left, the menu opens without a default entry.
void frmSysTray::ShowMenu()
{
    // The pop-up takes the input itself; the main window may be hidden in the tray.
    d->menu->setDefaultAction(d->inside(d->defaultIndex) ? d->items.at(d->defaultIndex) : nullptr);
    // popup() returns at once; the choice arrives later through the menu's triggered signal.
    d->menu->popup(QCursor::pos());
}

QString frmSysTray::ToolTip() const { return d->tip; }

void frmSysTray::setToolTip(const QString &tip)
{
    // The cut text is what is kept, so ToolTip() returns what the icon was given and not the
    // longer original.
    d->tip = tip.left(d->tipLimit());
    d->icon.setToolTip(d->tip);
}

QIcon frmSysTray::IconHandle() const { return d->shown; }

void frmSysTray::setIconHandle(const QIcon &icon)
{
    // Copies of one QIcon share a cache key, so they count as the same picture; two icons built
    // separately from one image do not.
    if (icon.cacheKey() == d->shown.cacheKey())
        return;
    d->shown = icon;
    d->icon.setIcon(icon);
}

bool frmSysTray::balloonTipsAvailable() const { return d->balloons; }

void frmSysTray::ShowBalloonTip(const QString &message, const QString &title, int icon,
                                int timeOutMs)
{
    if (!d->balloons)
        return;
    d->icon.showMessage(title.left(63), message.left(255),
                        static_cast<QSystemTrayIcon::MessageIcon>(icon), timeOutMs);
    // QSystemTrayIcon has no signal for a balloon being shown, so the notification is raised here,
    // right after the request.
    shellNotification(BalloonShown);
}

void frmSysTray::shellNotification(int message)
{
    switch (message) {
    case MouseMove:
        emit SysTrayMouseMove();
        break;
    case LeftButtonUp:
        emit SysTrayMouseDown(1);
        break;
    case LeftDoubleClick:
        emit SysTrayDoubleClick(1);
        break;
    case RightButtonDown:
        emit SysTrayMouseDown(2);
        break;
    case RightButtonUp:
        emit SysTrayMouseUp(2);
        break;
    case RightDoubleClick:
        emit SysTrayDoubleClick(2);
        break;
    case BalloonShown:
        emit BalloonShow();
        break;
    case BalloonHidden:
        emit BalloonHide();
        break;
    case BalloonTimedOut:
        emit BalloonTimeOut();
        break;
    case BalloonUserClick:
        emit BalloonClicked();
        break;
    default:
        break;
    }
}

// Only stores the pictures; the icon and the main window change at the next tick that gets as far
// as the job. The flag keeps Timer1 from replacing the normal picture when it creates the job.
void frmSysTray::setPictures(const QIcon &normal, const QIcon &onlineOrders)
{
    d->picturesSet = true;
    d->normalPicture = normal;
    d->onlineOrdersPicture = onlineOrders;
}

// The job is created by the first tick that finds the data server open and is kept for the later
// ones. Until then a tick returns early and leaves the pictures as they are.
void frmSysTray::Timer1()
{
    Globals &globals = d->globals;
    if (!d->job) {
        if (!globals.gDataServer || !globals.gDataServer->isOpen())
            return;
        try {
            d->jobData = globals.gDataServer->openWorker(dialogs());
        } catch (const DataServerError &e) {
            // Each later tick tries the connection again, but the warning appears only once, or it
            // would come back every 25 seconds.
            if (!d->jobUnavailableTold)
                showError(dialogs(), e, Dialogs::Icon::Warning,
                          QStringLiteral("On-line order expiry"));
            d->jobUnavailableTold = true;
            return;
        }
        OrderExpiryLogic::Services s;
        s.data = d->jobData.get();
        s.dialogs = &dialogs();
        s.userName = globals.gUserName;
        // The settings are read when the job asks, not now; a closed recordset or one at its end
        // gives an empty string. The capture refers to the Globals object itself, so it stays
        // valid after this call returns.
        s.grantPostDate = [&globals] {
            const Recordset &settings = globals.rstFoodBank;
            return settings.isOpen() && !settings.eof()
                       ? settings.Fields(QStringLiteral("GrantPostDate")).toString()
                       : QString();
        };
        s.setRunning = [&globals](bool running) { globals.gAutoVoidRunning = running; };
        d->job = std::make_unique<OrderExpiryLogic>(std::move(s));
        // Without pictures of the owner's, the normal one is what the owner put on the icon.
        if (!d->picturesSet)
            d->normalPicture = d->shown;
    }
    // The job runs once a tick, and its result picks the picture: true for the online orders one,
    // false for the normal one.
    const QIcon &picture = d->job->Timer1() ? d->onlineOrdersPicture : d->normalPicture;
    if (QWidget *main = mainWindow())
        main->setWindowIcon(picture);
    setIconHandle(picture);
}

// The place in the menu decides, not the action, so removing an earlier item can bring a different
// entry into the fourth place.
void frmSysTray::menuChosen(int index)
{
    // The fourth item ends the program, whatever its caption or key.
    if (index == 3) {
        exitProgram();
        return;
    }
    emit MenuClick(index, d->items.at(index)->data().toString());
}

QWidget *frmSysTray::mainWindow() const
{
    if (QWidget *owner = parentWidget())
        return owner->window();
    return nullptr;
}

void frmSysTray::exitProgram()
{
    QWidget *main = mainWindow();
    if (!main) {
        // Qt sends a close event to a hidden widget too, so closeEvent still stops the timer and
        // takes the icon away before the event loop ends.
        close();
        QCoreApplication::exit(0);
        return;
    }
    // The main window's close runs the shut-down and removes this icon; when it refuses, the
    // program goes on.
    if (main->close())
        QCoreApplication::exit(0);
}

void frmSysTray::closeEvent(QCloseEvent *event)
{
    // The job ends with the form.
    d->timer.stop();
    d->icon.hide();
    event->accept();
}

} // namespace quiv::desk
