/*
 * Plays one clerk for a set number of seconds against a live database, picking random operations
 * and running them through the program's own logic classes, while other clerks may be working on
 * the same data. runClerk() opens the two server connections, then loops over step(), which queues
 * the answers an operation will need before starting it. The texts collected by the dialogs, or an
 * exception, decide whether the operation counts as failed, refused or done. Findings go to
 * standard output as FAIL, KEPT, PACE and RESULT lines. clerkArguments() and parseClerkArguments()
 * carry a ClerkRun across a command line and must agree on its keys.
 */
#include "tests/soak/Clerk.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/clsSYSServer.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/gl/ARToGL.h"
#include "dataserver/gl/CashPosting.h"
#include "dataserver/grants/GrantApplication.h"
#include "desk/finance/cash/CashReceiptLogic.h"
#include "desk/orders/line/OrderDetLogic.h"
#include "desk/orders/order/OrderLogic.h"
#include "desk/orders/workflow/OrderWorkflow.h"
#include "desk/receiving/line/LogDetLogic.h"
#include "desk/receiving/placement/MoveProductLogic.h"
#include "desk/receiving/placement/PlacementLogic.h"
#include "desk/receiving/transfer/TransferLogic.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/settings/Settings.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>

namespace quiv::test::soak {

namespace {

// Scripted answers, and a count of every message or question met while a transaction was open.
class ClerkDialogs : public ScriptedDialogs
{
public:
    // Stays null until run() has connected; while it is null, dialogs are not checked for an open
    // transaction.
    PgConnection *conn = nullptr;
    // Totals the whole run: the clear() before each operation belongs to the base class and does
    // not touch it. Printed as intx in the RESULT line.
    int inTransaction = 0;

    // Each override calls note() before handing over to the base class, so the transaction depth
    // is read at the moment the dialog appears, before a scripted answer lets the caller go on.
    void inform(const QString &text, const QString &title, Icon icon) override
    {
        note();
        ScriptedDialogs::inform(text, title, icon);
    }
    bool askYesNo(const QString &text, const QString &title) override
    {
        note();
        return ScriptedDialogs::askYesNo(text, title);
    }
    bool askYesNoDefaultNo(const QString &text, const QString &title) override
    {
        note();
        return ScriptedDialogs::askYesNoDefaultNo(text, title);
    }
    QString input(const QString &prompt, const QString &title, const QString &defaultValue) override
    {
        note();
        return ScriptedDialogs::input(prompt, title, defaultValue);
    }

private:
    // run() clears the dialogs before each pick, so the limit of 100 applies to one operation. The
    // exception ends an endless dialog loop by unwinding out of the form; run() catches it as a
    // std::exception and reports the operation as failed.
    void note()
    {
        if (conn && conn->transactionDepth() > 0)
            ++inTransaction;
        // A question asked again and again (an unscripted reason) would never end.
        if (shown().size() > 100)
            throw std::runtime_error("the same question was asked over and over");
    }
};

} // namespace

// Width in milliseconds of one slot of the PACE line: an operation that ends 25300 ms into the run
// is counted in slot 25300 / 10000 = 2, the third number printed.
const int kPaceMs = 10000;

namespace {

// The flush after each line gets it out at once, so what was reported before the process is killed
// is not lost in a buffer.
void say(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// A message that reports a failure rather than a refusal: the data server's "number - text",
// "number, text", "number : text" or "number ' text", or a step named in front.
bool isFailure(const QString &text)
{
    // Anchored at the start, so a number later in the text does not make a failure. "-2147217900 -
    // text" matches; "3 lines were saved" does not, because a letter follows the digits and the
    // space. A message format missing here would be counted as a refusal.
    static const QRegularExpression failure(
        QStringLiteral("^(-?\\d+\\s*[-,:']|ConfirmAnOrder:|Sum_|Error |Post AR to GL Failed)"));
    return failure.match(text).hasMatch();
}

// Holds the state of one clerk for one run: its connections, dialogs, counters and random source.
// The forms and services it builds point back into it, so they must not outlive it.
class Clerk
{
public:
    // The seed fixes the sequence of pick() results, but not the whole run: orders, lines and
    // placements are chosen by random() on the server, and the clock decides when ledger runs
    // start.
    explicit Clerk(const ClerkRun &run) : m_run(run), m_random(run.seed) {}

    // Returns 2 when a connection cannot be opened and 0 otherwise, even when operations failed;
    // the caller has to read the FAIL and RESULT lines to judge the run.
    int run()
    {
        // Set before either server object connects, so settings read from here on come from this
        // clerk's own directory.
        settings::setConfigRoot(m_run.configDir);
        m_data.setDialogs(&m_dialogs);
        m_data.Set_SysID(1);
        m_sys.Set_SysID(1);
        if (!m_data.OpenCon_Data() || !m_sys.OpenCon_SYS()) {
            say(QStringLiteral("FAIL the clerk could not connect"));
            return 2;
        }
        // Set after the connection has been opened, so that note() watches the same connection the
        // forms write through.
        m_dialogs.conn = &m_data.connection();
        // The lowest key stands for "Main" throughout; the stock, receipt and location queries
        // below all use it.
        m_warehouse = long(value(QStringLiteral("SELECT min(WarehouseID) FROM tblWarehouse")));
        QElapsedTimer clock;
        clock.start();
        m_sinceLedger.start();
        // The time is checked between operations, so the last one may run past the limit. The cast
        // makes the product 64-bit; as an int it would overflow above 2147483 seconds.
        while (clock.elapsed() < qint64(m_run.seconds) * 1000) {
            // Texts and m_kept must start empty, or a message of the previous operation would be
            // charged to this one.
            m_dialogs.clear();
            m_kept.clear();
            bool threw = false;
            QString thrown;
            try {
                // An idle pick is not counted in any total and leads straight to another pick,
                // without a pause.
                if (!step())
                    continue; // nothing to do on this pick
            } catch (const DataServerError &e) {
                threw = true;
                thrown = e.display();
            } catch (const std::exception &e) {
                threw = true;
                thrown = QString::fromUtf8(e.what());
            }
            // Counts failed and refused operations too, including those that threw.
            ++m_ops;
            const qsizetype bucket = qsizetype(clock.elapsed() / kPaceMs);
            // Slots in which nothing ended are filled with 0: if the list has one entry and the
            // next operation ends in slot 3, it grows to four and slots 1 and 2 stay 0. An
            // operation ending after the time limit can add a further slot.
            if (m_pace.size() <= bucket)
                m_pace.resize(bucket + 1, 0);
            ++m_pace[bucket];
            QStringList failures;
            if (threw)
                failures << thrown;
            for (const QString &t : m_dialogs.texts())
                if (isFailure(t))
                    failures << t;
            // Each operation falls into at most one class, with failure first: one failure text
            // among several refusals makes it failed, and all its failures go on one line. A
            // stored result is printed as KEPT just when no text at all was shown, so an
            // adjustment or check that also raised a message is left out.
            if (!failures.isEmpty()) {
                ++m_failed;
                say(QStringLiteral("FAIL (") + m_what + QStringLiteral(") ")
                    + failures.join(QStringLiteral(" | "))
                          .replace(QLatin1Char('\n'), QLatin1Char(' ')));
            } else if (!m_dialogs.texts().isEmpty()) {
                ++m_refused;
            } else if (!m_kept.isEmpty()) {
                say(QStringLiteral("KEPT ") + m_kept);
            }
        }
        QStringList pace;
        for (const int n : m_pace)
            pace << QString::number(n);
        say(QStringLiteral("PACE ") + pace.join(QLatin1Char(',')));
        say(QStringLiteral("RESULT ops=%1 refused=%2 failed=%3 intx=%4")
                .arg(m_ops)
                .arg(m_refused)
                .arg(m_failed)
                .arg(m_dialogs.inTransaction));
        return 0;
    }

private:
    // Leaves warehouseID unset; operations whose form needs a warehouse set it on their copy. The
    // machine name is padded to two digits, so clerk 3 becomes CLERK03.
    desk::common::Services common()
    {
        desk::common::Services s;
        s.data = &m_data;
        s.sys = &m_sys;
        s.dialogs = &m_dialogs;
        s.userName = QStringLiteral("ann");
        s.sysID = 1;
        s.machineName = QStringLiteral("CLERK%1").arg(m_run.clerk, 2, 10, QLatin1Char('0'));
        return s;
    }

    // Reads the first field of the first row and gives 0 when there is no row. Callers take 0 as
    // "none found", which relies on real keys not being 0.
    qint64 value(const QString &sql, const QList<Variant> &params = {})
    {
        const Recordset r = m_data.connection().query(sql, params);
        return r.eof() ? 0 : r.Fields(0).toLong();
    }

    // A random open order (with a line when asked), 0 when there is none. Agency A4's orders
    // are kept for combining.
    long openOrder(bool withLine)
    {
        // With $1 = 0 the first half of the OR is true and orders without lines qualify; with 1
        // the EXISTS test decides. The row is not locked, so another clerk may confirm or void the
        // order before it is used.
        return long(value(QStringLiteral("SELECT o.OrderID FROM tblOrder o JOIN tblAgency a ON "
                                         "a.AgencyID = o.AgencyID WHERE o.PickedUp = 0 "
                                         "AND o.Void = 0 AND a.AgencyRef <> 'A4' AND ($1 = 0 OR "
                                         "EXISTS (SELECT 1 FROM tblOrderDet d WHERE d.OrderID = "
                                         "o.OrderID)) ORDER BY random() LIMIT 1"),
                          {qint64(withLine ? 1 : 0)}));
    }

    // Opens the line form for a new line or an existing one, and returns null when it would not
    // open or the order has since been confirmed. Callers then return true, so a message shown on
    // the way is still counted.
    std::unique_ptr<desk::orders::line::OrderDetLogic> lineForm(long orderID,
                                                                const Variant &selected)
    {
        desk::orders::line::OrderDetLogic::Services s;
        s.common = common();
        // Grants are applied at every save, as the site is set up to.
        s.reapplyLineGrants = [this](long order, long agency, long line, bool glOnPickupDate) {
            grants::reapplyLineGrants(m_data, order, agency, line, glOnPickupDate,
                                      {QStringLiteral("ann"), QDateTime::currentDateTime()});
        };
        auto form = std::make_unique<desk::orders::line::OrderDetLogic>(s);
        form->setPass(selected, Variant(qint64(orderID)), Variant(QString::number(m_warehouse)));
        if (!form->Pop_frmForm())
            return nullptr;
        // Confirmed meanwhile: a change now would ask for its reason, which no clerk here gives.
        if (value(QStringLiteral("SELECT PickedUp FROM tblOrder WHERE OrderID = $1"),
                  {qint64(orderID)})
            != 0)
            return nullptr;
        return form;
    }

    // Every permission is granted and every report claims success without being run, so a workflow
    // is not held up by either.
    desk::orders::OrderWorkflow::Services workflow()
    {
        desk::orders::OrderWorkflow::Services s;
        s.common = common();
        s.checkPermission = [](const QString &) { return true; };
        s.runReport = [](const QString &, const QString &, int) { return true; };
        return s;
    }

    // Gives 0 to below - 1; below must be positive, which is why transfer() checks its row count
    // first.
    int pick(int below) { return int(m_random.bounded(below)); }

    // One operation, as a clerk would do it; false when there was nothing to do it on.
    bool step()
    {
        // Two clerks run AR to GL now and then, the other clerks working on meanwhile; the
        // killed clerk may be killed in the middle of one.
        if (m_run.clerk <= 1 && m_sinceLedger.elapsed() > (m_run.clerk == 0 ? 9000 : 14000)) {
            // Restarted before the run, so the interval counts from start to start and a run that
            // fails is not tried again at once.
            m_sinceLedger.restart();
            m_what = QStringLiteral("AR to GL");
            return ledgerRun();
        }
        // One roll chooses the operation: 0-29 new order or line, 30-45 line change, 46-57 line
        // delete, 58-69 confirm, 70-71 void, 72-75 combine, 76-80 receipt line, 81-82 location
        // move, 83-86 placement move, 87-89 transfer, 90-94 check, 95 deposit, 96-98 adjustment,
        // 99 new order. The tests run in ascending order, so moving one limit changes the share of
        // its neighbour.
        const int roll = pick(100);
        // Orders keep coming in: a new one whenever few are open, now and then besides.
        if (roll == 99 || (roll < 30 && openOrders() < 8)) {
            m_what = QStringLiteral("new order");
            return newOrder();
        }
        if (roll < 30) { // a new line
            m_what = QStringLiteral("new line");
            const long order = openOrder(false);
            if (order == 0)
                return false;
            auto form = lineForm(order, Variant(QStringLiteral("NewOrderDet")));
            if (!form)
                return true;
            if (!form->enterProduct(QStringLiteral("P%1").arg(1 + pick(3))))
                return true;
            form->setText(desk::orders::line::kQuantity, QString::number(1 + pick(6)));
            form->changed();
            form->SaveOrderDet();
            return true;
        }
        if (roll < 58) { // a line changed or deleted
            m_what = roll < 46 ? QStringLiteral("line change") : QStringLiteral("line delete");
            const long order = openOrder(true);
            if (order == 0)
                return false;
            // The order had a line when it was picked, but another clerk may have deleted it
            // since; 0 then ends the pick.
            const long line = long(value(QStringLiteral("SELECT OrderDetID FROM tblOrderDet "
                                                        "WHERE OrderID = $1 ORDER BY random() "
                                                        "LIMIT 1"),
                                         {qint64(order)}));
            if (line == 0)
                return false;
            auto form = lineForm(order, Variant(qint64(line)));
            if (!form)
                return true;
            if (roll < 46) {
                form->setText(desk::orders::line::kQuantity, QString::number(1 + pick(6)));
                form->changed();
                form->SaveOrderDet();
            } else {
                // Queued before the call, because the question is asked inside it and the answer
                // has to be waiting.
                m_dialogs.queueYes();
                form->DeleteOrderDet();
            }
            return true;
        }
        if (roll < 70) { // a confirmation
            m_what = QStringLiteral("confirm");
            const long order = openOrder(true);
            if (order == 0)
                return false;
            const long agency =
                long(value(QStringLiteral("SELECT AgencyID FROM tblOrder WHERE OrderID = $1"),
                           {qint64(order)}));
            desk::orders::OrderWorkflow(workflow())
                .ConfirmAnOrder(agency, order, QDate::currentDate());
            return true;
        }
        if (roll < 72) { // a void
            m_what = QStringLiteral("void");
            const long order = openOrder(false);
            if (order == 0)
                return false;
            m_dialogs.queueYes();
            desk::orders::OrderWorkflow(workflow()).VoidOrder(order);
            return true;
        }
        // These limits repeat those of the ifs below; change both together, or a failure would be
        // reported under the wrong name.
        m_what = roll < 76   ? QStringLiteral("combine")
                 : roll < 81 ? QStringLiteral("receipt line")
                 : roll < 83 ? QStringLiteral("location move")
                 : roll < 87 ? QStringLiteral("placement move")
                 : roll < 90 ? QStringLiteral("transfer")
                 : roll < 95 ? QStringLiteral("check")
                 : roll < 96 ? QStringLiteral("deposit")
                             : QStringLiteral("adjustment");
        if (roll < 76)
            return combine();
        if (roll < 81)
            return receiptLine();
        // A location's move takes every free row there, so it comes seldom.
        if (roll < 83)
            return moveLocation();
        if (roll < 87)
            return movePlacement();
        if (roll < 90)
            return transfer();
        if (roll < 95)
            return check();
        if (roll < 96)
            return deposit();
        // Stock comes in (or goes out again) by an adjustment of a product's free stock.
        const long product = productKey(1 + pick(3));
        const long category =
            long(value(QStringLiteral("SELECT ProductCatID FROM tblProduct WHERE ProductID = $1"),
                       {qint64(product)}));
        long logID = 0, location = 0;
        // Free stock stays small, as in the load test: more comes in only while little is left.
        const qint64 free = value(QStringLiteral("SELECT COALESCE(SUM(Quantity), 0) FROM "
                                                 "tblLogDetDet WHERE ProductID = $1 AND "
                                                 "WarehouseID = $2 AND OrderDetID = 0 AND "
                                                 "PickedUp IS NULL"),
                                  {qint64(product), qint64(m_warehouse)});
        // With 41 or more free units this is always -2. At 40 or fewer it is -2 one time in four
        // and 5 otherwise, so stock grows by 3.25 units on average until it passes the limit.
        long qty = free > 40 || pick(4) == 0 ? -2 : 5;
        double weight = double(qty);
        QString error;
        // The counter goes up before the call, so a number is not used again after a failed
        // attempt and each comment identifies one adjustment, as "Soak 2-7" for the seventh of
        // clerk 2.
        const QString comment = QStringLiteral("Soak %1-%2").arg(m_run.clerk).arg(++m_adjustments);
        // Success needs both a true result and an empty error text; otherwise nothing is claimed
        // as stored.
        if (m_data.Master_Inv_Adj(m_warehouse, product, category, logID, location, 0,
                                  QStringLiteral("ann"), QStringLiteral("99"), comment, qty,
                                  weight, error, QDateTime::currentDateTime())
            && error.isEmpty())
            m_kept = QStringLiteral("adjustment ") + comment;
        return true;
    }

    long productKey(int n)
    {
        return long(value(QStringLiteral("SELECT ProductID FROM tblProduct WHERE ProductRef = $1"),
                          {QStringLiteral("P%1").arg(n)}));
    }

    // An open order of agency A4 with lines combined into another open order of its agency.
    bool combine()
    {
        const long order = long(value(QStringLiteral(
            "SELECT o.OrderID FROM tblOrder o JOIN tblAgency a ON a.AgencyID = o.AgencyID WHERE "
            "o.PickedUp = 0 AND o.Void = 0 AND a.AgencyRef = 'A4' AND EXISTS (SELECT 1 FROM "
            "tblOrderDet d WHERE d.OrderID = o.OrderID) ORDER BY random() LIMIT 1")));
        if (order == 0)
            return false;
        auto s = workflow();
        // The first order offered, as a clerk would take it from the pick list.
        s.pickList = [this](const QString &, const QString &sql) {
            // The ordering is appended to the query received, so that query must not end in an
            // ORDER BY or LIMIT of its own. The lowest value of its first column is taken, or 0
            // when no order is offered.
            return long(value(sql + QStringLiteral(" ORDER BY 1 LIMIT 1")));
        };
        m_dialogs.queueYes();
        desk::orders::OrderWorkflow(s).Combine_Orders(order);
        return true;
    }

    // A receipt line of "Main" opened, its received quantity changed a little and saved.
    bool receiptLine()
    {
        const Recordset line = m_data.connection().query(
            QStringLiteral("SELECT d.LogID, d.ProductID, d.ProductCatID, d.QuantityReceived FROM "
                           "tblLogDet d JOIN tblLog l ON l.LogID = d.LogID WHERE l.WarehouseID = "
                           "$1 AND l.LogType = 'Receipt' ORDER BY random() LIMIT 1"),
            {qint64(m_warehouse)});
        if (line.eof())
            return false;
        desk::receiving::LogDetLogic::Services s;
        s.common = common();
        s.hasForm = [](const QString &) { return false; };
        desk::receiving::LogDetLogic form(s);
        if (!form.Pop_frmForm({line.Fields(0), line.Fields(1), line.Fields(2)}))
            return true;
        // Shifts the quantity by -4 to +4 but never below 1: with 3 received and a pick of 0, 3 +
        // 0 - 4 = -1 becomes 1.
        const long received = std::max<long>(1, long(line.Fields(3).toLong()) + pick(9) - 4);
        form.txtFields_Change(12, QString::number(received));
        form.txtFields_LostFocus(12);
        form.Save_frmLogDet();
        // Edits that a refused save left on the form are given up before it is unloaded; the
        // placement and transfer forms are closed in the same order.
        form.dropEdits();
        form.Form_Unload();
        return true;
    }

    // All free stock of one location of "Main" moved to the other.
    bool moveLocation()
    {
        desk::receiving::placement::MoveProductLogic::Services s;
        s.common = common();
        s.common.warehouseID = m_warehouse;
        s.permitted = [](const QString &) { return true; };
        desk::receiving::placement::MoveProductLogic form(s);
        form.Form_Load();
        const long from = locationKey(pick(2) == 0 ? "B1" : "B2");
        form.setFromLocation(from);
        // The target is whichever of the two locations was not drawn, so source and target differ.
        form.setToLocation(locationKey(from == locationKey("B1") ? "B2" : "B1"));
        m_dialogs.queueYes();
        form.Move();
        return true;
    }

    // One placement row of "Main" opened and moved to the other location.
    bool movePlacement()
    {
        const Recordset row = m_data.connection().query(
            QStringLiteral("SELECT LogDetDetID, LogID, ProductID, ProductCatID, LocationID FROM "
                           "tblLogDetDet WHERE WarehouseID = $1 AND Quantity > 0 AND PickedUp IS "
                           "NULL ORDER BY random() LIMIT 1"),
            {qint64(m_warehouse)});
        if (row.eof())
            return false;
        desk::receiving::placement::PlacementLogic::Services s;
        s.common = common();
        s.permitted = [](const QString &) { return true; };
        desk::receiving::placement::PlacementLogic form(s);
        if (!form.Pop_frmForm({row.Fields(0), row.Fields(1), row.Fields(2), row.Fields(3)}))
            return true;
        // A row in B1 goes to B2; a row anywhere else goes to B1.
        form.setLocation(Variant(
            qint64(locationKey(row.Fields(4).toLong() == locationKey("B1") ? "B2" : "B1"))));
        form.setText(1, QStringLiteral("Soak move"));
        form.edited();
        form.Save_frmLogDetDet();
        form.dropEdits();
        form.Form_Unload();
        return true;
    }

    // A few units of one product go from "Main" to "North" (now and then back).
    bool transfer()
    {
        const long north =
            long(value(QStringLiteral("SELECT WarehouseID FROM tblWarehouse WHERE WarehouseName "
                                      "= 'North'")));
        // One transfer in four runs from "North" to "Main", which brings some of the moved stock
        // back.
        const bool back = pick(4) == 0;
        desk::receiving::transfer::TransferLogic::Services s;
        s.common = common();
        s.common.warehouseID = back ? north : m_warehouse;
        desk::receiving::transfer::TransferLogic form(s);
        form.Form_Load();
        if (!form.Pop_frmForm(Variant(desk::receiving::transfer::TransferLogic::kNewVerb)))
            return true;
        form.setToWarehouse(back ? m_warehouse : north);
        const int rows = form.gridFrom().RecordCount();
        if (rows > 0) {
            // The quantity, 1 to 4, must be queued before addStock(), which asks for it. With no
            // rows to take from, neither happens and the pick counts as idle.
            m_dialogs.queueInput(QString::number(1 + pick(4)));
            form.addStock(pick(rows));
        }
        form.dropEdits();
        form.Form_Unload();
        return rows > 0;
    }

    // Leaves out agency A4 just as openOrder() does, so the limit of eight in step() counts the
    // orders that the other operations can really pick.
    qint64 openOrders()
    {
        return value(QStringLiteral("SELECT count(*) FROM tblOrder o JOIN tblAgency a ON "
                                    "a.AgencyID = o.AgencyID WHERE o.PickedUp = 0 AND o.Void = 0 "
                                    "AND a.AgencyRef <> 'A4'"));
    }

    // A new order of one of the agencies A1 to A3, entered on the order form.
    bool newOrder()
    {
        desk::orders::OrderLogic::Services s;
        s.common = common();
        s.common.warehouseID = m_warehouse;
        s.openModal = [](const QString &, const desk::OpenRequest &) { return false; };
        s.hasForm = [](const QString &) { return false; };
        desk::orders::OrderLogic form(s);
        form.Form_Load();
        if (!form.open(Variant(QStringLiteral("NewOrder"))))
            return true;
        form.cmbFields_Change(1, QStringLiteral("A%1").arg(1 + pick(3)));
        form.cmbFields_LostFocus(1);
        form.SaveOrder();
        return true;
    }

    // A check of the clerk's deposit pays part of a random confirmed order that still owes.
    bool check()
    {
        // A balance of at least 0.02 leaves a whole cent to pay when half of it is taken.
        const Recordset owed = m_data.connection().query(QStringLiteral(
            "SELECT o.OrderRef, a.AgencyRef, o.Balance FROM tblOrder o JOIN tblAgency a ON "
            "a.AgencyID = o.AgencyID WHERE o.PickedUp <> 0 AND o.Void = 0 AND o.Balance >= 0.02 "
            "ORDER BY random() LIMIT 1"));
        if (owed.eof())
            return false;
        desk::finance::cash::CashServices cs{&m_data,
                                             &m_dialogs,
                                             QStringLiteral("ann"),
                                             m_warehouse,
                                             false,
                                             QDate::currentDate(),
                                             [](const QString &, const QString &) { return 0L; }};
        desk::finance::cash::CashReceiptLogic form(cs);
        if (!form.Pop_frmForm(QStringLiteral("NewCash Receipts"), {}))
            return true;
        form.setDepositRef(depositRef());
        form.setCashAccount(QStringLiteral("1000"));
        // Numbered before the check is known to be kept, so a dropped check leaves a gap rather
        // than a number used twice.
        const QString checkNo = QStringLiteral("C%1-%2").arg(m_run.clerk).arg(++m_checks);
        form.setCheckNo(checkNo);
        // Cents of the balance, at most half of it.
        const qint64 cents = std::max<qint64>(
            1, std::llround(owed.Fields(2).toDouble() * 100) / 2 - pick(3));
        // A balance of 25.07 gives 2507 / 2 = 1253, less 0 to 2, so 12.51 to 12.53 is paid. For a
        // balance of 0.02 the lower bound of 1 keeps the amount above zero.
        const Money amount = Money::fromCents(cents);
        form.setCheckAmount(amount);
        if (form.setAgency(owed.Fields(1).toString())
            && form.applyToInvoice(owed.Fields(0).toString(), amount)) {
            // The check is set to the sum of its payment rows, so that Check_Balance() compares it
            // with what was really distributed rather than with the amount first asked for.
            Money distributed;
            for (const desk::finance::cash::PaymentRow &r : form.rows())
                distributed += r.amount;
            form.setCheckAmount(distributed);
            if (form.Check_Balance()) {
                m_depositChecks += 1;
                m_kept = QStringLiteral("check %1 %2").arg(checkNo).arg(distributed.units());
            }
        }
        // A check that the form will not close on is deleted, and m_kept is emptied first so that
        // it is not reported as stored.
        if (!form.close()) {
            m_kept.clear();
            form.deleteCheck();
        }
        return true;
    }

    // The clerk's deposit, posted once it holds a few checks: its slip staged, then posted.
    bool deposit()
    {
        if (m_depositChecks < 3)
            return false;
        const gl::Poster poster{QStringLiteral("ann"), common().machineName,
                                QDateTime::currentDateTime()};
        const gl::Deposit d{QDate::currentDate(), depositRef(), QStringLiteral("1000")};
        // The && keeps the second call from posting when staging failed. After a failure at either
        // call the reference and the count stay as they are, so a later pick tries the same
        // deposit again.
        if (gl::Post_CashReceiptsToGL(m_data, m_dialogs, poster, d, true)
            && gl::Post_CashReceiptsToGL(m_data, m_dialogs, poster, d, false)) {
            // Changes what depositRef() returns, so the next check opens a new deposit instead of
            // joining the posted one.
            ++m_deposit;
            m_depositChecks = 0;
        }
        return true;
    }

    QString depositRef() const { return QStringLiteral("S%1-%2").arg(m_run.clerk).arg(m_deposit); }

    // AR to GL up to the end of this month, without its registers.
    bool ledgerRun()
    {
        // The three answers are queued in the order Yes, cut-off date, No before the run starts;
        // the date is typed as month, day and year.
        m_dialogs.queueYes();
        const QDate today = QDate::currentDate();
        m_dialogs.queueInput(gl::proposedCutOff(today).toString(QStringLiteral("MM/dd/yyyy")));
        m_dialogs.queueNo();
        // Filled by position, so a field added to or moved in ARToGLContext must be matched here.
        // It refers to this clerk's connection and dialogs, and m_reportMode outlives the single
        // run.
        gl::ARToGLContext ctx{m_data,
                              m_dialogs,
                              QStringLiteral("ann"),
                              common().machineName,
                              today,
                              QDateTime::currentDateTime(),
                              {},
                              {},
                              &m_reportMode,
                              {}};
        gl::PostARToGL(ctx);
        return true;
    }

    long locationKey(const char *name)
    {
        return long(value(QStringLiteral("SELECT LocationID FROM tblLocation WHERE WarehouseID = "
                                         "$1 AND LocationRef = $2"),
                          {qint64(m_warehouse), QString::fromLatin1(name)}));
    }

    ClerkRun m_run;
    QRandomGenerator m_random;
    // Declared before m_data, which is given its address, so it is destroyed after m_data and
    // stays valid while that closes.
    ClerkDialogs m_dialogs;
    clsDataServer m_data;
    clsSYSServer m_sys;
    long m_warehouse = 0;
    // Refused and failed do not overlap, so ops less both is the number of operations that ended
    // without a text.
    int m_ops = 0, m_refused = 0, m_failed = 0;
    QList<int> m_pace; // operations ended in each kPaceMs of the run
    // The numbers behind the references of checks, deposits and adjustments go up through the
    // whole run; m_depositChecks alone returns to 0, when a deposit is posted.
    int m_checks = 0, m_deposit = 1, m_depositChecks = 0, m_adjustments = 0;
    QString m_reportMode;
    QElapsedTimer m_sinceLedger;
    QString m_what; // the operation under way, named in its failure
    // What the operation stored that the server confirmed, when it ends without a message:
    // "adjustment <comment>" or "check <number> <amount in ten-thousandths>".
    QString m_kept;
};

} // namespace

int runClerk(const ClerkRun &run) { return Clerk(run).run(); }

// "--clerk" has to come first, because parseClerkArguments() starts reading pairs there and
// ignores what stands before it.
QStringList clerkArguments(const ClerkRun &run)
{
    return {QStringLiteral("--clerk"),    QString::number(run.clerk), QStringLiteral("--seconds"),
            QString::number(run.seconds), QStringLiteral("--config"), run.configDir,
            QStringLiteral("--seed"),     QString::number(run.seed)};
}

// Returns false and leaves run untouched when "--clerk" is absent, which tells the caller that
// this is not a clerk process. Fields whose key is absent keep the values they came with.
bool parseClerkArguments(const QStringList &args, ClerkRun &run)
{
    const qsizetype at = args.indexOf(QStringLiteral("--clerk"));
    if (at < 0)
        return false;
    // Steps over key and value together: in "prog --clerk 2 --seed 7" it reads the pairs at 1 and
    // 3. A last key without a value is ignored, an unknown key is skipped with its value, a
    // repeated key takes the later value, and text that is not a number becomes 0.
    for (qsizetype i = at; i + 1 < args.size(); i += 2) {
        const QString &key = args[i];
        const QString &v = args[i + 1];
        if (key == QLatin1String("--clerk"))
            run.clerk = v.toInt();
        else if (key == QLatin1String("--seconds"))
            run.seconds = v.toInt();
        else if (key == QLatin1String("--config"))
            run.configDir = v;
        else if (key == QLatin1String("--seed"))
            run.seed = v.toUInt();
    }
    return true;
}

} // namespace quiv::test::soak
