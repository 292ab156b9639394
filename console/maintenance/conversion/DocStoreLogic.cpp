/*
 * Moves whole files between the disk and tblDoc, with the content held in memory and sent over the
 * connection as base64 text. ReadAndStore checks the file step by step and inserts it as a new
 * row; RetrieveAndWrite fetches the row with the lowest DocID and saves it. The two are not a
 * matched pair: once a document is stored, later ones are added behind it and the first is still
 * the one retrieved. Refusals and failures handled here are shown in a dialog and return false.
 */
#include "console/maintenance/conversion/DocStoreLogic.h"

#include "console/maintenance/conversion/ConversionQueries.h"
#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/ui/BusyCursor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace quiv::console::conversion {
namespace {

// Qt returns an empty string when it can determine no documents folder; without the fallback the
// default paths would begin at the root, as "/KPX1.pdf".
QString documents()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return folder.isEmpty() ? QDir::homePath() : folder;
}

} // namespace

QString DocStoreLogic::defaultSource() { return documents() + QStringLiteral("/KPX1.pdf"); }

QString DocStoreLogic::defaultTarget() { return documents() + QStringLiteral("/KPX1 copy.pdf"); }

// Every check on the file comes before the database is used, so a refusal leaves no row behind.
bool DocStoreLogic::ReadAndStore(const QString &sourcePath)
{
    Dialogs &dlg = *m_services.dialogs;
    const QString path = sourcePath.trimmed();
    const QFileInfo info(path);
    // A folder exists too, so isFile() is needed to turn it away.
    if (path.isEmpty() || !info.exists() || !info.isFile()) {
        dlg.inform(QStringLiteral("The file %1 does not exist; nothing was stored.")
                       .arg(QDir::toNativeSeparators(path)),
                   {}, Dialogs::Icon::Warning);
        return false;
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        dlg.inform(QStringLiteral("The file %1 cannot be read (%2); nothing was stored.")
                       .arg(QDir::toNativeSeparators(path), file.errorString()),
                   {}, Dialogs::Icon::Warning);
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll() reports no error of its own; an empty result covers both a file without content
    // and a read that delivered nothing.
    if (bytes.isEmpty()) {
        dlg.inform(QStringLiteral("The file %1 is empty; nothing was stored.")
                       .arg(QDir::toNativeSeparators(path)),
                   {}, Dialogs::Icon::Warning);
        return false;
    }
    try {
        const ui::BusyCursor busy;
        // Base64 consists of ASCII characters only, so fromLatin1 loses nothing. Three bytes
        // become four characters: a file of 3 MB travels as about 4 MB of text, beside the copy
        // still held in bytes.
        m_services.data->connection().execute(queries::kStoreDoc,
                                              {QString::fromLatin1(bytes.toBase64())});
    } catch (const DataServerError &e) {
        dlg.inform(e.display() + QStringLiteral("\r\n\r\nNothing was stored."), {},
                   Dialogs::Icon::Warning);
        return false;
    }
    return true;
}

// The document is fetched and decoded before the target is opened. An empty table, a NULL content
// or a database error therefore leaves an existing file as it was.
bool DocStoreLogic::RetrieveAndWrite(const QString &targetPath)
{
    Dialogs &dlg = *m_services.dialogs;
    const QString path = targetPath.trimmed();
    if (path.isEmpty()) {
        dlg.inform(QStringLiteral("Type the path of the file to write."), {},
                   Dialogs::Icon::Warning);
        return false;
    }
    QByteArray bytes;
    try {
        const ui::BusyCursor busy;
        const Recordset doc = m_services.data->connection().query(queries::kFirstDoc);
        // This must come before the field is read, as without a row there is no DocBinary to ask
        // for.
        if (doc.eof()) {
            dlg.inform(QStringLiteral("No document is stored yet."), {}, Dialogs::Icon::Warning);
            return false;
        }
        const Variant binary = doc.Fields(QStringLiteral("DocBinary"));
        if (binary.isNull()) {
            dlg.inform(QStringLiteral("The first stored document holds no content; no file was "
                                      "written."),
                       {}, Dialogs::Icon::Warning);
            return false;
        }
        // PostgreSQL breaks its base64 output into lines of 76 characters. fromBase64 skips
        // characters outside the alphabet by default, so the line breaks need no removal; a strict
        // decoding option would reject them.
        bytes = QByteArray::fromBase64(binary.toString().toLatin1());
    } catch (const DataServerError &e) {
        dlg.inform(e.display() + QStringLiteral("\r\n\r\nNo file was written."), {},
                   Dialogs::Icon::Warning);
        return false;
    }
    // Written beside the target and put in its place once whole: an existing file is replaced
    // entirely, never left half old, half new.
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    // The order of the three conditions matters: commit() is reached only after the full number of
    // bytes was accepted. After a short write it is not called, and the QSaveFile gives up what
    // was written when it goes out of scope.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        dlg.inform(QStringLiteral("The file %1 cannot be written (%2).")
                       .arg(QDir::toNativeSeparators(path), file.errorString()),
                   {}, Dialogs::Icon::Warning);
        return false;
    }
    return true;
}

} // namespace quiv::console::conversion
