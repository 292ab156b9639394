#pragma once

#include "client/ActionStrip.h"
#include "desk/common/FrontFrame.h"
#include "desk/common/KeptWindows.h"
#include "desk/lists/SearchLogic.h"
#include "desk/shell/FormRegistry.h"

#include <QCoreApplication>
#include <QLatin1String>
#include <QString>

#include <array>
#include <functional>
#include <initializer_list>
#include <utility>

class QWidget;

namespace quiv::desk::orders {

// One query of a list window: its caption and its statement.
struct ListView
{
    QString caption;
    QString sql;
};

// A list's name, key column, connection, entry form and its queries in order (at most four), the
// rest of what the list holds kept: the settings a kept list window is made with.
inline void setListViews(lists::SearchLogic &logic, const QString &name, const QString &keyColumn,
                         const QString &connectData, const QString &form,
                         std::initializer_list<ListView> views)
{
    lists::ListProperties l = logic.list();
    l.PassName = name;
    l.PassColID = keyColumn;
    l.PassConnect = connectData;
    l.PassForm = form;
    size_t query = 0;
    for (const ListView &view : views) {
        l.PassCAP.at(query) = view.caption;
        l.PassSQL.at(query) = view.sql;
        ++query;
    }
    logic.setList(std::move(l));
}

// The list window of `name` kept for the run, made with its settings (`setProperties`, given the
// list's logic and the connect data) at the first call, then its buttons (the first two queries
// and the new record, by `captions`) and the window in front with its current query. The busy
// pointer is left on for the caller's last step.
template<typename List, typename ListServices>
List *showKept(const QString &name, const ListServices &services, QWidget *parent,
               const std::function<void(lists::SearchLogic &, const QString &)> &setProperties,
               const std::array<const char *, 3> &captions)
{
    services.setPointer(true);
    QCoreApplication::processEvents();
    bool created = false;
    List *w = services.keptWindows().template keep<List>(
        name,
        [&] {
            auto *made = new List(services, parent);
            setProperties(made->logic(), services.connectData);
            made->setWindowTitle(made->logic().list().PassCAP[0]);
            return made;
        },
        &created);
    w->setAction(client::ActionStrip::kQuery1, true, QLatin1String(captions[0]));
    w->setAction(client::ActionStrip::kQuery2, true, QLatin1String(captions[1]));
    w->setAction(client::ActionStrip::kQuery3, false);
    w->setAction(client::ActionStrip::kQuery4, false);
    w->setAction(client::ActionStrip::kNewRecord, true, QLatin1String(captions[2]));
    if (created && !parent)
        services.registry().host(w);
    // Hosted in the main window, the frame around the list is what comes to the front.
    const common::FrontFrame front(w);
    w->Setup_Grid();
    front.raise();
    return w;
}

} // namespace quiv::desk::orders
