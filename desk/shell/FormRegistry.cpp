/*
 * Opens entry forms by name, without the caller knowing their classes. Openers are kept in a map
 * under lower-cased names; create runs one, open passes the result to host, and openModal passes
 * it to showModal. A null form means an unknown name or a refusal, and is passed along without
 * being shown. host reuses the MDI subwindow a form already sits in and otherwise calls the
 * installed host function or shows the form directly.
 */
#include "desk/shell/FormRegistry.h"

#include "platform/ui/WindowPlace.h"

#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

namespace quiv::desk {

void FormRegistry::add(const QString &name, FormOpener opener)
{
    // A second add under the same name, in whatever case, replaces the earlier opener.
    m_openers.insert(name.toLower(), std::move(opener));
}

bool FormRegistry::has(const QString &name) const { return m_openers.contains(name.toLower()); }

// The names come back lower-cased and in no particular order, since they are the keys of a QHash.
QStringList FormRegistry::names() const { return m_openers.keys(); }

QWidget *FormRegistry::open(const QString &name, const OpenRequest &request)
{
    QWidget *form = create(name, request);
    if (form)
        host(form);
    return form;
}

QWidget *FormRegistry::create(const QString &name, const OpenRequest &request)
{
    const auto it = m_openers.constFind(name.toLower());
    return it == m_openers.cend() ? nullptr : (*it)(request);
}

void FormRegistry::host(QWidget *form)
{
    if (!form)
        return;
    // A form that lives for the whole run comes back in the window it already has.
    if (auto *sub = qobject_cast<QMdiSubWindow *>(form->parentWidget())) {
        form->show();
        sub->show();
        if (QMdiArea *area = sub->mdiArea())
            area->setActiveSubWindow(sub);
        return;
    }
    if (m_host)
        m_host(form);
    else
        form->show();
}

bool FormRegistry::openModal(const QString &name, const OpenRequest &request)
{
    return showModal(create(name, request));
}

bool showModal(QWidget *form)
{
    if (!form)
        return false;
    // The form may be destroyed while its loop runs, for instance when it deletes itself on
    // closing; the QPointer then turns null, which ends the wait and skips the deletion.
    QPointer<QWidget> alive(form);
    // Over the window the user works in, inside the screen: never past its bottom edge.
    ui::placeOnScreen(form, QApplication::activeWindow());
    if (auto *dialog = qobject_cast<QDialog *>(form)) {
        dialog->exec();
    } else {
        form->setWindowModality(Qt::ApplicationModal);
        form->show();
        QEventLoop loop;
        while (alive && alive->isVisible())
            loop.processEvents(QEventLoop::WaitForMoreEvents);
    }
    if (alive)
        alive->deleteLater();
    return true;
}

} // namespace quiv::desk
