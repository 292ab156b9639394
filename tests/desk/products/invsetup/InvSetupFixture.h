/*
 * Seeds a small stock database and builds the InvSetupLogic under test on top of it, with its
 * outside calls replaced by recorders. SetUp stores the ids of the rows it creates in members, and
 * the helpers fall back on those members, so they need SetUp to have run. Tests add stock and
 * pallet rows, drive the logic through its field and button handlers, then read back table
 * contents or the recorded picks, reports and grid row count.
 */
#pragma once

#include "dataserver/PgConnection.h"
#include "desk/products/invsetup/InvSetupLogic.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/fixtures/FakePrintCommand.h"
#include "tests/fixtures/StockRows.h"

#include <memory>

namespace quiv::test {

using namespace desk::products::invsetup;

// A warehouse "Main" (DOCK and BULK) with a pallet printer and a mixed-product printer whose
// print command logs every job; BEANS (2 lb) with 10 units on receipt R1 at DOCK and the mixed
// product MIX; the pallet counter at 200000. The clerk is "ann".
class InvSetupDb : public CommonDb
{
protected:
    // Order matters: the locations, printers and receipt take wh, the products take cat, and the
    // closing stock call reads both members as well as r1, beans and dock.
    void SetUp() override
    {
        CommonDb::SetUp();
        fakePrinter.useCommand();
        exec(QStringLiteral("UPDATE tblFoodBank SET PalletID = 200000, SetPalletIDs = 0"));
        wh = rows.warehouse();
        dock = rows.location(wh, QStringLiteral("DOCK"), QStringLiteral("Recv"));
        bulk = rows.location(wh, QStringLiteral("BULK"));
        rows.defaultLocation(wh, dock);
        printers(wh);
        cat = rows.category();
        beans = rows.product(QStringLiteral("BEANS"), cat, 2.0);
        mix = rows.product(QStringLiteral("MIX"), cat, 0, true);
        donor = rows.donor();
        r1 = rows.receipt(wh, QStringLiteral("R1"), QStringLiteral("Receipt"), donor);
        stock(r1, beans, dock, 10);
    }

    void exec(const QString &sql, const QList<Variant> &params = {})
    {
        db.data_db().execute(sql, params);
    }
    long number(const QString &sql, const QList<Variant> &params = {})
    {
        return long(dataValue(sql, params).toLong());
    }
    void printers(long warehouseID)
    {
        // Both rows use the one bound warehouse id, since $1 appears twice. The label flags tell
        // them apart: 'dock' has PalletLabels set, 'cases' has MixedProductLabels set.
        exec(QStringLiteral("INSERT INTO tblServerPrinter (QueueName, Description, WarehouseID, "
                            "PrinterLingo, PalletLabels, PalletLabel2D, MixedProductLabels) "
                            "VALUES ('dock', 'Dock printer', $1, 2, 1, 0, 0), ('cases', 'Case "
                            "printer', $1, 2, 0, 0, 1)"),
             {Variant(qint64(warehouseID))});
    }
    // Units of a product on a receipt at a location, without pallet unless given.
    long stock(long logID, long productID, long locationID, int quantity, long palletID = 0,
               long warehouseID = 0, long fboDetID = 0)
    {
        // The receipt line is written only for the first placement of a product on a receipt. A
        // later call adds a placement but leaves requested and received alone: after SetUp,
        // stock(r1, beans, bulk, 5) keeps received at 10 while the on-hand sum becomes 15.
        if (number(QStringLiteral("SELECT count(*) FROM tblLogDet WHERE LogID = $1 AND "
                                  "ProductID = $2"),
                   {qint64(logID), qint64(productID)})
            == 0) {
            StockRows::Line line;
            line.logID = logID;
            line.productID = productID;
            line.categoryID = cat;
            line.requested = line.received = quantity;
            rows.line(line);
        }
        const long id = rows.placement({logID, productID, cat, warehouseID ? warehouseID : wh,
                                        locationID, palletID, quantity, 2.0, 0, fboDetID});
        // Recomputes the sums from the placements for every receipt and product pair that has any,
        // so lines stay in step after each call. SumAvailable is set equal to SumOnHand, so a test
        // that needs them to differ must change it after its last stock call.
        exec(QStringLiteral("UPDATE tblLogDet d SET SumOnHand = s.q, SumAvailable = s.q FROM "
                            "(SELECT LogID, ProductID, SUM(Quantity) q FROM tblLogDetDet GROUP "
                            "BY 1, 2) s WHERE s.LogID = d.LogID AND s.ProductID = d.ProductID"));
        return id;
    }
    // Writes only the tag row. Units get onto the pallet through stock's palletID argument, so a
    // filled pallet needs both calls.
    void pallet(long id, long logID = 0, long productID = 0, long originalQty = 0,
                bool printed = true, long warehouseID = 0)
    {
        exec(QStringLiteral("INSERT INTO tblPallet (PalletID, WarehouseID, LogID, ProductID, "
                            "OriginalQty, Printed, PalletIDBC, UserName) VALUES ($1, $2, $3, $4, "
                            "$5, $6, '', 'bob')"),
             {Variant(qint64(id)), Variant(qint64(warehouseID ? warehouseID : wh)),
              Variant(qint64(logID)), Variant(qint64(productID)), Variant(qint64(originalQty)),
              Variant(qint64(printed ? 1 : 0))});
    }
    // "LogID:ProductID:OriginalQty:Printed" of the tag rows of a number.
    QString tagRow(long palletID)
    {
        // A null OriginalQty shows as -1, and a number with no rows gives an empty string. With
        // several rows the order within the joined text is not fixed, as the aggregate has no
        // ORDER BY.
        return dataValue(QStringLiteral("SELECT COALESCE(string_agg(LogID || ':' || ProductID "
                                        "|| ':' || COALESCE(OriginalQty, -1) || ':' || Printed, "
                                        "','), '') FROM tblPallet WHERE PalletID = $1"),
                         {Variant(qint64(palletID))})
            .toString();
    }
    long onPallet(long palletID)
    {
        return rows.units(QStringLiteral("PalletID = %1").arg(palletID));
    }

    // The callbacks capture this, so the logic must not outlive the fixture. They query the
    // fixture's own db even when another server is passed in.
    InvSetupLogic::Services setupServices(clsDataServer *server = nullptr,
                                          Dialogs *answers = nullptr)
    {
        InvSetupLogic::Services s;
        s.common = services();
        s.common.warehouseID = wh;
        if (server)
            s.common.data = server;
        if (answers)
            s.common.dialogs = answers;
        // Running the query makes broken SQL fail the test without ending it. The reply is
        // pickAnswer, which a test sets before the action that opens the list.
        s.pickList = [this](const QString &name, const QString &sql) {
            picks.append(name);
            EXPECT_NO_THROW(db.data_db().query(sql)) << "the pick list's query runs";
            return pickAnswer;
        };
        s.runReport = [this](const QString &file, const QString &formula) {
            reports.append(file + QLatin1Char('|') + formula);
            return true;
        };
        s.bindGrid = [this](const QString &query) { gridRows = int(db.data_db().query(query).RecordCount()); };
        return s;
    }
    std::unique_ptr<InvSetupLogic> opened(InvSetupLogic::Services s)
    {
        auto f = std::make_unique<InvSetupLogic>(std::move(s));
        f->Form_Load();
        f->Form_Activate();
        return f;
    }
    std::unique_ptr<InvSetupLogic> opened() { return opened(setupServices()); }

    // The clerk types into a field and leaves it.
    static void typeProduct(InvSetupLogic &f, const QString &ref)
    {
        // The text has to be in place before the lost-focus handler runs.
        f.typeCombo(kProduct, ref);
        f.cmbFields_LostFocus(kProduct);
    }
    // The entry fields of an assignment, then the main button.
    void assign(InvSetupLogic &f, const QString &product, const QString &quantity,
                const QString &pallet = {}, const QString &receipt = {},
                const QString &location = {})
    {
        // The mode is chosen before any field is filled. Only the product gets a lost-focus event;
        // omitted arguments are still typed, as empty text.
        f.Option1_Click(kAssignPallet);
        typeProduct(f, product);
        f.typeCombo(kReceipt, receipt);
        f.typeCombo(kPallet, pallet);
        f.typeCombo(kLocation, location);
        f.setText(kQuantity, quantity);
        f.cmdAction_Click(kRun);
    }

    StockRows rows{db};
    FakePrintCommand fakePrinter;
    long wh = 0, dock = 0, bulk = 0, cat = 0, beans = 0, mix = 0, donor = 0, r1 = 0;
    QStringList picks;
    long pickAnswer = 0;
    QStringList reports;
    // Stays -1 until a grid is bound, so 0 means a query ran and found nothing.
    int gridRows = -1;
};

} // namespace quiv::test
