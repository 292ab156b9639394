#include "desk/lists/Registration.h"
#include "desk/lists/ReportGroups.h"
#include "desk/shell/MenuCommands.h"
#include "reports/ReportComponent.h"
#include "reports/ReportError.h"
#include "tests/desk/common/CommonFixture.h"

#include <QApplication>
#include <QListWidget>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::test;

namespace {

class ReportGroups : public CommonDb
{
protected:
    common::Services reportServices()
    {
        common::Services s = services();
        s.report = &component;
        s.connectData = db.dataConnect();
        s.reportsPath = QStringLiteral(QUIV_SOURCE_DIR "/reports/definitions");
        return s;
    }

    QWidget *groupWindow() const
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String("ReportGroup") && w->isVisible())
                return w;
        return nullptr;
    }

    reports::ReportComponent component;
};

TEST_F(ReportGroups, MenuKeysOfThisFolder)
{
    lists::registerReportGroups();
    EXPECT_EQ(lists::reportGroupOfKey(QStringLiteral("mnuReportsAgencyDS")),
              QStringLiteral("Agency Data Sheet"));
    EXPECT_EQ(lists::reportGroupOfKey(QStringLiteral("mnuReportsOrder")), QStringLiteral("Order"));
    EXPECT_TRUE(lists::reportGroupOfKey(QStringLiteral("MNUREPORTSORDER")).isEmpty());
    const MenuCommands &commands = MenuCommands::instance();
    for (const char *key : {"mnuReportsAnalysis", "mnuGenerateARStatements",
                            "mnuActionsInvWhseTrans", "mnuActionsRemindersMaint", "EditMyReports"})
        EXPECT_TRUE(commands.has(QLatin1String(key))) << key;
    EXPECT_FALSE(commands.has(QStringLiteral("mnuMaintAgency")));
}

TEST_F(ReportGroups, AGroupListsItsReportsAndLeavesTheLastRunsValues)
{
    db.data_db().execute(QStringLiteral(
        "INSERT INTO tblReport (FileName, ReportGroup, Description) VALUES "
        "('rptCodeTable.rpt', 'ORDER', 'Code table'), ('rptBOM.rpt', 'Product', 'Bills'), "
        "('rptGone.rpt', 'Order', 'Gone')"));
    component.selectionFormula = QStringLiteral("{tblOrder.OrderID} = 12");
    component.exportFile = QStringLiteral("Order.pdf");
    const common::Services s = reportServices();

    lists::Show_ReportPreview(s, QStringLiteral("Order"));
    EXPECT_EQ(pointer, (QList<bool>{true, false}));
    EXPECT_EQ(component.lastOutput(), QStringLiteral("group"));
    EXPECT_EQ(component.reportGroup, QStringLiteral("Order"));
    EXPECT_EQ(component.outputMode, QStringLiteral("Preview"));
    QWidget *window = groupWindow();
    ASSERT_NE(window, nullptr);
    auto *list = window->findChild<QListWidget *>();
    // The group's rows of tblReport, then the shipped definitions that name the group.
    QStringList titles;
    for (int i = 0; i < list->count(); ++i)
        titles << list->item(i)->text();
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Code table"), QStringLiteral("Gone"),
                                   QStringLiteral("Order"), QStringLiteral("Packing Slip"),
                                   QStringLiteral("Pick List")}));

    // A listed report whose file is nowhere is told; the list stays.
    emit list->itemActivated(list->item(1));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral(
                  "The report file rptGone.rpt was not found in the report folders.")});
    EXPECT_EQ(groupWindow(), window);

    // The chosen report previews on its own, without the earlier run's formula.
    emit list->itemActivated(list->item(0));
    EXPECT_EQ(component.lastOutput(), QStringLiteral("preview"));
    EXPECT_FALSE(component.lastStatement().contains(QStringLiteral("OrderID")));
    EXPECT_EQ(component.selectionFormula, QStringLiteral("{tblOrder.OrderID} = 12"));
    EXPECT_EQ(component.exportFile, QStringLiteral("Order.pdf"));
    window->close();

    // A group without reports, and no component: the caller hears of it, the pointer is back.
    pointer.clear();
    EXPECT_THROW(lists::Show_ReportPreview(s, QStringLiteral("**My Reports")),
                 reports::ReportError);
    EXPECT_EQ(component.reportGroup, QStringLiteral("**My Reports"));
    EXPECT_THROW(lists::Show_ReportPreview(services(), QStringLiteral("Order")),
                 reports::ReportError);
    EXPECT_EQ(pointer, (QList<bool>{true, false, true, false}));
}

} // namespace
