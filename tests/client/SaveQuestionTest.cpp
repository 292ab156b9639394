/*
 * Runs the save question and the failed-save message against scripted dialogs, checking the
 * result, whether the save ran and what the user was shown.
 */
#include "client/SaveQuestion.h"

#include "platform/dialogs/ScriptedDialogs.h"

#include <gtest/gtest.h>

namespace quiv::test {
namespace {

using Answer = Dialogs::Answer;

TEST(SaveQuestion, EachAnswerClosesOrKeepsTheFormAndOnlyYesSaves)
{
    // Yes closes only if the save succeeds. For No and Cancel the `saves` value plays no part,
    // because the save must not run.
    const struct
    {
        Answer answer;
        bool saves; // what the save gives
        bool saved; // the save ran
        bool closes;
    } cases[] = {
        {Answer::Yes, true, true, true},
        {Answer::Yes, false, true, false},
        {Answer::No, true, false, true},
        {Answer::Cancel, true, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(int(c.answer));
        SCOPED_TRACE(c.saves);
        // New for each case, so the texts hold this case's question alone.
        ScriptedDialogs dialogs;
        dialogs.queueAnswer(c.answer);
        bool ran = false;
        EXPECT_EQ(client::mayCloseUnsaved(dialogs,
                                          [&] {
                                              ran = true;
                                              return c.saves;
                                          }),
                  c.closes);
        EXPECT_EQ(ran, c.saved);
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Do you want to save changes?")});
    }
}

TEST(SaveQuestion, ASaveThatLeftEditsUnsavedIsToldAndKeepsTheForm)
{
    ScriptedDialogs dialogs;
    // The flag tells whether edits are still unsaved: false passes silently, true shows the
    // message and returns false.
    EXPECT_TRUE(client::savedOrTold(dialogs, false));
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_FALSE(client::savedOrTold(dialogs, true));
    // Fatal on failure, because first() below needs an entry.
    ASSERT_EQ(dialogs.shown().size(), 1);
    EXPECT_EQ(dialogs.texts().first(), QStringLiteral("Could not save data!"));
    EXPECT_EQ(dialogs.shown().first().icon, Dialogs::Icon::Critical);
}

} // namespace
} // namespace quiv::test
