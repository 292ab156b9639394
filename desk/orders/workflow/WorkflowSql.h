#pragma once

// Small pieces the order routines share; not for other folders.

#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/Variant.h"
#include "platform/text/DateReading.h"

#include <QDateTime>
#include <QString>

namespace quiv::desk::orders {

inline bool flagOf(const Recordset &r, const char *column)
{
    if (r.eof())
        return false;
    const Variant v = r.Fields(QString::fromLatin1(column));
    return !v.isNull() && !v.isEmpty() && v.toDouble() != 0;
}

// A typed date with the time of day typed after it (text::readDate), or an invalid one.
inline QDateTime parseDate(const QString &text)
{
    const text::DateRead typed = text::readDate(text);
    return typed.ok() ? naiveDateTime(typed.date, typed.time.isValid() ? typed.time : QTime(0, 0))
                      : QDateTime();
}

// The ledger date of the order's grant rows not yet posted (Grant_Date).
inline void grantDate(PgConnection &c, long orderID, const QDateTime &when)
{
    const QDate day = when.date();
    for (const char *table : {"tblOrderDetGrant", "tblOrderMiscGrant"})
        c.execute(QStringLiteral("UPDATE %1 SET GLDate = $2 WHERE OrderID = $1 "
                                 "AND Applied <> PostedApplied")
                      .arg(QLatin1String(table)),
                  {Variant(orderID), Variant(day)});
}

inline void orderAudit(PgConnection &c, const QString &user, const QDateTime &when,
                       const QString &mode, long orderID, const QString &comment = {})
{
    c.execute(QStringLiteral("INSERT INTO tblOrderAudit (UserName, AuditDate, EditMode, UComments, "
                             "OrderID, OrderRef) SELECT $1, $2, $3, $4, OrderID, OrderRef "
                             "FROM tblOrder WHERE OrderID = $5"),
              {user, Variant(when), mode, comment.isEmpty() ? Variant::null() : Variant(comment),
               Variant(orderID)});
}

// The header of an order that is taken apart: sums 0, every workflow date today, void.
inline void stampVoid(PgConnection &c, long orderID, const QDate &today)
{
    c.execute(QStringLiteral(
                  "UPDATE tblOrder SET SumWeight = 0, SumPCost = 0, SumSFee = 0, SumMiscCost = 0, "
                  "SumPCostGrant = 0, SumSFeeGrant = 0, SumMiscCostGrant = 0, PickedUp = 1, "
                  "PickUpDate = $2, ReviewedDate = $2, ReleasedDate = $2, PickedCompleteDate = $2, "
                  "ConfirmedDate = $2, PostToGLDate = $2, Void = 1, EntryComplete = 1 "
                  "WHERE OrderID = $1"),
              {Variant(orderID), Variant(today)});
}

} // namespace quiv::desk::orders
