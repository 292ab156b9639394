/*
 * Holds the SQL behind agency inventory reports, with a header row in tblAgencyInv and its lines
 * in tblAgencyInvDet. A report begins with insertHeader, may be filled by buildLines from pick-ups
 * and the report found by latest, can then be edited line by line, and ends in submit or
 * deleteReport. Nothing is kept between calls, and no function here opens a transaction, so
 * callers must group the calls that belong together. The single-row updates return the number of
 * rows hit, which lets a caller notice a row that has gone.
 */
#include "desk/agencies/inventory/AgencyInvQueries.h"

#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"

namespace quiv::desk::agencies::inventory::queries {
namespace {

// Null or empty becomes an invalid QDateTime, the form in which a report holds a missing date.
QDateTime dateOf(const Variant &v) { return v.isNull() || v.isEmpty() ? QDateTime() : v.toDate(); }

// Products a report may still take (parameters: agency, category, report).
const char *const kOfferedWhere =
    "p.Inactive = 0 AND c.ProductCatName <> 'Food Box' "
    "AND ($2 = 0 OR p.ProductCatID = $2) "
    "AND EXISTS (SELECT 1 FROM tblOrderDet d JOIN tblOrder o ON o.OrderID = d.OrderID "
    "WHERE o.AgencyID = $1 AND d.ProductID = p.ProductID) "
    "AND NOT EXISTS (SELECT 1 FROM tblAgencyInvDet l WHERE l.AgencyInvID = $3 "
    "AND l.ProductID = p.ProductID)";

} // namespace

// The order is a contract: line() reads its counts, and insertLine and updateLine bind theirs, in
// this same sequence, so index 2 is CasesReceived throughout. setLineValue also uses the list as
// the set of count columns it may write.
const std::array<const char *, 6> kCountColumns{"BeginCaseCount",  "BeginUnitCount",
                                                "CasesReceived",   "EndingCaseCount",
                                                "EndingUnitCount", "DamagedCount"};

QString agencyName(PgConnection &c, qint64 agencyID)
{
    const Recordset r =
        c.query(QStringLiteral("SELECT AgencyName FROM tblAgency WHERE AgencyID = $1"), {agencyID});
    return r.eof() ? QString() : r.Fields(0).toString();
}

QList<Entry> categories(PgConnection &c, qint64 agencyID)
{
    // Id 0 is the choice of all categories; kOfferedWhere and buildLines test for 0 to skip their
    // category filter.
    QList<Entry> out{{0, QStringLiteral("All ProductCat")}};
    Recordset r =
        c.query(QStringLiteral("SELECT c.ProductCatID, c.ProductCatName FROM tblProductCat c "
                               "WHERE c.EnableAgencyInv <> 0 AND EXISTS (SELECT 1 FROM "
                               "tblAgencyXProdCat x WHERE x.AgencyID = $1 "
                               "AND x.ProductCatID = c.ProductCatID) ORDER BY c.ProductCatName"),
                {agencyID});
    for (; !r.eof(); r.MoveNext())
        out.append({r.Fields(0).toLong(), r.Fields(1).toString()});
    return out;
}

std::optional<Header> header(PgConnection &c, qint64 agencyInvID)
{
    // The LEFT JOIN keeps reports for category 0, which an inner join would lose when no category
    // row has that key. The CASE gives them the same name that categories() puts first in its
    // list.
    const Recordset r =
        c.query(QStringLiteral("SELECT i.AgencyInvID, i.AgencyID, i.ProductCatID, "
                               "CASE WHEN i.ProductCatID = 0 THEN 'All ProductCat' "
                               "ELSE c.ProductCatName END AS ProductCatName, i.BeginInvDate, "
                               "i.EndInvDate, i.ReportDate, i.DateSubmitted, i.Comment, "
                               "i.ClosedToChanges, i.Username FROM tblAgencyInv i "
                               "LEFT JOIN tblProductCat c ON c.ProductCatID = i.ProductCatID "
                               "WHERE i.AgencyInvID = $1"),
                {agencyInvID});
    if (r.eof())
        return std::nullopt;
    Header h;
    h.id = r.Fields("AgencyInvID").toLong();
    h.agencyID = r.Fields("AgencyID").toLong();
    h.categoryID = r.Fields("ProductCatID").toLong();
    h.categoryName = r.Fields("ProductCatName").toString();
    h.begin = dateOf(r.Fields("BeginInvDate"));
    h.end = dateOf(r.Fields("EndInvDate"));
    h.reportDate = dateOf(r.Fields("ReportDate"));
    h.submitted = dateOf(r.Fields("DateSubmitted"));
    h.comment = r.Fields("Comment").toString();
    h.closedToChanges = r.Fields("ClosedToChanges").toLong() != 0;
    h.userName = r.Fields("Username").toString();
    return h;
}

// A report is open as long as DateSubmitted is null, whatever ClosedToChanges says. Category plays
// no part either, so one open report blocks the agency as a whole. With several open the lowest
// key wins, and -1 means none.
qint64 findOpen(PgConnection &c, qint64 agencyID)
{
    const Recordset r = c.query(QStringLiteral("SELECT AgencyInvID FROM tblAgencyInv "
                                               "WHERE AgencyID = $1 AND DateSubmitted IS NULL "
                                               "ORDER BY AgencyInvID LIMIT 1"),
                                {agencyID});
    return r.eof() ? -1 : r.Fields(0).toLong();
}

// The category must match exactly, so a report for all categories (0) is no predecessor for a
// single one. If two reports end at the same moment, the one with the lower key is taken.
std::optional<Prior> latest(PgConnection &c, qint64 agencyID, qint64 categoryID)
{
    const Recordset r = c.query(
        QStringLiteral("SELECT EndInvDate, AgencyInvID FROM tblAgencyInv WHERE AgencyID = $1 "
                       "AND ProductCatID = $2 AND EndInvDate IS NOT NULL "
                       "ORDER BY EndInvDate DESC, AgencyInvID LIMIT 1"),
        {agencyID, categoryID});
    if (r.eof())
        return std::nullopt;
    return Prior{r.Fields(0).toDate(), r.Fields(1).toLong()};
}

// Returns the new key, or 0 with the reason in openID: -1 if the agency does not exist, otherwise
// the key of the report still open. It must run inside a transaction, as addReport does through
// perform, or the row lock below ends with its own statement.
qint64 insertHeader(PgConnection &c, const NewHeader &h, qint64 &openID)
{
    openID = 0;
    // FOR UPDATE makes two workstations starting a report for one agency take turns. Under
    // PostgreSQL's default isolation the second waits here until the first commits, and findOpen
    // then sees the first one's header. Without the lock both could find nothing open and both
    // insert.
    const Recordset agency =
        c.query(QStringLiteral("SELECT AgencyID FROM tblAgency WHERE AgencyID = $1 FOR UPDATE"),
                {h.agencyID});
    if (agency.eof()) {
        openID = -1;
        return 0;
    }
    const qint64 open = findOpen(c, h.agencyID);
    if (open > 0) {
        openID = open;
        return 0;
    }
    const Recordset r =
        c.query(QStringLiteral("INSERT INTO tblAgencyInv (AgencyID, ProductCatID, BeginInvDate, "
                               "EndInvDate, ReportDate, ClosedToChanges, Comment, Username) "
                               "VALUES ($1, $2, $3, $4, $5, 1, $6, $7) RETURNING AgencyInvID"),
                {h.agencyID, h.categoryID, Variant::dateOrNull(h.begin), Variant::dateOrNull(h.end),
                 Variant::dateOrNull(h.reportDate), Variant(h.comment), Variant(h.userName)});
    return r.Fields(0).toLong();
}

// Works in two passes, ordered products first and leftovers second. The order matters, since the
// second pass skips products that already have a line.
Built buildLines(PgConnection &c, qint64 agencyInvID, qint64 agencyID, qint64 categoryID,
                 qint64 priorID, const QDateTime &begin, const QDateTime &end)
{
    Built b;
    // Sums the agency's pick-ups between begin and end, both included, by product, and takes the
    // opening stock from the previous report's closing counts. Orders of 3 and 5 cases, with 2
    // cases and 4 units left last time, give CasesReceived 8, BeginCaseCount 2 and BeginUnitCount
    // 4. The LEFT JOIN keeps products with no earlier stock, which open at 0.
    b.ordered = c.execute(
        QStringLiteral(
            "INSERT INTO tblAgencyInvDet (AgencyInvID, ProductID, CasesReceived, "
            "BeginCaseCount, BeginUnitCount) "
            "SELECT $1::integer, o.ProductID, o.Quantity, COALESCE(p.EndingCaseCount, 0), "
            "COALESCE(p.EndingUnitCount, 0) FROM ("
            "SELECT d.ProductID, pr.ProductRef, SUM(d.Quantity) AS Quantity FROM tblOrder h "
            "JOIN tblOrderDet d ON d.OrderID = h.OrderID "
            "JOIN tblProduct pr ON pr.ProductID = d.ProductID "
            "JOIN tblProductCat pc ON pc.ProductCatID = pr.ProductCatID "
            "WHERE h.AgencyID = $2 AND h.PickUpDate BETWEEN $4 AND $5 AND d.Quantity > 0 "
            "AND ($3 = 0 OR pr.ProductCatID = $3) "
            "GROUP BY d.ProductID, pr.ProductRef) o "
            "LEFT JOIN tblAgencyInvDet p ON $6 > 0 AND p.AgencyInvID = $6 "
            "AND p.ProductID = o.ProductID "
            "AND (p.EndingCaseCount > 0 OR p.EndingUnitCount > 0) "
            "ORDER BY o.ProductRef, o.ProductID"),
        {agencyInvID, agencyID, categoryID, Variant(begin), Variant(end), priorID});
    if (priorID <= 0)
        return b;
    // Brings over products that had stock left but got no line above: 0 cases and 6 units left
    // become opening counts of 0 and 6, with CasesReceived not set. The category is not tested, so
    // priorID has to be a report of the same category, as latest() finds it.
    b.carried = c.execute(
        QStringLiteral("INSERT INTO tblAgencyInvDet (AgencyInvID, ProductID, BeginCaseCount, "
                       "BeginUnitCount) "
                       "SELECT $1::integer, p.ProductID, COALESCE(l.EndingCaseCount, 0), "
                       "COALESCE(l.EndingUnitCount, 0) FROM tblAgencyInvDet l "
                       "JOIN tblProduct p ON p.ProductID = l.ProductID "
                       "JOIN tblProductCat pc ON pc.ProductCatID = p.ProductCatID "
                       "WHERE l.AgencyInvID = $2 "
                       "AND (l.EndingCaseCount > 0 OR l.EndingUnitCount > 0) "
                       "AND NOT EXISTS (SELECT 1 FROM tblAgencyInvDet n WHERE n.AgencyInvID = $1 "
                       "AND n.ProductID = l.ProductID) ORDER BY p.ProductRef, p.ProductID"),
        {agencyInvID, priorID});
    return b;
}

qint64 updateComment(PgConnection &c, qint64 agencyInvID, const QString &comment)
{
    return c.execute(QStringLiteral("UPDATE tblAgencyInv SET Comment = $2 WHERE AgencyInvID = $1"),
                     {agencyInvID, Variant(comment)});
}

// Setting DateSubmitted is what ends the open state, as findOpen then passes over the report.
// ClosedToChanges is left as it is, and Username is overwritten with the submitting user.
qint64 submit(PgConnection &c, qint64 agencyInvID, const QString &comment, const QString &userName,
              const QDateTime &when)
{
    return c.execute(QStringLiteral("UPDATE tblAgencyInv SET DateSubmitted = $2, Comment = $3, "
                                    "Username = $4 WHERE AgencyInvID = $1"),
                     {agencyInvID, Variant(when), Variant(comment), Variant(userName)});
}

// Lines go before their header, so no line is left pointing at a missing report. The two
// statements need a common transaction, which cmdAction_Click provides through perform.
void deleteReport(PgConnection &c, qint64 agencyInvID)
{
    c.execute(QStringLiteral("DELETE FROM tblAgencyInvDet WHERE AgencyInvID = $1"), {agencyInvID});
    c.execute(QStringLiteral("DELETE FROM tblAgencyInv WHERE AgencyInvID = $1"), {agencyInvID});
}

// Returns finished SQL text without bind parameters, so the key is written into it as a number.
// Key 42 gives "= 42 ORDER BY", while key 0 gives "= 0 AND FALSE ORDER BY" and yields no rows.
QString linesStatement(qint64 agencyInvID)
{
    return QStringLiteral(
               "SELECT tblAgencyInvDet.AgencyInvDetID, tblAgencyInvDet.AgencyInvID, "
               "tblAgencyInvDet.ProductID, tblProduct.ProductRef AS \"Product Ref\", "
               "tblProduct.ProductName, tblAgencyInvDet.BeginCaseCount, "
               "tblAgencyInvDet.BeginUnitCount, tblAgencyInvDet.CasesReceived, "
               "tblAgencyInvDet.EndingCaseCount, tblAgencyInvDet.EndingUnitCount, "
               "tblAgencyInvDet.DamagedCount, tblAgencyInvDet.Comment FROM tblAgencyInvDet "
               "JOIN tblAgencyInv ON tblAgencyInv.AgencyInvID = tblAgencyInvDet.AgencyInvID "
               "JOIN tblProduct ON tblProduct.ProductID = tblAgencyInvDet.ProductID "
               "WHERE tblAgencyInvDet.AgencyInvID = ")
           // A report not stored yet has no lines (keys of lost lines may be 0).
           + (agencyInvID > 0 ? sql::number(agencyInvID) : QStringLiteral("0 AND FALSE"))
           + QStringLiteral(" ORDER BY tblAgencyInvDet.AgencyInvDetID");
}

// Products already on the report are left out, so the product of an existing line is not in the
// list either.
QList<Entry> productValueList(PgConnection &c, qint64 agencyID, qint64 categoryID,
                              qint64 agencyInvID)
{
    QList<Entry> out;
    // kOfferedWhere uses the aliases p and c and the parameters $1 to $3, so a query built on it
    // must define both tables under these names and bind agency, category and report in that
    // order.
    Recordset r =
        c.query(QStringLiteral("SELECT p.ProductID, p.ProductRef FROM tblProduct p "
                               "JOIN tblProductCat c ON c.ProductCatID = p.ProductCatID "
                               "WHERE ")
                    + QLatin1String(kOfferedWhere) + QStringLiteral(" ORDER BY p.ProductRef"),
                {agencyID, categoryID, agencyInvID});
    for (; !r.eof(); r.MoveNext())
        out.append({r.Fields(0).toLong(), r.Fields(1).toString()});
    return out;
}

// Wider than kOfferedWhere: it also lists active products the agency never ordered and ones
// already on the report, so a caller that wants no duplicates has to ask productOnReport.
QString pickStatement()
{
    return QStringLiteral("SELECT p.ProductID AS ReturnID, p.ProductRef, p.ProductName, "
                          "c.ProductCatName FROM tblProduct p JOIN tblProductCat c "
                          "ON c.ProductCatID = p.ProductCatID WHERE p.Inactive = 0 "
                          "ORDER BY p.ProductRef");
}

qint64 setLineProduct(PgConnection &c, qint64 agencyInvDetID, qint64 productID)
{
    return c.execute(
        QStringLiteral("UPDATE tblAgencyInvDet SET ProductID = $2 WHERE AgencyInvDetID = $1"),
        {agencyInvDetID, productID});
}

bool productOnReport(PgConnection &c, qint64 agencyInvID, qint64 productID)
{
    return !c.query(QStringLiteral("SELECT 1 FROM tblAgencyInvDet WHERE AgencyInvID = $1 "
                                   "AND ProductID = $2"),
                    {agencyInvID, productID})
                .eof();
}

// A column name cannot be a bind parameter, so it goes into the SQL text, after being swapped for
// a spelling held in this code. "endingcasecount" becomes EndingCaseCount; ProductID matches
// nothing and throws before a statement is run.
qint64 setLineValue(PgConnection &c, qint64 agencyInvDetID, const QString &column,
                    const Variant &value)
{
    // The column name is one of ours, never the user's text.
    QString name;
    for (const char *count : kCountColumns)
        if (column.compare(QLatin1String(count), Qt::CaseInsensitive) == 0)
            name = QLatin1String(count);
    if (column.compare(QLatin1String("Comment"), Qt::CaseInsensitive) == 0)
        name = QStringLiteral("Comment");
    if (name.isEmpty())
        throw DataServerError(0, QStringLiteral("AgencyInventory"),
                              QStringLiteral("The column %1 cannot be changed.").arg(column));
    return c.execute(
        QStringLiteral("UPDATE tblAgencyInvDet SET %1 = $2 WHERE AgencyInvDetID = $1").arg(name),
        {agencyInvDetID, value});
}

qint64 deleteLine(PgConnection &c, qint64 agencyInvDetID)
{
    return c.execute(QStringLiteral("DELETE FROM tblAgencyInvDet WHERE AgencyInvDetID = $1"),
                     {agencyInvDetID});
}

// Same rule as productValueList, but sorted by name and with the packing.
QList<Product> offeredProducts(PgConnection &c, qint64 agencyID, qint64 categoryID,
                               qint64 agencyInvID)
{
    QList<Product> out;
    Recordset r = c.query(QStringLiteral("SELECT p.ProductID, p.ProductRef, p.ProductName, "
                                         "p.Packing FROM tblProduct p JOIN tblProductCat c "
                                         "ON c.ProductCatID = p.ProductCatID WHERE ")
                              + QLatin1String(kOfferedWhere)
                              + QStringLiteral(" ORDER BY p.ProductName, p.ProductRef"),
                          {agencyID, categoryID, agencyInvID});
    for (; !r.eof(); r.MoveNext())
        out.append({r.Fields(0).toLong(), r.Fields(1).toString(), r.Fields(2).toString(),
                    r.Fields(3).toString()});
    return out;
}

std::optional<Product> product(PgConnection &c, qint64 productID)
{
    const Recordset r = c.query(QStringLiteral("SELECT ProductID, ProductRef, ProductName, "
                                               "Packing FROM tblProduct WHERE ProductID = $1"),
                                {productID});
    if (r.eof())
        return std::nullopt;
    return Product{r.Fields(0).toLong(), r.Fields(1).toString(), r.Fields(2).toString(),
                   r.Fields(3).toString()};
}

// No value means the report is gone; 0 is a valid answer and means all categories.
std::optional<qint64> reportCategory(PgConnection &c, qint64 agencyInvID)
{
    const Recordset r =
        c.query(QStringLiteral("SELECT ProductCatID FROM tblAgencyInv WHERE AgencyInvID = $1"),
                {agencyInvID});
    if (r.eof())
        return std::nullopt;
    return r.Fields(0).toLong();
}

// The inner join means that a line whose product row is missing gives no value, just like a
// missing line.
std::optional<Line> line(PgConnection &c, qint64 agencyInvDetID)
{
    const Recordset r = c.query(
        QStringLiteral("SELECT l.ProductID, p.ProductRef, p.ProductName, p.Packing, "
                       "l.BeginCaseCount, l.BeginUnitCount, l.CasesReceived, l.EndingCaseCount, "
                       "l.EndingUnitCount, l.DamagedCount, l.Comment FROM tblAgencyInvDet l "
                       "JOIN tblProduct p ON p.ProductID = l.ProductID "
                       "WHERE l.AgencyInvDetID = $1"),
        {agencyInvDetID});
    if (r.eof())
        return std::nullopt;
    Line l;
    l.productID = r.Fields(0).toLong();
    l.productRef = r.Fields(1).toString();
    l.productName = r.Fields(2).toString();
    l.packing = r.Fields(3).toString();
    // Fields 4 to 9 are the six counts: counts[0] takes field 4, BeginCaseCount, and counts[5]
    // takes field 9, DamagedCount. A column added before them in the SELECT shifts this offset and
    // the comment's index 10.
    for (int i = 0; i < 6; ++i)
        l.counts[size_t(i)] = r.Fields(4 + i);
    l.comment = r.Fields(10);
    return l;
}

// Inserts through a SELECT with WHERE EXISTS, so a report deleted meanwhile gives 0 rows and not
// an orphan line. The casts fix the type of each parameter in the SELECT list.
qint64 insertLine(PgConnection &c, qint64 agencyInvID, qint64 productID,
                  const std::array<int, 6> &counts, const QString &comment)
{
    return c.execute(
        QStringLiteral("INSERT INTO tblAgencyInvDet (AgencyInvID, ProductID, BeginCaseCount, "
                       "BeginUnitCount, CasesReceived, EndingCaseCount, EndingUnitCount, "
                       "DamagedCount, Comment) SELECT $1::integer, $2::integer, $3::integer, "
                       "$4::integer, $5::integer, $6::integer, $7::integer, $8::integer, $9::text "
                       "WHERE EXISTS (SELECT 1 FROM tblAgencyInv WHERE AgencyInvID = $1)"),
        {agencyInvID, productID, counts[0], counts[1], counts[2], counts[3], counts[4], counts[5],
         Variant(comment)});
}

// counts[0] is bound to $2 here but to $3 in insertLine, which also takes the report and the
// product. This statement changes neither of those.
qint64 updateLine(PgConnection &c, qint64 agencyInvDetID, const std::array<int, 6> &counts,
                  const QString &comment)
{
    return c.execute(
        QStringLiteral("UPDATE tblAgencyInvDet SET BeginCaseCount = $2, BeginUnitCount = $3, "
                       "CasesReceived = $4, EndingCaseCount = $5, EndingUnitCount = $6, "
                       "DamagedCount = $7, Comment = $8 WHERE AgencyInvDetID = $1"),
        {agencyInvDetID, counts[0], counts[1], counts[2], counts[3], counts[4], counts[5],
         Variant(comment)});
}

// True if the line has opening stock or cases received, with null read as 0. Ending and damaged
// counts are not looked at, so a line whose only count is an EndingCaseCount of 5 gives false.
bool hasInventory(PgConnection &c, qint64 agencyInvDetID)
{
    return !c.query(QStringLiteral("SELECT AgencyInvDetID FROM tblAgencyInvDet "
                                   "WHERE AgencyInvDetID = $1 AND (COALESCE(BeginCaseCount, 0) "
                                   "<> 0 OR COALESCE(BeginUnitCount, 0) <> 0 "
                                   "OR COALESCE(CasesReceived, 0) <> 0)"),
                    {agencyInvDetID})
                .eof();
}

} // namespace quiv::desk::agencies::inventory::queries
