/*
 * Tells the user whether a newer release than the running program exists, from a small text file
 * fetched from the update host and kept in a local folder. Check_Web_Version drives the steps in a
 * fixed order: prepare settles the file's path and whether a download is due, store replaces the
 * file with a well-formed download, and status words the answer from whatever file is then on
 * disk. Nothing passes from store to status but that file, so a failed download falls back on the
 * last good copy.
 */
#include "desk/shell/VersionCheck.h"

#include "platform/dialogs/Dialogs.h"
#include "platform/settings/Settings.h"
#include "platform/startup/ProgramVersion.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>
#include <QTextStream>

namespace quiv::desk {
namespace {

const QString kDefaultStatus =
    QStringLiteral("Unable to check date of latest version available online!");

// The release date of line 2, in the forms a version file is written in.
QDate dateOf(const QString &text)
{
    // The fixed forms go first, so 3/4/2024 is March 4 even where the locale writes the day first;
    // the locale's own forms only catch what is left.
    const QString t = text.trimmed();
    for (const QString &format :
         {QStringLiteral("yyyy-MM-dd"), QStringLiteral("M/d/yyyy"), QStringLiteral("yyyy/M/d"),
          QStringLiteral("d MMMM yyyy"), QStringLiteral("MMMM d, yyyy")}) {
        const QDate d = QDate::fromString(t, format);
        if (d.isValid())
            return d;
    }
    const QLocale locale;
    for (QLocale::FormatType type : {QLocale::ShortFormat, QLocale::LongFormat}) {
        const QDate d = locale.toDate(t, type);
        if (d.isValid())
            return d;
    }
    return {};
}

QStringList linesOf(const QByteArray &body)
{
    QString text = QString::fromUtf8(body);
    // A file with Windows line ends would otherwise leave a carriage return on each line and in
    // the text shown.
    text.remove(QLatin1Char('\r'));
    int count = 0;
    QStringList fields;
    Parse_DelimText(text, count, fields, QStringLiteral("\n"));
    return fields;
}

// A version file: a version on line 1 and a date on line 2.
bool looksLikeVersionFile(const QByteArray &body)
{
    // An error page sent in place of the file fails here, so it cannot overwrite a good copy.
    const QStringList lines = linesOf(body);
    return lines.size() >= 2 && isVersion(lines[0]) && dateOf(lines[1]).isValid();
}

} // namespace

VersionCheck::VersionCheck(Services services) : m_s(std::move(services)) {}

QString VersionCheck::hostSetting()
{
    return settings::getSetting(QStringLiteral("quivdesk"), QStringLiteral("Settings"),
                                QStringLiteral("UpdateHost"))
        .trimmed();
}

QUrl VersionCheck::url(const QString &path) const
{
    QString host = m_s.host;
    // A host setting that names its own scheme keeps it; a bare host name gets https.
    if (!host.contains(QLatin1String("://")))
        host.prepend(QStringLiteral("https://"));
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return QUrl(host + QLatin1Char('/') + path);
}

QUrl VersionCheck::fileUrl() const { return url(QStringLiteral("files/Business/") + m_fileName); }

QUrl VersionCheck::newsUrl() const { return m_s.host.isEmpty() ? QUrl() : url(kNewsPage); }

// Must run before fileUrl, store and status, which use the name and path set here. Without dialogs
// the folder is not examined at all and the fallback folder is taken.
void VersionCheck::prepare(const QString &fileName, const QString &folder, bool force)
{
    m_fileName = fileName;
    QString dir = folder;
    const bool accepted = m_s.dialogs ? Check_Dir(dir, *m_s.dialogs) : false;
    if (!accepted || dir.trimmed().isEmpty()) {
        // The program folder is not ours to write in: the user's own folder stands in.
        dir = m_s.fallbackFolder;
        QDir().mkpath(dir);
    }
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    m_path = dir + fileName;

    bool exists = false;
    QDateTime written;
    GetFileModTime(m_path, exists, written);
    // At most one stored download a day: a successful store dates the file today, while a failed
    // or refused one leaves the old date, so the next check tries again.
    m_due = force || !exists || written.date() != m_s.today;
}

bool VersionCheck::store(const QByteArray &body)
{
    if (!looksLikeVersionFile(body))
        return false;
    // QSaveFile writes beside the target and swaps it in on commit; a write error makes commit
    // fail and the earlier file stays.
    QSaveFile f(m_path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(body);
    return f.commit();
}

QString VersionCheck::status() const
{
    QFile f(m_path);
    // Without a server set nothing is checked: there is nothing to be unable to check.
    if (!f.open(QIODevice::ReadOnly))
        return m_s.host.isEmpty() ? QString() : kDefaultStatus;
    const QStringList lines = linesOf(f.readAll());
    // Whatever stands in the file must be a version before it is compared as one.
    if (lines.isEmpty() || !isVersion(lines[0]))
        return kDefaultStatus;
    QDate released(1899, 12, 30); // day zero, for a file of one line
    if (lines.size() >= 2) {
        // store refuses such a file, so this meets only one that came here another way; the status
        // is then empty.
        released = dateOf(lines[1]);
        if (!released.isValid())
            return {};
    }
    const QString latest = lines[0].trimmed();
    const QString date = QLocale().toString(released, QLocale::LongFormat);
    if (compareVersions(latest, m_s.revision.trimmed()) <= 0)
        return QStringLiteral("You have the latest release, which is dated for ") + date;
    // The three values go in with one arg call, so a percent sign in the file's text is not taken
    // for a placeholder.
    QString text = QStringLiteral("Newer release (%1) is available as of %2.\nPlease download and "
                                  "install this from your server from ZARN's web site (%3)\n"
                                  "Contact ZARN if you have any questions about upgrading.")
                       .arg(latest, date, m_s.host);
    // Lines from the third on are release notes, shown as they stand.
    for (int i = 2; i < lines.size(); ++i)
        text += QLatin1Char('\n') + lines[i];
    return text;
}

QString Check_Web_Version(const QString &fileName, const QString &folder, bool force,
                          const VersionCheck::Services &services)
{
    VersionCheck check(services);
    check.prepare(fileName, folder, force);
    QByteArray body;
    if (check.downloadDue() && services.download && services.download(check.fileUrl(), body))
        check.store(body);
    return check.status();
}

// Changes the caller's string: trimmed in any case, ended with a slash on success. A user who
// declines to create the folder gets no further message.
bool Check_Dir(QString &folder, Dialogs &dialogs)
{
    folder = folder.trimmed();
    if (folder.size() <= 2) {
        dialogs.inform(QStringLiteral("'%1' is not a valid directory!").arg(folder), {},
                       Dialogs::Icon::Critical);
        return false;
    }
    const QFileInfo info(folder);
    if (!info.exists()) {
        if (!dialogs.askYesNo(QStringLiteral("Create directory '%1'?").arg(folder)))
            return false;
        if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
            dialogs.inform(QStringLiteral("'%1 can't be created!").arg(folder), {},
                           Dialogs::Icon::Critical);
            return false;
        }
    } else if (!info.isDir()) {
        dialogs.inform(QStringLiteral("'%1' exists, but is not a directory!").arg(folder), {},
                       Dialogs::Icon::Critical);
        return false;
    }
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return true;
}

void GetFileModTime(const QString &fileName, bool &exists, QDateTime &date)
{
    QFile f(fileName);
    // A file that exists but cannot be read counts as missing, which makes a download due.
    exists = f.open(QIODevice::ReadOnly);
    date = exists ? QFileInfo(f).lastModified() : QDateTime();
}

void Parse_DelimText(const QString &text, int &count, QStringList &fields, const QString &delimiter)
{
    count = 0;
    fields.clear();
    if (text.isEmpty() || delimiter.isEmpty())
        return;
    QString work = text;
    // Closing the last field lets the count of delimiters equal the count of fields: "a;b" becomes
    // "a;b;" and gives 2, and "a;b;" gives the same 2 with no empty field at the end. Empty fields
    // in between are kept.
    if (!work.endsWith(delimiter))
        work += delimiter;
    count = int(work.count(delimiter));
    int from = 0;
    for (int i = 0; i < count; ++i) {
        const int at = int(work.indexOf(delimiter, from));
        fields.append(work.mid(from, at - from));
        from = at + int(delimiter.size());
    }
}

} // namespace quiv::desk
