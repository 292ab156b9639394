/*
 * Imports the portal's order files from a folder into the database and moves each one to the
 * processed subfolder. ProcessOrderFiles takes the files one at a time by name; ImportOrderFile
 * parses one with parseOrderFile, checks agency and products, and writes the order, its lines and
 * a record of the file in one perform() block. That record, the file's name and SHA-256, ties the
 * steps together: a file whose order was written but which was not moved is recognised at the next
 * run and only moved. A refused file stays where it is and ends the run.
 */
#include "console/maintenance/weborders/OrderFileImport.h"

#include "console/maintenance/weborders/WebOrderQueries.h"
#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/text/DateReading.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QStringList>

#include <filesystem>
#include <limits>
#include <optional>
#include <system_error>

namespace quiv::console::weborders {
namespace {

const QString kKeyword = QStringLiteral("PickupDate");
const QString kQuantity = QStringLiteral("Quantity=");
const QString kEmpty = QStringLiteral("This file is empty!");

// Windows-1252 at 0x80 to 0x9F; the five codes it leaves free stand for themselves, as the
// workstation's conversion gives them. Every other byte is the Latin-1 character of its code.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// A file's lines: CR LF, CR or LF ends one.
QStringList splitLines(const QString &text)
{
    // "A\r\nB" gives two lines, as the pair counts as one end, while "A\n\nB" gives three with an
    // empty one in the middle. A line end at the very end of the text adds no further line, and
    // empty text gives no lines at all.
    QStringList lines;
    QString current;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < text.size()
                && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            lines.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    if (!current.isEmpty())
        lines.append(current);
    return lines;
}

Refusal refused(const QString &detail, const QString &path)
{
    return {detail + QStringLiteral(" \r\nCould not process the file=") + path,
            Dialogs::Icon::Warning};
}

// The portal's forms of a pickup date: month/day/year or year-month-day, with an optional time
// of day, read as every date a file gives is (text::readDate). Read apart from any time zone: it
// is a wall-clock time.
std::optional<QDateTime> pickupDate(const QString &text)
{
    text::DateRule whole;
    whole.shortForms = false;
    const text::DateRead typed = text::readDate(text, whole);
    if (!typed.ok())
        return std::nullopt;
    // A date without a time of day counts as midnight. UTC has no daylight saving gaps, so each
    // time of day stays as it was written.
    return QDateTime(typed.date, typed.time.isValid() ? typed.time : QTime(0, 0), Qt::UTC);
}

// The text must be a number as a whole once its outer blanks are gone: "" and "1.5" give nothing.
// The range is that of int although the result is wider, so 2147483648 gives nothing either.
std::optional<qint64> wholeNumber(const QString &text)
{
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// A file moves by rename, which replaces one of the same name there.
void moveToProcessed(const QString &path, const QString &processed)
{
    const QString target = QDir(processed).filePath(QFileInfo(path).fileName());
    const std::filesystem::path from(QFile::encodeName(path).toStdString());
    const std::filesystem::path to(QFile::encodeName(target).toStdString());
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    // A rename cannot cross file systems, which happens when the subfolder is a mount of its own.
    // The file is then copied, and the source is removed only if the copy succeeded, so a failure
    // does not lose it.
    if (ec == std::errc::cross_device_link) {
        ec.clear();
        std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, ec);
        if (!ec)
            std::filesystem::remove(from, ec);
    }
    // The order is already in the database at this point. The next run finds the file's record and
    // tries only the move again.
    if (ec)
        throw ExchangeError(QStringLiteral("The order file %1 was imported but cannot be moved "
                                           "to %2: %3")
                                .arg(path, processed, QString::fromStdString(ec.message())));
}

} // namespace

QString orderFileText(const QByteArray &content)
{
    // Stateless: a character cut off at the end is no UTF-8 either.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // UTF-8 is tried first because text in a single-byte code page with characters above 0x7F is
    // rarely valid UTF-8, whereas the fallback accepts any bytes and could never report a
    // mismatch. Plain ASCII reads the same either way.
    QString text = utf8(content);
    if (!utf8.hasError())
        return text;
    text.clear();
    text.reserve(content.size());
    for (const char byte : content) {
        // char may be signed, so without the cast bytes from 0x80 up could turn negative and miss
        // the range test. Byte 0x85 takes entry 5 of the table, and 0xE9 becomes the character
        // U+00E9.
        const auto code = static_cast<unsigned char>(byte);
        text.append(QChar(code >= 0x80 && code < 0xA0 ? kCp1252High[code - 0x80] : char16_t(code)));
    }
    return text;
}

// Keeps blanks, slashes and the characters from "0" to "z", which include the colon and the equals
// sign; hyphens, full stops, commas, tabs and all non-ASCII characters are dropped. "AB-12
// PickupDate 2024-05-06" becomes "AB12 PickupDate 20240506".
QString CleanOrderText(const QString &text)
{
    QString kept;
    kept.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u' ' || u == u'/' || (u >= u'0' && u <= u'z'))
            kept.append(c);
    }
    return kept;
}

// Works on the bytes alone; path is used only in the refusal texts. On false, order may be partly
// filled and must not be used. The first faulty line ends the reading, so a refusal names just
// that one.
bool parseOrderFile(const QByteArray &content, const QString &path, OrderFile &order,
                    Refusal &refusal)
{
    order = {};
    const QStringList lines = splitLines(orderFileText(content));
    // A file of no bytes has no first line: as empty as one whose first line is.
    if (lines.isEmpty() || lines.first().isEmpty()) {
        refusal = {kEmpty, Dialogs::Icon::None};
        return false;
    }

    const QString header = lines.first().trimmed();
    const QString cleaned = CleanOrderText(header);
    // "A17 PickupDate 5/6/2024" has the keyword at 4, so the reference is "A17 " and the date is
    // read from what follows. The trailing blank is cut off later, in ImportOrderFile.
    const qsizetype at = cleaned.indexOf(kKeyword, 0, Qt::CaseInsensitive);
    if (at < 0) {
        // Without the keyword the whole cleaned line is the reference, and pickUp stays invalid,
        // which ImportOrderFile takes to mean today.
        order.agencyRef = cleaned;
    } else {
        order.agencyRef = cleaned.left(at);
        // The date as the portal wrote it, where the keyword stands in the line as it is; the
        // cleaned one, which has lost the hyphens of an ISO date, otherwise.
        const qsizetype rawAt = header.indexOf(kKeyword, 0, Qt::CaseInsensitive);
        std::optional<QDateTime> when;
        if (rawAt >= 0)
            when = pickupDate(header.mid(rawAt + kKeyword.size()));
        if (!when)
            when = pickupDate(cleaned.mid(at + kKeyword.size()));
        if (!when) {
            refusal = refused(QStringLiteral("The pickup date on line 1 is not a date "
                                             "(month/day/year or year-month-day, with an "
                                             "optional time)!"),
                              path);
            return false;
        }
        order.pickUp = *when;
    }

    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        if (line.trimmed().isEmpty())
            break; // the end of the order; nothing after it is read
        const int number = int(i + 1);
        const qsizetype marker = line.indexOf(kQuantity, 0, Qt::CaseInsensitive);
        if (marker < 0) {
            refusal = refused(QStringLiteral("Line %1 has no \"Quantity=\"!").arg(number), path);
            return false;
        }
        const QString productPart = line.left(marker);
        // In "Product=1204 Quantity=3" the marker is at 13; the part before it is cut after its
        // first equals sign and gives 1204, the part after the marker gives 3. "1204 Quantity=3"
        // reads the same, because the name before the number may be left out.
        const qsizetype eq = productPart.indexOf(QLatin1Char('='));
        const std::optional<qint64> product =
            wholeNumber(eq < 0 ? productPart : productPart.mid(eq + 1));
        if (!product) {
            refusal = refused(
                QStringLiteral("The product key on line %1 is not a whole number!").arg(number),
                path);
            return false;
        }
        const std::optional<qint64> quantity = wholeNumber(line.mid(marker + kQuantity.size()));
        if (!quantity) {
            refusal = refused(
                QStringLiteral("The quantity on line %1 is not a whole number!").arg(number), path);
            return false;
        }
        order.lines.append({number, *product, *quantity});
    }
    return true;
}

// A file that cannot be parsed is refused before the database is asked anything. Refusals come
// back in the outcome, while an unreadable file and database failures are thrown. The file itself
// is not moved here; that is left to the caller, after the order has been written.
ImportOutcome ImportOrderFile(clsDataServer &data, const QString &path, const QDate &today)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw ExchangeError(
            QStringLiteral("The order file %1 cannot be read: %2").arg(path, file.errorString()));
    const QByteArray content = file.readAll();
    file.close();

    ImportOutcome outcome;
    OrderFile order;
    if (!parseOrderFile(content, path, order, outcome.refusal)) {
        outcome.kind = ImportOutcome::Kind::Refused;
        return outcome;
    }
    const QString name = QFileInfo(path).fileName();
    // Taken over the raw bytes and not the decoded text, so a file of the same name with other
    // content has another hash.
    const QString sha =
        QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
    // The database compares references as the original's did: trailing blanks do not count.
    QString reference = order.agencyRef;
    while (reference.endsWith(QLatin1Char(' ')))
        reference.chop(1);
    const QDateTime pickUp =
        order.pickUp.isValid() ? order.pickUp : QDateTime(today, QTime(0, 0), Qt::UTC);
    // The two lists run in step with order.lines: entry n of each belongs to the same line, and
    // the queries below get them as arrays.
    QList<qint64> products, quantities;
    for (const OrderFile::Line &l : order.lines) {
        products << l.product;
        quantities << l.quantity;
    }

    PgConnection &c = data.connection();
    // Gives the order number recorded for this name and hash, or nothing. It is asked before
    // writing, and again after a unique violation.
    const auto recorded = [&]() -> std::optional<long> {
        const Recordset r = c.query(queries::recordedFile(), {name, sha});
        return r.eof() ? std::nullopt : std::optional<long>(long(r.Fields(0).toLong()));
    };
    try {
        perform(c, [&] {
            // Cleared at the start of the block, so that nothing set by parsing or by an earlier
            // pass through it stays in the result.
            outcome = {};
            if (const std::optional<long> earlier = recorded()) {
                outcome.kind = ImportOutcome::Kind::AlreadyImported;
                outcome.orderID = *earlier;
                return;
            }
            const Recordset agency = c.query(queries::agencyWithOrder(), {reference});
            // The row found here supplies the new order's warehouse, contact and shipping method,
            // so without it there is nothing to copy them from.
            if (agency.eof()) {
                outcome.kind = ImportOutcome::Kind::Refused;
                outcome.refusal = refused(QStringLiteral("Agency ") + reference
                                              + QStringLiteral(" does not have an order on file!"),
                                          path);
                return;
            }
            if (!products.isEmpty()) {
                for (Recordset r =
                         c.query(queries::lineProducts(), {queries::integerArray(products)});
                     !r.eof(); r.MoveNext()) {
                    // Field 0 is the product's position in the array, counted from 1. Position 1
                    // is therefore order.lines.at(0), whose number in the file is 2.
                    const OrderFile::Line &l = order.lines.at(int(r.Fields(0).toLong()) - 1);
                    QString problem;
                    if (r.Fields(2).isNull())
                        problem = QStringLiteral("Product %1 on line %2 does not exist!");
                    else if (r.Fields(3).isNull())
                        problem = QStringLiteral("Product %1 on line %2 has no product category!");
                    if (!problem.isEmpty()) {
                        outcome.kind = ImportOutcome::Kind::Refused;
                        outcome.refusal = refused(problem.arg(l.product).arg(l.number), path);
                        return;
                    }
                }
            }
            // A reference is drawn only after agency and products have passed, so a file refused
            // for either does not use one up.
            Variant ref;
            data.Get_NewRef(QStringLiteral("ORDER"), ref);
            if (ref.toString() == QLatin1String("NoRef")) {
                outcome.kind = ImportOutcome::Kind::Refused;
                outcome.refusal = refused(
                    QStringLiteral("Order references are typed by hand at this food bank (Setup, "
                                   "Foodbank), so an order from the portal gets none!"),
                    path);
                return;
            }
            QString shipVia = agency.Fields(QStringLiteral("ShipViaID")).toString();
            shipVia.replace(QLatin1Char('\''), QLatin1Char('`'));
            // A null must stay null: toString() alone would turn a missing shipping method into a
            // text value.
            const Variant shipViaValue = agency.Fields(QStringLiteral("ShipViaID")).isNull()
                                             ? Variant::null()
                                             : Variant(shipVia);
            outcome.orderID = long(
                c.query(queries::insertOrder(),
                        {ref, Variant(today), agency.Fields(QStringLiteral("WarehouseID")),
                         agency.Fields(QStringLiteral("AgencyID")),
                         agency.Fields(QStringLiteral("Contact")), Variant(pickUp), shipViaValue})
                    .Fields(0)
                    .toLong());
            if (!products.isEmpty()) {
                const qint64 written =
                    c.execute(queries::insertLines(),
                              {qint64(outcome.orderID), queries::integerArray(products),
                               queries::integerArray(quantities)});
                // One row is due per entry, so three products must give 3. A mismatch is thrown
                // and not returned as a refusal because the order has already been inserted; the
                // refusals above all return before the first insert.
                if (written != products.size())
                    throw DataServerError(err::RowChanged, clsDataServer::kSource,
                                          QStringLiteral("A product of the order file %1 was "
                                                         "removed while it was imported.")
                                              .arg(path));
            }
            // Belongs in the same block as the order: recorded apart from it, a failure between
            // the two could leave an order whose file would be imported a second time.
            c.execute(queries::recordFile(), {name, sha, qint64(outcome.orderID)});
            outcome.kind = ImportOutcome::Kind::Imported;
        });
    } catch (const DataServerError &e) {
        // Another program imported the same file at the same moment: its order stands.
        if (e.kind() != ErrorKind::UniqueViolation)
            throw;
        // A unique violation may also come from one of the other inserts. Only a record of this
        // very file shows that it was imported elsewhere; otherwise the error goes on to the
        // caller.
        const std::optional<long> earlier = recorded();
        if (!earlier)
            throw;
        // Cleared again because the failed block may have left the number of its own order in it.
        outcome = {};
        outcome.kind = ImportOutcome::Kind::AlreadyImported;
        outcome.orderID = *earlier;
    }
    return outcome;
}

// Reads the settings at each call, so a changed folder takes effect with the next run. A folder
// that is not set raises ExchangeError before any file is looked at.
OrderRun ProcessOrderFiles(clsDataServer &data, const QDate &today)
{
    const ExchangeSettings settings = readExchangeSettings(data.connection());
    return ProcessOrderFiles(data, exchangeFolder(settings.folder.toString()), today);
}

OrderRun ProcessOrderFiles(clsDataServer &data, const QString &folder, const QDate &today)
{
    OrderRun run;
    const QDir dir(folder);
    if (!dir.exists())
        throw ExchangeError(
            QStringLiteral("The folder of the on-line ordering portal, %1, does not exist.")
                .arg(folder));
    const QString processed = processedFolder(folder);
    // Found before anything is imported: a file must be able to leave the folder after its
    // order has been written.
    if (!QDir().mkpath(processed) || !QFileInfo(processed).isWritable())
        throw ExchangeError(
            QStringLiteral("The folder %1 for imported order files cannot be written to.")
                .arg(processed));
    for (;;) {
        // Afresh each time: a file the portal leaves meanwhile is taken in the same run.
        const QStringList names =
            dir.entryList({QStringLiteral("OOLO*.txt")}, QDir::Files, QDir::Name);
        // The run ends here once no matching file is left. Each pass must therefore take its file
        // out of the folder or leave the function; otherwise the same first name would come up for
        // ever.
        if (names.isEmpty())
            return run;
        const QString path = dir.filePath(names.first());
        const ImportOutcome outcome = ImportOrderFile(data, path, today);
        switch (outcome.kind) {
        // The refused file is not moved, so the next run meets it again, and files that sort after
        // it wait until it has been dealt with. Orders imported earlier in this run stand and stay
        // counted.
        case ImportOutcome::Kind::Refused:
            run.done = false;
            run.refusal = outcome.refusal;
            return run;
        case ImportOutcome::Kind::Imported:
            ++run.imported;
            break;
        // Counted apart from the imports, as no order was written in this pass: an earlier run, or
        // another program, had done that.
        case ImportOutcome::Kind::AlreadyImported:
            ++run.moved;
            break;
        }
        // Moved only after the import has returned. If the program ends between the two, the file
        // is still in the folder and its record keeps it from becoming a second order.
        moveToProcessed(path, processed);
    }
}

} // namespace quiv::console::weborders
