#include "desk/receiving/import/MealConnect.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/stock/ReceiptStock.h"
#include "desk/common/Access.h"
#include "desk/common/Desktop.h"
#include "desk/common/RecordChanges.h"
#include "desk/common/SaveSettings.h"
#include "desk/receiving/common/ReceiptToOrder.h"
#include "desk/receiving/import/PickupsAtOnce.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/numbers/BoxNumber.h"
#include "platform/text/DateReading.h"
#include "platform/ui/CommandGuard.h"
#include "platform/ui/LongRun.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMap>
#include <QSet>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QXmlStreamReader>

#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <tuple>
#include <utility>

namespace quiv::desk::receiving {
namespace {

const QString kNoticeTitle = QStringLiteral("Feeding Americal MealConnect");
const QString kErrorTitle = QStringLiteral("Actions_mnuFAOM");
// A posting date is a whole date with its year: a file's day without one is no date.
const text::DateRule kFileDate = [] {
    text::DateRule r;
    r.shortForms = false;
    return r;
}();

// Pickups per transaction when the services name none: each step commits whole pickups, so
// a stop loses only the step in hand, and no row other clerks write (an agency's balance, a
// product's stock) stays locked for the length of a file.
constexpr int kPickupsPerStep = 25;

// One pickup of the file: a receipt and its order.
struct Pickup
{
    long agency = 0;
    long donor = 0;
    QDate ofRecord;
    int recordId = 0;
};

// What is known of a product named in the file.
struct ProductRow
{
    long id = -1; // -1: not on file
    long category = 0;
    long faCategory = 0;
};

// A file's record of import: the pickups it holds, those imported so far and the last
// order number (in the file) among them.
struct FileRecord
{
    long id = 0;
    QString name, user, when;
    int pickups = 0, done = 0, lastRecord = 0;
};

struct StageKey
{
    long agency = 0;
    long donor = 0;
    long product = 0;
    int order = 0;
    bool operator<(const StageKey &o) const
    {
        return std::tie(order, agency, donor, product)
               < std::tie(o.order, o.agency, o.donor, o.product);
    }
};

// What the import's steps tell while its transaction is open: gathered and shown once it has
// committed or rolled back. A question takes its safe answer, No.
class GatheredDialogs final : public Dialogs
{
public:
    bool askYesNo(const QString &text, const QString &) override
    {
        add(text);
        return false;
    }
    Answer askYesNoCancel(const QString &text, const QString &) override
    {
        add(text);
        return Answer::No;
    }
    void inform(const QString &text, const QString &, Icon) override { add(text); }
    QString input(const QString &prompt, const QString &, const QString &) override
    {
        add(prompt);
        return {};
    }
    QStringList take()
    {
        const std::lock_guard lock(m_mutex);
        return std::exchange(m_texts, {});
    }

private:
    void add(const QString &text)
    {
        const std::lock_guard lock(m_mutex);
        m_texts.append(text);
    }
    std::mutex m_mutex;
    QStringList m_texts;
};

// The receipt routines over the worker's connection and gathered messages.
ReceiptServices onWorker(const ReceiptServices &program, clsDataServer &data, Dialogs &gathered)
{
    ReceiptServices w = program;
    w.common.data = &data;
    w.common.dialogs = &gathered;
    w.common.sys = nullptr;
    w.common.report = nullptr;
    w.common.pointer = nullptr;
    w.common.warehouseChanged = nullptr;
    w.confirmOrder = nullptr;
    if (program.confirmOrderOn) {
        const common::Services on = w.common;
        w.confirmOrder = [on, confirm = program.confirmOrderOn](long agencyID, long orderID,
                                                                const QDateTime &date) {
            return confirm(on, agencyID, orderID, date);
        };
    }
    w.openOrder = [](long) {};
    w.pickList = [](const QString &, const QString &) { return 0L; };
    return w;
}

// A line of the file as it stands, without its line end.
QString lineOf(const QStringList &lines, int line)
{
    if (line < 1 || line > lines.size())
        return {};
    QString l = lines[line - 1];
    if (l.endsWith(QLatin1Char('\r')))
        l.chop(1);
    return l;
}

// One pickup through the receipt writers and receipt-to-order, as a clerk's own receipt would
// be made: its header, its lines placed in stock, then its confirmed order. A receipt that
// cannot become its order stays a receipt: it is reported and the rest of the file imports.
void writeOnePickup(clsDataServer &ds, const ReceiptServices &wrs, const AgencyPickup &pk)
{
    const common::Services &s = wrs.common;
    PgConnection &c = ds.connection();
    const QDateTime &when = pk.receiptDate;
    const long logID = long(ds.Data_tblLog(
        QStringLiteral("AddNew"), 0, s.warehouseID, {}, pk.donor, QStringLiteral("PreReceipt"),
        when, QStringLiteral("Pickup"), {}, {}, 0, 0, {}, {}, 0, 0, {},
        QStringLiteral("Agency Pickup"), {}, s.userName, 0, kFAOMAgencyPickup, Variant(1), when));
    c.executePrepared(QStringLiteral("UPDATE tblLog SET FAReceiptImport = 1 WHERE LogID = $1"),
                      {qint64(logID)});
    for (const AgencyPickup::Item &i : pk.items)
        ds.Data_tblLogDet(QStringLiteral("AddNew"), QStringLiteral("PreReceipt"), s.warehouseID,
                          logID, i.product, i.category, double(i.quantity), double(i.quantity), 1,
                          {}, 0, {}, 0, 0, when, 0, 0, 0, 0, 1, 0, {}, i.faCategory, {}, 0);
    ReceiptStock(c).markSentToNetwork(logID);
    QString notes = pk.note;
    if (!Create_OrderFromReceipt(wrs, kFAOMAgencyPickup, logID, when, pk.agency, true, notes))
        s.dlg().inform(QStringLiteral("The order of pickup %1 could not be made; its receipt %2 "
                                      "was imported.")
                           .arg(pk.recordId)
                           .arg(logID),
                       {}, Dialogs::Icon::Warning);
}

// The key of a reference into `key`, or an error when it is not on file (`key` stays).
void takeKey(const QHash<QString, QList<Variant>> &keys, const QString &v, const char *what,
             QStringList &errors, long &key)
{
    const QList<Variant> row = keys.value(v);
    if (row.isEmpty() || row.first().isNull())
        errors.append(QLatin1String(what) + v + QStringLiteral(" does not exist."));
    else
        key = long(row.first().toLong());
}

// The keys of the file's agencies, donors and products, by their references as the file
// writes them; a reference not on file has no key.
struct FileKeys
{
    QHash<QString, QList<Variant>> agencyKeys, donorKeys, productKeys;
    QHash<long, ProductRow> productRows;
};

FileKeys lookUpKeys(PgConnection &c, const QList<MealConnectEvent> &events)
{
    FileKeys k;
    // Every reference of the file looked up at once, matched exactly as it stands
    // between the tags (blanks included).
    QSet<QString> agencyRefs, donorRefs, productRefs;
    for (const MealConnectEvent &e : events) {
        if (e.kind == MealConnectEvent::AgencyNo)
            agencyRefs.insert(e.value);
        else if (e.kind == MealConnectEvent::DonorNo)
            donorRefs.insert(e.value);
        else if (e.kind == MealConnectEvent::ItemNo)
            productRefs.insert(e.value);
    }
    const auto keysOf = [&](const QString &sql, const QSet<QString> &refs) {
        QHash<QString, QList<Variant>> found;
        if (refs.isEmpty())
            return found;
        QJsonArray values;
        for (const QString &v : refs)
            values.append(v);
        const QString json =
            QString::fromUtf8(QJsonDocument(values).toJson(QJsonDocument::Compact));
        for (Recordset r = c.query(sql, {json}); !r.eof(); r.MoveNext()) {
            QList<Variant> row;
            for (int i = 1; i < r.FieldCount(); ++i)
                row << r.Fields(i);
            found.insert(r.Fields(0).toString(), row);
        }
        return found;
    };
    k.agencyKeys = keysOf(QStringLiteral("SELECT v.ref, (SELECT a.AgencyID FROM tblAgency a WHERE "
                                         "a.AgencyRef = v.ref::citext LIMIT 1) FROM "
                                         "json_array_elements_text($1::json) AS v(ref)"),
                          agencyRefs);
    k.donorKeys = keysOf(QStringLiteral("SELECT v.ref, (SELECT d.DonorID FROM tblDonor d WHERE "
                                        "d.DonorRef = v.ref::citext LIMIT 1) FROM "
                                        "json_array_elements_text($1::json) AS v(ref)"),
                         donorRefs);
    k.productKeys =
        keysOf(QStringLiteral(
                   "SELECT v.ref, p.ProductID, p.ProductCatID, p.A2HProdCatID "
                   "FROM json_array_elements_text($1::json) AS v(ref) LEFT JOIN LATERAL (SELECT "
                   "ProductID, ProductCatID, A2HProdCatID FROM tblProduct WHERE "
                   "ProductRef = v.ref::citext LIMIT 1) p ON TRUE"),
               productRefs);
    for (auto it = k.productKeys.cbegin(); it != k.productKeys.cend(); ++it)
        if (!it.value().first().isNull())
            k.productRows.insert(long(it.value().at(0).toLong()),
                                 {long(it.value().at(0).toLong()), long(it.value().at(1).toLong()),
                                  long(it.value().at(2).toLong())});
    return k;
}

// The file's orders read to their end, by order, agency, donor and product, with the posting
// date of each order; what cannot be read is told in errors.
void stageEvents(const QList<MealConnectEvent> &events, const QStringList &lines,
                 const FileKeys &keys, QStringList &errors, QMap<StageKey, qint64> &staged,
                 QMap<int, QDate> &dates)
{
    long agency = 0, donor = 0, product = 0;
    QDate posting(2000, 1, 1);
    int order = 1;
    QMap<StageKey, qint64> open; // the order being read
    for (const MealConnectEvent &e : events) {
        switch (e.kind) {
        case MealConnectEvent::AgencyNo:
            takeKey(keys.agencyKeys, e.value, "Agency ", errors, agency);
            break;
        case MealConnectEvent::DonorNo:
            takeKey(keys.donorKeys, e.value, "Donor ", errors, donor);
            break;
        case MealConnectEvent::ItemNo:
            takeKey(keys.productKeys, e.value, "Product ", errors, product);
            break;
        case MealConnectEvent::Quantity: {
            // Any size here: one beyond a count is told as an overflow.
            const auto typed = numbers::rate(e.value, numbers::Sign::Any);
            if (!typed) {
                errors.append(QStringLiteral("Quantity is not a number ") + lineOf(lines, e.line));
                break;
            }
            // A pickup takes food from its donor: it cannot give any back.
            if (*typed < 0) {
                errors.append(QStringLiteral("Quantity is below zero ") + lineOf(lines, e.line));
                break;
            }
            // Whole units, halves to the even number.
            const double whole = std::nearbyint(*typed);
            if (std::fabs(whole) > double(std::numeric_limits<qint32>::max()))
                throw DataServerError(
                    6, kErrorTitle,
                    QStringLiteral("Overflow: quantity %1 on line %2").arg(e.value).arg(e.line));
            open[{agency, donor, product, order}] += qint64(whole);
            break;
        }
        case MealConnectEvent::PostingDate: {
            // A whole date as the file writes it, with its year; a time of day after
            // it is left out.
            const text::DateRead d = text::readDate(e.value, kFileDate);
            if (!d.ok())
                errors.append(QStringLiteral("Posting date is not a date ")
                              + lineOf(lines, e.line));
            else
                posting = d.date;
            break;
        }
        case MealConnectEvent::OrderEnd:
            for (auto it = open.cbegin(); it != open.cend(); ++it)
                staged[it.key()] += it.value();
            dates[order] = posting;
            open.clear();
            agency = donor = product = 0;
            posting = QDate(2000, 1, 1);
            ++order;
            break;
        }
    }
}

// What the import's worker reads and what it tells back: the run's outcome is told from it
// once the worker is done.
struct WorkerRun
{
    const MealConnectServices &ms;
    clsDataServer &program;
    GatheredDialogs &gathered;
    common::SaveSettings &period;
    const QDate &closeDate;
    const QString &user, &fileName, &sha;
    const int perStep;
    const QList<MealConnectEvent> &events;
    const QStringList &lines;
    QStringList &errors, &told;
    bool &refused, &busy;
    std::optional<FileRecord> &already;
    FileRecord &record;
    int &pickups, &done, &begunWith;
};

// The import of a file on the worker's own connection, step by step.
void importOnWorker(WorkerRun &run, ui::RunProgress &p)
{
    const MealConnectServices &ms = run.ms;
    const ReceiptServices &rs = ms.receipt;
    clsDataServer &program = run.program;
    GatheredDialogs &gathered = run.gathered;
    common::SaveSettings &period = run.period;
    const QDate &closeDate = run.closeDate;
    const QString &user = run.user, &fileName = run.fileName, &sha = run.sha;
    const int perStep = run.perStep;
    const QList<MealConnectEvent> &events = run.events;
    const QStringList &lines = run.lines;
    QStringList &errors = run.errors, &told = run.told;
    bool &refused = run.refused, &busy = run.busy;
    std::optional<FileRecord> &already = run.already;
    FileRecord &record = run.record;
    int &pickups = run.pickups, &done = run.done, &begunWith = run.begunWith;

    const std::unique_ptr<clsDataServer> worker = program.openWorker(gathered);
    p.setCanceller(worker->connection().canceller());
    const ReceiptServices wrs = onWorker(rs, *worker, gathered);
    clsDataServer &ds = *worker;
    PgConnection &c = ds.connection();

    // One import of a file at a time, on any workstation; the lock goes with the
    // worker's session.
    if (!c.query(QStringLiteral("SELECT pg_try_advisory_lock(hashtextextended("
                                "'quiv MealConnect ' || current_schema() || $1, 0))"),
                 {sha})
             .Fields(0)
             .toBool()) {
        busy = true;
        return;
    }
    const auto readRecord = [&]() -> std::optional<FileRecord> {
        const Recordset r =
            c.query(QStringLiteral("SELECT MealConnectFileID, FileName, UserName, "
                                   "to_char(ImportedDate, 'YYYY-MM-DD HH24:MI'), Pickups, "
                                   "PickupsDone, LastRecordID FROM tblMealConnectFile WHERE "
                                   "FileSHA256 = $1"),
                    {sha});
        if (r.eof())
            return std::nullopt;
        return FileRecord{long(r.Fields(0).toLong()), r.Fields(1).toString(),
                          r.Fields(2).toString(),     r.Fields(3).toString(),
                          int(r.Fields(4).toLong()),  int(r.Fields(5).toLong()),
                          int(r.Fields(6).toLong())};
    };
    const std::optional<FileRecord> before = readRecord();
    if (before && before->done >= before->pickups) {
        already = before;
        return;
    }
    const int resumeAfter = before ? before->lastRecord : 0;
    begunWith = before ? before->done : 0;

    const FileKeys keys = lookUpKeys(c, events);
    const QHash<long, ProductRow> &productRows = keys.productRows;

    QMap<StageKey, qint64> staged; // orders read to their end
    QMap<int, QDate> dates;
    stageEvents(events, lines, keys, errors, staged, dates);
    if (!errors.isEmpty()) {
        refused = true;
        return;
    }

    // The pickups of the file in the order they are made: by order number, agency and
    // donor; each with its items (a product named twice summed).
    QMap<std::tuple<int, long, long>, QList<QPair<long, qint64>>> items;
    for (auto it = staged.cbegin(); it != staged.cend(); ++it)
        items[{it.key().order, it.key().agency, it.key().donor}].append(
            {it.key().product, it.value()});
    QList<Pickup> all;
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        all.append({std::get<1>(it.key()), std::get<2>(it.key()),
                    dates.value(std::get<0>(it.key())), std::get<0>(it.key())});
    pickups = int(all.size());
    QList<Pickup> todo;
    for (const Pickup &pk : all)
        if (pk.recordId > resumeAfter)
            todo.append(pk);

    // The file's record and what is left of it staged, in one transaction.
    perform(c, [&] {
        c.execute(QStringLiteral("DELETE FROM tblImportProcessing WHERE UserName = $1"), {user});
        QStringList a, d, pr, q, dt, r;
        for (auto it = staged.cbegin(); it != staged.cend(); ++it) {
            if (it.key().order <= resumeAfter)
                continue;
            a << QString::number(it.key().agency);
            d << QString::number(it.key().donor);
            pr << QString::number(it.key().product);
            q << QString::number(it.value());
            dt << dates.value(it.key().order).toString(Qt::ISODate);
            r << QString::number(it.key().order);
        }
        const auto array = [](const QStringList &v) {
            return Variant(QLatin1Char('{') + v.join(QLatin1Char(',')) + QLatin1Char('}'));
        };
        c.execute(QStringLiteral("INSERT INTO tblImportProcessing (UserName, AgencyID, "
                                 "DonorID, ProductID, Quantity, DateOfRecord, recordId, "
                                 "ProcessFlag) SELECT $1, u.a, u.d, u.p, u.q, u.dt, u.r, 1 "
                                 "FROM unnest($2::integer[], $3::integer[], "
                                 "$4::integer[], $5::integer[], $6::date[], "
                                 "$7::integer[]) AS u(a, d, p, q, dt, r)"),
                  {user, array(a), array(d), array(pr), array(q), array(dt), array(r)});
        c.execute(QStringLiteral("INSERT INTO tblMealConnectFile (FileSHA256, FileName, "
                                 "UserName, Pickups) VALUES ($1, $2, $3, $4) "
                                 "ON CONFLICT (FileSHA256) DO NOTHING"),
                  {sha, fileName, user, qint64(pickups)});
    });
    const std::optional<FileRecord> now = readRecord();
    if (!now)
        throw DataServerError(err::NoCurrentRecord, kErrorTitle,
                              QStringLiteral("The record of file %1 is gone.").arg(fileName));
    record = *now;
    done = record.done;

    p.setMaximum(todo.size());
    qsizetype at = 0;
    while (at < todo.size()) {
        // A step of whole orders of the file: an order's pickups never part.
        qsizetype end = qMin(at + perStep, todo.size());
        while (end < todo.size() && todo[end].recordId == todo[end - 1].recordId)
            ++end;
        p.checkpoint();
        perform(c, [&] {
            period.confirm(c.queryPreparedEach(period.holdStatements()).last());
            // A step run again tells only what its last run said.
            gathered.take();
            QStringList records;
            QList<AgencyPickup> step;
            for (qsizetype i = at; i < end; ++i) {
                const Pickup &pk = todo[i];
                AgencyPickup ap{pk.recordId, pk.agency, pk.donor, {}, {}, {}};
                QDate receiptDate = pk.ofRecord;
                if (closeDate.isValid() && pk.ofRecord <= closeDate) {
                    receiptDate = closeDate.addDays(1);
                    ap.note = QStringLiteral("Agency Pickup Original Date of Record: ")
                              + pk.ofRecord.toString(Qt::ISODate);
                }
                ap.receiptDate = QDateTime(receiptDate, QTime(0, 0));
                for (const auto &[productID, qty] :
                     items.value({pk.recordId, pk.agency, pk.donor})) {
                    const ProductRow pr = productRows.value(productID);
                    ap.items.append({productID, pr.category, pr.faCategory, qty});
                }
                step.append(ap);
                records << QString::number(pk.recordId);
            }
            // The whole step at once when it can be; else, or when the database
            // refuses it, each pickup one by one as receipt-to-order makes it, so
            // that the refusal is told for its pickup alone.
            bool atOnce = false;
            if (!ms.oneByOne) {
                try {
                    atOnce = perform(c, [&] { return writePickupsAtOnce(wrs, step); });
                } catch (const DataServerError &e) {
                    if (e.isTransient())
                        throw;
                    p.checkpoint();
                }
            }
            for (qsizetype i = 0; !atOnce && i < step.size(); ++i) {
                p.checkpoint();
                p.setValue(at + i);
                writeOnePickup(ds, wrs, step[i]);
            }
            if (ms.duringStep)
                ms.duringStep(ds);
            p.checkpoint();
            c.execute(QStringLiteral("UPDATE tblImportProcessing SET ProcessFlag = 2 "
                                     "WHERE UserName = $1 AND recordId = ANY($2::integer[])"),
                      {user, QLatin1Char('{') + records.join(QLatin1Char(',')) + QLatin1Char('}')});
            c.execute(QStringLiteral("UPDATE tblMealConnectFile SET PickupsDone = "
                                     "PickupsDone + $2, LastRecordID = $3, UserName = $4, "
                                     "ImportedDate = LOCALTIMESTAMP WHERE "
                                     "MealConnectFileID = $1"),
                      {qint64(record.id), qint64(end - at), qint64(todo[end - 1].recordId), user});
        });
        told += gathered.take();
        done += int(end - at);
        at = end;
        p.setValue(at);
    }
    p.setValue(p.state().maximum);
}

} // namespace

QString mealConnectText(const QByteArray &content)
{
    // A byte-order mark names the encoding for certain.
    if (const auto marked = QStringConverter::encodingForData(content)) {
        QStringDecoder byMark(*marked);
        const QString text = byMark(content);
        if (!byMark.hasError())
            return text;
    }
    // Else the declaration's encoding, and UTF-8 when it names none.
    static const QRegularExpression declared(
        QStringLiteral("^\\s*<\\?xml[^>]*\\bencoding\\s*=\\s*[\"']([A-Za-z0-9._:-]+)[\"']"));
    const QRegularExpressionMatch m = declared.match(QString::fromLatin1(content.left(200)));
    QStringDecoder decoder(m.hasMatch() ? m.captured(1).toLatin1().constData() : "UTF-8");
    if (decoder.isValid()) {
        const QString text = decoder(content);
        if (!decoder.hasError())
            return text;
    }
    // A file whose bytes are not what it says is read as the Windows text it was written as.
    QStringDecoder windows("windows-1252");
    if (windows.isValid())
        return windows(content);
    return QString::fromLatin1(content);
}

bool parseMealConnect(const QByteArray &content, QList<MealConnectEvent> &events, QString &error)
{
    events.clear();
    error.clear();
    static const QHash<QString, MealConnectEvent::Kind> kinds = {
        {QStringLiteral("AgencyNo"), MealConnectEvent::AgencyNo},
        {QStringLiteral("DonorNo"), MealConnectEvent::DonorNo},
        {QStringLiteral("ItemNo"), MealConnectEvent::ItemNo},
        {QStringLiteral("Quantity"), MealConnectEvent::Quantity},
        {QStringLiteral("PostingDate"), MealConnectEvent::PostingDate}};
    QXmlStreamReader xml(mealConnectText(content));
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto it = kinds.constFind(xml.name().toString());
            if (it == kinds.cend())
                continue;
            const int line = int(xml.lineNumber());
            // Elements inside the value would be lost silently: refuse them.
            const QString value = xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            if (xml.hasError())
                break;
            events.append({it.value(), value, line});
        } else if (xml.isEndElement() && xml.name() == QLatin1String("Order")) {
            events.append({MealConnectEvent::OrderEnd, {}, int(xml.lineNumber())});
        }
    }
    if (xml.hasError()) {
        error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
        events.clear();
        return false;
    }
    return true;
}

QString processedName(const QDateTime &when)
{
    return QStringLiteral("processed") + when.toString(QStringLiteral("yyyyMMddHHmmss"))
           + QStringLiteral(".xml");
}

bool ImportMealConnect(const MealConnectServices &ms)
{
    const ReceiptServices &rs = ms.receipt;
    const common::Services &s = rs.common;
    clsDataServer &program = s.dataServer();
    Dialogs &dlg = s.dlg();
    const QString user = s.userName;
    const int perStep = ms.pickupsPerStep > 0 ? ms.pickupsPerStep : kPickupsPerStep;

    QString processed = ms.processedFolder;
    if (processed.isEmpty()) {
        const QString stored = program.StoredPath();
        processed = (stored.isEmpty() ? common::Get_UserFolder(user) : QDir::cleanPath(stored))
                    + QStringLiteral("/FAOMProcessed");
    }
    const QString errorFile = ms.errorFile.isEmpty()
                                  ? common::Get_UserFolder(user) + QStringLiteral("/FAOMErrors.txt")
                                  : ms.errorFile;
    QDir().mkpath(processed);
    QFile::remove(errorFile);
    // The file is moved after the import has committed: a folder it cannot go to is found now,
    // before anything is written.
    const QFileInfo folder(processed);
    if (!folder.isDir() || !folder.isWritable()) {
        dlg.inform(QStringLiteral("The folder for imported files ") + processed
                       + QStringLiteral(" cannot be written to. Nothing was imported."),
                   kErrorTitle, Dialogs::Icon::Critical);
        return false;
    }

    // The close date the pickups are dated by, held by every step: a step that finds it changed
    // (the period closed meanwhile) is refused, and the import stops there.
    common::SaveSettings period({QStringLiteral("TransCloseDate")});
    period.read(program.connection());
    const QDate closeDate = period.date(QStringLiteral("TransCloseDate")).date();
    dlg.inform(
        QStringLiteral("The current close date is ")
            + (closeDate.isValid() ? closeDate.toString(Qt::ISODate) : QStringLiteral("not set"))
            + QStringLiteral(". Pickups dated on or before it are received on the day "
                             "after it."),
        kNoticeTitle, Dialogs::Icon::None);

    const QString chosen =
        ms.chooseFile ? ms.chooseFile(QDir::cleanPath(program.StoredPath())) : QString();
    if (chosen.isEmpty())
        return false;

    QFile in(chosen);
    if (!in.open(QIODevice::ReadOnly)) {
        dlg.inform(QStringLiteral("53 - Cannot read ") + chosen + QStringLiteral(": ")
                       + in.errorString(),
                   kErrorTitle, Dialogs::Icon::None);
        return false;
    }
    const QByteArray content = in.readAll();
    in.close();
    const QString fileName = QFileInfo(chosen).fileName();
    QList<MealConnectEvent> events;
    QString parseError;
    if (!parseMealConnect(content, events, parseError)) {
        dlg.inform(QStringLiteral("The file ") + fileName
                       + QStringLiteral(" is not a complete MealConnect file (") + parseError
                       + QStringLiteral("). Nothing was imported."),
                   kErrorTitle, Dialogs::Icon::Critical);
        return false;
    }
    const QStringList lines = mealConnectText(content).split(QLatin1Char('\n'));
    // A file is known by what it holds, whatever it is called now.
    const QString sha =
        QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());

    QStringList errors;
    QStringList told; // what the steps said, shown after the run
    bool refused = false, busy = false;
    std::optional<FileRecord> already; // imported whole before
    FileRecord record;
    int pickups = 0, done = 0, begunWith = 0;
    GatheredDialogs gathered;
    WorkerRun run{ms,      program, gathered, period, closeDate, user,    fileName, sha,
                  perStep, events,  lines,    errors, told,      refused, busy,     already,
                  record,  pickups, done,     begunWith};
    // The import runs on a worker with its own connection. Each step is one transaction of
    // whole pickups: Cancel or a failure rolls back the step in hand, and importing the file
    // again goes on after the last step that committed.
    const ui::RunOutcome outcome =
        ui::runLong(QStringLiteral("FA MealConnect"), QStringLiteral("Importing ") + fileName,
                    [&](ui::RunProgress &p) { importOnWorker(run, p); });
    // Whatever ended the run, what its committed steps said is told.
    told += gathered.take();
    // Pickups committed by this run: the open lists of receipts, stock and orders read again.
    if (done > begunWith)
        common::recordsChanged({"tblLog", "tblLogDet", "tblLogDetDet", "tblOrder", "tblOrderDet"});
    if (refused) {
        QSaveFile out(errorFile);
        if (out.open(QIODevice::WriteOnly | QIODevice::Text)) {
            for (const QString &e : errors)
                out.write((e + QLatin1Char('\n')).toUtf8());
            out.commit();
        }
        s.desk().open(errorFile);
        return false;
    }
    if (busy) {
        dlg.inform(QStringLiteral("The file ") + fileName
                       + QStringLiteral(" is being imported on another workstation. Nothing was "
                                        "imported."),
                   kErrorTitle, Dialogs::Icon::Warning);
        return false;
    }
    if (already) {
        dlg.inform(QStringLiteral("The file ") + fileName
                       + QStringLiteral(" was imported already (as %1 by %2 on %3). It is not "
                                        "imported again.")
                             .arg(already->name, already->user, already->when),
                   kErrorTitle, Dialogs::Icon::Warning);
        return false;
    }
    for (const QString &t : told)
        dlg.inform(t, kProgramTitle, Dialogs::Icon::Warning);
    // Pickups of the file imported now and before, for a run that stopped.
    const auto soFar = [&] {
        return done == 0 ? QStringLiteral("Nothing was imported.")
                         : QStringLiteral("%1 of the file's %2 pickups are imported; importing "
                                          "the file again imports the rest.")
                               .arg(done)
                               .arg(pickups);
    };
    if (outcome.status == ui::RunOutcome::Status::Cancelled) {
        dlg.inform(QStringLiteral("FA MealConnect was cancelled. ") + soFar(), kProgramTitle,
                   Dialogs::Icon::None);
        return false;
    }
    if (outcome.status == ui::RunOutcome::Status::Failed) {
        QString why;
        try {
            std::rethrow_exception(outcome.failure);
        } catch (const DataServerError &e) {
            why = e.display();
        } catch (const common::SettingsChanged &changed) {
            why = changed.text;
        } catch (...) {
            why = ui::describeFailure(outcome.failure);
        }
        dlg.inform(why + (pickups > 0 ? QStringLiteral("\n\n") + soFar() : QString()),
                   kErrorTitle, Dialogs::Icon::None);
        return false;
    }
    if (begunWith > 0)
        dlg.inform(QStringLiteral("This file had been imported up to its pickup %1 of %2; the "
                                  "rest is imported now.")
                       .arg(begunWith)
                       .arg(pickups),
                   kProgramTitle, Dialogs::Icon::Information);

    // Committed: the file moves to the processed files; a name taken in the same second gets a
    // number, so the earlier copy survives.
    const QDateTime now = rs.currentTime();
    QString target = QDir(processed).filePath(processedName(now));
    for (int i = 1; QFile::exists(target); ++i)
        target = QDir(processed).filePath(QStringLiteral("processed%1-%2.xml")
                                              .arg(now.toString(QStringLiteral("yyyyMMddHHmmss")))
                                              .arg(i));
    const bool moved = QFile::copy(chosen, target) && QFile::remove(chosen);
    QFile::remove(errorFile);
    if (!moved) {
        dlg.inform(QStringLiteral("Unable to copy \n\n") + chosen + QStringLiteral("\n\nto\n\n")
                       + target
                       + QStringLiteral("\n\nThe file has been imported; it will not be "
                                        "imported again."),
                   QStringLiteral("Error copying a file!"), Dialogs::Icon::Critical);
        return true;
    }
    dlg.inform(QStringLiteral("Import of FA MealConnect complete!"), kProgramTitle,
               Dialogs::Icon::None);
    return true;
}

} // namespace quiv::desk::receiving
