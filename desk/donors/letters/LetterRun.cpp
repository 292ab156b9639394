/*
 * Carries a letter run from the choice of records to the logged correspondence.
 * FollowUp_Correspondence stores the reminders as this workstation's selection and hands over to
 * Send_Correspondence, which can also be called directly for donors or agencies. That method asks
 * for a template, has Merge_Export write the data file, merges the two and, if the merge
 * succeeded, lets Update_Merge confirm the printing and log the letters. The same recordset serves
 * the export and the logging, so the letters logged are the rows that were exported. A step that
 * returns false ends the run.
 */
#include "desk/donors/letters/LetterRun.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/common/Desktop.h"
#include "desk/donors/letters/LetterQueries.h"
#include "desk/donors/letters/MergeFile.h"
#include "desk/donors/letters/OdtMerge.h"
#include "desk/donors/relations/RelationsCommands.h"
#include "grid/ColumnCaptions.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/TextFormats.h"
#include "reports/ReportPreview.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace quiv::desk::donors::letters {
namespace {

using Icon = Dialogs::Icon;

// Serves both as the export kind and as the type passed on for each logged reminder letter.
const QString kFollowUp = QStringLiteral("FollowUp");

// An empty or unknown party kind sorts by donor, and with it the whole run uses the donor columns
// and keys.
QString sortColumnOf(const QString &partyKind)
{
    return partyKind == QLatin1String("Agency") ? queries::kAgencySort : queries::kDonorSort;
}

// The export with the case of its column names as the tables spell them (the server folds
// the view's names), and which of its columns hold flags.
Recordset exportRows(PgConnection &conn, const QString &statement, const QList<Variant> &params,
                     MergeColumns &header)
{
    QList<ColumnInfo> columns;
    const Recordset rows = conn.queryDescribed(statement, params, columns);
    header = {};
    // Names and flags are appended in column order because writeMergeFile looks them up by index.
    // A computed column has no table behind it, reported as OID 0, and so is never a flag.
    for (const ColumnInfo &c : columns) {
        header.flags.append(
            c.tableOid != 0
            && conn.tableInfo(c.tableOid, c.tableColumn).columns.value(c.tableColumn).isFlag);
        header.names.append(grid::columnCaption(c.name));
    }
    return rows;
}

} // namespace

void LetterRun::FollowUp_Correspondence(const QString &mergeType, const QString &selection)
{
    const common::Services &c = m_s.common;
    Recordset rows;
    c.dataServer().GetRst_Static(selection, rows);
    QList<queries::Selected> selected;
    QString partyKind;
    for (; !rows.eof(); rows.MoveNext()) {
        queries::Selected s;
        s.transID = rows.Fields(QStringLiteral("TransID")).toLong();
        s.donorID = rows.Fields(QStringLiteral("DonorID"));
        s.agencyID = rows.Fields(QStringLiteral("AgencyID"));
        // A reminder names one party; one naming none has nobody to write to.
        if (!s.donorID.isNull()) {
            // The donor wins when a row names both parties, and the agency is blanked so that the
            // stored selection row names one party only.
            s.agencyID = Variant::null();
            partyKind = QStringLiteral("Donor");
        } else if (!s.agencyID.isNull()) {
            partyKind = QStringLiteral("Agency");
        } else {
            continue;
        }
        selected.append(s);
    }
    // This runs before the check for an empty result, so a search that finds nothing still clears
    // what an earlier run left selected.
    queries::replaceSelection(c.dataServer().connection(), c.machineName, selected);
    if (rows.RecordCount() == 0) {
        c.setPointer(false);
        dlg().inform(QStringLiteral("No Reminders meet these criteria!"), c.programTitle,
                     Icon::Warning);
        return;
    }
    // If reminders were found but none named a party, the selection is empty and the run ends in
    // Merge_Export with "Nothing to export!".
    Send_Correspondence(mergeType, kFollowUp, queries::kSelectionCondition, {c.machineName}, {},
                        partyKind);
}

void LetterRun::Send_Correspondence(const QString &mergeType, const QString &exportKind,
                                    const QString &condition, const QList<Variant> &params,
                                    QString comment, const QString &partyKind)
{
    const common::Services &c = m_s.common;
    // Without a chooser the default choice has proceed false, so the run stops here before
    // anything is exported.
    const DocumentChoice choice =
        m_s.chooseDocument ? m_s.chooseDocument(mergeType) : DocumentChoice{};
    if (!choice.proceed)
        return;
    // The sort column also tells the later steps whether the letters go to donors or agencies:
    // exportStatement and logLetters both derive the party from it.
    const QString sortColumn = sortColumnOf(partyKind);
    QString dataFile;
    Recordset rows;
    c.setPointer(true);
    if (Merge_Export(exportKind, condition, params, dataFile, rows, sortColumn)) {
        const QString document = QDir(choice.path).filePath(choice.document);
        c.setPointer(false);
        // A false result skips Update_Merge, so letters that were not merged or could not be shown
        // are never asked about or logged.
        const bool merged =
            m_s.runMerge ? m_s.runMerge(document, dataFile) : Run_WordMerge(c, document, dataFile);
        if (merged)
            Update_Merge(exportKind, choice.document, rows, dataFile, comment, mergeType,
                         choice.path, false, sortColumn);
    }
    c.setPointer(false);
}

bool LetterRun::Merge_Export(const QString &exportKind, const QString &condition,
                             const QList<Variant> &params, QString &dataFile, Recordset &rows,
                             const QString &sortColumn)
{
    const common::Services &c = m_s.common;
    const bool known = exportKind == kFollowUp || exportKind == QLatin1String("Donor")
                       || exportKind == QLatin1String("Agency");
    const auto failed = [&](const DataServerError &e) {
        qWarning().noquote() << "Merge_Export:" << e.display();
        c.setPointer(false);
        dlg().inform(QStringLiteral("Export to file for merge failed!"), c.programTitle,
                     Icon::Warning);
        return false;
    };
    MergeColumns header;
    try {
        // Thrown inside the try so that an unknown kind ends in the same log line and message as a
        // database error. Without this check exportStatement would treat it as a reminder export.
        if (!known)
            throw DataServerError(err::InvalidProcedureCall, QStringLiteral("Merge_Export"),
                                  QStringLiteral("No export of the kind '%1'.").arg(exportKind));
        rows =
            exportRows(c.dataServer().connection(),
                       queries::exportStatement(exportKind, condition, sortColumn), params, header);
    } catch (const DataServerError &e) {
        return failed(e);
    }
    if (rows.eof()) {
        c.setPointer(false);
        dlg().inform(QStringLiteral("Nothing to export!"), c.programTitle, Icon::Warning);
        return false;
    }
    const QString folder = exportFolder(c.reportsPath);
    // The file is named after the host, so workstations sharing the folder do not overwrite each
    // other, while a new export on the same host replaces the previous one.
    const QString path = QDir(folder).filePath(c.machineName + QStringLiteral(".CSV"));
    try {
        if (!QDir().mkpath(folder))
            throw DataServerError(75, QStringLiteral("Merge_Export"),
                                  QStringLiteral("Cannot make the folder '%1'.").arg(folder));
        // The portal password never reaches a merge file.
        writeMergeFile(path, rows, header, {QStringLiteral("WEBPassword")});
    } catch (const DataServerError &e) {
        return failed(e);
    }
    dataFile = path;
    return true;
}

bool LetterRun::logLetters(const QString &exportKind, const QString &document, Recordset &rows,
                           const QString &comment, const QString &mergeType, const QString &folder,
                           const QString &sortColumn)
{
    const common::Services &c = m_s.common;
    // The party comes from the sort column, not from the export kind, because "FollowUp" covers
    // both donors and agencies.
    const bool donors = sortColumn == queries::kDonorSort;
    const QString partyKind = donors ? QStringLiteral("Donor") : QStringLiteral("Agency");
    const QString keyColumn = donors ? QStringLiteral("DonorID") : QStringLiteral("AgencyID");
    const bool reminders = exportKind == kFollowUp;
    PgConnection &conn = c.dataServer().connection();
    try {
        // All letters or none, and the selection goes with them, so a rerun logs nothing twice.
        perform(conn, [&] {
            // writeMergeFile has read the recordset to its end, so it must be rewound here;
            // otherwise the loop would log nothing and still report success.
            if (rows.RecordCount() > 0)
                rows.MoveFirst();
            for (; !rows.eof(); rows.MoveNext()) {
                const Variant party = rows.Fields(keyColumn);
                // A missing key throws, which abandons the whole transaction: if the third of five
                // letters has no key, the first two are not logged either.
                if (party.isNull() || party.isEmpty())
                    throw DataServerError(
                        err::InvalidUseOfNull, QStringLiteral("Update_Merge"),
                        QStringLiteral("A merged record has no %1.").arg(keyColumn));
                // Only reminder letters carry a type and a FollowUpID; letters of the "Donor" and
                // "Agency" kinds are logged with an empty type and 0.
                relations::Add_Correspondence(
                    c, long(party.toLong()), reminders ? kFollowUp : QString(),
                    reminders ? long(rows.Fields(QStringLiteral("FollowUpID")).toLong()) : 0,
                    document, comment, mergeType, folder, partyKind);
            }
            // Only a reminder export reads the selection, so the other kinds leave it alone.
            if (reminders)
                queries::clearSelection(conn, c.machineName);
        });
    } catch (const DataServerError &e) {
        qWarning().noquote() << "Update_Merge:" << e.display();
        return false;
    }
    return true;
}

bool LetterRun::Update_Merge(const QString &exportKind, const QString &document, Recordset &rows,
                             const QString &dataFile, QString &comment, const QString &mergeType,
                             const QString &folder, bool, const QString &sortColumn)
{
    const common::Services &c = m_s.common;
    const auto failed = [&] {
        c.setPointer(false);
        dlg().inform(QStringLiteral("Unable to update merge!"), c.programTitle, Icon::Warning);
        return false;
    };
    // The letters are logged only after a Yes and with a comment. A comment passed in ends the
    // loop at the first Yes; otherwise one is asked for, and leaving it empty brings back the
    // print question, where No is the way out. No deletes the data file and logs nothing, and a
    // reminder selection stays until the next run replaces it.
    for (;;) {
        if (!dlg().askYesNo(QStringLiteral("Did this print okay?"), c.programTitle)) {
            QFile::remove(dataFile);
            return false;
        }
        if (!comment.isEmpty())
            break;
        comment = dlg().input(QStringLiteral("Comment for ") + mergeType, {}, mergeType);
        if (!comment.isEmpty())
            break;
    }
    // A failure here leaves the data file on disk, unlike the No above, which removes it.
    if (!logLetters(exportKind, document, rows, comment, mergeType, folder, sortColumn))
        return failed();

    // By now the letters are committed, so a copy that fails below returns false without undoing
    // the log.
    if (dlg().askYesNoDefaultNo(QStringLiteral("Save the exported data file?"), c.programTitle)) {
        const QString target =
            m_s.saveFile ? m_s.saveFile(QStringLiteral("CSV"), exportKind) : QString();
        if (!target.isEmpty()) {
            // QFile::copy refuses to overwrite, so an existing target has to go first.
            QFile::remove(target);
            if (!QFile::copy(dataFile, target))
                return failed();
        }
    }
    QFile::remove(dataFile);
    return true;
}

bool Run_WordMerge(const common::Services &s, const QString &document, const QString &dataFile)
{
    // Stays empty until a name is chosen, which tells the handler below whether there is a file to
    // remove. A data file that cannot be read leaves it empty.
    QString output;
    try {
        const MergeData data = readMergeFile(dataFile);
        // The letters go to the user's documents under a name that says what and when they
        // are, where the clerk finds them again to print more.
        const QDir folder(reports::documentsFolder());
        // completeBaseName drops only the last suffix, so Thanks.v2.odt gives a name beginning
        // "Thanks.v2 letters ". If that name is taken, the loop below tries " (2)", " (3)" and so
        // on.
        const QString base = QFileInfo(document).completeBaseName() + QStringLiteral(" letters ")
                             + text::fileStamp(QDateTime::currentDateTime());
        output = folder.filePath(base + QStringLiteral(".odt"));
        for (int n = 2; QFileInfo::exists(output); ++n)
            output = folder.filePath(base + QStringLiteral(" (%1).odt").arg(n));
        QFile file(output);
        // NewOnly makes the open fail if the file already exists, so a name taken by another
        // program since the exists check is not overwritten. The empty file then holds the name
        // until mergeLetters writes to it.
        if (!file.open(QIODevice::NewOnly | QIODevice::WriteOnly)) {
            const QString where = folder.absolutePath();
            // Cleared before the throw so that the handler does not delete a file this run did not
            // create.
            output.clear();
            throw DataServerError(75, QStringLiteral("Run_WordMerge"),
                                  QStringLiteral("Cannot make a file in '%1'.").arg(where));
        }
        file.close();
        mergeLetters(document, data, output);
    } catch (const DataServerError &e) {
        // Whatever a failed merge left under the output name is removed, so no incomplete letters
        // remain among the user's documents.
        qWarning().noquote() << "Run_WordMerge:" << e.display();
        if (!output.isEmpty())
            QFile::remove(output);
        s.setPointer(false);
        s.dlg().inform(QStringLiteral("We can't merge the letters!"), s.programTitle,
                       Dialogs::Icon::Warning);
        return false;
    }
    if (!s.desk().open(output)) {
        // The letters are there for the user to open and print by hand; never shown, they are
        // not asked about as printed, and the run ends without logging them.
        s.setPointer(false);
        const QString missing =
            QStandardPaths::findExecutable(QStringLiteral("xdg-open")).isEmpty()
                ? QStringLiteral(" The desktop's opener xdg-open (package xdg-utils) is not "
                                 "installed on this computer.")
                : QString();
        s.dlg().inform(QStringLiteral("The letters were merged into '%1', but no program could "
                                      "open them.%2 Open that file with your word processor and "
                                      "print the letters from there.")
                           .arg(QDir::toNativeSeparators(output), missing),
                       s.programTitle, Dialogs::Icon::Warning);
        return false;
    }
    return true;
}

} // namespace quiv::desk::donors::letters
