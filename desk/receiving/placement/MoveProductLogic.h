#pragma once

#include "desk/common/KeyedText.h"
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

    // A warehouse or location of the combos: key and name.
    using ListItem = common::KeyedText<long>;

    explicit MoveProductLogic(Services services);

    void Form_Load();
    // A warehouse chosen: both location lists start at their first location.
    void setWarehouse(long key);
    // The option of a frame chosen: a location list or a pallet box.
    void setFromPallet(bool pallet);
    void setToPallet(bool pallet);
    // "&Move": true when stock moved.
    bool Move();

    // What the window's frames hold: where the stock comes from and where it goes.
    struct Choice
    {
        long warehouse = 0;
        bool fromPallet = false;
        bool toPallet = false;
        long fromLocation = 0;
        long toLocation = 0;
        QString fromPalletText;
        QString toPalletText;
    };
    const Choice &choice() const { return m_c; }
    // The window's boxes as chosen or typed, handed over before the move.
    void setFromLocation(long key) { m_c.fromLocation = key; }
    void setToLocation(long key) { m_c.toLocation = key; }
    void setFromPalletText(const QString &text) { m_c.fromPalletText = text; }
    void setToPalletText(const QString &text) { m_c.toPalletText = text; }
    const QList<ListItem> &warehouses() const { return m_warehouses; }
    const QList<ListItem> &locations() const { return m_locations; }
    QString locationName(long key) const;
    // The box that wants the focus ("txtFields(0)", "txtFields(1)"), empty when none; asking
    // forgets it.
    QString takeFocusRequest();
    Dialogs &dialogs() const { return m_s.common.dlg(); }

private:
    clsDataServer &data() const;
    bool refuse(const QString &text, const QString &focus, int icon);

    Choice m_c;
    QString focusRequest;
    Services m_s;
    QList<ListItem> m_warehouses;
    QList<ListItem> m_locations;
};

} // namespace quiv::desk::receiving::placement
