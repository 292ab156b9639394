#pragma once

#include "dataserver/Recordset.h"
#include "dataserver/ServersFwd.h"
#include "desk/finance/cash/CashDesk.h"
#include "platform/money/Money.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace quiv::desk::finance::cash {

struct FinanceChargeServices : CashDesk
{
    // How many agencies one transaction charges: their checks, orders and balances with a few
    // statements for all of them. 1 charges them one after the other.
    int agenciesPerSlice = 100;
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

    // One order with its finance-charge line per calculated agency, the agencies charged in
    // slices of agenciesPerSlice, each slice in one transaction. Every row draws an order
    // number, also one that writes nothing; a number the counter does not give (references
    // typed by hand) goes on after the greatest finance-charge one. An agency whose charge is 0,
    // or that already has a finance charge dated `asOf`, gets none, and the clerk is told which
    // and why. A slice that fails is charged again agency by agency, so that the run stops at
    // the agency that fails with those before it charged. The number of orders written.
    int Generate_FinanceCharges(const QDate &asOf);
    // The agencies of the last generation that got no order, each with why.
    const QStringList &skipped() const { return m_skipped; }

private:
    PgConnection &c() const;

    // A calculated row on its way to an order: its number drawn, and its reference once known.
    struct Charge
    {
        long agency = 0;
        Variant charge, net;
        QString who;
        QString number; // the drawn number, or the next after the greatest one typed by hand
        bool counted = false;
        bool nothingDue = false; // a charge of 0: no order
    };
    // The numbers of `part` drawn in one go, each row's number and whether it is due; false
    // with the error shown when no number could be drawn.
    bool drawNumbers(QList<Charge> &part);
    // Charges the due rows of `part` in one transaction; each row's outcome in `why` (empty:
    // charged). Raises, writing nothing, when a statement fails.
    void chargeSlice(const QList<Charge> &part, const QDate &asOf, QStringList &why);
    // Charges one row in a transaction of its own; empty, or why it was passed over.
    QString chargeOne(const Charge &row, const QDate &asOf);
    // The greatest finance-charge number typed by hand so far.
    qint64 greatestTypedNumber();

    FinanceChargeServices m_s;
    long m_miscChargeID = 0;
    QString m_defaultRate;
    Recordset m_calculated;
    QStringList m_skipped;
    std::optional<qint64> m_fallback; // the last number given by hand in this generation
};

} // namespace quiv::desk::finance::cash
