// Where the programs look for their shared files and the workstation's connection file.
#include "platform/settings/Paths.h"
#include "platform/settings/Settings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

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
