/*
 * Opens the setup windows as subwindows of the main window's MDI area. A search by widget type
 * finds a window that is already there, so the statistics groups and clean-up windows are brought
 * forward instead of opened twice. A code form is replaced, because each key configures it anew,
 * and the new one is built only after the old one has agreed to close. Configuration comes before
 * the form is placed in the area, so a key that cannot be configured puts nothing on screen.
 */
#include "console/setup/SetupWindows.h"

#include "client/Twips.h"
#include "console/setup/SetupCatalogue.h"
#include "console/setup/frmCleanUp.h"
#include "console/setup/frmCode.h"
#include "console/setup/frmStatGroup.h"
#include "grid/EditableTreeView.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScopeGuard>

namespace quiv::console::setup {
namespace {

template<typename Form>
Form *openForm(QMdiArea &mdi)
{
    for (QMdiSubWindow *sub : mdi.subWindowList())
        if (auto *form = qobject_cast<Form *>(sub->widget()))
            return form;
    return nullptr;
}

void bringForward(QMdiArea &mdi, QWidget *form)
{
    auto *sub = qobject_cast<QMdiSubWindow *>(form->parentWidget());
    if (!sub)
        return;
    if (sub->isMinimized())
        sub->showNormal();
    sub->show();
    sub->raise();
    mdi.setActiveSubWindow(sub);
}

QMdiSubWindow *addWindow(QMdiArea &mdi, QWidget *form, QSize size)
{
    QMdiSubWindow *sub = mdi.addSubWindow(form);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    // An area 800 wide offers 780 and one 1200 wide offers 980; the designed size wins when it is
    // larger.
    const QSize area = mdi.viewport()->size();
    // At least the designed size; wider where the main window has room.
    sub->resize(qMax(size.width(), qMin(area.width() - 20, 980)),
                qMax(size.height(), qMin(area.height() - 20, 560)));
    sub->show();
    mdi.setActiveSubWindow(sub);
    return sub;
}

} // namespace

frmCode *openCodeForm(QMdiArea &mdi) { return openForm<frmCode>(mdi); }

void ShowCodeForm(QMdiArea &mdi, const QString &key, const SetupServices &services)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Restores the cursor on each way out, the early returns included.
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });

    if (frmCode *open = openCodeForm(mdi)) {
        auto *sub = qobject_cast<QMdiSubWindow *>(open->parentWidget());
        if (sub && !sub->close()) {
            // Its pending row could not be written: it stays, in front.
            bringForward(mdi, open);
            return;
        }
    }

    if (key == kStatGroupKey) {
        if (frmStatGroup *groups = openForm<frmStatGroup>(mdi)) {
            bringForward(mdi, groups);
            return;
        }
        auto *groups = new frmStatGroup(services);
        addWindow(mdi, groups, {8595 / client::kTwipsPerPixel, 420});
        return;
    }

    auto *form = new frmCode(services);
    // The form has no parent until addWindow hands it to the area, so a refused key must delete it
    // here.
    if (!configureCodeForm(form->logic(), key)) {
        delete form;
        return;
    }
    form->refresh();
    addWindow(mdi, form, frmCode::leastSize());
    form->gridCode->fitColumns();
    form->logic().Form_Activate();
}

void ShowCleanUp(QMdiArea &mdi, const SetupServices &services)
{
    if (frmCleanUp *open = openForm<frmCleanUp>(mdi)) {
        bringForward(mdi, open);
        return;
    }
    addWindow(mdi, new frmCleanUp(services), {11295 / client::kTwipsPerPixel, 5500 / client::kTwipsPerPixel});
}

} // namespace quiv::console::setup
