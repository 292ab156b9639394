/*
 * Finds the folders for letters and exports, and writes and reads the quoted, comma-separated file
 * that links the database export to the merge. Values become text on the way out: mergeText
 * formats each one for the reader of a letter and mergeLine quotes it, so readMergeFile gets back
 * plain strings with no types. File failures on either side are thrown as DataServerError, which
 * lets the letter run handle them together with database errors.
 */
#include "desk/donors/letters/MergeFile.h"

#include "dataserver/DataServerError.h"
#include "desk/common/Numbers.h"
#include "desk/common/TextReplace.h"
#include "platform/settings/Paths.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>

namespace quiv::desk::donors::letters {
namespace {

constexpr long kFileAccess = 75; // Path/File access error
const QString kSource = QStringLiteral("MergeFile");

[[noreturn]] void fail(const QString &text) { throw DataServerError(kFileAccess, kSource, text); }

} // namespace

QString lettersFolder(const QString &reportsPath)
{
    QString path = reportsPath.trimmed();
    // A site without a report folder keeps its letters in the user's folder.
    if (path.isEmpty())
        return QDir(paths::userDataDir()).filePath(QStringLiteral("Letters")) + QLatin1Char('/');
    // Replaced before the share is resolved, so that serverPath is asked about the letters folder
    // and not the report folder.
    common::Replace_Text(path, QStringLiteral("Reports"), QStringLiteral("Letters"));
    // A share such as \\srv\data\Letters is split into the host "srv" and the rest "data\Letters"
    // for serverPath. An empty answer keeps the share path itself, and the slashes are converted
    // either way.
    if (path.startsWith(QLatin1String("\\\\"))) {
        const QString rest = path.mid(2);
        const qsizetype slash = rest.indexOf(QLatin1Char('\\'));
        const QString local = paths::serverPath(slash < 0 ? rest : rest.left(slash),
                                                slash < 0 ? QString() : rest.mid(slash + 1));
        if (!local.isEmpty())
            path = local;
    }
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    path = QDir::cleanPath(path);
    // cleanPath strips a trailing slash except at the root, so exactly one is put back:
    // /srv/Reports/ gives /srv/Letters/.
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

QString exportFolder(const QString &reportsPath)
{
    return QDir(lettersFolder(reportsPath)).filePath(QStringLiteral("Export")) + QLatin1Char('/');
}

QString mergeText(const Variant &value, Recordset::FieldKind kind, bool flag)
{
    // Tested before the flag, so a flag that was never set prints as nothing and not as "False".
    if (value.isNull() || value.isEmpty())
        return {};
    const QLocale locale = common::uiLocale();
    if (flag)
        return value.toLong() != 0 ? QStringLiteral("True") : QStringLiteral("False");
    switch (kind) {
    case Recordset::FieldKind::Currency:
        return locale.toCurrencyString(value.toDouble());
    case Recordset::FieldKind::Date: {
        const QDateTime when = value.toDate();
        if (!when.isValid())
            return value.toString();
        // The workstation's short date, with the year in four digits: a letter that says
        // "1/5/25" leaves its reader guessing the century.
        static const QRegularExpression twoDigitYear(QStringLiteral("(?<!y)yy(?!y)"));
        // The pattern matches only a "yy" with no further y beside it: "M/d/yy" becomes
        // "M/d/yyyy", while a format that already has "yyyy" is left unchanged.
        const QString format =
            locale.dateFormat(QLocale::ShortFormat).replace(twoDigitYear, QStringLiteral("yyyy"));
        QString text = locale.toString(when.date(), format);
        // Midnight is taken to mean a date without a time, so nothing is added for it.
        if (when.time() != QTime(0, 0))
            text += QLatin1Char(' ') + locale.toString(when.time(), QLocale::ShortFormat);
        return text;
    }
    default:
        return value.toString();
    }
}

QString mergeLine(const QStringList &fields)
{
    QStringList quoted;
    quoted.reserve(fields.size());
    // Each field is quoted, so commas inside it need no special care, and inner quotes are
    // doubled: 5" pipe becomes "5"" pipe".
    for (const QString &f : fields)
        quoted.append(QLatin1Char('"')
                      + QString(f).replace(QLatin1Char('"'), QStringLiteral("\"\""))
                      + QLatin1Char('"'));
    // A line break inside a value becomes two spaces, so a CR LF pair in the file always marks the
    // end of a record.
    return quoted.join(QLatin1Char(',')).replace(QStringLiteral("\r\n"), QStringLiteral("  "));
}

void writeMergeFile(const QString &path, Recordset &rows, const MergeColumns &merge,
                    const QStringList &skip)
{
    QList<int> columns;
    QStringList header;
    for (int i = 0; i < rows.FieldCount(); ++i) {
        const QString name = merge.names.value(i, rows.FieldName(i));
        if (skip.contains(name, Qt::CaseInsensitive))
            continue;
        // The original index is kept because values, kinds and flags are looked up by it;
        // positions in the shortened header no longer match once a column is skipped.
        columns.append(i);
        header.append(name);
    }
    // Written whole or not at all: a failure leaves no half file for the merge.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        fail(QStringLiteral("Cannot write '%1': %2").arg(path, file.errorString()));
    const auto put = [&](const QStringList &fields) {
        // The result of write is not tested here: QSaveFile remembers a write error and commit
        // then fails.
        file.write((mergeLine(fields) + QStringLiteral("\r\n")).toUtf8());
    };
    put(header);
    if (rows.RecordCount() > 0)
        rows.MoveFirst();
    for (; !rows.eof(); rows.MoveNext()) {
        QStringList fields;
        fields.reserve(columns.size());
        for (int c : columns)
            fields.append(mergeText(rows.Fields(c), rows.fieldKind(c), merge.flags.value(c)));
        put(fields);
    }
    if (!file.commit())
        fail(QStringLiteral("Cannot write '%1': %2").arg(path, file.errorString()));
}

MergeData readMergeFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        fail(QStringLiteral("Cannot read '%1': %2").arg(path, file.errorString()));
    const QString text = QString::fromUtf8(file.readAll());
    QList<QStringList> lines;
    QStringList fields;
    QString field;
    bool quoted = false;
    // Marks that a field has begun even if it has no text, so a line holding only "" still counts
    // as a record with one empty field, and a comma at the end of a line adds an empty last field.
    bool inField = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c != QLatin1Char('"'))
                field += c;
            else if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"'))
                field += text.at(++i);
            else
                quoted = false;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
            inField = true;
        } else if (c == QLatin1Char(',')) {
            fields.append(field);
            field.clear();
            inField = true;
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR and LF each end a record, but the LF of a CR LF pair finds nothing collected and
            // adds none. Blank lines are skipped the same way.
            if (inField || !field.isEmpty() || !fields.isEmpty()) {
                fields.append(field);
                lines.append(fields);
            }
            fields.clear();
            field.clear();
            inField = false;
        } else {
            field += c;
            inField = true;
        }
    }
    if (quoted)
        fail(QStringLiteral("'%1' ends inside a quoted value.").arg(path));
    // Keeps a last record that has no line break after it.
    if (inField || !fields.isEmpty()) {
        fields.append(field);
        lines.append(fields);
    }
    if (lines.isEmpty())
        fail(QStringLiteral("'%1' has no header line.").arg(path));
    MergeData data;
    data.header = lines.takeFirst();
    data.records = lines;
    return data;
}

} // namespace quiv::desk::donors::letters
