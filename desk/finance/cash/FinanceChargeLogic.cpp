#include "desk/finance/cash/FinanceChargeLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/numbers/BoxNumber.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <optional>

namespace quiv::desk::finance::cash {
namespace {

using Icon = Dialogs::Icon;
const QString kTitle = QStringLiteral("Generate Finance Charges");

} // namespace

FinanceChargeLogic::FinanceChargeLogic(FinanceChargeServices s) : m_s(std::move(s)) {}

PgConnection &FinanceChargeLogic::c() const { return m_s.data->connection(); }

void FinanceChargeLogic::Get_FCMiscCharge()
{
    // Made once: a concurrent first opening finds the row the other one made.
    const Recordset r = perform(c(), [&] {
        c().query(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('quiv FC misc charge'))"));
        Recordset found = c().query(QStringLiteral(
            "SELECT MiscChargeID, Rate FROM tblMiscCharge WHERE MiscChargeRef = 'FC' ORDER BY "
            "MiscChargeID LIMIT 1"));
        if (!found.eof())
            return found;
        return c().query(QStringLiteral(
            "INSERT INTO tblMiscCharge (MiscChargeRef, MiscChargeName, GLAcctID, CalcMethod, "
            "Rate, Comment) VALUES ('FC', 'Finance Charge', ' ', 'Fixed', 0, ' ') "
            "RETURNING MiscChargeID, NULL::double precision AS Rate"));
    });
    m_miscChargeID = long(r.Fields(0).toLong());
    m_defaultRate = r.Fields(1).isNull() ? QString() : r.Fields(1).toString();
}

Recordset FinanceChargeLogic::generated(const QDate &asOf)
{
    return c().query(QStringLiteral(
                         "SELECT tblAgency.AgencyRef, tblAgency.AgencyName, tblOrder.OrderID, "
                         "tblOrder.OrderRef, tblOrderMisc.MiscCost FROM (tblAgency INNER JOIN "
                         "tblOrder ON tblAgency.AgencyID = tblOrder.AgencyID) INNER JOIN "
                         "tblOrderMisc ON tblOrder.OrderID = tblOrderMisc.OrderID WHERE "
                         "right(tblOrder.OrderRef, 2) = 'FC' AND tblOrder.PickupDate = $1::date "
                         "ORDER BY tblOrder.OrderRef"),
                     {asOf});
}

bool FinanceChargeLogic::calculate(const QDate &asOf, const QString &rateText,
                                   const QString &minimumText, const QString &daysText,
                                   bool onExistingCharges, bool byDueDate)
{
    Dialogs &dlg = *m_s.dialogs;
    // Never NaN, infinity or an exponent: a rate of "nan" would charge every agency NaN.
    const std::optional<double> rate = numbers::rate(rateText, numbers::Sign::Any);
    const std::optional<double> minimum = numbers::money(minimumText, numbers::Sign::Any);
    const std::optional<double> days = numbers::quantity(daysText, numbers::Sign::Any);
    if (!rate || !minimum || !days) {
        dlg.inform(!rate      ? QStringLiteral("Please enter the percentage as a number!")
                   : !minimum ? QStringLiteral("Please enter the minimum charge as a number!")
                              : QStringLiteral("Please enter the days as a number!"),
                   kTitle, Icon::Warning);
        return false;
    }
    const QString dated =
        byDueDate ? QStringLiteral("COALESCE(tblOrder.InvoiceDue, tblOrder.PickupDate)")
                  : QStringLiteral("tblOrder.PickupDate");
    m_calculated = c().query(
        QStringLiteral("SELECT tblOrder.AgencyID, tblAgency.AgencyRef, tblAgency.AgencyName, "
                       "Sum(tblOrder.Balance) AS \"Net\", (CASE WHEN Sum(tblOrder.Balance) <= 0 "
                       "THEN 0 ELSE (CASE WHEN Sum(tblOrder.Balance) * $2::numeric < "
                       "$3::numeric THEN $3::numeric ELSE Sum(tblOrder.Balance) * $2::numeric "
                       "END) END) AS \"FinChg\" FROM tblOrder, tblAgency "
                       "WHERE tblOrder.AgencyID = tblAgency.AgencyID AND tblOrder.Balance <> 0 "
                       "AND tblAgency.LateCharge <> 0 AND tblOrder.PickedUp <> 0 "
                       "AND %1 <= $1::date %2"
                       "AND EXTRACT(EPOCH FROM ($1::date - %1)) / 86400 >= $4::numeric "
                       "GROUP BY tblOrder.AgencyID, tblAgency.AgencyRef, tblAgency.AgencyName "
                       "HAVING SUM(tblOrder.Balance) > 0 ORDER BY tblAgency.AgencyRef")
            .arg(dated, onExistingCharges
                            ? QString()
                            : QStringLiteral("AND right(tblOrder.OrderRef, 2) <> 'FC' ")),
        {asOf, rateText.trimmed(), minimumText.trimmed(), daysText.trimmed()});
    if (m_calculated.eof()) {
        dlg.inform(QStringLiteral("There are no Finance Charges to be made."), kTitle, Icon::None);
        return false;
    }
    // Said before the clerk is asked to write: a second run of the day charges these none.
    const QStringList charged = alreadyCharged(asOf);
    if (!charged.isEmpty())
        dlg.inform(QStringLiteral("Already charged for %1, so Print Regstr writes no finance "
                                  "charge for:\n- ")
                           .arg(asOf.toString(QStringLiteral("MM/dd/yyyy")))
                       + charged.join(QStringLiteral("\n- ")),
                   kTitle, Icon::Information);
    return true;
}

QStringList FinanceChargeLogic::alreadyCharged(const QDate &asOf)
{
    QStringList out;
    if (!m_calculated.isOpen() || m_calculated.RecordCount() == 0)
        return out;
    QSet<qint64> calculated;
    const int col = m_calculated.fieldIndex(QStringLiteral("AgencyID"));
    for (int row = 0; row < m_calculated.RecordCount(); ++row)
        calculated.insert(m_calculated.value(row, col).toLong());
    // The first charge of each agency for the day, as the generation finds it.
    Recordset earlier = c().query(
        QStringLiteral("SELECT DISTINCT ON (tblOrder.AgencyID) tblOrder.AgencyID, "
                       "tblAgency.AgencyRef, tblAgency.AgencyName, tblOrder.OrderRef FROM tblOrder "
                       "JOIN tblAgency ON tblAgency.AgencyID = tblOrder.AgencyID WHERE "
                       "tblOrder.PickupDate::date = $1::date AND right(tblOrder.OrderRef, 2) = "
                       "'FC' ORDER BY tblOrder.AgencyID, tblOrder.OrderID"),
        {asOf});
    for (; !earlier.eof(); earlier.MoveNext())
        if (calculated.contains(earlier.Fields(0).toLong()))
            out << earlier.Fields(1).toString() + QLatin1Char(' ') + earlier.Fields(2).toString()
                       + QStringLiteral(" (order %1)").arg(earlier.Fields(3).toString());
    return out;
}

int FinanceChargeLogic::Generate_FinanceCharges(const QDate &asOf)
{
    int written = 0;
    m_skipped.clear();
    if (m_miscChargeID == 0)
        Get_FCMiscCharge();
    Recordset row = m_calculated;
    if (!row.isOpen() || row.RecordCount() == 0)
        return 0;
    // The number after which finance charges go on when references are typed by hand: the
    // greatest one as a number ("10FC" after "9FC", which text order would put first).
    qint64 fallback = c().query(QStringLiteral(
                                    "SELECT COALESCE(MAX(NULLIF(substring(OrderRef FROM "
                                    "'^[0-9]+'), '')::numeric), 0) FROM tblOrder "
                                    "WHERE right(OrderRef, 2) = 'FC'"))
                          .Fields(0)
                          .toLong();
    static const QRegularExpression leading(QStringLiteral("^\\s*([0-9]+)"));
    const QString day = asOf.toString(QStringLiteral("MM/dd/yyyy"));
    for (row.MoveFirst(); !row.eof(); row.MoveNext()) {
        const long agency = long(row.Fields(QStringLiteral("AgencyID")).toLong());
        const Variant charge = row.Fields(QStringLiteral("FinChg"));
        const Variant net = row.Fields(QStringLiteral("Net"));
        const QString who = row.Fields(QStringLiteral("AgencyRef")).toString() + QLatin1Char(' ')
                            + row.Fields(QStringLiteral("AgencyName")).toString();
        try {
            // Every row draws its number, also one that then writes nothing; the counter is
            // taken in a statement of its own.
            Variant drawn;
            m_s.data->Get_NewRef(QStringLiteral("ORDER"), drawn);
            QString number = drawn.toString().trimmed();
            const QRegularExpressionMatch m = leading.match(number);
            const bool counted = m.hasMatch() && m.captured(1).toLongLong() != 0;
            if (!counted)
                number = QString::number(++fallback);
            if (grants::moneyOf(charge) == 0 || grants::moneyOf(net) <= 0) {
                m_skipped << who + QStringLiteral(": the charge is 0");
                continue;
            }
            const QString existing = perform(c(), [&]() -> QString {
                // The agency and its parent first, in key order, as every writer locks them.
                c().query(QStringLiteral("SELECT AgencyID FROM tblAgency WHERE AgencyID = $1 OR "
                                         "AgencyID = (SELECT ParentAgencyID FROM tblAgency WHERE "
                                         "AgencyID = $1) ORDER BY AgencyID FOR NO KEY UPDATE"),
                          {qint64(agency)});
                // One charge per agency and day, however many runs or workstations.
                const Recordset earlier = c().query(
                    QStringLiteral("SELECT OrderRef FROM tblOrder WHERE AgencyID = $1 AND "
                                   "PickupDate::date = $2::date AND right(OrderRef, 2) = 'FC' "
                                   "ORDER BY OrderID LIMIT 1"),
                    {qint64(agency), asOf});
                if (!earlier.eof())
                    return earlier.Fields(0).toString();
                QString ref = number;
                if (!counted) {
                    // Two workstations numbering by hand never take the same number.
                    c().query(QStringLiteral("SELECT pg_advisory_xact_lock(hashtext("
                                             "current_schema() || ':FCOrderRef'))"));
                    const qint64 taken =
                        c().query(QStringLiteral("SELECT COALESCE(MAX(NULLIF(substring(OrderRef "
                                                 "FROM '^[0-9]+'), '')::numeric), 0) FROM "
                                                 "tblOrder WHERE right(OrderRef, 2) = 'FC'"))
                            .Fields(0)
                            .toLong();
                    ref = QString::number(std::max(number.toLongLong(), taken + 1));
                }
                ref += QStringLiteral("FC");
                const long orderID = long(
                    c().query(
                           QStringLiteral(
                               "INSERT INTO tblOrder (OrderRef, EnteredBy, EnteredDate, "
                               "WarehouseID, AgencyID, ContactName, PickedUp, PickupDate, Void, "
                               "Complete, BillToAgencyID, Balance, InvoiceDue, DiscountDue, "
                               "DiscAmount, PostedARTrans, ShipViaID, SumMiscCost, PostToGLDate, "
                               "ReviewedDate, ReleasedDate, PickedCompleteDate, ConfirmedDate, "
                               "SelectedDate, DeliveredPUDate, ReviewedBy, ReleasedBy, "
                               "PickedCompleteBy, ConfirmedBy, SelectedBy, DeliveredPUBy, "
                               "EntryComplete, OrderType) VALUES ($1, $2, $3::date, $4, $5, "
                               "'Finance Charge', 1, $3::date, 0, 0, $5, round($6::numeric, 2), "
                               "$3::date, $3::date, 0, 0, '**NONE**', round($6::numeric, 2), "
                               "$3::date, $3::date, $3::date, $3::date, $3::date, $3::date, "
                               "$3::date, $2, $2, $2, $2, $2, $2, 1, 'Order') "
                               "RETURNING OrderID"),
                           {ref, m_s.userName, asOf, qint64(m_s.warehouseID), qint64(agency),
                            charge.toString()})
                        .Fields(0)
                        .toLong());
                c().execute(QStringLiteral("INSERT INTO tblOrderMisc (OrderID, LineID, "
                                           "MiscChargeID, Quantity, MiscRate, MiscCost, "
                                           "OrderMiscRef, NetForFC, PostedMiscCost) VALUES ($1, "
                                           "1, $2, 1, $3::numeric, $3::numeric, $4, $5::numeric, "
                                           "0)"),
                            {qint64(orderID), qint64(m_miscChargeID), charge.toString(), ref,
                             net.toString()});
                m_s.data->Update_Sum_OrderDet(orderID);
                if (!counted)
                    fallback = std::max(fallback, ref.chopped(2).toLongLong());
                return {};
            });
            if (existing.isEmpty())
                ++written;
            else
                m_skipped << who
                                 + QStringLiteral(": already charged for %1 (order %2)")
                                       .arg(day, existing);
        } catch (const DataServerError &e) {
            m_s.dialogs->inform(e.display(), {}, Icon::None);
            break;
        }
    }
    if (!m_skipped.isEmpty())
        m_s.dialogs->inform(QStringLiteral("No finance charge was written for:\n- ")
                                + m_skipped.join(QStringLiteral("\n- ")),
                            kTitle, Icon::Information);
    return written;
}

} // namespace quiv::desk::finance::cash
