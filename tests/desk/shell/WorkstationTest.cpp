/*
 * Checks that deleteLayoutFiles removes a folder's .ugd files only after a yes, with empty files
 * in a temporary directory and queued answers in place of a user.
 */
#include "desk/shell/Workstation.h"
#include "platform/dialogs/ScriptedDialogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void touch(const QString &path)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
}

TEST(DeleteLayoutFiles, OnlyAfterYesAndOnlyTheLayouts)
{
    QTemporaryDir dir;
    touch(dir.filePath(QStringLiteral("ReceiptsToConfirm0.ugd")));
    touch(dir.filePath(QStringLiteral("frmOrderTab1.ugd")));
    touch(dir.filePath(QStringLiteral("report.rpt")));
    quiv::ScriptedDialogs dialogs;

    // After a no all three files must still be there, which the count below shows.
    dialogs.queueNo();
    quiv::desk::deleteLayoutFiles(dialogs, dir.path());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Do you want to delete the UGD files?")});
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 3);

    dialogs.queueYes();
    quiv::desk::deleteLayoutFiles(dialogs, dir.path());
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("report.rpt")});
    // With none left the notice is the same.
    dialogs.clear();
    dialogs.queueYes();
    quiv::desk::deleteLayoutFiles(dialogs, dir.path());
    // The question is recorded as well, so the closing notice is the last text and not the only
    // one.
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Your UGD files have been deleted!"));
}

} // namespace
