#include "desk/updater/UpdateLogic.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using quiv::updater::replaceProgram;

void write(const QString &path, const QByteArray &content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

QByteArray read(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

TEST(Updater, PutsTheSharedProgramInPlaceOfTheLocalOne)
{
    QTemporaryDir dir;
    const QString shared = dir.path() + QStringLiteral("/share/quivdesk");
    const QString local = dir.path() + QStringLiteral("/bin/quivdesk");
    write(shared, "new program");
    QFile::setPermissions(shared, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    write(local, "old program");

    const quiv::updater::UpdateResult result = replaceProgram(shared, local);
    EXPECT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(result.message,
              QStringLiteral("The Dazi Dive Rirurada has been updated. Please restart the Dazi "
                             "Dive Rirurada!"));
    EXPECT_EQ(read(local), QByteArray("new program"));
    EXPECT_TRUE(QFile::permissions(local) & QFileDevice::ExeOwner);
    EXPECT_FALSE(QFile::exists(local + QStringLiteral(".new")));
}

TEST(Updater, RefusesWhatIsNotTheNewClientAndKeepsTheOldOne)
{
    QTemporaryDir dir;
    const QString local = dir.path() + QStringLiteral("/bin/quivdesk");
    write(local, "old program");
    write(dir.path() + QStringLiteral("/share/other"), "something else");
    QDir().mkpath(dir.path() + QStringLiteral("/folder/quivdesk"));

    const QString cases[] = {
        QString(),                                       // no shared folder set
        QStringLiteral("quivdesk"),                      // relative: "" + "quivdesk"
        dir.path() + QStringLiteral("/share/quivdesk"),  // missing
        dir.path() + QStringLiteral("/share/other"),     // another program
        dir.path() + QStringLiteral("/folder/quivdesk"), // a folder
        local,                                           // the program itself
    };
    for (const QString &source : cases) {
        const quiv::updater::UpdateResult result = replaceProgram(source, local);
        EXPECT_FALSE(result.ok) << source.toStdString();
        EXPECT_TRUE(result.message.endsWith(QStringLiteral("Please contact technical support!")));
        EXPECT_EQ(read(local), QByteArray("old program"));
    }
}

} // namespace
