/*
 * Brings a named, reusable list window to the user in two steps: keptList() finds or makes it,
 * then showListInFront() fills and raises it. The caller sets the window's commands in between and
 * hands on the created flag. The wait pointer goes on in the first step and off in the second, so
 * the calls belong together.
 */
#include "desk/lists/ListFront.h"

#include "desk/common/FrontFrame.h"
#include "desk/common/KeptWindows.h"
#include "desk/lists/frmSearch.h"
#include "desk/shell/FormRegistry.h"

#include <QCoreApplication>

namespace quiv::desk::lists {

frmSearch *keptList(const SearchServices &services, const QString &name, QWidget *parent,
                    const std::function<void(ListProperties &)> &describe, bool &created)
{
    services.setPointer(true);
    // Pending events are handled here, so other handlers can run before the window is looked up.
    QCoreApplication::processEvents();
    return services.keptWindows().keep<frmSearch>(
        name,
        [&] {
            auto *made = new frmSearch(services, parent);
            // Starts from a copy of the window's own list, so whatever describe leaves alone keeps
            // its default.
            ListProperties l = made->logic().list();
            describe(l);
            made->logic().setList(std::move(l));
            return made;
        },
        &created);
}

void showListInFront(frmSearch *w, const SearchServices &services, bool created, QWidget *parent,
                     const QString &statement, const QString &caption, bool load)
{
    if (created && !parent)
        services.registry().host(w);
    common::showInFront(w, [&] {
        if (load && !statement.isEmpty())
            w->showStatement(statement);
        else if (load)
            w->Setup_Grid();
        // The window takes its first caption when it loads: a mode's caption comes after that.
        if (!caption.isEmpty())
            w->setWindowTitle(caption);
    });
    services.setPointer(false);
}

} // namespace quiv::desk::lists
