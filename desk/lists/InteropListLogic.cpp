#include "desk/lists/InteropListLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/shell/ContextCommands.h"
#include "desk/shell/Globals.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace quiv::desk::lists {

FollowUpParty &followUpParty()
{
    static FollowUpParty party;
    return party;
}

InteropServices interopServicesFromGlobals()
{
    InteropServices s;
    static_cast<SearchServices &>(s) = searchServicesFromGlobals();
    s.interopFilter = [](const QString &condition) { g().gInteropFilter = condition; };
    s.interopMenuStrip = [](const QString &key) { InteropMenuStrip(key); };
    s.followUpParty = [](long party, const QString &listKey) {
        followUpParty() = {party, listKey};
    };
    s.stripItems = [](const QString &listKey, const QString &keyColumn) {
        return interopStripItems(listKey, keyColumn);
    };
    return s;
}

InteropListLogic::InteropListLogic(InteropServices services)
    : SearchLogic(services), m_is(std::move(services))
{
    m_tellNoForm = true;
}

QString InteropListLogic::filterCondition(const QString &keyColumn, const QList<long> &keys)
{
    // Only a plain column name goes into the condition; the keys are written as numbers.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (keys.isEmpty() || !plain.match(keyColumn).hasMatch())
        return {};
    // The statements that take the condition join the listed table to its detail tables, which
    // carry the same key column: named alone it would be ambiguous there.
    QString column = keyColumn;
    if (column.size() > 2 && column.endsWith(QLatin1String("ID"), Qt::CaseInsensitive))
        column = QStringLiteral("tbl") + column.chopped(2) + QLatin1Char('.') + column;
    QStringList numbers;
    numbers.reserve(keys.size());
    for (const long k : keys)
        numbers << QString::number(k);
    return column + QStringLiteral(" IN (") + numbers.join(QLatin1Char(',')) + QLatin1Char(')');
}

void InteropListLogic::rowReported(long key, int index, int band)
{
    PassInteropID = key;
    interopIndex = index;
    interopBand = band;
    if (m_is.selectedID)
        m_is.selectedID(key);
}

void InteropListLogic::stripOpened(long rowKey, const QString &filter)
{
    if (m_is.interopFilter)
        m_is.interopFilter(filter);
    if (m_is.selectedID)
        m_is.selectedID(rowKey);
    PassInteropID = rowKey;
    // Every list, so that a reminder started from the strip belongs to the row's party.
    if (m_is.followUpParty)
        m_is.followUpParty(rowKey, PassName);
}

void InteropListLogic::menuStripClick(const QString &key, long rowKey, const QString &filter)
{
    stripOpened(rowKey, filter);
    if (m_is.interopMenuStrip)
        m_is.interopMenuStrip(key);
}

int InteropListLogic::applyMembershipFee(double fee, const QList<long> &agencies)
{
    if (agencies.isEmpty())
        return 0;
    const double amount = std::round(fee * 100.0) / 100.0;
    clsDataServer &data = m_is.dataServer();
    PgConnection &c = data.connection();
    // All agencies or none: a run that stops half-way would charge some agencies and leave
    // no way to tell which.
    Transaction tx(c);
    Recordset charge = c.query(QStringLiteral("SELECT MiscChargeID FROM tblMiscCharge "
                                              "WHERE MiscChargeRef = 'MEMFEE'"));
    if (charge.eof())
        throw DataServerError(err::InvalidProcedureCall, QStringLiteral("Apply_MembershipFee"),
                              QStringLiteral("There is no misc charge \"MEMFEE\"."));
    const Variant chargeID = charge.Fields(0);
    Recordset settings = c.query(QStringLiteral("SELECT CRDMAsSuffix FROM tblFoodBank LIMIT 1"));
    const bool suffix = !settings.eof() && settings.Fields(0).toLong() != 0;
    const QString user = m_is.userName;
    int written = 0;
    for (const long agency : agencies) {
        Variant ref;
        if (!data.Get_NewRef(QStringLiteral("ORDER"), ref))
            throw DataServerError(err::InvalidProcedureCall, QStringLiteral("Apply_MembershipFee"),
                                  QStringLiteral("No new order reference."));
        const QString number = ref.toString();
        const QString orderRef =
            suffix ? number + QStringLiteral("MF") : QStringLiteral("MF") + number;
        const QDateTime now = QDateTime::currentDateTime();
        Recordset order = c.query(
            QStringLiteral(
                "INSERT INTO tblOrder (OrderRef, EnteredBy, EnteredDate, WarehouseID, AgencyID, "
                "ContactName, PickedUp, PickUpDate, Void, Complete, BillToAgencyID, Balance, "
                "InvoiceDue, DiscountDue, DiscAmount, PostedARTrans, ShipViaID, SumMiscCost, "
                "PostToGLDate, ReviewedDate, ReleasedDate, PickedCompleteDate, ConfirmedDate, "
                "SelectedDate, DeliveredPUDate, ReviewedBy, ReleasedBy, PickedCompleteBy, "
                "ConfirmedBy, SelectedBy, DeliveredPUBy, EntryComplete, OrderType) VALUES "
                "($1, $2, $3, $4, $5, 'Membership Fee', 1, $3, 0, 0, $5, $6, $3, $3, 0, 0, "
                "'**NONE**', $6, $3, $3, $3, $3, $3, $3, $7, $2, $2, $2, $2, $2, $2, 1, 'Order') "
                "RETURNING OrderID"),
            {orderRef, user, now, qint64(m_is.warehouseID), qint64(agency), amount,
             QDateTime(now.date(), QTime(0, 0))});
        const long orderID = order.Fields(0).toLong();
        c.execute(QStringLiteral("INSERT INTO tblOrderMisc (OrderID, LineID, MiscChargeID, "
                                 "Quantity, MiscRate, MiscCost, OrderMiscRef, NetForFC, "
                                 "PostedMiscCost) VALUES ($1, $2, $3, 1, $4, $4, $5, 0, 0)"),
                  {qint64(orderID), qint64(data.Get_OrderLines(qint64(orderID)) + 1), chargeID,
                   amount, QStringLiteral("MF") + number});
        if (!data.Update_Sum_OrderMisc(orderID))
            throw DataServerError(err::InvalidProcedureCall, QStringLiteral("Apply_MembershipFee"),
                                  QStringLiteral("The order's charges could not be summed."));
        ++written;
    }
    tx.commit();
    return written;
}

} // namespace quiv::desk::lists
