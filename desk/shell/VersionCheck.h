#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>

namespace quiv {
class Dialogs;
}

namespace quiv::desk {

// The daily version check of the sign-in window: a small version file from the maker's web
// server, fetched into the shared program folder at most once a day and compared with this
// program's revision.
class VersionCheck
{
public:
    static inline const QString kFileName = QStringLiteral("orvindaleversion.txt");
    static inline const QString kNewsPage = QStringLiteral("orvindalewebtext.php");

    struct Services
    {
        Dialogs *dialogs = nullptr;
        QString revision;       // this program's revision text
        QString host;           // the maker's web server; empty: nothing is fetched
        QString fallbackFolder; // where the file goes when the given folder will not do
        QDate today;
        // Fetches a URL's body; false on any failure (no answer, time-out, status not 200).
        std::function<bool(const QUrl &url, QByteArray &body)> download;
    };

    explicit VersionCheck(Services services);

    // Steps 1-4 up to the download: the folder (with Check_Dir's questions and messages) and
    // whether the file is due to be fetched.
    void prepare(const QString &fileName, const QString &folder, bool force);
    bool downloadDue() const { return m_due && !m_s.host.isEmpty(); }
    QUrl fileUrl() const;
    // A fetched body replaces the local copy only when it reads as a version file, so an error
    // page never stands in for it. False when it was not kept.
    bool store(const QByteArray &body);
    // Steps 5-8: the status text from the local copy.
    QString status() const;

    // The maker's news page shown when the program is up to date.
    QUrl newsUrl() const;
    // The host of the maker's web server: setting "quivdesk" / "Settings" / "UpdateHost".
    static QString hostSetting();

    const QString &filePath() const { return m_path; }

private:
    QUrl url(const QString &path) const;

    Services m_s;
    QString m_fileName;
    QString m_path;
    bool m_due = false;
};

// Check_Web_Version: prepare, fetch when due (through Services::download), status.
QString Check_Web_Version(const QString &fileName, const QString &folder, bool force,
                          const VersionCheck::Services &services);

// Check_Dir: true when the folder exists (or was created on request); then it comes back trimmed
// and ending with "/".
bool Check_Dir(QString &folder, Dialogs &dialogs);
// GetFileModTime: whether the file can be read, and its last-write time.
void GetFileModTime(const QString &fileName, bool &exists, QDateTime &date);
// Parse_DelimText: the fields of a text at a delimiter; a trailing delimiter ends the last field.
void Parse_DelimText(const QString &text, int &count, QStringList &fields,
                     const QString &delimiter);

} // namespace quiv::desk
