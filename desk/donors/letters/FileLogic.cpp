/*
 * Chooses where a copy of a merge data file goes: a folder the user can walk through, and a file
 * name that is checked before it is accepted. load has to come first, because setFolder, files and
 * ok depend on the extension, the kind and the folder it stores. ok turns the typed text into a
 * full path, tries that path by writing to it, and only then makes it available through
 * saveAsFile.
 */
#include "desk/donors/letters/FileLogic.h"

#include "desk/donors/letters/MergeFile.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/settings/Settings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace quiv::desk::donors::letters {
namespace {

QString key(const QString &type)
{
    return QStringLiteral("Last Save ") + type + QStringLiteral(" File Dir");
}

} // namespace

void FileLogic::load(const QString &extension, const QString &type)
{
    PassExtension = extension;
    PassType = type;
    const QString remembered = settings::getSetting(m_s.programTitle, m_s.userName, key(PassType));
    if (!remembered.isEmpty() && QFileInfo(remembered).isDir()) {
        m_folder = QDir::cleanPath(remembered);
        return;
    }
    // A remembered folder that has since vanished also ends up here. The letters folder is created
    // if needed, and the home folder takes its place if that fails.
    m_folder = QDir::cleanPath(lettersFolder(m_s.reportsPath));
    QDir().mkpath(m_folder);
    if (!QFileInfo(m_folder).isDir())
        m_folder = QDir::homePath();
}

bool FileLogic::setFolder(const QString &folder)
{
    // An absolute path is kept as it is and a relative one is resolved against the current folder,
    // so ".." chosen in /srv/Letters gives /srv.
    const QString path = QDir::cleanPath(QDir(m_folder).absoluteFilePath(folder));
    if (!QFileInfo(path).isDir())
        return false;
    m_folder = path;
    settings::saveSetting(m_s.programTitle, m_s.userName, key(PassType), m_folder);
    return true;
}

QStringList FileLogic::folders() const
{
    QStringList list = QDir(m_folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    if (!QDir(m_folder).isRoot())
        list.prepend(QStringLiteral(".."));
    return list;
}

QStringList FileLogic::files() const
{
    return QDir(m_folder).entryList({QStringLiteral("*.") + PassExtension}, QDir::Files,
                                    QDir::Name);
}

QString FileLogic::baseName(const QString &text)
{
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    return dot < 0 ? text : text.left(dot);
}

bool FileLogic::Valid_FileName(const QString &name)
{
    if (name.trimmed().isEmpty() || name.endsWith(QLatin1Char('.'))
        || name.endsWith(QLatin1Char(' ')))
        return false;
    for (const QChar c : name)
        if (c.unicode() < 32 || QStringLiteral("\"/\\:|<>*?").contains(c))
            return false;
    static const QRegularExpression reserved(
        QStringLiteral("^(nul|clock\\$|aux|prn|con|(lpt|com)[1-9])$"),
        QRegularExpression::CaseInsensitiveOption);
    return !reserved.match(name).hasMatch();
}

bool FileLogic::ok(const QString &text)
{
    const QString name = baseName(text);
    // Both forms are checked because each catches different names: "con.txt" passes as typed but
    // its base "con" is reserved, and ".csv" has an empty base.
    if (!Valid_FileName(text) || !Valid_FileName(name)) {
        m_s.dlg().inform(QStringLiteral("Must select a valid file to save as!"), m_s.programTitle,
                         Dialogs::Icon::Warning);
        return false;
    }
    const QString path = QDir(m_folder).filePath(name + QLatin1Char('.') + PassExtension);
    if (QFileInfo::exists(path)
        && !m_s.dlg().askYesNoDefaultNo(QStringLiteral("Overwrite this file?"), m_s.programTitle))
        return false;
    PassSaveAsFile.clear();
    // The probe truncates an existing file, which is why the overwrite question comes first. After
    // a success the test line stays in the file until the caller replaces it.
    QFile probe(path);
    const QByteArray line = "This is a test. We are about to overwrite this file anyway, so who "
                            "cares?\r\n";
    const bool written = probe.open(QIODevice::WriteOnly | QIODevice::Truncate)
                         && probe.write(line) == line.size() && probe.flush();
    probe.close();
    if (!written) {
        m_s.dlg().inform(QStringLiteral("We can't write to '") + path + QStringLiteral("'!"),
                         m_s.programTitle, Dialogs::Icon::None);
        return false;
    }
    PassSaveAsFile = path;
    return true;
}

} // namespace quiv::desk::donors::letters
