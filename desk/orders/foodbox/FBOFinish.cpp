// The food-box order's last steps, Transform and Complete. Each is one operation: the checks and
// questions come first, the tags and messages after the commit or rollback.
#include "dataserver/DataServerError.h"
#include "dataserver/ErrorDisplay.h"
#include "dataserver/PgConnection.h"
#include "dataserver/facade/clsDataServer.h"
#include "dataserver/stock/OrderLineStock.h"
#include "desk/orders/foodbox/BOMQueries.h"
#include "desk/orders/foodbox/FBOLogic.h"

#include <cmath>

namespace quiv::desk::orders::foodbox {

namespace Q = FBOQueries;

namespace {

// The receipts a finished good's question offers.
constexpr int kOfferedReceipts = 10;

// The step cannot be done; the operation is rolled back, then the text is shown.
struct Refusal
{
    // Shown after the rollback, so it must be complete in itself: the values it quotes are filled
    // in where it is thrown.
    QString text;
    Dialogs::Icon icon = Dialogs::Icon::Warning;
};

// One bulk unit yields this many component units; 0 when it cannot be told.
long makeFromRatio(double fromUnitWeight, double toUnitWeight)
{
    // A missing or negative weight gives no ratio. This also keeps the division below from
    // dividing by zero.
    if (fromUnitWeight <= 0 || toUnitWeight <= 0)
        return 0;
    // In the default rounding mode 50 lb over 20 lb is 2.5 and gives 2, while 70 over 20 is 3.5
    // and gives 4. A bulk unit of half the component's weight or less rounds to 0, which the
    // caller refuses like an unknown weight.
    const double ratio = std::nearbyint(fromUnitWeight / toUnitWeight); // halves to even
    return ratio > 32767 ? 0 : long(ratio);
}

} // namespace

// ---------------------------------------------------------------------------------- transform

void FBOLogic::transform()
{
    if (!CheckFBOStep(kTransform))
        return;
    // The status the clerk saw is kept from before the operation. setStatus gets it as the
    // expected value, so an order moved on by someone else is noticed.
    const QString asRead = m_h.txtFields[kStatus];
    m_s.common.setPointer(true);
    try {
        // Everything that writes stands inside this call. A throw leaves it for the catch blocks
        // below, each of which returns, so the form is brought up to date only after success.
        perform(conn(), [&] {
            struct Row
            {
                long logID, fromID, fromCat, quantity, toID, toCat, line, required, warehouse;
                double fromWeight, toWeight;
                long ratio;
                QString fromRef, toRef;
            };
            // The lock comes before the rows are read, so the quantities checked and transformed
            // below are those read under it.
            data().lockFoodBoxStock(m_fboID);
            QList<Row> rows;
            Recordset r = Q::transformRows(conn(), m_fboID);
            const auto number = [&r](const char *name) {
                return long(r.Fields(QLatin1String(name)).toLong());
            };
            for (; !r.eof(); r.MoveNext()) {
                // The values fill Row by position, so this list and the order of the fields must
                // change together. Most are plain longs, and a swap would compile without
                // complaint.
                Row row{number("LogID"),
                        number("MakeFromProductID"),
                        number("MakeFromProductCatID"),
                        number("Quantity"),
                        number("ProductID"),
                        number("ProductCatID"),
                        number("FBODetID"),
                        number("RequiredQuantity"),
                        number("WarehouseID"),
                        r.Fields(QStringLiteral("FromUnitWeight")).toDouble(),
                        r.Fields(QStringLiteral("ToUnitWeight")).toDouble(),
                        0,
                        r.Fields(QStringLiteral("FromProductRef")).toString(),
                        r.Fields(QStringLiteral("ToProductRef")).toString()};
                // The 0 set above is only a placeholder; the ratio is derived here from the two
                // unit weights.
                row.ratio = makeFromRatio(row.fromWeight, row.toWeight);
                // Every row is checked before the first one is transformed.
                if (row.ratio == 0)
                    throw Refusal{QStringLiteral("%1 cannot be made from %2: the unit weights "
                                                 "are %3 and %4. Correct the unit weights and "
                                                 "transform again.")
                                      .arg(row.toRef, row.fromRef)
                                      .arg(row.toWeight)
                                      .arg(row.fromWeight)};
                rows.append(row);
            }

            const QDateTime today(QDate::currentDate(), QTime(0, 0));
            // With no rows to transform the loop does nothing, and the order still moves on to
            // 5-Transformed.
            for (const Row &row : rows) {
                long toPallet = 0;
                short labelMode = 0, feeMode = 0;
                // The bulk quantity goes in and ratio times quantity comes out: 3 units of 50 lb
                // made into 5 lb units have a ratio of 10 and yield 30.
                data().Transform_Product(row.logID, row.fromID, row.fromCat, double(row.quantity),
                                         row.fromRef, 0, row.toID, row.toCat,
                                         double(row.ratio * row.quantity), row.toWeight, row.toRef,
                                         0, today, 0, row.line, 0, QString(), QString(), toPallet,
                                         0, labelMode, feeMode, 0, 0, m_s.common.userName);
                // Asked anew for each row, because several rows can feed the same order line. If a
                // line needs 40 and 30 are tied by now, only 10 more are requested; once it is
                // covered, nothing is.
                long still = row.required - Q::componentsTied(conn(), row.line);
                if (still > 0)
                    data().AllocateFBOStock(QStringLiteral("FoodBox"), row.line, row.toID,
                                            row.toCat, row.warehouse, still, row.logID);
            }
            // A false result throws, which gives up the transformed stock along with the status.
            if (!Q::setStatus(conn(), m_fboID, QStringLiteral("5-Transformed"), asRead))
                throw ChangedElsewhere{};
            long fbo = m_fboID;
            data().Update_Sum_FBO(fbo);
        });
    } catch (const Refusal &refusal) {
        failed(refusal.text, refusal.icon);
        return;
    } catch (const ChangedElsewhere &) {
        failed(kChangedElsewhere, Dialogs::Icon::Warning);
        return;
    } catch (const DataServerError &e) {
        failed(e, Dialogs::Icon::Critical);
        return;
    }
    // The form is set by hand to the status just written, which is also what the next step will
    // take as its expected value.
    m_h.txtFields[kStatus] = QStringLiteral("5-Transformed");
    m_h.cmdEnabled[kTransform] = false;
    tellChanged(true);
    ShowFBODetail();
    // Cleared after the detail is shown again, so that a change flag raised by the refill does not
    // outlive it.
    booChanged = false;
    done(QStringLiteral("Transform Complete!"));
}

// ---------------------------------------------------------------------------------- complete

void FBOLogic::complete()
{
    if (!CheckFBOStep(kComplete))
        return;
    Dialogs &dlg = m_s.common.dlg();
    Recordset order;
    // Read before anything is locked or changed. It only serves to choose the path and to check
    // the pallet setting.
    if (!readForStep([&] { order = Q::finishing(conn(), m_fboID); }))
        return;
    if (order.eof()) {
        failed(QStringLiteral("This Food Box Order is no longer on file!"), Dialogs::Icon::Warning);
        return;
    }
    // Compared in upper case, so "Food Box" and "FOOD BOX" take the same path. Any other category
    // is a finished good, which goes onto a receipt instead of into finished-box stock.
    if (order.Fields(QStringLiteral("ProductCatName")).toString().toUpper()
        != QLatin1String("FOOD BOX")) {
        completeFinishedGood(order);
        return;
    }

    // Finished boxes: the status and the boxes into stock (the recompute of a completed order
    // calls the stock routine) commit together.
    if (order.Fields(QStringLiteral("UseBarCode")).toLong() != 0
        && order.Fields(QStringLiteral("PerPallet")).toLong() <= 0) {
        dlg.inform(QStringLiteral("The TI/HI for this product cannot be zero"),
                   QStringLiteral("Master_FBInv_Adj"), Dialogs::Icon::Warning);
        return;
    }
    const QString asRead = m_h.txtFields[kStatus];
    m_s.common.setPointer(true);
    try {
        perform(conn(), [&] {
            data().lockFoodBoxStock(m_fboID);
            // The status has to be written before the recompute below: it is as a completed order
            // that the recompute brings the boxes into stock.
            if (!Q::setStatus(conn(), m_fboID, QStringLiteral("6-Completed"), asRead))
                throw ChangedElsewhere{};
            long fbo = m_fboID;
            data().Update_Sum_FBO(fbo);
        });
    } catch (const ChangedElsewhere &) {
        failed(kChangedElsewhere, Dialogs::Icon::Warning);
        return;
    } catch (const DataServerError &e) {
        // This branch shows the error itself under its own title instead of calling failed, so it
        // also resets the pointer itself.
        m_s.common.setPointer(false);
        showError(dlg, e, Dialogs::Icon::Critical, QStringLiteral("Adjust Food Box Inventory"));
        return;
    }
    tellChanged(true);
    // Tags are printed after the operation has gone through, since paper cannot be rolled back.
    data().PrintFoodBoxTags(m_fboID, m_s.common.userName);
    m_h.txtFields[kStatus] = QStringLiteral("6-Completed");
    m_h.cmdEnabled[kComplete] = false;
    ShowFBODetail();
    booChanged = false;
    m_s.common.setPointer(false);
    // The boxes are in stock now: what one holds is told when the product says otherwise.
    try {
        // Read again because the recompute has run since the first read.
        const Recordset done = Q::finishing(conn(), m_fboID);
        const double boxes =
            done.eof() ? 0 : done.Fields(QStringLiteral("OrderQuantity")).toDouble();
        const double weight = done.eof() ? 0 : done.Fields(QStringLiteral("SumWeight")).toDouble();
        // Without boxes or without weight there is no weight per box, and the test also guards the
        // division.
        if (boxes > 0 && weight > 0) {
            BOMQueries::BoxWeight w = BOMQueries::billWeight(
                conn(), long(done.Fields(QStringLiteral("ParentProductID")).toLong()));
            // The bill's figure is replaced by what was really committed; only the reference and
            // the unit weight of billWeight are used. 1200 lb in 50 boxes is 24 lb a box, which is
            // reported against a unit weight of 23.5.
            w.perBox = weight / boxes;
            const QString warning = BOMQueries::boxWeightWarning(w, true);
            if (!warning.isEmpty())
                dlg.inform(warning, {}, Dialogs::Icon::Warning);
        }
    } catch (const DataServerError &) {
        // The order is complete; only the comparison could not be read.
    }
}

// Asks for a receipt, then in one operation books the goods onto it, takes the components out of
// stock and closes the order. Returns true only when all of that went through; a refusal, an empty
// answer or an error gives false and leaves the order as it was.
bool FBOLogic::completeFinishedGood(const Recordset &order)
{
    Dialogs &dlg = m_s.common.dlg();
    const long product = long(order.Fields(QStringLiteral("ParentProductID")).toLong());
    const long warehouse = long(order.Fields(QStringLiteral("WarehouseID")).toLong());
    // The receipts that can take the goods are offered; where none can, the clerk is told what
    // to set up instead of being asked for a reference that cannot fit.
    const QString setUp = QStringLiteral(
        "A finished good is received onto a receipt of the order's warehouse that has the box "
        "product as a line: add the box product to a receipt (Maintenance › Receipts) once its "
        "bill of materials is made, then Complete again. A box product of the product category "
        "\"FOOD BOX\" needs no receipt: its boxes become finished-box stock.");
    QStringList receipts;
    if (!readForStep([&] {
            receipts = Q::finishedGoodReceipts(conn(), product, warehouse, kOfferedReceipts);
        }))
        return false;
    if (receipts.isEmpty()) {
        dlg.inform(QStringLiteral("No receipt of this warehouse has the food box product as a "
                                  "line.\n\n")
                       + setUp,
                   QStringLiteral("Food Box Order Finish"), Dialogs::Icon::Warning);
        return false;
    }
    // The first receipt offered is the default, so accepting the dialog unchanged takes the
    // newest. An empty answer ends the step without a message.
    const QString logRef =
        dlg.input(QStringLiteral("Enter the Log Ref to place this finished product on.\n\n"
                                 "Receipts of this warehouse with the box product, newest "
                                 "first: ")
                      + receipts.join(QStringLiteral(", ")),
                  QStringLiteral("Food Box Order Finish"), receipts.first())
            .trimmed();
    if (logRef.isEmpty())
        return false;
    Recordset line;
    // The clerk may type any reference, also one not in the list, so the line is looked up for
    // exactly this receipt, product and warehouse.
    if (!readForStep([&] { line = Q::finishedGoodLine(conn(), logRef, product, warehouse); }))
        return false;
    if (line.eof()) {
        dlg.inform(QStringLiteral("The food box product is not on this receipt!\n\n") + setUp, {},
                   Dialogs::Icon::None);
        return false;
    }
    const bool barcode = order.Fields(QStringLiteral("UseBarCode")).toLong() != 0;
    // A TI or HI left empty sets no capacity: the goods go on one pallet. A zero is refused.
    const Variant capacity = order.Fields(QStringLiteral("PerPallet"));
    // Kept apart from perPallet, because a blank and an entered zero both end up as 0 there: the
    // blank means no limit, the zero is refused below.
    const bool anyCapacity = capacity.isNull() || capacity.isEmpty();
    const long perPallet = anyCapacity ? 0 : long(capacity.toLong());
    if (barcode && !anyCapacity && perPallet <= 0) {
        dlg.inform(QStringLiteral("A TI-HI must be entered for this finished good."), {},
                   Dialogs::Icon::Warning);
        return false;
    }
    const long logID = long(line.Fields(QStringLiteral("LogID")).toLong());
    const long category = long(line.Fields(QStringLiteral("ProductCatID")).toLong());
    const QString &user = m_s.common.userName;

    m_s.common.setPointer(true);
    // Both are declared outside the operation because the labels and the form need them after it.
    QList<long> pallets;
    long ordered = 0;
    try {
        perform(conn(), [&] {
            // Emptied at the start, so that pallet numbers of an earlier run of this block could
            // not reach the labels.
            pallets.clear();
            data().lockFoodBoxStock(m_fboID);
            // Quantity and weight are read again under the lock. The order passed in was read
            // before the questions, and it may have changed while the clerk was answering.
            const Recordset now = Q::finishing(conn(), m_fboID);
            if (now.eof())
                throw ChangedElsewhere{};
            ordered = long(now.Fields(QStringLiteral("OrderQuantity")).toLong());
            const double weight = now.Fields(QStringLiteral("SumWeight")).toDouble();
            // One entry for goods coming in and components going out; the sign of quantity and
            // pounds tells which. A refused adjustment is thrown with its own error text, so the
            // adjustments made before it do not stay.
            const auto adjust = [&](long warehouseID, long productID, long categoryID, long log,
                                    long location, long pallet, const QString &comment,
                                    long quantity, double pounds) {
                QString error;
                if (!data().Master_Inv_Adj(warehouseID, productID, categoryID, log, location,
                                           pallet, user, QStringLiteral("**FBO**"), comment,
                                           quantity, pounds, error, QDateTime::currentDateTime()))
                    throw Refusal{error, Dialogs::Icon::Critical};
            };

            // The goods: each pallet carries its share of the order's weight.
            const QString finished = QStringLiteral("Finished Good Food Box");
            if (!barcode) {
                // Without bar codes the whole quantity is booked in one entry, under pallet 0 and
                // without a label.
                adjust(warehouse, product, category, logID, 0, 0, finished, ordered, weight);
            } else {
                // 130 boxes at 50 a pallet make pallets of 50, 50 and 30. A weight of 2600 lb is
                // shared as 1000, 1000 and 600. The loop runs only while boxes are left, so
                // ordered is above 0 wherever it divides.
                for (long left = ordered; left > 0;) {
                    Variant ref;
                    data().Get_NewRef(QStringLiteral("PALLETID"), ref);
                    bool whole = false;
                    // An empty number, one containing letters, or one not above 0 is refused. The
                    // pallets already booked in this run are given up with it.
                    const long pallet = ref.toString().toLong(&whole);
                    if (!whole || pallet <= 0)
                        throw Refusal{QStringLiteral("Pallet numbers are not set up (the next "
                                                     "one is \"%1\"): the finished goods cannot "
                                                     "go on pallets.")
                                          .arg(ref.toString())};
                    const long boxes = anyCapacity ? left : std::min(left, perPallet);
                    left -= boxes;
                    adjust(warehouse, product, category, logID, 0, pallet, finished, boxes,
                           weight * double(boxes) / double(ordered));
                    pallets << pallet;
                }
            }

            // The components out of stock, untied and swept row by row as read.
            Recordset sweep = Q::sweepRows(conn(), m_fboID);
            for (; !sweep.eof(); sweep.MoveNext()) {
                const auto number = [&sweep](const char *name) {
                    return long(sweep.Fields(QLatin1String(name)).toLong());
                };
                // A piece that cannot be untied is no longer as the sweep read it. The whole
                // completion is then abandoned, goods included, rather than taking out stock that
                // has moved.
                if (!stock::untieFoodBoxPiece(conn(), number("LogDetDetID"), number("FBODetID")))
                    throw ChangedElsewhere{};
                // The amounts are negated to take out exactly the quantity and weight of this row,
                // at its own receipt, location and pallet.
                adjust(number("WarehouseID"), number("ProductID"), number("ProductCatID"),
                       number("LogID"), number("LocationID"), number("PalletID"),
                       QStringLiteral("Sweep Food Box Components"), -number("Quantity"),
                       -sweep.Fields(QStringLiteral("Weight")).toDouble());
            }
            // Comes last, so the order is closed only once the goods are in and the last component
            // is out.
            if (!Q::finishGood(conn(), m_fboID))
                throw ChangedElsewhere{};
        });
    } catch (const Refusal &refusal) {
        failed(refusal.text, refusal.icon);
        return false;
    } catch (const ChangedElsewhere &) {
        failed(kChangedElsewhere, Dialogs::Icon::Warning);
        return false;
    } catch (const DataServerError &e) {
        failed(e, Dialogs::Icon::Critical);
        return false;
    }

    tellChanged(true);
    for (long pallet : pallets) {
        QString type = QStringLiteral("PalletTag");
        // A label that fails is only reported. The goods are already booked, and the remaining
        // pallets still get theirs.
        if (!data().Print_Label(user, type, Q::palletTag(pallet), warehouse))
            dlg.inform(QStringLiteral("Label failed to print!"), {}, Dialogs::Icon::None);
    }
    m_h.txtFields[kStatus] = QStringLiteral("6-Completed");
    // Shows the quantity read under the lock, not the one from before the questions. All of it
    // counts as shipped, which leaves 0 available.
    m_h.txtFields[kShipped] = QString::number(ordered);
    m_h.txtFields[kAvailable] = QStringLiteral("0");
    m_h.cmdEnabled[kComplete] = false;
    ShowFBODetail();
    booChanged = false;
    done(QStringLiteral("Food Box Order Completed!"));
    return true;
}

} // namespace quiv::desk::orders::foodbox
