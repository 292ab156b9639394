#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/ServersFwd.h"
#include "dataserver/Variant.h"

#include <QDateTime>
#include <QString>

// The statements of the limit window.
namespace quiv::desk::agencies::limits::queries {

// Active products with a category: ProductID, ProductRef, ProductName, ProductCatID,
// ProductCatName.
Recordset products(PgConnection &conn);
Recordset header(PgConnection &conn, qint64 limitID);

struct Header
{
    QString limitType;
    qint64 productID = 0, productCatID = 0;
    bool useDates = false, allowOver = false, byMonth = false;
    QDateTime effective, expires;
};
// Writes a new limit; its LimitID. A "System Order" limit when one is stored already: that one's
// key, nothing written.
qint64 insertLimit(PgConnection &conn, const Header &h);
void updateLimit(PgConnection &conn, qint64 limitID, const Header &h);
// The stored "System Order" limit; 0 when none.
qint64 systemOrderLimit(PgConnection &conn);
// The amounts and then the header, in one transaction.
void deleteLimit(PgConnection &conn, qint64 limitID, qint64 productID, qint64 productCatID);

// A limit without amounts gets one zero amount per pantry and on-site size code; one with any
// gets none. The number of rows added.
int addMissingAmounts(PgConnection &conn, qint64 limitID, qint64 productID, qint64 productCatID);
// CodeTypeName, CodeName, CodeTypeID, CodeID, Amount, by type name and code name. A "System
// Order" limit's by LimitID alone.
Recordset amounts(PgConnection &conn, bool systemOrder, qint64 limitID, qint64 productID,
                  qint64 productCatID);
void setAmount(PgConnection &conn, bool systemOrder, qint64 limitID, qint64 productID,
               qint64 productCatID, const QString &codeTypeID, const QString &codeID,
               double amount);

} // namespace quiv::desk::agencies::limits::queries
