#include "desk/shell/frmSysTray.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

namespace quiv::desk {

namespace {

struct TrayParts
{
    QSystemTrayIcon icon;
    QMenu menu;
    QList<QAction *> items;
    bool firstItemInUse = false;
    int defaultIndex = 0;
};

} // namespace

// One tray per form; kept out of the header so the owner needs no tray headers.
static QHash<const frmSysTray *, TrayParts *> s_parts;

frmSysTray::frmSysTray(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Sys Tray Interface"));
    auto *p = new TrayParts;
    s_parts.insert(this, p);
    p->items.append(p->menu.addAction(QString()));
    connect(&p->icon, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason r) {
                switch (r) {
                case QSystemTrayIcon::Trigger:
                    emit SysTrayMouseDown(1);
                    break;
                case QSystemTrayIcon::Context:
                    emit SysTrayMouseDown(2);
                    break;
                case QSystemTrayIcon::DoubleClick:
                    emit SysTrayDoubleClick(1);
                    break;
                default:
                    break;
                }
            });
    connect(&p->icon, &QSystemTrayIcon::messageClicked, this, &frmSysTray::BalloonClicked);
    connect(&p->menu, &QMenu::triggered, this, [this, p](QAction *action) {
        const int index = static_cast<int>(p->items.indexOf(action));
        if (index < 0)
            return;
        if (index == 3) {
            // The exit item ends the program at once.
            close();
            QCoreApplication::exit(0);
            return;
        }
        emit MenuClick(index, action->data().toString());
    });
    p->icon.show();
}

frmSysTray::~frmSysTray() { delete s_parts.take(this); }

int frmSysTray::AddMenuItem(const QString &caption, const QString &key, bool isDefault)
{
    TrayParts *p = s_parts.value(this);
    QAction *item = nullptr;
    if (!p->firstItemInUse) {
        p->firstItemInUse = true;
        item = p->items.first();
    } else {
        item = p->menu.addAction(QString());
        p->items.append(item);
    }
    item->setText(caption);
    item->setSeparator(caption == QLatin1String("-"));
    item->setData(key);
    item->setVisible(true);
    const int index = static_cast<int>(p->items.indexOf(item));
    if (isDefault)
        p->defaultIndex = index;
    return index;
}

void frmSysTray::EnableMenuItem(int index, bool enabled)
{
    TrayParts *p = s_parts.value(this);
    if (index >= 0 && index < p->items.size())
        p->items.at(index)->setEnabled(enabled);
}

void frmSysTray::RemoveMenuItem(int index)
{
    TrayParts *p = s_parts.value(this);
    if (index < 0 || index >= p->items.size())
        return;
    if (index == 0 && p->items.size() == 1) {
        p->items.first()->setText(QString());
        return;
    }
    QAction *gone = p->items.takeAt(index);
    p->menu.removeAction(gone);
    delete gone;
}

int frmSysTray::DefaultMenuIndex() const { return s_parts.value(this)->defaultIndex; }

void frmSysTray::setDefaultMenuIndex(int index)
{
    TrayParts *p = s_parts.value(this);
    p->defaultIndex = index >= 0 && index < p->items.size() ? index : 0;
}

void frmSysTray::ShowMenu()
{
    TrayParts *p = s_parts.value(this);
    if (p->defaultIndex >= 0 && p->defaultIndex < p->items.size())
        p->menu.setDefaultAction(p->items.at(p->defaultIndex));
    p->menu.popup(QCursor::pos());
}

QString frmSysTray::ToolTip() const { return s_parts.value(this)->icon.toolTip(); }

void frmSysTray::setToolTip(const QString &tip)
{
    s_parts.value(this)->icon.setToolTip(tip.left(127));
}

QIcon frmSysTray::IconHandle() const { return s_parts.value(this)->icon.icon(); }

void frmSysTray::setIconHandle(const QIcon &icon) { s_parts.value(this)->icon.setIcon(icon); }

void frmSysTray::ShowBalloonTip(const QString &message, const QString &title, int icon,
                                int timeOutMs)
{
    s_parts.value(this)->icon.showMessage(title.left(63), message.left(255),
                                          static_cast<QSystemTrayIcon::MessageIcon>(icon),
                                          timeOutMs);
}

void frmSysTray::closeEvent(QCloseEvent *event)
{
    s_parts.value(this)->icon.hide();
    event->accept();
}

} // namespace quiv::desk
