// The named receipt views and the receipt list windows over them.
#include "desk/receiving/lists/ReceiptLists.h"
#include "database/routines/Creators.h"
#include "desk/lists/frmSearch.h"
#include "desk/receiving/lists/ReceiptViews.h"
#include "desk/shell/FormRegistry.h"
#include "grid/GridView.h"
#include "grid/ShapeCommand.h"
#include "platform/settings/Settings.h"
#include "tests/desk/common/ListServices.h"
#include "tests/desk/receiving/common/ReceivingFixture.h"

#include <QPointer>
#include <QPushButton>

using namespace quiv;
using namespace quiv::desk;
using namespace quiv::desk::receiving;
using namespace quiv::test;

namespace {

// Fixture for tests that run receipt statements and list windows against a receiving database. It
// adds the inventory views to the base fixture's tables, keeps settings in a temporary directory,
// and deletes the tracked windows before the database goes.
class ReceiptViews : public ReceivingDb
{
protected:
    void SetUp() override
    {
        // The base fixture comes first because the views are created on the database it provides.
        ReceivingDb::SetUp();
        settings::setConfigRoot(configDir.path());
        routines::RoutineContext ctx;
        routines::CreateInventoryViews(db.data_db(), ctx);
    }
    void TearDown() override
    {
        // Windows go before the base fixture takes its part down, so no list outlives the data it
        // reads. A null entry does no harm, since deleting a null pointer does nothing.
        for (auto &w : windows)
            delete w;
        ReceivingDb::TearDown();
    }

    // The references a statement lists, sorted.
    QStringList refs(const QString &sql, const QString &column = QStringLiteral("LogRef"))
    {
        // Sorting frees the expectations from row order, while duplicates stay in, so a comparison
        // also checks how many rows came back. The column is found by name, because the views put
        // it in different places.
        const Recordset r = db.data_db().query(sql);
        QStringList out;
        for (int i = 0; i < r.RecordCount(); ++i)
            out << r.value(i, r.fieldIndex(column)).toString();
        out.sort();
        return out;
    }
    QStringList columns(const QString &sql)
    {
        // Captions are compared by name alone, which lets a test ask whether a setting adds or
        // renames a column.
        const Recordset r = db.data_db().query(sql);
        QStringList out;
        for (int i = 0; i < r.FieldCount(); ++i)
            out << r.FieldName(i);
        return out;
    }
    // Every band of a list query runs.
    void runs(const QString &query)
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller
        // carries on. EXPECT inside the loop lets the remaining bands run after one of them
        // throws.
        const grid::ShapeCommand c = grid::ShapeCommand::parse(query);
        ASSERT_TRUE(c.isValid()) << query.toStdString();
        for (const auto &band : c.bands)
            EXPECT_NO_THROW(db.data_db().query(band.sql)) << band.sql.toStdString();
    }
    lists::SearchServices listServices()
    {
        lists::SearchServices s = listServicesOn(services(), db, layouts, registry);
        // A form that a list opens is deleted at once instead of shown, so the callback takes
        // ownership and the test needs no event loop for it.
        s.showForm = [](QWidget *form, bool) { delete form; };
        return s;
    }
    long confirmed(const QString &ref, const QString &date, const QString &type = "Receipt")
    {
        // The receipt is first written by the shared helper and then confirmed and dated by a
        // direct update. The date is passed as text, so it may carry a time of day, as in
        // "2024-03-31 15:00".
        const long log = rows.receipt(wh, ref, type, donor);
        db.data_db().execute(QStringLiteral("UPDATE tblLog SET LogConfirmed = 1, LogDate = $1 "
                                            "WHERE LogID = $2"),
                             {date, Variant(log)});
        return log;
    }

    QTemporaryDir configDir;
    QTemporaryDir layouts;
    FormRegistry registry;
    QWidget host;
    // QPointer turns null when its window is destroyed, so a window that is already gone, or is
    // listed twice, is not deleted a second time.
    QList<QPointer<lists::frmSearch>> windows;
};

// The rows are given gaps on purpose: a product without a type, a delivery method that matches no
// shipping code of its kind, a pre-receipt beside a receipt. A view that joined its lookups
// strictly would drop such rows.
TEST_F(ReceiptViews, EveryViewRunsAndHidesNothing)
{
    const long product = rows.product(QStringLiteral("P-1"), cat, 2.0);
    const long typed = rows.product(QStringLiteral("P-2"), cat, 1.0);
    // CAN becomes the type of P-2 while P-1 is left without one. TRK is stored under a different
    // code type from the one the delivery column looks in.
    db.data_db().execute(QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) "
                                        "VALUES ('PrSecHar', 'CAN', 'Canned'), "
                                        "('OrdShipVia', 'TRK', 'Truck')"));
    db.data_db().execute(QStringLiteral("UPDATE tblProduct SET SecHarvType = 'CAN' WHERE "
                                        "ProductID = $1"),
                         {Variant(typed)});
    const long log = rows.receipt(wh, QStringLiteral("R-1"), QStringLiteral("Receipt"), donor);
    // A delivery method that is a code of another type counts as none.
    db.data_db().execute(QStringLiteral("UPDATE tblLog SET DeliveryMethodID = 'TRK' WHERE LogID "
                                        "= $1"),
                         {Variant(log)});
    // R-1 carries 10 of P-1 and 4 of P-2, and PR-1 carries 6 of P-1. The later counts rest on
    // these three lines.
    stock(log, product, cat, 10);
    stock(log, typed, cat, 4);
    const long pre = rows.receipt(wh, QStringLiteral("PR-1"), QStringLiteral("PreReceipt"), donor);
    stock(pre, product, cat, 6);
    const long agency = shipViaAgency(QStringLiteral("A1"));
    // The order ties agency A1 to PR-1 through ReceiptToOrderLogID. That link is what the agency
    // pickup statement must follow, so R-1 stays out of its result.
    db.data_db().execute(QStringLiteral("INSERT INTO tblOrder (AgencyID, OrderRef, "
                                        "ReceiptToOrderLogID) VALUES ($1, '900', $2)"),
                         {Variant(agency), Variant(pre)});
    // A box order for P-1 with 2 boxes in stock at the dock. It gives P-1 a third entry in the
    // location view, beside its placements on R-1 and PR-1.
    const long fbo = insert(QStringLiteral("INSERT INTO tblFBO (FBOrderRef, ParentProductID, "
                                           "WarehouseID, OrderQuantity, ShippedQuantity) VALUES "
                                           "('FB-1', $1, $2, 5, 0) RETURNING FBOID"),
                            {Variant(product), Variant(wh)});
    db.data_db().execute(QStringLiteral("INSERT INTO tblFoodBoxInv (FBOID, Quantity, LocationID) "
                                        "VALUES ($1, 2, $2)"),
                         {Variant(fbo), Variant(dock)});
    clsDataServer &ds = *data;

    // This statement already has its WHERE and ends in white space, which is why a condition
    // starting with AND can be appended directly. The pickup statement below is held to the same
    // rule by its added AND TRUE.
    const QString headers = Get_ReceiptSQL(ds, QStringLiteral("LogHdrSum"));
    EXPECT_EQ(refs(headers), (QStringList{QStringLiteral("PR-1"), QStringLiteral("R-1")}));
    EXPECT_EQ(refs(headers + QStringLiteral("AND tblLog.LogID = ") + QString::number(log),
                   QStringLiteral("Delivered By")),
              QStringList{QStringLiteral("NONE")});
    // Donor and log narrow the result together, while the donor alone keeps both headers. The
    // optional arguments run donor, log, product, agency, and 0 leaves a filter off.
    EXPECT_EQ(refs(Get_ReceiptSQL(ds, QStringLiteral("LogHdrSum"), donor, log)),
              QStringList{QStringLiteral("R-1")});
    EXPECT_EQ(refs(Get_ReceiptSQL(ds, QStringLiteral("LogHdrSum"), donor)).size(), 2);
    EXPECT_EQ(refs(Get_ReceiptSQL(ds, QStringLiteral("AgencyPickupLogHdrSum"), 0, 0, 0, agency)
                   + QStringLiteral("AND TRUE")),
              QStringList{QStringLiteral("PR-1")});

    // Lines: a product without a type is listed; a pre-receipt line shows on pre-receipt only.
    const QString lines = Get_ReceiptSQL(ds, QStringLiteral("LogDetSum"), 0, log);
    EXPECT_EQ(refs(lines, QStringLiteral("ProductRef")),
              (QStringList{QStringLiteral("P-1"), QStringLiteral("P-2")}));
    // The 6 units of PR-1 must count as On PreReceipt and leave On Hand at 0, so that goods not
    // yet received do not look available.
    const Recordset preLine =
        db.data_db().query(Get_ReceiptSQL(ds, QStringLiteral("LogDetSum"), 0, pre));
    ASSERT_EQ(preLine.RecordCount(), 1);
    EXPECT_EQ(preLine.Fields(QStringLiteral("On PreReceipt")).toLong(), 6);
    EXPECT_EQ(preLine.Fields(QStringLiteral("On Hand")).toLong(), 0);
    EXPECT_TRUE(columns(lines).contains(QStringLiteral("FA Type")));
    EXPECT_FALSE(columns(lines).contains(QStringLiteral("VAP Value")));

    // Pairs a customer type with the caption its product type column must bear; the empty type
    // stands for the default caption.
    struct Caption
    {
        const char *customerType;
        const char *caption;
    };
    // The same data server is used throughout, so the caption has to follow the setting as it is
    // when the statement is built. ShowVAP is switched on here as well and stays on for the checks
    // after the loop.
    for (const Caption c : {Caption{"KELM", "Sub-Category"}, Caption{"WLB", "Product Type"},
                            Caption{"", "FA Type"}}) {
        db.data_db().execute(QStringLiteral("UPDATE tblFoodBank SET CustomerType = $1, "
                                            "ShowVAP = 1"),
                             {QString::fromLatin1(c.customerType)});
        for (const QString &key : {QStringLiteral("LogDetSum"), QStringLiteral("ProductReceipts")})
            EXPECT_TRUE(columns(Get_ReceiptSQL(ds, key, 0, 0, product))
                            .contains(QString::fromLatin1(c.caption)))
                << c.customerType << " " << key.toStdString();
    }
    // With ShowVAP on, the line view gains the value column that it lacked above, while the
    // product view keeps its columns.
    EXPECT_TRUE(columns(Get_ReceiptSQL(ds, QStringLiteral("LogDetSum")))
                    .contains(QStringLiteral("VAP Value")));
    EXPECT_FALSE(columns(Get_ReceiptSQL(ds, QStringLiteral("ProductReceipts"), 0, 0, product))
                     .contains(QStringLiteral("VAP Value")));
    EXPECT_EQ(refs(Get_ReceiptSQL(ds, QStringLiteral("ProductReceipts"), 0, 0, product)),
              (QStringList{QStringLiteral("PR-1"), QStringLiteral("R-1")}));

    // Three rows for P-1: PR-1 appears as PreReceipt, and the placement on R-1 and the box stock
    // each appear as STOCK. The repeated value checks that neither stock row swallows the other.
    const QStringList located =
        refs(Get_ReceiptSQL(ds, QStringLiteral("LogLocations"), 0, 0, product),
             QStringLiteral("OrderRef"));
    EXPECT_EQ(located, (QStringList{QStringLiteral("PreReceipt"), QStringLiteral("STOCK"),
                                    QStringLiteral("STOCK")}));
    // Unlike the header statement, this one comes without a WHERE, so the caller supplies the
    // whole clause. P-1 is listed twice because it has one placement on each of the two logs.
    EXPECT_EQ(refs(Get_ReceiptSQL(ds, QStringLiteral("LogDetDet"))
                       + QStringLiteral("WHERE tblLogDetDet.OrderDetID = 0"),
                   QStringLiteral("ProductRef")),
              (QStringList{QStringLiteral("P-1"), QStringLiteral("P-1"), QStringLiteral("P-2")}));
    // Keys are matched with their exact case, and a key that matches nothing gives an empty string
    // instead of an error.
    EXPECT_TRUE(Get_ReceiptSQL(ds, QStringLiteral("loghdrsum")).isEmpty());
    EXPECT_TRUE(Get_ReceiptSQL(ds, QStringLiteral("Other")).isEmpty());
}

// Dates are counted back from 2024-06-30: 90 days give 2024-04-01, 180 give 2024-01-02 and 365
// give 2023-07-01. Each limit has a receipt on it and another one day beyond, so a shift by one
// day puts a reference in the wrong tab.
TEST_F(ReceiptViews, TabsSpanTheirDaysAndListsLeaveOutVoidedHeaders)
{
    confirmed(QStringLiteral("FUTURE"), QStringLiteral("2024-07-05"));
    confirmed(QStringLiteral("D90"), QStringLiteral("2024-04-01"));
    // The time of day matters here. Compared as a timestamp with midnight of 2024-03-31, this
    // receipt would lie past the upper limit and drop out of the 91 to 180 day tab; D181 tests the
    // same at the next limit.
    confirmed(QStringLiteral("D91"), QStringLiteral("2024-03-31 15:00"));
    confirmed(QStringLiteral("D180"), QStringLiteral("2024-01-02"));
    confirmed(QStringLiteral("D181"), QStringLiteral("2024-01-01 23:00"));
    confirmed(QStringLiteral("D365"), QStringLiteral("2023-07-01"));
    // At 366 days this one is expected in none of the four tabs. PRE is recent and confirmed, but
    // its type keeps it out of the receipt tabs.
    confirmed(QStringLiteral("OLD"), QStringLiteral("2023-06-30"));
    confirmed(QStringLiteral("PRE"), QStringLiteral("2024-06-01"), QStringLiteral("PreReceipt"));
    rows.receipt(wh, QStringLiteral("OPEN"), QStringLiteral("Receipt"), donor);
    const long voided =
        rows.receipt(wh, QStringLiteral("VOID"), QStringLiteral("DebitMemo"), donor);
    db.data_db().execute(QStringLiteral("UPDATE tblLog SET Comment = 'DELETED by ann' WHERE "
                                        "LogID = $1"),
                         {Variant(voided)});

    // The tabs are filled on the list logic alone, without a window, and the fixed date keeps the
    // result independent of the day the test runs.
    lists::SearchLogic l(listServices());
    setReceiptTabs(l, *data, QDate(2024, 6, 30));
    EXPECT_EQ(refs(l.list().PassSQL[0]),
              (QStringList{QStringLiteral("OPEN"), QStringLiteral("VOID")}));
    // The first dated tab has no upper limit, so FUTURE, dated after the reference day, is listed
    // there and not lost.
    EXPECT_EQ(refs(l.list().PassSQL[1]),
              (QStringList{QStringLiteral("D90"), QStringLiteral("FUTURE")}));
    EXPECT_EQ(refs(l.list().PassSQL[2]),
              (QStringList{QStringLiteral("D180"), QStringLiteral("D91")}));
    EXPECT_EQ(refs(l.list().PassSQL[3]),
              (QStringList{QStringLiteral("D181"), QStringLiteral("D365")}));

    // Pre-receipts and purchase orders: a header without a comment is not voided.
    const long po = rows.receipt(wh, QStringLiteral("PO-1"), QStringLiteral("PO"), donor);
    const long closed = rows.receipt(wh, QStringLiteral("PO-2"), QStringLiteral("PO"), donor);
    // Closed moves PO-2 from the first purchase order tab to the second and keeps it off the
    // approval list, which shows PO-1 alone.
    db.data_db().execute(QStringLiteral("UPDATE tblLog SET Closed = 1 WHERE LogID = $1"),
                         {Variant(closed)});
    rows.receipt(wh, QStringLiteral("PRE-2"), QStringLiteral("PreReceipt"), donor);
    lists::frmSearch *pres = Show_PreReceipts(listServices(), &host);
    lists::frmSearch *pos = Show_POs(listServices(), &host);
    lists::frmSearch *approval = Show_POApproval(listServices(), &host);
    windows << pres << pos << approval;
    EXPECT_EQ(refs(pres->logic().list().PassSQL[0]),
              (QStringList{QStringLiteral("PRE"), QStringLiteral("PRE-2")}));
    EXPECT_EQ(refs(pos->logic().list().PassSQL[0]), QStringList{QStringLiteral("PO-1")});
    EXPECT_EQ(refs(pos->logic().list().PassSQL[1]), QStringList{QStringLiteral("PO-2")});
    EXPECT_EQ(refs(approval->logic().list().PassSQL[0]), QStringList{QStringLiteral("PO-1")});
    // The ampersand makes the digit the button's shortcut key. The pre-receipt list has no second
    // tab, so its button is hidden; isVisibleTo gives the right answer even if the window itself
    // is not on screen.
    EXPECT_EQ(pos->cmdAction[1]->text(), QStringLiteral(" &2 Closed"));
    EXPECT_FALSE(pres->cmdAction[1]->isVisibleTo(pres));
    (void)po;
}

TEST_F(ReceiptViews, ModesAndInquiriesShowTheirRecord)
{
    const long product = rows.product(QStringLiteral("P-1"), cat, 2.0);
    // The apostrophe in the reference would end a string literal early if it were pasted unquoted
    // into a statement, so the modes and inquiries below also test the quoting.
    const long log = rows.receipt(wh, QStringLiteral("O'K-1"), QStringLiteral("Receipt"), donor);
    stock(log, product, cat, 10);
    const long agency = shipViaAgency(QStringLiteral("A1"));
    const long order = rows.order(agency, wh);
    const long line = rows.orderLine(order, product, cat, 4);
    // Four units lie at the dock without a pallet, tied to the order line. The second inquiry tab
    // must find them.
    rows.placement({log, product, cat, wh, dock, 0, 4, 2.0, line});

    // An empty mode with key 0 opens the plain receipt search, whose first tab also gives the
    // window its title.
    lists::frmSearch *w = Show_ReceiptSearch(listServices(), {}, 0, QDate(2024, 6, 30), &host);
    windows << w;
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Open Receipts"));
    EXPECT_EQ(w->cmdAction[3]->text(), QStringLiteral("   &4   181-365"));

    // A mode with its record key, the title expected for it and the list name expected after it.
    struct Mode
    {
        const char *mode;
        long key;
        const char *caption;
        const char *name;
    };
    // The order of the rows matters: ProductReceipts sets no list name of its own, so it is
    // expected to show the one left by ViewAgencyPickup just before it.
    const Mode modes[] = {
        {"DonorReceipts", donor, "Receipts for Donor : 000012 - 000012", "DonorReceipts"},
        {"ViewAgencyPickup", agency, "Receipts for Agency : A1 - A1", "ViewAgencyPickup"},
        {"ProductReceipts", product, "Receipts for Product : P-1 - P-1", "ViewAgencyPickup"},
        {"ProductInventory", product, "Receipts - Inventory for Product : P-1 - P-1",
         "ProductInventory"},
        {"ProductAdjustments", product, "Receipts - Adjustments for Product : P-1 - P-1",
         "ProductAdjustments"},
    };
    for (const Mode &m : modes) {
        // The mode is first resolved by itself so that its query can be run against the database,
        // and then opened through the window to check what the user sees.
        ReceiptMode got;
        ASSERT_TRUE(receiptModeOf(*data, dialogs, QString::fromLatin1(m.mode), m.key, got));
        runs(got.query);
        w = Show_ReceiptSearch(listServices(), QString::fromLatin1(m.mode), m.key,
                               QDate(2024, 6, 30), &host);
        EXPECT_EQ(w->windowTitle(), QString::fromLatin1(m.caption));
        // The list name of the last mode that named one stays.
        EXPECT_EQ(w->logic().list().PassName, QString::fromLatin1(m.name)) << m.mode;
        // The tabs still lead back to the receipts.
        EXPECT_EQ(w->logic().list().PassCAP[0], QStringLiteral("Open Receipts"));
    }
    // Key 0 stands for no record: the call returns false and tells the user, instead of listing
    // the receipts of all donors.
    ReceiptMode none;
    EXPECT_FALSE(receiptModeOf(*data, dialogs, QStringLiteral("DonorReceipts"), 0, none));
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Record not on file!"));

    // An inquiry opens a new window for each request, even for the same log, so two can stand side
    // by side; both have to be tracked for deletion.
    lists::frmSearch *inquiry = Show_ReceiptInquiry(listServices(), log, &host);
    lists::frmSearch *second = Show_ReceiptInquiry(listServices(), log, &host);
    windows << inquiry << second;
    ASSERT_NE(inquiry, nullptr);
    EXPECT_NE(inquiry, second);
    EXPECT_EQ(inquiry->windowTitle(), QStringLiteral("Receipts Inquiry for Log : O'K-1 - 000012"));
    // Each tab is a two-band statement, a parent with its child rows, and both bands must run on
    // their own.
    for (int tab = 0; tab < 2; ++tab) {
        const grid::ShapeCommand c =
            grid::ShapeCommand::parse(inquiry->logic().list().PassSQL[tab]);
        ASSERT_EQ(c.bands.size(), 2);
        runs(inquiry->logic().list().PassSQL[tab]);
    }
    const grid::ShapeCommand withOrders =
        grid::ShapeCommand::parse(inquiry->logic().list().PassSQL[1]);
    // The child band of the second tab is run separately, and its single row is the placement of 4
    // units tied to the order line.
    EXPECT_EQ(refs(withOrders.bands[1].sql, QStringLiteral("Quantity")),
              QStringList{QStringLiteral("4")});
    // A log that does not exist yields a null pointer instead of an empty window, so callers have
    // to check the result.
    EXPECT_EQ(Show_ReceiptInquiry(listServices(), 999999, &host), nullptr);
}

} // namespace
