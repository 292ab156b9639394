// The receipts-to-orders list and the receipt batch routines over their ticked rows.
#include "database/routines/Creators.h"
#include "desk/lists/frmSearch.h"
#include "desk/receiving/lists/ReceiptBatchLists.h"
#include "desk/receiving/lists/ReceiptViews.h"
#include "desk/receiving/lists/Registration.h"
#include "desk/shell/FormRegistry.h"
#include "grid/GridView.h"
#include "platform/settings/Settings.h"
#include "tests/desk/receiving/common/ReceivingFixture.h"

#include <QHeaderView>
#include <QPointer>
#include <QPushButton>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::receiving;
using namespace quiv::test;

namespace {

class ReceiptBatch : public ReceivingDb
{
protected:
    void SetUp() override
    {
        ReceivingDb::SetUp();
        registerReceiptBatchLists();
        settings::setConfigRoot(configDir.path());
        routines::RoutineContext ctx;
        routines::CreateInventoryViews(db.data_db(), ctx);
        agency = shipViaAgency(QStringLiteral("A1"));
        product = rows.product(QStringLiteral("P-1"), cat, 2.0);
    }

    lists::SearchServices listServices()
    {
        lists::SearchServices s;
        static_cast<desk::common::Services &>(s) = services();
        s.connectData = db.dataConnect();
        s.layoutFolder = layouts.path();
        s.forms = &registry;
        return s;
    }

    // A receipt with stock; a portal pickup carries the agency in EnteredBy.
    long receipt(const QString &ref, const QString &type, const QString &origin,
                 bool confirmed = false)
    {
        const long log = rows.receipt(wh, ref, type, donor);
        db.data_db().execute(QStringLiteral("UPDATE tblLog SET EntryOrigin = $1, LogConfirmed = "
                                            "$2, EnteredBy = 'Agency: A1' WHERE LogID = $3"),
                             {origin, Variant(confirmed ? 1 : 0), Variant(log)});
        stock(log, product, cat, 4);
        return log;
    }

    static QStringList listed(lists::frmSearch &w, bool tickedOnly)
    {
        grid::GridView &g = *w.gridSearch;
        g.waitForLoad();
        g.fetchAll();
        QStringList out;
        const QList<int> ticked = w.checkedRows();
        for (int row = 0; row < g.rowCount(); ++row)
            if (!tickedOnly || ticked.contains(row))
                out << g.cellText(row, g.columnIndex("LogRef"));
        out.sort();
        return out;
    }

    QTemporaryDir configDir;
    QTemporaryDir layouts;
    FormRegistry registry;
    QWidget host;
    long agency = 0;
    long product = 0;
};

TEST_F(ReceiptBatch, PickupsToOrdersAreListedTickedAndTurnedIntoOrders)
{
    const long pr1 = receipt(QStringLiteral("PR-1"), QStringLiteral("PreReceipt"),
                             QStringLiteral("OWWAgencyPickup"));
    receipt(QStringLiteral("PR-2"), QStringLiteral("PreReceipt"),
            QStringLiteral("OWWAgencyPickup"));
    // Not listed: another origin, a confirmed pickup, a receipt of the same origin.
    receipt(QStringLiteral("PR-3"), QStringLiteral("PreReceipt"), QString());
    receipt(QStringLiteral("PR-4"), QStringLiteral("PreReceipt"), QStringLiteral("OWWAgencyPickup"),
            true);
    receipt(QStringLiteral("R-5"), QStringLiteral("Receipt"), QStringLiteral("OWWAgencyPickup"));

    QPointer<lists::frmSearch> w = Show_ReceiptsToOrders(listServices(), &host);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Agency Pickup Receipts To Orders"));
    EXPECT_EQ(listed(*w, false), (QStringList{"PR-1", "PR-2"}));
    EXPECT_EQ(listed(*w, true), (QStringList{"PR-1", "PR-2"}));
    EXPECT_EQ(w->gridSearch->caption(w->gridSearch->columnIndex(lists::kExtraColumn)),
              QStringLiteral("  ReceiptToOrder?  "));
    EXPECT_EQ(w->cmdAction[0]->text(), QStringLiteral("&1 ReceiptToOrder"));
    EXPECT_EQ(w->cmdAction[1]->text(), QStringLiteral("&2 Clear All"));
    for (int i = 2; i < 5; ++i)
        EXPECT_TRUE(w->cmdAction[size_t(i)]->isHidden()) << i;
    // The conversion is registered with the list buttons.
    EXPECT_TRUE(w->cmdAction[0]->isEnabled());
    EXPECT_TRUE(lists::BatchActions::instance().has(QStringLiteral("Run_ConfirmReceipts")));

    // "&2 Clear All" unticks; calling the routine again ticks every row again, in the same window.
    w->cmdAction[1]->click();
    EXPECT_TRUE(listed(*w, true).isEmpty());
    EXPECT_EQ(Show_ReceiptsToOrders(listServices(), &host), w.data());
    EXPECT_EQ(listed(*w, true), (QStringList{"PR-1", "PR-2"}));
    // The refilled list keeps its boxes first on screen.
    EXPECT_EQ(w->gridSearch->horizontalHeader()->visualIndex(
                  w->gridSearch->columnIndex(lists::kExtraColumn)),
              0);

    // Only the ticked pickup becomes an order.
    w->cmdAction[1]->click();
    grid::GridView &g = *w->gridSearch;
    for (int row = 0; row < g.rowCount(); ++row)
        if (g.cellText(row, g.columnIndex("LogRef")) == QLatin1String("PR-1"))
            g.setCellValue(row, g.columnIndex(lists::kExtraColumn), Variant(true));
    dialogs.clear();
    Run_ReceiptsToOrders(receiptServices(), *w);
    EXPECT_EQ(dialogs.texts(), QStringList{"Done Processing Receipts To Orders!"});
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblOrder WHERE ReceiptToOrderLogID = "
                                    "$1 AND EntryOrigin = 'OWWAgencyPickup'"),
                     {Variant(pr1)}),
              1);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblOrder")), 1);

    // Nothing ticked: nothing converted, the message still shows.
    w->cmdAction[1]->click();
    dialogs.clear();
    Run_ReceiptsToOrders(receiptServices(), *w);
    EXPECT_EQ(dialogs.texts(), QStringList{"Done Processing Receipts To Orders!"});
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblOrder")), 1);
    delete w.data();
}

TEST_F(ReceiptBatch, ConfirmReceiptsConfirmsTheTickedRowsNow)
{
    const long a = receipt(QStringLiteral("R-1"), QStringLiteral("Receipt"), QString());
    const long b = receipt(QStringLiteral("R-2"), QStringLiteral("Receipt"), QString());
    auto w = std::make_unique<lists::frmSearch>(listServices(), &host);
    lists::SearchLogic &l = w->logic();
    l.PassName = QStringLiteral("Confirm Receipts");
    l.PassColID = QStringLiteral("LogID");
    l.PassConnect = db.dataConnect();
    l.PassCAP = {QStringLiteral("Receipts To Confirm"), {}, {}, {}};
    l.PassSQL = {Get_ReceiptSQL(*data, QStringLiteral("LogHdrSum"))
                     + QStringLiteral(" AND tblLog.LogConfirmed = 0"),
                 {},
                 {},
                 {}};
    w->Setup_Grid();
    w->addCheckColumn(QStringLiteral("  Confirm?  "));
    grid::GridView &g = *w->gridSearch;
    g.waitForLoad();
    for (int row = 0; row < g.rowCount(); ++row)
        if (g.cellText(row, g.columnIndex("LogRef")) == QLatin1String("R-2"))
            g.setCellValue(row, g.columnIndex(lists::kExtraColumn), Variant(true));
    Run_ConfirmReceipts(receiptServices(), *w);
    EXPECT_EQ(dialogs.texts(), QStringList{"Done Confirming Receipts!"});
    EXPECT_EQ(text(QStringLiteral("SELECT LogConfirmed || '|' || to_char(ConfirmedDate, "
                                  "'YYYY-MM-DD HH24:MI') FROM tblLog WHERE LogID = $1"),
                   {Variant(b)}),
              QStringLiteral("1|2024-06-30 10:00"));
    EXPECT_EQ(
        number(QStringLiteral("SELECT LogConfirmed FROM tblLog WHERE LogID = $1"), {Variant(a)}),
        0);
}

} // namespace
