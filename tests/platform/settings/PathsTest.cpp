// Where the programs look for their shared files and the workstation's connection file.
#include "platform/settings/Paths.h"
#include "platform/settings/Settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

using namespace quiv;

namespace {

class Paths : public ::testing::Test
{
protected:
    Paths()
    {
        for (const char *var : {"XDG_DATA_HOME", "XDG_DATA_DIRS", "QUIV_ETC_DIR"})
            saved.append({var, qgetenv(var), qEnvironmentVariableIsSet(var)});
        qputenv("XDG_DATA_HOME", path("home").toUtf8());
        qputenv("XDG_DATA_DIRS", (path("local") + QLatin1Char(':') + path("usr")).toUtf8());
        qputenv("QUIV_ETC_DIR", path("etc").toUtf8());
        previousConfig = settings::configRoot();
        settings::setConfigRoot(path("config"));
    }
    ~Paths() override
    {
        for (const Saved &s : saved)
            s.set ? qputenv(s.var, s.value) : qunsetenv(s.var);
        settings::setConfigRoot(previousConfig);
    }

    QString path(const QString &relative) const { return dir.filePath(relative); }
    void touch(const QString &relative) const
    {
        const QString file = path(relative);
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }

    struct Saved
    {
        const char *var;
        QByteArray value;
        bool set;
    };
    QList<Saved> saved;
    QString previousConfig;
    QTemporaryDir dir;
};

TEST_F(Paths, SharedFilesAreLookedForBesideTheProgramThenInTheXdgDataFolders)
{
    const QString program = paths::programDir();
    const QStringList dirs = paths::dataDirs();
    ASSERT_GE(dirs.size(), 4);
    EXPECT_EQ(dirs.at(0), program); // a build tree keeps them beside the program
    EXPECT_EQ(dirs.at(1), path("home/quiv"));
    EXPECT_EQ(dirs.at(2), QDir::cleanPath(program + QStringLiteral("/../share/quiv")));
    EXPECT_EQ(dirs.mid(3), (QStringList{path("local/quiv"), path("usr/quiv")}));

    // Relative folders in $XDG_DATA_DIRS are passed over, as the XDG base directory rules say.
    qputenv("XDG_DATA_DIRS", "relative/share");
    EXPECT_EQ(paths::dataDirs().size(), 3);
    // The program files of a program outside a bin folder lie beside it.
    EXPECT_EQ(paths::programFilesDir(), program);
}

TEST_F(Paths, TheConnectionFileIsTheProgramsTheUsersOrTheWorkstations)
{
    const QString program = path("program");
    const QStringList files{path("program/quivconsole.ini"), path("config/quivconsole.ini"),
                            path("etc/quivconsole.ini")};
    EXPECT_EQ(paths::connectionFiles(program), files);
    // None there: the user's, so that a message names where one belongs.
    EXPECT_EQ(paths::connectionFile(program), files.at(1));
    for (int i = 2; i >= 0; --i) {
        touch(QDir(dir.path()).relativeFilePath(files.at(i)));
        EXPECT_EQ(paths::connectionFile(program), files.at(i)) << i;
    }
}

} // namespace

namespace {

// The file's identity on the disk: a settings file written again is a new file put in place.
ino_t fileNumber(const QString &path)
{
    struct stat st{};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

TEST_F(Paths, ASettingSavedWithTheValueItHasLeavesTheFileAsItIs)
{
    const QString file = path("config/quivbench.ini");
    settings::saveSetting(QStringLiteral("quivbench"), QStringLiteral("Settings"),
                          QStringLiteral("ServerID"), QStringLiteral("srv1"));
    const ino_t written = fileNumber(file);
    ASSERT_NE(written, ino_t(0));
    const struct
    {
        const char *value;
        bool rewritten;
    } rows[] = {{"srv1", false}, {"", true}, {"", false}, {"srv2", true}};
    ino_t last = written;
    for (const auto &r : rows) {
        settings::saveSetting(QStringLiteral("quivbench"), QStringLiteral("Settings"),
                              QStringLiteral("ServerID"), QString::fromLatin1(r.value));
        EXPECT_EQ(settings::getSetting(QStringLiteral("quivbench"), QStringLiteral("Settings"),
                                       QStringLiteral("ServerID"), QStringLiteral("none")),
                  QString::fromLatin1(r.value));
        const ino_t now = fileNumber(file);
        EXPECT_EQ(now != last, r.rewritten) << r.value;
        last = now;
    }
    EXPECT_EQ(QFile(file).permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup),
              QFileDevice::Permissions());
}
