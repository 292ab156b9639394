// Case labels of orders with their header labels, and the order storage (staging) tag.

#include "dataserver/labels/LabelWriters.h"

#include "dataserver/PgConnection.h"
#include "dataserver/ServerBasics.h"
#include "platform/text/TextFormats.h"

#include <QHash>
#include <QPair>
#include <QSet>

#include <array>

namespace quiv::labels {
namespace {

// Builds print jobs as one string, in IPL when `lingo` says so and otherwise in ZPL. A case job
// walks the order rows once, putting header labels in front where the storage or agency changes; a
// storage job prints a tag per row and then a summary. Each label's text is first a list of lines,
// which both languages match to their field tables by position, so a line and its table entry must
// move together. IPL needs its formats defined before the first label and a form feed at the end,
// while a ZPL label carries its own layout. Header breaks compare neighbouring rows, so rows must
// arrive grouped.
const QString kSource = QStringLiteral("QUIVDataServer");

// ---- Case labels

enum class CaseKind { AgencyHeader, StorageSelection, StorageOrder, Case, EndOfOrder };

// Language 1 field commands of formats 4 to 7 (storage headers share format 5).
const std::array<const char *, 7> kHeaderFields = {"H0;o182,12;f3;c25;h17;w17;d0,30;",
                                                   "H1;o182,412;f3;c25;h17;w17;d0,30;",
                                                   "H2;o142,12;f3;c25;h12;w12;d0,50;",
                                                   "H3;o112,12;f3;c25;h12;w12;d0,30;",
                                                   "H4;o82,32;f3;c25;h12;w12;d0,30;",
                                                   "H5;o82,332;f3;c25;h12;w12;d0,30;",
                                                   "L6;o200,0;f3; l999;w8;"};
// The eleven fields take the eleven lines that writeCase sends, in this order. The last is a bar
// code, so the product reference is sent a second time for it.
const std::array<const char *, 11> kCaseFields = {
    "H0;o182,12;f3;c25;h17;w17;d0,30;",        "H1;o182,272;f3;c25;h17;w17;d0,30;",
    "H2;o182,542;f3;c25;h17;w17;d0,30;",       "H3;o142,12;f3;c25;h12;w12;d0,50;",
    "H4;o142,412;f3;c25;h12;w12;d0,50;",       "H5;o142,782;f3;c25;h15;w15;d0,50;",
    "H6;o112,12;f3;c25;h12;w12;d0,30;",        "H7;o82,12;f3;c25;h12;w12;d0,30;",
    "H8;o82,112;f3;c25;h12;w12;d0,30;",        "H9;o52,12;f3;c25;h12;w12;d0,30;",
    "B10;o112,362;f3;h80;w2;c1,1;i0;r1;d0,11;"};
// Same as the header layout except that field 4 starts at 12 instead of 32. L6 is a drawn rule and
// takes no data, so six lines of text fill this format.
const std::array<const char *, 7> kEndFields = {"H0;o182,12;f3;c25;h17;w17;d0,30;",
                                                "H1;o182,412;f3;c25;h17;w17;d0,30;",
                                                "H2;o142,12;f3;c25;h12;w12;d0,50;",
                                                "H3;o112,12;f3;c25;h12;w12;d0,30;",
                                                "H4;o82,12;f3;c25;h12;w12;d0,30;",
                                                "H5;o82,332;f3;c25;h12;w12;d0,30;",
                                                "L6;o200,0;f3; l999;w8;"};

// Language 2 field commands, one per line of each label kind.
const char *const kAgencyZPL[] = {"^FO12,42^A0,N,34,34^FD",  "^FO412,42^A0,N,34,34^FD",
                                  "^FO12,78^A0,N,24,24^FD",  "^FO12,102^A0,N,24,24^FD",
                                  "^FO32,128^A0,N,24,24^FD", "^FO332,128^A0,N,24,24^FD"};
// In language 1 both storage headers share one format; only here do they differ, the selection one
// having its rows closer together than the order one.
const char *const kStorageSelZPL[] = {"^FO12,42^A0,N,34,34^FD",  "^FO412,42^A0,N,34,34^FD",
                                      "^FO12,78^A0,N,24,24^FD",  "^FO12,104^A0,N,24,24^FD",
                                      "^FO32,130^A0,N,24,24^FD", "^FO332,130^A0,N,24,24^FD"};
const char *const kStorageOrderZPL[] = {"^FO12,32^A0,N,34,34^FD",  "^FO412,32^A0,N,34,34^FD",
                                        "^FO12,68^A0,N,24,24^FD",  "^FO12,102^A0,N,24,24^FD",
                                        "^FO32,154^A0,N,24,24^FD", "^FO332,154^A0,N,24,24^FD"};
// Entry i prints line i of the case label. There are eleven entries, against six in the header and
// end tables, and the bar code is again the last.
const char *const kCaseZPL[] = {
    "^FO12,42^A0,N,34,34^FD",  "^FO272,42^A0,N,34,34^FD",           "^FO542,42^A0,N,34,34^FD",
    "^FO12,78^A0,N,24,24^FD",  "^FO412,78^A0,N,24,24^FD",           "^FO782,78^A0,N,30,30^FD",
    "^FO12,110^A0,N,24,24^FD", "^FO12,136^A0,N,24,24^FD",           "^FO112,136^A0,N,24,24^FD",
    "^FO12,160^A0,N,24,24^FD", "^FO362,110^BY2,1.0^BAN,80,N,N,N^FD"};
const char *const kEndZPL[] = {"^FO12,42^A0,N,36,36^FD",  "^FO412,42^A0,N,36,36^FD",
                               "^FO12,78^A0,N,36,36^FD",  "^FO12,116^A0,N,26,26^FD",
                               "^FO12,144^A0,N,36,36^FD", "^FO332,144^A0,N,24,24^FD"};

// N is deduced from the table, so the seven-field and the eleven-field layouts go through the same
// code.
template<size_t N>
QString formatDefinition(int format, const std::array<const char *, N> &fields)
{
    // The one arg() call fills both markers: format 4 gives "E4;F4;", which erases the format and
    // then opens it anew, so fields of an earlier definition with that number do not linger.
    QString out = packet(ESC + QStringLiteral("C;")) + packet(ESC + QStringLiteral("P;"))
                  + packet(QStringLiteral("E%1;F%1;").arg(format));
    for (const char *f : fields)
        out += packet(QLatin1String(f));
    // Leaves program mode; without it the label data that follows would be read as further format
    // commands.
    return out + packet(QStringLiteral("R;"));
}

// These numbers must agree with the ones writeCase passes to formatDefinition, since a label
// selects its format by number alone.
int formatOf(CaseKind kind)
{
    switch (kind) {
    case CaseKind::AgencyHeader:
        return 4;
    case CaseKind::StorageSelection:
    case CaseKind::StorageOrder:
        return 5;
    case CaseKind::Case:
        return 6;
    case CaseKind::EndOfOrder:
        return 7;
    }
    return 0;
}

// The table's length is lost in the returned pointer. Callers may pass at most eleven lines for a
// case and six for the other kinds.
const char *const *zplCommandsOf(CaseKind kind)
{
    switch (kind) {
    case CaseKind::AgencyHeader:
        return kAgencyZPL;
    case CaseKind::StorageSelection:
        return kStorageSelZPL;
    case CaseKind::StorageOrder:
        return kStorageOrderZPL;
    case CaseKind::Case:
        return kCaseZPL;
    case CaseKind::EndOfOrder:
        return kEndZPL;
    }
    return nullptr;
}

// Writes one label of the given kind. The lines must be in table order, and a line without text
// has to be passed as an empty string so that the ones after it keep their fields.
void emitLabel(QString &out, short lingo, CaseKind kind, const QStringList &lines)
{
    if (lingo == IPL) {
        // Selects the stored format and clears the data of the previous label before new items are
        // sent.
        out += packet(ESC + QStringLiteral("E%1;").arg(formatOf(kind))) + packet(CAN);
        // Items carry no field number here; the printer assigns them to the data fields in
        // sequence.
        for (const QString &line : lines)
            out += item(line);
        out += packet(ETB);
        return;
    }
    const char *const *commands = zplCommandsOf(kind);
    out += zplStart();
    for (int i = 0; i < lines.size(); ++i)
        out += zplField(commands[i], lines.at(i));
    // Header and end labels close with a rule across the label. In language 1 that rule is field
    // L6 of their formats, and the case format has none either.
    if (kind != CaseKind::Case)
        out += QStringLiteral("^FO0,22^GB812,0,5^FS");
    out += QStringLiteral("^XZ");
}

// A null or empty value gives no text, so the label shows just its "Date: " caption. Otherwise the
// month comes first and the year has two digits.
QString shortDate(const Variant &v)
{
    return v.isNull() || v.isEmpty() ? QString() : v.toDate().toString(QStringLiteral("MM/dd/yy"));
}

struct PickInfo
{
    QString location;
    QString category;
};
using ProductKey = QPair<qint64, qint64>; // product, warehouse

// Used for the key columns when a label is written. Rows with a null key are passed over by
// pickInfo, so this is where such a row comes to light.
qint64 keyPart(const Recordset &rows, const QString &column)
{
    return requiredField(rows, column, kSource).toLong();
}

// The limit itself is excluded: with a maximum of 100, a quantity of 99 prints and 100 does not. A
// null quantity prints nothing. pickInfo and writeCase share this test, so the lookup covers the
// rows that get labels.
bool underCap(const Recordset &rows, qint64 maxLabels)
{
    const Variant qty = rows.Fields(QStringLiteral("Quantity"));
    return !qty.isNull() && qty.toDouble() < double(maxLabels);
}

// The pick location and category of every product the labels show, in one statement. A product
// without a row for the warehouse still prints, with an empty location.
QHash<ProductKey, PickInfo> pickInfo(PgConnection &db, Recordset &rows, qint64 maxLabels)
{
    QHash<ProductKey, PickInfo> info;
    // The scan below runs the caller's recordset to its end, and writeCase still has to walk the
    // same rows, so the position is kept for later.
    const int start = rows.AbsolutePosition();
    QStringList products, warehouses;
    QSet<ProductKey> seen;
    for (; !rows.eof(); rows.MoveNext()) {
        if (!underCap(rows, maxLabels))
            continue;
        const Variant p = rows.Fields(QStringLiteral("ProductID"));
        const Variant w = rows.Fields(QStringLiteral("WarehouseID"));
        if (p.isNull() || w.isNull())
            continue; // reported when its label is written
        const ProductKey key{p.toLong(), w.toLong()};
        // An order can name a product on several rows; each product and warehouse pair is asked
        // for once.
        if (seen.contains(key))
            continue;
        seen.insert(key);
        // The two lists grow together because the query pairs them by position.
        products << QString::number(key.first);
        warehouses << QString::number(key.second);
    }
    // Puts the caller back on the row it started from. Without this, writeCase would find the
    // recordset at its end and print no case labels.
    if (start > 0)
        rows.setAbsolutePosition(start);
    if (products.isEmpty())
        return info;
    // unnest pairs the arrays element by element: {12,15} and {1,3} become (12,1) and (15,3). The
    // inner join drops a product that is not in tblProduct, which writeCase later reports; the
    // outer joins keep a product that lacks a category, a warehouse row or a pick location.
    Recordset r = db.query(
        QStringLiteral(
            "SELECT k.ProductID, k.WarehouseID, tblLocation.LocationName, "
            "tblProductCat.ProductCatName "
            "FROM unnest($1::integer[], $2::integer[]) AS k(ProductID, WarehouseID) "
            "INNER JOIN tblProduct ON tblProduct.ProductID = k.ProductID "
            "LEFT OUTER JOIN tblProductCat ON tblProduct.ProductCatID = tblProductCat.ProductCatID "
            "LEFT OUTER JOIN tblProductXWH ON tblProductXWH.ProductID = k.ProductID "
            "AND tblProductXWH.WarehouseID = k.WarehouseID "
            "LEFT OUTER JOIN tblLocation ON tblProductXWH.WarehouseID = tblLocation.WarehouseID "
            "AND tblProductXWH.DefaultPickLocID = tblLocation.LocationID"),
        {Variant(QLatin1Char('{') + products.join(QLatin1Char(',')) + QLatin1Char('}')),
         Variant(QLatin1Char('{') + warehouses.join(QLatin1Char(',')) + QLatin1Char('}'))});
    // Columns are read by position, so the SELECT list and these indexes must change together. If
    // a pair came back twice, the later row would replace the earlier.
    for (; !r.eof(); r.MoveNext())
        info.insert({r.Fields(0).toLong(), r.Fields(1).toLong()},
                    {valueText(r.Fields(2)), valueText(r.Fields(3))});
    return info;
}

// Number 7 of quantity 24 reads "007/24". A longer number such as 1234 is not cut, and a null one
// leaves "/24".
QString caseCounter(const Recordset &rows)
{
    const Variant ship = rows.Fields(QStringLiteral("OrderDetShipID"));
    const QString number = ship.isNull()
                               ? QString()
                               : QString::number(ship.toLong()).rightJustified(3, QLatin1Char('0'));
    return number + QLatin1Char('/') + field(rows, QStringLiteral("Quantity"));
}

// Expects `rows` on the first row to print and leaves them past the last. Settings and pick data
// are read up front, so missing settings stop the job before any label is written.
void writeCase(QString &out, PgConnection &db, short lingo, Recordset &rows, const QDateTime &now)
{
    Recordset settings =
        db.query(QStringLiteral("SELECT SelLabelOrder, MaxCaseLabels FROM tblFoodBank LIMIT 1"));
    if (settings.eof())
        throw DataServerError(err::NoCurrentRecord, kSource,
                              QStringLiteral("Cannot find a valid tblFoodbank record"));
    if (settings.Fields(0).isNull() || settings.Fields(1).isNull())
        throw DataServerError(err::InvalidUseOfNull, kSource,
                              QStringLiteral("Invalid use of Null (SelLabelOrder, "
                                             "MaxCaseLabels)"));
    // Chooses between two layouts of the job: true groups by storage and then agency across
    // orders, false treats the rows as one order with an end label.
    const bool selection = settings.Fields(0).toBool();
    const qint64 maxLabels = settings.Fields(1).toLong();

    // Read while the first row is current. The agency header and the end label of a single-order
    // job use it, whichever row has been reached by then.
    const QString firstOrder = field(rows, QStringLiteral("OrderRef"));
    const QHash<ProductKey, PickInfo> picks = pickInfo(db, rows, maxLabels);

    // Sent once per job, ahead of the labels, because each label only names its format. Formats 4
    // and 5 get the same fields.
    if (lingo == IPL)
        out += formatDefinition(4, kHeaderFields) + formatDefinition(5, kHeaderFields)
               + formatDefinition(6, kCaseFields) + formatDefinition(7, kEndFields);

    // Captures `rows` by reference, so it describes the row that is current when it is called.
    auto agencyHeader = [&](const QString &orderRef) {
        const Variant pickUp = rows.Fields(QStringLiteral("PickUpDate"));
        emitLabel(
            out, lingo, CaseKind::AgencyHeader,
            {QStringLiteral("Agency: ") + field(rows, QStringLiteral("AgencyRef")),
             field(rows, QStringLiteral("WarehouseRef")), field(rows, QStringLiteral("AgencyName")),
             QStringLiteral("Order #: ") + orderRef, QStringLiteral("Date: ") + shortDate(pickUp),
             QStringLiteral("Time: ") + text::clockTime(pickUp.toDate())});
    };

    // Values of the last headers printed. Both start empty, so a row whose storage is an empty
    // string opens no header.
    QString storage;
    QString agency;
    for (; !rows.eof(); rows.MoveNext()) {
        // A skipped row leaves the header state alone, so a new storage is announced by the first
        // of its rows that prints.
        if (!underCap(rows, maxLabels))
            continue;
        const Variant rowStorage = rows.Fields(QStringLiteral("Storage"));
        // A null storage stays in the group before it: DRY, null, DRY, COLD prints storage headers
        // at the first and fourth rows.
        const bool newStorage = !rowStorage.isNull() && rowStorage.toString() != storage;
        if (selection) {
            if (newStorage) {
                // Shows the time of printing, whereas the storage header of a single order shows
                // the pick-up date. The empty third line holds its place so that the dashes land
                // in the fourth field.
                emitLabel(out, lingo, CaseKind::StorageSelection,
                          {rowStorage.toString(), field(rows, QStringLiteral("WarehouseRef")),
                           QString(), QString(43, QLatin1Char('-')),
                           QStringLiteral("Date: ") + shortDate(Variant(now)),
                           QStringLiteral("Time: ") + text::clockTime(now)});
                storage = rowStorage.toString();
                // Makes the agency header print again under the new storage, even when the agency
                // is the same as before.
                agency.clear();
            }
            const Variant rowAgency = rows.Fields(QStringLiteral("AgencyRef"));
            if (!rowAgency.isNull() && rowAgency.toString() != agency) {
                agencyHeader(field(rows, QStringLiteral("OrderRef")));
                agency = rowAgency.toString();
            }
        } else if (newStorage) {
            // Here the agency header comes before the storage header; in selection mode it follows
            // it.
            agencyHeader(firstOrder);
            const Variant pickUp = rows.Fields(QStringLiteral("PickUpDate"));
            emitLabel(out, lingo, CaseKind::StorageOrder,
                      {rowStorage.toString(), field(rows, QStringLiteral("WarehouseRef")),
                       QString(),
                       QStringLiteral("Order #: ") + field(rows, QStringLiteral("OrderRef")),
                       QStringLiteral("Date: ") + shortDate(pickUp),
                       QStringLiteral("Time: ") + text::clockTime(pickUp.toDate())});
            storage = rowStorage.toString();
        }

        const ProductKey key{keyPart(rows, QStringLiteral("ProductID")),
                             keyPart(rows, QStringLiteral("WarehouseID"))};
        const auto pick = picks.constFind(key);
        // The pair was looked up with the same cap test, so a miss means that the inner join found
        // no such product. A product without a location does have an entry and prints.
        if (pick == picks.constEnd())
            throw DataServerError(
                err::NoCurrentRecord, kSource,
                QStringLiteral("No current record: product %1 does not exist.").arg(key.first));
        const QString productRef = field(rows, QStringLiteral("ProductRef"));
        // Lines follow kCaseFields and kCaseZPL entry by entry. Location and category are
        // shortened to 12 and 23 characters, and the closing product reference feeds the bar code.
        emitLabel(
            out, lingo, CaseKind::Case,
            {leftOf(pick->location, 12), caseCounter(rows), productRef,
             QStringLiteral("Pk/Size: ") + field(rows, QStringLiteral("Packing")),
             field(rows, QStringLiteral("ProductName")), QStringLiteral("P"),
             leftOf(pick->category, 23), field(rows, QStringLiteral("OrderRef")),
             field(rows, QStringLiteral("AgencyRef")),
             field(rows, QStringLiteral("WarehouseRef")) + QStringLiteral(" - Not For Resale"),
             productRef});
    }

    // Stands outside the loop, so it prints even if the cap held back every row. The empty sixth
    // line fills the last text field.
    if (!selection)
        emitLabel(out, lingo, CaseKind::EndOfOrder,
                  {QStringLiteral("**** **** **** ****"), QStringLiteral("END OF ORDER "),
                   QStringLiteral("**** **** **** **** ****"),
                   QStringLiteral("Order #: ") + firstOrder,
                   QStringLiteral("**** **** **** **** ****"), QString()});
    if (lingo == IPL)
        out += packet(FF);
}

// ---- Order storage tag

const char *const kStorageFields[] = {"H0;o785,12;f3;c25;h60;w60;d0,30;",
                                      "H1;o660,12;f3;c25;h10;w8;d0,30;",
                                      "H2;o677,262;f3;c25;h50;w50;d0,30;",
                                      "B3;o562,162;f3;h180;w5;c1,1;i0;r1;d0,11;",
                                      "H4;o362,12;f3;c25;h30;w20;d0,30;",
                                      "H5;o297,12;f3;c25;h25;w20;d0,30;",
                                      "H6;o237,12;f3;c25;h15;w15;d0,30;",
                                      "H7;o237,300;f3;c25;h15;w15;d0,30;",
                                      "H8;o202,12;f3;c25;h15;w15;d0,30;",
                                      "H9;o202,300;f3;c25;h15;w15;d0,30;",
                                      "H10;o167,12;f3;c25;h15;w15;d0,30;",
                                      "H11;o167,12;f3;c25;h25;w20;d0,30;",
                                      "L12;o660,0;f0; l4;w812;D39;",
                                      "L13;o567,0;f0; l5;w812;",
                                      "L14;o367,0;f0; l4;w812;"};

// Language 2 prints lines 1 to 7, 9 and 12 (index into the twelve lines, then the command).
const struct
{
    // The indexes left out, 7, 9 and 10, are the lines that storageLines leaves empty.
    int line;
    const char *command;
} kStorageZPL[] = {{0, "^FO12,160^A0,N,100,100^FD"}, {1, "^FO12,260^A0,N,20,20^FD"},
                   {2, "^FO262,265^A0,N,90,90^FD"},  {3, "^FO140,350^BY6,3.0^BAN,180,N,N,N^FD"},
                   {4, "^FO12,550^A0,N,60,60^FD"},   {5, "^FO12,620^A0,N,50,50^FD"},
                   {6, "^FO12,680^A0,N,30,30^FD"},   {8, "^FO12,720^A0,N,30,30^FD"},
                   {11, "^FO12,760^A0,N,50,50^FD"}};

QStringList storageLines(const Recordset &rows, bool summary)
{
    const QString orderRef = field(rows, QStringLiteral("OrderRef"));
    return {field(rows, QStringLiteral("SchedLocatName")),
            QStringLiteral("Order No:"),
            orderRef,
            orderRef,
            field(rows, QStringLiteral("AgencyName")),
            QStringLiteral("Agency Ref: ") + field(rows, QStringLiteral("AgencyRef")),
            summary ? QStringLiteral("*** Order - Order - Order ***")
                    : QStringLiteral("Storage: ") + field(rows, QStringLiteral("StorageType")),
            QString(),
            QStringLiteral("Ship Via: ") + field(rows, QStringLiteral("ShipViaID")),
            QString(),
            QString(),
            QStringLiteral("Date: ") + field(rows, QStringLiteral("PickUpDate"))};
}

void emitStorageTag(QString &out, short lingo, const QStringList &lines)
{
    if (lingo == IPL) {
        out += palletFamilyLabelStart();
        // Language 1 sends all twelve lines, empty ones included, since fields are filled by
        // sequence.
        for (const QString &line : lines)
            out += item(line);
        out += packet(ETB);
        return;
    }
    out += zplStart();
    for (const auto &f : kStorageZPL)
        out += zplField(f.command, lines.at(f.line));
    // Draws the three rules that language 1 has as fields L12 to L14 of its format, then ends the
    // label.
    out += QStringLiteral("^FO0,250^GB812,0,5^FS^FO0,335^GB812,0,5^FS^FO0,535^GB812,0,5^FS^XZ");
}

void writeStorage(QString &out, short lingo, Recordset &rows)
{
    // The format is defined once and serves both the row tags and the summary.
    if (lingo == IPL) {
        out += palletFamilyOpen();
        for (const char *f : kStorageFields)
            out += packet(QLatin1String(f));
        out += packet(QStringLiteral("R")) + kPalletFamilySetup;
    }
    for (; !rows.eof(); rows.MoveNext())
        emitStorageTag(out, lingo, storageLines(rows, false));
    // The loop has moved past the last row, and the summary needs a current one. It takes the
    // first row's order, agency and date, so the rows are taken to belong to one order.
    rows.MoveFirst();
    emitStorageTag(out, lingo, storageLines(rows, true));
    if (lingo == IPL)
        out += packet(FF);
}

} // namespace

// `now` reaches paper only on the storage headers of selection mode; other dates come from the
// rows.
WriterResult caseTag(PgConnection &db, short lingo, Recordset &rows, const QDateTime &now)
{
    return runWriter("Label_CaseTag", "CaseTag", lingo,
                     [&](QString &out) { writeCase(out, db, lingo, rows, now); });
}

// Needs no connection: everything on the tag is in the rows.
WriterResult orderStorageTag(short lingo, Recordset &rows)
{
    return runWriter("Label_OrderStorageTag", "OrderStorageTag", lingo,
                     [&](QString &out) { writeStorage(out, lingo, rows); });
}

} // namespace quiv::labels
