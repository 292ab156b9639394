#include "desk/receiving/import/MealConnect.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Access.h"
#include "desk/common/Desktop.h"
#include "desk/receiving/common/DateText.h"
#include "desk/receiving/common/ReceiptToOrder.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/numbers/BoxNumber.h"
#include "platform/ui/CommandGuard.h"
#include "platform/ui/LongRun.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMap>
#include <QSaveFile>
#include <QXmlStreamReader>

#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <utility>

namespace quiv::desk::receiving {
namespace {

const QString kNoticeTitle = QStringLiteral("Feeding Americal MealConnect");
const QString kErrorTitle = QStringLiteral("Actions_mnuFAOM");

// A file refused for its contents: the transaction is rolled back, the errors reported.
struct Refused
{};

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

QString lineOf(const QList<QByteArray> &lines, int line)
{
    return line >= 1 && line <= lines.size() ? QString::fromUtf8(lines[line - 1]).trimmed()
                                             : QString();
}

} // namespace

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
    QXmlStreamReader xml(content);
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

    Recordset bank = foodBankRow(s);
    const Variant closeValue =
        bank.eof() ? Variant::null() : bank.Fields(QStringLiteral("TransCloseDate"));
    const QDate closeDate = closeValue.isNull() ? QDate() : closeValue.toDate().date();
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
    QList<MealConnectEvent> events;
    QString parseError;
    if (!parseMealConnect(content, events, parseError)) {
        dlg.inform(QStringLiteral("The file ") + QFileInfo(chosen).fileName()
                       + QStringLiteral(" is not a complete MealConnect file (") + parseError
                       + QStringLiteral("). Nothing was imported."),
                   kErrorTitle, Dialogs::Icon::Critical);
        return false;
    }
    const QList<QByteArray> lines = content.split('\n');

    QStringList errors;
    QStringList told; // what the orders' steps said, shown after the transaction
    bool refused = false;
    GatheredDialogs gathered;
    // The import runs on a worker with its own connection: Cancel rolls it back and the file
    // stays where it is.
    const ui::RunOutcome outcome = ui::runLong(
        QStringLiteral("FA MealConnect"),
        QStringLiteral("Importing ") + QFileInfo(chosen).fileName(), [&](ui::RunProgress &p) {
            const std::unique_ptr<clsDataServer> worker = program.openWorker(gathered);
            p.setCanceller(worker->connection().canceller());
            const ReceiptServices wrs = onWorker(rs, *worker, gathered);
            clsDataServer &ds = *worker;
            try {
                perform(ds.connection(), [&] {
                    gathered.take();
                    errors.clear();
                    ds.connection().execute(
                        QStringLiteral("DELETE FROM tblImportProcessing WHERE UserName = $1"),
                        {user});

                    // References are looked up once each, exactly as they stand between the tags.
                    QHash<QString, long> agencies, donors, products;
                    const auto find = [&](QHash<QString, long> &cache, const QString &sql,
                                          const QString &value) -> long {
                        const auto it = cache.constFind(value);
                        if (it != cache.cend())
                            return it.value();
                        const Recordset r = ds.connection().query(sql, {value});
                        const long key = r.eof() ? -1 : long(r.Fields(0).toLong());
                        cache.insert(value, key);
                        return key;
                    };

                    long agency = 0, donor = 0, product = 0;
                    QDate posting(2000, 1, 1);
                    int order = 1;
                    QMap<StageKey, qint64> open;   // the order being read
                    QMap<StageKey, qint64> staged; // orders read to their end
                    QMap<int, QDate> dates;
                    for (const MealConnectEvent &e : events) {
                        switch (e.kind) {
                        case MealConnectEvent::AgencyNo: {
                            const long k =
                                find(agencies,
                                     QStringLiteral("SELECT AgencyID FROM tblAgency WHERE "
                                                    "AgencyRef = $1"),
                                     e.value);
                            if (k < 0)
                                errors.append(QStringLiteral("Agency ") + e.value
                                              + QStringLiteral(" does not exist."));
                            else
                                agency = k;
                            break;
                        }
                        case MealConnectEvent::DonorNo: {
                            const long k = find(donors,
                                                QStringLiteral("SELECT DonorID FROM tblDonor WHERE "
                                                               "DonorRef = $1"),
                                                e.value);
                            if (k < 0)
                                errors.append(QStringLiteral("Donor ") + e.value
                                              + QStringLiteral(" does not exist."));
                            else
                                donor = k;
                            break;
                        }
                        case MealConnectEvent::ItemNo: {
                            const long k =
                                find(products,
                                     QStringLiteral("SELECT ProductID FROM tblProduct WHERE "
                                                    "ProductRef = $1"),
                                     e.value);
                            if (k < 0)
                                errors.append(QStringLiteral("Product ") + e.value
                                              + QStringLiteral(" does not exist."));
                            else
                                product = k;
                            break;
                        }
                        case MealConnectEvent::Quantity: {
                            // Any size here: one beyond a count is told as an overflow.
                            const auto typed = numbers::rate(e.value, numbers::Sign::Any);
                            if (!typed) {
                                errors.append(QStringLiteral("Quantity is not a number ")
                                              + lineOf(lines, e.line));
                                break;
                            }
                            // A pickup takes food from its donor: it cannot give any back.
                            if (*typed < 0) {
                                errors.append(QStringLiteral("Quantity is below zero ")
                                              + lineOf(lines, e.line));
                                break;
                            }
                            // Whole units, halves to the even number.
                            const double whole = std::nearbyint(*typed);
                            if (std::fabs(whole) > double(std::numeric_limits<qint32>::max()))
                                throw DataServerError(
                                    6, kErrorTitle,
                                    QStringLiteral("Overflow: quantity %1 on line %2")
                                        .arg(e.value)
                                        .arg(e.line));
                            open[{agency, donor, product, order}] += qint64(whole);
                            break;
                        }
                        case MealConnectEvent::PostingDate: {
                            const QDateTime d = parseDateText(e.value);
                            if (!d.isValid())
                                errors.append(QStringLiteral("Posting date is not a date ")
                                              + lineOf(lines, e.line));
                            else
                                posting = d.date();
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
                    if (!errors.isEmpty())
                        throw Refused{};

                    for (auto it = staged.cbegin(); it != staged.cend(); ++it)
                        ds.connection().execute(
                            QStringLiteral("INSERT INTO tblImportProcessing (UserName, AgencyID, "
                                           "DonorID, ProductID, Quantity, DateOfRecord, recordId, "
                                           "ProcessFlag) VALUES ($1, $2, $3, $4, $5, $6, $7, 1)"),
                            {user, Variant(it.key().agency), Variant(it.key().donor),
                             Variant(it.key().product), Variant(it.value()),
                             Variant(dates.value(it.key().order)), Variant(it.key().order)});

                    const Recordset ordersRead = ds.connection().query(
                        QStringLiteral(
                            "SELECT DISTINCT AgencyID, DonorID, DateOfRecord, recordId FROM "
                            "tblImportProcessing WHERE UserName = $1 AND ProcessFlag = 1 "
                            "ORDER BY recordId, AgencyID, DonorID"),
                        {user});
                    p.setMaximum(ordersRead.RecordCount());
                    for (int i = 1; i <= ordersRead.RecordCount(); ++i) {
                        p.checkpoint();
                        p.setValue(i - 1);
                        Recordset o = ordersRead;
                        o.setAbsolutePosition(i);
                        const long agencyID = long(o.Fields(QStringLiteral("AgencyID")).toLong());
                        const long donorID = long(o.Fields(QStringLiteral("DonorID")).toLong());
                        const long recordId = long(o.Fields(QStringLiteral("recordId")).toLong());
                        const QDate ofRecord =
                            o.Fields(QStringLiteral("DateOfRecord")).toDate().date();
                        QDate receiptDate = ofRecord;
                        QString note;
                        if (closeDate.isValid() && ofRecord <= closeDate) {
                            receiptDate = closeDate.addDays(1);
                            note = QStringLiteral("Agency Pickup Original Date of Record: ")
                                   + ofRecord.toString(Qt::ISODate);
                        }
                        const QDateTime when(receiptDate, QTime(0, 0));
                        const long logID = long(ds.Data_tblLog(
                            QStringLiteral("AddNew"), 0, s.warehouseID, {}, donorID,
                            QStringLiteral("PreReceipt"), when, QStringLiteral("Pickup"), {}, {}, 0,
                            0, {}, {}, 0, 0, {}, QStringLiteral("Agency Pickup"), {}, user, 0,
                            kFAOMAgencyPickup, Variant(1), when));
                        ds.Execute_SQL(
                            QStringLiteral("UPDATE tblLog SET FAReceiptImport = 1 WHERE LogID "
                                           "= %1")
                                .arg(sql::number(qint64(logID))));
                        const Recordset items = ds.connection().query(
                            QStringLiteral(
                                "SELECT tblProduct.ProductID, SUM(tblImportProcessing.Quantity) "
                                "AS Quantity, tblProduct.ProductCatID, "
                                "tblProduct.A2HProdCatID FROM tblImportProcessing INNER JOIN "
                                "tblProduct ON tblImportProcessing.ProductID = "
                                "tblProduct.ProductID WHERE tblImportProcessing.AgencyID = $1 "
                                "AND tblImportProcessing.DonorID = $2 AND "
                                "tblImportProcessing.recordId = $3 AND "
                                "tblImportProcessing.ProcessFlag = 1 AND "
                                "tblImportProcessing.UserName = $4 GROUP BY "
                                "tblProduct.ProductID, tblProduct.ProductCatID, "
                                "tblProduct.A2HProdCatID ORDER BY tblProduct.ProductID"),
                            {Variant(agencyID), Variant(donorID), Variant(recordId), user});
                        for (int j = 1; j <= items.RecordCount(); ++j) {
                            Recordset item = items;
                            item.setAbsolutePosition(j);
                            const double qty = item.Fields(QStringLiteral("Quantity")).toDouble();
                            ds.Data_tblLogDet(
                                QStringLiteral("AddNew"), QStringLiteral("PreReceipt"),
                                s.warehouseID, logID,
                                long(item.Fields(QStringLiteral("ProductID")).toLong()),
                                long(item.Fields(QStringLiteral("ProductCatID")).toLong()), qty,
                                qty, 1, {}, 0, {}, 0, 0, when, 0, 0, 0, 0, 1, 0, {},
                                long(item.Fields(QStringLiteral("A2HProdCatID")).toLong()), {}, 0);
                        }
                        ds.Execute_SQL(
                            QStringLiteral("UPDATE tblLogDet SET BlueToA2H = 1 WHERE LogID = "
                                           "%1")
                                .arg(sql::number(qint64(logID))));
                        QString notes = note;
                        // A receipt that cannot become its order stays a receipt: it is reported and
                        // the rest of the file imports.
                        if (!Create_OrderFromReceipt(wrs, kFAOMAgencyPickup, logID, when, agencyID,
                                                     true, notes))
                            gathered.inform(
                                QStringLiteral("The order of pickup %1 could not be made; "
                                               "its receipt %2 was imported.")
                                    .arg(recordId)
                                    .arg(logID),
                                {}, Dialogs::Icon::Warning);
                        ds.connection().execute(
                            QStringLiteral("UPDATE tblImportProcessing SET ProcessFlag = 2 WHERE "
                                           "UserName = $1 AND AgencyID = $2 AND DonorID = $3 AND "
                                           "recordId = $4"),
                            {user, Variant(agencyID), Variant(donorID), Variant(recordId)});
                    }
                });
            } catch (const Refused &) {
                refused = true;
            }
            p.setValue(p.state().maximum);
        });
    told = gathered.take();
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
    if (outcome.status == ui::RunOutcome::Status::Cancelled) {
        dlg.inform(QStringLiteral("FA MealConnect was cancelled. Nothing was imported."),
                   kProgramTitle, Dialogs::Icon::None);
        return false;
    }
    if (outcome.status == ui::RunOutcome::Status::Failed) {
        // What the steps said before the failure, then the failure: nothing was imported.
        for (const QString &t : told)
            dlg.inform(t, kProgramTitle, Dialogs::Icon::Warning);
        try {
            std::rethrow_exception(outcome.failure);
        } catch (const DataServerError &e) {
            dlg.inform(e.display(), kErrorTitle, Dialogs::Icon::None);
        } catch (...) {
            dlg.inform(ui::describeFailure(outcome.failure), kErrorTitle, Dialogs::Icon::None);
        }
        return false;
    }
    for (const QString &t : told)
        dlg.inform(t, kProgramTitle, Dialogs::Icon::Warning);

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
                       + QStringLiteral("\n\nThe file has been imported: move it away by hand and "
                                        "do not import it again."),
                   QStringLiteral("Error copying a file!"), Dialogs::Icon::Critical);
        return true;
    }
    dlg.inform(QStringLiteral("Import of FA MealConnect complete!"), kProgramTitle,
               Dialogs::Icon::None);
    return true;
}

} // namespace quiv::desk::receiving
