/*
 * Keeps the state behind applying one grant to one order line or misc charge, and builds the SQL
 * for the two grids from which the clerk picks. Pop_frmForm() must run first, because the order,
 * agency, pickup day and type it stores steer both queries and the save. The choose methods then
 * record a target and a grant in the draft, and SaveOrderGrant() checks the draft before passing
 * it to the data server. RemoveAll() works on the whole order and ignores the draft.
 */
#include "desk/finance/grants/OrderGrantLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/GrantReversal.h"
#include "dataserver/PgConnection.h"
#include "dataserver/SqlLiteral.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/grants/GrantApplication.h"
#include "desk/common/Access.h"
#include "desk/common/SqlText.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/money/Money.h"

namespace quiv::desk::finance::grants {

using Icon = Dialogs::Icon;

// Returns false when the order is not on file; by then the order id and type are already replaced,
// while the agency, header and entry boxes are untouched. On success the target and grant ids go
// to 0, which SaveOrderGrant() reads as nothing chosen. The cost type in covers is not reset here.
bool OrderGrantLogic::Pop_frmForm(long orderID, const QString &type)
{
    m_orderID = orderID;
    m_type = type;
    const Recordset o = m_s.dataServer().connection().query(
        QStringLiteral("SELECT o.AgencyID, o.PickUpDate, o.OrderRef, a.AgencyRef, a.AgencyName "
                       "FROM tblOrder o LEFT JOIN tblAgency a ON a.AgencyID = o.AgencyID "
                       "WHERE o.OrderID = $1"),
        {qint64(orderID)});
    if (o.eof())
        return false;
    m_agencyID = long(o.Fields(QStringLiteral("AgencyID")).toLong());
    m_pickup = o.Fields(QStringLiteral("PickUpDate")).toDate();
    m_draft.header = {o.Fields(QStringLiteral("AgencyRef")).toString(),
                      o.Fields(QStringLiteral("AgencyName")).toString(),
                      o.Fields(QStringLiteral("OrderRef")).toString()};
    m_draft.txtFields = {};
    m_targetID = m_grantID = 0;
    m_available.reset();
    m_draft.coversEnabled = false;
    return true;
}

QString OrderGrantLogic::orderSource() const
{
    const QString k = sql::number(qint64(m_orderID));
    // The child band sums what was applied per line, grant and cost type: 10.00 and 5.00 of one
    // grant for the same cost type show as one row of 15.00, but stay two rows when the cost types
    // differ. The left joins keep a line whose product or category is missing.
    if (lines())
        return QStringLiteral(
                   "SHAPE {SELECT tblOrderDet.OrderDetID, tblOrderDet.OrderID, "
                   "tblProduct.ProductName, tblProductCat.ProductCatName, %2 AS \"Purchase Cost\", "
                   "%3 AS \"Service Fee\" FROM tblOrderDet LEFT JOIN tblProduct ON "
                   "tblProduct.ProductID = tblOrderDet.ProductID LEFT JOIN tblProductCat ON "
                   "tblProductCat.ProductCatID = tblOrderDet.ProductCatID WHERE "
                   "tblOrderDet.OrderID = %1 ORDER BY tblOrderDet.OrderDetID} AS OrderDet "
                   "APPEND ({SELECT a.OrderDetID, a.GrantID, tblGrant.GrantName, a.CostType, "
                   "SUM(a.Applied)::numeric(19,4) AS \"Applied\" FROM tblOrderDetGrant a JOIN "
                   "tblGrant ON tblGrant.GrantID = a.GrantID WHERE a.OrderID = %1 GROUP BY "
                   "a.OrderDetID, "
                   "a.GrantID, tblGrant.GrantName, a.CostType ORDER BY a.OrderDetID, "
                   "tblGrant.GrantName, a.CostType} AS Grants RELATE 'OrderDetID' TO "
                   "'OrderDetID') AS Grants")
            .arg(
                k,
                common::Cast_Money(QStringLiteral("tblOrderDet.SumPCost"), QStringLiteral("Money")),
                common::Cast_Money(QStringLiteral("tblOrderDet.SumSFee"), QStringLiteral("Money")));
    // Misc charges carry no cost type, so applied amounts are grouped by charge and grant alone.
    // The order is matched through tblOrderMisc, joined in for that purpose.
    return QStringLiteral(
               "SHAPE {SELECT tblOrderMisc.OrderMiscID, tblOrderMisc.OrderID, "
               "tblOrderMisc.MiscChargeID, tblMiscCharge.MiscChargeName, tblOrderMisc.Quantity, "
               "tblOrderMisc.MiscRate, tblOrderMisc.MiscCost FROM tblOrderMisc LEFT JOIN "
               "tblMiscCharge ON tblMiscCharge.MiscChargeID = tblOrderMisc.MiscChargeID WHERE "
               "tblOrderMisc.OrderID = %1 ORDER BY tblOrderMisc.OrderMiscID} AS OrderMisc "
               "APPEND ({SELECT a.OrderMiscID, a.GrantID, tblGrant.GrantName, "
               "SUM(a.Applied)::numeric(19,4) AS \"Applied\" FROM tblOrderMiscGrant a JOIN "
               "tblOrderMisc m ON m.OrderMiscID = "
               "a.OrderMiscID JOIN tblGrant ON tblGrant.GrantID = a.GrantID WHERE m.OrderID = %1 "
               "GROUP BY a.OrderMiscID, a.GrantID, tblGrant.GrantName ORDER BY a.OrderMiscID, "
               "tblGrant.GrantName} AS Grants RELATE 'OrderMiscID' TO 'OrderMiscID') AS Grants")
        .arg(k);
}

QString OrderGrantLogic::grantSQL() const
{
    // A grant that starts on the pickup day or ends on it is open; one that ended the day
    // before is not.
    const QDate day = m_pickup.isValid() ? m_pickup.date() : QDate::currentDate();
    // For a pickup on 10 March the bounds are 10 March 23:59 for the start and 9 March 23:59 for
    // the end. A grant expiring on 10 March at 00:00 is later than the second bound and is listed;
    // one expiring on 9 March at 00:00 is not.
    const QString until = sql::text(day.toString(Qt::ISODate) + QStringLiteral(" 23:59:00"));
    const QString from =
        sql::text(day.addDays(-1).toString(Qt::ISODate) + QStringLiteral(" 23:59:00"));
    // A pooled grant is judged by its own balance and dates, any other by those of the agency's
    // allotment row. The same expression serves the select list and the filter, so what is shown
    // is what was tested.
    auto chosen = [](const char *column) {
        return QStringLiteral("(CASE WHEN tblGrant.AgencyPooled <> 0 THEN tblGrant.%1 ELSE "
                              "tblGrantXAgency.%1 END)")
            .arg(QLatin1String(column));
    };
    // A zero or moderately negative balance still passes the filter, so an exhausted grant can be
    // listed. A NULL balance makes the comparison NULL and drops the row, whereas a NULL date
    // counts as an open end.
    return QStringLiteral(
               "SELECT tblGrantXAgency.AgencyID, tblGrant.GrantID, tblGrant.GrantRef, "
               "tblGrant.GrantName, %2 AS \"Balance\", %3 AS \"Effective\", %4 AS \"Expires\", "
               "tblGrant.CoversServiceFees, tblGrant.CoversCosts, tblGrant.CoversMiscCharges "
               "FROM tblGrant INNER JOIN tblGrantXAgency ON tblGrant.GrantID = "
               "tblGrantXAgency.GrantID WHERE tblGrantXAgency.AgencyID = %1 AND "
               "tblGrant.Active <> 0 AND tblGrantXAgency.Eligible <> 0 AND %2 > -99999.99 AND "
               "(%3 IS NULL OR %3 <= %5::timestamp) AND (%4 IS NULL OR %4 >= %6::timestamp) "
               "ORDER BY tblGrant.FirstPriority, tblGrant.GrantRef")
        .arg(sql::number(qint64(m_agencyID)), chosen("Balance"), chosen("Effective"),
             chosen("Expires"), until, from);
}

// Clearing the grant and its amount keeps an entry made for the previous target from being saved
// against this one. The cost type stays and its list is opened for choice; a misc charge shows no
// fee.
void OrderGrantLogic::chooseTarget(long id, const QString &name, const QString &category,
                                   const Variant &cost, const Variant &fee)
{
    m_targetID = id;
    m_draft.txtFields[kTargetName] = name;
    m_draft.txtFields[kTargetCategory] = category;
    m_draft.txtFields[kTargetCost] = cost.toMoney().shown();
    m_draft.txtFields[kTargetFee] = lines() ? fee.toMoney().shown() : QString();
    m_draft.txtFields[kGrantName].clear();
    m_draft.txtFields[kGrantAmount].clear();
    m_grantID = 0;
    m_available.reset();
    m_draft.coversEnabled = true;
}

// The limit for the later check is the grant's remaining balance, not the amount already applied.
// The cost type is locked, since it belongs to the applied row that was picked.
void OrderGrantLogic::chooseApplied(long grantID, const QString &grantName, const Variant &applied,
                                    const QString &costType, const Variant &balance)
{
    m_grantID = grantID;
    m_draft.txtFields[kGrantName] = grantName;
    // A grant no longer listed has no balance here; the save reads it again in any case.
    if (balance.isNull() || balance.isEmpty())
        m_available.reset();
    else
        m_available = balance.toMoney();
    m_draft.txtFields[kGrantAmount] = applied.toMoney().shown();
    if (lines())
        m_draft.covers = costType;
    m_draft.coversEnabled = false;
}

// The amount already typed is kept and will be measured against this grant's balance when saved.
void OrderGrantLogic::chooseGrant(long grantID, const QString &grantName, const Variant &balance)
{
    m_grantID = grantID;
    m_draft.txtFields[kGrantName] = grantName;
    m_available = balance.toMoney();
}

// Checks run from the cheapest to the data server's own, and the first that fails ends the save
// with its message. The focus is reset at the start so that a refusal from an earlier try does not
// linger.
bool OrderGrantLogic::SaveOrderGrant()
{
    m_focus = kNoFocus;
    // Resets the pointer before the message opens and returns false, so a check can return its
    // result directly.
    auto refuse = [&](const QString &text, Icon icon, int box) {
        m_s.setPointer(false);
        dlg().inform(text, {}, icon);
        m_focus = box;
        return false;
    };
    m_s.setPointer(true);
    if (m_draft.txtFields[kGrantAmount].trimmed().isEmpty())
        return refuse(QStringLiteral("Amount cannot be blank!"), Icon::Warning, kGrantAmount);
    if (m_draft.txtFields[kTargetName].isEmpty() || m_targetID == 0 || m_grantID == 0)
        return refuse(QStringLiteral("Unable to save. Either no Order Detail or no Grant "
                                     "selected!"),
                      Icon::Warning, kGrantAmount);
    if (lines() && m_draft.covers.isEmpty())
        return refuse(QStringLiteral("Must have a cost type"), Icon::Warning, kCoversFocus);
    const std::optional<Money> amount = Money::parse(m_draft.txtFields[kGrantAmount]);
    if (!amount)
        return refuse(QStringLiteral("Amount must be a number!"), Icon::Warning, kGrantAmount);
    // The limit itself may be applied: with 100.00 available, 100.00 passes and 100.01 is refused.
    // With no known balance the check is skipped and the decision is left to applyManually().
    if (m_available && *amount > *m_available)
        return refuse(QStringLiteral("You cannot apply more than available!"), Icon::Warning,
                      kGrantAmount);
    quiv::grants::ManualRefusal refused;
    try {
        refused = quiv::grants::applyManually(
            m_s.dataServer(),
            {m_orderID, m_agencyID, m_targetID, !lines(), m_grantID, m_draft.covers, *amount},
            {m_s.userName, nowLocal()});
    } catch (const DataServerError &e) {
        m_s.setPointer(false);
        showError(dlg(), e, Joiner::Quote);
        return false;
    }
    // An empty text means the grant was applied. Otherwise a warning sends the focus to box 5,
    // kGrantAmount, and a plain notice leaves it alone with -1, kNoFocus.
    if (!refused.text.isEmpty())
        return refuse(refused.text, refused.warning ? Icon::Warning : Icon::Information,
                      refused.warning ? 5 : -1);
    m_s.setPointer(false);
    return true;
}

bool OrderGrantLogic::RemoveAll()
{
    if (!dlg().askYesNo(QStringLiteral("Do you want to remove all grants from this order?")))
        return false;
    m_s.setPointer(true);
    try {
        clsDataServer &ds = m_s.dataServer();
        const Recordset bank =
            ds.connection().query(QStringLiteral("SELECT GrantPostDate FROM tblFoodbank LIMIT 1"));
        // The comparison ignores case; a missing settings row or a different text gives false.
        const bool onPickup =
            !bank.eof()
            && bank.Fields(0).toString().compare(QStringLiteral("PickupDate"), Qt::CaseInsensitive)
                   == 0;
        perform(ds.connection(),
                [&] { reverseOrderGrants(ds, m_orderID, 0, m_s.userName, onPickup, nowLocal()); });
    } catch (const DataServerError &e) {
        m_s.setPointer(false);
        showError(dlg(), e);
        return false;
    }
    m_s.setPointer(false);
    return true;
}

// The type is part of the name, so lines and misc charges keep separate layouts: type "OrderDet"
// gives frmOrderGrantOrderDet.ugd.
QString OrderGrantLogic::layoutFile() const
{
    return common::Get_UserFolder(m_s.userName) + QStringLiteral("/frmOrderGrant") + m_type
           + QStringLiteral(".ugd");
}

} // namespace quiv::desk::finance::grants
