// The review of an order: lines cut by category rights, limits and stock with their audit rows,
// the stamps, the credit and monthly overrides, partial reviews and the on-line mark.
#include "dataserver/review/OrderReview.h"
#include "desk/orders/review/OnlineOrderBatch.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/fixtures/SmtpSink.h"
#include "tests/fixtures/StockRows.h"

#include <QTemporaryDir>

#include <atomic>
#include <thread>

// Drives order reviews against a test database and compares the rows, dialogs and e-mails they
// leave behind. The fixture seeds a warehouse, two categories, an agency entitled to one of them
// and a fresh web order; the tests then add stock and lines and start the review through the
// review() helper, the hook made by reviewHook or ReviewOOLO itself. Results are read back with
// SQL rather than from the review object, so they show what was really stored. Answers to dialogs
// must be queued before the review that asks for them. The later tests commit stock, run several
// reviews in parallel and feed the hook to the on-line batch. The printer here makes failed string
// comparisons readable.
inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

using namespace quiv;
using namespace quiv::desk::orders;
using namespace quiv::review;

namespace {

// Shared ground for the tests. SetUp runs anew before each of them, so order starts as an
// unreviewed web order without lines, and the agency has no contact until contact() adds one.
class OrderReviewTest : public test::CommonDb
{
protected:
    // The steps build on one another: the base class comes first because the inserts need its
    // database, and the web order comes last because it takes the warehouse and the agency created
    // above it.
    void SetUp() override
    {
        CommonDb::SetUp();
        wh = rows.warehouse();
        dry = rows.category(QStringLiteral("Dry"));
        meat = rows.category(QStringLiteral("Meat"));
        // product() stores DRY unless told otherwise, and no test passes FRZ, so a review narrowed
        // to Frozen finds no line to work on.
        exec("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES ('Storage', 'DRY', "
             "'Dry'), ('Storage', 'FRZ', 'Frozen')");
        agency = rows.agency(QStringLiteral("AG-1"));
        // The pantry size L selects the limit amount in the limits test, where a second amount for
        // size M must be passed over.
        exec(QStringLiteral("UPDATE tblAgency SET PantrySizeID = 'L', OnSiteSizeID = 'S' WHERE "
                            "AgencyID = %1")
                 .arg(agency));
        // Dry is the one category granted. Meat is left out on purpose, so that a Meat line is
        // refused for its category before stock matters.
        exec(QStringLiteral("INSERT INTO tblAgencyXProdCat (AgencyID, ProductCatID) VALUES (%1, "
                            "%2)")
                 .arg(agency)
                 .arg(dry));
        // Mail goes to the local sink, whose port must be known by now, so the tests can count
        // messages. Pick locations start switched on; several tests that commit stock switch them
        // off first.
        exec(QStringLiteral("UPDATE tblFoodBank SET Name = 'Bank', Email = 'bank@example.org', "
                            "EmailServer = '127.0.0.1', SMTPPort = '%1', SMTPUseSSL = 0, "
                            "SMTPUserName = NULL, UseReleaseOrders = 0, UsePickLocations = 1")
                 .arg(sink.port()));
        // Inserts a row just when the table is empty, so an existing portal row is kept and a
        // second one is never added.
        exec("INSERT INTO tblFoodbankPortal (AutoApplyGrantsOWW) SELECT 0 "
             "WHERE NOT EXISTS (SELECT 1 FROM tblFoodbankPortal)");
        order = webOrder();
    }

    void exec(const QString &sql) { db.data_db().execute(sql); }
    void exec(const char *sql) { exec(QString::fromUtf8(sql)); }
    QString text(const QString &sql) { return dataValue(sql).toString(); }

    // The name in EnteredBy decides how the order is treated: the default marks an unreviewed web
    // order, while a name such as bob makes it a desk order, whose open lines count against stock
    // and limits and whose review sends no confirmation.
    long webOrder(const QString &enteredBy = QStringLiteral("OOL ORDER"))
    {
        const long id = rows.order(agency, wh, false, QStringLiteral("2026-12-10"));
        // The entry time of 10:30 is set so that a test can see it dropped when the day is copied
        // to the agency. OrderRef is built from the key, which keeps it different for each order.
        db.data_db().execute(QStringLiteral("UPDATE tblOrder SET EnteredBy = $2, EnteredDate = "
                                            "'2026-12-01 10:30', OrderRef = 'W-' || OrderID, "
                                            "EntryComplete = 1 WHERE OrderID = $1"),
                             {qint64(id), enteredBy});
        return id;
    }
    // The storage code is written by a second statement after the row helper has made the product,
    // so it replaces whatever the helper stored there.
    long product(const QString &ref, long cat, const QString &storage = QStringLiteral("DRY"))
    {
        const long id = rows.product(ref, cat, 1);
        db.data_db().execute(QStringLiteral("UPDATE tblProduct SET StorageID = $2 WHERE "
                                            "ProductID = $1"),
                             {qint64(id), storage});
        return id;
    }
    // Gives a product one receipt with a single line and returns the receipt's LogID. It creates
    // no placement, so a test that checks units committed to a line has to add placements itself.
    long stock(long productID, long cat, int onHand)
    {
        const long log = rows.receipt(wh, QStringLiteral("R%1").arg(productID));
        rows.line({log, productID, cat, onHand, onHand});
        // The totals are written directly and matched by LogID alone, which is right because the
        // receipt has just this one line. With hold and commitment at zero, the whole of onHand is
        // free.
        exec(QStringLiteral("UPDATE tblLogDet SET SumOnHand = %2, SumOnHold = 0, SumCommitted = 0 "
                            "WHERE LogID = %1")
                 .arg(log)
                 .arg(onHand));
        return log;
    }
    // The record type is what makes this contact a recipient of the web order confirmation.
    // Without such a row a full review still passes but warns, and the order keeps its web mark.
    void contact(const QString &email)
    {
        db.data_db().execute(QStringLiteral("INSERT INTO tblAgencyContact (AgencyID, RecordType, "
                                            "Name, EMail) VALUES ($1, 'OOL Order', 'Sue', $2)"),
                             {qint64(agency), email});
    }
    // The clock is fixed at 5 December 2026, 09:00, so the stamps can be compared exactly. Dialogs
    // go to the scripted ones, which give the queued answers and record the texts shown.
    OrderReview::Services reviewServices()
    {
        OrderReview::Services s;
        s.data = data.get();
        s.dialogs = &dialogs;
        s.now = [] { return QDateTime(QDate(2026, 12, 5), QTime(9, 0)); };
        return s;
    }
    // Runs a review that does not commit stock, as the false after the order id says; tests that
    // commit call ReviewOOLO directly. A new OrderReview is made on each call, so nothing carries
    // over between two reviews except what the database holds.
    bool review(long orderID, bool skipLimits = false, bool smtp = true,
                const QString &storage = {}, long orderDetID = 0)
    {
        OrderReview r(reviewServices());
        return r.ReviewOOLO(orderID, false, skipLimits, dir.path(), QStringLiteral("ann"), smtp,
                            storage, orderDetID);
    }
    long quantity(long orderDetID)
    {
        return long(dataValue(QStringLiteral("SELECT Quantity FROM tblOrderDet WHERE OrderDetID "
                                             "= %1")
                                  .arg(orderDetID))
                        .toLong());
    }
    // Audit rows of an order as "product:before>after:reason".
    QStringList audits(long orderID)
    {
        // The user name is added after the reason, as a fifth part. Rows come in the order they
        // were written, so the expected lists also fix the order in which the review handles the
        // lines.
        QStringList out;
        Recordset r = db.data_db().query(
            QStringLiteral("SELECT ProductID, QuantityBefore, QuantityAfter, ReasonComment, "
                           "UserName FROM tblOrderDetAudit WHERE OrderID = $1 ORDER BY "
                           "OrderDetAuditID"),
            {qint64(orderID)});
        // The five values are filled in by one call, so a percent sign inside a reason could not
        // be taken for a further placeholder.
        for (; !r.eof(); r.MoveNext())
            out << QStringLiteral("%1:%2>%3:%4:%5")
                       .arg(r.Fields(0).toString(), r.Fields(1).toString(), r.Fields(2).toString(),
                            r.Fields(3).toString(), r.Fields(4).toString());
        return out;
    }

    // Every figure of an order and its products: its lines with the units committed to each,
    // its totals, each product's availability and receipt line, and the audit rows.
    QStringList figures(long orderID, const QList<long> &products)
    {
        QStringList out;
        // Takes just the first column, which is why each query below folds its figures into one
        // text. Note that concat_ws leaves out nulls: a line with no committed units has one part
        // fewer, as in "line|C4P1|0|0|0|0".
        const auto add = [&](const QString &sql, const QList<Variant> &values) {
            for (Recordset r = db.data_db().query(sql, values); !r.eof(); r.MoveNext())
                out << r.Fields(0).toString();
        };
        QStringList keys;
        for (long p : products)
            keys << QString::number(p);
        // Builds an array literal such as {12,13}, bound as one value and cast to integer[] in the
        // queries, so the SQL stays the same however many products there are.
        const QString list = QStringLiteral("{%1}").arg(keys.join(QLatin1Char(',')));
        // The casts to float8 print a weight of six as 6 whatever scale the column has. Lines are
        // ordered by their key, so two lines of one product keep the order in which they were
        // entered.
        add(QStringLiteral(
                "SELECT concat_ws('|', 'line', p.ProductRef, d.Quantity, d.SumWeight::float8, "
                "d.SumPCost::float8, d.SumSFee::float8, (SELECT SUM(s.Quantity) FROM tblLogDetDet "
                "s WHERE s.OrderDetID = d.OrderDetID)) FROM tblOrderDet d JOIN tblProduct p ON "
                "p.ProductID = d.ProductID WHERE d.OrderID = $1 ORDER BY d.OrderDetID"),
            {qint64(orderID)});
        add(QStringLiteral("SELECT concat_ws('|', 'order', SumWeight::float8, SumPCost::float8, "
                           "SumSFee::float8, Balance::float8) FROM tblOrder WHERE OrderID = $1"),
            {qint64(orderID)});
        // The parts after the reference are on hand, on hold, on order but not committed,
        // committed, allocated and available. Available is the first less the other four: 10 - 0 -
        // 1 - 3 - 0 = 6 for C1P0.
        add(QStringLiteral("SELECT concat_ws('|', 'product', p.ProductRef, x.OnHand, x.OnHold, "
                           "x.OnOrderNC, x.Committed, x.OnAlloc, x.QtyAvailable) FROM "
                           "tblProductXWH2 x JOIN tblProduct p ON p.ProductID = x.ProductID "
                           "WHERE x.ProductID = ANY ($1::integer[]) ORDER BY p.ProductRef"),
            {list});
        // Available is on hand less hold and commitment, while the weight covers whatever is not
        // committed, held units included. For C4P0, with 9 on hand, 4 held and 5 committed,
        // nothing is available, yet 4 units of weight 2 give 8.
        add(QStringLiteral("SELECT concat_ws('|', 'receipt line', p.ProductRef, d.SumOnHand, "
                           "d.SumOnHold, d.SumCommitted, d.SumAvailable, d.SumWeight::float8) "
                           "FROM tblLogDet d JOIN tblProduct p ON p.ProductID = d.ProductID "
                           "WHERE d.ProductID = ANY ($1::integer[]) ORDER BY p.ProductRef"),
            {list});
        add(QStringLiteral("SELECT concat_ws('|', 'audit', p.ProductRef, u.QuantityBefore, "
                           "u.QuantityAfter, u.ReasonComment) FROM tblOrderDetAudit u JOIN "
                           "tblProduct p ON p.ProductID = u.ProductID WHERE u.OrderID = $1 "
                           "ORDER BY u.OrderDetAuditID"),
            {qint64(orderID)});
        return out;
    }

    // Bound to the base class's database, which is constructed before this member.
    test::StockRows rows{db};
    test::SmtpSink sink;
    // Handed to the reviews as their folder and removed with its contents when the fixture is
    // destroyed.
    QTemporaryDir dir;
    long wh = 0, dry = 0, meat = 0, agency = 0, order = 0;
};

// Six lines meet different fates in one review: beans are cut to the 4 in stock, rice has no
// receipt, both steak lines are in a refused category, corn keeps its 5 and peas find their stock
// taken by another order.
TEST_F(OrderReviewTest, LinesAreCutByCategoryAndStockAndAWebOrderPasses)
{
    contact(QStringLiteral("sue@example.org"));
    const long beans = product(QStringLiteral("BEANS"), dry);
    const long rice = product(QStringLiteral("RICE"), dry);
    const long steak = product(QStringLiteral("STEAK"), meat);
    const long corn = product(QStringLiteral("CORN"), dry);
    const long peas = product(QStringLiteral("PEAS"), dry);
    stock(beans, dry, 4);
    stock(corn, dry, 5);
    stock(peas, dry, 3);
    // Open lines elsewhere: a reviewed order holds stock, an unreviewed web order does not.
    const long held = webOrder(QStringLiteral("bob"));
    // These 3 peas use up the whole receipt, so the 2 ordered below fall to 0. The 4 corn on the
    // next line belong to an unreviewed web order and take nothing from the 5 in stock.
    rows.orderLine(held, peas, dry, 3);
    rows.orderLine(webOrder(), corn, dry, 4);

    const long lBeans = rows.orderLine(order, beans, dry, 10);
    const long lRice = rows.orderLine(order, rice, dry, 3);
    const long lSteak1 = rows.orderLine(order, steak, meat, 2);
    const long lSteak2 = rows.orderLine(order, steak, meat, 1);
    const long lCorn = rows.orderLine(order, corn, dry, 5);
    const long lPeas = rows.orderLine(order, peas, dry, 2);

    ASSERT_TRUE(review(order)) << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(quantity(lBeans), 4);
    EXPECT_EQ(quantity(lRice), 0);
    EXPECT_EQ(quantity(lCorn), 5);
    EXPECT_EQ(quantity(lPeas), 0);
    // Lines of a refused category are deleted, not set to zero, so the rows are counted here
    // instead of reading their quantity.
    EXPECT_EQ(dataValue(QStringLiteral("SELECT COUNT(*) FROM tblOrderDet WHERE OrderDetID IN "
                                       "(%1, %2)")
                            .arg(lSteak1)
                            .arg(lSteak2))
                  .toLong(),
              0);
    const auto p = [](long id) { return QString::number(id); };
    // The reason tells the cases apart: rice has nothing on hand, while peas are on hand but
    // spoken for and get the plain text. Corn was not changed and so has no row. The deleted steak
    // lines still leave their audit rows.
    EXPECT_EQ(audits(order),
              (QStringList{p(beans) + ":10>4:**AFTER REVIEW OOLO PARTIAL QTY**:ann",
                           p(rice) + ":3>0:**AFTER REVIEW OOLO NONE ONHAND**:ann",
                           p(steak) + ":2>0:**AFTER REVIEW OOLO PRODCAT NA DELETED**:ann",
                           p(steak) + ":1>0:**AFTER REVIEW OOLO PRODCAT NA DELETED**:ann",
                           p(peas) + ":2>0:**AFTER REVIEW OOLO**:ann"}));
    // Two steak lines were removed, yet the message appears once, so it is shown per category or
    // product and not per line.
    EXPECT_EQ(dialogs.texts().count(
                  QStringLiteral("Agency not allowed to order this Category (Meat)\r\nDeleting "
                                 "item from order!")),
              1);

    const QString o = QString::number(order);
    // The web mark gives way to the reviewer's name once the confirmation has gone out, which
    // needs the contact added at the top.
    EXPECT_EQ(text("SELECT EnteredBy FROM tblOrder WHERE OrderID = " + o), "ann-OOLO");
    EXPECT_EQ(text("SELECT ReviewedBy || '/' || ReleasedBy || '/' || EntryComplete || '/' || "
                   "to_char(ReviewedDate, 'YYYY-MM-DD HH24:MI') FROM tblOrder WHERE OrderID = "
                   + o),
              "ann/ann/1/2026-12-05 09:00");
    // LastSold takes the day the order was entered, with the time cut off, and not the day of the
    // review.
    EXPECT_EQ(text(QStringLiteral("SELECT to_char(LastSold, 'YYYY-MM-DD HH24:MI') FROM tblAgency "
                                  "WHERE AgencyID = %1")
                       .arg(agency)),
              "2026-12-01 00:00");
    EXPECT_EQ(sink.messages().size(), 1);

    // A second review keeps the first stamps and sends nothing again.
    exec("UPDATE tblOrder SET ReviewedDate = '2026-11-01' WHERE OrderID = " + o);
    ASSERT_TRUE(review(order));
    EXPECT_EQ(text("SELECT to_char(ReviewedDate, 'YYYY-MM-DD') FROM tblOrder WHERE OrderID = " + o),
              "2026-11-01");
    EXPECT_EQ(sink.messages().size(), 1);
}

// Each case gets its own product, limit and pair of orders, so usage from one case cannot count in
// the next. The amount left is the limit less what other orders used, except for the Order type,
// which looks at this order alone.
TEST_F(OrderReviewTest, ProductLimitsLowerTheLineWithAnAuditRow)
{
    struct Case
    {
        const char *type;
        double pantry;
        int usedElsewhere;
        bool allowOver;
        int ordered;
        long expected;
        const char *shown; // part of the limit message; empty: none shown
    };
    // In turn: 10 - 12 leaves -2, so the line drops to 0 and not below; 10 - 4 leaves 6, but going
    // over is allowed, so 8 stays with a warning; an Order limit of 6 ignores the 50 used
    // elsewhere and cuts 8 to 6; 10 - 4 leaves exactly the 6 ordered, which is not over and shows
    // nothing.
    const Case cases[] = {
        {"Period", 10, 12, false, 5, 0, "Available = -2\r\n\r\nOver Limit Not Allowed!"},
        {"Period", 10, 4, true, 8, 8, "Used = 4\r\nAvailable = 6\r\n\r\nOver Limit!"},
        {"Order", 6, 50, false, 8, 6, "Used = 0"},
        {"Period", 10, 4, false, 6, 6, ""},
    };
    int n = 0;
    for (const Case &k : cases) {
        // Traced before n goes up, so a failure reported under 0 concerns product LIM1.
        SCOPED_TRACE(n);
        dialogs.clear();
        const long prod = product(QStringLiteral("LIM%1").arg(++n), dry);
        // A hundred units cover both orders in each case (50 + 8 at most), so a cut can come from
        // the limit and not from stock.
        stock(prod, dry, 100);
        const long limit = long(insert(
            QStringLiteral("INSERT INTO tblLimit (LimitType, ProductID, "
                           "ProductCatID, AllowOverLimit, "
                           "UseCurrentMonth) VALUES ($1, $2, $3, $4, "
                           "1) RETURNING LimitID"),
            {QString::fromLatin1(k.type), qint64(prod), qint64(dry), qint64(k.allowOver ? 1 : 0)}));
        // The amount for size M is high enough to let every case through. Picking it instead of
        // the agency's own size L would leave the lines uncut.
        exec(QStringLiteral("INSERT INTO tblLimitDet (LimitID, CodeTypeID, CodeID, Amount) VALUES "
                            "(%1, 'AgPsz', 'L', %2), (%1, 'AgPsz', 'M', 99)")
                 .arg(limit)
                 .arg(k.pantry));
        rows.orderLine(webOrder(QStringLiteral("bob")), prod, dry, k.usedElsewhere);
        // Entered by bob, so the missing web contact raises no warning and the limit message is
        // the one dialog to expect.
        const long mine = webOrder(QStringLiteral("bob"));
        const long line = rows.orderLine(mine, prod, dry, k.ordered);
        ASSERT_TRUE(review(mine));
        EXPECT_EQ(quantity(line), k.expected);
        const QStringList shown = dialogs.texts();
        if (*k.shown) {
            ASSERT_EQ(shown.size(), 1);
            EXPECT_TRUE(shown[0].contains(QLatin1String(k.shown))) << shown[0].toStdString();
            EXPECT_EQ(dialogs.shown()[0].title,
                      QStringLiteral("Limit Type = %1 : Item LIM%2").arg(k.type).arg(n));
        } else {
            EXPECT_TRUE(shown.isEmpty());
        }
        const QStringList a = audits(mine);
        // An audit row belongs to a lowered line, not to a message: the second case warns but
        // leaves the quantity, so it has none.
        if (k.expected < k.ordered)
            EXPECT_EQ(a, QStringList{QStringLiteral("%1:%2>%3:**AFTER REVIEW OOLO LIMIT**:ann")
                                         .arg(prod)
                                         .arg(k.ordered)
                                         .arg(k.expected)});
        else
            EXPECT_TRUE(a.isEmpty());
    }
}

// A refused override leaves the order neither reviewed nor released, still a web order, and
// sends nothing; an accepted one leaves an audit row.
TEST_F(OrderReviewTest, CreditAndMonthlyOverrides)
{
    contact(QStringLiteral("sue@example.org"));
    const long beans = product(QStringLiteral("BEANS"), dry);
    stock(beans, dry, 50);
    rows.orderLine(order, beans, dry, 2);
    // Both thresholds are passed: a balance of 120 against a credit limit of 100, and a month's
    // weight of 62 against 50.
    exec(QStringLiteral("UPDATE tblAgency SET CreditLimit = 100, Balance = 120, "
                        "MonthlyWeightLimit = 50 WHERE AgencyID = %1")
             .arg(agency));
    const long heavy = webOrder(QStringLiteral("bob"));
    // The weight is written straight to the order total, since this order has no lines that could
    // add up to 60.
    exec(QStringLiteral("UPDATE tblOrder SET SumWeight = 60 WHERE OrderID = %1").arg(heavy));
    exec(QStringLiteral("UPDATE tblOrder SET Balance = 0 WHERE OrderID = %1").arg(order));
    // The agency's balance is what its picked-up orders still owe.
    exec(QStringLiteral("UPDATE tblOrder SET Balance = 120 WHERE OrderID = %1")
             .arg(rows.order(agency, wh, true, QStringLiteral("2026-11-02"))));
    const QString o = QString::number(order);
    // COALESCE turns a null name into a dash, which lets the result tell a null from an empty
    // string. Both date checks print true or false with nothing between them.
    const QString state =
        QStringLiteral(
            "SELECT COALESCE(ReviewedBy, '-') || '/' || COALESCE(ReleasedBy, '-') || '/' || "
            "EntryComplete || '/' || (ReviewedDate IS NULL) || (ReleasedDate IS NULL) || '/' || "
            "EnteredBy FROM tblOrder WHERE OrderID = ")
        + o;

    struct Case
    {
        // One answer for each question asked, in order. The weight text is a notice, so the third
        // case needs two answers for three texts.
        QList<Dialogs::Answer> answers;
        bool passes;
        QStringList shown;
    };
    // The order's own two units count with the other order's 60 against the limit of 50.
    const QString credit = QStringLiteral("Over Credit Limit! Do you want to Override?");
    const QString weight =
        QStringLiteral("Over Monthly Weight Limit by 12! Adjust order manually.");
    const QString monthly = QStringLiteral("Over Monthly Limit! Do you want to Override?");
    const QString remove = QStringLiteral("Remove items from order and re-review!");
    // Credit is asked first, and a No there ends the review before the weight is looked at. The
    // accepted case must stay last: it stamps the order and removes the web mark, while the
    // refused ones leave it ready for another review.
    const Case cases[] = {
        {{Dialogs::Answer::No}, false, {credit, remove}},
        {{Dialogs::Answer::Yes, Dialogs::Answer::No}, false, {credit, weight, monthly, remove}},
        {{Dialogs::Answer::Yes, Dialogs::Answer::Yes}, true, {credit, weight, monthly}},
    };
    for (const Case &k : cases) {
        dialogs.clear();
        for (const Dialogs::Answer a : k.answers)
            dialogs.queueAnswer(a);
        EXPECT_EQ(review(order), k.passes);
        QStringList shown = dialogs.texts();
        // Texts about the e-mail are dropped, because the accepted case sends one and the list
        // compares the override dialogs alone.
        shown.removeIf([](const QString &t) { return t.startsWith(QLatin1String("Email")); });
        EXPECT_EQ(shown, k.shown);
        if (!k.passes) {
            // The names are empty strings here, not nulls, or dashes would show. The 0 is
            // EntryComplete, which webOrder() had set to 1, so a refusal also reopens the entry.
            EXPECT_EQ(text(state), "//0/truetrue/OOL ORDER");
            EXPECT_TRUE(sink.messages().isEmpty());
        }
    }
    EXPECT_EQ(text(state), "ann/ann/1/falsefalse/ann-OOLO");
    // Both overrides end up in a single audit row, joined by a semicolon.
    EXPECT_EQ(text("SELECT EditMode || ': ' || UComments FROM tblOrderAudit WHERE OrderID = " + o),
              "Review Override: Over Credit Limit; Over Monthly Limit");
    EXPECT_EQ(sink.messages().size(), 1);
}

// A review of one storage type or one line cuts lines but never stamps the order; a web order
// keeps its mark until its confirmation has gone out.
TEST_F(OrderReviewTest, PartialReviewsAndTheWebMark)
{
    const long beans = product(QStringLiteral("BEANS"), dry);
    const long peas = product(QStringLiteral("PEAS"), dry);
    stock(beans, dry, 4);
    stock(peas, dry, 1);
    const long lBeans = rows.orderLine(order, beans, dry, 10);
    const long lPeas = rows.orderLine(order, peas, dry, 3);
    const QString o = QString::number(order);
    const QString state = QStringLiteral("SELECT (ReviewedDate IS NULL) || '/' || EnteredBy FROM "
                                         "tblOrder WHERE OrderID = ")
                          + o;

    // The hook takes the order, whether to commit stock, a further flag and a storage type. User
    // and folder are fixed when it is made, so one hook serves the calls below.
    auto hook = OrderReview::reviewHook(reviewServices(), QStringLiteral("ann"), dir.path());
    // Neither name matches a line's storage, so nothing may be cut. The apostrophe in the second
    // also shows that the name does not break the SQL it ends up in.
    for (const QString &storage : {QStringLiteral("Frozen"), QStringLiteral("Dr'y")}) {
        EXPECT_TRUE(hook(order, false, false, storage));
        EXPECT_TRUE(dialogs.texts().isEmpty()) << dialogs.texts().join('|').toStdString();
    }
    EXPECT_EQ(quantity(lBeans), 10);
    // Naming one line restricts the review to it: peas fall from 3 to the 1 in stock, while beans
    // stay at 10 although only 4 exist.
    EXPECT_TRUE(review(order, false, true, {}, lPeas));
    EXPECT_EQ(quantity(lPeas), 1);
    EXPECT_EQ(quantity(lBeans), 10);
    // The lower-case name still finds the lines stored as DRY, so the comparison ignores case and
    // beans are now cut to 4.
    EXPECT_TRUE(hook(order, false, false, QStringLiteral("dry")));
    EXPECT_EQ(quantity(lBeans), 4);
    EXPECT_EQ(text(state), "true/OOL ORDER");

    // No contact: the review passes, the warning is shown, the order stays a web order.
    EXPECT_TRUE(review(order));
    EXPECT_TRUE(
        dialogs.wasShown(QStringLiteral("There are no OOL Order Contacts for this Agency")));
    // The date is set but the web mark stays: stamping and unmarking are separate steps, and the
    // second waits for the confirmation.
    EXPECT_EQ(text(state), "false/OOL ORDER");
    EXPECT_TRUE(sink.messages().isEmpty());

    // The desk's hook leaves the e-mail to its caller and marks the order at once.
    const long other = webOrder();
    rows.orderLine(other, beans, dry, 1);
    EXPECT_TRUE(hook(other, false, true, {}));
    EXPECT_EQ(text(QStringLiteral("SELECT EnteredBy FROM tblOrder WHERE OrderID = %1").arg(other)),
              "ann-OOLO");
    EXPECT_TRUE(sink.messages().isEmpty());
}

TEST_F(OrderReviewTest, AnEmptyOrderIsStampedOnlyWhenTheUserSaysYes)
{
    const QString o = QString::number(order);
    // No answer has been queued, and the review treats that as a refusal, so nothing is stamped.
    EXPECT_FALSE(review(order));
    EXPECT_EQ(dialogs.shown().last().title, QStringLiteral("Order Review"));
    EXPECT_TRUE(dataValue("SELECT ReviewedDate FROM tblOrder WHERE OrderID = " + o).isNull());
    dialogs.queueYes();
    EXPECT_TRUE(review(order));
    // Joining with a null would give null, so this text also proves that the four names are set.
    // EnteredBy keeps the web mark.
    EXPECT_EQ(text("SELECT SelectedBy || ReleasedBy || PickedCompleteBy || ReviewedBy || "
                   "EnteredBy FROM tblOrder WHERE OrderID = "
                   + o),
              "annannannannOOL ORDER");
}

// Committing stock: a line takes what could be committed, audited when that is less.
TEST_F(OrderReviewTest, CommittingStockSetsTheLineToWhatWasCommitted)
{
    const long beans = product(QStringLiteral("BEANS"), dry);
    const long rice = product(QStringLiteral("RICE"), dry);
    const long log = stock(beans, dry, 4);
    // Four free units in a bin, which the commit can assign to a line. Rice gets neither receipt
    // nor placement.
    rows.placement({log, beans, dry, wh, rows.location(wh, QStringLiteral("A1")), 0, 4, 4.0});
    const long lBeans = rows.orderLine(order, beans, dry, 10);
    const long lRice = rows.orderLine(order, rice, dry, 2);
    OrderReview r(reviewServices());
    // Committing is switched on and limits are skipped. The empty user name is replaced by System
    // in both the audit rows and the order's mark.
    ASSERT_TRUE(r.ReviewOOLO(order, true, true, dir.path(), QString(), false))
        << dialogs.texts().join('|').toStdString();
    EXPECT_EQ(quantity(lBeans), 4);
    EXPECT_EQ(quantity(lRice), 0);
    // The units tied to the line in the placements must equal its new quantity, not just the
    // figure on the line.
    EXPECT_EQ(rows.units(QStringLiteral("OrderDetID = %1").arg(lBeans)), 4);
    const auto p = [](long id) { return QString::number(id); };
    // Rice has no stock at all, yet gets the plain reason and not the one about nothing on hand
    // that a review without commitment writes.
    EXPECT_EQ(audits(order),
              (QStringList{p(beans) + ":10>4:**AFTER REVIEW OOLO PARTIAL QTY**:System",
                           p(rice) + ":2>0:**AFTER REVIEW OOLO**:System"}));
    EXPECT_EQ(text("SELECT EnteredBy FROM tblOrder WHERE OrderID = " + QString::number(order)),
              "System-OOLO");
}

// Committing stock as the recurring batch reviews its orders: what the review leaves on the
// lines, the order, the placements, the receipt lines and the products' availability, for an
// order of one line, two lines of one product, lines of several products and lines short of
// stock, beside an open order elsewhere that holds none; recomputing every figure from the rows
// then changes none of them.
TEST_F(OrderReviewTest, CommittingStockLeavesTheFiguresARecomputeGives)
{
    exec("UPDATE tblFoodBank SET UsePickLocations = 0");
    const long bin = rows.location(wh, QStringLiteral("B1"));
    // Takes one unit of every product below and is never reviewed, which accounts for the 1 on
    // order in the product figures and for availability falling to -1 where stock runs out.
    const long other = rows.order(rows.agency(QStringLiteral("AG-2")), wh);
    struct Case
    {
        QList<int> stock;                 // free units of product i; held units below
        int held;                         // units on hold of the first product
        QList<std::pair<int, int>> lines; // (product, quantity)
        QStringList figures;
    };
    // In the second case 7 units meet lines of 4 and 5: the first takes 4 and the second the 3
    // left, with an audit row for 5 to 3. In the fourth, 5 free and 4 held units make 9 on hand,
    // but a line for 8 gets just the 5 free ones.
    const Case cases[] = {
        {{10},
         0,
         {{0, 3}},
         {"line|C1P0|3|6|0|0|3", "order|6|0|0|0", "product|C1P0|10|0|1|3|0|6",
          "receipt line|C1P0|10|0|3|7|14"}},
        {{7},
         0,
         {{0, 4}, {0, 5}},
         {"line|C2P0|4|8|0|0|4", "line|C2P0|3|6|0|0|3", "order|14|0|0|0",
          "product|C2P0|7|0|1|7|0|-1", "receipt line|C2P0|7|0|7|0|0",
          "audit|C2P0|5|3|**AFTER REVIEW OOLO PARTIAL QTY**"}},
        {{6, 2, 9},
         0,
         {{1, 2}, {0, 3}, {2, 1}, {0, 2}},
         {"line|C3P1|2|4|0|0|2", "line|C3P0|3|6|0|0|3", "line|C3P2|1|2|0|0|1",
          "line|C3P0|2|4|0|0|2", "order|16|0|0|0", "product|C3P0|6|0|1|5|0|0",
          "product|C3P1|2|0|1|2|0|-1", "product|C3P2|9|0|1|1|0|7", "receipt line|C3P0|6|0|5|1|2",
          "receipt line|C3P1|2|0|2|0|0", "receipt line|C3P2|9|0|1|8|16"}},
        {{5, 0},
         4,
         {{0, 8}, {1, 2}},
         {"line|C4P0|5|10|0|0|5", "line|C4P1|0|0|0|0", "order|10|0|0|0",
          "product|C4P0|9|4|1|5|0|-1", "product|C4P1|0|0|1|0|0|-1", "receipt line|C4P0|9|4|5|0|8",
          "receipt line|C4P1|0|0|0|0|0", "audit|C4P0|8|5|**AFTER REVIEW OOLO PARTIAL QTY**",
          "audit|C4P1|2|0|**AFTER REVIEW OOLO**"}},
    };
    int n = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(n);
        ++n;
        const long mine = rows.order(agency, wh);
        QList<long> products;
        for (int i = 0; i < k.stock.size(); ++i) {
            const long prod = product(QStringLiteral("C%1P%2").arg(n).arg(i), dry);
            // A unit weight of 2 makes the sums easy to follow: a line of 3 weighs 6.
            exec(QStringLiteral("UPDATE tblProduct SET UseOverrideUnitCost = 1, "
                                "OverrideUnitCost = 1.25, UnitWeight = 2 WHERE ProductID = %1")
                     .arg(prod));
            products << prod;
            const long log = rows.receipt(wh, QStringLiteral("C%1R%2").arg(n).arg(i));
            rows.line({log, prod, dry, k.stock[i], k.stock[i]});
            // A product without stock keeps its receipt line but gets no placement, so there is
            // nothing to commit and its line ends at 0.
            if (k.stock[i] > 0)
                rows.placement({log, prod, dry, wh, bin, 0, k.stock[i], 2.0});
            // The last argument puts these units on hold. They count as on hand but must not be
            // committed.
            if (i == 0 && k.held > 0)
                rows.placement({log, prod, dry, wh, bin, 0, k.held, 2.0, 0, 0, true});
            rows.orderLine(other, prod, dry, 1);
        }
        for (const auto &[i, qty] : k.lines) {
            const long line = rows.orderLine(mine, products[i], dry, qty);
            exec(QStringLiteral("UPDATE tblOrderDet SET SellPrice = 1.25, ServiceFee = 0, "
                                "ChangedSellPrice = 0, ChangedSFee = 0 WHERE OrderDetID = %1")
                     .arg(line));
        }
        // As the batch leaves the order before its review: lines summed, stock and availability
        // as their rows give them.
        exec("SELECT procUpdateSumLogDetSet(array_agg(LogID), array_agg(ProductID)) FROM "
             "tblLogDet");
        // Aggregating the constant repeats the warehouse once per product, which gives the two
        // arrays the same length for the procedure to pair up.
        exec(QStringLiteral("SELECT procUpdateAvailableSet(array_agg(%1), array_agg(ProductID), 0) "
                            "FROM tblProduct")
                 .arg(wh));
        ASSERT_TRUE(data->Update_Sum_OrderDet(other));
        ASSERT_TRUE(data->Update_Sum_OrderDet(mine));

        OrderReview r(reviewServices());
        ASSERT_TRUE(r.ReviewOOLO(mine, true, true, dir.path(), QStringLiteral("ann"), false))
            << dialogs.texts().join('|').toStdString();
        // Taken before anything is recomputed, so it shows the figures the review itself kept up
        // to date.
        const QStringList reviewed = figures(mine, products);
        // On failure the rows are joined with quotes and commas, in the form of the table above.
        EXPECT_EQ(reviewed, k.figures) << reviewed.join(QStringLiteral("\",\n\"")).toStdString();

        exec("SELECT procUpdateSumLogDetSet(array_agg(LogID), array_agg(ProductID)) FROM "
             "tblLogDet");
        exec(QStringLiteral("SELECT procUpdateAvailableSet(array_agg(%1), array_agg(ProductID), 0) "
                            "FROM tblProduct")
                 .arg(wh));
        ASSERT_TRUE(data->Update_Sum_OrderDet(mine));
        // Any difference means the review's own updates drifted from what a full recompute derives
        // from the rows.
        EXPECT_EQ(figures(mine, products), reviewed);
    }
}

// Four workstations review at once orders of the same two products, taken in opposite orders,
// with less stock than they ask for: every review passes, no unit goes to two lines, each line
// keeps what was committed to it, and the products' figures are those their rows give.
TEST_F(OrderReviewTest, WorkstationsCommittingTheSameStockAtOnce)
{
    constexpr int kClerks = 4;
    exec("UPDATE tblFoodBank SET UsePickLocations = 0");
    const long bin = rows.location(wh, QStringLiteral("B1"));
    QList<long> products;
    for (int i = 0; i < 2; ++i) {
        const long prod = product(QStringLiteral("SHARED%1").arg(i), dry);
        products << prod;
        const long log = rows.receipt(wh, QStringLiteral("S%1").arg(i));
        rows.line({log, prod, dry, 10, 10});
        // Five placements of 2 make up the 10 units, so an odd quantity such as 3 cannot be met
        // from whole placements.
        for (int p = 0; p < 5; ++p)
            rows.placement({log, prod, dry, wh, bin, 0, 2, 1.0});
    }
    exec("SELECT procUpdateSumLogDetSet(array_agg(LogID), array_agg(ProductID)) FROM tblLogDet");
    exec(QStringLiteral("SELECT procUpdateAvailableSet(array_agg(%1), array_agg(ProductID), 0) "
                        "FROM tblProduct")
             .arg(wh));
    std::vector<long> orders;
    for (int i = 0; i < kClerks; ++i) {
        orders.push_back(rows.order(agency, wh));
        // Clerk i asks for 3 + i of each product, 3 + 4 + 5 + 6 = 18 against 10 in stock. The
        // modulo swaps the product order for odd clerks, the pattern in which locks taken line by
        // line would deadlock.
        for (int j = 0; j < 2; ++j)
            rows.orderLine(orders.back(), products[(i + j) % 2], dry, 3 + i);
    }
    std::vector<std::unique_ptr<clsDataServer>> servers;
    std::vector<std::unique_ptr<ScriptedDialogs>> answers;
    for (int i = 0; i < kClerks; ++i) {
        answers.push_back(std::make_unique<ScriptedDialogs>());
        // Each clerk has a data server with its own connection and dialogs, as separate
        // workstations would. They are opened here, before the threads start, so a failed
        // connection ends the test with no thread running.
        servers.push_back(std::make_unique<clsDataServer>());
        servers.back()->Set_SysID(1);
        servers.back()->setDialogs(answers.back().get());
        ASSERT_TRUE(servers.back()->OpenCon_Data());
    }
    std::atomic<int> ready{0};
    // Held as int because vector<bool> packs its elements into shared bits, and threads writing
    // neighbouring ones would race.
    std::vector<int> passed(kClerks, 0);
    std::vector<std::thread> threads;
    for (int i = 0; i < kClerks; ++i)
        threads.emplace_back([&, i] {
            OrderReview::Services s;
            s.data = servers[size_t(i)].get();
            s.dialogs = answers[size_t(i)].get();
            ++ready;
            // Holds each thread until the last one has started, so the reviews really overlap.
            while (ready < kClerks)
                std::this_thread::yield();
            passed[size_t(i)] = OrderReview(s).ReviewOOLO(orders[size_t(i)], true, true, dir.path(),
                                                          QStringLiteral("ann"), false);
        });
    // The threads use the orders, servers and results by reference, so they must have ended before
    // anything is read or goes out of scope.
    for (std::thread &t : threads)
        t.join();
    for (int i = 0; i < kClerks; ++i)
        EXPECT_TRUE(passed[size_t(i)]) << answers[size_t(i)]->texts().join('|').toStdString();

    // Counts lines whose quantity differs from the units placed on them. COALESCE lets a line that
    // got nothing match a quantity of 0.
    EXPECT_EQ(dataValue("SELECT count(*) FROM tblOrderDet d WHERE d.Quantity <> COALESCE((SELECT "
                        "SUM(s.Quantity) FROM tblLogDetDet s WHERE s.OrderDetID = d.OrderDetID), "
                        "0)")
                  .toLong(),
              0);
    // Demand exceeds stock, so exactly 10 must be committed: more would mean a unit given out
    // twice, fewer a unit left lying while a line was cut short.
    for (long prod : products)
        EXPECT_EQ(rows.units(QStringLiteral("ProductID = %1 AND OrderDetID <> 0").arg(prod)), 10);
    const QString stored =
        QStringLiteral(
            "SELECT string_agg(concat_ws('|', ProductID, OnHand, OnHold, OnOrderNC, Committed, "
            "QtyAvailable), ';' ORDER BY ProductID) FROM tblProductXWH2 WHERE ProductID IN (%1, "
            "%2)")
            .arg(products[0])
            .arg(products[1]);
    // Read before the recompute, then compared with it, so concurrent updates that overwrote one
    // another would show as a difference.
    const QString reviewed = dataValue(stored).toString();
    exec(QStringLiteral("SELECT procUpdateAvailableSet(array_agg(%1), array_agg(ProductID), 0) "
                        "FROM tblProduct")
             .arg(wh));
    EXPECT_EQ(dataValue(stored).toString(), reviewed);
    EXPECT_EQ(reviewed,
              QStringLiteral("%1|10|0|0|10|0;%2|10|0|0|10|0").arg(products[0]).arg(products[1]));
}

// The batch stops at the first refused order: those before stay reviewed (grants applied and
// e-mailed), those after are untouched, and the run does not report itself done.
TEST_F(OrderReviewTest, BatchReviewStopsAtTheFirstRefusal)
{
    // Grants must be switched on for the batch to call allocateGrants, whose calls are checked
    // below.
    exec("UPDATE tblFoodBank SET AutoApplyGrants = 1, UsePickLocations = 0");
    const long beans = product(QStringLiteral("BEANS"), dry);
    stock(beans, dry, 100);
    QList<OnlineOrderBatch::Row> list;
    for (int i = 0; i < 5; ++i) {
        const long id = i == 0 ? order : webOrder();
        if (i != 2) // the third has no lines: the review asks, and is told No
            rows.orderLine(id, beans, dry, 1);
        list << OnlineOrderBatch::Row{true, id, agency};
    }
    // Inserted as the second row, which moves the order without lines to index 3. This order has
    // no lines either, so reviewing it despite the missing tick would end the run early.
    list.insert(1, OnlineOrderBatch::Row{false, webOrder(), agency});

    QList<long> mailed, granted;
    QList<bool> commits;
    OnlineOrderBatch::Services s;
    s.common = services();
    const auto hook = OrderReview::reviewHook(reviewServices(), QStringLiteral("ann"), dir.path());
    s.reviewOrder = [&](long id, bool commit) {
        commits << commit;
        return hook(id, commit, false, {});
    };
    s.allocateGrants = [&](long id, long, long) {
        granted << id;
        return true;
    };
    s.sendOrderEmail = [&](long id) {
        mailed << id;
        return true;
    };
    OnlineOrderBatch batch(s);
    EXPECT_FALSE(batch.ReviewSelectedOOLOrders(list));
    const auto reviewed = [&](long id) {
        return !dataValue(
                    QStringLiteral("SELECT ReviewedDate FROM tblOrder WHERE OrderID = %1").arg(id))
                    .isNull();
    };
    // Index 1 is not ticked, index 3 is refused, and 4 and 5 come after the refusal.
    const QList<bool> expected{true, false, true, false, false, false};
    for (int i = 0; i < list.size(); ++i)
        EXPECT_EQ(reviewed(list[i].orderID), expected[i]) << i;
    // The refused order is neither mailed nor granted, and both lists follow the order of the
    // rows.
    EXPECT_EQ(mailed, (QList<long>{list[0].orderID, list[2].orderID}));
    EXPECT_EQ(granted, mailed);
    // Three calls: the two orders that passed and the refused one, with stock committed in each.
    // The unticked order never reaches the review.
    EXPECT_EQ(commits, (QList<bool>{true, true, true}));
    EXPECT_FALSE(dialogs.wasShown(QStringLiteral("Done Reviewing Orders!")));
    EXPECT_FALSE(pointer.last());

    // Nothing ticked: nothing reviewed, and the run is done.
    for (OnlineOrderBatch::Row &r : list)
        r.ticked = false;
    // The same batch object is used again after the refusal, so a stopped run must not block the
    // next. The mail count stays at 2.
    EXPECT_TRUE(batch.ReviewSelectedOOLOrders(list));
    EXPECT_TRUE(dialogs.wasShown(QStringLiteral("Done Reviewing Orders!")));
    EXPECT_EQ(mailed.size(), 2);
}

} // namespace
