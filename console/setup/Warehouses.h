#pragma once

#include <QString>

namespace quiv {
class PgConnection;
}

namespace quiv::console::setup {

// The rules a warehouse's locations follow wherever a warehouse is made (the warehouse setup,
// and the first run of a new site).

// Reference and name of a warehouse's first location: "DOCK" and the warehouse's key (DOCK3).
QString firstLocationName(qint64 warehouseID);
// Its type.
inline const QString kFirstLocationType = QStringLiteral("PICK");

// When the warehouse has exactly one stored location, that location becomes both its default
// receiving and its default picking location; returns its key, else 0. `schema`: the schema of
// the tables when the connection's search path does not name it.
qint64 makeSoleLocationTheDefaults(PgConnection &conn, qint64 warehouseID,
                                   const QString &schema = {});

// A new warehouse's first location, as the warehouse setup makes it: "DOCK<key>" as reference
// and name, of type PICK, made both defaults of the warehouse, in one transaction (it joins the
// caller's). Returns the location's key.
qint64 addFirstLocation(PgConnection &conn, qint64 warehouseID, const QString &schema = {});

} // namespace quiv::console::setup
