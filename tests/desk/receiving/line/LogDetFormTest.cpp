#include "desk/receiving/line/frmLogDet.h"
#include "tests/desk/common/SeenWidgets.h"
#include "tests/desk/receiving/line/LogDetFixture.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

namespace quiv::test {
namespace {

using desk::receiving::frmLogDet;
using desk::receiving::LogDetLogic;

// The window opened on a receipt's line of a product, shown; null when it did not open.
frmLogDet *openWindow(desk::common::Services common, long log, long product, long category)
{
    LogDetLogic::Services s;
    s.common = std::move(common);
    s.hasForm = [](const QString &) { return false; };
    auto *form = new frmLogDet(s);
    desk::OpenRequest request;
    request.selected = Variant(qint64(log));
    request.pass.insert(QStringLiteral("PassSelectedProductID"), qint64(product));
    request.pass.insert(QStringLiteral("PassSelectedProductCatID"), qint64(category));
    if (!form->open(request)) {
        delete form;
        return nullptr;
    }
    form->show();
    return form;
}

TEST_F(LogDetDb, FormShowsTheLineAndSaveAndCloseGivesTheLockBack)
{
    const long log = receipt(QStringLiteral("R1"));
    receivedLine(log, p1, 10);
    const QString name = QStringLiteral("Green beans cut canned 14.5 oz");
    db.data_db().execute(QStringLiteral("UPDATE tblProduct SET ProductName = $1 WHERE ProductID "
                                        "= $2"),
                         {name, qint64(p1)});
    frmLogDet *form = openWindow(services(), log, p1, category);
    ASSERT_TRUE(form) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(form->txtFields(0)->text(), QStringLiteral("R1"));
    EXPECT_EQ(form->txtFields(12)->text(), QStringLiteral("10"));
    EXPECT_EQ(form->cmbFields(0)->currentText(), QStringLiteral("P1"));
    EXPECT_FALSE(form->cmbFields(0)->isEnabled());
    // The product's name shows whole, from its start, in the window's design size.
    QLineEdit *nameBox = form->txtFields(3);
    EXPECT_EQ(nameBox->text(), name);
    EXPECT_EQ(nameBox->cursorPosition(), 0);
    EXPECT_GE(nameBox->width(), nameBox->fontMetrics().horizontalAdvance(name) + 12);
    EXPECT_FALSE(form->cmdAction(1)->isVisible()); // no right to delete receipt lines
    EXPECT_FALSE(form->cmdAction(5)->isEnabled()); // pallet tags: not there yet
    EXPECT_EQ(form->SSTab1()->tabText(1), QStringLiteral("&2 Locations   "));

    // The user raises the quantity in the box; the save posts it.
    form->txtFields(12)->setFocus();
    form->txtFields(12)->selectAll();
    QTest::keyClicks(form->txtFields(12), QStringLiteral("15"));
    form->logic().txtFields_LostFocus(12);
    form->refresh();
    EXPECT_EQ(form->txtFields(18)->text(), QStringLiteral("22.5"));
    QPointer<frmLogDet> alive(form);
    QTest::mouseClick(form->cmdAction(0), Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
    EXPECT_EQ(count("SELECT QuantityReceived FROM tblLogDet WHERE LogID = $1", {qint64(log)}), 15);
    EXPECT_EQ(rows.units(QStringLiteral("LogID = %1").arg(log)), 15);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblRecordLocks"), 0);
    delete alive.data();
}

// The window closed over a changed quantity, the save question answered No: nothing is saved,
// the lock goes, and another workstation opens the line.
TEST_F(LogDetDb, ClosingTheWindowWithoutSavingGivesTheLockBack)
{
    const long log = receipt(QStringLiteral("R1"));
    receivedLine(log, p1, 10);
    frmLogDet *form = openWindow(services(), log, p1, category);
    ASSERT_TRUE(form) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    form->txtFields(12)->setFocus();
    form->txtFields(12)->selectAll();
    QTest::keyClicks(form->txtFields(12), QStringLiteral("15"));
    dialogs.clear();
    dialogs.queueNo();
    QPointer<frmLogDet> alive(form);
    form->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull() || !alive->isVisible());
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral("Do you want to save changes?")});
    EXPECT_EQ(count("SELECT QuantityReceived FROM tblLogDet WHERE LogID = $1", {qint64(log)}), 10);
    EXPECT_EQ(count("SELECT COUNT(*) FROM tblRecordLocks"), 0);
    frmLogDet *bob = openWindow(services(QStringLiteral("bob")), log, p1, category);
    EXPECT_TRUE(bob) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    delete bob;
    delete alive.data();
}

// Each row of the site's layout changes the widgets it names and no other, against an opening
// of the same line without any.
TEST_F(LogDetDb, EachFieldRowChangesOnlyTheWidgetsItNames)
{
    const long log = receipt(QStringLiteral("R2"));
    receivedLine(log, p1, 10);
    const auto seen = [&] {
        LogDetLogic::Services s;
        s.common = services();
        s.hasForm = [](const QString &) { return false; };
        frmLogDet form(s);
        desk::OpenRequest request;
        request.selected = Variant(qint64(log));
        request.pass.insert(QStringLiteral("PassSelectedProductID"), qint64(p1));
        request.pass.insert(QStringLiteral("PassSelectedProductCatID"), qint64(category));
        EXPECT_TRUE(form.open(request)) << dialogs.texts().join(QLatin1Char('|')).toStdString();
        form.show();
        const QList<SeenWidget> widgets = seenWidgets(&form);
        EXPECT_TRUE(form.logic().Form_Unload());
        return widgets;
    };
    const QList<SeenWidget> before = seen();
    const QStringList expected = addFieldRows(
        db.data_db(), QStringLiteral("frmReceiptDet"),
        {
            {"'Label1', 6, 1, 'Cases', 'txtFields', 4, 1",
             {QStringLiteral("label 'Special Code' reads 'Cases'")}},
            // The form's own caption for the kind of line comes after the site's.
            {"'Label1', 4, 1, 'Pieces', 'txtFields', 4, 1", {}},
            {"'Label1', 9, 0, '', 'txtFields', 9, 0",
             {QStringLiteral("label 'Category' hidden"), QStringLiteral("txtFields_9 hidden")}},
            // A row without a label hides its field and captions nothing; "none" too.
            {"'NONE', 10, 1, 'Never', 'cmbFields', 1, 0", {QStringLiteral("cmbFields_1 hidden")}},
            {"'none', 11, 1, 'Never', 'txtFields', 11, 1", {}},
            // The array's name in any case.
            {"'Label1', 14, 0, '', 'CHKFIELDS', 0, 0",
             {QStringLiteral("label 'Last Shipped' hidden"), QStringLiteral("chkFields_0 hidden")}},
            // A tab strip's row is read as any other: its label, and no tab.
            {"'Label1', 2, 1, 'Spots', 'ssTab1', 1, 0",
             {QStringLiteral("label 'Donor' hidden"),
              QStringLiteral("label 'Donor' reads 'Spots'")}},
            {"'Label1', 999, 1, 'Far', 'txtFields', 999, 0", {}},
        });
    const QStringList changes = seenChanges(before, seen());
    EXPECT_EQ(changes, expected) << changes.join(u'|').toStdString();
}

} // namespace
} // namespace quiv::test
