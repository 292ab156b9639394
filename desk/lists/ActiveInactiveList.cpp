#include "desk/lists/ActiveInactiveList.h"

#include "desk/lists/InteropListLogic.h"
#include "desk/shell/FormRegistry.h"

#include <QCoreApplication>
#include <QMdiSubWindow>
#include <QPushButton>

namespace quiv::desk::lists {

frmSearchIrop *showActiveInactiveList(QPointer<frmSearchIrop> &kept,
                                      const ActiveInactiveList &list,
                                      const SearchServices &services, QWidget *parent)
{
    services.setPointer(true);
    QCoreApplication::processEvents();
    if (!kept) {
        InteropServices s = interopServicesFromGlobals();
        static_cast<SearchServices &>(s) = services;
        kept = new frmSearchIrop(std::move(s), parent);
        InteropListLogic &l = kept->logic();
        l.PassName = list.name;
        l.PassColID = list.idColumn;
        l.PassConnect = services.connectData;
        l.PassForm = list.form;
        l.PassCAP = {list.activeCaption, list.inactiveCaption, {}, {}};
        l.PassSQL = {list.activeSQL, list.inactiveSQL, {}, {}};
    }
    frmSearchIrop *w = kept;
    w->setAction(0, true, list.activeAction);
    w->setAction(1, true, QStringLiteral("&2 Inactive"));
    w->setAction(2, false);
    w->setAction(3, false);
    for (int i = 1; i < 4; ++i)
        w->cmdSeparator[size_t(i)]->setVisible(false);
    w->setAction(4, true, list.newAction);
    w->logic().setQueryIndex(0);
    w->setWindowTitle(w->logic().currentCaption());
    if (!w->parentWidget() || qobject_cast<QMdiSubWindow *>(w->parentWidget()))
        services.registry().host(w);
    w->show();
    w->Setup_Grid();
    w->raise();
    w->LoadQuery(w->logic().PassSQL[0]);
    services.setPointer(false);
    return w;
}

} // namespace quiv::desk::lists
