#include "dataserver/review/OrderReview.h"

#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/Recordset.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/review/ConfirmationMail.h"
#include "dataserver/review/LimitRules.h"
#include "platform/dialogs/Dialogs.h"
#include "platform/text/TextFormats.h"

#include <cmath>
#include <optional>

namespace quiv::review {

using Icon = Dialogs::Icon;

const QString OrderReview::kAuditCategory =
    QStringLiteral("**AFTER REVIEW OOLO PRODCAT NA DELETED**");
const QString OrderReview::kAuditNoneOnHand = QStringLiteral("**AFTER REVIEW OOLO NONE ONHAND**");
const QString OrderReview::kAuditPartial = QStringLiteral("**AFTER REVIEW OOLO PARTIAL QTY**");
const QString OrderReview::kAuditNone = QStringLiteral("**AFTER REVIEW OOLO**");
const QString OrderReview::kAuditLimit = QStringLiteral("**AFTER REVIEW OOLO LIMIT**");

namespace {

const QString kOnLine = QStringLiteral("OOL ORDER");

bool flag(const Recordset &r, const char *column)
{
    if (r.eof())
        return false;
    const Variant v = r.Fields(QLatin1String(column));
    return !v.isNull() && !v.isEmpty() && v.toDouble() != 0;
}

using text::plainNumber;

// What is committed to a line; Null when nothing is.
Variant committed(PgConnection &c, long orderDetID)
{
    return c
        .query(QStringLiteral("SELECT SUM(Quantity) AS QtyAllocated FROM tblLogDetDet "
                              "WHERE OrderDetID = $1"),
               {qint64(orderDetID)})
        .Fields(0);
}

// A line as it stands: its quantity (none when it is gone), what is committed to it (Null when
// nothing is) and whether its agency may order its category, read together.
struct LineState
{
    std::optional<long> quantity;
    Variant committed;
    bool allowed = false;
};

// The read of a line's state; `lock`: the line's row is held for update with it.
PgConnection::Statement lineStateStatement(long orderDetID, long agencyID, long productCatID,
                                           bool lock)
{
    static const QString text =
        QStringLiteral("SELECT d.Quantity, (SELECT SUM(s.Quantity) FROM tblLogDetDet s WHERE "
                       "s.OrderDetID = d.OrderDetID), EXISTS (SELECT 1 FROM tblAgencyXProdCat x "
                       "WHERE x.AgencyID = $2 AND x.ProductCatID = $3) FROM tblOrderDet d WHERE "
                       "d.OrderDetID = $1");
    static const QString locked = text + QStringLiteral(" FOR UPDATE OF d");
    return {lock ? locked : text, {qint64(orderDetID), qint64(agencyID), qint64(productCatID)}};
}

LineState lineStateOf(const Recordset &r)
{
    LineState state;
    if (r.eof())
        return state;
    state.quantity = long(r.Fields(0).toLong());
    state.committed = r.Fields(1);
    state.allowed = r.Fields(2).toBool();
    return state;
}

LineState lineState(PgConnection &c, long orderDetID, long agencyID, long productCatID)
{
    const PgConnection::Statement read =
        lineStateStatement(orderDetID, agencyID, productCatID, false);
    return lineStateOf(c.queryPrepared(read.sql, read.params));
}

} // namespace

// One row of the line set, as read at the start of the review.
struct OrderReview::Line
{
    long orderID = 0;
    long agencyID = 0;
    long warehouseID = 0;
    long orderDetID = 0;
    long productID = 0;
    long productCatID = 0;
    QString productRef;
    QString categoryName;
    QDateTime pickUpDate;
    limits::AgencySizes sizes;
    Variant sellPrice, serviceFee, changedSellPrice, changedSFee;
};

OrderReview::OrderReview(Services services) : m_s(std::move(services)) {}

QDateTime OrderReview::now() const { return m_s.now ? m_s.now() : QDateTime::currentDateTime(); }

void OrderReview::audit(const Line &line, long orderDetID, long before, long after,
                        const QString &reason)
{
    m_s.data->connection().execute(
        QStringLiteral(
            "INSERT INTO tblOrderDetAudit (OrderID, ProductID, ProductCatID, OrderDetID, "
            "UserName, ChangeDate, QuantityBefore, QuantityAfter, ReasonComment) "
            "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9)"),
        {qint64(line.orderID), qint64(line.productID), qint64(line.productCatID),
         qint64(orderDetID), m_user, now(), qint64(before), qint64(after), reason});
}

bool OrderReview::ReviewOOLO(long orderID, bool commitProduct, bool skipLimits, const QString &path,
                             QString userName, bool useSmtpServer, const QString &storage,
                             long orderDetID)
{
    Dialogs &dlg = *m_s.dialogs;
    if (userName.isEmpty())
        userName = QStringLiteral("System");
    m_user = userName;
    try {
        PgConnection &c = m_s.data->connection();
        c.execute(
            QStringLiteral("UPDATE tblOrder SET OrderType = 'Order' WHERE OrderType IS NULL AND "
                           "OrderID = $1"),
            {qint64(orderID)});
        const Recordset bank = c.query(QStringLiteral("SELECT * FROM tblFoodbank LIMIT 1"));
        const bool usePickLocations = flag(bank, "UsePickLocations");
        const bool useRelease = flag(bank, "UseReleaseOrders");
        const bool keepEntryPrice = flag(bank, "KeepOrderEntryPrice");

        QString sql = QStringLiteral(
            "SELECT a.PantrySizeID, a.OnSiteSizeID, o.OrderID, o.AgencyID, o.EnteredDate, "
            "o.EnteredBy, o.WarehouseID, o.PickUpDate, d.OrderDetID, d.ProductID, "
            "d.ProductCatID, d.SellPrice, d.ServiceFee, d.ChangedSellPrice, d.ChangedSFee, "
            "pr.ProductRef, pc.ProductCatName FROM tblAgency a "
            "JOIN tblOrder o ON o.AgencyID = a.AgencyID "
            "JOIN tblOrderDet d ON d.OrderID = o.OrderID "
            "JOIN tblProduct pr ON pr.ProductID = d.ProductID "
            "JOIN tblProductCat pc ON pc.ProductCatID = d.ProductCatID "
            "WHERE d.Quantity > 0 AND o.OrderID = $1 AND EXISTS (SELECT 1 FROM tblCode cd "
            "WHERE cd.CodeID = pr.StorageID AND ($2 = '' OR cd.CodeName = $2::citext)) "
            "AND ($3 = 0 OR d.OrderDetID = $3) ORDER BY d.OrderDetID");
        const Recordset set = c.query(sql, {qint64(orderID), storage, qint64(orderDetID)});
        const bool partial = orderDetID != 0 || !storage.isEmpty();

        bool onLine = false;
        bool emptyAccepted = false;
        if (set.eof()) {
            // A review of one storage type or one line that finds nothing to review is done:
            // it never stamps the whole order.
            if (partial)
                return true;
            if (!dlg.askYesNo(QStringLiteral("There are no items on this order! Do you want to "
                                             "review, release and set as picked anyway?"),
                              QStringLiteral("Order Review")))
                return false;
            emptyAccepted = true;
        } else if (set.Fields(QStringLiteral("EnteredBy")).toString() == kOnLine) {
            onLine = true;
            const QDateTime entered = set.Fields(QStringLiteral("EnteredDate")).toDate();
            c.execute(QStringLiteral("UPDATE tblAgency SET LastSold = $2 WHERE AgencyID = $1"),
                      {set.Fields(QStringLiteral("AgencyID")),
                       entered.isValid() ? Variant(QDateTime(entered.date(), QTime(0, 0)))
                                         : Variant::null()});
        }

        if (!emptyAccepted) {
            if (!usePickLocations)
                c.execute(
                    QStringLiteral(
                        "UPDATE tblOrderDet d SET SumWeight = d.Quantity * "
                        "Get_Weight(d.ProductID, o.WarehouseID) FROM tblOrder o, tblProduct p "
                        "WHERE o.OrderID = d.OrderID AND p.ProductID = d.ProductID "
                        "AND p.MixedProduct <> 0 AND d.SumWeight = 0 AND d.OrderID = $1"),
                    {qint64(orderID)});
            Recordset rows = set;
            for (rows.MoveFirst(); !rows.eof(); rows.MoveNext()) {
                Line l;
                l.orderID = orderID;
                l.agencyID = long(rows[QStringLiteral("AgencyID")].toLong());
                l.warehouseID = long(rows[QStringLiteral("WarehouseID")].toLong());
                l.orderDetID = long(rows[QStringLiteral("OrderDetID")].toLong());
                l.productID = long(rows[QStringLiteral("ProductID")].toLong());
                l.productCatID = long(rows[QStringLiteral("ProductCatID")].toLong());
                l.productRef = rows[QStringLiteral("ProductRef")].toString();
                l.categoryName = rows[QStringLiteral("ProductCatName")].toString();
                const Variant pick = rows[QStringLiteral("PickUpDate")];
                l.pickUpDate = pick.isNull() ? QDateTime() : pick.toDate();
                l.sizes = {rows[QStringLiteral("PantrySizeID")].toString(),
                           rows[QStringLiteral("OnSiteSizeID")].toString()};
                l.sellPrice = rows[QStringLiteral("SellPrice")];
                l.serviceFee = rows[QStringLiteral("ServiceFee")];
                l.changedSellPrice = rows[QStringLiteral("ChangedSellPrice")];
                l.changedSFee = rows[QStringLiteral("ChangedSFee")];
                reviewLine(l, commitProduct, skipLimits, keepEntryPrice);
            }
            if (partial)
                return true;
        }

        const QDateTime stamp = now();
        // An order reviewed before keeps its stamps; without the release step the review
        // releases it as well.
        c.execute(useRelease ? QStringLiteral("UPDATE tblOrder SET ReviewedDate = $2, ReviewedBy "
                                              "= $3, EntryComplete = 1 WHERE OrderID = $1 AND "
                                              "ReviewedDate IS NULL")
                             : QStringLiteral("UPDATE tblOrder SET ReviewedDate = $2, ReviewedBy "
                                              "= $3, EntryComplete = 1, ReleasedDate = $2, "
                                              "ReleasedBy = $3 WHERE OrderID = $1 AND "
                                              "ReviewedDate IS NULL"),
                  {qint64(orderID), stamp, userName});
        if (emptyAccepted) {
            c.execute(QStringLiteral("UPDATE tblOrder SET EntryComplete = 1, SelectedDate = $2, "
                                     "SelectedBy = $3, ReleasedDate = $2, ReleasedBy = $3, "
                                     "PickedCompleteDate = $2, PickedCompleteBy = $3 "
                                     "WHERE OrderID = $1"),
                      {qint64(orderID), stamp, userName});
            return true;
        }

        if (!skipLimits) {
            const QString refused = [&]() -> QString {
                const limits::AgencyLimitState state =
                    limits::agencyLimits(c, orderID, stamp.date());
                const Variant orderBalance =
                    c.query(QStringLiteral("SELECT Balance FROM tblOrder WHERE OrderID = $1"),
                            {qint64(orderID)})
                        .Fields(0);
                const Variant &limit = state.governing.creditLimit;
                const Variant &balance = state.governing.balance;
                const bool overCredit =
                    !limit.isNull() && !balance.isNull() && !orderBalance.isNull()
                    && limit.toDouble() > 0
                    && limit.toDouble() - (balance.toDouble() + orderBalance.toDouble()) < 0;
                QStringList overridden;
                if (overCredit) {
                    if (!dlg.askYesNo(
                            QStringLiteral("Over Credit Limit! Do you want to Override?")))
                        return QStringLiteral("credit");
                    overridden << QStringLiteral("Over Credit Limit");
                }
                if (!Check_MonthlyLimits(orderID)) {
                    if (!dlg.askYesNo(
                            QStringLiteral("Over Monthly Limit! Do you want to Override?")))
                        return QStringLiteral("monthly");
                    overridden << QStringLiteral("Over Monthly Limit");
                }
                if (!overridden.isEmpty())
                    c.execute(
                        QStringLiteral(
                            "INSERT INTO tblOrderAudit (UserName, AuditDate, EditMode, "
                            "UComments, OrderID, OrderRef) SELECT $1, $2, 'Review "
                            "Override', $3, OrderID, OrderRef FROM tblOrder WHERE OrderID "
                            "= $4"),
                        {userName, now(), overridden.join(QStringLiteral("; ")), qint64(orderID)});
                return {};
            }();
            if (!refused.isEmpty()) {
                dlg.inform(QStringLiteral("Remove items from order and re-review!"), {},
                           Icon::None);
                // Back to unreviewed: neither a review nor a release stamp of it is left.
                c.execute(QStringLiteral("UPDATE tblOrder SET ReviewedDate = NULL, ReviewedBy = "
                                         "'', EntryComplete = 0, ReleasedDate = NULL, "
                                         "ReleasedBy = '' WHERE OrderID = $1"),
                          {qint64(orderID)});
                return false;
            }
        }

        if (onLine) {
            bool mark = true;
            if (useSmtpServer)
                mark = m_s.sendConfirmation ? m_s.sendConfirmation(orderID, path)
                                            : SendOOLEmailSTMP(*m_s.data, dlg, orderID, path);
            // The order leaves the portal's queue only once the agency has its confirmation.
            if (mark)
                c.execute(QStringLiteral("UPDATE tblOrder SET EnteredBy = $2 WHERE OrderID = $1 "
                                         "AND EnteredBy = 'OOL ORDER'"),
                          {qint64(orderID), userName + QStringLiteral("-OOLO")});
        }
        return true;
    } catch (const DataServerError &e) {
        dlg.inform(numberedText(e, QStringLiteral(" - ")), {}, Icon::Critical);
    } catch (const std::exception &e) {
        dlg.inform(numberedText(e), {}, Icon::Critical);
    }
    return false;
}

std::function<bool(long, bool, bool, const QString &)>
OrderReview::reviewHook(Services services, const QString &userName, const QString &path)
{
    return [services = std::move(services), userName,
            path](long orderID, bool commitProduct, bool skipLimits, const QString &storage) {
        OrderReview review(services);
        return review.ReviewOOLO(orderID, commitProduct, skipLimits, path, userName, false,
                                 storage);
    };
}

void OrderReview::reviewLine(const Line &l, bool commitProduct, bool skipLimits,
                             bool keepEntryPrice)
{
    PgConnection &c = m_s.data->connection();
    const auto current = [&]() -> std::optional<long> {
        const Recordset r =
            c.query(QStringLiteral("SELECT Quantity FROM tblOrderDet WHERE OrderDetID = $1"),
                    {qint64(l.orderDetID)});
        if (r.eof())
            return std::nullopt;
        return long(r.Fields(0).toLong());
    };
    // An earlier row may have deleted or cut this line: every decision takes it as it stands.
    const LineState start = lineState(c, l.orderDetID, l.agencyID, l.productCatID);
    if (!start.quantity || *start.quantity <= 0)
        return;
    if (!start.committed.isNull() && long(start.committed.toLong()) == *start.quantity)
        return;

    if (!start.allowed) {
        const QString name =
            c.query(QStringLiteral("SELECT ProductCatName FROM tblProductCat WHERE ProductCatID "
                                   "= $1"),
                    {qint64(l.productCatID)})
                .Fields(0)
                .toString();
        m_s.dialogs->inform(QStringLiteral("Agency not allowed to order this Category (") + name
                                + QStringLiteral(")\r\nDeleting item from order!"),
                            {}, Icon::Information);
        perform(c, [&] {
            Recordset gone = c.query(
                QStringLiteral("DELETE FROM tblOrderDet WHERE OrderID = $1 AND ProductID = $2 AND "
                               "ProductCatID = $3 RETURNING OrderDetID, Quantity"),
                {qint64(l.orderID), qint64(l.productID), qint64(l.productCatID)});
            for (; !gone.eof(); gone.MoveNext())
                audit(l, long(gone.Fields(0).toLong()), long(gone.Fields(1).toLong()), 0,
                      kAuditCategory);
        });
        return;
    }

    if (!skipLimits && !Check_ProductLimits(l))
        return;

    const bool foodBox = l.categoryName.toUpper() == QLatin1String("FOOD BOX");
    if (commitProduct) {
        // The stock, the line cut to it and the line's sums with its order's totals go together:
        // the product's availability is refreshed once, by the sums, instead of by the
        // commitment as well. The order and the line are locked before the stock, as every
        // writer of an order's lines takes them.
        perform(c, [&] {
            QList<Recordset> read;
            const Recordset order = m_s.data->LockOrderLinesForWrite(
                l.orderID, {lineStateStatement(l.orderDetID, l.agencyID, l.productCatID, true)},
                read);
            const LineState held = lineStateOf(read.at(0));
            const std::optional<long> qty = held.quantity;
            // A credit memo's sums refresh no availability: its commitment keeps its own.
            const bool memo = !order.eof()
                              && order.Fields(QStringLiteral("OrderType"))
                                         .toString()
                                         .compare(QStringLiteral("CreditMemo"), Qt::CaseInsensitive)
                                     == 0;
            // The line holds stock committed to it: its sums are those of its stock.
            bool holdsStock = false;
            const auto commitStock = [&] {
                if (!qty)
                    return;
                if (held.committed.isNull()) {
                    std::optional<DataServerStock::AvailabilityByCaller> byTheSums;
                    if (!memo)
                        byTheSums.emplace(*m_s.data);
                    const bool anyNull = l.changedSFee.isNull() || l.changedSellPrice.isNull()
                                         || l.sellPrice.isNull() || l.serviceFee.isNull();
                    if (anyNull)
                        m_s.data->Allocate(l.orderDetID, 0, 0, false, false);
                    else if (keepEntryPrice)
                        m_s.data->Allocate(l.orderDetID, l.sellPrice.toDouble(),
                                           l.serviceFee.toDouble(), true, true);
                    else
                        m_s.data->Allocate(l.orderDetID, l.sellPrice.toDouble(),
                                           l.serviceFee.toDouble(), l.changedSFee.toBool(),
                                           l.changedSellPrice.toBool());
                }
                if (foodBox)
                    return;
                const Variant got = committed(c, l.orderDetID);
                const long after = got.isNull() ? 0 : long(got.toLong());
                holdsStock = after > 0;
                if (after == *qty)
                    return;
                if (after < *qty)
                    audit(l, l.orderDetID, *qty, after, got.isNull() ? kAuditNone : kAuditPartial);
                c.execute(
                    QStringLiteral("UPDATE tblOrderDet SET Quantity = $2 WHERE OrderDetID = $1"),
                    {qint64(l.orderDetID), qint64(after)});
            };
            commitStock();
            // The order as locked: an open order's stock gets no shipped stamp, and only a
            // credit memo's lines are summed as a memo's.
            OrderOfSums shape;
            shape.creditMemo = memo;
            shape.pickedUp = order.eof() || order.Fields(QStringLiteral("PickedUp")).toLong() != 0;
            shape.lineHoldsStock = holdsStock;
            m_s.data->sumOrderDetThen(l.orderID, l.orderDetID, {}, std::nullopt, shape);
        });
    } else {
        perform(c, [&] {
            const std::optional<long> qty = current();
            if (!qty)
                return;
            const Variant sum =
                foodBox
                    ? c.query(QStringLiteral(
                                  "SELECT SUM(OrderQuantity - ShippedQuantity) AS "
                                  "AvailableQuantity FROM tblFBO WHERE ParentProductID = $1 "
                                  "AND WarehouseID = $2 AND Status = '6-Completed'"),
                              {qint64(l.productID), qint64(l.warehouseID)})
                          .Fields(0)
                    : c.query(QStringLiteral(
                                  "SELECT SUM(d.SumOnHand - (d.SumOnHold + d.SumCommitted)) "
                                  "AS AvailableQuantity FROM tblLogDet d JOIN tblLog h ON "
                                  "h.LogID = d.LogID WHERE d.ProductID = $1 AND "
                                  "d.ProductCatID = $2 AND h.WarehouseID = $3 AND "
                                  "h.LogType = 'Receipt'"),
                              {qint64(l.productID), qint64(l.productCatID), qint64(l.warehouseID)})
                          .Fields(0);
            long after = 0;
            QString reason;
            if (sum.isNull()) {
                reason = kAuditNoneOnHand;
            } else {
                long available = long(std::nearbyint(sum.toDouble()));
                // Open lines of on-line orders nobody has reviewed yet hold no stock.
                const Variant open =
                    c.query(QStringLiteral("SELECT SUM(q.OnOrderNC) AS OnOrderNC FROM "
                                           "qryOnOrderNCbyWHSEorder q JOIN tblOrder o ON "
                                           "o.OrderID = q.OrderID WHERE q.ProductID = $1 AND "
                                           "q.ProductCatID = $2 AND q.WarehouseID = $3 AND "
                                           "q.OrderID <> $4 AND o.EnteredBy IS DISTINCT FROM "
                                           "'OOL ORDER'"),
                            {qint64(l.productID), qint64(l.productCatID), qint64(l.warehouseID),
                             qint64(l.orderID)})
                        .Fields(0);
                if (!open.isNull())
                    available -= long(open.toLong());
                if (available >= *qty)
                    return;
                after = std::max(0L, available);
                reason = after > 0 ? kAuditPartial : kAuditNone;
            }
            if (*qty == 0 && after == 0)
                return;
            audit(l, l.orderDetID, *qty, after, reason);
            c.execute(QStringLiteral("UPDATE tblOrderDet SET Quantity = $2 WHERE OrderDetID = $1"),
                      {qint64(l.orderDetID), qint64(after)});
        });
        m_s.data->Update_Sum_OrderDet(l.orderID, l.orderDetID);
    }
    m_s.data->Update_MiscCostsByPercent(l.orderID, l.productCatID);
}

bool OrderReview::Check_ProductLimits(const Line &l)
{
    PgConnection &c = m_s.data->connection();
    try {
        const Recordset r =
            c.query(QStringLiteral("SELECT Quantity FROM tblOrderDet WHERE OrderDetID = $1"),
                    {qint64(l.orderDetID)});
        if (r.eof())
            return false;
        const long quantity = long(r.Fields(0).toLong());
        const QList<limits::LimitVerdict> over =
            limits::overLimits(c, l.productID, l.productCatID, quantity, l.sizes,
                               limits::UsedScope{l.agencyID, l.pickUpDate, 0, l.orderID});
        std::optional<long> lowest;
        for (const limits::LimitVerdict &v : over) {
            m_s.dialogs->inform(v.describe(l.sizes) + QStringLiteral("\r\n")
                                    + (v.limit.allowOverLimit
                                           ? QStringLiteral("Over Limit!")
                                           : QStringLiteral("Over Limit Not Allowed! Reducing "
                                                            "Order to Limit.")),
                                QStringLiteral("Limit Type = ") + v.limit.limitType
                                    + QStringLiteral(" : Item ") + l.productRef,
                                Icon::Warning);
            if (!v.limit.allowOverLimit)
                lowest = std::min(lowest.value_or(v.left()), v.left());
        }
        if (!lowest)
            return true;
        // Every line of the product in the category comes down to what the limit leaves, each
        // with its audit row; a line already below it keeps its quantity.
        perform(c, [&] {
            Recordset cut = c.query(
                QStringLiteral("SELECT OrderDetID, Quantity FROM tblOrderDet "
                               "WHERE OrderID = $1 AND ProductID = $2 AND "
                               "ProductCatID = $3 AND Quantity > $4 "
                               "ORDER BY OrderDetID FOR UPDATE"),
                {qint64(l.orderID), qint64(l.productID), qint64(l.productCatID), qint64(*lowest)});
            for (; !cut.eof(); cut.MoveNext())
                audit(l, long(cut.Fields(0).toLong()), long(cut.Fields(1).toLong()), *lowest,
                      kAuditLimit);
            c.execute(
                QStringLiteral("UPDATE tblOrderDet SET Quantity = $4 WHERE OrderID = $1 "
                               "AND ProductID = $2 AND ProductCatID = $3 AND Quantity > $4"),
                {qint64(l.orderID), qint64(l.productID), qint64(l.productCatID), qint64(*lowest)});
        });
        return true;
    } catch (const DataServerError &e) {
        m_s.dialogs->inform(numberedText(e, QStringLiteral(" - ")), {}, Icon::Critical);
    }
    return false;
}

bool OrderReview::Check_MonthlyLimits(long orderID)
{
    const limits::AgencyLimitState s =
        limits::agencyLimits(m_s.data->connection(), orderID, now().date());
    // "Over Monthly Credit Limit by 12.5! Adjust order manually."
    const auto tellOver = [&](const char *limit, double over) {
        m_s.dialogs->inform(QStringLiteral("Over Monthly ") + QLatin1String(limit)
                                + QStringLiteral(" Limit by ") + plainNumber(over)
                                + QStringLiteral("! Adjust order manually."),
                            {}, Icon::None);
    };
    if (s.overMonthlyCredit)
        tellOver("Credit", s.month.credit.toDouble() - s.governing.monthlyCreditLimit.toDouble());
    if (s.overMonthlyWeight)
        tellOver("Weight", s.month.weight.toDouble() - s.governing.monthlyWeightLimit.toDouble());
    return !s.overMonthlyCredit && !s.overMonthlyWeight;
}

} // namespace quiv::review
