#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "tests/desk/orders/line/OrderLineFixture.h"

using namespace quiv;
using quiv::desk::orders::line::OrderDetLogic;

namespace {

class OrderLineRace : public quiv::test::OrderLineDb
{
protected:
    // A line of 10 BEANS out of 50 on the order, saved by ann's open form.
    std::unique_ptr<OrderDetLogic> savedLine()
    {
        if (beans == 0)
            beans = product(QStringLiteral("BEANS"));
        stock(beans, {50});
        auto form = opened(QStringLiteral("NewOrderDet"));
        EXPECT_TRUE(addLine(*form, QStringLiteral("BEANS"), QStringLiteral("10")));
        dialogs.clear();
        return form;
    }
    void expectUnchanged(long line)
    {
        EXPECT_EQ(count(QStringLiteral("SELECT Quantity FROM tblOrderDet WHERE OrderDetID = $1"),
                        {qint64(line)}),
                  10);
        EXPECT_EQ(committed(line), 10);
        EXPECT_EQ(count(QStringLiteral("SELECT SumWeight FROM tblOrder WHERE OrderID = $1"),
                        {qint64(order)}),
                  10);
    }
    long beans = 0;
};

// What another workstation did to the order since the form opened is read again under the
// order's lock; the write is refused with one message, after the rollback.
TEST_F(OrderLineRace, WritesToAnOrderChangedElsewhereAreRefused)
{
    const struct
    {
        const char *change;
        bool deleting;
        const char *message;
    } cases[] = {
        {"PickedUp = 1", true, "You cannot delete because the Order has been Confirmed/Picked Up!"},
        {"PickedUp = 1", false,
         "This order was confirmed on another workstation; the line was "
         "not saved. Close the order and open it again to change it."},
        {"Void = 1", false,
         "This order was voided on another workstation; the line was not "
         "saved."},
        {"Void = 1", true,
         "This order was voided on another workstation; the line was not "
         "saved."},
        {"AgencyID = (SELECT AgencyID FROM tblAgency WHERE AgencyRef = 'A2')", false,
         "This order was moved to another agency on another workstation; the line was not saved. "
         "Close the order and open it again."},
    };
    rows.agency(QStringLiteral("A2"));
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.change) + (c.deleting ? " / delete" : " / save"));
        auto form = savedLine();
        const long line = form->lineKey();
        const Recordset before = db.data_db().query(
            QStringLiteral("SELECT * FROM tblOrder WHERE OrderID = $1"), {qint64(order)});
        db.data_db().execute(QStringLiteral("UPDATE tblOrder SET %1 WHERE OrderID = $1")
                                 .arg(QLatin1String(c.change)),
                             {qint64(order)});
        bool written = true;
        if (c.deleting) {
            dialogs.queueYes();
            written = form->DeleteOrderDet();
        } else {
            form->setText(desk::orders::line::kQuantity, QStringLiteral("17"));
            form->changed();
            written = form->SaveOrderDet();
        }
        EXPECT_FALSE(written);
        EXPECT_EQ(dialogs.texts().last(), QString::fromUtf8(c.message));
        expectUnchanged(line);
        // Back as it was, for the next case's fresh line.
        db.data_db().execute(
            QStringLiteral("UPDATE tblOrder SET PickedUp = $2, Void = $3, AgencyID = $4 WHERE "
                           "OrderID = $1"),
            {qint64(order), before[QStringLiteral("PickedUp")], before[QStringLiteral("Void")],
             before[QStringLiteral("AgencyID")]});
        db.data_db().execute(QStringLiteral("DELETE FROM tblLogDetDet; DELETE FROM tblOrderDet; "
                                            "DELETE FROM tblLogDet"));
        dialogs.clear();
    }
}

// A step of the save that fails (here the order's sums) fails the whole save: no line, no stock
// committed, nothing told while the transaction held its locks.
TEST_F(OrderLineRace, AFailedSumsStepRollsTheSaveBack)
{
    const long p = product(QStringLiteral("BEANS"));
    stock(p, {50});
    db.data_db().execute(
        QStringLiteral("CREATE FUNCTION refuse_sums() RETURNS trigger LANGUAGE plpgsql AS $$ "
                       "BEGIN RAISE EXCEPTION 'the order sums could not be written'; END $$; "
                       "CREATE TRIGGER refuse_sums BEFORE UPDATE ON tblOrder FOR EACH ROW "
                       "WHEN (NEW.SumWeight IS DISTINCT FROM OLD.SumWeight) "
                       "EXECUTE FUNCTION refuse_sums()"));
    auto form = opened(QStringLiteral("NewOrderDet"));
    ASSERT_TRUE(form->enterProduct(QStringLiteral("BEANS")));
    form->setText(desk::orders::line::kQuantity, QStringLiteral("10"));
    form->changed();
    try {
        form->SaveOrderDet();
        ADD_FAILURE() << "the save went through";
    } catch (const DataServerError &e) {
        EXPECT_TRUE(e.description().contains(QStringLiteral("could not be written")));
    }
    EXPECT_EQ(dialogs.texts(), QStringList());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrderDet")), 0);
    EXPECT_EQ(rows.units(QStringLiteral("OrderDetID <> 0")), 0);
    EXPECT_EQ(form->mode(), desk::common::EditMode::AddNew);
}

// A NUL character typed or scanned into the product box is refused with a message, not passed
// over in silence nor let out as a database error.
TEST_F(OrderLineRace, ANulInTheProductBoxIsRefusedWithAMessage)
{
    product(QStringLiteral("BEANS"));
    auto form = opened(QStringLiteral("NewOrderDet"));
    for (const QString &typed : {QStringLiteral("BE") + QChar(u'\0') + QStringLiteral("ANS"),
                                 QStringLiteral("LOC") + QChar(u'\0')}) {
        dialogs.clear();
        EXPECT_FALSE(form->enterProduct(typed));
        EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral(
                                       "A product reference cannot hold a NUL character. Please "
                                       "type the product again.")});
    }
}

// A new line opened on an order that another workstation deleted meanwhile is refused with a
// plain message when it is saved.
TEST_F(OrderLineRace, ANewLineOfAnOrderDeletedMeanwhileIsRefusedPlainly)
{
    if (beans == 0)
        beans = product(QStringLiteral("BEANS"));
    stock(beans, {50});
    db.data_db().execute(QStringLiteral("DELETE FROM tblOrder WHERE OrderID = $1"),
                         {qint64(order)});
    auto form = opened(QStringLiteral("NewOrderDet"));
    dialogs.clear();
    bool saved = true;
    EXPECT_NO_THROW(saved = addLine(*form, QStringLiteral("BEANS"), QStringLiteral("4")));
    EXPECT_FALSE(saved);
    EXPECT_EQ(dialogs.texts().value(0),
              QStringLiteral("Order %1 is no longer on file.").arg(order));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrderDet")), 0);
}

// A new line of a product already on the order is added to that line when the clerk says so;
// when another workstation deletes that line while the question is on the screen, the quantity
// typed is saved as the new line it was typed as, with its stock, and no error reaches the clerk.
TEST_F(OrderLineRace, ALineDeletedWhileItsQuestionIsOpenLeavesTheNewLineItsOwn)
{
    const QString question = QStringLiteral("This Product is already on this order!\r\n\r\nDo you "
                                            "want to add this quantity to the existing amount?");
    auto first = savedLine();
    const long line = first->lineKey();
    first.reset();
    PgConnection other;
    other.open(db.dataConnect());
    int asked = 0;
    dialogs.onShown([&](const ScriptedDialogs::Shown &shown) {
        if (shown.text != question)
            return;
        ++asked;
        // Another clerk deletes the line, its stock going back to the shelf.
        Transaction t(other);
        other.execute(QStringLiteral("UPDATE tblLogDetDet SET OrderDetID = 0 WHERE OrderDetID = "
                                     "$1"),
                      {qint64(line)});
        other.execute(QStringLiteral("DELETE FROM tblOrderDet WHERE OrderDetID = $1"),
                      {qint64(line)});
        t.commit();
    });
    auto form = opened(QStringLiteral("NewOrderDet"));
    dialogs.queueYes(); // add to the line on the order
    bool saved = false;
    EXPECT_NO_THROW(saved = addLine(*form, QStringLiteral("BEANS"), QStringLiteral("4")));
    EXPECT_TRUE(saved) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(asked, 1);
    const long added = form->lineKey();
    EXPECT_NE(added, line);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblOrderDet WHERE OrderID = $1"),
                    {qint64(order)}),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT Quantity FROM tblOrderDet WHERE OrderDetID = $1"),
                    {qint64(added)}),
              4);
    EXPECT_EQ(committed(added), 4);
    for (const QString &t : dialogs.texts())
        EXPECT_FALSE(t.contains(QLatin1String("BOF"))) << t.toStdString();
}

// Lowering a confirmed line gives the units back on a new pallet, whose tag question comes only
// once the save has committed: while it is on the screen the connection holds no transaction and
// another workstation takes the order and the stock rows at once. A save that is rolled back
// (here at its COMMIT) asks nothing.
TEST_F(OrderLineRace, TheTagQuestionOfAReleaseWaitsForTheCommit)
{
    const QString question = QStringLiteral("Do you want to print new Pallet Tag?");
    settings(QStringLiteral("UseBarCode = 1"));
    auto form = savedLine();
    const long line = form->lineKey();
    db.data_db().execute(QStringLiteral("UPDATE tblOrder SET PickedUp = 1 WHERE OrderID = $1"),
                         {qint64(order)});
    PgConnection other;
    other.open(db.dataConnect());
    int asked = 0;
    dialogs.onShown([&](const ScriptedDialogs::Shown &shown) {
        if (shown.text != question)
            return;
        ++asked;
        EXPECT_EQ(data->connection().transactionDepth(), 0);
        Transaction t(other);
        EXPECT_NO_THROW(other.query(QStringLiteral("SELECT 1 FROM tblOrder WHERE OrderID = $1 "
                                                   "FOR UPDATE NOWAIT"),
                                    {qint64(order)}));
        EXPECT_NO_THROW(other.query(QStringLiteral("SELECT 1 FROM tblLogDetDet WHERE ProductID "
                                                   "= $1 FOR UPDATE NOWAIT"),
                                    {qint64(beans)}));
    });
    const auto lower = [&](const char *quantity) {
        auto again = opened(Variant(qint64(line)));
        again->setText(desk::orders::line::kQuantity, QLatin1String(quantity));
        again->changed();
        dialogs.clear();
        return again->SaveOrderDet();
    };

    db.data_db().execute(QStringLiteral(
        "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS "
        "$$ BEGIN RAISE EXCEPTION 'refused at commit'; END $$; "
        "CREATE CONSTRAINT TRIGGER refuse AFTER INSERT ON tblPallet DEFERRABLE INITIALLY "
        "DEFERRED FOR EACH ROW EXECUTE FUNCTION refuse()"));
    EXPECT_THROW(lower("7"), DataServerError); // the command's guard shows it
    EXPECT_EQ(asked, 0);
    EXPECT_FALSE(dialogs.wasShown(question));
    EXPECT_EQ(committed(line), 10);

    db.data_db().execute(QStringLiteral("DROP TRIGGER refuse ON tblPallet"));
    ASSERT_TRUE(lower("7")) << dialogs.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(committed(line), 7);
}

} // namespace
