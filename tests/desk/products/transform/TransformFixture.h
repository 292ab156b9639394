/*
 * Prepares a database, a clerk and a small stock for the transform tests, and opens transform
 * forms on them the way a window would be opened. SetUp fills the tables, transformServices()
 * bundles what a form needs, and opened() and entered() carry a form to the point where a test
 * takes over. The typing helpers pair each text with the handler for leaving its box, since that
 * is where the form reacts. The forms keep a callback into the fixture, so they must not outlive
 * it.
 */
#pragma once

#include "dataserver/PasswordHash.h"
#include "desk/products/transform/TransformLogic.h"
#include "platform/settings/Settings.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/fixtures/StockRows.h"

namespace quiv::test {

using namespace desk::products::transform;

inline const QString kPassword = QStringLiteral("s3cret!");

// A warehouse "Main" (default location DOCK, also BULK) with BEANS (2 lb) and RICE (4 lb) on
// receipt R1, both with stock at DOCK; the clerk "ann" may transform.
class TransformDb : public CommonDb
{
protected:
    void SetUp() override
    {
        CommonDb::SetUp();
        addUser(QStringLiteral("ann"), QStringLiteral("CLERKS"));
        // There is no WHERE, so each user in the table gets this password; it has to run after ann
        // is added.
        db.sys_db().execute(QStringLiteral("UPDATE tblUser SET HashPassword = $1"),
                            {passwordHash(kPassword)});
        // Gives the clerks' group the menu entry for transforms. The ID is looked up by name, so
        // if the menu had no such entry, this would insert nothing and raise no error.
        db.sys_db().execute(QStringLiteral(
            "INSERT INTO tblMenuGroup (GroupID, MenuID, SysID) SELECT 'CLERKS', MenuID, 1 "
            "FROM tblMenu WHERE MenuName = 'mnuActionsInvTransform'"));
        wh = rows.warehouse();
        dock = rows.location(wh, QStringLiteral("DOCK"), QStringLiteral("Recv"));
        bulk = rows.location(wh, QStringLiteral("BULK"));
        rows.defaultLocation(wh, dock);
        cat = rows.category();
        // The unit weights are chosen so that two BEANS weigh as much as one RICE, which lets
        // tests balance a transform with small numbers, such as 10 into 5.
        beans = rows.product(QStringLiteral("BEANS"), cat, 2.0);
        rice = rows.product(QStringLiteral("RICE"), cat, 4.0);
        r1 = rows.receipt(wh, QStringLiteral("R1"), QStringLiteral("Receipt"), rows.donor());
        stock(r1, beans, dock, 30);
        stock(r1, rice, dock, 5);
        exec(QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES "
                            "('ScaleType', 'TEST', 'Test Scale') ON CONFLICT DO NOTHING"));
    }

    // Runs on the data database; users and menus live in the system database and are not reached
    // from here.
    void exec(const QString &sql, const QList<Variant> &params = {})
    {
        db.data_db().execute(sql, params);
    }
    // Units of a product on a receipt at a location, with the sums the look-ups read.
    void stock(long logID, long productID, long locationID, int quantity, long categoryID = 0,
               double weight = -1)
    {
        // A category of 0 stands for the fixture's own, and a negative weight for the product's
        // unit weight. A weight of 0 is taken as given.
        const long category = categoryID ? categoryID : cat;
        // The receipt line is added once per receipt and product. A second call, say 12 BEANS at
        // BULK after the 30 at DOCK, adds a placement while the line still shows 30 received.
        if (dataValue(QStringLiteral("SELECT count(*) FROM tblLogDet WHERE LogID = $1 AND "
                                     "ProductID = $2"),
                      {qint64(logID), qint64(productID)})
                .toLong()
            == 0) {
            StockRows::Line line;
            line.logID = logID;
            line.productID = productID;
            line.categoryID = category;
            line.requested = line.received = quantity;
            rows.line(line);
        }
        const double unit = weight >= 0 ? weight
                                        : dataValue(QStringLiteral("SELECT UnitWeight FROM "
                                                                   "tblProduct WHERE ProductID = $1"),
                                                    {qint64(productID)})
                                              .toDouble();
        rows.placement({logID, productID, category, wh, locationID, 0, quantity, unit});
        // Recomputes the sums from the placements instead of adding to them, so repeated calls
        // stay right: 30 and 12 BEANS at 2 lb give 42 units and 84 lb. Lines without a placement
        // are not matched and keep their old sums.
        exec(QStringLiteral("UPDATE tblLogDet d SET SumOnHand = s.q, SumAvailable = s.q, "
                            "SumWeight = s.w FROM (SELECT LogID, ProductID, SUM(Quantity) q, "
                            "SUM(Quantity * Weight) w FROM tblLogDetDet GROUP BY 1, 2) s "
                            "WHERE s.LogID = d.LogID AND s.ProductID = d.ProductID"));
        // The product's total per warehouse, over its receipts; an existing row is overwritten,
        // not increased.
        exec(QStringLiteral("INSERT INTO tblProductXWH2 (ProductID, WarehouseID, QtyAvailable) "
                            "SELECT ProductID, WarehouseID, SUM(Quantity) FROM tblLogDetDet "
                            "WHERE ProductID = $1 GROUP BY 1, 2 ON CONFLICT (ProductID, "
                            "WarehouseID) DO UPDATE SET QtyAvailable = EXCLUDED.QtyAvailable"),
             {qint64(productID)});
    }

    TransformLogic::Services transformServices()
    {
        TransformLogic::Services s;
        s.common = services();
        s.common.warehouseID = wh;
        // Stands in for the pick window: it notes which list was asked for, requires its query to
        // run and give at least one row, and returns the answer the test has set. logID is left
        // untouched while pickLogID is 0.
        s.pickList = [this](const QString &name, const QString &sql, Variant &logID) {
            picks.append(name);
            EXPECT_FALSE(db.data_db().query(sql).eof()) << "the source query runs";
            if (pickLogID)
                logID = Variant(qint64(pickLogID));
            return pickAnswer;
        };
        return s;
    }
    std::unique_ptr<TransformLogic> opened(TransformLogic::Services s)
    {
        auto f = std::make_unique<TransformLogic>(std::move(s));
        f->Form_Load(wh);
        f->Form_Activate();
        return f;
    }
    std::unique_ptr<TransformLogic> opened() { return opened(transformServices()); }

    // The clerk types a reference into a product box and leaves it.
    // Both products typed in, "Use This Location" unticked, nothing said yet.
    std::unique_ptr<TransformLogic> entered(const QString &from, const QString &to,
                                            TransformLogic::Services s)
    {
        auto f = opened(std::move(s));
        typeFrom(*f, from);
        typeTo(*f, to);
        // Comes after both products, so it overrides whatever the form set while loading and
        // during entry.
        f->setChecked(kUseThis, false);
        dialogs.clear();
        return f;
    }
    static void typeFrom(TransformLogic &f, const QString &ref)
    {
        // Setting the text is not enough: the product is looked up when the box loses the focus.
        f.typeCombo(kFromProductBox, ref);
        f.cmbFields2_LostFocus();
    }
    static void typeTo(TransformLogic &f, const QString &ref)
    {
        f.typeCombo(kToProduct, ref);
        f.cmbFields_LostFocus(kToProduct);
    }
    static void type(TransformLogic &f, int box, const QString &text)
    {
        // Unlike a bare setText, this also runs the leave handler, which for instance copies the
        // FROM quantity to the TO side in a move.
        f.setText(size_t(box), text);
        f.txtFields_LostFocus(box);
    }
    QString setting(const QString &key)
    {
        return settings::getSetting(QStringLiteral("quivdesk"), QStringLiteral("Settings"), key);
    }

    StockRows rows{db};
    long wh = 0, dock = 0, bulk = 0, cat = 0, beans = 0, rice = 0, r1 = 0;
    QStringList picks;
    long pickAnswer = 0;
    long pickLogID = 0;
};

} // namespace quiv::test
