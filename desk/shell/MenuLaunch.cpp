/*
 * Carries out the menu commands that start another program or open a web address.
 * registerLaunchCommands ties each key to a MenuLaunchLogic made anew for every run and every
 * enabled test, so the services are asked for their current values each time. run chooses the
 * branch by key; the helpers throw when a start fails, and run turns that into a single message
 * box through failed.
 */
#include "desk/shell/MenuLaunch.h"

#include "desk/shell/MenuCommands.h"
#include "desk/shell/Registration.h"
#include "desk/shell/Startup.h"
#include "platform/dialogs/Dialogs.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace quiv::desk {
namespace {

// These texts are the command keys under which MenuCommands finds the actions, so they must equal
// the menu entries' keys exactly, case included.
const QString kAP = QStringLiteral("mnuLaunchAP");
const QString kGL = QStringLiteral("mnuLaunchGL");
const QString kBarCode = QStringLiteral("mnuLaunchBarCode");
const QString kOOL = QStringLiteral("mnuLaunchOOL");
const QString kQAC = QStringLiteral("mnuLaunchQAC");
const QString kOFR = QStringLiteral("mnuLaunchOFR");

// The run-time errors these commands report in their one box.
constexpr int kFileNotFound = 53;
constexpr int kInvalidCall = 5;

// Not derived from std::exception, so run needs a separate handler for it; the generic one would
// let it through.
struct LaunchError
{
    int number;
    QString description;
};

} // namespace

MenuLaunchLogic::MenuLaunchLogic(Services services) : m_s(std::move(services)) {}

// run and available accept only keys from this list. registerLaunchCommands names the same keys in
// a list of its own, so a new command has to be added in both.
const QStringList &MenuLaunchLogic::keys()
{
    static const QStringList k{kAP, kGL, kBarCode, kOOL, kQAC, kOFR};
    return k;
}

QStringList MenuLaunchLogic::companionCommand(const QString &launchColumn) const
{
    // Splits at spaces but keeps quoted parts whole, so a quoted program path with spaces stays
    // one item. The companion then receives server, company reference and user, in this order,
    // after the column's own arguments.
    QStringList command = QProcess::splitCommand(launchColumn);
    if (command.isEmpty())
        return {};
    // The user's password is no longer passed: a command line is readable by every process of
    // the machine. The companion program asks for it itself.
    command << m_s.serverName << m_s.glCoRef << m_s.userName;
    return command;
}

// Prefers the server name and cuts the instance: "SRV1\SQL" gives "SRV1". Otherwise it searches
// the connection text: "Data Source=SRV2\INST,5433;PROVIDER=X" is cut to "SRV2\INST,5433", then
// "SRV2". Empty when neither yields a name, which run reports.
QString MenuLaunchLogic::barCodeHost(const QString &serverName, const QString &connectData)
{
    if (!serverName.isEmpty())
        return serverName.section(QLatin1Char('\\'), 0, 0);
    static const QString source = QStringLiteral("Data Source=");
    const qsizetype start = connectData.indexOf(source, 0, Qt::CaseSensitive);
    if (start < 0)
        return {};
    QString host = connectData.mid(start + source.size());
    const qsizetype provider = host.indexOf(QStringLiteral(";PROVIDER="), 0, Qt::CaseSensitive);
    // Without a provider part the server part ends at the next key.
    host = provider >= 0 ? host.left(provider) : host.section(QLatin1Char(';'), 0, 0);
    host = host.section(QLatin1Char('\\'), 0, 0);
    // Our connection texts may give the database port after a comma: not the web server's.
    return host.section(QLatin1Char(','), 0, 0).trimmed();
}

QString MenuLaunchLogic::barCodeAddress(const QString &host)
{
    return QStringLiteral("http://") + host + QStringLiteral("/pIntermec");
}

QString MenuLaunchLogic::portalAddress(const QString &portalHost, const QString &foodBankRef)
{
    // Encoding keeps the reference a single parameter value: "A&B" becomes "A%26B", where a bare &
    // would start a new parameter. The encoded text is pure ASCII, so fromLatin1 loses nothing.
    return QStringLiteral("http://") + portalHost + QStringLiteral("/ool.php?fb=")
           + QString::fromLatin1(QUrl::toPercentEncoding(foodBankRef.trimmed()));
}

bool MenuLaunchLogic::available(const QString &key) const
{
    if (key == kAP)
        return !companionCommand(m_s.apLaunch).isEmpty();
    if (key == kGL)
        return !companionCommand(m_s.glLaunch).isEmpty();
    // The other commands count as available even when a host or program is lacking; that shows up
    // as a message when they run.
    return keys().contains(key);
}

void MenuLaunchLogic::startCompanion(const QString &launchColumn)
{
    const QStringList command = companionCommand(launchColumn);
    // MenuCommands::run does not ask the enabled test, so a command with no command line can still
    // get here; it then ends quietly.
    if (command.isEmpty())
        return;
    // A missing callback is treated like a failed start, so the user is told in both cases.
    if (!m_s.startProgram || !m_s.startProgram(command.first(), command.mid(1)))
        throw LaunchError{kFileNotFound, QStringLiteral("File not found: ") + command.first()};
}

void MenuLaunchLogic::open(const QString &address)
{
    if (!m_s.openUrl || !m_s.openUrl(address))
        throw LaunchError{kInvalidCall,
                          QStringLiteral("The address could not be opened: ") + address};
}

// Builds a text such as "53 - File not found: ledger", with the program title as the box's
// caption. Without dialogs the failure goes unreported.
void MenuLaunchLogic::failed(int number, const QString &description)
{
    // The payables command line on the second line, whichever command failed.
    if (m_s.dialogs)
        m_s.dialogs->inform(QString::number(number) + QStringLiteral(" - ") + description
                                + QLatin1Char('\n') + m_s.apLaunch,
                            m_s.programTitle, Dialogs::Icon::None);
}

bool MenuLaunchLogic::run(const QString &key)
{
    // False means only that the key does not belong here. Once a key is accepted the result is
    // true, even if the launch failed, because the user has already been told.
    if (!keys().contains(key))
        return false;
    try {
        if (key == kAP) {
            startCompanion(m_s.apLaunch);
        } else if (key == kGL) {
            startCompanion(m_s.glLaunch);
        } else if (key == kBarCode) {
            const QString host = barCodeHost(m_s.serverName, m_s.connectData);
            if (host.isEmpty())
                throw LaunchError{kInvalidCall,
                                  QStringLiteral("The database server's name is not known.")};
            open(barCodeAddress(host));
        } else if (key == kOOL) {
            if (m_s.portalHost.trimmed().isEmpty())
                throw LaunchError{kInvalidCall, QStringLiteral("The on-line ordering portal's "
                                                               "host is not set.")};
            open(portalAddress(m_s.portalHost.trimmed(), m_s.foodBankRef));
        } else if (key == kQAC) {
            QString program =
                m_s.findProgram ? m_s.findProgram(QStringLiteral("quivconsole")) : QString();
            // The search callback comes first; the stored path is used only when it finds nothing.
            if (program.isEmpty())
                program = sharedFile(m_s.storedPath, QStringLiteral("quivconsole"));
            if (!m_s.startProgram || !m_s.startProgram(program, {}))
                throw LaunchError{kFileNotFound, QStringLiteral("File not found: ") + program};
        } else if (key == kOFR && m_s.dialogs) {
            m_s.dialogs->inform(QStringLiteral("This function is no longer available!"),
                                m_s.programTitle, Dialogs::Icon::Critical);
        }
    } catch (const LaunchError &e) {
        failed(e.number, e.description);
    } catch (const std::exception &e) {
        // Other standard exceptions carry no run-time number and are shown with 0.
        failed(0, QString::fromUtf8(e.what()));
    }
    return true;
}

// Looks beside the running program, then in the neighbouring build folder, and last on the
// system's search path. For "quivconsole" started from "bin/desk" the second try is
// "bin/desk/../console/quivconsole".
QString findSiblingProgram(const QString &name, const QString &ownFolder)
{
    const QDir own(ownFolder);
    // The build tree keeps each program in a folder named after its source folder.
    const QString folder = name == QLatin1String("quivconsole")  ? QStringLiteral("console")
                           : name == QLatin1String("quivengine") ? QStringLiteral("engine")
                                                                 : QStringLiteral("desk");
    for (const QString &candidate : {own.filePath(name), own.filePath(QStringLiteral("../") + folder
                                                                      + QLatin1Char('/') + name)}) {
        const QFileInfo f(candidate);
        // The canonical path removes the ".." and resolves links. If no candidate fits, the search
        // path decides, and its answer is empty when the program is not found there either.
        if (f.isFile() && f.isExecutable())
            return f.canonicalFilePath();
    }
    return QStandardPaths::findExecutable(name);
}

void registerLaunchCommands(MenuCommands &commands,
                            std::function<MenuLaunchLogic::Services()> services)
{
    // Both lambdas copy the key and the services function, since they are called long after this
    // loop and its list are gone.
    for (const QString &key : {kAP, kGL, kBarCode, kOOL, kQAC, kOFR})
        commands.add(
            key, [key, services] { MenuLaunchLogic(services()).run(key); },
            [key, services] {
                // A program whose command line is not set is greyed, not a dead entry.
                return MenuLaunchLogic(services()).available(key);
            });
}

} // namespace quiv::desk
