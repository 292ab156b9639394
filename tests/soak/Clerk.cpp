#include "tests/soak/Clerk.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/clsSYSServer.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/orders/line/OrderDetLogic.h"
#include "desk/orders/workflow/OrderWorkflow.h"
#include "platform/dialogs/ScriptedDialogs.h"
#include "platform/settings/Settings.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cstdio>
#include <memory>
#include <stdexcept>

namespace quiv::test::soak {

namespace {

// Scripted answers, and a count of every message or question met while a transaction was open.
class ClerkDialogs : public ScriptedDialogs
{
public:
    PgConnection *conn = nullptr;
    int inTransaction = 0;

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
    void note()
    {
        if (conn && conn->transactionDepth() > 0)
            ++inTransaction;
        // A question asked again and again (an unscripted reason) would never end.
        if (shown().size() > 100)
            throw std::runtime_error("the same question was asked over and over");
    }
};

void say(const QString &line)
{
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

// A message that reports a failure rather than a refusal: the data server's "number - text" or
// "number, text", or a step named in front.
bool isFailure(const QString &text)
{
    static const QRegularExpression failure(
        QStringLiteral("^(-?\\d+\\s*[-,]|ConfirmAnOrder:|Sum_|Error )"));
    return failure.match(text).hasMatch();
}

class Clerk
{
public:
    explicit Clerk(const ClerkRun &run) : m_run(run), m_random(run.seed) {}

    int run()
    {
        settings::setConfigRoot(m_run.configDir);
        m_data.setDialogs(&m_dialogs);
        m_data.Set_SysID(1);
        m_sys.Set_SysID(1);
        if (!m_data.OpenCon_Data() || !m_sys.OpenCon_SYS()) {
            say(QStringLiteral("FAIL the clerk could not connect"));
            return 2;
        }
        m_dialogs.conn = &m_data.connection();
        m_warehouse = long(value(QStringLiteral("SELECT min(WarehouseID) FROM tblWarehouse")));
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < qint64(m_run.seconds) * 1000) {
            m_dialogs.clear();
            bool threw = false;
            QString thrown;
            try {
                if (!step())
                    continue; // nothing to do on this pick
            } catch (const DataServerError &e) {
                threw = true;
                thrown = e.display();
            } catch (const std::exception &e) {
                threw = true;
                thrown = QString::fromUtf8(e.what());
            }
            ++m_ops;
            QStringList failures;
            if (threw)
                failures << thrown;
            for (const QString &t : m_dialogs.texts())
                if (isFailure(t))
                    failures << t;
            if (!failures.isEmpty()) {
                ++m_failed;
                say(QStringLiteral("FAIL ")
                    + failures.join(QStringLiteral(" | "))
                          .replace(QLatin1Char('\n'), QLatin1Char(' ')));
            } else if (!m_dialogs.texts().isEmpty()) {
                ++m_refused;
            }
        }
        say(QStringLiteral("RESULT ops=%1 refused=%2 failed=%3 intx=%4")
                .arg(m_ops)
                .arg(m_refused)
                .arg(m_failed)
                .arg(m_dialogs.inTransaction));
        return 0;
    }

private:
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

    qint64 value(const QString &sql, const QList<Variant> &params = {})
    {
        const Recordset r = m_data.connection().query(sql, params);
        return r.eof() ? 0 : r.Fields(0).toLong();
    }

    // A random open order (with a line when asked), 0 when there is none.
    long openOrder(bool withLine)
    {
        return long(value(QStringLiteral("SELECT o.OrderID FROM tblOrder o WHERE o.PickedUp = 0 "
                                         "AND o.Void = 0 AND ($1 = 0 OR EXISTS (SELECT 1 FROM "
                                         "tblOrderDet d WHERE d.OrderID = o.OrderID)) "
                                         "ORDER BY random() LIMIT 1"),
                          {qint64(withLine ? 1 : 0)}));
    }

    std::unique_ptr<desk::orders::line::OrderDetLogic> lineForm(long orderID,
                                                                const Variant &selected)
    {
        desk::orders::line::OrderDetLogic::Services s;
        s.common = common();
        auto form = std::make_unique<desk::orders::line::OrderDetLogic>(s);
        form->PassSelected = selected;
        form->PassSelectedOrder = Variant(qint64(orderID));
        form->PassSelectedWarehouse = Variant(QString::number(m_warehouse));
        if (!form->Pop_frmForm())
            return nullptr;
        // Confirmed meanwhile: a change now would ask for its reason, which no clerk here gives.
        if (value(QStringLiteral("SELECT PickedUp FROM tblOrder WHERE OrderID = $1"),
                  {qint64(orderID)})
            != 0)
            return nullptr;
        return form;
    }

    desk::orders::OrderWorkflow::Services workflow()
    {
        desk::orders::OrderWorkflow::Services s;
        s.common = common();
        s.checkPermission = [](const QString &) { return true; };
        s.runReport = [](const QString &, const QString &, int) { return true; };
        return s;
    }

    int pick(int below) { return int(m_random.bounded(below)); }

    // One operation, as a clerk would do it; false when there was nothing to do it on.
    bool step()
    {
        const int roll = pick(100);
        if (roll < 35) { // a new line
            const long order = openOrder(false);
            if (order == 0)
                return false;
            auto form = lineForm(order, Variant(QStringLiteral("NewOrderDet")));
            if (!form)
                return true;
            if (!form->enterProduct(QStringLiteral("P%1").arg(1 + pick(3))))
                return true;
            form->box.quantity = QString::number(1 + pick(6));
            form->changed();
            form->SaveOrderDet();
            return true;
        }
        if (roll < 70) { // a line changed or deleted
            const long order = openOrder(true);
            if (order == 0)
                return false;
            const long line = long(value(QStringLiteral("SELECT OrderDetID FROM tblOrderDet "
                                                        "WHERE OrderID = $1 ORDER BY random() "
                                                        "LIMIT 1"),
                                         {qint64(order)}));
            if (line == 0)
                return false;
            auto form = lineForm(order, Variant(qint64(line)));
            if (!form)
                return true;
            if (roll < 55) {
                form->box.quantity = QString::number(1 + pick(6));
                form->changed();
                form->SaveOrderDet();
            } else {
                m_dialogs.queueYes();
                form->DeleteOrderDet();
            }
            return true;
        }
        if (roll < 85) { // a confirmation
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
        if (roll < 88) { // a void
            const long order = openOrder(false);
            if (order == 0)
                return false;
            m_dialogs.queueYes();
            desk::orders::OrderWorkflow(workflow()).VoidOrder(order);
            return true;
        }
        // Stock comes in (or goes out again) by an adjustment of a product's free stock.
        const long product = long(value(QStringLiteral("SELECT ProductID FROM tblProduct WHERE "
                                                       "ProductRef = $1"),
                                        {QStringLiteral("P%1").arg(1 + pick(3))}));
        const long category =
            long(value(QStringLiteral("SELECT ProductCatID FROM tblProduct WHERE ProductID = $1"),
                       {qint64(product)}));
        long logID = 0, location = 0;
        long qty = pick(4) == 0 ? -2 : 5;
        double weight = double(qty);
        QString error;
        m_data.Master_Inv_Adj(m_warehouse, product, category, logID, location, 0,
                              QStringLiteral("ann"), QStringLiteral("99"), QStringLiteral("Soak"),
                              qty, weight, error, QDateTime::currentDateTime());
        return true;
    }

    ClerkRun m_run;
    QRandomGenerator m_random;
    ClerkDialogs m_dialogs;
    clsDataServer m_data;
    clsSYSServer m_sys;
    long m_warehouse = 0;
    int m_ops = 0, m_refused = 0, m_failed = 0;
};

} // namespace

int runClerk(const ClerkRun &run) { return Clerk(run).run(); }

QStringList clerkArguments(const ClerkRun &run)
{
    return {QStringLiteral("--clerk"),    QString::number(run.clerk), QStringLiteral("--seconds"),
            QString::number(run.seconds), QStringLiteral("--config"), run.configDir,
            QStringLiteral("--seed"),     QString::number(run.seed)};
}

bool parseClerkArguments(const QStringList &args, ClerkRun &run)
{
    const qsizetype at = args.indexOf(QStringLiteral("--clerk"));
    if (at < 0)
        return false;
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
