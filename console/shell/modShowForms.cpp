/*
 * Opens the two ready-made lists by filling a frmSearch with queries, key column, connection and
 * entry form, then placing it in the main window, setting its buttons and binding it. The usage
 * list is kept and reused, while each call for connections makes a new window. Both fill slots 0
 * and 2 with the same SQL: the first binding shows query 0, and the one query button left on shows
 * query 2.
 */
#include "console/shell/modShowForms.h"

#include "client/ActionStrip.h"
#include "console/core/ClientContext.h"
#include "console/shell/frmCheckCon.h"
#include "console/shell/frmMain.h"
#include "console/shell/frmSearch.h"
#include "platform/ui/BusyCursor.h"

#include <QCoreApplication>
#include <QScopeGuard>

namespace quiv::console {
namespace {

// Leaves on the button of query 2 and turns off the one for new records, as this list has no entry
// form.
void usersButtons(frmSearch &list)
{
    for (int i : {0, 1, 3, 4})
        list.setAction(i, false);
    list.setAction(client::ActionStrip::kQuery3, true, QStringLiteral("   &1 Usage"));
}

void connectionButtons(frmSearch &list)
{
    for (int i : {0, 1, 3})
        list.setAction(i, false);
    list.setAction(client::ActionStrip::kQuery3, true, QStringLiteral("   &1 Connection"));
    list.setAction(client::ActionStrip::kNewRecord, true, QStringLiteral("   &New Connection"));
}

} // namespace

void ShowUsers(frmMain &main)
{
    const ui::BusyCursor busy;
    QCoreApplication::processEvents();

    bool made = false;
    frmSearch *list = main.keptWindows().keep<frmSearch>(
        QStringLiteral("Usage"), [&main] { return new frmSearch(main.context()); }, &made);
    if (!made) {
        // A kept list already has its Pass members, so it needs just its buttons and a fresh read.
        main.bringToFront(list);
        usersButtons(*list);
        list->Setup_Grid();
        main.bringToFront(list);
        return;
    }

    list->PassName = QStringLiteral("Usage");
    list->PassColID = QStringLiteral("UsageID");
    list->PassCAP[0] = QStringLiteral("Usage");
    list->PassSQL[0] = QStringLiteral("SELECT * FROM tblUsage");
    list->PassCAP[2] = QStringLiteral("Usage");
    list->PassSQL[2] = QStringLiteral("SELECT * FROM tblUsage");
    list->PassConnect = main.context().values().connectData;
    // The main window stands in for an entry form: rows of this list open nothing.
    list->PassForm = &main;
    // With false the window outlives its closing, which the kept-windows list relies on to show it
    // again.
    main.addChild(list, false);
    usersButtons(*list);
    list->Setup_Grid();
    main.bringToFront(list);
}

void ShowConnections(frmMain &main)
{
    const ui::BusyCursor busy;
    QCoreApplication::processEvents();

    auto *list = new frmSearch(main.context());
    list->PassName = QStringLiteral("CheckCon");
    list->PassColID = QStringLiteral("SysID");
    list->PassCAP[0] = QStringLiteral("Connection");
    list->PassSQL[0] =
        QStringLiteral("SELECT ConnectionName, SysID, CurrentVersion FROM tblSystem1");
    // The second caption differs, so the same query has separate layout files for slots 0 and 2.
    list->PassCAP[2] = QStringLiteral("CheckCon");
    list->PassSQL[2] = list->PassSQL[0];
    list->PassConnect = main.context().values().connectSys;
    // All connection lists share this one editor, so the key it holds may come from another list.
    list->PassForm = main.checkConForm();
    main.addChild(list, true);
    connectionButtons(*list);
    list->Setup_Grid();
    main.bringToFront(list);
}

} // namespace quiv::console
