/*
 * Drives the setup windows inside a real QMdiArea and checks which window stands there after
 * ShowCodeForm has been called. A test opens one catalogue key, works on the form that
 * openCodeForm returns, then asks for another key, so the second call has to close the first form
 * before its own window can appear. That closing either writes the unsaved row or leaves the first
 * form in place. Clicks and keys go to the widgets through QTest, so the area has to be shown and
 * active first.
 */
#include "console/setup/SetupWindows.h"
#include "console/setup/frmCode.h"
#include "console/setup/frmStatGroup.h"
#include "grid/EditableTreeView.h"
#include "tests/console/setup/SetupFixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace quiv;
using namespace quiv::console::setup;
using namespace quiv::test;

namespace {

class SetupWindows : public SetupDb
{
protected:
    void SetUp() override
    {
        SetupDb::SetUp();
        mdi.resize(1000, 700);
        mdi.show();
        // QApplication::focusWidget() gives null while no window is active, and the typing test
        // finds its cell editor that way.
        QApplication::setActiveWindow(&mdi);
    }

    QMdiArea mdi;
};

TEST_F(SetupWindows, TheCatalogueOpensOneCodeFormAndWritesItsRowWhenAnotherOpens)
{
    ShowCodeForm(mdi, QStringLiteral("Markup"), services());
    frmCode *form = openCodeForm(mdi);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Markup Code Maintenance"));
    EXPECT_EQ(form->cmdAction[2]->text(), QStringLiteral("&New Code Type"));
    EXPECT_FALSE(form->cmdAction[4]->isVisible());
    EXPECT_GE(form->parentWidget()->width(), frmCode::leastSize().width());

    // New Code Type opens the new row's first cell for typing; Enter moves on.
    QTest::mouseClick(form->cmdAction[2], Qt::LeftButton);
    // Finding the editor through the keyboard focus also proves that the click left the new cell
    // ready for typing.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("Ten percent"));
    QTest::keyClick(editor, Qt::Key_Return);
    // Only the model is checked here; the table is read after the next form has been opened.
    EXPECT_EQ(
        form->logic().model().text(form->logic().model().activeRow(), QStringLiteral("MarkupName")),
        QStringLiteral("Ten percent"));

    ShowCodeForm(mdi, QStringLiteral("Branches"), services());
    // Nothing asked for a save: opening Branches is what wrote the row.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblMarkup WHERE MarkupName = "
                                   "'Ten percent'")),
              1);
    frmCode *branches = openCodeForm(mdi);
    ASSERT_NE(branches, nullptr);
    EXPECT_EQ(branches->windowTitle(), QStringLiteral("Branch Code Maintenance"));
    EXPECT_EQ(mdi.subWindowList().size(), 1);

    // The statistics groups have a window of their own; the code form closes.
    ShowCodeForm(mdi, QStringLiteral("AgyStatGroup"), services());
    EXPECT_EQ(openCodeForm(mdi), nullptr);
    ASSERT_EQ(mdi.subWindowList().size(), 1);
    auto *groups = qobject_cast<frmStatGroup *>(mdi.subWindowList().first()->widget());
    ASSERT_NE(groups, nullptr);
    EXPECT_EQ(groups->windowTitle(), QStringLiteral("Agency Stat Groups"));
}

TEST_F(SetupWindows, ACodeFormThatCannotWriteItsRowStaysInFront)
{
    exec(QStringLiteral("INSERT INTO tblWarehouse (WarehouseRef, WarehouseName) VALUES ('W1', "
                        "'Main')"));
    ShowCodeForm(mdi, QStringLiteral("Warehouse"), services());
    frmCode *form = openCodeForm(mdi);
    ASSERT_NE(form, nullptr);
    // The warehouse has no default location: the window refuses to close.
    ShowCodeForm(mdi, QStringLiteral("UM"), services());
    // The same pointer as before: the warehouse form itself stayed, and no UM form took its place.
    EXPECT_EQ(openCodeForm(mdi), form);
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Please enter a Default Recv Loc and Default "
                                                "Pick Loc for Warehouse: W1")));
}

} // namespace
