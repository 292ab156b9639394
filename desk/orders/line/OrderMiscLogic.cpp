#include "desk/orders/line/OrderMiscLogic.h"

#include "dataserver/DataServerError.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "desk/orders/line/OrderDetLogic.h"
#include "platform/dialogs/Dialogs.h"

#include <QLocale>

#include <cmath>
#include <optional>

namespace quiv::desk::orders::line {

using common::EditMode;

namespace {

std::optional<double> number(const QString &text)
{
    bool ok = false;
    double v = text.trimmed().toDouble(&ok);
    if (!ok)
        v = QLocale::system().toDouble(text.trimmed(), &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

long whole(double v) { return long(std::nearbyint(v)); }

} // namespace

OrderMiscLogic::OrderMiscLogic(Services services) : s(std::move(services))
{
    editMode = EditMode::AddNew;
}

long OrderMiscLogic::key() const
{
    return rstOrderMisc.isOpen() && !rstOrderMisc.eof() ? long(rstOrderMisc["OrderMiscID"].toLong())
                                                        : 0;
}

Recordset OrderMiscLogic::charges()
{
    return s.common.dataServer().connection().query(
        QStringLiteral("SELECT MiscChargeID, COALESCE(MiscChargeRef, '') || ' - ' || "
                       "COALESCE(MiscChargeName, '') AS Charge FROM tblMiscCharge "
                       "ORDER BY MiscChargeID"));
}

bool OrderMiscLogic::Pop_frmForm()
{
    if (PassSelected.toString() == QStringLiteral("NewOrderMisc")) {
        AddNewOrderMisc();
        return true;
    }
    rstOrderMisc = s.common.dataServer().connection().query(
        QStringLiteral("SELECT * FROM tblOrderMisc WHERE OrderMiscID = $1"),
        {qint64(PassSelected.toLong())});
    editMode = EditMode::Update;
    ShowOrderMisc();
    return true;
}

void OrderMiscLogic::AddNewOrderMisc()
{
    rstOrderMisc = Recordset();
    editMode = EditMode::AddNew;
    ShowOrderMisc();
}

void OrderMiscLogic::ShowOrderMisc()
{
    const Boxes header = box;
    box = Boxes();
    box.agencyRef = header.agencyRef;
    box.agencyName = header.agencyName;
    box.orderRef = header.orderRef;
    m_shown = Recordset();
    if (editMode != EditMode::AddNew && key() != 0) {
        const Recordset &m = rstOrderMisc;
        box.chargeID = long(m["MiscChargeID"].toLong());
        SelectMiscCharge();
        box.quantity = QString::number(m["Quantity"].toDouble(), 'g', 15);
        box.rate = QString::number(m["MiscRate"].toDouble(), 'f', 2);
        box.total = QString::number(m["MiscCost"].toDouble(), 'f', 2);
        m_shown = rstOrderMisc;
        m_shownAt = QDateTime::currentDateTime();
        const Recordset o = s.common.dataServer().connection().query(
            QStringLiteral("SELECT PickedUp FROM tblOrder WHERE OrderID = $1"),
            {qint64(orderID())});
        if (!o.eof() && o.Fields(0).toLong() != 0)
            box.deleteEnabled = false;
    }
    booChanged = false;
}

void OrderMiscLogic::SelectMiscCharge()
{
    PgConnection &c = s.common.dataServer().connection();
    try {
        if (orderStatus.startsWith(QStringLiteral("Credit Memo"))) {
            const Recordset r = c.query(
                QStringLiteral("SELECT m.Quantity FROM tblOrderMisc m JOIN tblOrder o ON "
                               "o.OrderID = m.OrderID WHERE o.OrderRef = $1 AND m.MiscChargeID = "
                               "$2 ORDER BY m.OrderMiscID"),
                {orderStatus.mid(16), qint64(box.chargeID)});
            if (r.eof()) {
                s.common.dlg().inform(
                    QStringLiteral("This charge is not on the order you are trying to credit!"));
                return;
            }
            box.quantity = QString::number(-r.Fields(0).toDouble(), 'g', 15);
        }
        const Recordset ch = c.query(QStringLiteral("SELECT Rate, CalcMethod FROM tblMiscCharge "
                                                    "WHERE MiscChargeID = $1"),
                                     {qint64(box.chargeID)});
        if (ch.eof())
            return;
        box.rate = QString::number(ch["Rate"].toDouble(), 'f', 2);
        box.method = ch["CalcMethod"].toString();
        box.rateCaption = box.method == QStringLiteral("Percent") ? QStringLiteral("Percent")
                                                                  : QStringLiteral("Rate");
        CalcMiscCost();
    } catch (const DataServerError &) {}
}

void OrderMiscLogic::CalcMiscCost()
{
    const QString method = box.method.toUpper();
    const auto rate = number(box.rate);
    if (method == QStringLiteral("WEIGHT")) {
        if (!rate)
            return;
        const Recordset o = s.common.dataServer().connection().query(
            QStringLiteral("SELECT COALESCE(SumWeight, 0) FROM tblOrder WHERE OrderID = $1"),
            {qint64(orderID())});
        const long weight = o.eof() ? 0 : whole(o.Fields(0).toDouble());
        box.quantity = QString::number(weight);
        box.total = QString::number(miscCost(box.method, double(weight), *rate), 'f', 2);
        return;
    }
    if (method != QStringLiteral("FIXED") && method != QStringLiteral("PERCENT"))
        return;
    const auto quantity = number(box.quantity);
    if (!quantity || !rate)
        return;
    box.total = QString::number(miscCost(box.method, double(whole(*quantity)), *rate), 'f', 2);
}

bool OrderMiscLogic::SaveOrderMisc()
{
    Dialogs &dlg = s.common.dlg();
    const auto quantity = number(box.quantity);
    if (!quantity) {
        dlg.inform(QStringLiteral("Quantity must be numeric!"));
        box.quantity = QStringLiteral("0");
        return false;
    }
    const auto rate = number(box.rate);
    if (!rate) {
        dlg.inform(QStringLiteral("Rate must be numeric!"));
        box.rate = QStringLiteral("0.00");
        return false;
    }
    // A line without a charge would have no method and no total.
    if (box.chargeID == 0) {
        dlg.inform(QStringLiteral("Select a Misc Charge first!"));
        return false;
    }
    if (std::abs(*quantity) > 2147483647.0) {
        dlg.inform(QStringLiteral("Quantity must be numeric!"));
        return false;
    }
    CalcMiscCost();
    clsDataServer &ds = s.common.dataServer();
    PgConnection &c = ds.connection();
    const bool addNew = editMode == EditMode::AddNew || key() == 0;
    if (!addNew) {
        const Variant applied =
            c.query(QStringLiteral("SELECT SUM(Applied) FROM tblOrderMiscGrant WHERE "
                                   "OrderMiscID = $1"),
                    {qint64(key())})
                .Fields(0);
        if (!applied.isNull() && applied.toDouble() > 0) {
            dlg.inform(QStringLiteral("This Misc Charge has Grants allocated. Delete the Grants "
                                      "first!"));
            return false;
        }
    }
    s.common.setPointer(true);
    const double total = number(box.total).value_or(0.0);
    long newKey = key();
    perform(c, [&] {
        // Saves of one order's lines queue on the order's row: numbering and sums stay whole.
        c.query(QStringLiteral("SELECT 1 FROM tblOrder WHERE OrderID = $1 FOR UPDATE"),
                {qint64(orderID())});
        if (addNew) {
            newKey = long(
                c.query(QStringLiteral("INSERT INTO tblOrderMisc (OrderID, LineID, MiscChargeID, "
                                       "Quantity, MiscRate, MiscCost) SELECT $1, GREATEST("
                                       "COALESCE((SELECT MAX(LineID) FROM tblOrderDet WHERE "
                                       "OrderID = $1), 0), COALESCE((SELECT MAX(LineID) FROM "
                                       "tblOrderMisc WHERE OrderID = $1), 0)) + 1, $2, $3, $4, $5 "
                                       "RETURNING OrderMiscID"),
                        {qint64(orderID()), qint64(box.chargeID), qint64(whole(*quantity)), *rate,
                         total})
                    .Fields(0)
                    .toLong());
        } else {
            if (c.execute(
                    QStringLiteral("UPDATE tblOrderMisc SET MiscChargeID = $2, Quantity = "
                                   "$3, MiscRate = $4, MiscCost = $5 WHERE OrderMiscID = $1"),
                    {qint64(newKey), qint64(box.chargeID), qint64(whole(*quantity)), *rate, total})
                != 1)
                throw DataServerError(0, QStringLiteral("frmOrderMisc"),
                                      QStringLiteral("The misc charge is no longer on file."));
            if (m_shown.isOpen() && !m_shown.eof()) {
                const Recordset &m = m_shown;
                c.execute(QStringLiteral(
                              "INSERT INTO tblOrderMiscAudit (UserName, AuditDate, EditMode, "
                              "OrderMiscID, OrderID, LineID, MiscChargeID, Quantity, MiscRate, "
                              "MiscCost, OrderMiscRef, PostedMiscCost, NetForFC) VALUES ($1, $2, "
                              "'Update', $3, $4, $5, $6, $7, $8, $9, $10, $11, $12)"),
                          {s.common.userName, m_shownAt, m["OrderMiscID"], m["OrderID"],
                           m["LineID"], m["MiscChargeID"], qint64(whole(m["Quantity"].toDouble())),
                           std::round(m["MiscRate"].toDouble() * 100) / 100,
                           std::round(m["MiscCost"].toDouble() * 100) / 100,
                           m["OrderMiscRef"].isNull() ? Variant(QString()) : m["OrderMiscRef"],
                           m["PostedMiscCost"], m["NetForFC"]});
            }
        }
        ds.Update_Sum_OrderMisc(orderID());
    });
    rstOrderMisc = c.query(QStringLiteral("SELECT * FROM tblOrderMisc WHERE OrderMiscID = $1"),
                           {qint64(newKey)});
    PassSelected = Variant(qint64(newKey));
    m_shown = rstOrderMisc;
    m_shownAt = QDateTime::currentDateTime();
    booChanged = false;
    editMode = EditMode::Update;
    s.common.setPointer(false);
    return true;
}

bool OrderMiscLogic::DeleteOrderMisc()
{
    Dialogs &dlg = s.common.dlg();
    if (editMode == EditMode::AddNew || key() == 0) {
        booChanged = false;
        return true;
    }
    clsDataServer &ds = s.common.dataServer();
    PgConnection &c = ds.connection();
    const Recordset o =
        c.query(QStringLiteral("SELECT PickedUp, AgencyID FROM tblOrder WHERE OrderID = $1"),
                {qint64(orderID())});
    if (!o.eof() && o["PickedUp"].toLong() != 0) {
        dlg.inform(QStringLiteral("You cannot delete because the Order has been Confirmed/Picked "
                                  "Up!"));
        return false;
    }
    if (!dlg.askYesNo(QStringLiteral("Do you want to delete this Misc Charge?")))
        return false;
    s.common.setPointer(true);
    const long miscID = key();
    try {
        perform(c, [&] {
            c.query(QStringLiteral("SELECT 1 FROM tblOrder WHERE OrderID = $1 FOR UPDATE"),
                    {qint64(orderID())});
            // One reversal row per grant, dated for the ledger by the settings' rule.
            const Recordset grants = c.query(
                QStringLiteral(
                    "INSERT INTO tblOrderMiscGrant (OrderMiscID, GrantID, Applied, PostedApplied, "
                    "GrantAppliedDate, OrderID, GLDate, UserName) SELECT g.OrderMiscID, g.GrantID, "
                    "-SUM(g.Applied), 0, LOCALTIMESTAMP, m.OrderID, (SELECT CASE WHEN d <= "
                    "COALESCE(f.TransCloseDate, '1900-01-01') THEN date_trunc('day', "
                    "f.TransCloseDate) + interval '1 day' ELSE d END FROM (SELECT CASE "
                    "upper(COALESCE(f.GrantPostDate, '')) WHEN 'CONFIRMEDDATE' THEN "
                    "COALESCE(o.ConfirmedDate, LOCALTIMESTAMP) WHEN 'PICKUPDATE' THEN o.PickUpDate "
                    "ELSE LOCALTIMESTAMP END AS d) x), $2 FROM tblOrderMiscGrant g JOIN "
                    "tblOrderMisc m ON m.OrderMiscID = g.OrderMiscID JOIN tblOrder o ON o.OrderID "
                    "= m.OrderID LEFT JOIN LATERAL (SELECT * FROM tblFoodBank LIMIT 1) f ON TRUE "
                    "WHERE g.OrderMiscID = $1 GROUP BY g.OrderMiscID, g.GrantID, m.OrderID, "
                    "o.ConfirmedDate, o.PickUpDate, f.TransCloseDate, f.GrantPostDate HAVING "
                    "SUM(g.Applied) <> 0 RETURNING GrantID"),
                {qint64(miscID), s.common.userName});
            const long agency = o.eof() ? 0 : long(o["AgencyID"].toLong());
            for (Recordset g = grants; !g.eof(); g.MoveNext())
                ds.Update_Sum_Grant(long(g.Fields(0).toLong()), agency);
            ds.Update_Sum_OrderGrant(orderID());
            c.execute(QStringLiteral("DELETE FROM tblOrderMisc WHERE OrderMiscID = $1"),
                      {qint64(miscID)});
            ds.Update_Sum_OrderMisc(orderID());
        });
    } catch (const DataServerError &e) {
        s.common.setPointer(false);
        dlg.inform(QString::number(e.number()) + QStringLiteral(", ") + e.description(), {},
                   Dialogs::Icon::None);
        return false;
    }
    s.common.setPointer(false);
    booChanged = false;
    return true;
}

bool OrderMiscLogic::cmdAction_Click(int index)
{
    switch (index) {
    case 0:
        return SaveOrderMisc();
    case 1:
        return DeleteOrderMisc();
    case 2:
        if (SaveOrderMisc())
            AddNewOrderMisc();
        return false;
    case 3:
        return true;
    default:
        return false;
    }
}

bool OrderMiscLogic::Form_Unload() { return unloadEntry(); }

} // namespace quiv::desk::orders::line
