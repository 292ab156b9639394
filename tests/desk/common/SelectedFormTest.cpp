/*
 * Checks that a window built on SelectedForm is made once, opens whichever record it is asked for,
 * hides when its logic refuses or throws, and asks the logic before it closes. PickLogic takes the
 * place of a real entry form's logic: the test sets its answers and reads back what it was asked.
 * openPick goes through the forms of the client context, and messages land in the one
 * ScriptedDialogs that scripted() keeps.
 */
#include "desk/common/SelectedForm.h"
#include "desk/common/EntryLogic.h"
#include "desk/common/Services.h"
#include "platform/dialogs/ScriptedDialogs.h"

#include <QApplication>
#include <QPointer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace quiv;
using desk::common::EntryForm;

namespace {

// Shared by the window's services and the test, so messages pile up until clear() is called.
ScriptedDialogs &scripted()
{
    static ScriptedDialogs d;
    return d;
}

// Opens the record it is given unless told to refuse or to fail; answers its closing question
// as told.
class PickLogic : public desk::common::EntryLogic
{
public:
    using Services = desk::common::Services;
    explicit PickLogic(Services s) : m_s(std::move(s)) {}

    enum class Open { Yes, Refuse, Fail };
    bool open(const Variant &selected)
    {
        // Noted before the answer is looked at, so refused and failed openings are recorded too.
        opened.append(selected.toString());
        if (answer == Open::Fail)
            throw std::runtime_error("The record cannot be read.");
        return answer == Open::Yes;
    }
    bool Form_Unload()
    {
        ++unloads;
        return mayClose;
    }
    bool saveEntry() override { return true; }
    const Services &entryServices() const override { return m_s; }

    Open answer = Open::Yes;
    bool mayClose = true;
    QStringList opened;
    int unloads = 0;

private:
    void releaseEntryLock() override {}
    Services m_s;
};

class frmPick : public desk::common::SelectedForm<PickLogic>
{
public:
    frmPick()
        : SelectedForm(services(), QStringLiteral("frmPick"), QStringLiteral("Pick"),
                       Lifetime::Closes)
    {
        new QVBoxLayout(this);
    }

private:
    static PickLogic::Services services()
    {
        PickLogic::Services s;
        s.dialogs = &scripted();
        return s;
    }
    void refresh() override {}
    After command(int) override { return After::Stay; }
};

// The client's context, kept for the whole run as the program keeps its own.
desk::common::ClientContext &context()
{
    static desk::common::ClientContext c(
        [](const desk::common::ClientContext &) { return desk::common::Services{}; });
    return c;
}

frmPick *openPick(const QString &selected)
{
    desk::OpenRequest request;
    request.selected = selected;
    // Null both when the opening gives no window and when it gives one of another type.
    return dynamic_cast<frmPick *>(context().forms().open(QStringLiteral("frmPick"), request));
}

} // namespace

TEST(SelectedForm, OneWindowOpensTheOpenersRecordAndHidesWhenRefused)
{
    int made = 0;
    const auto &window = desk::common::registerSelectedWindow<frmPick>(
        context(), QStringLiteral("frmPick"), [&made] {
            ++made;
            return new frmPick;
        });
    // Registering alone makes no window.
    EXPECT_EQ(window.current(), nullptr);
    frmPick *form = openPick(QStringLiteral("17"));
    ASSERT_NE(form, nullptr);
    // The window the registration gives is the one its openings show.
    EXPECT_EQ(window.current(), form);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->logic().opened, QStringList{QStringLiteral("17")});

    struct Case
    {
        const char *what;
        PickLogic::Open answer;
        bool shown;
        bool told; // the failure's message was shown
    };
    const Case cases[] = {
        {"another record, the same window", PickLogic::Open::Yes, true, false},
        {"a refused opening hides it", PickLogic::Open::Refuse, false, false},
        {"a failed opening says why and hides it", PickLogic::Open::Fail, false, true},
    };
    for (const Case &c : cases) {
        scripted().clear();
        // Shown again each time, as the case before may have hidden it; a window already hidden
        // would prove nothing about a refusal.
        form->show();
        form->logic().answer = c.answer;
        frmPick *again = openPick(QStringLiteral("NewPick"));
        EXPECT_EQ(again, c.shown ? form : nullptr) << c.what;
        EXPECT_EQ(form->isVisible(), c.shown) << c.what;
        EXPECT_EQ(form->logic().opened.last(), QStringLiteral("NewPick")) << c.what;
        EXPECT_EQ(scripted().texts() == QStringList{QStringLiteral("The record cannot be read.")},
                  c.told)
            << c.what;
    }
    // Four openings, one construction.
    EXPECT_EQ(made, 1);

    // Closing asks the logic's own closing question; a No keeps the window.
    form->show();
    form->logic().mayClose = false;
    EXPECT_FALSE(form->close());
    // Still only one: hiding the window after a refusal or a failure did not ask the closing
    // question.
    EXPECT_EQ(form->logic().unloads, 1);
    form->logic().mayClose = true;
    EXPECT_TRUE(form->close());
    EXPECT_EQ(form->logic().unloads, 2);
    // The window outlives a close that was allowed, as the logic read above shows, so the test
    // frees it itself.
    delete form;
}
