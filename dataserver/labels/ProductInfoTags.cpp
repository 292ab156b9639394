// Product information tags: the product's label header and detail texts, wrapped to 70
// characters, with the warehouse address beneath a detail when the product asks for it.

#include "dataserver/labels/LabelWriters.h"

#include "dataserver/PgConnection.h"

namespace quiv::labels {
namespace {

// Source name carried by the one error this code raises itself, for a warehouse that has no row.
const QString kSource = QStringLiteral("QUIVDataServer");

// The two address lines of the warehouse; read at the start of every tag, needed only when a
// detail asks for them.
class WarehouseAddress
{
public:
    // Runs the query at once but does not judge the result. A warehouse without a row only matters
    // when lines() is called, so tags that print no address still come out.
    WarehouseAddress(PgConnection &db, long warehouseID) : m_warehouseID(warehouseID)
    {
        m_row = db.query(QStringLiteral("SELECT WarehouseName, Addr1, Addr2, City, State, Zip "
                                        "FROM tblWarehouse WHERE WarehouseID = $1"),
                         {qint64(warehouseID)});
    }
    QStringList lines() const
    {
        // The row is tested before any column is read, and the error names the warehouse by the id
        // kept for this purpose.
        if (m_row.eof())
            throw DataServerError(err::NoCurrentRecord, kSource,
                                  QStringLiteral("No current record: warehouse %1 does not "
                                                 "exist.")
                                      .arg(m_warehouseID));
        // Gives exactly two lines, "Addr1 Addr2" and "City, State Zip". The separators are fixed,
        // so an empty Addr2 leaves the first line ending in a space.
        return {field(m_row, QStringLiteral("Addr1")) + QLatin1Char(' ')
                    + field(m_row, QStringLiteral("Addr2")),
                field(m_row, QStringLiteral("City")) + QStringLiteral(", ")
                    + field(m_row, QStringLiteral("State")) + QLatin1Char(' ')
                    + field(m_row, QStringLiteral("Zip"))};
    }

private:
    long m_warehouseID;
    Recordset m_row;
};

QString number(qint64 n) { return QString::number(n); }

// Defines text field `index` of the IPL format at the given row. The index has to match the place
// of the text among the items labelIPL sends, where 0 is the header.
QString lineFieldIPL(qint64 index, qint64 row)
{
    return packet(QStringLiteral("H") + number(index) + QStringLiteral(";o") + number(row)
                  + QStringLiteral(",12;f3;c25;h12;w10;d0,70;"));
}

// Opens the format in program mode and defines field 0, the header. The caller adds the remaining
// fields and then sends "R" before any label data.
QString formatStartIPL(qint64 headerRow)
{
    return packet(ESC + QStringLiteral("C")) + packet(ESC + QStringLiteral("P;"))
           + packet(QStringLiteral("E1;F1;"))
           + packet(QStringLiteral("H0;o") + number(headerRow)
                    + QStringLiteral(",12;f3;c25;h25;w25;d0,800"));
}

// Sends the data of one label: the header, then the lines in order. Texts are matched to fields by
// position, so this order must follow the numbering H0, H1, H2 used when the format was defined.
QString labelIPL(const QString &header, const QStringList &lines)
{
    QString out = packet(ESC + QStringLiteral("E1;")) + packet(CAN) + item(header);
    for (const QString &line : lines)
        out += item(line);
    return out + packet(ETB);
}

// `font` is the whole ^A command and goes between the field origin and ^FD; the left edge is fixed
// at 12.
QString zplLine(qint64 y, const char *font, const QString &text)
{
    return zplField(QStringLiteral("^FO12,") + number(y) + QLatin1String(font)
                        + QStringLiteral("^FD"),
                    text);
}

// Writes one tag with a single detail, the one flagged for this kind of source. An unknown source
// or no flagged detail leaves `out` untouched.
void writeProcess(QString &out, PgConnection &db, short lingo, const Recordset &rows,
                  long warehouseID, const QString &source)
{
    const WarehouseAddress address(db, warehouseID);
    QString suffix;
    // The suffix completes the flag column names, so RECEIPT reads LD1PrintOnReceipt and
    // LD2PrintOnReceipt. The comparison is exact, including case.
    if (source == QLatin1String("RECEIPT"))
        suffix = QStringLiteral("PrintOnReceipt");
    else if (source == QLatin1String("TRANSFORM"))
        suffix = QStringLiteral("PrintOnTransform");
    else
        return;

    int chosen = 0;
    int limit = 0;
    bool withAddress = false;
    QString detail;
    if (flag(rows, QStringLiteral("LD1") + suffix)) {
        chosen = 1;
        detail = requiredText(rows, QStringLiteral("LabelDetail1"));
        withAddress = flag(rows, QStringLiteral("PrintWHSEAddressOnLD1"));
        // Two lines fewer with the address, 17 instead of 19, which is the number of lines
        // WarehouseAddress gives. detailLines uses the same limits, so change both together.
        limit = withAddress ? 17 : 19;
    }
    if (flag(rows, QStringLiteral("LD2") + suffix)) {
        // Detail 2 wins; the address shows when either detail asks for it.
        chosen = 2;
        detail = requiredText(rows, QStringLiteral("LabelDetail2"));
        const bool address2 = flag(rows, QStringLiteral("PrintWHSEAddressOnLD2"));
        limit = address2 ? 8 : 10;
        withAddress = withAddress || address2;
    }
    // Neither detail is flagged, so not even the header is printed.
    if (chosen == 0)
        return;

    const QString header = field(rows, QStringLiteral("LabelHeader"));
    // address.lines() is evaluated only when the address is wanted, so this is the one place here
    // where a missing warehouse row raises.
    const QStringList lines =
        wrapDetail(detail, limit, withAddress ? address.lines() : QStringList());
    const qint64 n = lines.size();
    if (lingo == IPL) {
        // Rows are 27 apart and the last line keeps row 61 whatever the count. With three lines
        // the header is at 170 and the lines are at 115, 88 and 61; a fourth line moves the header
        // to 197.
        out += formatStartIPL(n * 27 + 89);
        for (qint64 i = 1; i <= n; ++i)
            out += lineFieldIPL(i, n * 27 + 34 - 27 * (i - 1));
        out += packet(QStringLiteral("R"));
        out += labelIPL(header, lines);
        // writeMixedProduct relies on this closing form feed and adds none of its own after an
        // information tag.
        out += packet(FF);
        return;
    }
    // In ZPL rows count down from the top: the header at 44, then lines at 99, 126, 153 and so on.
    // No row depends on the number of lines.
    out += zplStart() + zplLine(44, "^A0,N,40,40", header);
    for (qint64 i = 1; i <= n; ++i)
        out += zplLine(99 + 27 * (i - 1), "^A0,N,21,16", lines.at(i - 1));
    out += QStringLiteral("^XZ");
}

// A detail's lines; an empty detail prints nothing, not even the address.
QStringList detailLines(const Recordset &rows, int which, const WarehouseAddress &address)
{
    const QString detail = requiredText(rows, QStringLiteral("LabelDetail%1").arg(which));
    const bool withAddress = flag(rows, QStringLiteral("PrintWHSEAddressOnLD%1").arg(which));
    // Leaving before address.lines() means that an empty detail cannot raise the missing warehouse
    // error.
    if (detail.isEmpty())
        return {};
    const int limit = which == 1 ? (withAddress ? 17 : 19) : (withAddress ? 8 : 10);
    return wrapDetail(detail, limit, withAddress ? address.lines() : QStringList());
}

// Writes `qty` tags that carry both details, detail 1 above detail 2 with a rule between them. The
// print flags for receipt and transform play no part here.
void writeInfo(QString &out, PgConnection &db, short lingo, const Recordset &rows, long warehouseID,
               long qty)
{
    // One address object serves both details, so the warehouse is read once per call.
    const WarehouseAddress address(db, warehouseID);
    const QStringList detail1 = detailLines(rows, 1, address);
    const QStringList detail2 = detailLines(rows, 2, address);
    const qint64 c1 = detail1.size();
    const qint64 c2 = detail2.size();
    const QString header = field(rows, QStringLiteral("LabelHeader"));
    if (lingo == IPL) {
        // With two lines in detail 1 and three in detail 2, the header is at 224, detail 1 at 169
        // and 142, the rule at 98 and detail 2 at 88, 61 and 34. Without detail 2 the rows equal
        // those of writeProcess.
        out += formatStartIPL(89 + 27 * (c1 + c2));
        for (qint64 i = 1; i <= c1; ++i)
            out += lineFieldIPL(i, 34 + 27 * (c1 + c2) - 27 * (i - 1));
        // Numbering continues after detail 1, because the data is sent as detail1 + detail2.
        for (qint64 j = 1; j <= c2; ++j)
            out += lineFieldIPL(c1 + j, 7 + 27 * c2 - 27 * (j - 1));
        // The rule takes the number after the last text field, so the text fields keep the numbers
        // that labelIPL counts on.
        if (c2 >= 1)
            out += packet(QStringLiteral("L") + number(c1 + c2 + 1) + QStringLiteral(";o")
                          + number(17 + 27 * c2) + QStringLiteral(",0;f0; l4;w812;D39;"));
        out += packet(QStringLiteral("R"));
        // The format is sent once and only the data repeats. With a quantity of zero the format
        // and the form feed still go out, but no label does.
        for (long copy = 1; copy <= qty; ++copy)
            out += labelIPL(header, detail1 + detail2);
        out += packet(FF);
        return;
    }
    // ZPL has no separate format step here, so each copy repeats the whole tag. With two lines in
    // detail 1 they are at 99 and 126, the rule is at 170 and detail 2 starts at 180.
    for (long copy = 1; copy <= qty; ++copy) {
        out += zplStart() + zplLine(44, "^A0,R,40,40", header);
        for (qint64 i = 1; i <= c1; ++i)
            out += zplLine(99 + 27 * (i - 1), "^A0,R,21,16", detail1.at(i - 1));
        for (qint64 j = 1; j <= c2; ++j)
            out += zplLine(126 + 27 * c1 + 27 * (j - 1), "^A0,N,21,16", detail2.at(j - 1));
        if (c2 >= 1)
            out += QStringLiteral("^FO0,") + number(116 + 27 * c1)
                   + QStringLiteral("^A0,N,21,16^GB812,0,5^FS");
        out += QStringLiteral("^XZ");
    }
}

} // namespace

// The result carries both text and a possible failure, so a caller has to look at both.
WriterResult productInfoTag(PgConnection &db, short lingo, const Recordset &rows, long warehouseID,
                            long qty)
{
    return runWriter("Label_ProductInfoTag", "ProductInfoTag", lingo,
                     [&](QString &out) { writeInfo(out, db, lingo, rows, warehouseID, qty); });
}

// Also called by writeMixedProduct, which places the text inside its own output.
WriterResult productInfoProcessTag(PgConnection &db, short lingo, const Recordset &rows,
                                   long warehouseID, const QString &source)
{
    return runWriter(
        "Label_ProductInfoProcessTag", "ProductInfoProcessTag", lingo,
        [&](QString &out) { writeProcess(out, db, lingo, rows, warehouseID, source); });
}

} // namespace quiv::labels
