/*
 * Provides the fixture for tests that let several clerk processes work on one database at the same
 * time. SetUp lays down stock and orders, and money() then adds costs, a grant and a ledger. A
 * test calls startClerks, which runs this same program once per clerk, and then collect, which
 * waits for the processes and turns their printed lines into totals and lists. After that,
 * expectPlainFailures judges the messages and expectEverySumHolds judges the database, with
 * expectMoneyHolds as its money part. The ledger name set by money() is shared with the money
 * checks, so they work only after SetUp.
 */
#pragma once

#include "dataserver/facade/clsDataServer.h"
#include "dataserver/gl/Ledger.h"
#include "tests/desk/common/CommonFixture.h"
#include "tests/fixtures/GrantTotals.h"
#include "tests/fixtures/StockRows.h"
#include "tests/soak/Clerk.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace quiv::test::soak {

// Three products with little stock on three receipts each in warehouse "Main" (locations B1 and
// B2), a second warehouse "North" to transfer to, four agencies (one the parent of another) with
// twelve reviewed and released orders each, picked up today; every other order starts with an
// empty line. The orders of A4 are only combined, the others take the rest.
class Site : public CommonDb
{
protected:
    void SetUp() override
    {
        // Runs first because everything below writes through db and data, which this class
        // inherits.
        CommonDb::SetUp();
        addUser(QStringLiteral("ann"), QStringLiteral("CLERKS"));
        // The menu rights go to the system database, unlike the rows below. One right is added for
        // each listed menu found in tblMenu; a name that isn't there adds nothing and raises no
        // error.
        db.sys_db().execute(QStringLiteral(
            "INSERT INTO tblMenuGroup (GroupID, MenuID, SysID) SELECT 'CLERKS', MenuID, 1 FROM "
            "tblMenu WHERE MenuName IN ('mnuMaintOrdersDet', 'mnuMaintLimits', "
            "'mnuMaintReceiptDet', 'tabReceiptDetLocations', 'mnuMaintOrders')"));
        const long warehouse = rows.warehouse(QStringLiteral("Main"));
        const long location = rows.location(warehouse, QStringLiteral("B1"));
        rows.location(warehouse, QStringLiteral("B2"));
        rows.defaultLocation(warehouse, location);
        const long north = rows.warehouse(QStringLiteral("North"));
        rows.defaultLocation(north, rows.location(north, QStringLiteral("N1")));
        const long category = rows.category(QStringLiteral("Dry"));
        exec(QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES "
                            "('AdjReason', '**MOVE**', 'Move'), ('AdjReason', '99', 'Received') "
                            "ON CONFLICT DO NOTHING"));
        const qint64 receiptType = dataValue(QStringLiteral(
            "INSERT INTO tblReceiptType (ReceiptTypeName, QPRGroup) VALUES ('Donated', 'G1') "
            "RETURNING ReceiptTypeID")).toLong();
        const qint64 faCategory = dataValue(QStringLiteral(
            "INSERT INTO tblA2HProdCat (A2HProdCatName, QPRGroup) VALUES ('Grocery', 'G1') "
            "RETURNING A2HProdCatID")).toLong();
        // Grants aren't applied automatically while the stock and orders are laid down; money()
        // sets AutoApplyGrants to 1 once there is a grant to apply.
        exec(QStringLiteral("UPDATE tblFoodBank SET UsePickLocations = 0, UsePickingOrders = 0, "
                            "MaxServiceFee = 10, MaxPrice = 500, AutoApplyGrants = 0"));
        QList<long> agencies;
        for (int a = 1; a <= 4; ++a) {
            agencies << rows.agency(QStringLiteral("A%1").arg(a));
            exec(QStringLiteral("INSERT INTO tblAgencyXProdCat (AgencyID, ProductCatID) "
                                "VALUES ($1, $2)"),
                 {qint64(agencies.last()), qint64(category)});
        }
        // A2 becomes the parent of A3. A2's balance is therefore checked by the family rule in
        // expectMoneyHolds, and those of A1, A3 and A4 by the childless rule in
        // expectEverySumHolds.
        exec(QStringLiteral("UPDATE tblAgency SET ParentAgencyID = $1 WHERE AgencyID = $2"),
             {qint64(agencies[1]), qint64(agencies[2])});
        // What the order form needs of an agency to enter a new order for it.
        exec(QStringLiteral("INSERT INTO tblCode (CodeTypeID, CodeID, CodeName) VALUES "
                            "('OrdShipVia', 'TRUCK', 'Delivery truck'), ('AgSiz', 'S', 'Small'), "
                            "('AgPsz', 'P1', 'Up to 50'), ('AgSsz', 'O1', 'On site small'); "
                            "UPDATE tblAgency SET DefShipViaID = 'TRUCK', AgencySizeID = 'S', "
                            "PantrySizeID = 'P1', OnSiteSizeID = 'O1', Contact = 'Pat'; "
                            "UPDATE tblFoodBank SET UseReleaseOrders = 0, UseEntryComplete = 0, "
                            "CreditApplyPrompt = '0', PickupTimeDefault = '3'"));
        // Filled agency by agency, 48 in all: indexes 0 to 11 are A1's, 12 to 23 A2's, 24 to 35
        // A3's and 36 to 47 A4's. The loop that adds the order lines relies on this layout.
        QList<long> orders;
        for (const long agency : agencies)
            for (int o = 0; o < 12; ++o)
                orders << rows.order(agency, warehouse, false,
                                     QDate::currentDate().toString(Qt::ISODate));
        exec(QStringLiteral("UPDATE tblOrder SET ReviewedDate = LOCALTIMESTAMP, ReleasedDate = "
                            "LOCALTIMESTAMP, EntryComplete = 1"));
        // Counts on across the products, so the receipts are R1 to R9 and no reference or donor
        // repeats.
        int receipt = 0;
        for (int p = 1; p <= 3; ++p) {
            const long product = rows.product(QStringLiteral("P%1").arg(p), category, 1.5);
            for (int r = 0; r < 3; ++r) {
                ++receipt;
                const long log = rows.receipt(warehouse, QStringLiteral("R%1").arg(receipt),
                                              QStringLiteral("Receipt"),
                                              rows.donor(QStringLiteral("D%1").arg(receipt)));
                rows.line({log, product, category, 20, 20});
                // The three placements add up to the 20 given to the receipt line above (8 + 7 +
                // 5). Change one and the other must follow, or the stock figures start out wrong.
                // Each product begins with 60 units over its three receipts.
                for (int q : {8, 7, 5}) {
                    StockRows::Placement pl;
                    pl.logID = log;
                    pl.productID = product;
                    pl.categoryID = category;
                    pl.warehouseID = warehouse;
                    pl.locationID = location;
                    pl.quantity = q;
                    pl.weight = 1.5;
                    rows.placement(pl);
                }
                // Comes after the line's placements are in, because the receipt line's sums are
                // later compared with them: 20 on hand and 0 committed at this point.
                data->Update_Sum_LogDet(log, product, category);
            }
            // Product 1 goes on orders 0, 6, 12 and so on to 42, product 2 on 1, 7, 13, product 3
            // on 2, 8, 14. That gives 24 lines, six for each agency, while orders 3, 4 and 5 of
            // every six get none. The quantity 0 agrees with a line that has no stock committed
            // yet.
            for (int o = p - 1; o < orders.size(); o += 6)
                rows.orderLine(orders[o], product, category, 0);
        }
        exec(QStringLiteral("UPDATE tblLog SET ReceiptTypeID = $1"), {receiptType});
        // These updates have no WHERE, so they must follow the loops to reach all nine receipts.
        // The weight is written out twice because the right side of SET sees the row as it was
        // before the update. A line with 20 received gets a ReceivedWeight of 30.
        exec(QStringLiteral("UPDATE tblLogDet SET A2HProdCatID = $1, Weight = 1.5, "
                            "ReceivedWeight = 1.5 * QuantityReceived"),
             {faCategory});
        const qint64 unit = dataValue(QStringLiteral(
            "INSERT INTO tblUnitMeasure (UnitMeasureName) VALUES ('Case') RETURNING "
            "UnitMeasureID")).toLong();
        exec(QStringLiteral("UPDATE tblProduct SET A2HProdCatID = $1, UnitMeasureID = $2, "
                            "QtyPerPallet = 10"),
             {faCategory, unit});
        // Stays last: its updates of receipt lines, products and orders reach only rows that
        // already exist.
        money(category);
    }

    // What the money paths need: stock that costs 1.25 a unit and 0.10 a pound in fees, every
    // order numbered, a grant of 150.00 for A1 to A3 (50.00 each) applied at every line save,
    // and a ledger with the site's accounts, so that checks, deposits and AR to GL post.
    void money(long category)
    {
        // With these settings a line of 8 units costs 8 * 1.25 = 10.00, and its 12 pounds carry a
        // fee of 12 * 0.10 = 1.20. The order number comes from the key, so no two orders share
        // one. Accounts 4000 and 4050 are the ones expectMoneyHolds looks up again by number.
        exec(QStringLiteral("UPDATE tblProductCat SET ChargePurchaseCost = 1, ChargeMarkup = 0, "
                            "ChargeServiceFee = 1, GLPurchCost = '4000', GLSharedMaint = '4050'; "
                            "UPDATE tblLogDet SET UnitCost = 1.25; "
                            "UPDATE tblProduct SET CoveredByGrant = 1; "
                            "UPDATE tblOrder SET OrderRef = 'S' || OrderID"));
        const qint64 fee = dataValue(QStringLiteral(
            "INSERT INTO tblServiceFee (ServiceFeeRef, DefaultAmount) VALUES ('F', 0.10) "
            "RETURNING ServiceFeeID")).toLong();
        exec(QStringLiteral("UPDATE tblAgency SET ServiceFeeID = $1"), {fee});
        const qint64 grant = dataValue(QStringLiteral(
            "INSERT INTO tblGrant (GrantRef, Active, InitialGrant, Balance, FirstPriority, "
            "GLAcctID) VALUES ('G1', 1, 150, 150, 1, '4300') RETURNING GrantID")).toLong();
        // Three allotments of 50 use up the grant's 150 exactly, so a changed amount has to be
        // changed in both places. A4 gets no allotment. As costs and fees are both covered, 50.00
        // pays for four lines of 11.20 (44.80) and 5.20 of a fifth.
        exec(QStringLiteral("INSERT INTO tblGrantXAgency (GrantID, AgencyID, Eligible, "
                            "InitialGrant, Balance) SELECT $1, AgencyID, 1, 50, 50 FROM tblAgency "
                            "WHERE AgencyRef IN ('A1', 'A2', 'A3'); "),
             {grant});
        exec(QStringLiteral("INSERT INTO tblGrantXProdCat (GrantID, ProductCatID, CoversCosts, "
                            "CoversServiceFees) VALUES ($1, $2, 1, 1)"),
             {grant, qint64(category)});
        // The schema has to exist before its name is used in the inserts below.
        gl::createLedgerSchema(db.data_db());
        const QString g = gl::ledger(db.data_db());
        // The codes and accounts are given CoID 1, which relies on company 001, inserted just
        // before them, being the first in the new schema. Each %1 is replaced by the schema name
        // in a single arg call.
        exec(QStringLiteral("UPDATE tblFoodBank SET ZARNGLInUse = 1, ZARNGLCoRef = '001', "
                            "ARToGLInProcess = 0, AutoApplyGrants = 1; "
                            "UPDATE tblWarehouse SET GLARAcct = '1100', GLCashAcct = '1000', "
                            "GLDiscAcct = '4200'; "
                            "INSERT INTO %1.tblGLComp (CoRef) VALUES ('001'); "
                            "INSERT INTO %1.tblGLCode (CoID, TranCode) VALUES (1, 'AR'), "
                            "(1, 'GA'), (1, 'CR'); "
                            "INSERT INTO %1.tblGLAcct (CoID, AcctNo, MaskedAcct, AcctDesc) "
                            "SELECT 1, a, '01-' || a, 'Account ' || a FROM unnest(ARRAY['1000', "
                            "'1100', '4000', '4050', '4200', '4300']) a")
                 .arg(g));
        ledger = g;
    }

    // Calls that pass params hold one statement each, because PostgreSQL doesn't accept several
    // commands in a text with bound parameters. The longer texts, with statements split by
    // semicolons, pass none.
    void exec(const QString &sql, const QList<Variant> &params = {})
    {
        db.data_db().execute(sql, params);
    }
    // Reads the first value of the result as a whole number, so it also serves queries that add up
    // two counts.
    qint64 count(const QString &sql) { return dataValue(sql).toLong(); }
    // Every money figure stored is its rows': grants and allotments, never spent beyond what
    // they hold or what a line costs; each order's balance its formula; each agency's its
    // orders' (a parent's with its children's); every ledger entry balanced, and no row marked
    // posted beyond what it holds.
    void expectMoneyHolds()
    {
        // Each query must return one number, the count of offending rows, and take no parameters.
        // COALESCE makes an empty amount count as 0, since a comparison with NULL would pass over
        // the row. For the balance formula, costs of 11.20 less 5.20 from grants and 4.00 in
        // payments must leave 2.00.
        const struct
        {
            const char *what;
            // In the last rule the product of posted and held amounts catches opposite signs: -10
            // posted on a payment of 10 passes the comparison of sizes, but the product -100 is
            // below zero.
            const char *sql;
        } rules[] = {
            {"a grant or allotment spent beyond what it holds",
             "SELECT (SELECT count(*) FROM tblGrant WHERE Balance < -0.0001) + (SELECT count(*) "
             "FROM tblGrantXAgency WHERE Balance < -0.0001)"},
            {"a line paid by grants beyond its cost",
             "SELECT count(*) FROM tblOrderDet d WHERE COALESCE((SELECT SUM(Applied) FROM "
             "tblOrderDetGrant a WHERE a.OrderDetID = d.OrderDetID AND a.CostType = 'Purchase "
             "Cost'), 0) > COALESCE(d.SumPCost, 0) + 0.0001 OR COALESCE((SELECT SUM(Applied) "
             "FROM tblOrderDetGrant a WHERE a.OrderDetID = d.OrderDetID AND a.CostType = "
             "'Service Fee'), 0) > COALESCE(d.SumSFee, 0) + 0.0001"},
            {"an order whose sums of grants and payments are not its rows'",
             "SELECT count(*) FROM tblOrder o WHERE o.Void = 0 AND (abs(COALESCE(o.SumPCostGrant, "
             "0) - COALESCE((SELECT SUM(a.Applied) FROM tblOrderDetGrant a JOIN tblOrderDet d ON "
             "d.OrderDetID = a.OrderDetID WHERE d.OrderID = o.OrderID AND a.CostType = 'Purchase "
             "Cost'), 0)) > 0.0001 OR abs(COALESCE(o.SumSFeeGrant, 0) - COALESCE((SELECT "
             "SUM(a.Applied) FROM tblOrderDetGrant a JOIN tblOrderDet d ON d.OrderDetID = "
             "a.OrderDetID WHERE d.OrderID = o.OrderID AND a.CostType = 'Service Fee'), 0)) > "
             "0.0001 OR abs(COALESCE(o.SumPayments, 0) - COALESCE((SELECT SUM(COALESCE(Amount, 0) "
             "+ COALESCE(Discount, 0)) FROM tblOrderPayments p WHERE p.OrderID = o.OrderID), 0)) "
             "> 0.0001)"},
            {"an order whose balance is not its formula",
             "SELECT count(*) FROM tblOrder o WHERE o.Void = 0 AND abs(COALESCE(o.Balance, 0) - "
             "ROUND((COALESCE(o.SumPCost, 0) + COALESCE(o.SumSFee, 0) + COALESCE(o.SumMiscCost, "
             "0)) - (COALESCE(o.SumPCostGrant, 0) + COALESCE(o.SumSFeeGrant, 0) + "
             "COALESCE(o.SumMiscCostGrant, 0) + COALESCE(o.SumPayments, 0)), 2)) > 0.001"},
            {"a parent agency whose balance is not its family's orders'",
             "SELECT count(*) FROM tblAgency a WHERE EXISTS (SELECT 1 FROM tblAgency c WHERE "
             "c.ParentAgencyID = a.AgencyID) AND abs(COALESCE(a.Balance, 0) - COALESCE((SELECT "
             "SUM(o.Balance) FROM tblOrder o WHERE o.PickedUp <> 0 AND (o.AgencyID = a.AgencyID "
             "OR o.AgencyID IN (SELECT c.AgencyID FROM tblAgency c WHERE c.ParentAgencyID = "
             "a.AgencyID))), 0)) > 0.001"},
            {"a row marked posted beyond what it holds",
             "SELECT (SELECT count(*) FROM tblOrderPayments WHERE abs(COALESCE(PostedAmount, 0)) "
             "> abs(COALESCE(Amount, 0)) + 0.0001 OR COALESCE(PostedAmount, 0) * "
             "COALESCE(Amount, 0) < 0) + (SELECT count(*) FROM tblOrderDet WHERE "
             "abs(COALESCE(PostedCost, 0)) > abs(COALESCE(SumPCost, 0)) + 0.0001 OR "
             "abs(COALESCE(PostedServiceFee, 0)) > abs(COALESCE(SumSFee, 0)) + 0.0001) + "
             "(SELECT count(*) FROM tblOrderDetGrant WHERE abs(COALESCE(PostedApplied, 0)) > "
             "abs(COALESCE(Applied, 0)) + 0.0001 OR COALESCE(PostedApplied, 0) * "
             "COALESCE(Applied, 0) < 0)"},
        };
        for (const auto &r : rules)
            EXPECT_EQ(count(QLatin1String(r.sql)), 0) << r.what;
        // The applied totals kept on grants and allotments, and their balances, are their rows'.
        EXPECT_EQ(dataValue(kGrantTotalsOffRows).toString(), QString())
            << "a grant or allotment whose totals are not its rows'";
        // Groups by entry because a total over the whole ledger would let two unbalanced entries
        // cancel out, one 5 over and the other 5 under.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM (SELECT EntryID FROM "
                                       "%1.tblGLDailyDet GROUP BY EntryID HAVING abs(SUM(Debit) "
                                       "- SUM(Credit)) > 0.0001) e")
                            .arg(ledger)),
                  0)
            << "a ledger entry that does not balance";
        // What the ledger holds of each account is what the rows marked posted say.
        const auto net = [&](const char *acct) {
            // Debits count as positive, so an account that was only credited comes out negative.
            // The schema name goes in as text through %1, as an identifier can't be a bound value,
            // while the account number is bound as $1. An account without entries gives 0.
            return dataValue(QStringLiteral("SELECT COALESCE(SUM(d.Debit - d.Credit), 0)::float8 "
                                            "FROM %1.tblGLDailyDet d JOIN %1.tblGLAcct a ON "
                                            "a.AcctID = d.AcctID WHERE a.AcctNo = $1")
                                 .arg(ledger),
                             {QString::fromLatin1(acct)})
                .toDouble();
        };
        const auto sum = [&](const char *sql) {
            // The query is placed in parentheses as a scalar subquery, so it must yield one column
            // and at most one row. A sum over no rows is NULL and becomes 0.
            return dataValue(QStringLiteral("SELECT COALESCE((%1), 0)::float8")
                                 .arg(QLatin1String(sql)))
                .toDouble();
        };
        // Income is credited, hence the minus sign: 10.00 marked posted on order lines must show
        // as -10.00 in account 4000. The grant and cash accounts further down are debited and keep
        // the sign of their rows.
        EXPECT_NEAR(net("4000"), -sum("SELECT SUM(PostedCost) FROM tblOrderDet"), 0.0001);
        EXPECT_NEAR(net("4050"), -sum("SELECT SUM(PostedServiceFee) FROM tblOrderDet"), 0.0001);
        EXPECT_NEAR(net("4300"), sum("SELECT SUM(PostedApplied) FROM tblOrderDetGrant"), 0.0001);
        EXPECT_NEAR(net("1000"), sum("SELECT SUM(PostedAmount) FROM tblOrderPayments"), 0.0001);
    }

    // The rows of a query, one line each, for a failure's message.
    std::string dump(const QString &sql)
    {
        // Google Test evaluates a streamed message only when the expectation fails, so this query
        // costs nothing on success. It runs after the failed count, as a second look at the
        // database.
        Recordset r = db.data_db().query(sql);
        QStringList lines;
        for (; !r.eof(); r.MoveNext()) {
            QStringList cells;
            for (int i = 0; i < r.FieldCount(); ++i)
                cells << r.Fields(i).toString();
            lines << cells.join(QLatin1Char('|'));
        }
        return lines.join(QLatin1Char('\n')).toStdString();
    }

    // Clerk processes started together, and what they said once they ended.
    struct Clerks
    {
        // QProcess can't be copied or moved, so each is held by pointer, which lets startClerks
        // return the whole set. Destroying a QProcess kills a program still running, so the set
        // must be kept until collect has finished.
        std::vector<std::unique_ptr<QProcess>> processes;
        // These add up over the clerks and are never reset, so collect is meant for one call on
        // each set.
        int ops = 0, failed = 0, refused = 0, inTransaction = 0;
        QList<int> pace; // operations of all clerks in each step of the run
        QStringList failures;
        QStringList kept; // what the server confirmed to the clerks (see runClerk)

        // QProcess learns of an ended process only while Qt handles events or waits on it, so a
        // loop that polls this must let events through.
        bool stillWorking() const
        {
            for (const auto &p : processes)
                if (p->state() == QProcess::Running)
                    return true;
            return false;
        }
        // Waits for every clerk and reads its lines; `killed` is the one whose end is not its
        // own (-1: none).
        bool collect(int seconds, int killed)
        {
            for (int i = 0; i < int(processes.size()); ++i) {
                QProcess &p = *processes[size_t(i)];
                // The limit applies to each clerk in turn and leaves two minutes beyond its
                // working time: 150 seconds for a run of 30. On a timeout the totals hold only the
                // clerks before this one, so callers must stop on false.
                if (!p.waitForFinished((seconds + 120) * 1000)) {
                    ADD_FAILURE() << "clerk " << i << " did not end";
                    return false;
                }
                const QStringList lines =
                    QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\n'));
                for (const QString &line : lines) {
                    // The number is filled in before the text is joined on, so a percent sign in
                    // the message is left alone. RestartTest drops everything up to the second
                    // space to get the bare text, so the prefix has to keep exactly two.
                    if (line.startsWith(QLatin1String("FAIL ")))
                        failures << QStringLiteral("clerk %1: ").arg(i) + line.mid(5);
                    if (line.startsWith(QLatin1String("KEPT ")))
                        kept << line.mid(5);
                    if (line.startsWith(QLatin1String("PACE "))) {
                        const QStringList steps = line.mid(5).split(QLatin1Char(','));
                        for (qsizetype b = 0; b < steps.size(); ++b) {
                            // Clerks may report different numbers of steps, so the list grows to
                            // the longest: "4,6" and "3,5,1" give 7, 11, 1.
                            if (pace.size() <= b)
                                pace.resize(b + 1, 0);
                            pace[b] += steps[b].toInt();
                        }
                    }
                    if (!line.startsWith(QLatin1String("RESULT ")))
                        continue;
                    // From "RESULT ops=40 refused=3 failed=1 intx=0" this adds 40, 3, 1 and 0.
                    // Unknown names are passed over, and a value that isn't a number counts as 0.
                    // A clerk that ended before printing this line adds nothing.
                    for (const QString &part : line.mid(7).split(QLatin1Char(' '))) {
                        const int v = part.section(QLatin1Char('='), 1).toInt();
                        if (part.startsWith(QLatin1String("ops=")))
                            ops += v;
                        else if (part.startsWith(QLatin1String("failed=")))
                            failed += v;
                        else if (part.startsWith(QLatin1String("refused=")))
                            refused += v;
                        else if (part.startsWith(QLatin1String("intx=")))
                            inTransaction += v;
                    }
                }
                // Only the exit code of the killed clerk is excused; the lines it printed before
                // its end have been counted above.
                if (i != killed) {
                    EXPECT_EQ(p.exitCode(), 0) << "clerk " << i;
                }
            }
            // True means that every clerk ended, not that each ended well; a bad exit code is
            // recorded as a test failure of its own.
            return true;
        }
        // No message while a transaction held its locks; no failure a retry would have hidden
        // or that shows the server's own text.
        void expectPlainFailures() const
        {
            // Meaningful only after collect: until then the count is 0 and the list empty, and
            // everything here passes.
            EXPECT_EQ(inTransaction, 0) << "messages shown while a transaction held its locks";
            for (const QString &f : failures) {
                // This text and the next are PostgreSQL's own English wording, so they are found
                // only when the server reports in English.
                EXPECT_FALSE(f.contains(QLatin1String("deadlock detected"))) << f.toStdString();
                EXPECT_FALSE(f.contains(QLatin1String("could not serialize"))) << f.toStdString();
                EXPECT_FALSE(f.contains(QLatin1String("every try of this change met it")))
                    << f.toStdString();
                EXPECT_FALSE(f.contains(QLatin1String("DETAIL"))) << f.toStdString();
            }
        }
    };

    // Returns as soon as the processes have started. A clerk's position in the list equals its
    // number, which collect uses in its messages and to find the killed one; a clerk that fails to
    // start is still added, so the positions hold.
    Clerks startClerks(int n, int seconds)
    {
        Clerks clerks;
        for (int i = 0; i < n; ++i) {
            soak::ClerkRun run;
            run.clerk = i;
            run.seconds = seconds;
            run.configDir = db.configDir();
            // Each clerk has a fixed seed of its own, 1000 for the first and 1007 for the eighth,
            // so they choose differently from one another but alike from run to run.
            run.seed = quint32(1000 + i);
            auto p = std::make_unique<QProcess>();
            // Only standard output is kept for collect to read; errors go straight to the test's
            // own error stream and don't mix with the result lines.
            p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            p->start(QCoreApplication::applicationFilePath(), soak::clerkArguments(run));
            EXPECT_TRUE(p->waitForStarted()) << i;
            clerks.processes.push_back(std::move(p));
        }
        return clerks;
    }

    // PostgreSQL counts deadlocks for the whole database since its statistics were last reset, so
    // compare a reading from before the run with one from after it.
    qint64 deadlockCount()
    {
        return count(QStringLiteral("SELECT deadlocks FROM pg_stat_database WHERE datname = "
                                    "current_database()"));
    }

    // Call it once the clerks have ended: the checks are separate queries, and a commit between
    // two of them would have them judge different states.
    void expectEverySumHolds();

    StockRows rows{db};
    // Name of the ledger's schema, empty until money() sets it; the ledger queries put it before
    // their table names.
    QString ledger;
};

} // namespace quiv::test::soak
