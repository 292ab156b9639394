/*
 * Takes the template window, the save window and the whole reminder command through the steps a
 * user would make. Choose_Document and Save_File hand their dialog to a callback, which fills in
 * fields and clicks buttons in place of a person, while FileLogic is also called without a window.
 * Choices are remembered in the settings of the user ann and files stay in lettersDir(), so later
 * steps of a test depend on what earlier ones left. The last test joins the parts, from the popup
 * command through the merge to the letter log.
 */
#include "desk/donors/letters/Registration.h"
#include "desk/donors/letters/frmDocument.h"
#include "desk/donors/letters/frmFile.h"
#include "desk/donors/relations/RelationsCommands.h"
#include "desk/shell/ContextCommands.h"
#include "desk/windows/ProgramServices.h"
#include "platform/settings/Settings.h"
#include "reports/ReportPreview.h"
#include "tests/desk/common/ProgramContext.h"
#include "tests/desk/donors/letters/LettersFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <unistd.h>

namespace quiv::test {
namespace {

using namespace desk::donors::letters;

class LetterWindows : public LettersDb
{
protected:
    // The default marks a key that was never saved, which an empty string could not tell from a
    // saved empty value.
    QString setting(const QString &key)
    {
        return settings::getSetting(QStringLiteral("quivdesk"), QStringLiteral("ann"), key,
                                    QStringLiteral("<none>"));
    }
    // Opening for writing truncates, so an existing file is replaced by the given bytes. The
    // default "old" lets a test see later whether the file was overwritten.
    void touch(const QString &path, const QByteArray &bytes = "old")
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
};

TEST_F(LetterWindows, DocumentWindowRemembersTheChoice)
{
    DocumentChoice choice =
        Choose_Document(letterServices(), QStringLiteral("Reminder Letter"), [&](QDialog &d) {
            auto &form = static_cast<frmDocument &>(d);
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Select Reminder Letter merge document"));
            // A new site without a letter is told where one goes.
            EXPECT_EQ(form.Label1->text(),
                      QStringLiteral("Documents in ") + lettersDir()
                          + QStringLiteral("\n\nThere is no merge document in this folder yet. "
                                           "Write the letter in LibreOffice Writer with the merge "
                                           "fields of the data file (DonorName, Addr1, City, "
                                           "...), save it as an .odt document in this folder, "
                                           "and it is listed here."));
            EXPECT_EQ(form.File1->count(), 0);
            EXPECT_TRUE(form.txtDocument->text().isEmpty());
            EXPECT_FALSE(form.chkFields[0]->isVisible());
            // OK with an empty name and then with a missing file each show a message and leave the
            // window open, so the Cancel that follows can still be clicked.
            form.cmdAct[0]->click(); // empty
            form.txtDocument->setText(QStringLiteral("Missing.odt"));
            form.cmdAct[0]->click();
            form.cmdAct[1]->click();
        });
    EXPECT_EQ(shown(), "Not a valid file!|Not a valid file!");
    EXPECT_FALSE(choice.proceed);
    EXPECT_TRUE(choice.document.isEmpty());
    // A cancelled window must not be remembered, so the key is still absent.
    EXPECT_EQ(setting(QStringLiteral("Reminder Letter Merge Document")), QStringLiteral("<none>"));

    makeTemplate(lettersDir() + QStringLiteral("Thanks.odt"), {});
    makeTemplate(lettersDir() + QStringLiteral("Appeal.odt"), {});
    touch(lettersDir() + QStringLiteral("Old.doc"));
    choice = Choose_Document(letterServices(), QStringLiteral("Reminder Letter"), [&](QDialog &d) {
        auto &form = static_cast<frmDocument &>(d);
        form.show();
        QApplication::processEvents();
        // Three files are in the folder, but Old.doc is not listed as a template.
        ASSERT_EQ(form.File1->count(), 2);
        EXPECT_EQ(form.Label1->text(), QStringLiteral("Documents in ") + lettersDir());
        EXPECT_EQ(form.File1->item(0)->text(), QStringLiteral("Appeal.odt"));
        EXPECT_TRUE(form.txtDocument->text().isEmpty());
        EXPECT_TRUE(form.File1->selectedItems().isEmpty());
        // The mouse event goes to the viewport, where the list receives it, at the centre of the
        // second row. The window was shown and its events processed first so that the row has a
        // position. Appeal.odt sorts first, which makes row 1 Thanks.odt.
        QTest::mouseClick(form.File1->viewport(), Qt::LeftButton, {},
                          form.File1->visualItemRect(form.File1->item(1)).center());
        EXPECT_EQ(form.txtDocument->text(), QStringLiteral("Thanks.odt"));
        form.cmdAct[0]->click();
        EXPECT_EQ(form.result(), QDialog::Accepted);
    });
    EXPECT_TRUE(choice.proceed);
    EXPECT_EQ(choice.document, QStringLiteral("Thanks.odt"));
    EXPECT_EQ(choice.path, lettersDir());
    EXPECT_EQ(setting(QStringLiteral("Reminder Letter Merge Document")),
              QStringLiteral("Thanks.odt"));
    EXPECT_EQ(setting(QStringLiteral("Reminder Letter Merge Path")), lettersDir());
    // Choosing by hand saves "0", so the window keeps appearing until the value is changed
    // elsewhere.
    EXPECT_EQ(setting(QStringLiteral("Reminder Letter Merge Auto Choose")), QStringLiteral("0"));

    // Set to "1" by other means, the remembered template is taken without the window while it
    // is there.
    settings::saveSetting(QStringLiteral("quivdesk"), QStringLiteral("ann"),
                          QStringLiteral("Reminder Letter Merge Auto Choose"), QStringLiteral("1"));
    int shownWindows = 0;
    const auto count = [&](QDialog &d) {
        ++shownWindows;
        EXPECT_EQ(static_cast<frmDocument &>(d).File1->currentItem()->text(),
                  QStringLiteral("Thanks.odt"));
    };
    choice = Choose_Document(letterServices(), QStringLiteral("Reminder Letter"), count);
    EXPECT_EQ(shownWindows, 0);
    EXPECT_TRUE(choice.proceed);
    // The remembered name differs from the new file only in its first letter. The comparison
    // respects case, so the template counts as gone, the window opens despite the setting "1", and
    // nothing is preselected.
    QFile::remove(lettersDir() + QStringLiteral("Thanks.odt"));
    makeTemplate(lettersDir() + QStringLiteral("thanks.odt"), {});
    choice = Choose_Document(letterServices(), QStringLiteral("Reminder Letter"), [&](QDialog &d) {
        ++shownWindows;
        EXPECT_EQ(static_cast<frmDocument &>(d).File1->currentItem(), nullptr);
    });
    EXPECT_EQ(shownWindows, 1);
    // The callback returns without pressing OK, and that is no choice.
    EXPECT_FALSE(choice.proceed);
}

TEST_F(LetterWindows, SaveWindowNames)
{
    FileLogic logic(letterServices());
    logic.load(QStringLiteral("CSV"), QStringLiteral("FollowUp"));
    // The folder is kept without the closing slash that lettersDir() has.
    EXPECT_EQ(logic.folder() + QLatin1Char('/'), lettersDir());
    // The names cover reserved device names in mixed case, names ending in a dot or a space, blank
    // and empty names, characters that Windows forbids in file names, and a control character.
    for (const char *bad : {"con", "NUL", "lpt1", "Com9", "clock$", "a.", "a ", " ", "", "a<b",
                            "a>b", "a:b", "a\"b", "a/b", "a\\b", "a|b", "a?b", "a*b", "a\tb"}) {
        dialogs.clear();
        EXPECT_FALSE(logic.ok(QString::fromLatin1(bad))) << bad;
        EXPECT_EQ(shown(), "Must select a valid file to save as!") << bad;
    }
    // A refused name must be turned down before a file is created for it.
    EXPECT_TRUE(QDir(lettersDir()).entryList(QDir::Files).isEmpty());
    dialogs.clear();
    // The first two lie just outside the reserved device names: lpt1 and Com9 are refused above,
    // lpt0 and com10 are allowed. From x.y the part after the dot is dropped and the chosen
    // extension added, giving x.CSV.
    for (const char *good : {"lpt0", "com10", "x.y"}) {
        EXPECT_TRUE(logic.ok(QString::fromLatin1(good))) << good;
        EXPECT_EQ(QFileInfo(logic.saveAsFile()).fileName(),
                  FileLogic::baseName(QString::fromLatin1(good)) + QStringLiteral(".CSV"));
    }
    EXPECT_EQ(shown(), "");
    QFile probe(lettersDir() + QStringLiteral("x.CSV"));
    ASSERT_TRUE(probe.open(QIODevice::ReadOnly));
    // Accepting a name writes a short text to the file to prove that it can be written. The file
    // therefore exists from then on, before there is real content for it.
    EXPECT_TRUE(probe.readAll().startsWith("This is a test. We are about to overwrite"));

    // An existing file asks first; No leaves it as it was.
    touch(lettersDir() + QStringLiteral("kept.CSV"));
    dialogs.queueNo();
    EXPECT_FALSE(logic.ok(QStringLiteral("kept")));
    EXPECT_EQ(shown(), "Overwrite this file?");
    QFile kept(lettersDir() + QStringLiteral("kept.CSV"));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // The old bytes are still there, so the question comes before the trial write and not after
    // it.
    EXPECT_EQ(kept.readAll(), QByteArray("old"));
    dialogs.queueYes();
    EXPECT_TRUE(logic.ok(QStringLiteral("kept")));

    // A folder that cannot be written keeps the window open.
    const QString locked = lettersDir() + QStringLiteral("locked");
    ASSERT_TRUE(QDir().mkpath(locked));
    ASSERT_TRUE(logic.setFolder(locked));
    // Permission bits do not stop root from writing, so this part can only be checked as another
    // user.
    if (geteuid() != 0) {
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);
        dialogs.clear();
        EXPECT_FALSE(logic.ok(QStringLiteral("copy")));
        EXPECT_EQ(shown(), "We can't write to '" + (locked + "/copy.CSV").toStdString() + "'!");
        // Write permission is given back because the next step saves into the same folder.
        QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    // A choice made earlier does not outlive a refused one.
    ASSERT_TRUE(logic.ok(QStringLiteral("earlier")));
    QDir(locked).removeRecursively(); // gone while the window shows it
    dialogs.clear();
    EXPECT_FALSE(logic.ok(QStringLiteral("copy")));
    EXPECT_EQ(shown(), "We can't write to '" + (locked + "/copy.CSV").toStdString() + "'!");
    // An empty result keeps a caller from taking the earlier path for the refused name.
    EXPECT_TRUE(logic.saveAsFile().isEmpty());
    // The remembered folder is gone: the next window starts in the letters folder.
    FileLogic next(letterServices());
    next.load(QString(), QStringLiteral("FollowUp"));
    EXPECT_EQ(next.folder() + QLatin1Char('/'), lettersDir());
}

TEST_F(LetterWindows, SaveWindowByHand)
{
    QDir().mkpath(lettersDir() + QStringLiteral("Copies"));
    // The extension is in lower case while the window is opened for CSV, and the second file has
    // another extension, so both the case rule and the filter are covered.
    touch(lettersDir() + QStringLiteral("Copies/last.csv"));
    touch(lettersDir() + QStringLiteral("Copies/other.txt"));
    QString path = Save_File(
        letterServices(), QStringLiteral("CSV"), QStringLiteral("FollowUp"), [&](QDialog &d) {
            auto &form = static_cast<frmFile &>(d);
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Choose file"));
            const QList<QListWidgetItem *> copies =
                form.Dir1->findItems(QStringLiteral("Copies"), Qt::MatchExactly);
            ASSERT_EQ(copies.size(), 1);
            // The signal is emitted directly, as activating the entry would do, and moves the
            // window into the folder.
            emit form.Dir1->itemActivated(copies.first());
            // Only last.csv is listed: the extension matches without regard to case, and other.txt
            // is left out.
            ASSERT_EQ(form.File1->count(), 1);
            QTest::mouseClick(form.File1->viewport(), Qt::LeftButton, {},
                              form.File1->visualItemRect(form.File1->item(0)).center());
            // Clicking a file puts its name without the extension into the field.
            EXPECT_EQ(form.txtFields[0]->text(), QStringLiteral("last"));
            form.txtFields[0]->setText(QStringLiteral("march.final"));
            form.cmdAct[0]->click();
        });
    // The typed march.final becomes march.CSV: the ending after the dot is replaced by the
    // extension asked for, in the folder opened by hand.
    EXPECT_EQ(path, lettersDir() + QStringLiteral("Copies/march.CSV"));
    EXPECT_EQ(setting(QStringLiteral("Last Save FollowUp File Dir")),
              lettersDir() + QStringLiteral("Copies"));
    // Cancel chooses nothing; the window starts where the last one was left.
    path = Save_File(letterServices(), QStringLiteral("CSV"), QStringLiteral("FollowUp"),
                     [&](QDialog &d) {
                         auto &form = static_cast<frmFile &>(d);
                         // The folder accepted in the first window was remembered, so this one
                         // does not start in lettersDir().
                         EXPECT_EQ(form.lblFolder->text(), lettersDir() + QStringLiteral("Copies"));
                         form.txtFields[0]->setText(QStringLiteral("other"));
                         form.cmdAct[1]->click();
                     });
    // The name typed before Cancel is ignored, and an empty path tells the caller that nothing was
    // chosen.
    EXPECT_TRUE(path.isEmpty());
}

TEST_F(LetterWindows, ReminderLetterFromItsCommandToTheLog)
{
    // Registration comes before the services are taken from the program context, because the
    // checks below expect the letter commands to be available there.
    registerLetters(test::programContext());
    desk::ContextServices cs = desk::contextServicesFromGlobals(test::programContext());
    const desk::ContextCommands commands(cs);
    for (const char *key : {"PopUpDCorrespondLetter", "PopUpACorrespondLetter"})
        EXPECT_TRUE(commands.available(QString::fromLatin1(key))) << key;
    ASSERT_TRUE(desk::donors::relations::commandServices(test::programContext()).followUpLetter);

    // A single merge field is enough to see a value from the database arrive in the finished
    // document.
    makeTemplate(lettersDir() + QStringLiteral("Thanks.odt"),
                 QStringLiteral("<text:p>Dear ") + mergeField(QStringLiteral("DonorName"))
                     + QStringLiteral("</text:p>"));
    const qint64 id = reminder(QStringLiteral("Donor"), acme);
    LetterRun::Services s = runServices();
    // Without a replacement the run uses its own merge, so an actual document is written and only
    // the opening of it is recorded.
    s.runMerge = nullptr; // the real merge, opened in the recording desktop
    desk::donors::relations::CommandServices c;
    c.common = s.common;
    // Connects the popup command to a LetterRun with the fixture's services, so its dialogs and
    // its desktop can be observed. Both are captured by reference and live until the end of the
    // test.
    c.followUpLetter = [&](const QString &mergeType, const QString &selection) {
        LetterRun(s).FollowUp_Correspondence(mergeType, selection);
    };
    // The answers in order: it printed, the comment for the log, and no copy of the data file.
    dialogs.queueYes();
    dialogs.queueInput(QStringLiteral("Reminder Letter"));
    dialogs.queueNo();
    desk::donors::relations::FollowUp_Popup_Action(c, QStringLiteral("PopUpFollowUpLetter"),
                                                   long(id));
    ASSERT_EQ(desktop.opened.size(), 1) << shown();
    // The letters are opened from the user's documents, named after their template and time.
    EXPECT_EQ(QFileInfo(desktop.opened[0]).absolutePath(),
              QDir(reports::documentsFolder()).absolutePath());
    EXPECT_TRUE(
        QFileInfo(desktop.opened[0]).fileName().startsWith(QStringLiteral("Thanks letters ")))
        << desktop.opened[0].toStdString();
    // An .odt document is a zip package with its text in content.xml, so the merged name is looked
    // for in that entry.
    const QString letters = QString::fromUtf8(zipEntry(desktop.opened[0], "content.xml"));
    EXPECT_TRUE(letters.contains(QStringLiteral("Dear Acme Foods"))) << letters.toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCorrespondence WHERE DonorID = $1 AND "
                                   "TransactionID = $2 AND Comment = 'Reminder Letter'"),
                    {acme, id}),
              1);
    // The letters are written to the user's documents folder and not to the test's letters folder,
    // so each merged file is removed by hand.
    QFile::remove(desktop.opened[0]);

    // A template the merge cannot read ends the run with its message; nothing is logged.
    touch(lettersDir() + QStringLiteral("Thanks.odt"), "not a package");
    dialogs.clear();
    desk::donors::relations::FollowUp_Popup_Action(c, QStringLiteral("PopUpFollowUpLetter"),
                                                   long(id));
    EXPECT_EQ(shown(), "We can't merge the letters!");
    // Still the one letter from the first run, and no second document was opened.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCorrespondence")), 1);
    EXPECT_EQ(desktop.opened.size(), 1);

    // Letters that no program can open: the message says where they are, the file is there,
    // and, never shown, they are not asked about as printed nor logged.
    makeTemplate(lettersDir() + QStringLiteral("Thanks.odt"),
                 QStringLiteral("<text:p>Dear ") + mergeField(QStringLiteral("DonorName"))
                     + QStringLiteral("</text:p>"));
    desktop.canOpen = false;
    dialogs.clear();
    desk::donors::relations::FollowUp_Popup_Action(c, QStringLiteral("PopUpFollowUpLetter"),
                                                   long(id));
    // The recording desktop notes the path even when it reports failure, so the second entry is
    // the attempt that did not succeed.
    ASSERT_EQ(desktop.opened.size(), 2) << shown();
    const QString merged = desktop.opened[1];
    EXPECT_TRUE(QFile::exists(merged));
    // Exactly one dialog: the run ends after the message, which is why no answers were queued for
    // it.
    ASSERT_EQ(dialogs.texts().size(), 1) << shown();
    EXPECT_TRUE(dialogs.texts().first().startsWith(
        QStringLiteral("The letters were merged into '%1', but no program could open them.")
            .arg(merged)))
        << shown();
    EXPECT_FALSE(dialogs.wasShown(QStringLiteral("Did this print okay?")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCorrespondence")), 1);
    QFile::remove(merged);
}

} // namespace
} // namespace quiv::test
