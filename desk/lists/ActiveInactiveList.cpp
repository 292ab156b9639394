#include "desk/lists/ActiveInactiveList.h"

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
    w->setAction(0, true, list.activeAction);
    w->setAction(1, true, QStringLiteral("&2 Inactive"));
    w->setAction(2, false);
    w->setAction(3, false);
    for (int i = 1; i < 4; ++i)
        w->cmdSeparator[size_t(i)]->setVisible(false);
    w->setAction(4, true, list.newAction);
    showFirstQuery(w, services);
    return w;
}

} // namespace quiv::desk::lists
