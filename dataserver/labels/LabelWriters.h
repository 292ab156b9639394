#pragma once

#include "dataserver/labels/LabelText.h"

#include <QDateTime>
#include <QString>

namespace quiv {
class PgConnection;
}

// The label writers: each turns the label rows of one job into the printer text of its tag type,
// in printer language 1 (IPL) or 2 (ZPL); any other language gives empty text. A writer stopped
// by an error hands back the text it built and the failure. Writers change no stored data.
namespace quiv::labels {

// One label per row, from the current row to the end. `twoD` is the job's 2-D setting, "True"
// or "False": a QR code instead of the linear bar code.
WriterResult palletTag(short lingo, Recordset &rows, const QString &twoD);
WriterResult locationTag(short lingo, Recordset &rows, const QString &twoD);
WriterResult outBoundPalletTag(short lingo, Recordset &rows, const QString &twoD);
WriterResult outBoundTruckTag(short lingo, Recordset &rows, const QString &twoD);

// Case labels of one order or of a selection of orders, with their header labels; reads the
// settings row and each product's pick location. `now` stamps the selection's storage headers.
WriterResult caseTag(PgConnection &db, short lingo, Recordset &rows, const QDateTime &now);
// One staging tag per row and a summary tag for the first row; leaves the rows on the first.
WriterResult orderStorageTag(short lingo, Recordset &rows);

// One tag from the current row; the rows are neither moved nor tested.
WriterResult productTag(short lingo, const Recordset &rows);
WriterResult agencyTag(short lingo, const Recordset &rows);
WriterResult donorTag(short lingo, const Recordset &rows);
// `qty` copies of the case tag of the current row, each followed by a product information tag
// when the product asks for one after a receipt or a transform (`source`).
WriterResult mixedProductTag(PgConnection &db, short lingo, const Recordset &rows, long warehouseID,
                             long qty, const QString &source);
// `qty` copies of the product's information tag, both details on it.
WriterResult productInfoTag(PgConnection &db, short lingo, const Recordset &rows, long warehouseID,
                            long qty);
// One information tag with the detail that `source` ("RECEIPT" or "TRANSFORM") asks for; empty
// text when it asks for none.
WriterResult productInfoProcessTag(PgConnection &db, short lingo, const Recordset &rows,
                                   long warehouseID, const QString &source);

// The text of a mixed-product case's bar code, as the scanned-tag reader splits it.
QString mixedProductBarCode(const QString &logRef, const QString &productRef,
                            const QString &caseWeight);

} // namespace quiv::labels
