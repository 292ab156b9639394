#pragma once

#include <QString>

#include <functional>

class QTextStream;

namespace quiv::console {

// The first run of a new site (`quivconsole --first-run`, used by ./quiv run): with an empty
// database it creates the system and business schemas through the upgrades, one connection
// record for them, stamps them with the program's version, and adds the first administrator.
// A database that has connection records already is left alone.
class FirstRun
{
public:
    struct Options
    {
        QString programDir;                             // where quivconsole.ini lies
        QString businessSchema = QStringLiteral("quivdata");
        QString masterDir;                              // query-tool seed folder
        // Asks on the terminal; null when nobody is there to answer (then the administrator is
        // "admin" with a random password that is printed once and must be changed at sign-in).
        std::function<QString(const QString &prompt, bool secret)> ask;
    };

    explicit FirstRun(Options options);

    // 0 when the site is ready (created now or before), 1 after a failure written to `err`.
    int run(QTextStream &out, QTextStream &err);

    // A password for the printed-once case: 16 characters without look-alikes.
    static QString randomPassword();
    // The terminal's answer to a prompt, without echo when secret; empty without a terminal.
    static QString askTerminal(const QString &prompt, bool secret);

private:
    Options m_options;
};

// The command-line entry: `quivconsole --first-run`.
int runFirstRun();

} // namespace quiv::console
