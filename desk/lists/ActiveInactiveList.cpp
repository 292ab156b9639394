/*
 * Opens a two-view list in a kept frmSearchIrop window. The list's statements and captions are set
 * once, when the window is made; the button captions and visibility are set at each call, before
 * the first query is shown.
 */
#include "desk/lists/ActiveInactiveList.h"

#include "client/ActionStrip.h"
#include "desk/common/KeptWindows.h"
#include "desk/lists/InteropListLogic.h"
#include "desk/lists/ListShowing.h"
#include "desk/shell/FormRegistry.h"

#include <QCoreApplication>
#include <QPushButton>

namespace quiv::desk::lists {

frmSearchIrop *showActiveInactiveList(const ActiveInactiveList &list,
                                      const SearchServices &services, QWidget *parent)
{
    services.setPointer(true);
    QCoreApplication::processEvents();
    // The lambda runs only when a window has to be made, so SQL or captions changed in a later
    // call do not reach a window that is still kept.
    frmSearchIrop *w = services.keptWindows().keep<frmSearchIrop>(list.name, [&] {
        auto *made = new frmSearchIrop(interopServices(services), parent);
        ListProperties l = made->logic().list();
        l.PassName = list.name;
        l.PassColID = list.idColumn;
        l.PassConnect = services.connectData;
        l.PassForm = list.form;
        l.PassCAP = {list.activeCaption, list.inactiveCaption, {}, {}};
        l.PassSQL = {list.activeSQL, list.inactiveSQL, {}, {}};
        made->logic().setList(std::move(l));
        return made;
    });
    w->setAction(client::ActionStrip::kQuery1, true, list.activeAction);
    w->setAction(client::ActionStrip::kQuery2, true, QStringLiteral("&2 Inactive"));
    w->setAction(client::ActionStrip::kQuery3, false);
    w->setAction(client::ActionStrip::kQuery4, false);
    // Separator 0 stays, since it shows the record count.
    for (int i = 1; i < 4; ++i)
        w->cmdSeparator[size_t(i)]->setVisible(false);
    w->setAction(client::ActionStrip::kNewRecord, true, list.newAction);
    showFirstQuery(w, services);
    return w;
}

} // namespace quiv::desk::lists
