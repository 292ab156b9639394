#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/ServersFwd.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace quiv::desk::products::recall {

// The values of one recall as the form writes them.
struct RecallRecord
{
    QString upc;
    QString description;
    QString manufacturer;
    QString phone;
    QString email;
    QDate recallDate;
    QDate useByDate;
    QDate productionDate;
    QDate expireDate;
    bool inactive = false;
};

// The recall list's two queries: active recalls, inactive ones (a null flag is in neither).
QString activeRecallsQuery();
QString inactiveRecallsQuery();

// The recall by its key; no row when it is not on file.
Recordset readRecall(PgConnection &conn, long recallID);

// Another active recall (not `exceptID`) of the same code as the UPC (upcKey) whose production
// date falls on `day`. Inside a transaction, which it holds for the code and day until it ends.
bool activeRecallExists(PgConnection &conn, const QString &upc, const QDate &day, long exceptID);

// Writes a new recall and gives its key.
long insertRecall(PgConnection &conn, const RecallRecord &r);
// Rewrites a stored recall; false when it is no longer on file.
bool updateRecall(PgConnection &conn, long recallID, const RecallRecord &r);
void deleteRecall(PgConnection &conn, long recallID);

// A UPC as the number of its symbology, so that the forms of one code compare equal: blanks
// and dashes dropped, a UPC-E code (eight digits: number system 0 or 1, six digits, check digit)
// expanded to its UPC-A, leading zeros dropped, and the check digit added when the digits do not
// end in a valid one (a code typed without it). A text with anything else in it is no number
// and stands as typed. Empty for an empty text.
QString upcKey(const QString &text);

// The scan check's two look-ups: an active recall, and stock on hand, of a UPC that is the
// same code as the scanned one (upcKey). The stock is a line per product and warehouse with
// stock on hand: "P100 Canned beans: 40 on hand at Main (BULK 30, DOCK 10)"; none when there
// is none.
bool activeRecallOfUPC(PgConnection &conn, const QString &upc);
QStringList stockOnHandOfUPC(PgConnection &conn, const QString &upc);

} // namespace quiv::desk::products::recall
