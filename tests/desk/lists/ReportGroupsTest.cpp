/*
 * Checks how report groups open from the menu and how the AR statements are produced, using a real
 * ReportComponent over the test database. The fixture puts its own component into the services, so
 * after a call a test can read from that component what was shown or written. Windows are found
 * through the application's top-level widgets, messages through the recorded dialogs, and the busy
 * pointer through its list of on and off calls. The statement test goes further: it steers the
 * output dialog by callbacks, writes a PDF file and reads its text back with pdftotext.
 */
#include "desk/lists/ReportGroups.h"
#include "desk/lists/Registration.h"
#include "desk/shell/MenuCommands.h"
#include "reports/ReportComponent.h"
#include "reports/ReportError.h"
#include "reports/ReportPreview.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/desk/common/ProgramContext.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::test;

namespace {

class ReportGroups : public CommonDb
{
protected:
    // Adds what a report needs to the plain services: component, connection and the definitions in
    // the source tree. Calling services() directly leaves this component out, which a failure
    // check below relies on.
    common::Services reportServices()
    {
        common::Services s = services();
        s.report = &component;
        s.connectData = db.dataConnect();
        s.reportsPath = QStringLiteral(QUIV_SOURCE_DIR "/reports/definitions");
        return s;
    }

    // Finds the open group window by object name; a closed one still in memory is skipped because
    // it isn't visible. Null when none is open.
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
    lists::registerReportGroups(test::programContext());
    EXPECT_EQ(lists::reportGroupOfKey(QStringLiteral("mnuReportsAgencyDS")),
              QStringLiteral("Agency Data Sheet"));
    EXPECT_EQ(lists::reportGroupOfKey(QStringLiteral("mnuReportsOrder")), QStringLiteral("Order"));
    // Keys match by exact case; one that doesn't match gives an empty group, not an error.
    EXPECT_TRUE(lists::reportGroupOfKey(QStringLiteral("MNUREPORTSORDER")).isEmpty());
    const MenuCommands &commands = test::programContext().menu();
    for (const char *key : {"mnuReportsAnalysis", "mnuGenerateARStatements",
                            "mnuActionsInvWhseTrans", "mnuActionsRemindersMaint", "EditMyReports"})
        EXPECT_TRUE(commands.has(QLatin1String(key))) << key;
    EXPECT_FALSE(commands.has(QStringLiteral("mnuMaintAgency")));
}

TEST_F(ReportGroups, AGroupListsItsReportsAndLeavesTheLastRunsValues)
{
    // 'ORDER' and 'Order' count as the same group, so both rows are listed under "Order" while the
    // 'Product' row is not.
    db.data_db().execute(QStringLiteral(
        "INSERT INTO tblReport (FileName, ReportGroup, Description) VALUES "
        "('rptCodeTable.rpt', 'ORDER', 'Code table'), ('rptBOM.rpt', 'Product', 'Bills'), "
        "('rptGone.rpt', 'Order', 'Gone')"));
    // Values as an earlier run would leave them on the shared component. The preview below must
    // not use the formula, and both must still be there afterwards.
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
    // The name reaches the component before the group turns out to be empty.
    EXPECT_EQ(component.reportGroup, QStringLiteral("**My Reports"));
    EXPECT_THROW(lists::Show_ReportPreview(services(), QStringLiteral("Order")),
                 reports::ReportError);
    // Each failed call adds its own on and off pair, so the pointer is restored on the way out of
    // an exception as well.
    EXPECT_EQ(pointer, (QList<bool>{true, false, true, false}));
}

TEST_F(ReportGroups, TheStatementsListEveryOpenInvoiceOfEachAgencyAndSayWhereTheyAre)
{
    // A home of the test's own: the statements go to its documents folder.
    QTemporaryDir home;
    const QByteArray oldHome = qgetenv("HOME"), oldConfig = qgetenv("XDG_CONFIG_HOME");
    // Runs on every way out, also when an ASSERT returns early; otherwise later tests in the
    // process would get a home folder that has been deleted.
    const auto restore = qScopeGuard([&] {
        qputenv("HOME", oldHome);
        // qgetenv() gives a null array for a variable that was not set. Putting that back as an
        // empty value would define it, so it is unset instead.
        oldConfig.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", oldConfig);
    });
    qputenv("HOME", home.path().toLocal8Bit());
    // The config folder moves along because an XDG user-dirs file there could place the documents
    // folder somewhere else.
    qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/.config")).toLocal8Bit());
    const QString documents = home.path() + QStringLiteral("/Documents");
    ASSERT_TRUE(QDir().mkpath(documents));
    const qint64 wh =
        insert(QStringLiteral("INSERT INTO tblWarehouse (WarehouseName) VALUES ('Main') "
                              "RETURNING WarehouseID"));
    const qint64 pantry = insert(QStringLiteral("INSERT INTO tblAgency (AgencyRef, AgencyName) "
                                                "VALUES ('A1', 'Pantry') RETURNING AgencyID"));
    const qint64 kitchen = insert(QStringLiteral("INSERT INTO tblAgency (AgencyRef, AgencyName) "
                                                 "VALUES ('B1', 'Kitchen') RETURNING AgencyID"));
    const struct
    {
        const char *ref;
        qint64 agency;
        // Goes into the statement as text, unlike the other values: NULL, the literal 0, or
        // "agency", which becomes $2 and so repeats AgencyID. Listed orders occur both with NULL
        // and with the agency's own key.
        const char *billTo; // as the order's writer leaves it
        int pickedUp;
        int isVoid;
        double balance;
        bool listed;
    } orders[] = {
        {"W100", pantry, "NULL", 1, 0, 40, true}, // entered in the order window
        {"FC1", pantry, "agency", 1, 0, 0.6, true},
        {"W101", pantry, "0", 1, 0, 0, false},     // paid
        {"W102", pantry, "NULL", 0, 0, 12, false}, // not picked up: no invoice yet
        {"W103", pantry, "NULL", 1, 1, 9, false},  // void
        {"K200", kitchen, "NULL", 1, 0, 5, true},
        {"K201", kitchen, "NULL", 1, 0, -2, true}, // a credit
    };
    for (const auto &o : orders)
        db.data_db().execute(
            QStringLiteral("INSERT INTO tblOrder (OrderRef, AgencyID, BillToAgencyID, WarehouseID, "
                           "PickedUp, Void, PickUpDate, OrderType, SumPCost, SumSFee, "
                           "SumMiscCost, Balance) VALUES ($1, $2, %1, $3, $4, $5, '2026-03-02', "
                           "'Order', 0, 0, $6, $6)")
                .arg(QLatin1String(o.billTo) == QLatin1String("agency")
                         ? QStringLiteral("$2")
                         : QString::fromLatin1(o.billTo)),
            {QString::fromLatin1(o.ref), o.agency, wh, o.pickedUp, o.isVoid, o.balance});

    // The clerk is asked where they go: cancelled, nothing is written or told.
    QStringList asked;
    // Read by the exec callback at each call, so changing it steers the next dialog; negative
    // means Cancel.
    int button = -1;
    QString proposed;
    common::ReportOutputServices outputs;
    outputs.exec = [&](common::frmReportOutput &w) {
        asked << w.windowTitle();
        if (button < 0)
            w.cmdCancel->click();
        else
            w.cmdChoice[button]->click();
    };
    // Accepts the proposed path unchanged and keeps it for the check.
    outputs.pdfFile = [&](const QString &p) { return proposed = p; };
    dialogs.clear();
    EXPECT_FALSE(lists::generateARStatements(reportServices(), outputs));
    EXPECT_EQ(asked, QStringList{QStringLiteral("AR Statements")});
    EXPECT_TRUE(dialogs.texts().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(documents + QStringLiteral("/ARStatements.PDF")));

    // To the preview, from which they print or export.
    button = common::frmReportOutput::kPreview;
    ASSERT_TRUE(lists::generateARStatements(reportServices(), outputs));
    EXPECT_EQ(component.lastOutput(), QStringLiteral("preview"));
    EXPECT_TRUE(dialogs.texts().isEmpty());
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<reports::ReportPreview *>(w))
            w->close();

    // To a PDF file, proposed in the documents folder.
    button = common::frmReportOutput::kPdf;
    ASSERT_TRUE(lists::generateARStatements(reportServices(), outputs));
    EXPECT_EQ(proposed, documents + QStringLiteral("/ARStatements.PDF"));
    // After PDF output lastOutput() is the path of the file, where a preview leaves the word
    // "preview".
    const QString file = component.lastOutput();
    EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("ARStatements.PDF"));
    EXPECT_EQ(QFileInfo(file).absolutePath(), documents);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("The AR statements were written to ")
                                           + file + QLatin1Char('.')});

    // Read back by the PDF's own reader.
    QProcess reader;
    // -layout keeps the columns in place and the last "-" sends the text to standard output.
    reader.start(QStringLiteral("pdftotext"),
                 {QStringLiteral("-layout"), file, QStringLiteral("-")});
    ASSERT_TRUE(reader.waitForFinished(30000));
    ASSERT_EQ(reader.exitCode(), 0);
    const QString text = QString::fromUtf8(reader.readAllStandardOutput());
    const qsizetype pantryAt = text.indexOf(QStringLiteral("A1 Pantry"));
    const qsizetype kitchenAt = text.indexOf(QStringLiteral("B1 Kitchen"));
    ASSERT_GE(pantryAt, 0) << text.toStdString();
    // "Pantry" sorts after "Kitchen" by name, so the statements are not in order of name; A1 comes
    // before B1.
    ASSERT_GT(kitchenAt, pantryAt) << text.toStdString();
    for (const auto &o : orders) {
        // The word boundaries keep a reference from matching inside a longer word, such as FC1 in
        // FC10.
        const qsizetype at = text.indexOf(
            QRegularExpression(QStringLiteral("\\b%1\\b").arg(QString::fromLatin1(o.ref))));
        SCOPED_TRACE(o.ref);
        EXPECT_EQ(at >= 0, o.listed) << text.toStdString();
        if (o.listed) {
            // Pantry's statement comes first, so a Kitchen order must lie behind the Kitchen
            // heading and a Pantry order before it.
            EXPECT_EQ(at > kitchenAt, o.agency == kitchen);
        }
    }
    // What each agency owes.
    EXPECT_TRUE(text.contains(QStringLiteral("40.60"))) << text.toStdString();
    // Pantry owes 40 + 0.6 = 40.60; counting W102 would make it 52.60. Kitchen's credit is taken
    // off: 5 - 2 = 3.00.
    EXPECT_TRUE(text.contains(QStringLiteral("3.00"))) << text.toStdString();
}

} // namespace
