/*
 * Drives the reminder and correspondence windows through their real widgets and checks dialogs,
 * recorded calls, window titles and table rows. Each window test builds a form on the fixture's
 * services, opens it with a request, types or clicks, then reads the database back. One form is
 * reused for several records, so the tests follow how an unsaved edit is settled and how the row
 * in tblRecordLocks moves with the shown record. Answers to questions have to be queued before the
 * call that asks them.
 */
#include "desk/donors/relations/Registration.h"
#include "desk/donors/relations/frmCorrespondenceEntry.h"
#include "desk/donors/relations/frmFollowUpEntry.h"
#include "desk/lists/PickListLogic.h"
#include "desk/lists/Registration.h"
#include "desk/shell/ContextCommands.h"
#include "desk/shell/FormRegistry.h"
#include "desk/shell/Globals.h"
#include "desk/windows/ProgramServices.h"
#include "tests/desk/common/ProgramContext.h"
#include "tests/desk/donors/relations/RelationsFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>

namespace quiv::test {
namespace {

using namespace desk;
using namespace desk::donors::relations;

// Adds nothing to RelationsDb; it gives these window tests a suite name of their own.
class RelationsForms : public RelationsDb
{};

TEST_F(RelationsForms, RegisteredFormsAndCommandsAreNoLongerGreyed)
{
    // Both registrations come before contextServicesFromGlobals, so whatever the services take
    // from the context at that moment already includes them.
    lists::registerContextHooks(test::programContext());
    registerRelations(test::programContext());
    FormRegistry &forms = test::programContext().forms();
    EXPECT_TRUE(forms.has(QStringLiteral("frmFollowUpEntry")));
    EXPECT_TRUE(forms.has(QStringLiteral("frmCorrespondenceEntry")));
    ContextServices s = contextServicesFromGlobals(test::programContext());
    const ContextCommands commands(s);
    for (const char *key : {"NewDonorReminder", "NewAgencyReminder", "PopUpDCorrespondEmail",
                            "PopUpACorrespondPhoneCall", "PopUpDCorrespondMeeting",
                            "PopUpFollowUpEmail", "PopUpFollowUpPhoneCall", "PopUpFollowUpMeeting"})
        EXPECT_TRUE(commands.available(QString::fromLatin1(key))) << key;
    // The letter commands stay unavailable after registration. Without this half, a version of
    // available() that said yes to every key would pass.
    for (const char *key : {"PopUpFollowUpLetter", "PopUpDCorrespondLetter"})
        EXPECT_FALSE(commands.available(QString::fromLatin1(key))) << key;
    EXPECT_TRUE(lists::PickListLogic::shared().canSendEmail());
}

TEST_F(RelationsForms, FollowUpWindowRightClickThenSaveAndClose)
{
    // The window deletes itself after closing, so a plain pointer would dangle; QPointer turns
    // null and lets the test check the deletion.
    QPointer<frmFollowUpEntry> form = new frmFollowUpEntry(followUpServices());
    OpenRequest request;
    // The word NewReminders stands where a stored reminder's id would, and opens a blank reminder.
    // Party, kind and date then come from the Pass values.
    request.selected = Variant(QStringLiteral("NewReminders"));
    request.pass = {{QStringLiteral("PassPeople"), acme},
                    {QStringLiteral("PassChoice"), QStringLiteral("Donor")},
                    {QStringLiteral("PassDate"), QDateTime(QDate(2026, 12, 18), QTime(9, 0))}};
    ASSERT_TRUE(form->open(request)) << shown();
    form->show();
    EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("Create Reminder for ")));
    auto *action = form->findChild<QComboBox *>(QStringLiteral("cmbFields_0"));
    auto *noteTo = form->findChild<QComboBox *>(QStringLiteral("cmbFields_1"));
    ASSERT_TRUE(action && noteTo);
    // The reminder is addressed to the user of the services, which followUpServices() sets to ann
    // by default.
    EXPECT_EQ(noteTo->currentText(), QStringLiteral("ann"));

    // Without an action the right click tells so and raises no menu.
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(5, 5),
                            form->mapToGlobal(QPoint(5, 5)));
    // sendEvent delivers at once, so the message and the absence of a menu can be checked on the
    // next lines without running an event loop.
    QApplication::sendEvent(form, &click);
    EXPECT_EQ(shown(), "Action cannot be blank!");
    EXPECT_TRUE(calls.isEmpty());

    // Forgets the blank-action message, so that the empty shown() at the end speaks for everything
    // from here on.
    dialogs.clear();
    action->setCurrentIndex(action->findText(QStringLiteral("Call")));
    QTest::keyClicks(form->findChild<QLineEdit *>(QStringLiteral("txtFields_0")),
                     QStringLiteral("Bring boxes"));
    QApplication::sendEvent(form, &click);
    // The list holds exactly one entry, so only this second click raised a menu.
    EXPECT_EQ(calls, QStringList{QStringLiteral("menu:RemCorrespondence")});
    // The right click stored the new reminder before raising the menu: there is now an id above 0,
    // and the title turns from Create to Edit.
    const long saved = frmFollowUpEntry::reminderOfRaisingWindow(listWindows);
    EXPECT_GT(saved, 0);
    EXPECT_TRUE(form->windowTitle().startsWith(QStringLiteral("Edit Reminder for ")));

    QTest::keyClicks(form->findChild<QPlainTextEdit *>(QStringLiteral("txtFields_1")),
                     QStringLiteral("Ten boxes"));
    form->cmdAction(FollowUpLogic::kSave)->click();
    // Deferred deletions wait for the event loop, which the test doesn't run. Without this call
    // the form would still exist at the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());
    EXPECT_EQ(shown(), "");
    // One row under the id seen after the right click shows that the Save button updated that row
    // instead of inserting a second one.
    const Recordset r = db.data_db().query(QStringLiteral("SELECT * FROM tblFollowUp"));
    ASSERT_EQ(r.RecordCount(), 1);
    EXPECT_EQ(r.Fields(QStringLiteral("FollowUpID")).toLong(), saved);
    EXPECT_EQ(r.Fields(QStringLiteral("Synopsis")).toString(), QStringLiteral("Bring boxes"));
    EXPECT_EQ(r.Fields(QStringLiteral("Comment")).toString(), QStringLiteral("Ten boxes"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblRecordLocks")), 0);
}

TEST_F(RelationsForms, AReminderForAUserNoLongerOnFileKeepsItsUser)
{
    const qint64 id = reminder(QStringLiteral("Donor"), acme);
    // reminder() writes the same user to FollowUpUser and UserID; this changes the first alone.
    // SetUp adds ann and bob but no carol.
    db.data_db().execute(QStringLiteral("UPDATE tblFollowUp SET FollowUpUser = 'carol'"));
    // The window goes when it closes.
    auto *form = new frmFollowUpEntry(followUpServices());
    OpenRequest request;
    request.selected = Variant(id);
    ASSERT_TRUE(form->open(request)) << shown();
    form->show();
    EXPECT_EQ(form->findChild<QComboBox *>(QStringLiteral("cmbFields_1"))->currentText(),
              QStringLiteral("carol"));
    // Typing goes on at the end of the loaded text, so "Ring them" becomes "Ring them again".
    QTest::keyClicks(form->findChild<QLineEdit *>(QStringLiteral("txtFields_0")),
                     QStringLiteral(" again"));
    form->cmdAction(FollowUpLogic::kSave)->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shown(), "");
    // Matching user and synopsis together proves that the edit was written and that carol survived
    // the same save.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblFollowUp WHERE FollowUpUser = "
                                   "'carol' AND Synopsis = 'Ring them again'")),
              1);
}

TEST_F(RelationsForms, TheSharedReminderWindowSettlesTheShownReminderFirst)
{
    const qint64 first = reminder(QStringLiteral("Donor"), acme);
    const qint64 second = reminder(QStringLiteral("Agency"), pantry);
    // Lists the keys of all held locks, joined by commas. With no lock string_agg gives null, read
    // here as an empty string; a lock left behind would show as two ids and fail the comparison
    // with one.
    auto locked = [this] {
        return dataValue(QStringLiteral("SELECT string_agg(KeyField1, ',') FROM tblRecordLocks"))
            .toString();
    };
    QPointer<frmFollowUpEntry> form = new frmFollowUpEntry(followUpServices());
    OpenRequest request;
    request.selected = Variant(first);
    ASSERT_TRUE(form->open(request)) << shown();
    form->show();
    QTest::keyClicks(form->findChild<QLineEdit *>(QStringLiteral("txtFields_0")),
                     QStringLiteral(" soon"));
    // Cancel makes leaveShown() return false and keeps both the reminder and its lock.
    dialogs.queueAnswer(Dialogs::Answer::Cancel);
    EXPECT_FALSE(form->leaveShown());
    EXPECT_EQ(locked(), QString::number(first));
    // No lets the window go on: the edit is dropped and the lock released before the second
    // reminder is opened.
    dialogs.queueNo();
    EXPECT_TRUE(form->leaveShown());
    EXPECT_EQ(locked(), QString());
    request.selected = Variant(second);
    ASSERT_TRUE(form->open(request)) << shown();
    EXPECT_EQ(locked(), QString::number(second));
    EXPECT_TRUE(form->windowTitle().endsWith(QStringLiteral(" for Pantry")));
    // Both stored reminders still read "Ring them", so the typed " soon" never reached the table.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblFollowUp WHERE Synopsis = "
                                   "'Ring them'")),
              2);
    // Nothing has closed this window, so it hasn't deleted itself and the test must.
    delete form;
}

TEST_F(RelationsForms, AnotherEntryAsksAboutTheShownOneAndMovesTheLock)
{
    // The two entries differ only in FunctionID, which later shows in the window title. Both start
    // with an empty comment, so a written edit would be noticed.
    const QString insertRow = QStringLiteral(
        "INSERT INTO tblCorrespondence (DonorID, SentOn, UserID, TransactionTypeID, "
        "TransactionID, FunctionID, Comment) VALUES ($1, LOCALTIMESTAMP, 'ann', '', 0, $2, '') "
        "RETURNING CorrespondenceID");
    const qint64 first = insert(insertRow, {acme, QStringLiteral("Meeting Log")});
    const qint64 second = insert(insertRow, {acme, QStringLiteral("Phone Call Log")});
    auto locked = [this] {
        return dataValue(QStringLiteral("SELECT string_agg(KeyField1, ',') FROM tblRecordLocks"))
            .toString();
    };
    // Lives on the stack, unlike the reminder window: closing only hides it, so isVisible() can
    // still be asked after the save.
    frmCorrespondenceEntry form(correspondenceServices());
    OpenRequest request;
    request.selected = Variant(first);
    request.pass = {{QStringLiteral("PassChoice"), QStringLiteral("Donor")},
                    {QStringLiteral("PassTrans"), 0}};
    ASSERT_TRUE(form.open(request)) << shown();
    form.show();
    EXPECT_EQ(locked(), QString::number(first));
    EXPECT_FALSE(form.cmdAction(CorrespondenceLogic::kTrans)->isVisible());
    QTest::keyClicks(form.findChild<QPlainTextEdit *>(QStringLiteral("txtFields_2")),
                     QStringLiteral("unsaved"));

    // Cancel keeps the entry shown with its lock; No drops the edit and moves the lock.
    dialogs.queueAnswer(Dialogs::Answer::Cancel);
    request.selected = Variant(second);
    EXPECT_FALSE(form.open(request));
    // The request passed PassTrans as 0, yet the opening holds the id of the shown entry. After
    // the refused open it must still be the first one.
    EXPECT_EQ(form.logic().opening().PassTrans, first);
    EXPECT_EQ(locked(), QString::number(first));
    dialogs.queueNo();
    ASSERT_TRUE(form.open(request));
    // One question for each of the two open() calls, joined by the bar that shown() puts between
    // texts.
    EXPECT_EQ(shown(), "Do you want to save changes?|Do you want to save changes?");
    EXPECT_EQ(form.logic().opening().PassTrans, second);
    EXPECT_EQ(locked(), QString::number(second));
    // Two empty comments mean that "unsaved" was written to neither entry.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblCorrespondence WHERE Comment = ''")),
              2);
    EXPECT_TRUE(form.windowTitle().startsWith(QStringLiteral("Edit Phone Call Log for ")));
    form.cmdAction(CorrespondenceLogic::kSave)->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(locked(), QString());
}

} // namespace
} // namespace quiv::test
