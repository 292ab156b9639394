#include "tests/desk/orders/line/OrderLineFixture.h"

#include <functional>
#include <stdexcept>
#include <vector>

using namespace quiv;
using quiv::desk::orders::line::OrderDetLogic;

namespace {

class OrderLineAvailability : public quiv::test::OrderLineDb
{
protected:
    // The stored figures of a product here, as one text.
    QString figures(long productID)
    {
        return db.data_db()
            .query(QStringLiteral("SELECT concat_ws(',', OnHand, OnHold, OnOrderNC, Committed, "
                                  "OnAlloc, QtyAvailable) FROM tblProductXWH2 "
                                  "WHERE ProductID = $1 AND WarehouseID = $2"),
                   {qint64(productID), qint64(warehouse)})
            .Fields(0)
            .toString();
    }
    void recompute(long productID)
    {
        db.data_db().query(QStringLiteral("SELECT procUpdateAvailableSet(ARRAY[$2::integer], "
                                          "ARRAY[$1::integer], 0)"),
                           {qint64(productID), qint64(warehouse)});
    }
    // Each product's stored figures are those a full recompute gives.
    void expectCurrent(const QList<long> &products)
    {
        for (long p : products) {
            const QString stored = figures(p);
            recompute(p);
            EXPECT_EQ(stored.toStdString(), figures(p).toStdString()) << "product " << p;
        }
    }
    bool save(OrderDetLogic &form, const QString &quantity)
    {
        form.setText(desk::orders::line::kQuantity, quantity);
        form.changed();
        return form.SaveOrderDet();
    }
};

// Every kind of save leaves the figures a recompute would: a save that moves them by the line's
// own change and one that recomputes them agree.
TEST_F(OrderLineAvailability, EachSaveLeavesTheRecomputedFigures)
{
    const long beans = product(QStringLiteral("BEANS"));
    const long rice = product(QStringLiteral("RICE"));
    const long held = product(QStringLiteral("HELD"));
    const long peas = product(QStringLiteral("PEAS"));
    stock(beans, {7, 9, 14});
    stock(rice, {5});
    stock(held, {6});
    stock(peas, {10});
    const QList<long> all{beans, rice, held, peas};
    for (long p : all)
        recompute(p);
    // What another workstation does to the stock, with its own refresh.
    const auto changedElsewhere = [&](const QString &sql, long productID) {
        db.data_db().execute(sql, {qint64(productID)});
        recompute(productID);
    };

    auto form = opened(QStringLiteral("NewOrderDet"));
    long beansLine = 0, heldLine = 0, onOrderLine = 0;
    const std::vector<std::pair<const char *, std::function<void()>>> steps{
        {"new line",
         [&] {
             ASSERT_TRUE(addLine(*form, QStringLiteral("BEANS"), QStringLiteral("10")));
             beansLine = form->lineKey();
             EXPECT_EQ(committed(beansLine), 10);
         }},
        {"changed quantity",
         [&] {
             auto f = opened(Variant(qint64(beansLine)));
             ASSERT_TRUE(save(*f, QStringLiteral("16")));
             EXPECT_EQ(committed(beansLine), 16);
         }},
        {"short stock",
         [&] {
             form->AddNewOrderDet();
             ASSERT_TRUE(form->enterProduct(QStringLiteral("RICE")));
             changedElsewhere(
                 QStringLiteral("UPDATE tblLogDetDet SET Quantity = 3 WHERE ProductID = $1"), rice);
             ASSERT_TRUE(save(*form, QStringLiteral("5")));
             EXPECT_EQ(committed(form->lineKey()), 3);
         }},
        {"a held line",
         [&] {
             form->AddNewOrderDet();
             ASSERT_TRUE(addLine(*form, QStringLiteral("HELD"), QStringLiteral("4")));
             heldLine = form->lineKey();
             // Its receipt line put on hold since: what the line gives back is held.
             changedElsewhere(
                 QStringLiteral("UPDATE tblLogDet SET OnHold = 1 WHERE ProductID = $1"), held);
             auto f = opened(Variant(qint64(heldLine)));
             ASSERT_TRUE(save(*f, QStringLiteral("0")));
             EXPECT_EQ(committed(heldLine), 0);
         }},
        {"a back-order",
         [&] {
             // Lines taken from pick locations stay on order until they are picked.
             settings(QStringLiteral("UsePickLocations = 1"));
             auto picking = opened(QStringLiteral("NewOrderDet"));
             ASSERT_TRUE(addLine(*picking, QStringLiteral("PEAS"), QStringLiteral("6")));
             onOrderLine = picking->lineKey();
             EXPECT_EQ(committed(onOrderLine), 0);
             auto f = opened(Variant(qint64(onOrderLine)));
             ASSERT_TRUE(save(*f, QStringLiteral("4")));
             settings(QStringLiteral("UsePickLocations = 0"));
         }},
        {"product changed on the line",
         [&] {
             auto f = opened(Variant(qint64(onOrderLine)));
             f->enterProduct(QStringLiteral("BEANS"));
             save(*f, QStringLiteral("3"));
         }},
        {"deleted line",
         [&] {
             auto f = opened(Variant(qint64(beansLine)));
             dialogs.queueYes();
             ASSERT_TRUE(f->DeleteOrderDet());
         }},
        {"a scanned piece",
         [&] {
             db.data_db().execute(
                 QStringLiteral("UPDATE tblOrder SET PickedCompleteDate = LOCALTIMESTAMP "
                                "WHERE OrderID = $1"),
                 {qint64(order)});
             auto f = opened(QStringLiteral("NewOrderDet"));
             f->enterProduct(QStringLiteral("LOCB1"));
             EXPECT_GT(rows.units(QStringLiteral("OrderDetID <> 0 AND PickedUp IS NULL")), 10);
         }},
        {"an order of another status",
         [&] {
             stock(peas, {4});
             recompute(peas);
             // Picked complete: its lines are stamped as they are saved.
             const long other = rows.order(agency, warehouse, false, today.toString(Qt::ISODate));
             db.data_db().execute(QStringLiteral("UPDATE tblOrder SET PickedCompleteDate = "
                                                 "LOCALTIMESTAMP WHERE OrderID = $1"),
                                  {qint64(other)});
             auto f = opened(QStringLiteral("NewOrderDet"), other);
             ASSERT_TRUE(addLine(*f, QStringLiteral("PEAS"), QStringLiteral("2")));
             EXPECT_EQ(committed(f->lineKey()), 2);
         }},
    };
    for (const auto &[name, step] : steps) {
        SCOPED_TRACE(name);
        dialogs.clear();
        step();
        expectCurrent(all);
    }
}

// Eight clerks save lines of two products at once, each a line changed after its save and a
// line of another product: no unit is lost and the figures are those a recompute gives.
TEST_F(OrderLineAvailability, ClerksAtOnceLeaveTheRecomputedFigures)
{
    const long beans = product(QStringLiteral("BEANS"));
    const long peas = product(QStringLiteral("PEAS"));
    stock(beans, {70, 45, 35});
    stock(peas, {20});
    recompute(beans);
    recompute(peas);
    constexpr int kClerks = 8;
    std::vector<Clerk> clerks(kClerks);
    for (auto &c : clerks)
        ASSERT_NO_FATAL_FAILURE(openClerk(c));
    // A line, then more of it, then a line of another product.
    atOnce(clerks, [](Clerk &c) {
        const struct
        {
            const char *product;
            const char *quantity;
            bool addNew;
        } saves[] = {{"BEANS", "9", true}, {"BEANS", "14", false}, {"PEAS", "2", true}};
        for (const auto &s : saves) {
            if (s.addNew) {
                c.form->AddNewOrderDet();
                if (!c.form->enterProduct(QString::fromUtf8(s.product)))
                    throw std::runtime_error("product refused");
            }
            c.form->setText(desk::orders::line::kQuantity, QString::fromUtf8(s.quantity));
            c.form->changed();
            if (!c.form->SaveOrderDet())
                throw std::runtime_error(c.shown->texts().join(QLatin1Char('|')).toStdString());
        }
    });
    for (auto &c : clerks) {
        EXPECT_EQ(c.failure, std::string());
        // Each line holds what it asked for, all of it committed.
        EXPECT_EQ(dataValue(QStringLiteral("SELECT string_agg(d.Quantity || '/' || "
                                           "(SELECT SUM(dd.Quantity) FROM tblLogDetDet dd "
                                           "WHERE dd.OrderDetID = d.OrderDetID), ',' "
                                           "ORDER BY d.LineID) FROM tblOrderDet d "
                                           "WHERE d.OrderID = $1"),
                            {qint64(c.order)})
                      .toString(),
                  QStringLiteral("14/14,2/2"));
    }
    EXPECT_EQ(rows.units(QStringLiteral("OrderDetID <> 0")), kClerks * (14 + 2));
    EXPECT_EQ(rows.units(QStringLiteral("TRUE")), 170);
    expectCurrent({beans, peas});
}

} // namespace
