#pragma once

#include "desk/common/Services.h"

#include <QList>
#include <QString>

#include <functional>

namespace quiv::desk::receiving::placement {

// "Move Product" without its widgets: the free stock of one location or pallet of a warehouse
// goes to another location or onto another pallet, one journal row per row moved.
class MoveProductLogic
{
public:
    struct Services
    {
        common::Services common;
        // Whether the user may use a function; empty: the permission check of the client.
        std::function<bool(const QString &key)> permitted;
    };

    struct ListItem
    {
        long key = 0;
        QString name;
    };

    explicit MoveProductLogic(Services services);

    void Form_Load();
    // A warehouse chosen: both location lists start at their first location.
    void setWarehouse(long key);
    // The option of a frame chosen: a location list or a pallet box.
    void setFromPallet(bool pallet);
    void setToPallet(bool pallet);
    // "&Move": true when stock moved.
    bool Move();

    long warehouse = 0;
    bool fromPallet = false;
    bool toPallet = false;
    long fromLocation = 0;
    long toLocation = 0;
    QString fromPalletText;
    QString toPalletText;
    const QList<ListItem> &warehouses() const { return m_warehouses; }
    const QList<ListItem> &locations() const { return m_locations; }
    QString locationName(long key) const;
    QString focusRequest; // "txtFields(0)", "txtFields(1)"
    Dialogs &dialogs() const { return m_s.common.dlg(); }

private:
    clsDataServer &data() const;
    bool refuse(const QString &text, const QString &focus, int icon);

    Services m_s;
    QList<ListItem> m_warehouses;
    QList<ListItem> m_locations;
};

} // namespace quiv::desk::receiving::placement
