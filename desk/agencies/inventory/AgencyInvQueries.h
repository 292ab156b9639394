#pragma once

#include "dataserver/ServersFwd.h"
#include "dataserver/Variant.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <array>
#include <optional>

// The statements of the agency inventory reports (tblAgencyInv, tblAgencyInvDet). Every value
// goes as a parameter; raise DataServerError.
namespace quiv::desk::agencies::inventory::queries {

struct Entry
{
    qint64 id = 0;
    QString text;
};

// The agency's name; empty when it is not on file.
QString agencyName(PgConnection &c, qint64 agencyID);
// "All ProductCat" (0) first, then the agency's categories that take part in inventory reports,
// by name.
QList<Entry> categories(PgConnection &c, qint64 agencyID);

struct Header
{
    qint64 id = 0;
    qint64 agencyID = 0;
    qint64 categoryID = 0;
    QString categoryName;
    QDateTime begin, end, reportDate, submitted; // invalid: none
    QString comment;
    bool closedToChanges = false;
    QString userName;
};
std::optional<Header> header(PgConnection &c, qint64 agencyInvID);

// The agency's report without a submission date; -1 when it has none.
qint64 findOpen(PgConnection &c, qint64 agencyID);

// The latest end date of the agency's reports in a category and the first report ending then.
struct Prior
{
    QDateTime end;
    qint64 id = 0;
};
std::optional<Prior> latest(PgConnection &c, qint64 agencyID, qint64 categoryID);

struct NewHeader
{
    qint64 agencyID = 0;
    qint64 categoryID = 0;
    QDateTime begin, end, reportDate;
    QString comment;
    QString userName;
};
// Inserts a header under the agency row's lock, so that an agency never gets two reports that
// are not submitted: its key, or 0 with openID set when the agency has one already (or -1 when
// the agency is not on file). Runs inside the caller's transaction.
qint64 insertHeader(PgConnection &c, const NewHeader &h, qint64 &openID);

// The lines of a new report: one per product the agency ordered with a pick-up in the period
// (cases received the ordered quantity, begin counts the prior report's ending counts when it
// had some), then one per further product the prior report still had; each part in product
// reference order. The number of lines of each part.
struct Built
{
    qint64 ordered = 0;
    qint64 carried = 0;
};
Built buildLines(PgConnection &c, qint64 agencyInvID, qint64 agencyID, qint64 categoryID,
                 qint64 priorID, const QDateTime &begin, const QDateTime &end);

// Row counts: 0 when the report is gone.
qint64 updateComment(PgConnection &c, qint64 agencyInvID, const QString &comment);
qint64 submit(PgConnection &c, qint64 agencyInvID, const QString &comment, const QString &userName,
              const QDateTime &when);
// Lines and header, in the caller's transaction.
void deleteReport(PgConnection &c, qint64 agencyInvID);

// ---- the lines grid

QString linesStatement(qint64 agencyInvID);
// Products the report may still take: active, not 'Food Box', of the category (0: any), ordered
// by the agency at some time, not on the report yet; by reference.
QList<Entry> productValueList(PgConnection &c, qint64 agencyID, qint64 categoryID,
                              qint64 agencyInvID);
// The pick list of every active product (first column ReturnID).
QString pickStatement();
// Gives a line another product; 0 when the line is gone. A product already on the report fails
// on the report's unique key.
qint64 setLineProduct(PgConnection &c, qint64 agencyInvDetID, qint64 productID);
bool productOnReport(PgConnection &c, qint64 agencyInvID, qint64 productID);
// One count or the comment of a line; the column is one of the seven editable ones.
qint64 setLineValue(PgConnection &c, qint64 agencyInvDetID, const QString &column,
                    const Variant &value);
qint64 deleteLine(PgConnection &c, qint64 agencyInvDetID);

// ---- the line editor

struct Product
{
    qint64 id = 0;
    QString ref, name, packing;
};
// The same products as productValueList, by name.
QList<Product> offeredProducts(PgConnection &c, qint64 agencyID, qint64 categoryID,
                               qint64 agencyInvID);
std::optional<Product> product(PgConnection &c, qint64 productID);
// The report's category; nothing when the report is not on file.
std::optional<qint64> reportCategory(PgConnection &c, qint64 agencyInvID);

struct Line
{
    qint64 productID = 0;
    QString productRef, productName, packing;
    std::array<Variant, 6> counts; // BeginCaseCount ... DamagedCount
    Variant comment;
};
std::optional<Line> line(PgConnection &c, qint64 agencyInvDetID);
// A new line of a report that is still on file: 0 rows when it is gone.
qint64 insertLine(PgConnection &c, qint64 agencyInvID, qint64 productID,
                  const std::array<int, 6> &counts, const QString &comment);
qint64 updateLine(PgConnection &c, qint64 agencyInvDetID, const std::array<int, 6> &counts,
                  const QString &comment);
// Whether the line has begin or received counts.
bool hasInventory(PgConnection &c, qint64 agencyInvDetID);

// The six count columns in the editor's order.
extern const std::array<const char *, 6> kCountColumns;

} // namespace quiv::desk::agencies::inventory::queries
