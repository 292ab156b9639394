/*
 * Checks that the stock figures stored per product and warehouse after an order line is saved,
 * deleted or scanned equal those a full recompute gives. One test drives a chain of dependent
 * steps through the line form, and two more run eight clerks at the same moment, each with a form
 * and an order of their own. The check reads the stored figures, has the database recompute them
 * and compares the two texts. Stock or order flags changed by plain SQL bypass the form, so a
 * recompute or a figures check follows them before the next line is saved. Unit counts are
 * asserted as well, because figures that agree with each other do not show that the right quantity
 * was committed.
 */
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
        // The procedure takes the warehouses first and the products second, while the values are
        // bound product first, so $2 stands before $1.
        db.data_db().query(QStringLiteral("SELECT procUpdateAvailableSet(ARRAY[$2::integer], "
                                          "ARRAY[$1::integer], 0)"),
                           {qint64(productID), qint64(warehouse)});
    }
    // Each product's stored figures are those a full recompute gives.
    void expectCurrent(const QList<long> &products)
    {
        // The stored figures have to be read before the recompute overwrites them; the other way
        // round the recompute would be compared with itself. The check also leaves the recomputed
        // figures behind, so a difference is reported at the step that made it and does not carry
        // over into the next.
        for (long p : products) {
            const QString stored = figures(p);
            recompute(p);
            EXPECT_EQ(stored.toStdString(), figures(p).toStdString()) << "product " << p;
        }
    }
    // True means the save went through, not that the quantity was kept: with 3 units left, a save
    // of 5 returns true and commits 3. Callers therefore check committed() separately.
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
    const long corn = product(QStringLiteral("CORN"));
    const long oats = product(QStringLiteral("OATS"));
    // 30 units of beans in all. The beans steps below count on this total, and CORN and OATS get
    // their stock in their own steps.
    stock(beans, {7, 9, 14});
    stock(rice, {5});
    stock(held, {6});
    stock(peas, {10});
    const QList<long> all{beans, rice, held, peas, corn, oats};
    // Each step is followed by a check of all six products, including those it does not touch, so
    // they all need current figures before the first one.
    for (long p : all)
        recompute(p);
    // What another workstation does to the stock, with its own refresh.
    const auto changedElsewhere = [&](const QString &sql, long productID) {
        // The statement gets the product as $1. The recompute comes straight after it, so that a
        // difference found later comes from the form's save and not from this change.
        db.data_db().execute(sql, {qint64(productID)});
        recompute(productID);
    };

    // A line of two units of a confirmed order lowered to one: the unit given back is free again.
    const auto lowerConfirmed = [&](long orderID, long line, long productID) {
        // Units still in the warehouse and on no order line.
        const auto shelved = [&] {
            return rows.units(
                QStringLiteral("PickedUp IS NULL AND OrderDetID = 0 AND ProductID = %1")
                    .arg(productID));
        };
        // Counted before the save, since the two callers start from different stock: 3 free units
        // become 4 in the first, 2 become 3 in the second.
        const long free = shelved();
        auto f = opened(Variant(qint64(line)), orderID);
        // Lowering a line of a confirmed order asks for a text, so the answer has to be waiting
        // before the save.
        dialogs.queueInput(QStringLiteral("One came back"));
        ASSERT_TRUE(save(*f, QStringLiteral("1")))
            << dialogs.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(committed(line), 1);
        EXPECT_EQ(shelved(), free + 1);
    };

    auto form = opened(QStringLiteral("NewOrderDet"));
    // Keys set by one step and read by later ones, which ties the steps to their order: the
    // deleted line, for instance, is the one the first step added.
    long beansLine = 0, heldLine = 0, onOrderLine = 0, confirmed = 0, confirmedLine = 0;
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
        {"a changed line short of stock",
         [&] {
             // Opened before the stock is taken, so the form starts from 14 free units where the
             // save will find 10.
             auto f = opened(Variant(qint64(beansLine)));
             // Four of the free units taken elsewhere since the line was opened.
             changedElsewhere(QStringLiteral("UPDATE tblLogDetDet SET Quantity = Quantity - 4 "
                                             "WHERE LogDetDetID = (SELECT max(LogDetDetID) "
                                             "FROM tblLogDetDet WHERE ProductID = $1 "
                                             "AND OrderDetID = 0 AND Quantity >= 4)"),
                              beans);
             // The line holds 16 and 10 are still free, so 30 is cut to 26. The same cut has to
             // reach the committed stock, the line's own quantity and the message shown.
             ASSERT_TRUE(save(*f, QStringLiteral("30")));
             EXPECT_EQ(committed(beansLine), 26);
             EXPECT_EQ(count(QStringLiteral("SELECT Quantity FROM tblOrderDet "
                                            "WHERE OrderDetID = $1"),
                             {qint64(beansLine)}),
                       26);
             EXPECT_TRUE(dialogs.texts().contains(QStringLiteral(
                 "Only 26 could be committed to this line; its quantity is now 26.")))
                 << dialogs.texts().join(QLatin1Char('|')).toStdString();
             // The same form saves again after the cut and gives back 10 units, which the later
             // step that moves a line to BEANS draws on.
             ASSERT_TRUE(save(*f, QStringLiteral("16")));
             EXPECT_EQ(committed(beansLine), 16);
         }},
        {"short stock",
         [&] {
             form->AddNewOrderDet();
             ASSERT_TRUE(form->enterProduct(QStringLiteral("RICE")));
             // The product is entered while 5 units are in stock and saved when 3 are left, so the
             // save has to go by the stock at that moment.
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
             // Nothing is committed although 10 units of peas are in stock; the quantity shows up
             // in the on-order figures instead.
             EXPECT_EQ(committed(onOrderLine), 0);
             auto f = opened(Variant(qint64(onOrderLine)));
             ASSERT_TRUE(save(*f, QStringLiteral("4")));
             // Later steps expect stock to be committed as the line is saved, so the setting is
             // put back.
             settings(QStringLiteral("UsePickLocations = 0"));
         }},
        {"product changed on the line",
         [&] {
             // Two products move in one save: peas lose what was on order and beans gain the new
             // line. The step asserts nothing itself; the check of all products after it covers
             // both.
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
             // A location is entered where a product code is expected, and no save follows: the
             // entry itself has to commit the stock. Before it at most 6 units were committed, 3
             // of rice and 3 of beans, so a count above 10 can only come from the scan.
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
        {"a confirmed order",
         [&] {
             // Stocked after the scan of the location above, which took all there was.
             stock(corn, {5});
             recompute(corn);
             confirmed = rows.order(agency, warehouse, false, today.toString(Qt::ISODate));
             auto f = opened(QStringLiteral("NewOrderDet"), confirmed);
             ASSERT_TRUE(addLine(*f, QStringLiteral("CORN"), QStringLiteral("2")));
             confirmedLine = f->lineKey();
             // Picked up as the confirm leaves it: its stock stamped shipped, off the shelves.
             db.data_db().execute(QStringLiteral("UPDATE tblOrder SET PickedUp = 1, "
                                                 "EntryComplete = 1 WHERE OrderID = $1"),
                                  {qint64(confirmed)});
             // The line was added while the order was still open. The flags come first, then the
             // balance, then the confirm; the clerks' test further down uses the same sequence.
             data->Update_Order_Balance(confirmed);
             ASSERT_TRUE(data->Confirm_Order_LogDets(confirmed));
         }},
        {"a lowered line of a confirmed order",
         [&] { lowerConfirmed(confirmed, confirmedLine, corn); }},
        {"a lowered line of a confirmed order whose stock is not stamped shipped yet",
         [&] {
             const long other = rows.order(agency, warehouse, false, today.toString(Qt::ISODate));
             auto f = opened(QStringLiteral("NewOrderDet"), other);
             ASSERT_TRUE(addLine(*f, QStringLiteral("CORN"), QStringLiteral("2")));
             // Only the order's flag set: the save stamps its stock before it counts it.
             db.data_db().execute(QStringLiteral("UPDATE tblOrder SET PickedUp = 1, "
                                                 "EntryComplete = 1 WHERE OrderID = $1"),
                                  {qint64(other)});
             recompute(corn);
             // The earlier step left 4 free units of corn and this order took 2, so the lowering
             // goes from 2 free to 3.
             lowerConfirmed(other, f->lineKey(), corn);
         }},
        {"a raised line of an order whose entry is complete",
         [&] {
             stock(oats, {5});
             recompute(oats);
             const long other = rows.order(agency, warehouse, false, today.toString(Qt::ISODate));
             db.data_db().execute(
                 QStringLiteral("UPDATE tblOrder SET EntryComplete = 1 WHERE OrderID = $1"),
                 {qint64(other)});
             auto f = opened(QStringLiteral("NewOrderDet"), other);
             ASSERT_TRUE(addLine(*f, QStringLiteral("OATS"), QStringLiteral("2")));
             const long line = f->lineKey();
             auto again = opened(Variant(qint64(line)), other);
             ASSERT_TRUE(save(*again, QStringLiteral("3")));
             EXPECT_EQ(committed(line), 3);
         }},
    };
    // A failed ASSERT inside a step leaves only that step's lambda, so the figures are still
    // checked and the remaining steps still run. The trace name tells which step a failure belongs
    // to.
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
    // 150 units of beans for 8 lines of 14, which is 112, and 20 of peas for 8 lines of 2, which
    // is 16. No save should be cut short, even when all clerks draw on the same rows.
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
        // An entry without addNew stays on the line just saved, so the second one raises the 9 to
        // 14 instead of adding a line.
        const struct
        {
            const char *product;
            const char *quantity;
            bool addNew;
        } saves[] = {{"BEANS", "9", true}, {"BEANS", "14", false}, {"PEAS", "2", true}};
        for (const auto &s : saves) {
            if (s.addNew) {
                c.form->AddNewOrderDet();
                // Failures are thrown here rather than asserted; each clerk's outcome is read from
                // its failure text once all are done.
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
    // 128 units on lines and 42 free still make the 170 stocked, so none was lost or counted
    // twice.
    EXPECT_EQ(rows.units(QStringLiteral("TRUE")), 170);
    expectCurrent({beans, peas});
}

// Eight clerks at once, each with a line of two units: half of them lower theirs to one on a
// confirmed order, the others raise theirs to three on an order whose entry is complete.
TEST_F(OrderLineAvailability, ClerksChangingConfirmedAndCompleteOrdersLeaveTheRecomputedFigures)
{
    const long corn = product(QStringLiteral("CORN"));
    // 20 units: eight lines of 2 take 16 and leave 4 free. The four raises need one unit each, so
    // they can be met even if they all run before the first lowering gives anything back.
    stock(corn, {10, 6, 4});
    recompute(corn);
    constexpr int kClerks = 8;
    std::vector<Clerk> clerks(kClerks);
    for (auto &c : clerks)
        ASSERT_NO_FATAL_FAILURE(openClerk(c));
    atOnce(clerks, [](Clerk &c) {
        if (!c.form->enterProduct(QStringLiteral("CORN")))
            throw std::runtime_error("product refused");
        c.form->setText(desk::orders::line::kQuantity, QStringLiteral("2"));
        c.form->changed();
        if (!c.form->SaveOrderDet())
            throw std::runtime_error(c.shown->texts().join(QLatin1Char('|')).toStdString());
    });
    std::vector<long> lines;
    for (int i = 0; i < kClerks; ++i) {
        Clerk &c = clerks[size_t(i)];
        ASSERT_EQ(c.failure, std::string());
        // Read from the old form, which is replaced further down; the key is needed to open the
        // line again and for the counts at the end.
        lines.push_back(c.form->lineKey());
        const qint64 o = c.order;
        if (i % 2 == 0) {
            // Confirmed as the confirm leaves it: its stock stamped shipped.
            db.data_db().execute(QStringLiteral("UPDATE tblOrder SET PickedUp = 1, "
                                                "EntryComplete = 1 WHERE OrderID = $1"),
                                 {o});
            data->Update_Order_Balance(c.order);
            ASSERT_TRUE(data->Confirm_Order_LogDets(c.order));
            c.shown->queueInput(QStringLiteral("One came back"));
        } else {
            db.data_db().execute(
                QStringLiteral("UPDATE tblOrder SET EntryComplete = 1 WHERE OrderID = $1"), {o});
        }
        // The line opened again, as the clerk would after the order moved on.
        auto s = lineServices();
        // Each clerk keeps their own data connection and dialogs, as the forms are used at the
        // same time.
        s.common.data = c.ds.get();
        s.common.dialogs = c.shown.get();
        // Holds the address of the clerk itself, which stays valid because the vector is not
        // resized while the form lives.
        s.common.pointer = [cl = &c](bool busy) { cl->pointer.append(busy); };
        c.form = std::make_unique<OrderDetLogic>(s);
        c.form->setPass(Variant(qint64(lines.back())), Variant(o),
                        Variant(QString::number(warehouse)));
        ASSERT_TRUE(c.form->Pop_frmForm()) << c.shown->texts().join(QLatin1Char('|')).toStdString();
    }
    // Checks the figures after the saves and confirms so far, and gives the second round a current
    // starting point.
    expectCurrent({corn});
    atOnce(clerks, [](Clerk &c) {
        // The work is not told the clerk's number. An answer still waiting marks a confirmed
        // order, and it has to be looked at before the save uses it up.
        const bool confirmed = c.shown->pendingAnswers() > 0;
        c.form->setText(desk::orders::line::kQuantity,
                        confirmed ? QStringLiteral("1") : QStringLiteral("3"));
        c.form->changed();
        if (!c.form->SaveOrderDet())
            throw std::runtime_error(c.shown->texts().join(QLatin1Char('|')).toStdString());
    });
    for (int i = 0; i < kClerks; ++i) {
        EXPECT_EQ(clerks[size_t(i)].failure, std::string()) << "clerk " << i;
        EXPECT_EQ(committed(lines[size_t(i)]), i % 2 == 0 ? 1 : 3) << "clerk " << i;
    }
    // Four confirmed lines of 1 are shipped, four raised lines of 3 make 12, and 4 units are free:
    // 20 again, as stocked.
    EXPECT_EQ(rows.units(QStringLiteral("OrderDetID <> 0 AND PickedUp IS NOT NULL")), 4);
    EXPECT_EQ(rows.units(QStringLiteral("OrderDetID <> 0 AND PickedUp IS NULL")), 12);
    EXPECT_EQ(rows.units(QStringLiteral("OrderDetID = 0 AND PickedUp IS NULL")), 4);
    expectCurrent({corn});
}

} // namespace
