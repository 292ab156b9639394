/*
 * Exercises the two receipt writers of the data server, Data_tblLog for headers and Data_tblLogDet
 * for lines, and reads the outcome back from the tables with SQL. The helpers header() and
 * writeLine() fix most arguments, so a test states only what it varies. SetUp gives the donor its
 * defaults and the food bank its reference counter, and the tests tell from these two whether a
 * header was numbered and whose values it took. The failure cases compare row counts, and for
 * headers also the counter, to show that a refused write leaves nothing behind.
 */
#include "tests/dataserver/stock/StockTest.h"

using namespace quiv;

namespace {

class ReceiptWriters : public quiv::test::StockTest
{
protected:
    void SetUp() override
    {
        // The base comes first because it creates the donor that the second update selects by key.
        StockTest::SetUp();
        // A counter at 1500 makes the first numbered header 1501, and a counter that still reads
        // 1500 shows that no number was used.
        exec(QStringLiteral("UPDATE tblFoodBank SET ReceiptRef = 1500, ReceiptRefBegin = 1000"));
        // Each default differs from what header() passes (Oakton against Passed City, Truck
        // against Van, 3 against 9, Retail against Passed), so defaults() reveals which source
        // won.
        exec(QStringLiteral("UPDATE tblDonor SET City = 'Oakton', DefDeliveryMethodID = 'Truck', "
                            "ReceiptTypeID = 3, DefRecDonationType = 'Retail' WHERE DonorID = %1")
                 .arg(donor));
    }

    // Returns the writer's result, the key of the header, as a double. An empty ref asks for a
    // number in AddNew mode, logID matters to the Edit calls, and a default expected date is
    // stored as NULL.
    double header(const QString &ref, long donorID, const QDateTime &expected = {},
                  const QString &mode = QStringLiteral("AddNew"), long logID = 0)
    {
        // The apostrophe in the comment text would break a statement that pasted it in unescaped.
        return ds.Data_tblLog(
            mode, logID, wh, ref, donorID, QStringLiteral("PreReceipt"),
            naiveDateTime(QDate(2024, 3, 5), QTime(14, 30)), QStringLiteral("Pickup"),
            QStringLiteral("Van"), QStringLiteral("Bob"), 9, 1, QStringLiteral("Passed City"),
            QStringLiteral("Passed"), 12.5, 4, QStringLiteral("SH1"),
            QStringLiteral("it's a comment"), QStringLiteral("PO-1"), QStringLiteral("ann"), 99,
            QStringLiteral("FAOMAgencyPickup"), Variant(1), expected);
    }
    // OriginCity, DeliveryMethodID, ReceiptTypeID, DonationType of a header.
    QString defaults(long logID)
    {
        // concat_ws skips NULLs together with their separator, so a missing value shortens the
        // result instead of leaving an empty place.
        return text(QStringLiteral("SELECT concat_ws('|', OriginCity, DeliveryMethodID, "
                                   "ReceiptTypeID, DonationType) FROM tblLog WHERE LogID = %1")
                        .arg(logID));
    }
    QString counter() { return text(QStringLiteral("SELECT ReceiptRef FROM tblFoodBank")); }

    short writeLine(const QString &type, long log, long p, double received, double donorValue,
                    const QString &mode = QStringLiteral("AddNew"))
    {
        // The quantity goes in twice, as requested and as received, and the 2 after it is the
        // line's weight. The category is the fixture's, whatever category the product itself has.
        return ds.Data_tblLogDet(mode, type, wh, log, p, cat, received, received, 2,
                                 QStringLiteral("S"), donorValue, QStringLiteral("Good"), 1, 0,
                                 naiveDateTime(QDate(2024, 3, 5), QTime(9, 0)), 0, 1.5, 0, 0, 1, 0,
                                 QStringLiteral("L1"), 0, QStringLiteral("Src"), 0);
    }
};

TEST_F(ReceiptWriters, HeaderWithoutReferenceIsNumberedAndTakesTheDonorsDefaults)
{
    const double key = header(QString(), donor);
    // The fixture's own receipt is already in the table, so the highest key is the header just
    // written.
    const long log = number(QStringLiteral("SELECT MAX(LogID) FROM tblLog"));
    EXPECT_EQ(key, double(log));
    EXPECT_EQ(text(QStringLiteral("SELECT LogRef FROM tblLog WHERE LogID = %1").arg(log)),
              QStringLiteral("1501"));
    // All four passed values give way to the donor's when the reference is empty.
    EXPECT_EQ(defaults(log), QStringLiteral("Oakton|Truck|3|Retail"));
    // The t stands for the NULL test on ExpectedDate, which no caller set here.
    EXPECT_EQ(text(QStringLiteral("SELECT concat_ws('|', Comment, to_char(LogDate, "
                                  "'YYYY-MM-DD HH24:MI'), ExpectedDate IS NULL, EntryOrigin, "
                                  "RetailPUD, FromOffSite, TotalFreight, DeliveryStatusID) "
                                  "FROM tblLog WHERE LogID = %1")
                       .arg(log)),
              QStringLiteral("it's a comment|2024-03-05 14:30|t|FAOMAgencyPickup|1|1|4.0000|"
                             "Pickup"));

    // A donor without one of its defaults fails the header before anything is written (the
    // table keeps the delivery method and donation type from being empty).
    const long headers = number(QStringLiteral("SELECT count(*) FROM tblLog"));
    // The refusals below quote the donor as reference and name, so both need known values.
    exec(QStringLiteral("UPDATE tblDonor SET DonorRef = 'D100', DonorName = 'Acme Foods' "
                        "WHERE DonorID = %1")
             .arg(donor));
    const struct
    {
        const char *column;
        const char *said; // names the donor as the clerk knows it
    } missing[] = {
        {"City", "The donor \"D100 - Acme Foods\" has no city. Set it on the donor's record, "
                 "then try again."},
        {"ReceiptTypeID", "The donor \"D100 - Acme Foods\" has no receipt type. Set it on the "
                          "donor's record, then try again."},
    };
    for (const auto &[column, said] : missing) {
        // Restoring all four defaults in each round leaves exactly one column missing. Without
        // this, City would still be NULL when the receipt type is tested.
        exec(QStringLiteral("UPDATE tblDonor SET City = 'Oakton', DefDeliveryMethodID = 'Truck', "
                            "ReceiptTypeID = 3, DefRecDonationType = 'Retail' WHERE DonorID = %1")
                 .arg(donor));
        exec(QStringLiteral("UPDATE tblDonor SET %1 = NULL WHERE DonorID = %2")
                 .arg(QLatin1String(column))
                 .arg(donor));
        // A try block instead of EXPECT_THROW, because the wording of the error is checked as
        // well.
        try {
            header(QString(), donor);
            ADD_FAILURE() << column << " was not refused";
        } catch (const DataServerError &e) {
            EXPECT_EQ(e.description(), QString::fromUtf8(said)) << column;
        }
        EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM tblLog")), headers) << column;
    }
    // Still the number of the first header: the two refusals used none up.
    EXPECT_EQ(counter(), QStringLiteral("1501"));
}

TEST_F(ReceiptWriters, HeaderWithReferenceKeepsThePassedValues)
{
    const QDateTime expected = naiveDateTime(QDate(2024, 3, 9), QTime(8, 15));
    const long log = long(header(QStringLiteral("O'Neil-1"), donor, expected));
    EXPECT_EQ(text(QStringLiteral("SELECT concat_ws('|', LogRef, to_char(ExpectedDate, "
                                  "'YYYY-MM-DD HH24:MI')) FROM tblLog WHERE LogID = %1")
                       .arg(log)),
              QStringLiteral("O'Neil-1|2024-03-09 08:15"));
    // With a typed reference the donor's defaults are not consulted for any of the four columns.
    EXPECT_EQ(defaults(log), QStringLiteral("Passed City|Van|9|Passed"));
    EXPECT_EQ(counter(), QStringLiteral("1500"));

    // Two headers that share a typed reference each get their own key back.
    const long a = long(header(QStringLiteral("NoRef"), donor));
    const long b = long(header(QStringLiteral("NoRef"), donor));
    EXPECT_NE(a, b);
    // Counting over both keys shows that each is a real row with that reference. A key looked up
    // by LogRef could not tell the two apart.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblLog WHERE LogID IN (%1, %2) AND "
                                    "LogRef = 'NoRef'")
                         .arg(a)
                         .arg(b)),
              2);
}

TEST_F(ReceiptWriters, AFailedHeaderWritesNothingAndKeepsTheNumber)
{
    const long before = number(QStringLiteral("SELECT COUNT(*) FROM tblLog"));
    try {
        // No donor has key 9999, so there are no defaults to take.
        header(QString(), 9999);
        ADD_FAILURE() << "an unknown donor was accepted";
    } catch (const DataServerError &e) {
        EXPECT_EQ(e.source(), clsDataServer::kSource);
    }
    // Here the donor is fine and the insert itself fails, so any number drawn for the header has
    // to be undone with it.
    failOn(QStringLiteral("tblLog"), QStringLiteral("INSERT"));
    EXPECT_THROW(header(QString(), donor), DataServerError);
    stopFailing(QStringLiteral("tblLog"));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblLog")), before);
    EXPECT_EQ(counter(), QStringLiteral("1500"));
}

TEST_F(ReceiptWriters, HeaderUpdateRewritesTheHeaderWithoutNumbering)
{
    // An edit returns the key it was given, and the empty reference does not trigger numbering.
    EXPECT_EQ(header(QString(), donor, {}, QStringLiteral("Edit"), r1), double(r1));
    // The leading bar shows that LogRef is now an empty string, not NULL. The absence of a fourth
    // part shows that EnteredBy is NULL, so the edit did not store the name passed to it.
    EXPECT_EQ(text(QStringLiteral("SELECT concat_ws('|', LogRef, LogType, Comment, EnteredBy) "
                                  "FROM tblLog WHERE LogID = %1")
                       .arg(r1)),
              QStringLiteral("|PreReceipt|it's a comment"));
    EXPECT_EQ(defaults(r1), QStringLiteral("Passed City|Van|9|Passed"));
    EXPECT_EQ(counter(), QStringLiteral("1500"));
    // An edit that matches no header returns 0 and does not throw, unlike the edit of a line.
    EXPECT_EQ(header(QStringLiteral("X"), donor, {}, QStringLiteral("Edit"), 9999), 0.0);
}

TEST_F(ReceiptWriters, LineValuesItsDonorValueAndPlacesTheReceivedQuantity)
{
    // A second category, marked as purchased, that the product can belong to while the line is
    // written under the fixture's category.
    const long purchased = rows.category(QStringLiteral("Bought"));
    exec(QStringLiteral("UPDATE tblProductCat SET Purchased = 1 WHERE ProductCatID = %1")
             .arg(purchased));
    struct Case
    {
        const char *type;
        double received;
        bool purchased;
        double unitWeight;
        double donorValue;
        // The value expected on the line: it may be the one passed (5 stays 5 in the fourth case)
        // or the product's own (9 becomes 3 in the fifth).
        double storedValue;
        // Must come out as 0 when the unit weight is 0, as in the fourth case.
        double perPound;
        long placed; // -1: no placement row
    };
    // Rounding halves to even takes 12.5 down to 12 and 13.5 up to 14, where rounding halves up
    // would give 13 and 14.
    const Case cases[] = {
        {"PO", 12, true, 2, 3, 3, 1.5, -1},
        {"PreReceipt", 12.5, true, 2, 3, 3, 1.5, 12}, // halves round to even
        {"PreReceipt", 13.5, true, 2, 3, 3, 1.5, 14},
        {"Receipt", 4, false, 0, 5, 5, 0, 4},
        {"PreReceipt", 4, false, 2, 9, 3, 0.75, 4}, // the product's own value for one unit
    };
    int i = 0;
    for (const Case &k : cases) {
        // Traced before i advances in the product's name, so case 0 has product P0 but receipt L1.
        SCOPED_TRACE(i);
        // The line's category is not the product's: the product's own decides.
        const long p = rows.product(QStringLiteral("P%1").arg(i++), k.purchased ? purchased : cat,
                                    k.unitWeight);
        exec(QStringLiteral("UPDATE tblProduct SET UseProductDV = 1, DefaultDonorValue = 3, "
                            "MeetsNutritionPolicy = 'Yes' WHERE ProductID = %1")
                 .arg(p));
        const long log = rows.receipt(wh, QStringLiteral("L%1").arg(i), QLatin1String(k.type));
        EXPECT_EQ(writeLine(QLatin1String(k.type), log, p, k.received, k.donorValue), 0);
        // Selecting by the fixture's category shows that the line keeps the category passed in.
        // The cast to float8 drops trailing zeros, so the value compares with a plain 3. The
        // received quantity is the rounded one, and the purchase order case, which has no
        // placement, expects its 12.
        EXPECT_EQ(text(QStringLiteral("SELECT concat_ws('|', DonorValue::float8, DVPerPound, "
                                      "QuantityReceived, MeetsNutritionPolicy, ExpireDate IS NULL, "
                                      "OnHold, PublishFlag, LogDetRef) FROM tblLogDet WHERE LogID "
                                      "= %1 AND ProductID = %2 AND ProductCatID = %3")
                           .arg(log)
                           .arg(p)
                           .arg(cat)),
                  QStringLiteral("%1|%2|%3|Yes|t|0|1|L1")
                      .arg(k.storedValue)
                      .arg(k.perPound)
                      .arg(k.placed < 0 ? 12 : k.placed));
        // A purchase order only announces goods, so nothing may be placed for it.
        if (k.placed < 0) {
            EXPECT_EQ(
                number(
                    QStringLiteral("SELECT COUNT(*) FROM tblLogDetDet WHERE LogID = %1").arg(log)),
                0);
        } else {
            // Aggregating over the whole receipt also proves there is a single placement. It lies
            // in the warehouse's default location, on no pallet and for no order line.
            EXPECT_EQ(text(QStringLiteral("SELECT string_agg(concat_ws('|', Quantity, Weight, "
                                          "LocationID, PalletID, OrderDetID), ',') FROM "
                                          "tblLogDetDet WHERE LogID = %1")
                               .arg(log)),
                      QStringLiteral("%1|2|%2|0|0").arg(k.placed).arg(bulk));
        }
    }
}

TEST_F(ReceiptWriters, AFailedLineWritesNothing)
{
    const long p = rows.product(QStringLiteral("P"), cat, 2);
    // Only the placement fails, so the line itself must be taken back with it.
    failOn(QStringLiteral("tblLogDetDet"), QStringLiteral("INSERT"));
    try {
        writeLine(QStringLiteral("PreReceipt"), r1, p, 5, 1);
        ADD_FAILURE() << "the failed placement was not reported";
    } catch (const DataServerError &e) {
        EXPECT_EQ(e.source(), clsDataServer::kSource);
    }
    stopFailing(QStringLiteral("tblLogDetDet"));
    // The trigger is gone by now, so this failure comes from the unknown product alone.
    EXPECT_THROW(writeLine(QStringLiteral("PreReceipt"), r1, 9999, 5, 1), DataServerError);
    // Whole tables can be counted because the fixture's receipt starts with no lines.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblLogDet")), 0);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblLogDetDet")), 0);
}

TEST_F(ReceiptWriters, LineUpdateRewritesTheLineWithoutPlacing)
{
    const long p = rows.product(QStringLiteral("P"), cat, 2);
    // Inserted directly, without a placement, so any placement found later would come from the
    // edit.
    line(r1, p, 5);
    EXPECT_EQ(writeLine(QStringLiteral("Receipt"), r1, p, 8, 1, QStringLiteral("Edit")), 0);
    // The edit raises both quantities from 5 to 8.
    EXPECT_EQ(text(QStringLiteral("SELECT concat_ws('|', QuantityRequested, QuantityReceived, "
                                  "Weight, LogDetRef) FROM tblLogDet WHERE LogID = %1")
                       .arg(r1)),
              QStringLiteral("8|8|2|L1"));
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM tblLogDetDet")), 0);
    // A line edit for a product that the receipt does not hold throws, where a header edit returns
    // 0.
    EXPECT_THROW(writeLine(QStringLiteral("Receipt"), r1, 9999, 8, 1, QStringLiteral("Edit")),
                 DataServerError);
}

} // namespace
