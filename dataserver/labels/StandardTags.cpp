// Product, agency, donor and mixed-product case tags: the standard tag layout, one tag from the
// current row.

#include "dataserver/labels/LabelWriters.h"

namespace quiv::labels {
namespace {

// The eleven positions: positions 1 and 4 hold the reference and name, 6 the kind letter (language
// 1 only), 11 the bar code.
QStringList referenceTag(const QString &ref, const QString &name, const QString &letter)
{
    // The list counts from 0, so position 4 is index 3 and position 11 is index 10. Unused
    // positions stay as empty strings to keep the later ones in place. The name is cut to 25
    // characters.
    return {QStringLiteral("Ref:") + ref,
            QString(),
            QString(),
            leftOf(name, 25),
            QString(),
            letter,
            QString(),
            QString(),
            QString(),
            QString(),
            ref};
}

// Takes a list for each language because the two can differ, as they do in writeParty. IPL needs
// the format before the label and a form feed after it; the ZPL text is added as it comes.
void writeOneTag(QString &out, short lingo, const QStringList &iplPositions,
                 const QStringList &zplPositions)
{
    if (lingo == IPL)
        out += standardFormatIPL() + standardLabelIPL(iplPositions) + packet(FF);
    else
        out += standardLabelZPL(zplPositions);
}

void writeProduct(QString &out, short lingo, const Recordset &rows)
{
    const QString ref = field(rows, QStringLiteral("ProductRef"));
    QStringList positions = referenceTag(ref, field(rows, QStringLiteral("ProductName")), {});
    // Index 1 is position 2, which referenceTag leaves empty. There is no kind letter, so the same
    // list serves both languages.
    positions[1] = QStringLiteral("Packing:") + field(rows, QStringLiteral("Packing"));
    writeOneTag(out, lingo, positions, positions);
}

// Shared by the agency and donor tags, which differ only in their two columns and the letter. The
// letter goes into the IPL list alone.
void writeParty(QString &out, short lingo, const Recordset &rows, const QString &refColumn,
                const QString &nameColumn, const QString &letter)
{
    const QString ref = field(rows, refColumn);
    const QString name = field(rows, nameColumn);
    writeOneTag(out, lingo, referenceTag(ref, name, letter), referenceTag(ref, name, {}));
}

// Writes `qty` copies from the current row, each followed by an information tag when the product
// asks for one at this source. The row is never advanced, so all copies carry the same data.
void writeMixedProduct(QString &out, PgConnection &db, short lingo, const Recordset &rows,
                       long warehouseID, long qty, const QString &source)
{
    // The format goes out once, ahead of all copies, and so even when the quantity is zero.
    if (lingo == IPL)
        out += standardFormatIPL();
    QString lastInfo;
    for (long copy = 1; copy <= qty; ++copy) {
        const QString logRef = field(rows, QStringLiteral("LogRef"));
        const QString productRef = field(rows, QStringLiteral("ProductRef"));
        const QString caseWeight = field(rows, QStringLiteral("CaseWeight"));
        // The bar code is built from the same three values that are printed, so the readable text
        // and the code agree. The name is cut to 19 characters here, against 25 on the other tags.
        QStringList positions = {QStringLiteral("Log:") + logRef,
                                 QStringLiteral("Ref:") + productRef,
                                 QStringLiteral("WH:")
                                     + field(rows, QStringLiteral("WarehouseRef")),
                                 leftOf(field(rows, QStringLiteral("ProductName")), 19),
                                 QStringLiteral("WT:") + caseWeight,
                                 QString(),
                                 QString(),
                                 QString(),
                                 QString(),
                                 QString(),
                                 mixedProductBarCode(logRef, productRef, caseWeight)};
        // Cleared for each copy, so that after the loop it tells whether the last copy ended with
        // an information tag.
        lastInfo.clear();
        if (lingo == IPL) {
            positions[5] = QStringLiteral("M");
            out += standardLabelIPL(positions);
        } else {
            out += standardLabelZPL(positions);
        }
        const bool onTransform = flag(rows, QStringLiteral("LD1PrintOnTransform"))
                                 || flag(rows, QStringLiteral("LD2PrintOnTransform"));
        const bool onReceipt = flag(rows, QStringLiteral("LD1PrintOnReceipt"))
                               || flag(rows, QStringLiteral("LD2PrintOnReceipt"));
        // These are the same flags and source names that writeProcess tests, so whenever this is
        // true it finds a detail to print. Any other source gives no information tag.
        const bool info = (onTransform && source == QLatin1String("TRANSFORM"))
                          || (onReceipt && source == QLatin1String("RECEIPT"));
        if (info) {
            // An information tag ends with its own form feed; one precedes it in language 1.
            if (lingo == IPL)
                out += packet(FF);
            const WriterResult tag = productInfoProcessTag(db, lingo, rows, warehouseID, source);
            // The text is added before the failure is thrown on, so whatever the inner tag had
            // built is already in `out`.
            out += tag.text;
            if (tag.failure)
                throw *tag.failure;
            lastInfo = tag.text;
        }
    }
    // Closes the IPL output only when the last copy had no information tag, which would have ended
    // with its own form feed. Two copies with information tags therefore give label, feed, tag,
    // label, feed, tag and nothing more.
    if (lingo == IPL && lastInfo.isEmpty())
        out += packet(FF);
}

} // namespace

// Joins the parts unchanged: "L7", "123" and "25" give "MPL7+123+25".
QString mixedProductBarCode(const QString &logRef, const QString &productRef,
                            const QString &caseWeight)
{
    return QStringLiteral("MP") + logRef + QLatin1Char('+') + productRef + QLatin1Char('+')
           + caseWeight;
}

// All the data comes from the current row, so unlike mixedProductTag this needs no connection.
WriterResult productTag(short lingo, const Recordset &rows)
{
    return runWriter("Label_ProductTag", "ProductTag", lingo,
                     [&](QString &out) { writeProduct(out, lingo, rows); });
}

WriterResult agencyTag(short lingo, const Recordset &rows)
{
    return runWriter("Label_AgencyTag", "AgencyTag", lingo, [&](QString &out) {
        writeParty(out, lingo, rows, QStringLiteral("AgencyRef"), QStringLiteral("AgencyName"),
                   QStringLiteral("A"));
    });
}

WriterResult donorTag(short lingo, const Recordset &rows)
{
    return runWriter("Label_DonorTag", "DonorTag", lingo, [&](QString &out) {
        writeParty(out, lingo, rows, QStringLiteral("DonorRef"), QStringLiteral("DonorName"),
                   QStringLiteral("D"));
    });
}

// The connection and the warehouse are used only for the information tags nested between the
// copies.
WriterResult mixedProductTag(PgConnection &db, short lingo, const Recordset &rows, long warehouseID,
                             long qty, const QString &source)
{
    return runWriter("Label_MixedProductTag", "MixedProductTag", lingo, [&](QString &out) {
        writeMixedProduct(out, db, lingo, rows, warehouseID, qty, source);
    });
}

} // namespace quiv::labels
