/*
 * Shows list windows that are already set up, each filled through Setup_Grid() and raised, with
 * the wait pointer given back last.
 */
#include "desk/lists/ListShowing.h"

#include "desk/lists/frmSearch.h"
#include "desk/lists/frmSearchIrop.h"
#include "desk/shell/FormRegistry.h"

#include <QMdiSubWindow>
#include <QPushButton>

namespace quiv::desk::lists {

void showFirstQuery(frmSearchIrop *w, const SearchServices &services)
{
    // Comes first because the caption is read from the logic's current query.
    w->logic().setQueryIndex(0);
    w->setWindowTitle(w->logic().currentCaption());
    // A window embedded in some other widget stays there; only a free one or one in an MDI frame
    // goes to the host.
    if (!w->parentWidget() || qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        services.registry().host(w);
    w->show();
    w->Setup_Grid();
    w->raise();
    w->LoadQuery(w->logic().list().PassSQL[0]);
    services.setPointer(false);
}

void showWithoutActions(frmSearch *w, const SearchServices &services)
{
    // Covers the action buttons 0 to 4.
    for (int i = 0; i < 5; ++i)
        w->setAction(i, false);
    for (QPushButton *s : w->cmdSeparator)
        s->setVisible(false);
    w->Setup_Grid();
    w->raise();
    services.setPointer(false);
}

} // namespace quiv::desk::lists
