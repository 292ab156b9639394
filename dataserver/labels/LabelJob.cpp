/*
 * Takes a label job from its query to the print queue. printLabel reads the rows, finds the tag
 * type in a fixed table, then settles warehouse, queue, 2-D flag and printer language; the
 * warehouse comes first because the lookups after it depend on it. The matching writer builds the
 * text, which goes through a temporary file to the print command once the queue is known to be
 * printing. The helpers report trouble by raising DataServerError, which printLabel turns into a
 * notice and false; bcPrinter and twoDFlag let it through to callers who use them directly.
 */
#include "dataserver/labels/LabelJob.h"

#include "dataserver/DataServerCore.h"
#include "dataserver/DataServerError.h"
#include "dataserver/EngineBuild.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/labels/LabelWriters.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/settings/Paths.h"
#include "platform/settings/Settings.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QStringEncoder>

namespace quiv::labels {
namespace {

const QString kSource = QStringLiteral("QUIVDataServer");
const QString kNoLabels = QStringLiteral("There were no labels selected to print!");
// lp hands the file to the spooler and returns; anything slower is stuck.
constexpr int kPrintCommandWaitMs = 60000;

// Which 2-D flag a tag type follows, and whether a job without one stops.
enum class TwoD { None, Required, Optional };

// One tag type and the columns of tblServerPrinter that belong to it. A printer serves the type
// when flagColumn is not 0. twoDColumn may be null only where twoD is None, because printLabel
// reads it for the other two kinds. The column names are put into SQL text, so they have to be
// plain constants.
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

// The result points into the static table, so it stays valid and must not be freed; nullptr means
// an unknown type.
const TagKind *kindOf(const QString &tagType)
{
    // The engine's build predates order storage tags: to it they are an unknown tag type.
    if (isEngineBuild() && tagType == QLatin1String("OrderStorageTag"))
        return nullptr;
    // The whole name is compared, with case, so "PalletTag" does not match the "OutBoundPalletTag"
    // entry and "pallettag" matches nothing.
    for (const TagKind &k : kTags)
        if (tagType == QLatin1String(k.type))
            return &k;
    return nullptr;
}

// Raises instead of passing on an empty name, because the callers build the name into a statement:
// an empty one would leave a condition with nothing before its "<> 0".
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
    // If a user has several rows for the same tag type and warehouse, the lowest UserXBCPrinterID
    // wins, so repeated jobs go to the same queue.
    Recordset r = db.query(QStringLiteral("SELECT QueueName FROM tblUserXBCPrinter "
                                          "WHERE TagType = $1 AND WarehouseID = $2 "
                                          "AND UserName = $3 ORDER BY UserXBCPrinterID LIMIT 1"),
                           {tagType, qint64(warehouseID), userName});
    if (r.eof())
        return std::nullopt;
    return valueText(r.Fields(0));
}

// The warehouse only sets a preference here. With a queue set up in warehouses 3 and 5, a job for
// 5 takes the row of 5, and a job for 7 takes the row with the lower ServerPrinterID.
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
    // The value is checked at full width before it is narrowed: 65537 cast to short first would
    // become 1 and pass as IPL.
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
    // The names tested below must match those in kTags. The 2-D setting goes only to the pallet,
    // outbound and location writers; for the other types it may still hold the value of an earlier
    // job.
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
    // With the present table only "ProductInfoTag" gets this far. A type added to kTags without a
    // branch above would be printed as a product information tag.
    return productInfoTag(db, lingo, rows, warehouseID, job.qty);
}

// The printer text as the printers take it, then a line end: language 2 in UTF-8 (a label with
// text beyond ASCII says so with ^CI28), language 1 one byte per character.
void writeSpoolFile(const QString &path, const QString &text, short lingo)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DataServerError(
            75, kSource,
            QStringLiteral("Path/File access error: %1 (%2)").arg(path, file.errorString()));
    // The encoding has to follow the printer language: "é" becomes the two bytes C3 A9 for ZPL and
    // the single byte E9 for IPL. A character that Latin-1 lacks cannot reach an IPL printer as
    // itself.
    QStringEncoder encoder(lingo == ZPL ? QStringEncoder::Utf8 : QStringEncoder::Latin1);
    const QByteArray bytes = encoder.encode(text + QStringLiteral("\r\n"));
    // QFile buffers its writes, so a full disk may show up only at the flush. Checking both keeps
    // a cut-off file from being handed to the print command.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw DataServerError(
            75, kSource,
            QStringLiteral("Path/File access error: %1 (%2)").arg(path, file.errorString()));
    file.close();
}

// Runs a program and returns its exit code, its output and its error text, in the C locale so
// that what it says can be read; raises when it cannot be started or does not end.
struct Ran
{
    // Stays -1 when the program did not end normally, so a test for 0 covers a crash too.
    int exitCode = -1;
    QString output;
    QString errors;
};

// A non-zero exit code is returned and not raised; the caller has to test it.
Ran runQuietly(const QString &program, const QStringList &arguments)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(env);
    // With no input to read, a program that asks a question gets end of file at once and does not
    // sit there until the time limit.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(program, arguments);
    if (!process.waitForStarted())
        throw DataServerError(53, kSource,
                              QStringLiteral("The program '%1' could not be started: %2")
                                  .arg(program, process.errorString()));
    if (!process.waitForFinished(kPrintCommandWaitMs)) {
        // The killed program is waited for, so that it has ended before the QProcess object is
        // destroyed.
        process.kill();
        process.waitForFinished();
        throw DataServerError(err::InvalidProcedureCall, kSource,
                              QStringLiteral("The program '%1' did not finish.").arg(program));
    }
    Ran ran;
    // exitCode() means nothing after a crash, hence the test of the exit status first.
    ran.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    ran.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    ran.errors = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
    return ran;
}

// A job handed to a CUPS queue that is stopped waits there unseen, and a queue that rejects
// jobs refuses it: the queue's state is read first, with the print command's own server
// options, and a queue that would not print now stops the job.
void checkQueue(const PrintCommand &command, const QString &queue)
{
    // Only the file name decides, so "lp" and "/usr/bin/lp" are both checked.
    const QFileInfo program(command.program);
    if (program.fileName() != QLatin1String("lp"))
        return; // a site's own command: its exit status tells
    QStringList arguments;
    // Copies just the options that choose the server, the user and encryption. For the arguments
    // "-h print1 -d Dock file" the query becomes "-h print1 -p Dock -a Dock". The value after -h
    // or -U is consumed together with its option, so it is not itself taken for an option.
    for (qsizetype i = 0; i < command.arguments.size(); ++i) {
        const QString &a = command.arguments.at(i);
        if (a == QLatin1String("-E")) {
            arguments << a;
        } else if ((a == QLatin1String("-h") || a == QLatin1String("-U"))
                   && i + 1 < command.arguments.size()) {
            arguments << a << command.arguments.at(++i);
        }
    }
    // The server options stand before these because lpstat carries out -p and -a as it reads them.
    // -p reports whether the queue is printing, -a whether it takes jobs.
    arguments << QStringLiteral("-p") << queue << QStringLiteral("-a") << queue;
    // lpstat is taken from the folder of the configured lp, so both belong to the same
    // installation: "/usr/bin/lp" gives "/usr/bin/lpstat". A bare "lp" has the path "." and leaves
    // lpstat to the search path.
    const QString lpstat = program.path() == QLatin1String(".")
                               ? QStringLiteral("lpstat")
                               : program.dir().filePath(QStringLiteral("lpstat"));
    const QString notPrinted = QStringLiteral(": the labels were not printed.");
    Ran ran;
    try {
        ran = runQuietly(lpstat, arguments);
    } catch (const DataServerError &e) {
        // The number of the first error is kept, for example 53 when lpstat could not be started;
        // only the text is widened to name the queue.
        throw DataServerError(e.number(), kSource,
                              QStringLiteral("The state of the label printer queue '%1' cannot "
                                             "be read (%2)")
                                      .arg(queue, e.description())
                                  + notPrinted);
    }
    // Printing and accepting are separate states in CUPS: a stopped queue can still accept jobs,
    // which is why one answer is not enough.
    bool stopped = false;
    bool rejecting = false;
    bool listed = false;
    bool accepting = false;
    for (const QString &line : ran.output.split(QLatin1Char('\n'))) {
        // The blank after the name keeps the queue "Dock" from matching a line about "Dock2". The
        // English wording can be relied on because runQuietly sets the C locale.
        if (line.startsWith(QStringLiteral("printer ") + queue + QLatin1Char(' '))) {
            listed = true;
            stopped = stopped || line.contains(QLatin1String(" disabled since "));
        } else if (line.startsWith(queue + QLatin1String(" not accepting requests"))) {
            rejecting = true;
        } else if (line.startsWith(queue + QLatin1String(" accepting requests"))) {
            accepting = true;
        }
    }
    // Tested first, since an unknown queue also has no accepting line and would otherwise be
    // reported as one that refuses jobs.
    if (ran.exitCode != 0 || !listed)
        throw DataServerError(err::InvalidProcedureCall, kSource,
                              QStringLiteral("The label printer queue '%1' is not known to this "
                                             "computer's print system")
                                      .arg(queue)
                                  + notPrinted);
    // Comes before the test for rejected jobs, so a queue that is both stopped and rejecting is
    // reported as stopped.
    if (stopped)
        throw DataServerError(err::InvalidProcedureCall, kSource,
                              QStringLiteral("The label printer queue '%1' is stopped")
                                      .arg(queue)
                                  + notPrinted
                                  + QStringLiteral(" Once it is started again, print them "
                                                   "again."));
    // No line about accepting counts as a refusal: the job goes on only when lpstat has plainly
    // said that the queue takes requests.
    if (rejecting || !accepting)
        throw DataServerError(err::InvalidProcedureCall, kSource,
                              QStringLiteral("The label printer queue '%1' is not accepting jobs")
                                      .arg(queue)
                                  + notPrinted);
}

// Returns only when the command has ended normally with exit code 0; every other outcome raises.
void runPrintCommand(const QString &spoolFile, const QString &queue)
{
    // The same command is used for the check and for the run, so the state is read from the server
    // that will get the job.
    const PrintCommand command = printCommand(spoolFile, queue);
    checkQueue(command, queue);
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
    // Returning from here makes printLabel mark pallets as printed and report success, so a crash
    // or a non-zero code has to raise.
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
    // Rows without a PalletID column have nothing to mark, which is not an error.
    const int column = rows.fieldIndex(QStringLiteral("PalletID"));
    if (column < 0)
        return;
    QStringList pallets;
    // Rows are read by index, so it does not matter where the writer left the current record.
    for (int row = 0; row < rows.RecordCount(); ++row) {
        const Variant v = rows.value(row, column);
        if (!v.isNull() && v.toLong() != 0)
            pallets << QString::number(v.toLong());
    }
    if (pallets.isEmpty())
        return;
    // One statement covers the whole job: the pallets 12, 15 and 15 are sent as the single value
    // "{12,15,15}". A repeated pallet does no harm, since ANY only asks whether the number is in
    // the array.
    ds.connection().execute(QStringLiteral("UPDATE tblPallet SET Printed = 1 "
                                           "WHERE PalletID = ANY ($1::integer[]) "
                                           "AND PalletID <> 0"),
                            {QLatin1Char('{') + pallets.join(QLatin1Char(',')) + QLatin1Char('}')});
}

} // namespace

// Empty for an unknown tag type, which in the engine build includes "OrderStorageTag". Callers
// that need a column go through requiredFlagColumn.
QString fieldName(const QString &tagType)
{
    const TagKind *kind = kindOf(tagType);
    return kind ? QLatin1String(kind->flagColumn) : QString();
}

QString bcPrinter(PgConnection &db, Dialogs &dialogs, long warehouseID, const QString &userName,
                  const QString &tagType, bool messageBox)
{
    // The user's own queue wins without a look at the printer's flag columns. An unknown tag type
    // therefore raises only when the user has no row for it.
    if (const auto own = usersQueue(db, warehouseID, userName, tagType))
        return *own;
    const QString column = requiredFlagColumn(tagType);
    // A column name cannot be sent as a parameter, so it is composed into the text; it comes from
    // kTags. For "CaseTag" the condition reads CaseLabels <> 0, and the lowest ServerPrinterID of
    // the warehouse wins.
    Recordset r = db.query(
        sql::compose(QStringLiteral("SELECT QueueName FROM tblServerPrinter WHERE %1 <> 0 "
                                    "AND WarehouseID = $1 ORDER BY ServerPrinterID LIMIT 1"),
                     {column}),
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
    // Unlike bcPrinter, this needs the flag column in every case, so an unknown tag type raises
    // even when the user has a queue of their own.
    const QString flagColumn = requiredFlagColumn(tagType);
    const auto own = usersQueue(db, warehouseID, userName, tagType);
    // For "PalletTag" and PalletLabel2D this selects PalletLabel2D where PalletLabels <> 0. The
    // user's queue narrows the search only when there is one, so the second parameter is added
    // together with its condition.
    QString sql = sql::compose(QStringLiteral("SELECT %1 FROM tblServerPrinter WHERE %2 <> 0 "
                                              "AND WarehouseID = $1"),
                               {column, flagColumn});
    QList<Variant> params{qint64(warehouseID)};
    if (own) {
        sql += QStringLiteral(" AND QueueName = $2");
        params << *own;
    }
    Recordset r = db.query(sql + QStringLiteral(" ORDER BY ServerPrinterID LIMIT 1"), params);
    // The two empty results differ: without a queue of the user's own the warehouse simply has no
    // such printer, and the caller decides what that means. A chosen queue that is not flagged for
    // the tag type is a wrong setup and raises.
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
    // A Null flag counts as "False", so an empty result always means that no printer was found.
    return !v.isNull() && v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
}

PrintCommand printCommand(const QString &spoolFile, const QString &queue)
{
    const QString setting =
        settings::getSetting(QStringLiteral("QUIVDataServer"), QStringLiteral("Settings"),
                             kPrintCommandKey, kDefaultPrintCommand);
    // A blank setting falls back to the default command. The parts are run without a shell, so a
    // pipe or a redirection in the setting would be passed on as a plain argument.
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

// True means that the print command ended well and the pallets, where the type has them, were
// marked. On the other paths that return, the result is false.
bool printLabel(DataServerCore &ds, const LabelJob &job, QString &twoDSetting)
{
    Dialogs &dialogs = ds.dialogs();
    try {
        Recordset rows;
        ds.GetRst_Static(job.select, rows, job.values);
        // The rows are tested before the tag type, so an empty query gives the plain notice even
        // for an unknown type.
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
        // Warehouse 0 stands for the warehouse of the first row. The whole job then uses that one,
        // even if later rows name another.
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
            // Empty only comes up when the caller named the queue: a queue found by bcPrinter is
            // either the user's own, for which twoDFlag answers or raises, or a flagged printer,
            // which has a row to read. Pallet and location tags stop here, outbound tags go on
            // without 2-D.
            if (setting.isEmpty()) {
                if (kind->twoD == TwoD::Required) {
                    dialogs.inform(QStringLiteral("No Bar Code Printers are set up for ")
                                       + job.tagType,
                                   QStringLiteral("Print Labels"), Dialogs::Icon::Critical);
                    return false;
                }
                setting = QStringLiteral("False");
            }
            // Stored before the text is written, so the setting stays with the caller even if the
            // job fails further on. Types without a 2-D flag skip this and leave the earlier value
            // in place.
            twoDSetting = setting;
        }

        const short lingo = printerLanguage(db, queue, warehouseID);
        const WriterResult written =
            writeLabels(ds, *kind, lingo, rows, job, warehouseID, twoDSetting);
        // Text built before the failure is dropped, so a job is not printed in part.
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

        // The result of mkpath is not needed: if the folder is missing, opening the spool file
        // raises with the path. The GUID in the name keeps jobs that run at the same time from
        // sharing a file.
        const QString folder = paths::tempDir();
        QDir().mkpath(folder);
        const QString spoolFile =
            folder + QLatin1Char('/') + ds.CreateGUID() + QStringLiteral(".txt");
        // The print command has taken the file once it has finished; the file goes then,
        // whether the command printed or failed, so the temporary folder keeps no spool file.
        const auto removeSpool = qScopeGuard([&spoolFile] { QFile::remove(spoolFile); });
        // The guard is already in place, so a file that was only partly written is removed as
        // well.
        writeSpoolFile(spoolFile, written.text, lingo);
        runPrintCommand(spoolFile, queue);

        // Reached only after the print command succeeded, so a refused or failed job leaves the
        // pallets unmarked. Location tags are not in the list and mark nothing.
        if (job.tagType == QLatin1String("PalletTag")
            || job.tagType == QLatin1String("OutBoundPalletTag")
            || job.tagType == QLatin1String("OutBoundTruckTag"))
            markPalletsPrinted(ds, rows);
        return true;
    } catch (const DataServerError &e) {
        // The label query and a failed statement's text go to the journal, not to the user.
        qWarning().noquote() << "Print Label" << job.tagType << e.display()
                             << "statement:" << (e.statement().isEmpty() ? job.select : e.statement());
        // The server's own words quote the statement: the user gets the plain reason.
        const QString shown =
            e.number() == err::StatementFailed || !e.statement().isEmpty()
                ? QString::number(e.number())
                      + QStringLiteral(" - The label job could not read or write its rows in "
                                       "the database. The details are in the system journal.")
                : numberedText(e, QStringLiteral(" - "));
        // The notice and the false result are all the caller learns, since the DataServerError
        // ends here. Exceptions of other types are not caught and pass on to the caller.
        dialogs.inform(shown, QStringLiteral("Print Label ") + job.tagType,
                       Dialogs::Icon::Critical);
        return false;
    }
}

} // namespace quiv::labels
