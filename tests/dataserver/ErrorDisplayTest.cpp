/*
 * Turns thrown failures into the text a user reads and checks that text word for word. failureText
 * gives the description alone, numberedText puts a number and a joiner in front of it, and
 * showError sends the numbered form to a dialog. Failures are really thrown and then captured as
 * exception pointers, so the overloads taking a pointer and those taking a reference can be given
 * the same failure. Most numbered cases share one constant data server error, and ScriptedDialogs
 * records what was shown so that it can be read back.
 */
#include "dataserver/ErrorDisplay.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/ui/CommandGuard.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quiv;

namespace {

// One table row. The failure is held as a function that throws, because the rows raise unrelated
// types, one of them a plain int, which no common base could store.
struct Failure
{
    const char *what;
    std::function<void()> raise;
    QString shown; // what the user reads
};

// Runs `raise` and keeps whatever it throws, including values that are no std::exception. If
// `raise` returns normally the result is a null pointer, which must not reach
// std::rethrow_exception, so the functions passed in have to throw.
std::exception_ptr caught(const std::function<void()> &raise)
{
    try {
        raise();
    } catch (...) {
        return std::current_exception();
    }
    return {};
}

// Carries a statement as well as a description, so the exact comparisons below fail if the
// statement leaks into the shown text.
const DataServerError kRefused(-2147217900, QStringLiteral("clsDataServer"),
                               QStringLiteral("The order is posted."), QStringLiteral("P0001"),
                               QStringLiteral("UPDATE tblOrder SET Posted = 1"));

} // namespace

TEST(ErrorDisplay, AFailureReadsAsItsDescriptionWithoutNumberOrStatement)
{
    // The second row's description is two blanks rather than empty: blank text also counts as no
    // description and brings the fallback sentence with the number 3021.
    const Failure rows[] = {
        {"a data server error", [] { throw kRefused; }, QStringLiteral("The order is posted.")},
        {"one without a description",
         [] { throw DataServerError(3021, QStringLiteral("Recordset"), QStringLiteral("  ")); },
         QStringLiteral("The operation could not be completed (error 3021).")},
        {"another exception", [] { throw std::runtime_error("Disk full"); },
         QStringLiteral("Disk full")},
        {"something thrown that is no exception", [] { throw 42; },
         QStringLiteral("An unexpected failure stopped the command.")},
    };
    for (const Failure &row : rows) {
        const std::exception_ptr failure = caught(row.raise);
        EXPECT_EQ(failureText(failure), row.shown) << row.what;
        // Rethrowing gives a reference for the other overload. The int matches no std::exception
        // and ends in the empty handler, so that row is checked through the pointer alone; without
        // that handler it would escape the test.
        try {
            std::rethrow_exception(failure);
        } catch (const std::exception &e) {
            EXPECT_EQ(failureText(e), row.shown) << row.what;
        } catch (...) {}
    }
}

TEST(ErrorDisplay, AnyOtherFailureReadsAsTheCommandGuardTellsIt)
{
    // The windows that ran their own long work showed these through the command guard's text.
    const std::function<void()> others[] = {
        [] { throw std::runtime_error("Disk full"); },
        [] { throw std::logic_error(""); },
        [] { throw 42; },
    };
    for (const auto &raise : others) {
        const std::exception_ptr failure = caught(raise);
        // Compares the two functions with each other instead of with fixed wording, so the command
        // guard's text may change as long as both still agree.
        EXPECT_EQ(failureText(failure), ui::describeFailure(failure));
    }
}

TEST(ErrorDisplay, TheNumberedFormPutsTheNumberBeforeTheDescription)
{
    EXPECT_EQ(numberedText(kRefused, QStringLiteral(" - ")),
              QStringLiteral("-2147217900 - The order is posted."));
    // An empty description leaves the joiner standing at the end: 5 and " ' " give "5 ' ",
    // trailing blank included.
    EXPECT_EQ(
        numberedText(DataServerError(5, QStringLiteral("x"), QString()), QStringLiteral(" ' ")),
        QStringLiteral("5 ' "));
    // Any other failure keeps its own text behind the number 0.
    EXPECT_EQ(numberedText(std::runtime_error("Disk full")), QStringLiteral("0 - Disk full"));
    EXPECT_EQ(numberedText(std::logic_error("")), QStringLiteral("0 - "));
    // A data server error caught as any exception keeps its own number.
    const std::exception &caughtAsAny = kRefused;
    EXPECT_EQ(numberedText(caughtAsAny), QStringLiteral("-2147217900 - The order is posted."));
    // A run's failure: its number, or 0 before another exception's text.
    EXPECT_EQ(numberedText(caught([] { throw kRefused; }), Joiner::Underscore),
              QStringLiteral("-2147217900 _ The order is posted."));
    EXPECT_EQ(numberedText(caught([] { throw std::runtime_error("Disk full"); }), Joiner::Quote),
              QStringLiteral("0 ' Disk full"));
}

TEST(ErrorDisplay, ShowErrorTellsTheNumberAndDescriptionWithTheIconAndTitleAsked)
{
    ScriptedDialogs dialogs;
    showError(dialogs, kRefused);
    showError(dialogs, kRefused, Dialogs::Icon::Critical, QStringLiteral("Copy RO"));
    // Stops the test on a wrong count, since the lines below index both entries.
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown()[0].kind, ScriptedDialogs::Shown::Inform);
    EXPECT_EQ(dialogs.shown()[0].text, QStringLiteral("-2147217900 - The order is posted."));
    // The first call named neither icon nor title, so these two checks fix the defaults.
    EXPECT_EQ(dialogs.shown()[0].title, QString());
    EXPECT_EQ(dialogs.shown()[0].icon, Dialogs::Icon::None);
    EXPECT_EQ(dialogs.shown()[1].text, QStringLiteral("-2147217900 - The order is posted."));
    EXPECT_EQ(dialogs.shown()[1].title, QStringLiteral("Copy RO"));
    EXPECT_EQ(dialogs.shown()[1].icon, Dialogs::Icon::Critical);
}

TEST(ErrorDisplay, EachJoinerStandsBetweenTheNumberAndTheDescription)
{
    const struct
    {
        // The joiners differ in their blanks too: Comma has one after it but none before, Hyphen
        // has none. The leading minus belongs to the number.
        Joiner joiner;
        const char *shown;
    } rows[] = {
        {Joiner::Dash, "-2147217900 - The order is posted."},
        {Joiner::Quote, "-2147217900 ' The order is posted."},
        {Joiner::Comma, "-2147217900, The order is posted."},
        {Joiner::Colon, "-2147217900 : The order is posted."},
        {Joiner::Underscore, "-2147217900 _ The order is posted."},
        {Joiner::Blank, "-2147217900 The order is posted."},
        {Joiner::Hyphen, "-2147217900-The order is posted."},
    };
    for (const auto &row : rows) {
        // A fresh recorder for each row keeps the count at one and makes entry 0 this row's
        // message.
        ScriptedDialogs dialogs;
        showError(dialogs, kRefused, row.joiner, Dialogs::Icon::Warning, QStringLiteral("T"));
        ASSERT_EQ(dialogs.shown().size(), 1);
        EXPECT_EQ(dialogs.shown()[0].text, QString::fromLatin1(row.shown));
        EXPECT_EQ(dialogs.shown()[0].icon, Dialogs::Icon::Warning);
        EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("T"));
        EXPECT_EQ(numberedText(kRefused, row.joiner), QString::fromLatin1(row.shown));
    }
}
