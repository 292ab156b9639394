/*
 * Checks that a command run through the guard does not let its exception out: it becomes one
 * critical message and one journal line, and the pointer is restored. Scripted dialogs and a
 * journal sink record what happened. Sink and dialogs pointer are shared settings, so scope guards
 * reset them. The last test covers the cursor scopes themselves.
 */
#include "platform/ui/CommandGuard.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/ui/BusyCursor.h"

#include <QApplication>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace quiv;

namespace {

struct Case
{
    const char *name;
    std::function<void()> command;
    bool ends;           // the command ends normally
    const char *message; // what the message says, when there is one
};

} // namespace

TEST(CommandGuard, AnEscapedExceptionBecomesOneMessageAndOneJournalLine)
{
    QStringList journal;
    ui::setJournalSink([&journal](const QString &line) { journal.append(line); });
    // Declared after the journal, so it runs first and the sink drops its reference while the list
    // still exists.
    const auto restoreSink = qScopeGuard([] { ui::setJournalSink({}); });

    // mnuRuntime throws with the hourglass still up, so the guard has to clear it; throw 42 is no
    // std::exception and carries no text, hence the general message.
    const Case cases[] = {
        {"mnuFine",
         [] {
             ui::showHourglass();
             ui::restorePointer();
         },
         true, nullptr},
        {"mnuRuntime",
         [] {
             ui::showHourglass();
             throw std::runtime_error("disk full");
         },
         false, "disk full"},
        {"cmdAction_0", [] { throw 42; }, false, "An unexpected failure stopped the command."},
    };
    for (const Case &c : cases) {
        // New for each case, so the count of one message is that command's alone.
        ScriptedDialogs dialogs;
        journal.clear();
        const bool ended = ui::runCommand(QLatin1String(c.name), c.command, dialogs);
        EXPECT_EQ(ended, c.ends) << c.name;
        // The pointer is back before the message shows, whatever the command left.
        EXPECT_FALSE(ui::hourglassShown()) << c.name;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << c.name;
        if (c.ends) {
            EXPECT_TRUE(dialogs.shown().isEmpty()) << c.name;
            EXPECT_TRUE(journal.isEmpty()) << c.name;
            continue;
        }
        // ASSERT, as the next lines read the first entry, which must exist.
        ASSERT_EQ(dialogs.shown().size(), 1) << c.name;
        EXPECT_EQ(dialogs.shown()[0].text, QLatin1String(c.message));
        EXPECT_EQ(dialogs.shown()[0].icon, Dialogs::Icon::Critical);
        ASSERT_EQ(journal.size(), 1) << c.name;
        EXPECT_TRUE(journal[0].contains(QLatin1String(c.name))) << journal[0].toStdString();
        EXPECT_TRUE(journal[0].contains(QLatin1String(c.message))) << journal[0].toStdString();
    }
}

TEST(CommandGuard, GuardedSlotsRunTheirCommandThroughTheGuard)
{
    ScriptedDialogs dialogs;
    // guarded() is handed no dialogs, so its messages arrive here through the shared pointer,
    // which is reset before dialogs is destroyed.
    setDialogs(&dialogs);
    const auto restore = qScopeGuard([] { setDialogs(nullptr); });
    ui::setJournalSink([](const QString &) {});
    const auto restoreSink = qScopeGuard([] { ui::setJournalSink({}); });

    int runs = 0;
    auto slot = ui::guarded(QStringLiteral("mnuSomething"), [&runs] {
        ++runs;
        throw std::runtime_error("no table");
    });
    // Called twice to show that a failed run does not use up the slot.
    slot();
    slot();
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(dialogs.texts(),
              (QStringList{QStringLiteral("no table"), QStringLiteral("no table")}));
}

TEST(BusyCursor, TheHourglassStepsAsideForAMessage)
{
    {
        const ui::BusyCursor busy;
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
        {
            // Puts the hourglass aside for this scope; its end brings the cursor back because busy
            // still lives.
            const ui::PointerPause pause;
            EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        }
        EXPECT_NE(QApplication::overrideCursor(), nullptr);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    {
        const ui::PointerPause pause; // nothing to put aside, nothing to bring back
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}
