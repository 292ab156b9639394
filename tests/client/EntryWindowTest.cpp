/*
 * Closes forms built on EntryWindow and checks which hooks run, and in what order, when the
 * closing is refused or allowed. The Form template records its steps in a list; closeTwice runs
 * the same sequence over three base widgets, and the dialog test also watches the rejected signal.
 */
#include "client/EntryWindow.h"

#include <QDialog>
#include <QMainWindow>
#include <QSignalSpy>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

namespace quiv::test {
namespace {

// A form whose closing questions answer as told, and which notes each step of its closing.
template<typename Widget>
class Form : public client::EntryWindow<Widget>
{
public:
    bool answer = true;
    QStringList steps;

protected:
    bool mayClose() override
    {
        steps << QStringLiteral("asked");
        return answer;
    }
    void closeRefused() override { steps << QStringLiteral("kept"); }
    void closing() override { steps << QStringLiteral("closing"); }
};

// The same form is refused first and then let go, which also shows that a refusal does not block a
// later close.
template<typename Widget>
void closeTwice()
{
    Form<Widget> form;
    form.show();
    form.answer = false;
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(form.steps, (QStringList{QStringLiteral("asked"), QStringLiteral("kept")}));

    // Cleared so that the second list holds the steps of the second close alone.
    form.steps.clear();
    form.answer = true;
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.steps, (QStringList{QStringLiteral("asked"), QStringLiteral("closing")}));
}

TEST(EntryWindowTest, TheQuestionsKeepTheFormOpenOrLetItClose)
{
    closeTwice<QWidget>();
    closeTwice<QMainWindow>();
    closeTwice<QDialog>();
}

TEST(EntryWindowTest, ADialogLetGoIsRejectedAsBeforeAndOneKeptIsNot)
{
    Form<QDialog> dialog;
    // One spy covers both closes: the refused one must leave the count at 0, the allowed one bring
    // it to 1.
    QSignalSpy rejected(&dialog, &QDialog::rejected);
    dialog.show();
    dialog.answer = false;
    dialog.close();
    EXPECT_EQ(rejected.count(), 0);
    dialog.answer = true;
    dialog.close();
    EXPECT_EQ(rejected.count(), 1);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
}

TEST(EntryWindowTest, AFormWithoutQuestionsCloses)
{
    // Used without overrides, so the base class's own answer has to let it close.
    client::EntryWindow<QWidget> plain;
    plain.show();
    EXPECT_TRUE(plain.close());
    EXPECT_FALSE(plain.isVisible());
}

} // namespace
} // namespace quiv::test
