/*
 * Runs the shared stock helpers against a database: product weights, the choice of bar code
 * printer and warehouse, inventory statements and group mailing lists. The tests insert their own
 * rows, call a helper with services from the fixture, then check the tables, the messages kept by
 * the scripted dialogs or, for mail, what RecordingDesktop kept. Answers to prompts have to be
 * queued before the helper is called, and dialogs.clear() separates one call's messages from the
 * next, since they add up within a test.
 */
#include "desk/common/EmailList.h"
#include "desk/common/InventoryQueries.h"
#include "desk/common/PrinterChoice.h"
#include "desk/common/ProductWeight.h"
#include "platform/settings/Settings.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/desk/common/RecordingDesktop.h"

using namespace quiv;
using namespace quiv::desk::common;
using namespace quiv::test;

namespace {

class StockHelpers : public CommonDb
{
protected:
    // The reference doubles as the name, and the unit weight starts at 1 so that a later change
    // shows. The casts give $1 one type in both places.
    qint64 product(const QString &ref, const Variant &unit = Variant::null(), int mixed = 0)
    {
        return insert(
            QStringLiteral("INSERT INTO tblProduct (ProductRef, ProductName, UnitMeasureID, "
                           "MixedProduct, UnitWeight) VALUES ($1::text, $1::text, $2, $3, 1) "
                           "RETURNING ProductID"),
            {ref, unit, mixed});
    }
    qint64 count(const QString &sql) { return dataValue(sql).toLong(); }
};

TEST_F(StockHelpers, ProductWeight)
{
    const Services s = services();
    const qint64 byPound = insert(QStringLiteral("INSERT INTO tblUnitMeasure (UnitMeasureID, "
                                                 "DistributeByPound) VALUES (901, 1) "
                                                 "RETURNING UnitMeasureID"));
    const qint64 pounds = product(QStringLiteral("LB"), byPound);
    const qint64 moved = product(QStringLiteral("MOVED"));
    const qint64 adjusted = product(QStringLiteral("ADJ"));
    const qint64 ordered = product(QStringLiteral("ORD"));
    // The two rows differ only in product and reason, so the reason alone decides between moved
    // and adjusted.
    db.data_db().execute(
        QStringLiteral("INSERT INTO tblLogAdjust (ProductID, AdjWeight, AdjReasonID) "
                       "VALUES ($1, 0, '**MOVE**'), ($2, 0, 'DAMAGE')"),
        {moved, adjusted});
    db.data_db().execute(
        QStringLiteral("INSERT INTO tblOrderDet (OrderID, ProductID, ProductCatID, "
                       "Quantity) VALUES (1, $1, 0, 1)"),
        {ordered});
    // Of the four products only the moved one counts as in use; distribution by the pound, an
    // ordinary adjustment or an order line does not make it so.
    EXPECT_FALSE(Check_ProductInUse(s, long(pounds)));
    EXPECT_TRUE(Check_ProductInUse(s, long(moved)));
    EXPECT_FALSE(Check_ProductInUse(s, long(adjusted)));
    EXPECT_FALSE(Check_ProductInUse(s, long(ordered)));
    // The four answers above gave no message, so the one counted next belongs to the missing
    // product.
    EXPECT_TRUE(dialogs.shown().isEmpty());
    EXPECT_FALSE(Check_ProductInUse(s, 987654)); // no such product: an error, shown
    EXPECT_EQ(dialogs.shown().size(), 1);

    // A receipt and a purchase order of the product, each with a placement: only the real
    // receipt takes its received weight as its original weight.
    const qint64 receipt =
        insert(QStringLiteral("INSERT INTO tblLog (LogRef, LogType, WarehouseID) "
                              "VALUES ('R1', 'Receipt', 1) RETURNING LogID"));
    const qint64 pre = insert(QStringLiteral("INSERT INTO tblLog (LogRef, LogType, WarehouseID) "
                                             "VALUES ('R2', 'PO', 1) RETURNING LogID"));
    // Both logs get the same rows, with weight 1 and an original weight of 4, so that the type of
    // the log is what sets them apart.
    for (qint64 log : {receipt, pre}) {
        db.data_db().execute(
            QStringLiteral("INSERT INTO tblLogDet (LogID, ProductID, ProductCatID, "
                           "QuantityReceived, Weight, ReceivedWeight, OriginalWeight) "
                           "VALUES ($1, $2, 0, 4, 1, 4, 4)"),
            {log, moved});
        db.data_db().execute(
            QStringLiteral("INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, "
                           "WarehouseID, Quantity, Weight) VALUES ($1, $2, 0, 1, 4, 1)"),
            {log, moved});
    }
    ASSERT_TRUE(Update_ProductWeight(s, long(moved), 2.5))
        << dialogs.texts().join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(
        dataValue(QStringLiteral("SELECT UnitWeight FROM tblProduct WHERE ProductID = $1"), {moved})
            .toDouble(),
        2.5);
    // Both placements take the new weight, the purchase order's as well as the receipt's.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblLogDetDet WHERE Weight = 2.5")), 2);
    // Compared with the stored received weight, not with a number, as the rule is that the two
    // agree on a receipt.
    EXPECT_EQ(dataValue(QStringLiteral("SELECT OriginalWeight FROM tblLogDet WHERE LogID = $1"),
                        {receipt})
                  .toDouble(),
              dataValue(QStringLiteral("SELECT ReceivedWeight FROM tblLogDet WHERE LogID = $1"),
                        {receipt})
                  .toDouble());
    // The purchase order keeps the 4 it was inserted with.
    EXPECT_EQ(
        dataValue(QStringLiteral("SELECT OriginalWeight FROM tblLogDet WHERE LogID = $1"), {pre})
            .toDouble(),
        4);

    // A mixed product keeps the weights of its rows.
    const qint64 mixed = product(QStringLiteral("MIX"), Variant::null(), 1);
    // 7 is neither the product's starting weight of 1 nor the 9 about to be set, so finding it
    // afterwards shows the row was left alone.
    db.data_db().execute(
        QStringLiteral("INSERT INTO tblLogDetDet (LogID, ProductID, ProductCatID, "
                       "WarehouseID, Quantity, Weight) VALUES ($1, $2, 0, 1, 4, 7)"),
        {receipt, mixed});
    ASSERT_TRUE(Update_ProductWeight(s, long(mixed), 9));
    EXPECT_EQ(
        dataValue(QStringLiteral("SELECT Weight FROM tblLogDetDet WHERE ProductID = $1"), {mixed})
            .toDouble(),
        7);

    // This product has an order line but no receipt or placement, so nothing is available.
    EXPECT_EQ(Get_AvailableWeight(s, 1, long(ordered), 0, 1, QStringLiteral("AddNew")), 0.0);
}

// A printer is asked for once and remembered for the user; a chosen warehouse has to reach the
// services, the callback and the saved settings.
TEST_F(StockHelpers, PrintersAndWarehouse)
{
    Services s = services();
    const qint64 a = insert(QStringLiteral("INSERT INTO tblWarehouse (WarehouseRef, WarehouseName) "
                                           "VALUES ('01', 'Main') RETURNING WarehouseID"));
    const qint64 b = insert(QStringLiteral("INSERT INTO tblWarehouse (WarehouseRef, WarehouseName) "
                                           "VALUES ('02', 'North') RETURNING WarehouseID"));
    s.warehouseID = long(a);
    // zebra3 belongs to the second warehouse, so a user working in the first is offered two
    // printers, and the 2 queued below means zebra2.
    db.data_db().execute(
        QStringLiteral("INSERT INTO tblServerPrinter (QueueName, Description, "
                       "WarehouseID, PalletLabels, CaseLabels) VALUES "
                       "('zebra1', 'Dock', $1, 1, 1), ('zebra2', 'Office', $1, 1, 0), "
                       "('zebra3', 'North dock', $2, 1, 1)"),
        {a, b});
    dialogs.queueInput(QStringLiteral("0")); // case tags: asked again
    dialogs.queueInput(QStringLiteral("2")); // pallet tags: the second printer
    Get_BCPrinter(s);
    ASSERT_EQ(dialogs.shown().size(), 2);
    EXPECT_EQ(dialogs.shown()[0].text,
              QStringLiteral("Select the default printer for PalletTags.\n1) Dock : zebra1\n"
                             "2) Office : zebra2\n"));
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("Set Default Bar Code Printer"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblUserXBCPrinter WHERE UserName = 'ann' "
                                   "AND TagType = 'PalletTag' AND QueueName = 'zebra2'")),
              1);
    // One row in the whole table, so nothing was stored for any other tag type.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM tblUserXBCPrinter")), 1);
    dialogs.clear();
    Get_BCPrinter(s); // a row exists: nothing asked
    EXPECT_TRUE(dialogs.shown().isEmpty());

    QString caption;
    s.warehouseChanged = [&caption](long id, const QString &name) {
        caption = QStringLiteral("%1 %2").arg(id).arg(name);
    };
    // The second warehouse is North; the services object is changed in place, which is why s is
    // read again below.
    dialogs.queueInput(QStringLiteral("2"));
    Set_DefaultWarehouse(s);
    EXPECT_EQ(s.warehouseID, b);
    EXPECT_EQ(s.warehouseName, QStringLiteral("North"));
    EXPECT_EQ(caption, QStringLiteral("%1 North").arg(b));
    EXPECT_EQ(settings::getSetting(s.programTitle, QStringLiteral("Settings"),
                                   QStringLiteral("WarehouseID")),
              QString::number(b));
    EXPECT_EQ(dialogs.texts().last(), QStringLiteral("Your default warehouse has been changed."));
}

TEST_F(StockHelpers, InventoryStatementsRun)
{
    const qint64 p = product(QStringLiteral("INV"));
    // The statements are only run, not checked for their rows: this catches a table or column name
    // the schema does not have.
    for (const QString &sql :
         {InventorySummarySQL(QStringLiteral("InvWarehouseSum")),
          InventorySummarySQL(QStringLiteral("InvWarehouseSum"), long(p)),
          InventorySummarySQL(QStringLiteral("InvProductSum"), long(p)),
          InventoryAdjustmentSQL(long(p), 0, 0), InventoryAdjustmentSQL(long(p), 1, 2)}) {
        Recordset r;
        EXPECT_NO_THROW(data->GetRst_Static(sql, r)) << sql.toStdString();
    }
    // The name is matched with its case, so this spelling gives no statement.
    EXPECT_EQ(InventorySummarySQL(QStringLiteral("invwarehousesum")), QString());
    // With both other arguments 0 the product is the last condition, so they add none after it.
    EXPECT_TRUE(
        InventoryAdjustmentSQL(5, 0, 0).endsWith(QStringLiteral("AND tblLogAdjust.ProductID = 5")));
}

TEST_F(StockHelpers, GroupEmailLists)
{
    RecordingDesktop desktop;
    Services s = services();
    s.desktop = &desktop;
    const qint64 agency =
        insert(QStringLiteral("INSERT INTO tblAgency (AgencyRef, AgencyName, EMail, "
                              "Contact) VALUES ('00001', 'Pantry', 'main@pantry.org', "
                              "'Pat') RETURNING AgencyID"));
    // The agency's own address is on file, yet without an OOL Order contact no mail is made: the
    // main address is not used in its place.
    Build_EmailList(s, long(agency), QStringLiteral("Agency"), QStringLiteral("Status"));
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral("There are no OOL Order Contacts for this Agency")});
    EXPECT_EQ(dialogs.shown()[0].title, QStringLiteral("SendOOLEmail Contacts"));
    EXPECT_TRUE(desktop.mails.isEmpty());

    dialogs.clear();
    // The second address contains ? and =, which would begin header fields in a mailto link; the
    // link expected below has them percent-encoded, while @ and the separating semicolons stay as
    // they are.
    db.data_db().execute(
        QStringLiteral("INSERT INTO tblAgencyContact (AgencyID, RecordType, EMail) "
                       "VALUES ($1, 'OOL Order', 'a@pantry.org'), "
                       "($1, 'OOL Order', 'x@y.org?bcc=spy@evil.org')"),
        {agency});
    Build_EmailList(s, long(agency), QStringLiteral("Agency"),
                    QStringLiteral("Your Account Suspended Status Has Changed"));
    ASSERT_EQ(desktop.mails.size(), 1);
    EXPECT_EQ(
        desktop.mails[0],
        QStringLiteral("mailto:a@pantry.org;x@y.org%3Fbcc%3Dspy@evil.org;?Subject=Your%20Account"
                       "%20Suspended%20Status%20Has%20Changed"));
    EXPECT_EQ(pointer.last(), false);

    // A chosen set of contacts and the main addresses; an address without @ is reported.
    dialogs.clear();
    // With agency 0 the recipients come from the statement. R1 is mailed, R2 is reported and left
    // out without stopping the rest, and the final true adds the agency's main address.
    Build_EmailList(
        s, 0, QStringLiteral("Agency"), QStringLiteral("News"),
        QStringLiteral("SELECT 'R1' AS SelectedRef, 'One' AS SelectedName, 'one@a.org' AS EMail "
                       "UNION ALL SELECT 'R2', 'Two', 'no-at-sign'"),
        true);
    EXPECT_EQ(dialogs.texts(),
              QStringList{QStringLiteral(
                  "There is an invalid email for R2 : Two. It is missing the @ sign.")});
    EXPECT_EQ(desktop.mails.last(),
              QStringLiteral("mailto:one@a.org;main@pantry.org;?Subject=News"));

    // Too long for a mail address: the list goes to the clipboard.
    dialogs.clear();
    // The 120 addresses run to 4332 characters with their semicolons: 9 of 35, 90 of 36 and 21 of
    // 37.
    QString many = QStringLiteral("SELECT 'R' AS SelectedRef, 'N' AS SelectedName, "
                                  "'person' || g || '@somewhere-long.example.org' AS EMail "
                                  "FROM generate_series(1, 120) g");
    Build_EmailList(s, 0, QStringLiteral("Agency"), QStringLiteral("News"), many);
    EXPECT_EQ(dialogs.texts(), QStringList{QStringLiteral(
                                   "Too many email addresses specified! 120 The list is now on "
                                   "the clipboard")});
    EXPECT_TRUE(
        desktop.clipboard.startsWith(QStringLiteral("person1@somewhere-long.example.org;")));
    // Still the two mails of the calls before, so the long list opened none.
    EXPECT_EQ(desktop.mails.size(), 2);
}

} // namespace
