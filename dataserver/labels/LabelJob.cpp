#include "dataserver/labels/LabelJob.h"

#include "dataserver/DataServerError.h"
#include "dataserver/EngineBuild.h"
#include "dataserver/PgConnection.h"
#include "dataserver/DataServerCore.h"
#include "dataserver/labels/LabelWriters.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/settings/Paths.h"
#include "platform/settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStringEncoder>

namespace quiv::labels {
namespace {

const QString kSource = QStringLiteral("QUIVDataServer");
const QString kNoLabels = QStringLiteral("There were no labels selected to print!");
// lp hands the file to the spooler and returns; anything slower is stuck.
constexpr int kPrintCommandWaitMs = 60000;

// Which 2-D flag a tag type follows, and whether a job without one stops.
enum class TwoD { None, Required, Optional };

struct TagKind
{
    const char *type;
    const char *flagColumn;
    const char *twoDColumn;
    TwoD twoD;
};

// Every tag type, in the order the job tests them.
const TagKind kTags[] = {
    {"OrderStorageTag", "StagingLabels", nullptr, TwoD::None},
    {"ProductTag", "ProductLabels", nullptr, TwoD::None},
    {"AgencyTag", "AgencyLabels", nullptr, TwoD::None},
    {"DonorTag", "DonorLabels", nullptr, TwoD::None},
    {"MixedProductTag", "MixedProductLabels", nullptr, TwoD::None},
    {"CaseTag", "CaseLabels", nullptr, TwoD::None},
    {"PalletTag", "PalletLabels", "PalletLabel2D", TwoD::Required},
    {"OutBoundPalletTag", "OrderPalletLabel", "OrderPalletLabel2D", TwoD::Optional},
    {"OutBoundTruckTag", "SchedLocatLabel", "SchedLocatLabel2D", TwoD::Optional},
    {"LocationTag", "PickingLabels", "PickingLabel2D", TwoD::Required},
    {"ProductInfoTag", "ProductInfoLabels", nullptr, TwoD::None},
};

const TagKind *kindOf(const QString &tagType)
{
    // The engine's build predates order storage tags: to it they are an unknown tag type.
    if (isEngineBuild() && tagType == QLatin1String("OrderStorageTag"))
        return nullptr;
    for (const TagKind &k : kTags)
        if (tagType == QLatin1String(k.type))
            return &k;
    return nullptr;
}

QString requiredFlagColumn(const QString &tagType)
{
    const QString column = fieldName(tagType);
    if (column.isEmpty())
        throw DataServerError(
            err::InvalidProcedureCall, kSource,
            QStringLiteral("The tag type '%1' has no printer flag column.").arg(tagType));
    return column;
}

// The user's own queue for the tag type in the warehouse; no value when there is no such row.
std::optional<QString> usersQueue(PgConnection &db, long warehouseID, const QString &userName,
                                  const QString &tagType)
{
    Recordset r = db.query(QStringLiteral("SELECT QueueName FROM tblUserXBCPrinter "
                                          "WHERE TagType = $1 AND WarehouseID = $2 "
                                          "AND UserName = $3 ORDER BY UserXBCPrinterID LIMIT 1"),
                           {tagType, qint64(warehouseID), userName});
    if (r.eof())
        return std::nullopt;
    return valueText(r.Fields(0));
}

short printerLanguage(PgConnection &db, const QString &queue, long warehouseID)
{
    // A queue named in several warehouses: the printer warehouse's row first.
    Recordset r = db.query(QStringLiteral("SELECT PrinterLingo FROM tblServerPrinter "
                                          "WHERE QueueName = $1 ORDER BY CASE WHEN "
                                          "WarehouseID = $2 THEN 0 ELSE 1 END, ServerPrinterID "
                                          "LIMIT 1"),
                           {queue, qint64(warehouseID)});
    if (r.eof())
        throw DataServerError(err::NoCurrentRecord, kSource,
                              QStringLiteral("The printer queue '%1' is not set up as a label "
                                             "printer.")
                                  .arg(queue));
    if (r.Fields(0).isNull())
        throw DataServerError(
            err::InvalidUseOfNull, kSource,
            QStringLiteral("The printer queue '%1' has no printer language.").arg(queue));
    const qint64 lingo = r.Fields(0).toLong();
    if (lingo != IPL && lingo != ZPL)
        throw DataServerError(err::InvalidProcedureCall, kSource,
                              QStringLiteral("The printer queue '%1' has the printer language "
                                             "%2; only 1 (IPL) and 2 (ZPL) are known.")
                                  .arg(queue)
                                  .arg(lingo));
    return short(lingo);
}

// The mixed-product and information tags print the address of the printer warehouse.
WriterResult writeLabels(DataServerCore &ds, const TagKind &kind, short lingo, Recordset &rows,
                         const LabelJob &job, long warehouseID, const QString &twoD)
{
    const QString type = QLatin1String(kind.type);
    PgConnection &db = ds.connection();
    if (type == QLatin1String("OrderStorageTag"))
        return orderStorageTag(lingo, rows);
    if (type == QLatin1String("ProductTag"))
        return productTag(lingo, rows);
    if (type == QLatin1String("AgencyTag"))
        return agencyTag(lingo, rows);
    if (type == QLatin1String("DonorTag"))
        return donorTag(lingo, rows);
    if (type == QLatin1String("MixedProductTag"))
        return mixedProductTag(db, lingo, rows, warehouseID, job.qty, job.source);
    if (type == QLatin1String("CaseTag"))
        return caseTag(db, lingo, rows, nowLocal());
    if (type == QLatin1String("PalletTag"))
        return palletTag(lingo, rows, twoD);
    if (type == QLatin1String("OutBoundPalletTag"))
        return outBoundPalletTag(lingo, rows, twoD);
    if (type == QLatin1String("OutBoundTruckTag"))
        return outBoundTruckTag(lingo, rows, twoD);
    if (type == QLatin1String("LocationTag"))
        return locationTag(lingo, rows, twoD);
    return productInfoTag(db, lingo, rows, warehouseID, job.qty);
}

// The printer text as the printers take it: one byte per character, then a line end.
void writeSpoolFile(const QString &path, const QString &text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DataServerError(
            75, kSource,
            QStringLiteral("Path/File access error: %1 (%2)").arg(path, file.errorString()));
    QStringEncoder latin1(QStringEncoder::Latin1);
    const QByteArray bytes = latin1.encode(text + QStringLiteral("\r\n"));
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw DataServerError(
            75, kSource,
            QStringLiteral("Path/File access error: %1 (%2)").arg(path, file.errorString()));
    file.close();
}

void runPrintCommand(const QString &spoolFile, const QString &queue)
{
    const PrintCommand command = printCommand(spoolFile, queue);
    QProcess process;
    process.setProgram(command.program);
    process.setArguments(command.arguments);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    if (!process.waitForStarted())
        throw DataServerError(53, kSource,
                              QStringLiteral("The print command '%1' could not be started: %2")
                                  .arg(command.program, process.errorString()));
    if (!process.waitForFinished(kPrintCommandWaitMs)) {
        process.kill();
        process.waitForFinished();
        throw DataServerError(
            err::InvalidProcedureCall, kSource,
            QStringLiteral("The print command '%1' did not finish.").arg(command.program));
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString output = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        throw DataServerError(
            err::InvalidProcedureCall, kSource,
            QStringLiteral("The print command '%1' failed (exit code %2)%3")
                .arg(command.program)
                .arg(process.exitCode())
                .arg(output.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + output));
    }
}

// The pallets whose tags this job printed.
void markPalletsPrinted(DataServerCore &ds, const Recordset &rows)
{
    const int column = rows.fieldIndex(QStringLiteral("PalletID"));
    if (column < 0)
        return;
    QStringList pallets;
    for (int row = 0; row < rows.RecordCount(); ++row) {
        const Variant v = rows.value(row, column);
        if (!v.isNull() && v.toLong() != 0)
            pallets << QString::number(v.toLong());
    }
    if (pallets.isEmpty())
        return;
    ds.connection().execute(QStringLiteral("UPDATE tblPallet SET Printed = 1 "
                                           "WHERE PalletID = ANY ($1::integer[]) "
                                           "AND PalletID <> 0"),
                            {QLatin1Char('{') + pallets.join(QLatin1Char(',')) + QLatin1Char('}')});
}

} // namespace

QString fieldName(const QString &tagType)
{
    const TagKind *kind = kindOf(tagType);
    return kind ? QLatin1String(kind->flagColumn) : QString();
}

QString bcPrinter(PgConnection &db, Dialogs &dialogs, long warehouseID, const QString &userName,
                  const QString &tagType, bool messageBox)
{
    if (const auto own = usersQueue(db, warehouseID, userName, tagType))
        return *own;
    const QString column = requiredFlagColumn(tagType);
    Recordset r = db.query(QStringLiteral("SELECT QueueName FROM tblServerPrinter WHERE %1 <> 0 "
                                          "AND WarehouseID = $1 ORDER BY ServerPrinterID LIMIT 1")
                               .arg(column),
                           {qint64(warehouseID)});
    if (!r.eof())
        return valueText(r.Fields(0));
    if (messageBox)
        dialogs.inform(QStringLiteral("No Bar Code Printers are set up for ") + tagType,
                       QStringLiteral("Print Labels"), Dialogs::Icon::Critical);
    return {};
}

QString twoDFlag(PgConnection &db, const QString &column, long warehouseID, const QString &userName,
                 const QString &tagType)
{
    const QString flagColumn = requiredFlagColumn(tagType);
    const auto own = usersQueue(db, warehouseID, userName, tagType);
    QString sql = QStringLiteral("SELECT %1 FROM tblServerPrinter WHERE %2 <> 0 "
                                 "AND WarehouseID = $1")
                      .arg(column, flagColumn);
    QList<Variant> params{qint64(warehouseID)};
    if (own) {
        sql += QStringLiteral(" AND QueueName = $2");
        params << *own;
    }
    Recordset r = db.query(sql + QStringLiteral(" ORDER BY ServerPrinterID LIMIT 1"), params);
    if (r.eof()) {
        if (!own)
            return {};
        throw DataServerError(err::NoCurrentRecord, kSource,
                              QStringLiteral("The queue '%1' that %2 chose for %3 is not a %3 "
                                             "printer of warehouse %4.")
                                  .arg(*own, userName, tagType)
                                  .arg(warehouseID));
    }
    const Variant v = r.Fields(0);
    return !v.isNull() && v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
}

PrintCommand printCommand(const QString &spoolFile, const QString &queue)
{
    const QString setting =
        settings::getSetting(QStringLiteral("QUIVDataServer"), QStringLiteral("Settings"),
                             kPrintCommandKey, kDefaultPrintCommand);
    QStringList parts =
        QProcess::splitCommand(setting.trimmed().isEmpty() ? kDefaultPrintCommand : setting);
    // Placeholders are filled per argument, so a queue or path with blanks stays one argument.
    for (QString &part : parts)
        part.replace(QLatin1String("<queue>"), queue).replace(QLatin1String("<file>"), spoolFile);
    PrintCommand command;
    if (!parts.isEmpty())
        command.program = parts.takeFirst();
    command.arguments = parts;
    return command;
}

bool printLabel(DataServerCore &ds, const LabelJob &job, QString &twoDSetting)
{
    Dialogs &dialogs = ds.dialogs();
    try {
        Recordset rows;
        ds.GetRst_Static(job.select, rows);
        if (rows.eof()) {
            dialogs.inform(kNoLabels, QStringLiteral("Print Labels"), Dialogs::Icon::Information);
            return false;
        }
        const TagKind *kind = kindOf(job.tagType);
        if (!kind)
            throw DataServerError(
                err::InvalidProcedureCall, kSource,
                QStringLiteral("There is no label of the type '%1'.").arg(job.tagType));

        long warehouseID = job.warehouseID;
        if (warehouseID == 0) {
            const Variant first = rows.Fields(QStringLiteral("WarehouseID"));
            if (first.isNull())
                throw DataServerError(err::InvalidUseOfNull, kSource,
                                      QStringLiteral("Invalid use of Null (WarehouseID)"));
            warehouseID = long(first.toLong());
        }

        PgConnection &db = ds.connection();
        // Without a printer the job says so: the caller's "failed to print" alone gives no
        // reason.
        const QString queue = job.queueName.isEmpty() ? bcPrinter(db, dialogs, warehouseID,
                                                                  job.userName, job.tagType, true)
                                                      : job.queueName;
        if (queue.isEmpty())
            return false;

        if (kind->twoD != TwoD::None) {
            // The user's or the warehouse's printer decides, even when the caller named a queue.
            QString setting = twoDFlag(db, QLatin1String(kind->twoDColumn), warehouseID,
                                       job.userName, job.tagType);
            if (setting.isEmpty()) {
                if (kind->twoD == TwoD::Required) {
                    dialogs.inform(QStringLiteral("No Bar Code Printers are set up for ")
                                       + job.tagType,
                                   QStringLiteral("Print Labels"), Dialogs::Icon::Critical);
                    return false;
                }
                setting = QStringLiteral("False");
            }
            twoDSetting = setting;
        }

        const short lingo = printerLanguage(db, queue, warehouseID);
        const WriterResult written =
            writeLabels(ds, *kind, lingo, rows, job, warehouseID, twoDSetting);
        if (written.failure) {
            dialogs.inform(written.failure->message(), written.failure->title(),
                           Dialogs::Icon::Critical);
            return false;
        }
        if (written.text.isEmpty()) {
            // Every row was left out (case labels over the cap, no copies): nothing to print.
            dialogs.inform(kNoLabels, QStringLiteral("Print Labels"), Dialogs::Icon::Information);
            return false;
        }

        const QString folder = paths::tempDir();
        QDir().mkpath(folder);
        const QString spoolFile =
            folder + QLatin1Char('/') + ds.CreateGUID() + QStringLiteral(".txt");
        writeSpoolFile(spoolFile, written.text);
        runPrintCommand(spoolFile, queue);

        if (job.tagType == QLatin1String("PalletTag")
            || job.tagType == QLatin1String("OutBoundPalletTag")
            || job.tagType == QLatin1String("OutBoundTruckTag"))
            markPalletsPrinted(ds, rows);
        return true;
    } catch (const DataServerError &e) {
        dialogs.inform(e.display() + QStringLiteral("\r\n") + job.select,
                       QStringLiteral("Print Label ") + job.tagType, Dialogs::Icon::Critical);
        return false;
    }
}

} // namespace quiv::labels
