// The client context of the run: the main window it hands to the windows, and the services it
// makes from the program-wide values.
#include "desk/common/ClientContext.h"
#include "desk/common/EntryForm.h"
#include "desk/shell/Globals.h"
#include "desk/windows/ProgramServices.h"

#include <QMainWindow>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace quiv::test {
namespace {

using desk::common::ClientContext;
using desk::common::Services;

TEST(ProgramContext, TheFirstMainWindowMadeIsHandedOnUntilItIsGone)
{
    ClientContext context([](const ClientContext &) { return Services{}; });
    EXPECT_EQ(context.mainWindow(), nullptr);
    EXPECT_EQ(context.services().mainWindow, nullptr);

    auto main = std::make_unique<QMainWindow>();
    QMainWindow later;
    context.claimMainWindow(main.get());
    context.claimMainWindow(&later);
    EXPECT_EQ(context.mainWindow(), main.get());
    const Services made = context.services();
    EXPECT_EQ(made.mainWindow, main.get());

    // Neither the context nor services made while it was open reach a window that is gone.
    main.reset();
    EXPECT_EQ(context.mainWindow(), nullptr);
    EXPECT_EQ(made.mainWindow, nullptr);
    EXPECT_EQ(context.services().mainWindow, nullptr);
    context.claimMainWindow(&later);
    EXPECT_EQ(context.services().mainWindow, &later);
}

TEST(ProgramContext, ANewWarehouseIsCaptionedOnTheMainWindowOfTheMoment)
{
    desk::Globals &gl = desk::g();
    const QString userName = gl.gUserName, warehouseName = gl.gWarehouseName;
    const long warehouseID = gl.gWarehouseID;
    gl.gUserName = QStringLiteral("ann");
    ClientContext context(&desk::fromGlobals);
    // Services made before the main window: the hook asks the context when it runs.
    const Services early = context.services();
    early.warehouseChanged(3, QStringLiteral("North"));
    EXPECT_EQ(gl.gWarehouseID, 3);
    EXPECT_EQ(gl.gWarehouseName, QStringLiteral("North"));

    {
        QMainWindow main;
        main.setWindowTitle(QStringLiteral("ZARN Orvindale - Client"));
        context.claimMainWindow(&main);
        early.warehouseChanged(4, QStringLiteral("South"));
        EXPECT_EQ(main.windowTitle(), QStringLiteral("ZARN Orvindale - South - ann"));
        context.services().warehouseChanged(1, QStringLiteral("Main"));
        EXPECT_EQ(main.windowTitle(), QStringLiteral("ZARN Orvindale - Main - ann"));
    }
    // Once it is gone, the change is only kept.
    early.warehouseChanged(5, QStringLiteral("East"));
    EXPECT_EQ(gl.gWarehouseID, 5);

    gl.gUserName = userName;
    gl.gWarehouseID = warehouseID;
    gl.gWarehouseName = warehouseName;
}

// Each context keeps its own forms, menu commands, batch routines and pick targets, and the
// services it makes name those; services made without them refuse to open anything.
TEST(ProgramContext, EachContextKeepsItsOwnRegistriesAndItsServicesNameThem)
{
    ClientContext first([](const ClientContext &) { return Services{}; });
    ClientContext second([](const ClientContext &) { return Services{}; });
    const QString name = QStringLiteral("frmContextTest");
    first.forms().add(name, [](const desk::OpenRequest &) { return nullptr; });
    first.menu().add(name, [] {});
    first.batchActions().add(name, [](QWidget *) { return true; });
    const desk::common::PickTarget open(
        name, [](const desk::common::PickWrite &) { return true; }, &first.pickTargets());
    EXPECT_TRUE(first.forms().has(name));
    EXPECT_TRUE(first.menu().has(name));
    EXPECT_TRUE(first.batchActions().has(name));
    EXPECT_TRUE(first.pickTargets().has(name));
    EXPECT_FALSE(second.forms().has(name));
    EXPECT_FALSE(second.menu().has(name));
    EXPECT_FALSE(second.batchActions().has(name));
    EXPECT_FALSE(second.pickTargets().has(name));

    const Services made = first.services();
    EXPECT_EQ(&made.registry(), &first.forms());
    EXPECT_EQ(&made.commands(), &first.menu());
    EXPECT_EQ(made.batchActions, &first.batchActions());
    EXPECT_EQ(made.pickTargets, &first.pickTargets());

    const Services filled;
    EXPECT_THROW(filled.registry(), std::logic_error);
    EXPECT_THROW(filled.commands(), std::logic_error);
    // A form made without targets takes no choice and registers nowhere.
    const desk::common::PickTarget none(
        name, [](const desk::common::PickWrite &) { return true; }, filled.pickTargets);
    EXPECT_FALSE(second.pickTargets().has(name));
}

// A window kept for the run is registered in every context that registers it and made with
// that context's steps: a second context, made after the first is gone (as the next test of a
// program makes its own), opens a window of its own; registering twice keeps the one window.
TEST(ProgramContext, AWindowKeptForTheRunIsEachContextsOwn)
{
    using Kept = desk::common::SingleWindow<QWidget>;
    const QString name = QStringLiteral("frmKeptForTheRun");
    const auto registerKept = [&name](ClientContext &context, int &made) -> const Kept * {
        return &context.registration<Kept>([&] {
            return new Kept{context,
                            {name},
                            [&made] {
                                ++made;
                                return new QWidget;
                            },
                            [](QWidget &, const desk::OpenRequest &) { return true; }};
        });
    };
    int madeFirst = 0;
    int madeSecond = 0;
    auto first = std::make_unique<ClientContext>([](const ClientContext &) { return Services{}; });
    const Kept *kept = registerKept(*first, madeFirst);
    EXPECT_EQ(registerKept(*first, madeFirst), kept);
    std::unique_ptr<QWidget> firstWindow(first->forms().create(name));
    ASSERT_TRUE(firstWindow);
    EXPECT_EQ(first->forms().create(name), firstWindow.get());
    EXPECT_EQ(madeFirst, 1);
    first.reset();

    ClientContext second([](const ClientContext &) { return Services{}; });
    EXPECT_FALSE(second.forms().has(name));
    registerKept(second, madeSecond);
    ASSERT_TRUE(second.forms().has(name));
    std::unique_ptr<QWidget> secondWindow(second.forms().create(name));
    ASSERT_TRUE(secondWindow);
    EXPECT_NE(secondWindow.get(), firstWindow.get());
    EXPECT_EQ(madeSecond, 1);
    EXPECT_EQ(madeFirst, 1);
}

// The list windows and the batch commands are handed the program's choice and settings row
// through the services: what they write there is what the context commands and the next
// window read.
TEST(ProgramContext, TheServicesCarryTheProgramsChoiceAndSettings)
{
    desk::Globals &gl = desk::g();
    const long selected = gl.gSelectedID, selectedLog = gl.gSelectedLogID;
    const bool override = gl.gTransDatesOverride;
    gl.gTransDatesOverride = true;
    ClientContext context(&desk::fromGlobals);
    const Services s = context.services();
    EXPECT_EQ(s.settings, &gl.rstFoodBank);
    EXPECT_TRUE(s.transDatesOverride);
    ASSERT_NE(s.selection, nullptr);
    ASSERT_NE(s.selectionLog, nullptr);
    *s.selection = 41;
    *s.selectionLog = 42;
    EXPECT_EQ(gl.gSelectedID, 41);
    EXPECT_EQ(gl.gSelectedLogID, 42);
    ASSERT_TRUE(s.reloadSettings);
    s.reloadSettings(); // no data server: the row is left as it is

    gl.gSelectedID = selected;
    gl.gSelectedLogID = selectedLog;
    gl.gTransDatesOverride = override;
}

// A form points the program's choice at its record before the main window's context menu acts
// on it: what it gives reaches the program's values, what it leaves out stays as it was; the
// user row and the closing are the program's own.
TEST(ProgramContext, AFormsChoiceReachesTheProgramsValues)
{
    desk::Globals &gl = desk::g();
    const long selected = gl.gSelectedID, detail = gl.gSelectedDetailID;
    const QString code = gl.gSelectedCodeID;
    ClientContext context(&desk::fromGlobals);
    const Services s = context.services();
    EXPECT_EQ(s.user, &gl.rstUser);
    EXPECT_EQ(s.selectionList, &gl.gSelectedIDs);
    EXPECT_EQ(s.interopCondition, &gl.gInteropFilter);
    EXPECT_FALSE(s.isClosing());
    gl.gClosing = true;
    EXPECT_TRUE(s.isClosing());
    gl.gClosing = false;

    struct Step
    {
        int given; // how many of the three values the form gives
        long id;
        long detailID;
        const char *code;
        long expectedDetail;
        const char *expectedCode;
    };
    gl.gSelectedDetailID = 7;
    gl.gSelectedCodeID = QStringLiteral("OLD");
    const Step steps[] = {
        {1, 11, 0, "", 7, "OLD"},
        {2, 12, 21, "", 21, "OLD"},
        {3, 13, 22, "G1", 22, "G1"},
        {1, 14, 0, "", 22, "G1"},
    };
    for (const Step &st : steps) {
        SCOPED_TRACE(st.id);
        if (st.given == 1)
            s.choose(st.id);
        else if (st.given == 2)
            s.choose(st.id, st.detailID);
        else
            s.choose(st.id, st.detailID, QString::fromLatin1(st.code));
        EXPECT_EQ(gl.gSelectedID, st.id);
        EXPECT_EQ(gl.gSelectedDetailID, st.expectedDetail);
        EXPECT_EQ(gl.gSelectedCodeID, QLatin1String(st.expectedCode));
    }
    Services none; // a test's own services without the program's values: nothing is written
    none.choose(99, 99, QStringLiteral("X"));
    EXPECT_EQ(gl.gSelectedID, 14);

    gl.gSelectedID = selected;
    gl.gSelectedDetailID = detail;
    gl.gSelectedCodeID = code;
}

} // namespace
} // namespace quiv::test
