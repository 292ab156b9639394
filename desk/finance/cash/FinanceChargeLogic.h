#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/grants/GrantMoney.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace quiv {
class clsDataServer;
class Dialogs;
class PgConnection;
} // namespace quiv

namespace quiv::desk::finance::cash {

struct FinanceChargeServices
{
    clsDataServer *data = nullptr;
    Dialogs *dialogs = nullptr;
    QString userName;
    long warehouseID = 0;
};

// The Finance Charges form without its widgets: calculates one charge per agency from the
// balances of its old picked-up orders and turns the charges into finance-charge orders.
class FinanceChargeLogic
{
public:
    explicit FinanceChargeLogic(FinanceChargeServices s);
    Dialogs &dialogs() const { return *m_s.dialogs; }

    // Finds or makes the misc charge "FC"; its key and default rate.
    void Get_FCMiscCharge();
    long miscChargeID() const { return m_miscChargeID; }
    QString defaultRate() const { return m_defaultRate; }

    // The finance-charge orders of a pickup day: AgencyRef, AgencyName, OrderID, OrderRef,
    // MiscCost.
    Recordset generated(const QDate &asOf);

    // The charges of a run: AgencyID, AgencyRef, AgencyName, Net, FinChg. The rate, minimum and
    // days are typed numbers; false with a message when one is not a number or nothing is due.
    // Agencies charged already for `asOf` are named at once, since a generation skips them.
    bool calculate(const QDate &asOf, const QString &rate, const QString &minimum,
                   const QString &days, bool onExistingCharges, bool byDueDate);
    const Recordset &calculated() const { return m_calculated; }
    // The agencies of the last calculation that already have a finance charge dated `asOf`,
    // each with the order that charged it; a generation writes them none.
    QStringList alreadyCharged(const QDate &asOf);

    // One order with its finance-charge line per calculated agency, each in one transaction.
    // Every row draws an order number, also one that writes nothing; a number the counter does
    // not give (references typed by hand) goes on after the greatest finance-charge one. An
    // agency whose charge is 0, or that already has a finance charge dated `asOf`, gets none,
    // and the clerk is told which and why. The number of orders written.
    int Generate_FinanceCharges(const QDate &asOf);
    // The agencies of the last generation that got no order, each with why.
    const QStringList &skipped() const { return m_skipped; }

private:
    PgConnection &c() const;

    FinanceChargeServices m_s;
    long m_miscChargeID = 0;
    QString m_defaultRate;
    Recordset m_calculated;
    QStringList m_skipped;
};

} // namespace quiv::desk::finance::cash
