#include "desk/donors/letters/DocumentLogic.h"

#include "desk/donors/letters/MergeFile.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/settings/Settings.h"

#include <QDir>
#include <QFileInfo>

namespace quiv::desk::donors::letters {
namespace {

const QString kPath = QStringLiteral(" Merge Path");
const QString kDocument = QStringLiteral(" Merge Document");
const QString kAutoChoose = QStringLiteral(" Merge Auto Choose");

bool settingIsTrue(const QString &value)
{
    bool isNumber = false;
    const long n = value.trimmed().toLong(&isNumber);
    return isNumber ? n != 0
                    : value.trimmed().compare(QLatin1String("True"), Qt::CaseInsensitive) == 0;
}

QString withSlash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

QString DocumentLogic::setting(const QString &ending, const QString &fallback) const
{
    return settings::getSetting(m_s.programTitle, m_s.userName, PassType + ending, fallback);
}

void DocumentLogic::store(const QString &ending, const QString &value) const
{
    settings::saveSetting(m_s.programTitle, m_s.userName, PassType + ending, value);
}

void DocumentLogic::Pop_frmForm(const QString &mergeType)
{
    PassType = mergeType;
    const QString letters = lettersFolder(m_s.reportsPath);
    PassPath = withSlash(setting(kPath, letters));
    if (!QFileInfo(PassPath).isDir()) {
        PassPath = letters;
        QDir().mkpath(PassPath);
    }
    PassDocument = setting(kDocument);
    PassAutoChoose = false;
    PassProceed = false;
    if (settingIsTrue(setting(kAutoChoose)) && !PassDocument.isEmpty()
        && QFileInfo(QDir(PassPath).filePath(PassDocument)).isFile()) {
        PassAutoChoose = true;
        PassProceed = true;
    }
}

QString DocumentLogic::caption() const
{
    return QStringLiteral("Select ") + PassType + QStringLiteral(" merge document");
}

QString DocumentLogic::folderLabel() const
{
    const QString label = QStringLiteral("Documents in ") + PassPath;
    if (!files().isEmpty())
        return label;
    // A new site has no letter yet: the window says where one goes.
    return label
           + QStringLiteral("\n\nThere is no merge document in this folder yet. Write the "
                            "letter in LibreOffice Writer with the merge fields of the "
                            "data file (DonorName, Addr1, City, ...), save it as an .odt "
                            "document in this folder, and it is listed here.");
}

QStringList DocumentLogic::files() const
{
    return QDir(PassPath).entryList({QStringLiteral("*.odt")}, QDir::Files, QDir::Name);
}

bool DocumentLogic::ok(const QString &document, bool autoChoose)
{
    const QString name = document.trimmed();
    // A name, not a path: the template lies in the folder shown.
    if (name.isEmpty() || name.contains(QLatin1Char('/'))
        || !QFileInfo(QDir(PassPath).filePath(name)).isFile()) {
        m_s.dlg().inform(QStringLiteral("Not a valid file!"), m_s.programTitle,
                         Dialogs::Icon::None);
        return false;
    }
    PassProceed = true;
    PassDocument = name;
    store(kDocument, PassDocument);
    store(kPath, PassPath);
    store(kAutoChoose, autoChoose ? QStringLiteral("1") : QStringLiteral("0"));
    return true;
}

void DocumentLogic::cancel()
{
    PassProceed = false;
    PassDocument.clear();
}

} // namespace quiv::desk::donors::letters
