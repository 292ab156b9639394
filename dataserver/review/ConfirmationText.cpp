/*
 * Builds an order's confirmation in two forms at once, fixed-column plain text and an HTML page.
 * buildOrderConfirmation goes through the food bank, the order, its lines, the totals and the
 * grants, adding each section to a TextBuffer and to an HTML string side by side, so a change of
 * content usually has to be made in both. The two functions at the end build it, write the page as
 * Order.html and return the text; one uses a new folder per call, the other the folder it is
 * given. A missing food bank, order or portal row raises an error, while missing lines or grants
 * only shorten the result.
 */
#include "dataserver/review/ConfirmationText.h"

#include "dataserver/DataServerError.h"
#include "dataserver/EngineBuild.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/Recordset.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/text/TextFormats.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

namespace quiv::review {

namespace confirmation {

// The form that is printed. The order lines measure their column widths on plain() instead.
QString number(double value, int decimals) { return text::groupedNumber(value, decimals); }

QString plain(double value) { return text::plainNumber(value); }

} // namespace confirmation

namespace {

using text::kCrLf;

// Null and empty values become an empty string, so callers can join fields without testing them.
// Dates get the US form with time, and everything else its ordinary string form.
QString text(const Recordset &r, const char *column)
{
    const Variant v = r.Fields(QLatin1String(column));
    if (v.isNull() || v.isEmpty())
        return {};
    if (v.type() == Variant::Type::Date)
        return text::usDateTime(v.toDate());
    return v.toString();
}

// Null counts as zero, so the sums and the comparison with zero below need no test of their own.
double amount(const Recordset &r, const char *column)
{
    const Variant v = r.Fields(QLatin1String(column));
    return v.isNull() || v.isEmpty() ? 0.0 : v.toDouble();
}

// Replaces the characters that HTML treats as markup. Text taken from the rows goes through here
// before it enters the page, except OOLMessage.
QString esc(const QString &value) { return value.toHtmlEscaped(); }

// The plain text as the fixed-column layout builds it: a field is followed by spaces up to its
// width, measured from the text given (which for the line's numbers is their plain form).
class TextBuffer
{
public:
    void add(const QString &s) { m_text += s; }
    // The usual case, where the text written is also the text measured.
    void field(const QString &s, int width) { field(s, s, width); }
    void field(const QString &written, const QString &measured, int width)
    {
        m_text += written;
        // The target is where the field began, plus the width, plus the difference between the two
        // forms. "1,250" measured as "1250" in a width of 7 gets three spaces, just as "1250"
        // would, so the field takes 8 columns and what follows moves one to the right.
        padTo(int(m_text.size()) - int(measured.size()) + width);
    }
    void spaces(int n) { m_text += QString(n, QLatin1Char(' ')); }
    const QString &text() const { return m_text; }

private:
    // `column` counts from the start of the whole buffer, not of the line. Nothing is ever cut: a
    // text as long as its field or longer gets no spaces, and the next one follows directly.
    void padTo(int column)
    {
        if (m_text.size() < column)
            m_text += QString(column - m_text.size(), QLatin1Char(' '));
    }
    QString m_text;
};

// For rows the confirmation cannot do without. It raises an error that names `what`, so the rest
// of the code can read columns without testing for an empty result.
Recordset firstRow(clsDataServer &data, const QString &sql, const QString &what)
{
    Recordset r;
    data.GetRst_Static(sql, r);
    if (r.eof())
        throw DataServerError(err::NoCurrentRecord, clsDataServer::kSource,
                              QStringLiteral("Either BOF or EOF is True, or the current record "
                                             "has been deleted. (%1)")
                                  .arg(what));
    return r;
}

} // namespace

// `today` decides which grants have expired and is the date printed above them; nothing else
// depends on it.
OrderConfirmation buildOrderConfirmation(clsDataServer &data, long orderID, const QDate &today)
{
    using confirmation::number;
    using confirmation::plain;
    // Made from the number, so only digits and perhaps a minus sign are joined into the SQL texts
    // below.
    const QString key = QString::number(orderID);
    const Recordset bank = firstRow(data, QStringLiteral("SELECT * FROM tblFoodBank LIMIT 1"),
                                    QStringLiteral("tblFoodBank"));
    // The inner join makes an order without its agency row count as missing, while the left joins
    // keep orders that have no shipping code, schedule or location. The test for a null CodeTypeID
    // is needed for the same reason: without it the WHERE clause would drop every order that has
    // no shipping code. LIMIT 1 keeps one row when the schedule holds several for the order.
    const Recordset hdr = firstRow(
        data,
        QStringLiteral(
            "SELECT tblOrder.OrderID, tblOrder.OrderRef, tblOrder.EnteredDate, "
            "tblOrder.PickUpDate, "
            "tblOrder.Notes, tblOrder.SumWeight, tblOrder.SumSFee, tblOrder.SumPCost, "
            "tblOrder.SumMiscCost, tblOrder.AgencyID, tblAgency.AgencyRef, tblAgency.AgencyName, "
            "tblAgency.Contact, tblAgency.Addr1, tblAgency.Addr2, tblAgency.City, "
            "tblAgency.State, tblAgency.Zip, tblAgency.Phone, tblCode.CodeName, "
            "CASE WHEN tblSchedLocat.SchedLocatName IS NULL THEN '' "
            "ELSE tblSchedLocat.SchedLocatName END AS SchedLocatName "
            "FROM tblOrder INNER JOIN tblAgency ON tblOrder.AgencyID = tblAgency.AgencyID "
            "LEFT JOIN tblCode ON tblOrder.ShipViaID = tblCode.CodeID "
            "LEFT JOIN tblSchedule ON tblSchedule.OrderID = tblOrder.OrderID "
            "LEFT JOIN tblSchedLocat ON tblSchedLocat.SchedLocatID = tblSchedule.SchedLocatID "
            "WHERE tblOrder.OrderID = ")
            + key
            + QStringLiteral(" AND (tblCode.CodeTypeID IS NULL OR tblCode.CodeTypeID = "
                             "'OrdShipVia') LIMIT 1"),
        QStringLiteral("tblOrder"));

    OrderConfirmation out;
    out.orderRef = text(hdr, "OrderRef");
    TextBuffer t;
    QString h;
    const QString name = text(bank, "Name");

    // The food bank.
    t.add(name + kCrLf + text(bank, "Addr1") + kCrLf + text(bank, "City") + QLatin1Char(' ')
          + text(bank, "State") + QLatin1Char(' ') + text(bank, "Zip") + kCrLf);
    // Pads the phone number to 17 characters so that the fax number starts in a fixed column.
    t.field(text(bank, "Phone"), 17);
    t.add(QStringLiteral("Fax: ") + text(bank, "Fax") + kCrLf);
    t.add(text(bank, "Email") + kCrLf + kCrLf);
    h += QStringLiteral("<html><head> <meta charset=\"utf-8\"> <title>Your Order</title> </head> "
                        "<body><table><tr><td>")
         + esc(name) + QStringLiteral("</td></tr><tr><td>") + esc(text(bank, "Addr1"))
         + QStringLiteral("</td></tr><tr><td>") + esc(text(bank, "City")) + QLatin1Char(' ')
         + esc(text(bank, "State")) + QLatin1Char(' ') + esc(text(bank, "Zip"))
         + QStringLiteral("</td></tr><tr><td>Tel: ") + esc(text(bank, "Phone"))
         + QStringLiteral("            Fax: ") + esc(text(bank, "Fax"))
         + QStringLiteral("</td></tr><tr><td>Email: ") + esc(text(bank, "Email"))
         + QStringLiteral("</td></tr></table><br><br> ");

    // The agency and the order, side by side.
    struct Row
    {
        QString left, right;
    };
    // The text prints all five rows from this table, but the page takes only the last three from
    // it. The first two are written out separately for the page, so a change to them has to be
    // made there too.
    const Row rows[] = {
        {QStringLiteral("Agency No: ") + text(hdr, "AgencyRef"),
         QStringLiteral("Order No: ") + out.orderRef},
        {QStringLiteral("Contact: ") + text(hdr, "Contact"),
         QStringLiteral("Order Date: ") + text(hdr, "EnteredDate")},
        {text(hdr, "AgencyName"), QStringLiteral("Date: ") + text(hdr, "PickUpDate")},
        {text(hdr, "Addr1"), QStringLiteral("Ship Via: ") + text(hdr, "CodeName")},
        {text(hdr, "Addr2"), QStringLiteral("Location: ") + text(hdr, "SchedLocatName")},
    };
    for (const Row &r : rows) {
        t.field(r.left, 50);
        t.add(r.right + kCrLf);
    }
    const QString cityLine = text(hdr, "City") + QStringLiteral(", ") + text(hdr, "State")
                             + QLatin1Char(' ') + text(hdr, "Zip");
    t.add(cityLine + kCrLf);
    t.add(QStringLiteral("Phone#: ") + text(hdr, "Phone") + kCrLf + kCrLf);
    h += QStringLiteral("<table><COLGROUP width=400></COLGROUP><tr><td>Agency No: ")
         + esc(text(hdr, "AgencyRef")) + QStringLiteral("</td><td></td><td><p>Order No: ")
         + esc(out.orderRef) + QStringLiteral("</p></td></tr> ");
    h += QStringLiteral("<tr><td>Contact: ") + esc(text(hdr, "Contact"))
         + QStringLiteral("</td><td></td><td>Order Date: ") + esc(text(hdr, "EnteredDate"))
         + QStringLiteral("</td></tr>");
    // Starts at 2 because the agency number and contact rows are already in the page.
    for (int i = 2; i < 5; ++i)
        h += QStringLiteral("<tr><td>") + esc(rows[i].left) + QStringLiteral("</td><td></td><td>")
             + esc(rows[i].right) + QStringLiteral("</td></tr>");
    h += QStringLiteral("<tr><td>") + esc(cityLine)
         + QStringLiteral("</td><td></td><td></td></tr><tr><td>Phone#: ") + esc(text(hdr, "Phone"))
         + QStringLiteral("</td><td></td><td></td></tr></table><br><br><table><tr><td>Special "
                          "Instructions:</td><td></td><td></td></tr><tr><td colspan = 3>");

    // Special instructions: the order's notes, then the food bank's standing message.
    t.add(QStringLiteral("Special Instructions:") + kCrLf);
    const QString notes = text(hdr, "Notes");
    const QString message = text(bank, "OOLMessage");
    if (!notes.isEmpty()) {
        t.add(notes);
        // Escaping comes first; the other way round, the inserted <br> tags would be escaped too
        // and show as text. Only CR LF pairs become breaks, and a single line feed stays as it is.
        h += esc(notes).replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
    }
    if (!message.isEmpty()) {
        // The break separates the two texts, so it is added only when both are present.
        if (!notes.isEmpty()) {
            t.add(kCrLf);
            h += QStringLiteral("<br>");
        }
        t.add(message);
        h += message; // the food bank's own text, which may carry its own markup
    }
    t.add(kCrLf + kCrLf);
    t.add(QString(104, QLatin1Char('_')) + QLatin1Char(' ') + kCrLf);
    // No line end follows the headings, because each order line starts with its own. An order
    // without lines therefore leaves no extra gap.
    t.add(QStringLiteral("LN  ITEM                 DESCRIPTION                                    "
                         "QTY    WEIGHT    SVC FEE    COST "));
    h += QStringLiteral("</td></tr></table><br><table><tr><td colspan = 7>")
         + QString(103, QLatin1Char('_'))
         + QStringLiteral("</td></tr><tr><td>LN </td><td>ITEM </td><td>DESCRIPTION  </td><td><div "
                          "align='right'>QTY</div></td><td><div align='right'>WEIGHT</div></td><td>"
                          "<div align='right'>SVC FEE</div></td><td><div "
                          "align='right'>COST</div></td></tr>");

    // The lines.
    Recordset lines;
    // Inner joins again: a line whose product or category row is missing does not appear. The
    // ORDER BY fixes the printed sequence.
    data.GetRst_Static(
        QStringLiteral("SELECT tblOrderDet.LineID, tblProduct.ProductRef, tblProduct.ProductName, "
                       "tblOrderDet.Quantity, tblOrderDet.SumWeight, tblOrderDet.SumSFee, "
                       "tblOrderDet.SumPCost, tblProductCat.ProductCatName FROM tblOrderDet "
                       "INNER JOIN tblProduct ON tblOrderDet.ProductID = tblProduct.ProductID "
                       "INNER JOIN tblProductCat ON tblOrderDet.ProductCatID = "
                       "tblProductCat.ProductCatID WHERE OrderID = ")
            + key + QStringLiteral(" ORDER BY tblOrderDet.LineID"),
        lines);
    for (; !lines.eof(); lines.MoveNext()) {
        // Cut to 22 characters for both forms, so the name always fits its field of 47.
        const QString productName = text(lines, "ProductName").left(22);
        const double qty = amount(lines, "Quantity");
        const double weight = amount(lines, "SumWeight");
        const double fee = amount(lines, "SumSFee");
        const double cost = amount(lines, "SumPCost");
        t.add(kCrLf);
        // The widths follow the headings above: counted from 0, the item starts at column 4, the
        // description at 25 and the quantity at 72. Change a width and its heading together.
        t.field(text(lines, "LineID"), 4);
        t.field(text(lines, "ProductRef"), 21);
        t.field(productName, 47);
        // Padding follows the plain number, so each grouping separator pushes the rest of the line
        // one column to the right.
        t.field(number(qty, 0), plain(qty), 7);
        t.field(number(weight, 0), plain(weight), 10);
        t.field(number(fee, 2), plain(fee), 8);
        t.add(number(cost, 2) + QStringLiteral("    "));
        h += QStringLiteral("<tr><td>") + esc(text(lines, "LineID")) + QStringLiteral("</td><td>")
             + esc(text(lines, "ProductRef")) + QStringLiteral("</td><td>") + esc(productName)
             + QStringLiteral("</td><td><div align='right'>") + number(qty, 0)
             + QStringLiteral("</div></td><td><div align='right'>") + number(weight, 0)
             + QStringLiteral("</div></td><td><div align='right'>") + number(fee, 2)
             + QStringLiteral("</div></td><td><div align='right'>") + number(cost, 2)
             + QStringLiteral("</div></td></tr>");
    }
    t.add(kCrLf + kCrLf);

    // The totals.
    const double sumWeight = amount(hdr, "SumWeight");
    // The totals are the sums stored on the order row and are not added up from the lines just
    // printed, so the two agree only as far as the stored sums do.
    const double sumFee = amount(hdr, "SumSFee");
    const double sumCost = amount(hdr, "SumPCost");
    const double sumMisc = amount(hdr, "SumMiscCost");
    // The grand total adds fee, cost and miscellaneous charges: 12.50, 30.00 and 5.00 make 47.50.
    // The weight has no part in it.
    const QString total = number(sumFee + sumCost + sumMisc, 2);
    t.spaces(71);
    // Here the written text itself is measured. "TOTALS: 1,250 lbs" has 17 characters and gets one
    // space; from 18 characters on, the dollar sign of the fee follows directly.
    t.field(QStringLiteral("TOTALS: ") + number(sumWeight, 0) + QStringLiteral(" lbs"), 18);
    t.field(QStringLiteral("$") + number(sumFee, 2), 11);
    t.add(QStringLiteral("$") + number(sumCost, 2) + kCrLf);
    t.spaces(71);
    // The engine's build runs the grand total on in the misc charges' line.
    t.add(QStringLiteral("Miscellaneous Charges/Freight:  $") + number(sumMisc, 2)
          + (isEngineBuild() ? QString() : kCrLf));
    t.spaces(93);
    t.add(QStringLiteral("TOTAL: $") + total + kCrLf + kCrLf + kCrLf);
    h += QStringLiteral("<tr> <td></td><td></td><td></td><td> TOTALS: </td><td><div "
                        "align='right'>")
         + number(sumWeight, 0) + QStringLiteral(" lbs</div></td><td><div align='right'>  $")
         + number(sumFee, 2) + QStringLiteral("</div> </td><td><div align='right'> $")
         + number(sumCost, 2)
         + QStringLiteral("</div> </td></tr>  <tr><td></td><td></td><td></td><td>Miscellaneous "
                          "Charges/Freight:</td><td><div align='right'> $")
         + number(sumMisc, 2)
         + QStringLiteral("</div></td><td></td><td></td></tr>  <tr><td></td><td></td><td></td><td>"
                          "<strong>ORDER TOTAL: $")
         + total + QStringLiteral("</strong> </td></tr> </table><br><br><br>");

    // The agency's available grants, when the portal shows them.
    const Recordset portal =
        firstRow(data, QStringLiteral("SELECT AutoApplyGrantsOWW FROM tblFoodbankPortal LIMIT 1"),
                 QStringLiteral("tblFoodbankPortal"));
    // Opened whether or not there are grants, because the closing section always writes the
    // matching end tag.
    h += QStringLiteral("<table>");
    // A null setting reads as zero and hides the grants. The portal row itself must exist, though,
    // or firstRow has already raised.
    if (amount(portal, "AutoApplyGrantsOWW") != 0) {
        Recordset grants;
        // Lists grants that are active, not pooled and open to the agency of this order. One that
        // expires today is still listed, as is one without an expiry date.
        data.GetRst_Static(
            QStringLiteral("SELECT tblGrantXAgency.Balance AS GrAgBalance, tblGrant.GrantName, "
                           "tblGrant.GrantID, tblGrant.GrantRef, tblGrant.Balance AS GrBalance "
                           "FROM tblGrant INNER JOIN tblGrantXAgency ON tblGrant.GrantID = "
                           "tblGrantXAgency.GrantID INNER JOIN tblOrder ON "
                           "tblGrantXAgency.AgencyID = tblOrder.AgencyID "
                           "WHERE tblGrant.AgencyPooled = 0 AND tblOrder.OrderID = ")
                + key
                + QStringLiteral(" AND tblGrant.Active <> 0 AND (tblGrant.Expires IS NULL OR "
                                 "tblGrant.Expires >= ")
                + data.SQLDate(today) + QStringLiteral(") AND tblGrantXAgency.Eligible <> 0"),
            grants);
        // The heading is written only when there is at least one grant to put under it.
        if (!grants.eof()) {
            const QString asOf = text::usDate(today);
            t.add(QStringLiteral("Available Grants as of ") + asOf + kCrLf);
            t.add(QStringLiteral("GrantRef            Grant Name                                   "
                                 "     Balance")
                  + kCrLf);
            h += QStringLiteral("<tr><td width = 250><strong>Available Grants as of ") + asOf
                 + QStringLiteral("</strong></td><td width=400></td><td><p></p></td></tr> "
                                  "<tr><td>GrantRef</td><td >Grant Name</td><td><p>Balance</p>"
                                  "</td></tr> ");
            for (; !grants.eof(); grants.MoveNext()) {
                // The agency's own balance from tblGrantXAgency is shown, not the balance of the
                // whole grant, which the query returns as GrBalance.
                const QString balance = number(amount(grants, "GrAgBalance"), 2);
                // 20 and 50 are the column widths of the heading line above.
                t.field(text(grants, "GrantRef"), 20);
                t.field(text(grants, "GrantName"), 50);
                t.add(QStringLiteral("$") + balance + kCrLf);
                h += QStringLiteral("<tr><td width=250>") + esc(text(grants, "GrantRef"))
                     + QStringLiteral("</td><td width=400>") + esc(text(grants, "GrantName"))
                     + QStringLiteral("</td><td><p>$") + balance
                     + QStringLiteral("</p></td></tr> ");
            }
        }
    }

    // The closing.
    t.add(kCrLf + kCrLf + QStringLiteral("Thank you for your order!") + kCrLf + name);
    t.add(kCrLf + kCrLf + QStringLiteral("Food Bank Message:") + kCrLf + kCrLf
          + text(bank, "InvoiceMemo"));
    // The first tag closes the table opened before the grants. Unlike OOLMessage, the memo is
    // escaped, so any markup in it shows as plain text.
    h += QStringLiteral("</table><br><br><br>Thank you for your order! <br> <br>") + esc(name)
         + QStringLiteral("<br><br><br>Food Bank Message:<br> <br>")
         + esc(text(bank, "InvoiceMemo")) + QStringLiteral("</body> </html>");

    out.text = t.text();
    out.html = h;
    return out;
}

namespace {

// The page, in UTF-8, followed by one line end.
void writePage(const QString &path, const QString &html)
{
    // An existing file is replaced. The flush is part of the test so that a write error, such as a
    // full disk, is noticed here; when the file is closed by its destructor, nobody would see it.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write((html + QStringLiteral("\r\n")).toUtf8()) < 0 || !file.flush())
        throw DataServerError(err::ItemNotFound, clsDataServer::kSource,
                              QStringLiteral("Cannot write %1").arg(path));
}

// An empty folder name stands for the system's temporary folder.
QString baseFolder(const QString &folder) { return folder.isEmpty() ? QDir::tempPath() : folder; }

} // namespace

QString GetOOLOEmailText(clsDataServer &data, long orderID, const QString &folder,
                         QString *htmlPath)
{
    // Built before anything is created on disk, so a missing order or a failed query leaves no
    // folder behind.
    const OrderConfirmation c = buildOrderConfirmation(data, orderID);
    const QString base = baseFolder(folder);
    // A folder of its own per send: the attachment keeps its name, and two sends at once never
    // attach each other's page.
    QTemporaryDir dir(QDir(base).filePath(QStringLiteral("Order-XXXXXX")));
    // QTemporaryDir does not create missing parent folders, so a base folder that does not exist
    // ends up here.
    if (!dir.isValid())
        throw DataServerError(err::ItemNotFound, clsDataServer::kSource,
                              QStringLiteral("Path not found: %1").arg(base));
    // The page has to outlive `dir`, which would otherwise delete the folder on return. From here
    // on removal is up to the caller; SendOOLEmailSTMP leaves it to its PageFolder.
    dir.setAutoRemove(false);
    const QString path = dir.filePath(QStringLiteral("Order.html"));
    try {
        writePage(path, c.html);
    } catch (const DataServerError &) {
        // Automatic removal is off, so a failed write has to clear the folder itself before the
        // error goes on.
        dir.remove();
        throw;
    }
    // Set last, so after an error the caller's string is unchanged. The pointer may be null when
    // the caller does not need the path.
    if (htmlPath)
        *htmlPath = path;
    return c.text;
}

// Writes Order.html straight into the folder itself, so a second call replaces the page of the
// first, whatever the order. The page stays there; nothing in this function removes it.
QString GetOOLOEmailTextInFolder(clsDataServer &data, long orderID, const QString &folder)
{
    const OrderConfirmation c = buildOrderConfirmation(data, orderID);
    const QDir base(baseFolder(folder));
    // The folder must already exist, as it is not created. Testing it first gives an error about
    // the folder and not about the file.
    if (!base.exists())
        throw DataServerError(err::ItemNotFound, clsDataServer::kSource,
                              QStringLiteral("Path not found: %1").arg(base.path()));
    writePage(base.filePath(QStringLiteral("Order.html")), c.html);
    return c.text;
}

} // namespace quiv::review
