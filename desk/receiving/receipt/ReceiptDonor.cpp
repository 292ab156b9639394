/*
 * Finds the donor behind the donor box by trying the key, then the reference as typed, then the
 * typed number as a six-digit reference.
 */
#include "desk/receiving/receipt/ReceiptDonor.h"

#include "dataserver/DataServerError.h"
#include "desk/receiving/receipt/ReceiptQueries.h"

namespace quiv::desk::receiving::receipt {

Recordset donorRow(PgConnection &c, qint64 donorID, const QString &typed)
{
    if (donorID != 0) {
        Recordset row = queries::donorByID(c, donorID);
        if (row.eof())
            throw DataServerError(3021, QStringLiteral("frmReceipt"),
                                  QStringLiteral("No current record."));
        return row;
    }
    Recordset row = queries::donorByRef(c, typed);
    if (!row.eof())
        return row;
    bool whole = false;
    const qint64 n = typed.trimmed().toLongLong(&whole);
    if (!whole)
        throw DataServerError(13, QStringLiteral("frmReceipt"), QStringLiteral("Type mismatch"));
    // 123 is looked up as 000123; a longer number keeps its digits, as rightJustified only pads
    // here.
    return queries::donorByRef(c, QString::number(n).rightJustified(6, QLatin1Char('0')));
}

} // namespace quiv::desk::receiving::receipt
