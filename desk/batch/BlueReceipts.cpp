/*
 * Writes the unsent blue-receipt lines of a date range to a comma-separated text file, marks them
 * sent and offers to mail the file. Send_BlueReceiptsFile leads through it: settings, date bounds,
 * a claim against other workstations, a donor check, a printed report for the user to approve, the
 * selection and its checks, the file, the marking and the mail. The donor check and the file's
 * selection share kBase and kBaseWhere, so both apply the same conditions. Fields are written
 * without quotes, which is why the text helpers take commas and control characters out of names.
 */
#include "desk/batch/BlueReceipts.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/stock/ReceiptLineUpkeep.h"
#include "desk/batch/BatchQueries.h"
#include "desk/batch/BatchRun.h"
#include "desk/batch/OrderRunQueries.h"
#include "desk/common/Access.h"
#include "desk/common/Desktop.h"
#include "desk/lists/SearchLogic.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/settings/Paths.h"
#include "platform/text/TextFormats.h"

#include <QDir>
#include <QSaveFile>
#include <QStringEncoder>

#include <optional>

namespace quiv::desk::batch {
namespace {

using Icon = Dialogs::Icon;

PgConnection &conn(const BatchServices &s) { return s.common().dataServer().connection(); }

// The lines of the national network's receipts: receipts and debit memos of the receipt types
// that get blue receipts, with the storage code of the product; $1 and $2 the date bounds.
const QString kBase = QStringLiteral(
    " FROM tblLogDet INNER JOIN tblLog ON tblLogDet.LogID = tblLog.LogID "
    "INNER JOIN tblDonor ON tblLog.DonorID = tblDonor.DonorID "
    "INNER JOIN tblProduct ON tblLogDet.ProductID = tblProduct.ProductID "
    "INNER JOIN tblReceiptType ON tblLog.ReceiptTypeID = tblReceiptType.ReceiptTypeID "
    "INNER JOIN tblWarehouse ON tblLog.WarehouseID = tblWarehouse.WarehouseID "
    "INNER JOIN tblCode ON tblProduct.StorageID = tblCode.CodeID ");
// A null bound switches its own condition off, so with $1 null and $2 given only the upper limit
// applies. BlueToA2H = 0 is what makes a line count as unsent. The text starts and ends with a
// blank because the callers append further SQL directly to it.
const QString kBaseWhere = QStringLiteral(
    " tblCode.CodeTypeID = 'PrStr' AND tblReceiptType.GetsBlueReceipt <> 0 "
    "AND (tblLog.LogType = 'Receipt' OR tblLog.LogType = 'DebitMemo') "
    "AND tblLogDet.QuantityReceived <> 0 AND tblLogDet.BlueToA2H = 0 "
    "AND (CAST($1 AS timestamp) IS NULL OR tblLogDet.ReceivedDate >= CAST($1 AS timestamp)) "
    "AND (CAST($2 AS timestamp) IS NULL OR tblLogDet.ReceivedDate <= CAST($2 AS timestamp)) ");

// The header line: 70 names, the first empty and two with a leading blank, as the network
// expects them.
QString headerLine()
{
    // The columns are 18 leading ones, 8 item groups of 6 and 4 closing ones: 18 + 48 + 4 = 70.
    // Send_BlueReceiptsFile fills its lines by position, so a change here needs the same change
    // there.
    QString line = QStringLiteral(",A2HAffiliateID,UserName,Title,Email,Donor No.,"
                                  "Parent Donor No,Whse Code,OnTruck,Whse Name,Whse Addr,"
                                  "Whse Addr2,Whse city, Whse State, Whse Zip,Whse Contact,"
                                  "Shpt. No.,Sent Rcpt,");
    for (int i = 0; i < 4; ++i)
        line += QStringLiteral("Item,Descr,Units,Pounds,Handling,Date,"
                               "Item,Descr,Units,Pounds,Handling,Date,");
    return line + QStringLiteral("UTotal,PTotal,FullDate,UniqueID");
}

// One line of the file as it stands, ended by CR LF, in the single-byte code page the network
// reads.
void writeLine(QIODevice &out, const QString &line)
{
    // A character outside Latin-1 comes out as a question mark, still one byte, so the columns are
    // not disturbed.
    QStringEncoder latin1(QStringEncoder::Latin1);
    const QByteArray bytes = latin1.encode(line + QStringLiteral("\r\n"));
    if (out.write(bytes) != bytes.size())
        throw DataServerError(err::InvalidProcedureCall, QStringLiteral("Send_BlueReceiptsFile"),
                              out.errorString());
}

// The folder the file goes to: the report folder, or the user's folder when none is set up.
QString fileFolder(const common::Services &c)
{
    const QString reports = paths::storedFolder(c.reportsPath);
    return reports.isEmpty() ? common::Get_UserFolder(c.userName) : reports;
}

// A date bound as the user typed it: empty for none, "X" to leave; asked again otherwise.
enum class Bound { Given, None, Exit };
// Only a capital X with nothing around it leaves; blanks alone count as no bound. The typed text
// goes back as entered, since the second prompt quotes it, and date is meaningful only with Given.
Bound askBound(Dialogs &dlg, const QString &title, const QString &prompt, QString &typed,
               QDate &date)
{
    for (;;) {
        typed = dlg.input(prompt, title);
        if (typed == QLatin1String("X"))
            return Bound::Exit;
        if (typed.trimmed().isEmpty())
            return Bound::None;
        date = lists::SearchLogic::parseDate(typed.trimmed());
        if (date.isValid())
            return Bound::Given;
    }
}

QString textOf(const Recordset &r, const char *column)
{
    return r.Fields(QLatin1String(column)).toString();
}

QString numberText(const Variant &v)
{
    // A missing value leaves the field blank, unlike the unused item groups, whose units and
    // pounds are filled with 0.
    if (v.isNull() || v.isEmpty())
        return {};
    return text::plainNumber(v.toDouble());
}

// One line of the file while it is being gathered. With its leading columns in place, fields holds
// 18 + 6 * groups entries; an empty fields means that the leading columns are still to be written.
struct FileLine
{
    QStringList fields;
    int groups = 0;
};

} // namespace

// A comma inside a field would shift the columns after it, so "Beans, dried" becomes "Beans.
// dried".
QString withoutCommas(const QString &text)
{
    QString out = text;
    return out.replace(QLatin1Char(','), QLatin1Char('.'));
}

// Control characters and apostrophes are dropped and commas turn into points: "Kid's Mix, 12oz"
// becomes "Kids Mix. 12oz".
QString descriptionField(const QString &productName)
{
    return withoutCommas(Strip_ControlChars(productName, false).remove(QLatin1Char('\'')));
}

// Characters below 32 are dropped, not replaced by a blank, so "A", tab, "B" gives "AB". Without
// keepLineBreaks the CR and LF go too; left in a name, they would split a line of the file in two.
QString Strip_ControlChars(const QString &text, bool keepLineBreaks)
{
    QString out;
    out.reserve(text.size());
    for (const QChar ch : text) {
        const bool lineBreak = ch == QLatin1Char('\r') || ch == QLatin1Char('\n');
        if (ch.unicode() >= 32 || (keepLineBreaks && lineBreak))
            out.append(ch);
    }
    return out;
}

// Turns the two leading digits of a category name into the item code: "03" gives codes[2], BEV,
// and "31" the last entry, PREPERISH. "00", "32" and anything not starting with two digits give an
// empty code.
QString itemCode(const QString &faType)
{
    static const char *const codes[] = {
        "NF",    "BABY",  "BEV",   "BP",    "CEREAL", "MEAL",    "DAIRY",    "DSRT",
        "DRESS", "FRUIT", "GRAIN", "HBC",   "CLEAN",  "JUICE",   "MEAT",     "MIX",
        "NDP",   "NUTRI", "PHSE",  "PPERS", "PASTA",  "PET",     "PRO",      "RICE",
        "SNACK", "COND",  "VEG",   "FRESH", "DOUGH",  "SALVAGE", "PREPERISH"};
    // The two characters as they stand: " 3" or "3a" is no category of the table.
    const QString two = faType.left(2);
    // Tested before toInt(), which would also read "+3" or " 3" as 3.
    const auto digit = [](QChar ch) { return ch >= QLatin1Char('0') && ch <= QLatin1Char('9'); };
    if (two.size() != 2 || !digit(two.at(0)) || !digit(two.at(1)))
        return {};
    const int n = two.toInt();
    // The upper limit is the number of entries in codes and guards the index below. The check of
    // FAType in Send_BlueReceiptsFile uses the same 31, so a longer table needs both changed.
    if (n < 1 || n > 31)
        return {};
    return QLatin1String(codes[n - 1]);
}

// A return before the file is written leaves the receipt lines unmarked, so the user can back out
// at any question up to the approval of the report and start again later.
void Send_BlueReceiptsFile(const BatchServices &s)
{
    const common::Services &c = s.common();
    Dialogs &dlg = c.dlg();
    if (!dlg.askYesNo(QStringLiteral("Do you want to create the file for Blue Receipts to send "
                                     "to FA?")))
        return;
    PgConnection &db = conn(s);
    const Recordset fb = queries::settings(db);
    // A missing settings row is treated like blank settings and ends in the same messages.
    const QString affiliate = fb.eof() ? QString() : textOf(fb, "A2HAffiliate").trimmed();
    const QString mailTo = fb.eof() ? QString() : textOf(fb, "EmailBlueToA2H").trimmed();
    if (affiliate.isEmpty()) {
        dlg.inform(QStringLiteral("Please fill in an FA Affiliate ID in the QAC and restart "
                                  "Orvindale!"),
                   {}, Icon::Warning);
        return;
    }
    if (mailTo.isEmpty()) {
        dlg.inform(QStringLiteral("Please fill in the Blue To FA Email in the QAC and restart "
                                  "Orvindale!"),
                   {}, Icon::Warning);
        return;
    }
    QString beginTyped;
    QString endTyped;
    QDate begin;
    QDate end;
    const Bound b = askBound(dlg, QStringLiteral("Blue To FA Begin Date"),
                             QStringLiteral("Enter the Beginning Receipt Date for receipts you "
                                            "wish to include. Leave blank to send all receipts "
                                            "that have not been sent. Enter X to exit this "
                                            "action."),
                             beginTyped, begin);
    if (b == Bound::Exit)
        return;
    const Bound e = askBound(dlg, QStringLiteral("Blue To FA End Date"),
                             QStringLiteral("Enter the Ending Receipt Date for receipts you wish "
                                            "to include. Leave blank to send all receipts after ")
                                 + (b == Bound::Given ? beginTyped : QString())
                                 + QStringLiteral(". Enter X to exit this action."),
                             endTyped, end);
    if (e == Bound::Exit)
        return;
    // The lower bound is midnight at the start of the day, so receipts of the begin date itself
    // are included. Without a date the parameter is null, which kBaseWhere reads as no limit.
    const Variant low = b == Bound::Given ? Variant(begin.startOfDay()) : Variant::null();
    // The file's upper bound is 23:59:00 of the end date.
    const Variant high =
        e == Bound::Given ? Variant(QDateTime(end, QTime(23, 59, 0))) : Variant::null();

    // One workstation at a time: two at once would send the same lines twice.
    const ItemClaim claim(db, QStringLiteral("BlueReceiptsFile"), 1);
    // The claim is held until this function returns, through the report, the questions and the
    // mail. The key is a fixed 1 because the file as a whole is claimed, not a record.
    if (!claim.held()) {
        dlg.inform(QStringLiteral("Another workstation is making the Blue Receipts file. Please "
                                  "try again when it is done."),
                   QStringLiteral("Blue Receipts to FA"), Icon::Information);
        return;
    }
    // The left join leaves FADonorName null when the donor's ID has no match in tblFADonor, and
    // also when the donor has no ID at all. LIMIT 1 is enough, as one such donor ends the run; the
    // message names the first by receipt reference.
    const Recordset donors = db.query(
        QStringLiteral("SELECT tblDonor.DonorRef, tblDonor.ASHDonorID") + kBase
            + QStringLiteral("LEFT JOIN tblFADonor ON tblDonor.ASHDonorID = tblFADonor.FADonorRef "
                             "WHERE")
            + kBaseWhere
            + QStringLiteral("AND tblFADonor.FADonorName IS NULL "
                             "ORDER BY tblLog.LogRef, tblProduct.ProductRef LIMIT 1"),
        {low, high});
    if (!donors.eof()) {
        dlg.inform(QStringLiteral("Donor ") + textOf(donors, "DonorRef")
                       + QStringLiteral(" does not have a valid Feeding America Donor ID!"),
                   {}, Icon::None);
        return;
    }
    QStringList bounds;
    if (b == Bound::Given)
        bounds << QStringLiteral("{tblLogDet.ReceivedDate} >= #") + text::usDate(begin)
                      + QLatin1Char('#');
    if (e == Bound::Given)
        bounds << QStringLiteral("{tblLogDet.ReceivedDate} <= #") + text::usDate(end)
                      + QLatin1Char('#');
    // The report is printed before anything is written, and the run goes on only if it was printed
    // and the user then approves it.
    if (!s.print(QStringLiteral("rptSHBlueReceiptDetail.rpt"),
                 bounds.join(QStringLiteral(" AND "))))
        return;
    if (!dlg.askYesNo(QStringLiteral("Is the report correct so the file can be sent?"),
                      QStringLiteral("Blue Receipts to FA")))
        return;
    // Taken once, so that the file name and the date column of the lines agree even when the run
    // passes midnight.
    const QDateTime stamp = s.currentTime();
    const QString folder = fileFolder(c);
    const QString path = QDir(folder).filePath(affiliate + QLatin1Char('-')
                                               + stamp.toString(QStringLiteral("yyyyMMddHHmmss"))
                                               + QStringLiteral(".txt"));

    // The lines of the range with their national category, and in the same snapshot those
    // whose product has none: they are not in the file, yet they are marked sent with the rest.
    Recordset rows = db.query(
        QStringLiteral(
            "SELECT tblLogDet.LogID, tblLogDet.ProductID, tblLogDet.ProductCatID, "
            "tblCode_1.CodeID IS NOT NULL AS InFile, "
            "tblDonor.DonorRef, tblDonor.ASHDonorID, tblCode_1.CodeName AS FAType, "
            "(CASE WHEN tblLog.DeliveryStatusID = 'Pickup' THEN 0 ELSE 1 END) AS OnTruck, "
            "COALESCE(tblDonor.DonorName, '') AS WarehouseName, "
            "COALESCE(tblDonor.Addr1, '') AS Addr1, "
            "(CASE WHEN tblLog.DeliveryStatusID = 'Pickup' THEN '' ELSE 'Truck Delivery' END) "
            "AS Addr2, COALESCE(tblDonor.City, '') AS City, COALESCE(tblDonor.State, '') AS State, "
            "COALESCE(tblDonor.Zip, '') AS Zip, "
            "(CASE WHEN tblLog.LogType = 'Receipt' THEN tblLog.LogRef "
            "ELSE tblLog.InternalLogRef END) AS LogRef, tblProduct.ProductRef, "
            "tblProduct.ProductName, tblLogDet.QuantityReceived, "
            "tblLogDet.ReceivedWeight AS SumWeight, "
            "(CASE WHEN tblCode.CodeName ILIKE 'Ref%' THEN 'Refrig' ELSE tblCode.CodeName END) "
            "AS Storage, tblLogDet.ReceivedDate")
            + kBase
            + QStringLiteral("LEFT JOIN tblCode AS tblCode_1 ON tblCode_1.CodeID = "
                             "tblProduct.SecHarvType AND tblCode_1.CodeTypeID = 'PrSecHar' WHERE")
            + kBaseWhere
            + QStringLiteral("ORDER BY tblLog.LogType, 15 /* LogRef */, tblProduct.ProductRef"),
        {low, high});
    // Reads the row the cursor stands on, so it is valid only inside a loop over rows. It is true
    // when the product has a 'PrSecHar' code.
    const auto inFile = [&] { return rows.Fields(QStringLiteral("InFile")).toBool(); };
    bool any = false;
    // The cursor has moved past the row that was found by the time this loop ends, which is why
    // the loops below begin with MoveFirst().
    for (rows.MoveFirst(); !rows.eof() && !any; rows.MoveNext())
        any = inFile();
    // Lines without a national category do not make a file by themselves: when the range holds
    // nothing else, the run ends here and they stay unmarked.
    if (!any) {
        dlg.inform(QStringLiteral("There are no receipts to send!"), {}, Icon::Warning);
        return;
    }
    // Every row is checked before anything is written.
    for (rows.MoveFirst(); !rows.eof(); rows.MoveNext()) {
        const Variant type = rows.Fields(QStringLiteral("FAType"));
        // The comparison is by characters, not by number: "07" lies between "00" and "31", while
        // "45" and an empty name fall outside and end the run. A null name is let through.
        const QString two = type.isNull() ? QString() : type.toString().left(2);
        if (inFile() && !type.isNull()
            && (two < QLatin1String("00") || two > QLatin1String("31"))) {
            dlg.inform(QStringLiteral("The FAType for Product ") + textOf(rows, "ProductRef")
                           + QLatin1Char('-') + textOf(rows, "ProductName")
                           + QStringLiteral(" is invalid!"),
                       {}, Icon::Warning);
            return;
        }
    }
    // The donor check above ran before the report and the questions; this one looks at the very
    // rows that go into the file.
    for (rows.MoveFirst(); !rows.eof(); rows.MoveNext())
        if (inFile() && textOf(rows, "ASHDonorID").isEmpty()) {
            dlg.inform(QStringLiteral("There is no FA Donor ID for Donor ")
                           + textOf(rows, "DonorRef") + QLatin1Char('!'),
                       {}, Icon::Warning);
            return;
        }

    // Three parallel lists: the same index in each gives the key of one receipt line. They are
    // filled together for every row of the selection, before the rows outside the file are
    // skipped, and are what gets marked sent.
    QList<qint64> logIDs;
    QList<qint64> productIDs;
    QList<qint64> categoryIDs;
    c.setPointer(true);
    try {
        // QSaveFile writes to a temporary file and puts it under its name at commit(), so an
        // exception on the way leaves no half-written file at path. The folder has to exist before
        // open(), hence mkpath() first.
        QSaveFile file(path);
        if (!QDir().mkpath(folder) || !file.open(QIODevice::WriteOnly))
            throw DataServerError(
                err::InvalidProcedureCall, QStringLiteral("Send_BlueReceiptsFile"),
                QStringLiteral("The file ") + path + QStringLiteral(" cannot be written: ")
                    + file.errorString());
        writeLine(file, headerLine());
        const QString today = text::usDate(stamp.date()) + QLatin1Char(' ');
        FileLine line;
        QString keptRef;
        // Completes the pending line and writes it. A line with 2 groups gets 6 empty ones, then
        // the four closing columns, of which only FullDate is filled, which makes 70 fields.
        // Resetting line makes the next row write the leading columns afresh.
        const auto finish = [&] {
            for (; line.groups < 8; ++line.groups)
                line.fields << QString() << QString() << QStringLiteral("0") << QStringLiteral("0")
                            << QString() << QString();
            line.fields << QString() << QString() << today << QString();
            writeLine(file, line.fields.join(QLatin1Char(',')));
            line = FileLine();
        };
        for (rows.MoveFirst(); !rows.eof(); rows.MoveNext()) {
            logIDs << rows.Fields(QStringLiteral("LogID")).toLong();
            productIDs << rows.Fields(QStringLiteral("ProductID")).toLong();
            categoryIDs << rows.Fields(QStringLiteral("ProductCatID")).toLong();
            if (!inFile())
                continue;
            const QString ref = textOf(rows, "LogRef");
            // A line of the file holds one receipt and at most 8 products: a receipt with 10
            // products gives a line of 8 groups and one of 2. This needs the rows of a receipt
            // next to each other, which the selection ensures by sorting on its 15th column,
            // LogRef; a column added before that one would shift the number.
            if (line.groups == 8 || (!keptRef.isEmpty() && keptRef != ref))
                finish();
            keptRef = ref;
            // The 18 leading columns come from the first row of the line. The blank entries hold
            // the places of columns that are not supplied, such as Title, Email and Whse Contact,
            // and must stay for the later ones to fall under their names.
            if (line.fields.isEmpty())
                line.fields << QString() << affiliate << c.userName << QString() << QString()
                            << textOf(rows, "ASHDonorID") << QString() << QString()
                            << QString::number(rows.Fields(QStringLiteral("OnTruck")).toLong())
                            << withoutCommas(
                                   Strip_ControlChars(textOf(rows, "WarehouseName"), false))
                            << withoutCommas(Strip_ControlChars(textOf(rows, "Addr1"), false))
                            << withoutCommas(textOf(rows, "Addr2"))
                            << withoutCommas(Strip_ControlChars(textOf(rows, "City"), false))
                            << textOf(rows, "State") << textOf(rows, "Zip") << QString()
                            << withoutCommas(ref) << QString();
            // Six fields in the order of the header's item group; the count after them must go up
            // once per group, as the padding and the limit of 8 rest on it.
            line.fields << itemCode(textOf(rows, "FAType"))
                        << descriptionField(textOf(rows, "ProductName"))
                        << numberText(rows.Fields(QStringLiteral("QuantityReceived")))
                        << numberText(rows.Fields(QStringLiteral("SumWeight")))
                        << withoutCommas(textOf(rows, "Storage"))
                        << text::usDateTime(rows.Fields(QStringLiteral("ReceivedDate")).toDate());
            ++line.groups;
        }
        // The last line is still pending when the rows run out. It has at least one group, since a
        // selection with nothing for the file returned earlier.
        finish();
        // The commit comes before the marking, so lines are not marked sent for a file that could
        // not be put in place.
        if (!file.commit())
            throw DataServerError(
                err::InvalidProcedureCall, QStringLiteral("Send_BlueReceiptsFile"),
                QStringLiteral("The file ") + path + QStringLiteral(" cannot be written: ")
                    + file.errorString());
        // The lines of the range as the file's selection found them are marked sent, those
        // without a national category too; a line received since then waits for the next file.
        perform(db, [&] { stock::markBlueReceiptsSent(db, logIDs, productIDs, categoryIDs); });
    } catch (const DataServerError &failure) {
        // The pointer is set back before the message, so that the user does not meet the dialog
        // with the busy pointer.
        c.setPointer(false);
        showError(dlg, failure, Icon::Critical, QStringLiteral("Error_Actions_BlueToA2H"));
        return;
    }
    c.setPointer(false);
    // The lines are already marked sent here. Declining the mail does not undo that; the file
    // stays in its folder.
    if (!dlg.askYesNo(QStringLiteral("Do you want to email the file for Blue Receipts to FA?"))) {
        dlg.inform(QStringLiteral("The Blue receipt file was not sent!"), {}, Icon::Warning);
        return;
    }
    // When no mail could be composed, the user is given the path and the address to send the file
    // by hand.
    if (!c.desk().composeMail({mailTo}, QStringLiteral("Blue Receipt File"),
                              QStringLiteral("Here are blue receipts"), {path})) {
        dlg.inform(QStringLiteral("You will need to email the \r\n") + path
                       + QStringLiteral("\r\n file to \r\n") + mailTo
                       + QStringLiteral(" manually."),
                   {}, Icon::None);
        return;
    }
    dlg.inform(QStringLiteral("Email Sent!"), {}, Icon::Warning);
    dlg.inform(QStringLiteral("Blue Receipts processing complete!"), {}, Icon::None);
}

} // namespace quiv::desk::batch
